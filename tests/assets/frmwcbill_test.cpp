// The generation and manager windows of expense payments, offscreen: the GL
// credit code checks, Start only with "YES", a run, Assign after its
// question, and Cancel refused for an unassigned payment.

#include "assets/forms/frmwcbill.h"
#include "core/modulecodes.h"
#include "services/companydata.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/nolimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class WcbillWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 1;
        ui::setAccessCheck([](int) { return true; });
        sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Petty cash', 'PC', 'PC')");
        sql("update prefer set defpaybank=:b", {{"b", gl("1000")}});
        const int c = claimWith("E1", "EX0001", "6100", {25.00});
        sql("update exclaim2 set verifiedrecno=1, approvedrecno=1 where exrecno=:c", {{"c", c}});
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        ClaimsFixture::TearDown();
    }
};

TEST_F(WcbillWindowTest, GenerateThenAssignThroughTheWindows)
{
    TfrmGenwcbill gen(2022005);
    gen.show();
    EXPECT_EQ(gen.windowTitle(), QStringLiteral("Generate Expense Claim Payments"));
    EXPECT_EQ(gen.edtGlcode->text(), QStringLiteral("1000"));
    gen.edtGlcode->setText("3000");
    gen.checkGlcode(false);
    EXPECT_EQ(gen.glProblem(), QStringLiteral("GL code cannot be of DL, CL or AL type"));
    gen.edtYes->setText("yes");
    EXPECT_EQ(gen.edtYes->text(), QStringLiteral("YES"));
    EXPECT_FALSE(gen.cmdOK->isEnabled());
    gen.edtGlcode->setText("1000");
    gen.checkGlcode(false);
    EXPECT_TRUE(gen.cmdOK->isEnabled());
    // The status texts as the status bar shows them.
    QStringList shown;
    QObject::connect(gen.jobRunner(), &ui::JobRunner::status, &gen, [&] { shown << gen.statusText(); });
    {
        // Another workstation's save holds the write lock: the run waits on
        // its worker while the window, disabled, goes on handling events.
        // The lock is let go only once the window has handled an event
        // posted after the click, however long the machine takes to get
        // there.
        db::Database other{QString(), DataDir};
        other.setPrivate(true);
        db::Transaction hold(other);
        db::runSql(other, "update prefer set defpaybank=defpaybank");
        gen.cmdOK->click();
        bool handled = false;
        QTimer::singleShot(0, &gen, [&] { handled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, testsupport::kHangLimit));
        EXPECT_TRUE(gen.jobRunning());
        EXPECT_FALSE(gen.isEnabled());
        EXPECT_EQ(gen.statusText(), QStringLiteral("Preparing..."));
        hold.commit();
    }
    gen.waitForJob();
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Generation process completed. 1 payment created. (If payments "
                                                            "are not being generated, check that claims have been approved)"));
    EXPECT_EQ(shown.value(0), QStringLiteral("Preparing..."));
    EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("Completed"));
    EXPECT_EQ(gen.memStatus->toPlainText(), QStringLiteral("Generation process completed. 1 payment created."));
    // What the run wrote: one payment to the employee, the claim's line and
    // the bank's credit, the claim line linked to it.
    EXPECT_EQ(scalar("select trantype || '|' || payee || '|' || amt from expay").toString(),
              QStringLiteral("1|Ann|25.0"));
    const db::Result lines = sql("select glrecno, debit, credit from expay2 order by record");
    ASSERT_EQ(lines.rows.size(), 2);
    EXPECT_EQ(lines.value(0, "glrecno").toInt(), gl("6100"));
    EXPECT_DOUBLE_EQ(lines.value(0, "debit").toDouble(), 25.0);
    EXPECT_EQ(lines.value(1, "glrecno").toInt(), gl("1000"));
    EXPECT_DOUBLE_EQ(lines.value(1, "credit").toDouble(), 25.0);
    EXPECT_EQ(scalar("select count(*) from exclaim2 where epvrecno=(select record from expay)").toInt(), 1);
    EXPECT_EQ(gen.statusText(), QStringLiteral("Ready"));
    EXPECT_EQ(gen.gauPrg->value(), 0);
    EXPECT_TRUE(gen.isEnabled());

    prompter_.clear();
    TfrmWcbill manager(2022000);
    manager.show();
    EXPECT_EQ(manager.windowTitle(), QStringLiteral("Manage Expense Claim Payments"));
    ASSERT_GT(manager.currentRecord(), 0);
    manager.cancelClick();
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Cancellations not allowed for unassigned payment data"));
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    manager.assignClick();
    EXPECT_EQ(prompter_.messages(), (QStringList{QStringLiteral("Are you sure you want to assign transaction numbers?"),
                                                 QStringLiteral("1 expense claim payment number assigned successfully")}));
    EXPECT_EQ(scalar("select tranno from expay").toString(), QStringLiteral("PC00001"));
    EXPECT_EQ(manager.assignSteps(), (QStringList{"Extracting...", "Validating...", "Assigning...", "Completed"}));
    EXPECT_TRUE(manager.lblAssign->text().isEmpty());
    EXPECT_EQ(manager.prgAssign->value(), 0);
    EXPECT_TRUE(manager.isEnabled());
    prompter_.clear();
    manager.assignClick();
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("No unassigned expense claim payments available")});
}

