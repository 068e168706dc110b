// The GL transaction manager, offscreen.

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "ledger/forms/frmgltranb.h"
#include "ledger/forms/frmgltrand.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/transactionsearch.h"
#include "services/voucherchoice.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

using Op = ui::BrowseForm::Operation;

// Grants the listed module codes, gives every batch to the current user, and routes each window
// request through a hook. The hook records "formClass:tag" in opened_, lets answer_ act on the
// request and reports the window as cancelled.
class GLTranManager : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        QStringList codes;
        for (int c : {mod::CancelGLTransactions, mod::DeleteGLTransactions, mod::LockGLTransactions,
                      mod::TransferGLTransaction, mod::ListGLTransactions, mod::PrintGLTransactions})
            codes << QString::number(c);
        // The module list is stored as codes joined by underscores with one at each end, e.g.
        // "_a_b_".
        sql("update mnpsmain set modules=:m", {{"m", "_" + codes.join("_") + "_"}});
        // Every batch belongs to the current user, so the access check passes unless a test hands
        // a batch to someone else.
        sql("update batch set userrecno=:u", {{"u", CurrentUserRecNo}});
        // A request without a tag is recorded with 0.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (answer_) answer_(r);
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        // The hook's lambda captures this, so it has to be removed before the fixture goes away.
        ui::setWindowHook(nullptr);
        GLFixture::TearDown();
    }

    // Saves the transaction and returns its record, marking the test failed without stopping it
    // when the save is refused.
    int saved(GLTranSave s)
    {
        const GLTranSaveResult r = SaveGLTransaction(s);
        EXPECT_TRUE(r.ok);
        return r.record;
    }

    QStringList opened_;
    std::function<void(const ui::WindowRequest&)> answer_;
};

// The manager opens on batch "1" with its one transaction. It refuses batch "3" of another user by
// clearing the batch and the list. A locked batch disables every button that would change it while
// Display, Validate, List and Print stay usable.
TEST_F(GLTranManager, OpensOnTheFirstBatchAndRefusesABatchTheUserMayNotOpen)
{
    const int r = saved(receipt(40));
    sql("insert into mnpsmain (name) values ('OTHER')");
    // The new batch is given to the OTHER user, so the current user is no longer its owner.
    const int stranger = addBatch("3");
    sql("update batch set userrecno=:u where record=:b",
        {{"u", scalar("select record from mnpsmain where name='OTHER'")}, {"b", stranger}});
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    EXPECT_EQ(form.cboBatch->currentText(), "1");
    EXPECT_EQ(Settings[slot::BatchRecNo].toInt(), batch1);
    EXPECT_EQ(form.transactionList()->recordCount(), 1);
    EXPECT_EQ(form.transactionList()->fieldByName("record").asInteger(), r);
    EXPECT_EQ(form.lblBatchdesc->text(), "Batch 1");
    EXPECT_TRUE(form.button(Op::Add)->isEnabled());
    // Pending events are processed so the window is laid out before the screenshot.
    QApplication::processEvents();
    testsupport::saveShot(&form, "gl-transaction-manager.png");

    // Choosing the stranger's batch leaves NoBatchChosen in the setting and an empty list, so
    // Display has nothing to act on.
    form.cboBatch->setCurrentIndex(form.cboBatch->findText("3"));
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This batch can only be accessed by authorised users or a user with override status"});
    EXPECT_EQ(Settings[slot::BatchRecNo].toInt(), NoBatchChosen);
    EXPECT_EQ(form.transactionList()->recordCount(), 0);
    EXPECT_FALSE(form.button(Op::Display)->isEnabled());

    sql("update batch set locked=True where record=:b", {{"b", batch2}});
    // The batch data are read again so the lock set directly in the table shows as "(Locked)".
    form.OpenManagerData(true);
    form.cboBatch->setCurrentIndex(form.cboBatch->findText("2"));
    EXPECT_EQ(form.lblBatchdesc->text(), "Batch 2 (Locked)");
    for (QWidget* b : std::initializer_list<QWidget*>{form.button(Op::Add), form.button(Op::Change),
                                                       form.cmdCancelTran, form.button(Op::Delete), form.cmdLock,
                                                       form.cmdTransfer})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QWidget* b : std::initializer_list<QWidget*>{form.button(Op::Display), form.cmdValidate,
                                                       form.button(Op::List), form.button(Op::Print)})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// A locked transaction is refused before any entry window is requested, so opened_ stays empty.
