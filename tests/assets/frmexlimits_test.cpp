// The expense limit window, offscreen: the used and remaining amounts (a
// negative remainder yellow, saving still allowed) and the duplicate pair.

#include "assets/forms/frmexlimits.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "services/companydata.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Uses ClaimsFixture as it stands.
class ExLimitWindowTest : public ClaimsFixture {};

TEST_F(ExLimitWindowTest, NegativeRemainderIsYellowAndSavingIsAllowed)
{
    // Both claims fall on the range's edge dates and both count: 80.00 + 40.00 = 120.00 used.
    // Against a 100.00 limit that leaves -20.00.
    claimWith("E1", "C1", "6100", {80.00}, QDate(2024, 3, 1));
    claimWith("E1", "C2", "6100", {40.00}, QDate(2024, 3, 31));
    // E2 already holds a limit on 6100, which is what makes the later switch to E2 a duplicate.
    limit("E2", "6100", 10.00);
    TfrmExlimitdet form(2020005);
    form.show();
    form.edtEmpcode->setText("E1");
    form.edtGlcode->setText("6100");
    form.datStartdate->setDate(QDate(2024, 3, 1));
    form.datEnddate->setDate(QDate(2024, 3, 31));
    form.edtAmt->setValue(100.00);
    // The negative remainder does not fail the checks.
    EXPECT_TRUE(form.recheckFields());
    EXPECT_EQ(form.staUsed->text(), QStringLiteral("120.00 "));
    EXPECT_EQ(form.staBal->text(), QStringLiteral("-20.00 "));
    EXPECT_TRUE(form.staBal->property("negative").toBool());
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select count(*) from exlimit where amt=100").toInt(), 1);
    form.edtEmpcode->setText("E2");  // the next limit of the window
    form.edtGlcode->setText("6100");
    // Changing the employee to E2 with the same code hits the existing pair and fails the employee
    // check.
    EXPECT_FALSE(form.checkField(form.edtEmpcode));
    EXPECT_EQ(form.edtEmpcode->toolTip(), QStringLiteral("Duplicate employee and expense code combination found"));
}

// Delete while another workstation holds the tables: the lock is said as a
// warning, never thrown out of the window, and the limit stays.
TEST_F(ExLimitWindowTest, DeleteWhileTheTablesAreHeldSaysTheLock)
{
    limit("E1", "6100", 100.00);
    ui::setAccessCheck([](int) { return true; });
    TfrmExbrow browse(2020000);
    browse.show();
    ASSERT_GT(browse.currentRecord(), 0);
    // A short busy timeout lets the blocked delete give up quickly instead of waiting.
    cdata::database().setBusyTimeout(50);
    {
        db::Database other{QString(), DataDir};
        other.setPrivate(true);
        // A second, private connection opens a transaction and writes, holding the tables until
        // this scope closes.
        db::Transaction hold(other);
        db::runSql(other, "update prefer set defpaybank=defpaybank");
        // Yes to the delete question, so the delete actually runs into the lock.
        prompter_.answer(ui::Button::Yes);
        EXPECT_NO_THROW(browse.run(ui::BrowseForm::Operation::Delete));
    }
    ui::setAccessCheck(nullptr);
    ASSERT_FALSE(prompter_.records().isEmpty());
    EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Warning);
    // The limit row is still there after the failed delete.
    EXPECT_EQ(count("exlimit"), 1);
}

TEST_F(ExLimitWindowTest, DatesButtonOpensTheGlobalChangeAfterItsAccessCheck)
{
    limit("E1", "6100", 100.00);
    QList<int> asked;
    bool allow = false;
    // Restores the access check on every exit from the test, including a failed assertion.
    struct Reset {
        ~Reset() { ui::setAccessCheck(nullptr); }
    } reset;
    // Records each access code asked for and answers with the current value of `allow`.
    ui::setAccessCheck([&](int code) {
        asked << code;
        return allow;
    });
    QList<ui::WindowRequest> opened;
    // Records each window request and answers ModalCancel, so no window really opens.
    ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r;
        return ui::ModalCancel;
    });
    TfrmExbrow list;
    list.show();
    EXPECT_EQ(list.cmdDates->text(), QStringLiteral("Da&te/Amt."));
    EXPECT_TRUE(list.cmdDates->isVisible());

    // The first click asks for code 2020023 and is refused.
    list.cmdDates->click();  // refused: nothing opens
    EXPECT_EQ(asked, QList<int>{2020023});
    EXPECT_TRUE(opened.isEmpty());

    allow = true;
    list.cmdDates->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().formClass, QStringLiteral("TfrmExdate"));
    EXPECT_EQ(opened.first().tag, 0);
}

}  // namespace