// Delete, cancel and lock in the payments manager while another workstation
// holds the tables, then of a payment it deleted after the question was
// answered: each said in a message box (a lock as a warning, a payment gone
// as an error), never thrown out of the window; nothing is written.
TEST_F(WcbillWindowTest, DeleteCancelAndLockSayALockOrAPaymentGone)
{
    sql("insert into expay (trantype, trandate, tranno, payee, amt, trannoassigned) "
        "values ('1', '2024-06-01', 'PC00009', 'Ann', 25, True)");
    const int payment = scalar("select record from expay").toInt();
    TfrmWcbill manager(2022000);
    manager.show();
    ASSERT_EQ(manager.currentRecord(), payment);
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"delete", [&] { manager.deleteClick(mod::DeleteExpenseClaimPayments); }},
        {"cancel", [&] { manager.cancelClick(); }},
        {"lock", [&] { manager.lockClick(); }},
    };
    cdata::database().setBusyTimeout(50);
    for (const auto& [name, run] : actions) {
        SCOPED_TRACE(name);
        prompter_.clear();
        {
            db::Database other{QString(), DataDir};
            other.setPrivate(true);
            db::Transaction hold(other);
            db::runSql(other, "update prefer set defpaybank=defpaybank");
            prompter_.answer(ui::Button::Yes);
            EXPECT_NO_THROW(run());
        }
        ASSERT_FALSE(prompter_.records().isEmpty());
        EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(scalar("select locked or cancelled from expay").toBool(), false);
    }
    // Deleted by another workstation while the question is up.
    struct DeletingPrompter : ui::ScriptedPrompter {
        std::function<void()> onQuestion;
        ui::Button message(const ui::Message& m) override
        {
            if (m.text.startsWith(QLatin1String("Are you sure")) || m.text.startsWith(QLatin1String("This payment")))
                onQuestion();
            return ui::ScriptedPrompter::message(m);
        }
    } deleting;
    deleting.onQuestion = [&] { sql("delete from expay where record=:r", {{"r", payment}}); };
    ui::PrompterScope scope(&deleting);
    for (const auto& [name, run] : actions) {
        SCOPED_TRACE(name);
        deleting.clear();
        deleting.answer(ui::Button::Yes);
        EXPECT_NO_THROW(run());
        ASSERT_FALSE(deleting.records().isEmpty());
        EXPECT_EQ(deleting.records().last().message.text, "That record has been deleted or its ID changed");
        EXPECT_EQ(deleting.records().last().message.kind, ui::MessageKind::Error);
        sql("insert into expay (record, trantype, trandate, tranno, payee, amt, trannoassigned) "
            "values (:r, '1', '2024-06-01', 'PC00009', 'Ann', 25, True)",
            {{"r", payment}});
        manager.refreshTo(payment);
        ASSERT_EQ(manager.currentRecord(), payment);
    }
}

}  // namespace