// Once unlocked, Change and then Add each request TfrmGltrand, with different tags.
TEST_F(GLTranManager, ChangeRefusalsComeBeforeTheEntryForm)
{
    const int r = saved(receipt(40));
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    sql("update gltran set locked=True where record=:r", {{"r", r}});
    form.RefreshTransactionList(r);
    form.button(Op::Change)->click();
    EXPECT_EQ(prompter_.messages(), QStringList{"Changes not allowed for LOCKED transactions"});
    EXPECT_TRUE(opened_.isEmpty());
    sql("update gltran set locked=False where record=:r", {{"r", r}});
    form.RefreshTransactionList(r);
    // Each window request stores r as the saved record, as an entry window would on saving.
    answer_ = [&](const ui::WindowRequest&) { Settings[slot::SavedRecNo] = r; };
    form.button(Op::Change)->click();
    form.button(Op::Add)->click();
    EXPECT_EQ(opened_, QStringList({"TfrmGltrand:2008015", "TfrmGltrand:2008010"})) << prompter_.messages().join("/").toStdString();
}

// A delete stopped by any save stop but Failed shows the window's fixed text plus the stop's own
// message as a warning. The row stays listed and both ledger lines remain. A trigger then makes
// the engine itself refuse, and once it is dropped the delete goes through.
TEST_F(GLTranManager, DeleteKeepsTheRowWhenTheDatabaseRefuses)
{
    const int r = saved(receipt(40));
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    // Another workstation's lock or maintenance job: the window's message and
    // why, as a warning.
    const QString failed = "This transaction could not be deleted at this time. Please try again later.";
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        if (c.outcome == SaveOutcome::Failed) continue;  // the window's own message, below
        SCOPED_TRACE(c.name);
        prompter_.clear();
        prompter_.answer(ui::Button::Yes);
        {
            // The stop lasts only for the click; the braces end it before the checks.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran", {"delete"});
            form.button(Op::Delete)->click();
        }
        // Checked before last() so an empty record list is never read.
        ASSERT_FALSE(prompter_.records().isEmpty());
        EXPECT_EQ(prompter_.records().last().message.text, failed + "\n" + c.message);
        EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(form.transactionList()->recordCount(), 1);
        EXPECT_EQ(count("gledger"), 2);
    }
    // The trigger aborts every delete on gltran with its own message, which the window appends
    // after its text.
    native("create trigger fail_delete before delete on gltran begin select raise(abort, 'forced failure'); end;");
    prompter_.answer(ui::Button::Yes);
    form.button(Op::Delete)->click();
    EXPECT_EQ(prompter_.messages().last(), failed + "\nforced failure");
    EXPECT_EQ(form.transactionList()->recordCount(), 1);
    EXPECT_EQ(count("gledger"), 2);
    native("drop trigger fail_delete");
    prompter_.answer(ui::Button::Yes);
    form.button(Op::Delete)->click();
    EXPECT_EQ(form.transactionList()->recordCount(), 0);
    EXPECT_EQ(count("gltran"), 0);
    // With the receipt gone, the invoice has 100 left again.
    EXPECT_DOUBLE_EQ(invoiceLeft(), 100.0);
    (void)r;
}

