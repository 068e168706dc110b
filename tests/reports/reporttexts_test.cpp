// The statement remarks and reminder letter texts, and their dialogs.

#include "reports/forms/frmreporttexts.h"
#include "reports/reporttexts.h"
#include "tests/reports/reportfixture.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Adds log counting and a way to make every write to prefer fail.
class ReportTexts : public ReportFixture {
protected:
    // Counts the userlog rows for one action, so a test can check whether a save was logged.
    int logRows(const char* action) { return scalar("select count(*) from userlog where action=:a", {{"a", action}}).toInt(); }
    // Another workstation holding the preferences row: every write fails.
    void holdPrefer() { native("create temp trigger holdprefer before update on prefer begin select raise(abort, 'locked'); end"); }
};

}  // namespace

// Pressing OK saves the text, adds exactly one log row and accepts the dialog.
TEST_F(ReportTexts, RemarksAreSavedWithTheirLogRow)
{
    TfrmStmtremarks f;
    f.memStmtremarks->setPlainText("Thank you for your business.");
    f.cmdOKClick();
    EXPECT_EQ(scalar("select stmtremarks from prefer").toString(), "Thank you for your business.");
    EXPECT_EQ(logRows("CHGREMARKS"), 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(ReportTexts, HeldPreferencesAskToRetryUpToFiveTimes)
{
    holdPrefer();
    {
        TfrmStmtremarks f;
        f.memStmtremarks->setPlainText("x");
        // Answering No to the first retry question ends the save after attempt 1.
        prompter_.answer(ui::Button::No);
        f.cmdOKClick();
        ASSERT_EQ(prompter_.messages().size(), 1);
        EXPECT_EQ(prompter_.messages().first(),
                  "Attempt 1 of 5. Unable to save remarks due to another user making changes to the table. Do you wish to retry?");
        EXPECT_EQ(logRows("CHGREMARKS"), 0);
    }
    prompter_.clear();
    int asked = 0;
    // The callback always returns true, so the save goes on retrying. It is asked 4 times over the
    // 5 attempts, between attempts only, and the save still returns false.
    EXPECT_FALSE(SaveStatementRemarks("x", "Change Statement Remarks", [&](int) { return ++asked > 0; }));
    EXPECT_EQ(asked, 4);
}

TEST_F(ReportTexts, LetterCodesAndBlanks)
{
    struct Case {
        const char* text;
        LetterSave result;
    };
    const Case cases[] = {
        {"Overdue &odamt after &odbydays days.", LetterSave::Saved},
        {"Overdue &odamt over &odbyamt, &odbydays days.", LetterSave::BothCodes},
        {"", LetterSave::Blank},
        {"   ", LetterSave::Saved},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text));
        EXPECT_EQ(SaveReminderText(2, k.text, "Change Body Section For Reminder Letter 2"), k.result);
    }
    EXPECT_EQ(scalar("select rmdtext2 from prefer").toString(), "   ");
    // Only the two Saved cases add log rows.
    EXPECT_EQ(logRows("CHGRMDLTR"), 2);
    Settings[slot::LetterNo] = 2;
    TfrmChgLetter f;
    EXPECT_EQ(f.windowTitle(), "Change Body Section For Reminder Letter 2");
    f.memRmdtext->setPlainText("a &odbydays b &odbyamt");
    f.cmdOKClick();
    // The ampersands appear doubled in the message text.
    EXPECT_EQ(prompter_.messages().last(), "Codes &&odbydays and &&odbyamt cannot be entered in the same letter");
    holdPrefer();
    f.memRmdtext->setPlainText("fine");
    f.cmdOKClick();
    EXPECT_EQ(prompter_.messages().last(),
              "The reminder body text could not be saved at this time. Please try again later.\nlocked");
    // The failed save leaves the log count at 2.
    EXPECT_EQ(logRows("CHGRMDLTR"), 2);
}
