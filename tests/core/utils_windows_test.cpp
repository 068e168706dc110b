// Window and keyboard routines through a recording window kit, and the report
// format prompt through a stand-in form.

#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/windowkit.h"

#include <gtest/gtest.h>

#include <QFont>

namespace {

class WindowRoutines : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    ui::RecordingWindowKit kit;
    ui::WindowKitScope scope{&kit};
};

TEST_F(WindowRoutines, WaitWindowsAreShownUntilClosed)
{
    const auto shown = [this] {
        QStringList titles;
        for (const ui::TopLevelWindow& w : kit.topLevelWindows()) titles << w.title;
        return titles;
    };
    kit.addWindow("Accounts - Company One");
    const ui::WindowHandle wait = ShowWaitMessage("Removing Excess Logs...Please Wait");
    ASSERT_NE(wait, 0u);
    EXPECT_EQ(kit.calls().first().text, "Removing Excess Logs...Please Wait");
    EXPECT_TRUE(shown().contains("Removing Excess Logs...Please Wait"));

    CloseWaitMessage(wait);
    EXPECT_EQ(shown(), QStringList{"Accounts - Company One"});
    CloseWaitMessage(wait);  // gone already
    CloseWaitMessage(0);
    EXPECT_EQ(kit.callNames(),
              (QStringList{"showWaitMessage", "closeWaitMessage", "closeWaitMessage", "closeWaitMessage"}));
}

TEST_F(WindowRoutines, TypedKeysAreDiscarded)
{
    DiscardKeyMessages();
    EXPECT_EQ(kit.callNames(), QStringList{"discardKeyMessages"});
}

TEST_F(WindowRoutines, MeasuredWidthAddsAnAmpersandWhenTheTextHasOne)
{
    kit.setCharWidth(6);
    const QFont font("Verdana", 8);
    EXPECT_EQ(MeasureTextWidth("Rebuild", font), 7 * 6);
    EXPECT_EQ(MeasureTextWidth("Re&build Followed By Validation ", font), (32 + 1) * 6);
    EXPECT_EQ(MeasureTextWidth("", font), 0);
}

TEST_F(WindowRoutines, FormatAccessShowsThePromptWithTheCaption)
{
    QString shownWith;
    kit.setFormOpener("TfrmFormat", [&](const QString& caption) {
        shownWith = caption;
        FormatAccessGranted = true;
    });
    ASSERT_FALSE(FormatAccessGranted);
    ShowFormatAccess("Report Format Access Control");
    EXPECT_EQ(shownWith, "Report Format Access Control");
    EXPECT_TRUE(FormatAccessGranted);
    ASSERT_EQ(kit.calls().size(), 1);
    EXPECT_EQ(kit.calls()[0].formClass, "TfrmFormat");
}

}  // namespace