// Cancelling sets cancelled, zeroes amt and restores the invoice's 100. It also locks the
// transaction, so a second click is refused.
TEST_F(GLTranManager, CancelThenUncancel)
{
    saved(receipt(40));
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    prompter_.answer(ui::Button::Yes);
    form.cmdCancelTran->click();
    EXPECT_TRUE(form.transactionList()->fieldByName("cancelled").asBoolean());
    EXPECT_DOUBLE_EQ(form.transactionList()->fieldByName("amt").asFloat(), 0.0);
    EXPECT_DOUBLE_EQ(invoiceLeft(), 100.0);
    // Locked now: the status can change only once it is unlocked.
    form.cmdCancelTran->click();
    EXPECT_EQ(prompter_.messages().last(), "Cancellation status changes not allowed for locked transactions");
}

// A closing recorded on 30/06/2024, kept, with changes to earlier years
// off: the buttons refuse a journal of May before they ask anything, though
// the fiscal year (01/01/2024) would let it be.
TEST_F(GLTranManager, TheButtonsRefuseATransactionOfAClosedPeriodBeforeAskingAnything)
{
    // The closing on 30/06/2024 makes 01/07/2024 the first date that may change. With
    // AllowPrevYearUpdate off, the May journal is refused by all three buttons with no question
    // answered, and it stays neither cancelled nor locked.
    saved(journal({line(rent, 20, 0), line(bank, 0, 20)}));
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    form.cmdCancelTran->click();
    form.cmdLock->click();
    form.button(Op::Delete)->click();
    EXPECT_EQ(prompter_.messages(),
              QStringList({"Cancellation status changes not allowed for transactions with dates earlier than 01/07/2024",
                           "Lock status changes not allowed for transactions with dates earlier than 01/07/2024",
                           "Deletions not allowed for transactions with dates earlier than 01/07/2024"}));
    EXPECT_EQ(scalar("select count(*) from gltran where not cancelled and not locked").toInt(), 1);
    form.reject();
}

// nextjvno=3 makes the journal JV00003, as the user-log remark shows.
TEST_F(GLTranManager, TransferTargetChecksAndTheMove)
{
    sql("update prefer set nextjvno=3");
    saved(journal({line(rent, 10, 0), line(bank, 0, 10)}));
    addBatch("L'%", true);
    addBatch("DI1", false, "DI");
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    form.cmdTransfer->click();
    // Transfer mode hides List and turns the close button into Cancel.
    ASSERT_TRUE(form.transferMode());
    EXPECT_FALSE(form.button(Op::List)->isVisible());
    EXPECT_EQ(form.closeButton()->text(), "Cancel");
    struct Case {
        const char* target;
        const char* message;
    };
    // The source batch, an unknown ID, the DI1 batch, the locked batch and a blank ID are each
    // refused, with the reason as the tooltip and Start kept disabled.
    for (const Case& c : {Case{"1", "The target batch ID cannot be the same as the source batch ID"},
                          Case{"NONE", "Target batch ID not found"}, Case{"DI1", "Target batch ID not found"},
                          Case{"L'%", "Target batch ID is locked"}, Case{"", "Batch ID cannot be blank"}}) {
        form.edtTarget->setText(c.target);
        emit form.edtTarget->editingFinished();
        EXPECT_EQ(form.edtTarget->toolTip(), c.message) << c.target;
        EXPECT_FALSE(form.cmdStart->isEnabled());
    }
    form.edtTarget->setText("2");
    emit form.edtTarget->editingFinished();
    ASSERT_TRUE(form.cmdStart->isEnabled());
    prompter_.answer(ui::Button::Yes);
    // After the move the source batch 1 is left empty, so the list has no rows.
    form.cmdStart->click();
    EXPECT_FALSE(form.transferMode());
    EXPECT_EQ(scalar("select batchrecno from gltran").toInt(), batch2);
    EXPECT_EQ(scalar("select remarks from userlog order by record desc").toString(), "JV00003: From 1 To 2");
    EXPECT_EQ(form.transactionList()->recordCount(), 0);
}

