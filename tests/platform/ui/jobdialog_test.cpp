// The job windows' base: whichever way the user tries to close it, the
// window stays open while its job runs and keeps nothing of what it saves on
// leaving; once the job has ended the same way closes it, saving once.

#include "platform/ui/widgets/jobdialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>

#include <functional>

namespace {

// A job window whose job waits at a gate; counts its leavings.
class GatedDialog : public ui::JobDialog {
public:
    int left = 0;
    bool start(QSemaphore& Gate)
    {
        ui::JobOptions o;
        o.transaction = false;
        return jobRunner()->start(o, [&Gate](ui::JobReport&) { Gate.acquire(); });
    }

protected:
    void leaving(int) override { ++left; }
};

TEST(JobDialogTest, EveryWayOfClosingWaitsForTheJob)
{
    const struct {
        const char* way;
        std::function<void(ui::JobDialog&)> close;
    } ways[] = {
        {"close box", [](ui::JobDialog& W) { W.close(); }},
        {"Cancel", [](ui::JobDialog& W) { W.reject(); }},
        {"Esc", [](ui::JobDialog& W) { QTest::keyClick(&W, Qt::Key_Escape); }},
        {"OK", [](ui::JobDialog& W) { W.accept(); }},
    };
    for (const auto& c : ways) {
        SCOPED_TRACE(c.way);
        QSemaphore gate;
        GatedDialog w;
        w.show();
        ASSERT_TRUE(w.start(gate));
        c.close(w);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.jobRunning());
        EXPECT_EQ(w.left, 0);

        gate.release();
        w.waitForJob();
        c.close(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.left, 1);
    }
}

}  // namespace
