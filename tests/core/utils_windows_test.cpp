// Window and keyboard routines through a recording window kit, and the report
// format prompt through a stand-in form.

#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/windowkit.h"

#include <gtest/gtest.h>

#include <QFont>

namespace {

// Globals are reset before and after each test, so flags such as FormatAccessGranted start false
// and do not leak into the next test. The window routines work through the recording kit while the
// scope member lives. The scope is declared after the kit, so it is destroyed first and never
// outlives the kit it points at.
class WindowRoutines : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    ui::RecordingWindowKit kit;
    ui::WindowKitScope scope{&kit};
};

TEST_F(WindowRoutines, WaitWindowsAreFoundByTitleUntilClosed)
{
    // The plain window is added before the wait message, so the wait message is the newer, topmost
    // window.
    const ui::WindowHandle main = kit.addWindow("Accounts - Company One");
    const ui::WindowHandle wait = ShowWaitMessage("Removing Excess Logs...Please Wait");
    ASSERT_NE(wait, 0u);
    EXPECT_EQ(kit.calls().first().text, "Removing Excess Logs...Please Wait");

    EXPECT_EQ(FindWindowByTitle("please wait"), wait);  // letter case ignored
    EXPECT_EQ(FindWindowByTitle("COMPANY"), main);
    // "O" appears in both titles, and the wait message is found because it is topmost. After it
    // closes, the same search finds the main window.
    EXPECT_EQ(FindWindowByTitle("O"), wait);  // both match: the topmost one
    EXPECT_EQ(FindWindowByTitle("Payroll"), 0u);
    // Empty search text matches no window.
    EXPECT_EQ(FindWindowByTitle(""), 0u);

    CloseWaitMessage(wait);
    EXPECT_EQ(FindWindowByTitle("Please Wait"), 0u);
    EXPECT_EQ(FindWindowByTitle("O"), main);
    // Closing an already closed handle, or handle 0, is still passed to the kit, which records
    // three closeWaitMessage calls, and it raises no error.
    CloseWaitMessage(wait);  // gone already
    CloseWaitMessage(0);

    // The Stub variants show and close through the same kit calls.
    const ui::WindowHandle again = ShowWaitMessageStub("Rebuilding...");
    EXPECT_EQ(FindWindowByTitle("rebuilding"), again);
    CloseWaitMessageStub(again);
    EXPECT_EQ(FindWindowByTitle("rebuilding"), 0u);
    EXPECT_EQ(kit.callNames(), (QStringList{"showWaitMessage", "closeWaitMessage", "closeWaitMessage",
                                            "closeWaitMessage", "showWaitMessage", "closeWaitMessage"}));
}

TEST_F(WindowRoutines, TitlesAreSearchedInTheirFirst255Characters)
{
    // The title is 263 characters long. "xxxxxLedg" sits at 245 to 253, inside the first 255
    // characters. "Report" starts at 257, outside them, so it is not found.
    const QString title = QString(250, 'x') + "Ledger Report";
    kit.addWindow(title);
    EXPECT_NE(FindWindowByTitle(QString(5, 'x') + "Ledg"), 0u);
    EXPECT_EQ(FindWindowByTitle("Report"), 0u);
}

TEST_F(WindowRoutines, SimulatedKeysAreSentAsQtKeys)
{
    // Each byte code is paired with the Qt key it must send. 0x63 gives the digit key 3, and 0x70
    // through 0x87 give F1 through F24.
    const struct {
        quint8 vk;
        int key;
    } keys[] = {
        {13, Qt::Key_Return}, {27, Qt::Key_Escape}, {9, Qt::Key_Tab},    {8, Qt::Key_Backspace}, {32, Qt::Key_Space},
        {0x2E, Qt::Key_Delete}, {0x28, Qt::Key_Down}, {0x21, Qt::Key_PageUp}, {'0', Qt::Key_0},   {'9', Qt::Key_9},
        {'A', Qt::Key_A},     {'Z', Qt::Key_Z},      {0x63, Qt::Key_3},   {0x70, Qt::Key_F1},     {0x7B, Qt::Key_F12},
        {0x87, Qt::Key_F24},
    };
    for (const auto& k : keys) {
        // The kit is cleared before each key, so exactly one recorded call belongs to that code.
        kit.clear();
        SimulateKeyPress(k.vk);
        ASSERT_EQ(kit.calls().size(), 1) << int(k.vk);
        EXPECT_EQ(kit.calls()[0].what, "simulateKeyPress");
        EXPECT_EQ(kit.calls()[0].value, k.key) << int(k.vk);
    }
    // Codes with no key here (mouse buttons, unassigned codes) send nothing.
    kit.clear();
    // None of these codes records any call. 0xFF maps to Qt::Key_unknown.
    for (const quint8 vk : {0x00, 0x01, 0x07, 0xFF}) SimulateKeyPress(vk);
    EXPECT_TRUE(kit.calls().isEmpty());
    EXPECT_EQ(VirtualKeyToQtKey(0xFF), Qt::Key_unknown);

    DiscardKeyMessages();
    EXPECT_EQ(kit.callNames(), QStringList{"discardKeyMessages"});
}

TEST_F(WindowRoutines, MeasuredWidthAddsAnAmpersandWhenTheTextHasOne)
{
    // Under the recording kit every character is 6 wide, whatever the font.
    kit.setCharWidth(6);
    const QFont font("Verdana", 8);
    EXPECT_EQ(MeasureTextWidth("Rebuild", font), 7 * 6);
    // The text is 32 characters, counting the ampersand and the trailing blank. One extra
    // character width is added because it holds an ampersand, giving 33 × 6 = 198.
    EXPECT_EQ(MeasureTextWidth("Re&build Followed By Validation ", font), (32 + 1) * 6);
    EXPECT_EQ(MeasureTextWidth("", font), 0);
}

TEST_F(WindowRoutines, FormatAccessShowsThePromptWithTheCaption)
{
    QString shownWith;
    // The opener records the caption it was given and sets the access flag. This shows that
    // ShowFormatAccess passes the caption through and leaves the flag as the form set it.
    kit.setFormOpener("TfrmFormat", [&](const QString& caption) {
        shownWith = caption;
        FormatAccessGranted = true;
    });
    // SetUp has reset the globals, so the flag starts false here.
    ASSERT_FALSE(FormatAccessGranted);
    ShowFormatAccess("Report Format Access Control");
    EXPECT_EQ(shownWith, "Report Format Access Control");
    EXPECT_TRUE(FormatAccessGranted);
    ASSERT_EQ(kit.calls().size(), 1);
    EXPECT_EQ(kit.calls()[0].formClass, "TfrmFormat");
}

}  // namespace