// Lock and transfer from the manager's list of a transaction another
// workstation deleted meanwhile: refused with the house words for a record
// gone, as an error, with nothing written and no success said.
TEST_F(GLTranManager, LockAndTransferOfATransactionDeletedMeanwhileAreRefused)
{
    // The same deletion behind the list is run once for lock and once for transfer, each with a
    // fresh form and a fresh journal.
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "lock");
        prompter_.clear();
        saved(journal({line(rent, 10, 0), line(bank, 0, 10)}));
        TfrmGltranb form(mod::ManageGLTransactions);
        form.show();
        if (transfer) {
            form.cmdTransfer->click();
            // The target is accepted before the delete so that Start is enabled and the refusal
            // comes from the missing row.
            form.edtTarget->setText("2");
            emit form.edtTarget->editingFinished();
            ASSERT_TRUE(form.cmdStart->isEnabled());
        }
        // Deleted by another workstation while the list shows it.
        sql("delete from gltran");
        // The user-log count is taken so the check below can show that no row was written.
        const int logged = count("userlog");
        prompter_.answer(ui::Button::Yes);
        (transfer ? form.cmdStart : form.cmdLock)->click();
        ASSERT_FALSE(prompter_.records().isEmpty());
        EXPECT_EQ(prompter_.records().last().message.text, "That record has been deleted or its ID changed");
        EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Error);
        EXPECT_EQ(count("userlog"), logged);
        EXPECT_EQ(count("gltran"), 0);
    }
}

// An empty description and a negative amount make 2 failing transactions. Once the amount is
// restored and the list reread, 1 remains, reported in the singular. Validation logs VALIDATE and
// leaves the status bar, the progress bar and the window as they were.
TEST_F(GLTranManager, ValidateCountsTheFailingTransactions)
{
    const int a = saved(journal({line(rent, 10, 0), line(bank, 0, 10)}));
    const int b = saved(journal({line(rent, 20, 0), line(bank, 0, 20)}));
    sql("update gltran set \"desc\"='' where record=:r", {{"r", a}});
    sql("update gltran set amt=-5 where record=:r", {{"r", b}});
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    form.cmdValidate->click();
    EXPECT_EQ(prompter_.messages().last(), "Validation completed WITH 2 errors");
    sql("update gltran set amt=20 where record=:r", {{"r", b}});
    form.RefreshTransactionList(b);  // the list is read again only on request
    form.cmdValidate->click();
    EXPECT_EQ(prompter_.messages().last(), "Validation completed WITH 1 error");
    EXPECT_EQ(scalar("select action from userlog order by record desc").toString(), "VALIDATE");
    EXPECT_EQ(form.staBar->panelText(0), "");
    EXPECT_EQ(form.prgBar->value(), 0);
    EXPECT_TRUE(form.isEnabled());
}

// What stops the validation from outside is not one more finding: the user
// reads why (another workstation's lock, the engine's message), an engine
// failure's cause goes to the diagnostics log, and the window is usable
// again on the same transaction.
TEST_F(GLTranManager, AValidationStoppedFromOutsideSaysWhy)
{
    // The diagnostics log is counted around each run to see whether a cause was written.
    testsupport::DiagnosticsLog log(DataDir);
    const int a = saved(journal({line(rent, 10, 0), line(bank, 0, 10)}));
    saved(journal({line(rent, 20, 0), line(bank, 0, 20)}));
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    // The walk alone is stopped, not the user-log row written after it.
    Settings[slot::LogUser] = false;
    // For each kind of stop exactly one message appears. A lock gives the retry text and any other
    // stop gives its own message. Only Failed is an error and writes one diagnostics entry. The
    // window is left idle on transaction a.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        // Its writes are not one transaction: a maintenance mark, which is
        // read when a transaction begins, is no stop of its.
        if (c.outcome == SaveOutcome::Maintenance) continue;
        SCOPED_TRACE(c.name);
        // The list is put back on a before each run so the check of the current record means
        // something.
        ASSERT_TRUE(form.transactionList()->locate("record", a));
        prompter_.clear();
        const int entries = log.entries();
        {
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran", {"update"});
            form.cmdValidate->click();
        }
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_TRUE(prompter_.records().last().message.text.contains(
            c.outcome == SaveOutcome::Locked ? QString("is currently locked. Please retry at a later time.")
                                             : c.message))
            << prompter_.messages().join("/").toStdString();
        EXPECT_EQ(prompter_.records().last().message.kind,
                  c.outcome == SaveOutcome::Failed ? ui::MessageKind::Error : ui::MessageKind::Warning);
        EXPECT_EQ(log.entries() - entries, c.outcome == SaveOutcome::Failed ? 1 : 0);
        EXPECT_EQ(form.staBar->panelText(0), "");
        EXPECT_EQ(form.prgBar->value(), 0);
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(form.currentRecord(), a);
    }
    // The diagnostics entries name ValidateGLTransactions.
    EXPECT_TRUE(log.text().contains("ValidateGLTransactions"));
}

