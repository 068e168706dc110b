// The job window base while its job runs: the window cannot be closed, and
// a window destroyed anyway hears nothing more from its job, whose
// transaction still commits.

#include "platform/ui/widgets/jobwindow.h"
#include "services/companydata.h"
#include "tests/maintenance/maintfixture.h"

#include <QSemaphore>
#include <QTest>

#include <memory>

namespace {

// A job window whose job waits at a gate, then writes one row.
class GatedJobWindow : public ui::JobWindow {
public:
    explicit GatedJobWindow(int& Ended) : ended_(Ended) {}
    bool start(QSemaphore& Gate)
    {
        return startJob([&Gate](ui::JobReport&) {
            Gate.acquire();
            cdata::execute(QStringLiteral("insert into area (code, name) values ('JW', 'Written by the job')"));
        });
    }

protected:
    void jobEnded(const ui::JobResult& Result) override
    {
        ++ended_;
        EXPECT_TRUE(Result.committed()) << Result.message.toStdString();
    }

private:
    int& ended_;
};

class JobWindowCloseTest : public MaintFixture {
protected:
    int written() { return scalar("select count(*) from area where code='JW'").toInt(); }
};

TEST_F(JobWindowCloseTest, TheWindowStaysOpenWhileItsJobRuns)
{
    int ended = 0;
    QSemaphore gate;
    GatedJobWindow w(ended);
    w.show();
    ASSERT_TRUE(w.start(gate));
    EXPECT_FALSE(w.close());
    w.reject();
    QTest::keyClick(&w, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.jobRunning());

    gate.release();
    w.waitForJob();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(written(), 1);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(JobWindowCloseTest, ADestroyedWindowHearsNothingAndTheJobStillCommits)
{
    int ended = 0;
    QSemaphore gate;
    auto w = std::make_unique<GatedJobWindow>(ended);
    w->show();
    ASSERT_TRUE(w->start(gate));
    gate.release();
    w.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(written(), 1);
}

}  // namespace