// The search stub writes the choice of batch "2" and record r into the TransactionSearchChoice
// pointer it is given. The manager switches batch and row to it. An empty choice leaves the batch
// as it is.
TEST_F(GLTranManager, SearchChoosesTheBatchAndRowItHandsBack)
{
    saved(journal({line(rent, 10, 0), line(bank, 0, 10)}));
    GLTranSave other = journal({line(rent, 5, 0), line(bank, 0, 5)});
    other.header.batchrecno = batch2;
    const int r = saved(other);
    ui::windowRegistry().add("TfrmSearch", [](const ui::WindowRequest&) { return ui::ModalOk; });
    answer_ = [&](const ui::WindowRequest& req) {
        if (req.formClass != "TfrmSearch") return;
        *std::any_cast<TransactionSearchChoice*>(req.context) = {"2", r};
    };
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    form.cmdSearch->click();
    EXPECT_EQ(opened_, QStringList{"TfrmSearch:2008005"});
    EXPECT_EQ(form.cboBatch->currentText(), "2");
    EXPECT_EQ(Settings[slot::BatchRecNo].toInt(), batch2);
    EXPECT_EQ(form.transactionList()->fieldByName("record").asInteger(), r);

    // A search closed without a choice changes nothing.
    answer_ = [](const ui::WindowRequest& req) { *std::any_cast<TransactionSearchChoice*>(req.context) = {}; };
    form.cmdSearch->click();
    EXPECT_EQ(form.cboBatch->currentText(), "2");
    // The stubs are cleared so later tests do not get these search windows.
    ui::windowRegistry().clear();
}

// Print hands the voucher window the transaction selected in the manager's
// own list, and reads the list again after (a printer run marks it printed).
TEST_F(GLTranManager, PrintHandsTheVoucherWindowTheSelectedTransaction)
{
    // The second receipt is selected by refreshing on it. The voucher stub copies the
    // VoucherChoice it is handed and marks the row printed, which the manager shows only because
    // it reads the list again.
    saved(receipt(40));
    const int second = saved(receipt(25));
    const QString tranno = scalar("select tranno from gltran where record=:r", {{"r", second}}).toString();
    const QString trantype = scalar("select trantype from gltran where record=:r", {{"r", second}}).toString();
    ASSERT_FALSE(tranno.isEmpty());
    ui::windowRegistry().add("TfrmPvr", [](const ui::WindowRequest&) { return ui::ModalOk; });
    VoucherChoice handed;
    answer_ = [&](const ui::WindowRequest& req) {
        if (req.formClass != "TfrmPvr") return;
        // any_cast on a pointer returns null instead of throwing when the context holds another
        // type.
        const VoucherChoice* const* c = std::any_cast<const VoucherChoice*>(&req.context);
        ASSERT_TRUE(c && *c);
        handed = **c;
        sql("update gltran set printed=True where record=:r", {{"r", second}});
    };
    TfrmGltranb form(mod::ManageGLTransactions);
    form.show();
    form.RefreshTransactionList(second);
    form.button(Op::Print)->click();
    EXPECT_EQ(opened_, QStringList{"TfrmPvr:2008050"});
    EXPECT_EQ(handed.tranno, tranno);
    EXPECT_EQ(handed.trantype, trantype);
    EXPECT_EQ(form.currentRecord(), second);
    EXPECT_TRUE(form.transactionList()->fieldByName("printed").asBoolean());
    ui::windowRegistry().clear();
}

// Built with 0 and a saved record, the manager opens on that record's batch "2" and on its row.
TEST_F(GLTranManager, FromTheBankReconciliationItOpensOnTheTransactionsBatchAndRow)
{
    saved(journal({line(rent, 10, 0), line(bank, 0, 10)}));
    GLTranSave other = journal({line(rent, 5, 0), line(bank, 0, 5)});
    other.header.batchrecno = batch2;
    const int r = saved(other);
    Settings[slot::SavedRecNo] = r;
    TfrmGltranb form(0);
    form.show();
    EXPECT_EQ(form.cboBatch->currentText(), "2");
    EXPECT_EQ(form.transactionList()->fieldByName("record").asInteger(), r);
}

}  // namespace

namespace {

// 400 rows go into one batch, JV00001 to JV00400. The list opened on JV00397 holds fewer than 400
// rows but sits on the wanted one. The entry form opened from it shows JV00397.
TEST_F(GLTranManager, ALargeBatchIsReadAroundTheRowAndTheEntryFormGetsThatRow)
{
    // More transactions than one page: the list holds the rows around the
    // one asked for, and the entry form opened on it shows it.
    sql("begin");
    // i % 60 spreads the rows over 60 dates, so many share a date and the order within a date
    // falls to record; 397 % 60 = 37 puts JV00397 on 2024-06-07.
    for (int i = 1; i <= 400; ++i)
        sql("insert into gltran (trandate, trantype, tranno, batchrecno) values (:d, '1', :n, :b)",
            {{"d", QDate(2024, 5, 1).addDays(i % 60)}, {"n", QString("JV%1").arg(i, 5, 10, QChar('0'))},
             {"b", batch1}});
    sql("commit");
    const int wanted = scalar("select record from gltran where tranno='JV00397'").toInt();
    Settings[slot::SavedRecNo] = wanted;
    TfrmGltranb form(0);
    form.show();
    db::DataSet* list = form.transactionList();
    EXPECT_EQ(list->fieldByName("record").asInteger(), wanted);
    EXPECT_LT(list->recordCount(), 400);

    QString shown;
    ui::windowRegistry().add("TfrmGltrand", [&](const ui::WindowRequest& r) {
        TfrmGltrand entry(r.tag.value_or(0));
        entry.show();
        shown = entry.edtTranno->text();
        return ui::ModalCancel;
    });
    // Without the fixture's hook the request reaches the registered TfrmGltrand, which builds a
    // real entry form.
    ui::setWindowHook(nullptr);
    form.button(Op::Display)->click();
    EXPECT_EQ(shown, "JV00397");
    ui::windowRegistry().clear();

    // Deleting it leaves the list on its neighbour in the order.
    const QString next = scalar("select tranno from gltran where batchrecno=:b and (trandate > :d or (trandate = :d "
                                "and record > :r)) order by trandate, record limit 1",
                                {{"b", batch1},
                                 {"d", scalar("select trandate from gltran where record=:r", {{"r", wanted}})},
                                 {"r", wanted}})
                             .toString();
    prompter_.answer(ui::Button::Yes);
    // After the delete the list sits on that neighbour rather than on the first row.
    form.cmdDeleteClick();
    EXPECT_EQ(scalar("select count(*) from gltran where record=:r", {{"r", wanted}}).toInt(), 0);
    EXPECT_EQ(list->fieldByName("tranno").asString(), next);
}

}  // namespace
