// The document manager offscreen: its configuration per kind, the batch
// box, the change and print rules, cancel, lock, transfer, validate and
// search through its buttons, with the entry forms answered by the window
// hook.

#include "documents/forms/frmrctbrow.h"
#include "documents/forms/registerdocumentforms_p.h"
#include "platform/db/pagedlist.h"
#include "documents/forms/frmsalesdet.h"
#include "documents/documentlines.h"
#include "platform/ui/widgets/edits.h"
#include "core/dtaqry.h"
#include "tests/documents/docfixture.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"

#include "documents/stockadjustments.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/batchrules.h"
#include "services/transactionsearch.h"

#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Fixture for the manager window: two users, five DI batches, an access check that grants every
// code, and a window hook that records each form request and lets answer_ decide how it ends.
class ManagerWindowTest : public DocFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before any row is inserted here, and SetUp inserts through
        // it.
        DocFixture::SetUp();
        QStringList codes;
        // The four codes are joined with underscores and wrapped in one more on each side, giving
        // "_5000075_5000080_5000085_5000090_", so each code in Admin's modules field sits between
        // two underscores.
        for (int c : {5000075, 5000080, 5000085, 5000090}) codes << QString::number(c);
        sql("insert into mnpsmain (name, realname, override, modules) values ('Admin', 'Admin', True, :m)",
            {{"m", "_" + codes.join("_") + "_"}});
        // Clerk gets no codes ("_" alone) and no override, so the tests switch to Clerk whenever a
        // rights refusal is wanted.
        sql("insert into mnpsmain (name, realname, override, modules) values ('Clerk', 'Clerk', False, '_')");
        // The record numbers are read back because the database assigns them; the tests later
        // compare against batch owners and allowed-user lists.
        admin = scalar("select record from mnpsmain where name='Admin'").toInt();
        clerk = scalar("select record from mnpsmain where name='Clerk'").toInt();
        // Admin is the current user unless a test switches to Clerk.
        CurrentUserRecNo = admin;
        // Five batches: "1" and "2" are plain, "!!TEMP" and "H" are hidden, and "L" is locked. All
        // belong to Admin, run over 2023–2024, and allow only the empty user list "_".
        sql("insert into batch (batchid, module, startdate, enddate, locked, userrecno, allowedusers, hide) values "
            "('1', 'DI', '2023-01-01', '2024-12-31', False, :u, '_', False), "
            "('2', 'DI', '2023-01-01', '2024-12-31', False, :u, '_', False), "
            "('!!TEMP', 'DI', '2023-01-01', '2024-12-31', False, :u, '_', True), "
            "('H', 'DI', '2023-01-01', '2024-12-31', False, :u, '_', True), "
            "('L', 'DI', '2023-01-01', '2024-12-31', True, :u, '_', False)",
            {{"u", admin}});
        // The batch record numbers are kept so the tests can check which batch a document or the
        // BatchRecNo slot points at.
        batch1 = FindBatch("DI", "1").record;
        batch2 = FindBatch("DI", "2").record;
        // Tests that need a refusal install their own check and put this one back afterwards.
        ui::setAccessCheck([](int) { return true; });
        // The entry form is answered by the hook below.
        ui::windowRegistry().add("TfrmSalesdet", [](const ui::WindowRequest&) { return ui::ModalCancel; });
        // Each request is appended to opened_ as "formClass:tag", with 0 when there is no tag.
        // Without an answer_ the form counts as cancelled. An answer of std::nullopt lets the
        // window really open, as TheEntryFormWorksOnTheManagersRow relies on.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (answer_) return answer_(r);
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it is cleared before the fixture dies. Without that, a later
        // test would call into a destroyed object. The access check and registry are reset for the
        // same reason.
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        ui::windowRegistry().clear();
        DocFixture::TearDown();
    }

    // IV00012 (159.00) in the batch.
    int saveInvoice(int batch)
    {
        // The lines total 2×50.00 + 1×50.00 = 150.00. The stored total is the 159.00 named above,
        // and TheRoadOfOneInvoice shows those 150.00 credited to S.
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR), line(item2, 1, 50.00, SR)});
        r.header.batchrecno = batch;
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        // The slot is reset after each save, so the Add case can check that it starts at 0 when
        // the entry form opens.
        Settings[slot::SavedRecNo] = 0;
        return res.record;
    }

    // The message shown at that place, as text.
    std::string message(int Index) const { return prompter_.messages().value(Index).toStdString(); }

    int admin = 0, clerk = 0, batch1 = 0, batch2 = 0;
    QStringList opened_;
    // The per-test reply for the hook; left null, every form ends as cancelled.
    std::function<std::optional<int>(const ui::WindowRequest&)> answer_;
};

// Each manager tag is checked against its caption, its number and name headers, the visibility of
// columns 6 and 3, which buttons show, and how its list SQL is built from the kind's shared query.
TEST_F(ManagerWindowTest, EachTagConfiguresItsKind)
{
    struct Case {
        int tag;
        const char* caption;
        const char* number;
        const char* name;
        // p decides whether column 6 is shown. The other flags tell which buttons are visible.
        bool p, addFrom, validate, transfer, print;
        const char* query;
    } cases[] = {
        {1000900, "Manage Debtors' Invoices", "Invoice No.", "Debtor's Name", true, true, true, true, true, "qrySales"},
        {1002145, "Manage Debtors' Invoices Created From Items To Invoice", "Invoice No.", "Debtor's Name", false, false, false, true, false, "qrySales"},
        {1003000, "Manage Debtors' Credit Notes", "Credit Note No.", "Debtor's Name", true, false, true, true, true, "qryArcn"},
        {1004000, "Manage Debtors' Debit Notes", "Debit Note No.", "Debtor's Name", true, false, true, true, true, "qryArdn"},
        {1002200, "Manage Debtors' Consignment Deliveries", "CSN No.", "Debtor's Name", true, true, true, true, true, "qryConsign"},
        {1002000, "Manage Quotations", "Quotation No.", "Debtor's Name", true, true, false, false, true, "qryQuote"},
        {2002000, "Manage Purchase Orders", "P/Order No.", "Creditor's Name", true, true, false, false, true, "qryPorder"},
        {2001000, "Manage Creditors' Invoices", "Invoice No.", "Creditor's Name", false, false, true, true, false, "qryApinv"},
        {2002300, "Manage Creditors' Credit Notes", "Credit Note No.", "Creditor's Name", false, false, true, true, false, "qryApcn"},
        {2002200, "Manage Creditors' Debit Notes", "Debit Note No.", "Creditor's Name", true, false, true, true, true, "qryApdn"},
        {1001800, "Manage Stock Adjustments", "Tran. No.", "Description", false, false, true, true, false, "qryStokadj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TfrmRctbrow form(c.tag);
        EXPECT_EQ(form.windowTitle(), c.caption);
        QAbstractItemModel* m = form.grdGrid->model();
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), c.number);
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), c.name);
        EXPECT_EQ(form.grdGrid->view()->isColumnHidden(6), !c.p);
        // The Amount column is hidden only for the stock-adjustment tag 1001800.
        EXPECT_EQ(form.grdGrid->view()->isColumnHidden(3), c.tag == 1001800) << "Amount";
        EXPECT_EQ(!form.cmdAddfrom->isHidden(), c.addFrom);
        EXPECT_EQ(!form.cmdValidate->isHidden(), c.validate);
        EXPECT_EQ(!form.cmdTransfer->isHidden(), c.transfer);
        EXPECT_EQ(!form.cmdPrint->isHidden(), c.print);
        // The list reads the kind's query (its columns and join), one batch,
        // its order moved into the list.
        const QString shared = dtaQry3->FindQuery(c.query)->sqlText();
        // head is the shared query's text up to the first whole word "where" or "order by". For
        // example, "select … from sales join … where …" keeps only the select and the join. If
        // neither word appears, indexOf gives -1, and left(-1) returns the whole text.
        const QString head = shared.left(shared.indexOf(QRegularExpression(QStringLiteral("\\b(where|order by)\\b"))));
        EXPECT_TRUE(form.list().sqlText().startsWith(head.trimmed())) << form.list().sqlText().toStdString();
        EXPECT_FALSE(form.list().sqlText().contains(QStringLiteral("order by")));
        // The list filters on the batch exactly when the shared query carried the :nBatchrecno1
        // parameter.
        EXPECT_EQ(form.list().sqlText().contains(QStringLiteral("batchrecno = :nBatchrecno1")), shared.contains(QStringLiteral(":nBatchrecno1")));
        EXPECT_TRUE(form.list().order().startsWith(QStringLiteral("date")));
        // The ModeWord slot takes the kind's module, except for the items-to-invoice tag 1002145,
        // which sets "DI".
        EXPECT_EQ(Settings[slot::ModeWord].toString(), c.tag == 1002145 ? "DI" : ManagerKindOfTag(c.tag)->module);
    }
    // In items-to-invoice mode, transfer becomes posting ("&" marks the mnemonic), and Add and
    // Cancel are hidden.
    TfrmRctbrow items(1002145);
    EXPECT_EQ(items.cmdTransfer->text(), "P&ost To");
    EXPECT_TRUE(items.cmdAdd->isHidden());
    EXPECT_TRUE(items.cmdCanrct->isHidden());
}

// With batch processing on, the box lists only the batches the user may see, and choosing one the
// user may not open blocks every editing button.
TEST_F(ManagerWindowTest, BatchBoxAccessAndLocks)
{
    Settings[slot::BatchesOn] = true;
    // Batch "2" is owned by Admin and allows nobody else. Batch "1" lets Clerk in through
    // "_<clerk>_".
    sql("update batch set userrecno=:a, allowedusers='_' where batchid='2'", {{"a", admin}});
    sql("update batch set allowedusers=:u where batchid='1'", {{"u", "_" + QString::number(clerk) + "_"}});
    const int inv = saveInvoice(batch1);
    CurrentUserRecNo = clerk;
    TfrmRctbrow form(1000900);
    // Three entries remain: "1", "2" and "L". "!!TEMP" and "H" are both hidden.
    EXPECT_EQ(form.cboBatch->count(), 3) << "no '!!' and no hidden batches";
    EXPECT_EQ(form.cboBatch->currentText(), "1");
    EXPECT_EQ(form.currentRecord(), inv);
    EXPECT_TRUE(form.cmdAdd->isEnabled());

    // Clerk is neither owner, allowed user nor override, so choosing "2" is refused. The slot
    // falls back to NoBatchChosen, but the rows are not read again.
    form.cboBatch->setCurrentText("2");
    EXPECT_EQ(message(0), "This batch can only be accessed by authorised users or a user with override status");
    EXPECT_EQ(Settings[slot::BatchRecNo].toInt(), NoBatchChosen);
    EXPECT_EQ(form.currentRecord(), inv) << "the list keeps the earlier batch's rows";
    for (QPushButton* b : {form.cmdAdd, form.cmdAddfrom, form.cmdChange, form.cmdCanrct, form.cmdDelete, form.cmdLock,
                           form.cmdTransfer, form.cmdValidate})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // Admin has override, so locked batch "L" can be opened. Only Display and Validate stay
    // usable, and the description is suffixed " (LOCKED)".
    CurrentUserRecNo = admin;
    form.cboBatch->setCurrentText("L");
    for (QPushButton* b : {form.cmdAdd, form.cmdAddfrom, form.cmdChange, form.cmdCanrct, form.cmdDelete, form.cmdLock, form.cmdTransfer})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form.cmdDisplay->isEnabled());
    EXPECT_TRUE(form.cmdValidate->isEnabled());
    EXPECT_TRUE(form.edtBatchdesc->text().endsWith(" (LOCKED)"));

    // Batch processing on, a module without a batch: the window closes.
    prompter_.clear();
    // The batch check runs once the window is shown, so events are processed before its message
    // and its closing are checked.
    TfrmRctbrow empty(1003000);
    empty.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(message(0), "You must have at least one batch number available. Please add it in Manage Batches.");
    EXPECT_FALSE(empty.isVisible());
}

// Without batch processing the box is hidden and the manager takes the module's first batch. Batch
// 2's invoice is therefore not listed, leaving a count of 1.
TEST_F(ManagerWindowTest, WithoutBatchProcessingTheFirstBatchIsListedAndAddWritesIntoIt)
{
    const int inv = saveInvoice(batch1);
    saveInvoice(batch2);
    TfrmRctbrow form(1000900);
    form.show();
    testsupport::saveShot(&form, "frmrctbrow.png");
    EXPECT_TRUE(form.cboBatch->isHidden());
    EXPECT_EQ(Settings[slot::BatchRecNo].toInt(), batch1);
    EXPECT_EQ(form.list().recordCount(), 1);
    EXPECT_EQ(form.currentRecord(), inv);

    // Add: the entry form saves a new document; the list is read again and
    // stands on it.
    answer_ = [this](const ui::WindowRequest& r) -> std::optional<int> {
        EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), 0);
        DocumentSaveRequest req = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
        req.header.batchrecno = Settings[slot::BatchRecNo].toInt();
        SaveDocument(req);
        (void)r;
        return ui::ModalOk;
    };
    form.cmdAdd->click();
    EXPECT_EQ(opened_, QStringList{"TfrmSalesdet:1000905"});
    EXPECT_EQ(form.list().recordCount(), 2);
    EXPECT_EQ(form.list().fieldByName("invno").asString(), "IV00014");
    // The SavedRecNo slot is back at 0 once the manager has taken the new record from it.
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), 0);

    // Change on a printed invoice without the right: two boxes.
    answer_ = nullptr;
    opened_.clear();
    sql("update sales set printed=True where record=:r", {{"r", inv}});
    form.list().locate("record", inv);
    // Clerk has no right and the invoice is printed, so both refusals appear and no form opens.
    // Admin's override opens the form with tag 1000910.
    CurrentUserRecNo = clerk;
    prompter_.clear();
    form.cmdChange->click();
    EXPECT_EQ(prompter_.messages(), QStringList({"You have not been allowed access to this module",
                                                 "Changes not allowed for invoice transactions after they have been printed"}));
    EXPECT_TRUE(opened_.isEmpty());
    CurrentUserRecNo = admin;
    form.cmdChange->click();
    EXPECT_EQ(opened_, QStringList{"TfrmSalesdet:1000910"});

    // Add From asks, and runs no access check of its own.
    opened_.clear();
    prompter_.clear();
    // Every code is refused, yet Add From still opens its form (tag 1000907) after the Yes answer.
    ui::setAccessCheck([](int) { return false; });
    prompter_.answer(ui::Button::Yes);
    form.cmdAddfrom->click();
    EXPECT_EQ(message(0), "Are you sure you want to CREATE a new invoice from invoice # IV00012?");
    EXPECT_EQ(opened_, QStringList{"TfrmSalesdet:1000907"});
    ui::setAccessCheck([](int) { return true; });

    // Delete asks, and the row leaves the list.
    sql("update sales set printed=False");
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.cmdDelete->click();
    EXPECT_EQ(message(0), "Are you sure you want to DELETE this invoice?\r\nThe transaction numbers will not be running!");
    EXPECT_EQ(form.list().recordCount(), 1);
    EXPECT_EQ(scalar("select count(*) from sales where record=:r", {{"r", inv}}).toInt(), 0);
}

// The stock-adjustment batch is empty, so Change, Cancel and Lock end silently: no form and no
// message.
TEST_F(ManagerWindowTest, AnEmptyListChangesNothing)
{
    TfrmRctbrow form(1001800);
    form.cmdChange->click();
    form.cmdCanrct->click();
    form.cmdLock->click();
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

TEST_F(ManagerWindowTest, CancelLockAndAnotherWorkstationsLock)
{
    const int inv = saveInvoice(batch1);
    TfrmRctbrow form(1000900);
    ASSERT_EQ(form.currentRecord(), inv);
    // Another workstation locks it while this list still shows it open.
    sql("update sales set locked=True where record=:r", {{"r", inv}});
    // The list still says unlocked, yet Cancel is refused. The lock is therefore read from the
    // stored row, not from the list.
    EXPECT_FALSE(form.list().fieldByName("locked").asBoolean());
    form.cmdCanrct->click();
    EXPECT_EQ(message(0), "Cancellation status changes not allowed for LOCKED invoice transactions");
    sql("update sales set locked=False where record=:r", {{"r", inv}});

    // A forced failure inside the cancellation: nothing changes.
    native("CREATE TRIGGER failmove BEFORE UPDATE ON stokmove BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    prompter_.clear();
    const int logs = count("userlog");
    prompter_.answer(ui::Button::Yes);
    form.cmdCanrct->click();
    EXPECT_EQ(message(1), "This transaction cannot be cancelled at this time. Please try again later.\nforced failure");
    EXPECT_EQ(count("userlog"), logs);
    EXPECT_EQ(scalar("select count(*) from arledger where tranrecno=:r", {{"r", inv}}).toInt(), 1);
    native("DROP TRIGGER failmove");

    // With the trigger dropped, Cancel goes through. The reread list shows the row cancelled and
    // stays on inv.
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.cmdCanrct->click();
    EXPECT_EQ(message(0), "Are you sure you want to CANCEL this invoice?");
    EXPECT_TRUE(form.list().fieldByName("cancelled").asBoolean()) << "the list was read again";
    EXPECT_EQ(form.currentRecord(), inv);

    // Lock toggles with its question.
    prompter_.clear();
    // The question reads LOCKED, so the cancellation left the invoice locked. Answering Yes
    // unlocks it, both in the table and in the reread list.
    prompter_.answer(ui::Button::Yes);
    form.cmdLock->click();
    EXPECT_EQ(message(0),
              "This invoice data is currently LOCKED. Are you sure you want to change the status to UNLOCKED?");
    EXPECT_FALSE(scalar("select locked from sales where record=:r", {{"r", inv}}).toBool());
    EXPECT_FALSE(form.list().fieldByName("locked").asBoolean());
}

// A document saved elsewhere while the list is open shows after F5, with the
// list still on the document that was current.
TEST_F(ManagerWindowTest, F5ReadsTheListAgainWhereItStands)
{
    const int first = saveInvoice(batch1);
    TfrmRctbrow form(1000900);
    form.show();
    ASSERT_EQ(form.currentRecord(), first);
    saveInvoice(batch1);
    // The model is taken before F5, so the row count proves that this same model received the
    // second invoice.
    const QAbstractItemModel* shown = form.grdGrid->view()->model();
    ASSERT_EQ(shown->rowCount(), 1) << "the list as it was read";
    form.grdGrid->setFocus();
    QTest::keyClick(form.grdGrid->view(), Qt::Key_F5);
    EXPECT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(form.currentRecord(), first);
}

// Another workstation's write lock or maintenance job stops a cancellation,
// a deletion or a lock: the window says so as a warning, and the row stays.
TEST_F(ManagerWindowTest, AnotherWorkstationsLockOrMaintenanceIsShownAsAWarning)
{
    const int inv = saveInvoice(batch1);
    TfrmRctbrow form(1000900);
    ASSERT_EQ(form.currentRecord(), inv);
    const int logs = count("userlog");
    // Every stop except an engine failure is tried against Cancel, Delete and Lock. Each click
    // gives two prompts: the question, then a Warning made of the operation's text, "\n" and the
    // stop's message.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        if (c.outcome == SaveOutcome::Failed) continue;  // the operation's own message, above
        const std::pair<QPushButton*, QString> operations[] = {
            {form.cmdCanrct, "This transaction cannot be cancelled at this time. Please try again later."},
            {form.cmdDelete, "This transaction could not be deleted at this time. Please try again later."},
            {form.cmdLock, "This transaction's locked status cannot be changed at this time. Please try again later."}};
        for (const auto& [b, failed] : operations) {
            SCOPED_TRACE(std::string(c.name) + " " + b->text().toStdString());
            prompter_.clear();
            prompter_.answer(ui::Button::Yes);
            {
                // The stop holds only while the click runs. Its destructor lifts it before the
                // checks read the table.
                testsupport::StoppedSaves stop(c, DataDir, conn(), "userlog");
                b->click();
            }
            ASSERT_EQ(prompter_.records().size(), 2);
            EXPECT_EQ(prompter_.records().last().message.text, failed + "\n" + c.message);
            EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Warning);
            EXPECT_EQ(form.currentRecord(), inv);
            // "cancelled or locked" is still false, so neither flag was written, and the userlog
            // count shows no log row either.
            EXPECT_EQ(scalar("select cancelled or locked from sales where record=:r", {{"r", inv}}).toBool(), false);
            EXPECT_EQ(count("userlog"), logs);
        }
    }
}

TEST_F(ManagerWindowTest, TransferChecksItsTargetAndMovesTheHeaderOnly)
{
    const int inv = saveInvoice(batch1);
    TfrmRctbrow form(1000900);
    // Start stays disabled until a target batch has passed the checks.
    form.cmdTransfer->click();
    ASSERT_TRUE(form.transferMode());
    EXPECT_FALSE(form.cmdStart->isEnabled());
    EXPECT_EQ(form.cmdCancel->text(), "Cancel");
    struct Case {
        const char* target;
        const char* message;
    } cases[] = {
        {"", "Batch ID cannot be blank"},
        {"1", "The target batch ID cannot be the same as the source batch ID"},
        {"NONE", "Target batch ID not found"},
        {"L", "Target batch ID is locked"},
        {"H", ""},
    };
    // Each target is checked when editing finishes. Its verdict goes to the tooltip, and Start is
    // enabled only when the verdict is empty: here only for "H", a hidden batch, which is an
    // accepted target.
    for (const Case& c : cases) {
        form.edtBatchto->setText(c.target);
        emit form.edtBatchto->editingFinished();
        EXPECT_EQ(form.edtBatchto->toolTip(), c.message) << c.target;
        EXPECT_EQ(form.cmdStart->isEnabled(), QByteArray(c.message).isEmpty());
    }
    // Moving to batch 2 changes the header's batch only. No ledger row follows it, and the invoice
    // leaves batch 1's list, leaving it empty.
    form.edtBatchto->setText("2");
    prompter_.answer(ui::Button::Yes);
    form.cmdStart->click();
    EXPECT_FALSE(form.transferMode());
    EXPECT_EQ(scalar("select batchrecno from sales where record=:r", {{"r", inv}}).toInt(), batch2);
    EXPECT_EQ(scalar("select count(*) from arledger where batchrecno=:b", {{"b", batch2}}).toInt(), 0) << "postings keep their batch";
    EXPECT_EQ(form.list().recordCount(), 0) << "the document left the list";
}

// Lock and transfer from the list of an invoice another workstation deleted
// meanwhile: said as gone, as an error, with nothing written.
TEST_F(ManagerWindowTest, LockAndTransferOfAnInvoiceDeletedMeanwhileAreSaidAsGone)
{
    // Each operation is prepared while the invoice exists, and the row is deleted just before
    // Start or Lock. The result is an Error prompt and neither a log row nor a record.
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "lock");
        prompter_.clear();
        const int inv = saveInvoice(batch1);
        TfrmRctbrow form(1000900);
        ASSERT_EQ(form.currentRecord(), inv);
        if (transfer) {
            form.cmdTransfer->click();
            form.edtBatchto->setText("2");
            emit form.edtBatchto->editingFinished();
            ASSERT_TRUE(form.cmdStart->isEnabled());
        }
        sql("delete from sales where record=:r", {{"r", inv}});
        const int logged = count("userlog");
        prompter_.answer(ui::Button::Yes);
        (transfer ? form.cmdStart : form.cmdLock)->click();
        ASSERT_FALSE(prompter_.records().isEmpty());
        EXPECT_EQ(prompter_.records().last().message.text, "That record has been deleted or its ID changed");
        EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Error);
        EXPECT_EQ(count("userlog"), logged);
        EXPECT_EQ(scalar("select count(*) from sales where record=:r", {{"r", inv}}).toInt(), 0);
    }
}

TEST_F(ManagerWindowTest, ValidateCountsTheErrors)
{
    // The three adjustments get descriptions "", "" and "fine" (tran. nos "SA-", "SA-" and
    // "SA-fine"). The two with an empty description are the 2 errors expected below.
    for (const char* desc : {"", "", "fine"}) {
        sql("insert into stokadj (tranno, date, \"desc\", batchrecno) values (:t, '2024-05-02', :d, :b)",
            {{"t", QString("SA-") + desc}, {"d", QString::fromLatin1(desc)}, {"b", batch1}});
    }
    // Each adjustment gets one write-off line of item1, so a line alone is not what fails.
    sql("insert into stokadj2 (tranrecno, stkrecno, qty, iswriteoff) select record, :s, 1, True from stokadj", {{"s", item1}});
    // An SA batch is added and every adjustment is moved into it, so that the 1001800 manager
    // lists all 3.
    sql("insert into batch (batchid, module) values ('1', 'SA')");
    sql("update stokadj set batchrecno=(select record from batch where module='SA')");
    TfrmRctbrow form(1001800);
    form.show();
    ASSERT_EQ(form.list().recordCount(), 3);
    form.cmdValidate->click();
    // The walk runs on the window's job runner: until its end has been
    // handled the window is disabled and neither Esc, the close box nor
    // Close ends it.
    ASSERT_TRUE(form.validating());
    EXPECT_FALSE(form.isEnabled());
    // Esc, close() and reject() are all sent during the walk. The window must still be visible
    // afterwards.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    form.close();
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(prompter_.messages().isEmpty()) << "the closing message comes after the walk";
    form.waitForValidation();
    EXPECT_FALSE(form.validating());
    // The progress bar counts one step per document: 3 of 3. The two failures are written both to
    // valerror and to each adjustment's valerror field.
    EXPECT_EQ(prompter_.messages(), QStringList{"Validation completed WITH 2 errors"});
    EXPECT_EQ(form.staBar->panelText(0), "Completed");
    EXPECT_EQ(form.prgBar->maximum(), 3);
    EXPECT_EQ(form.prgBar->value(), 3);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(scalar("select count(*) from valerror where trantype='STKADJ'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from stokadj where valerror<>''").toInt(), 2);
    // Both "SA-" rows are fixed and the findings cleared, then the lowest record is blanked again.
    // That leaves exactly one failure, reported as "1 error" in the singular.
    sql("update stokadj set \"desc\"='x' where tranno='SA-'");
    sql("delete from valerror");
    prompter_.clear();
    sql("update stokadj set \"desc\"='' where record=(select min(record) from stokadj)");
    form.RefreshDocumentList();
    form.cmdValidate->click();
    form.waitForValidation();
    EXPECT_EQ(message(0), "Validation completed WITH 1 error");
    // With every description set, the walk reports no errors.
    sql("update stokadj set \"desc\"='x'");
    form.RefreshDocumentList();
    prompter_.clear();
    form.cmdValidate->click();
    form.waitForValidation();
    EXPECT_EQ(message(0), "Validation completed without errors");
    form.close();
    EXPECT_FALSE(form.isVisible()) << "closes once the walk has ended";
}

// What stops the walk from outside is not one more finding: the user reads
// why (another workstation's job, the engine's message), an engine
// failure's cause goes to the diagnostics log, and the findings written
// before it are rolled back with it. (A lock met at the start is the job
// runner's to tell.)
TEST_F(ManagerWindowTest, AWalkStoppedFromOutsideSaysWhy)
{
    // The log's entry count is read before each round, so only that round's new entries are
    // counted.
    testsupport::DiagnosticsLog log(DataDir);
    const int first = saveInvoice(batch1);
    saveInvoice(batch1);
    TfrmRctbrow form(1000900);
    // The walk alone is stopped, not the user-log row written before it.
    Settings[slot::LogUser] = false;
    // The walk writes each line's finding before its document's: those
    // writes go back too.
    sql("update salesdet set valerror='earlier'");
    const int lines = scalar("select count(*) from salesdet").toInt();
    ASSERT_GT(lines, 0);
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        if (c.outcome == SaveOutcome::Locked) continue;
        SCOPED_TRACE(c.name);
        // Each round starts on the first invoice, so the last check can show the walk returns to
        // it.
        ASSERT_TRUE(form.list().locate("record", first));
        prompter_.clear();
        const int entries = log.entries();
        {
            // The walk writes through a connection of its own: the failure
            // is a trigger of the file, not of this connection.
            std::optional<testsupport::ForeignMaintenanceMark> mark;
            // The maintenance mark is an optional, so it lives only for this block. The
            // engine-failure trigger is dropped inside the block too, so it cannot touch the next
            // round.
            if (c.outcome == SaveOutcome::Maintenance) mark.emplace(DataDir);
            if (c.outcome == SaveOutcome::Failed)
                native("create trigger failwalk before update on sales begin select raise(abort, 'injected engine "
                       "failure'); end");
            form.cmdValidate->click();
            form.waitForValidation();
            native("drop trigger if exists failwalk");
        }
        // Exactly one message containing the stop's text appears. No findings and no status text
        // remain, the window is usable again, and only an engine failure adds a diagnostics entry.
        EXPECT_EQ(prompter_.messages().size(), 1);
        EXPECT_TRUE(prompter_.messages().value(0).contains(c.message)) << message(0);
        EXPECT_EQ(scalar("select count(*) from valerror").toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from salesdet where valerror='earlier'").toInt(), lines);
        EXPECT_EQ(log.entries() - entries, c.outcome == SaveOutcome::Failed ? 1 : 0);
        EXPECT_EQ(form.staBar->panelText(0), "");
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(form.currentRecord(), first) << "the selected document is found again";
    }
    EXPECT_TRUE(log.text().contains("ValidateBatchDocuments"));
}

TEST_F(ManagerWindowTest, TheReportDialogFindsTheSelectedDocumentOnTheSharedQuery)
{
    saveInvoice(batch1);
    const int other = saveInvoice(batch1);  // IV00013, the one printed
    ui::windowRegistry().add("TfrmReports", [](const ui::WindowRequest&) { return ui::ModalOk; });
    // The shared query's text and active state are recorded, so they can be compared after
    // printing.
    db::Query& shared = dtaQry3->qrySales;
    const QString text = shared.sqlText();
    const bool wasActive = shared.active();
    TfrmRctbrow form(1000900);
    ASSERT_TRUE(form.list().locate("record", other));
    QStringList seen;
    answer_ = [&](const ui::WindowRequest&) -> std::optional<int> {
        // At the moment the dialog opens, the shared query's row count (-1 if closed) and invoice
        // number are recorded. "1:IV00013" means it was narrowed to the selected document.
        seen << QString::number(shared.active() ? shared.recordCount() : -1) + ":" + shared.fieldByName("invno").asString();
        // The dialog marks it printed, as a print does.
        sql("update sales set printed=True where record=:r", {{"r", other}});
        return ui::ModalOk;
    };
    form.cmdPrint->click();
    EXPECT_EQ(seen, QStringList{"1:IV00013"}) << "the document alone, not the batch";
    EXPECT_EQ(shared.sqlText(), text) << "the query's text is put back";
    EXPECT_EQ(shared.active(), wasActive);
    EXPECT_EQ(form.currentRecord(), other);
    EXPECT_TRUE(form.list().fieldByName("printed").asBoolean()) << "the list was read again";
}

TEST_F(ManagerWindowTest, ListAndPrintFollowTheReportDialogAndTheirRules)
{
    const int inv = saveInvoice(batch1);
    {
        TfrmRctbrow form(1000900);
        EXPECT_FALSE(form.cmdPrint->isEnabled()) << "no report dialog yet";
        EXPECT_FALSE(form.cmdList->isEnabled());
    }
    ui::windowRegistry().add("TfrmReports", [](const ui::WindowRequest&) { return ui::ModalOk; });
    TfrmRctbrow form(1000900);
    ASSERT_TRUE(form.cmdPrint->isEnabled());
    form.cmdPrint->click();
    form.cmdList->click();
    // Print opens the reports form with tag 1000945, List with tag 1000975.
    EXPECT_EQ(opened_, QStringList({"TfrmReports:1000945", "TfrmReports:1000975"}));

    opened_.clear();
    sql("update sales set printed=True where record=:r", {{"r", inv}});
    form.RefreshDocumentList();
    // Once the invoice is printed, Clerk may neither print nor list it. Each click yields two
    // prompts, and the second of each pair states the reprint rule.
    CurrentUserRecNo = clerk;
    form.cmdPrint->click();
    form.cmdList->click();
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(message(1), "Reprinting not allowed for invoice transactions after they have been printed");
    EXPECT_EQ(message(3), "Reprinting not allowed for invoice transactions after they have been printed");

    prompter_.clear();
    CurrentUserRecNo = admin;
    // The signature file named on Clerk's user row cannot be found, so the print stops before any
    // report form opens.
    sql("update mnpsmain set sigfile='sig1.jpg' where record=:c", {{"c", clerk}});
    form.cmdPrint->click();
    EXPECT_EQ(message(0), "Signature file sig1.jpg for user Clerk could not be located");
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(ManagerWindowTest, SearchSwitchesBatchAndRow)
{
    Settings[slot::BatchesOn] = true;
    saveInvoice(batch1);
    const int other = saveInvoice(batch2);
    TfrmRctbrow form(1000900);
    ASSERT_EQ(form.cboBatch->currentText(), "1");
    // The search form gets a TransactionSearchChoice pointer in r.context. Writing batch "2" and
    // record other into it moves the box to batch 2 and the list onto that row.
    answer_ = [&](const ui::WindowRequest& r) -> std::optional<int> {
        EXPECT_EQ(r.formClass, "TfrmSearch");
        *std::any_cast<TransactionSearchChoice*>(r.context) = {"2", other};
        return ui::ModalOk;
    };
    form.cmdSearch->click();
    EXPECT_EQ(form.cboBatch->currentText(), "2");
    EXPECT_EQ(form.currentRecord(), other);

    // The cancelled search empties the choice. The stale SearchText and SearchRecNo slots point
    // back at batch "1", yet the box must not follow them.
    answer_ = [&](const ui::WindowRequest& r) -> std::optional<int> {
        *std::any_cast<TransactionSearchChoice*>(r.context) = {};
        return ui::ModalCancel;
    };
    Settings[slot::SearchText] = QString("1");
    Settings[slot::SearchRecNo] = other;
    form.cmdSearch->click();
    EXPECT_EQ(form.cboBatch->currentText(), "2") << "a cancelled search changes nothing, whatever the old slots hold";
}

// The stock receipts' menu item names a Tag the manager has no kind for: it
// must not open as the invoice manager under the stock receipts' right. The
// search is a window with its own right.
TEST_F(ManagerWindowTest, RightsOfTheStockReceiptsTagAndTheSearch)
{
    // A registry of its own keeps this check apart from the fixture's. Tag 1001700 has no kind, so
    // the opener refuses it with a message, and the constructor throws.
    ui::WindowRegistry registry;
    RegisterManagerForms(registry);
    EXPECT_EQ(registry.opener("TfrmRctbrow")({"TfrmRctbrow", 1001700, {}}), ui::ModalCancel);
    EXPECT_EQ(prompter_.messages(), QStringList{"These documents cannot be managed in this window"});
    EXPECT_THROW(TfrmRctbrow(1001700), std::invalid_argument);

    saveInvoice(batch1);
    TfrmRctbrow form(1003000);
    QList<int> asked;
    // Every code asked is recorded, and only 1000900 is refused. Search from the credit-note
    // manager asks for 1000900 and, when refused, opens no search form.
    ui::setAccessCheck([&](int code) {
        asked << code;
        return code != 1000900;
    });
    opened_.clear();
    form.cmdSearch->click();
    EXPECT_TRUE(asked.contains(1000900));
    EXPECT_FALSE(opened_.join(" ").contains("TfrmSearch")) << opened_.join(" ").toStdString();
    ui::setAccessCheck([](int) { return true; });
    form.cmdSearch->click();
    EXPECT_TRUE(opened_.join(" ").contains("TfrmSearch:1003000"));
}

TEST_F(ManagerWindowTest, ItemsModePostsTheTemporaryInvoicesToTheTarget)
{
    const int temp = FindBatch("DI", "!!TEMP").record;
    // Two temporary invoices, of 50.00 and 20.00, go into !!TEMP. Each has one line, tied to its
    // header through max(record), the header just inserted.
    for (double price : {50.00, 20.00}) {
        sql("insert into sales (invno, arprecno, date, ctrlrecno, taxamt, netamt, batchrecno) values ('!?', :d, '2024-05-02', :c, 0, :p, :b)",
            {{"d", debtor}, {"c", DCTRL}, {"p", price}, {"b", temp}});
        sql("insert into salesdet (salerecno, glrecno, stkrecno, qty, unitp, total) select max(record), :g, :i, 1, :p, :p from sales",
            {{"g", S}, {"i", item1}, {"p", price}});
    }
    // A document of the batch that fails validation stops the run.
    sql("insert into sales (invno, arprecno, date, ctrlrecno, netamt, batchrecno) values ('BAD', 0, '2024-05-02', :c, 1, :b)",
        {{"c", DCTRL}, {"b", temp}});
    TfrmRctbrow form(1002145);
    ASSERT_EQ(form.list().recordCount(), 3);
    ASSERT_TRUE(form.cmdTransfer->isEnabled());
    // Posting asks the backup question, validates the batch first, and finds BAD. Nothing is
    // posted, so the general ledger stays empty.
    form.cmdTransfer->click();
    form.edtBatchto->setText("1");
    emit form.edtBatchto->editingFinished();
    prompter_.answer(ui::Button::Yes);
    form.cmdStart->click();
    form.waitForValidation();
    EXPECT_EQ(message(0), "WARNING! It is advisable to perform a BACKUP before you use this module.\r\n"
                          "Are you sure you want to POST these invoices to batch 1?");
    EXPECT_EQ(message(1), "Validation completed WITH 1 error");
    EXPECT_EQ(count("gledger"), 0);

    // Once BAD is gone and the list is reread, both invoices post to batch 1. The window ends
    // Accepted.
    sql("delete from sales where invno='BAD'");
    form.RefreshDocumentList();
    prompter_.clear();
    form.cmdTransfer->click();
    form.edtBatchto->setText("1");
    emit form.edtBatchto->editingFinished();
    prompter_.answer(ui::Button::Yes);
    form.show();
    form.cmdStart->click();
    form.waitForValidation();
    EXPECT_EQ(message(1), "2 invoices posted successfully");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select count(*) from sales where batchrecno=:b", {{"b", batch1}}).toInt(), 2);
}

TEST_F(ManagerWindowTest, TheEntryFormWorksOnTheManagersRow)
{
    saveInvoice(batch1);
    const int inv = saveInvoice(batch1);  // IV00013
    saveInvoice(batch1);
    // The shared query is closed first, so its still being closed at the end shows the manager did
    // not read the batch through it.
    dtaQry3->qrySales.close();
    TfrmRctbrow form(1000900);
    ASSERT_TRUE(form.list().locate("record", inv));
    // The manager opens the form itself, handing it its list standing on
    // the document.
    answer_ = [](const ui::WindowRequest&) -> std::optional<int> { return std::nullopt; };
    bool typed = false;
    // This fires inside the modal loop that Change starts. If the active modal is not the entry
    // form, it is closed so the loop cannot hang, and a failure is recorded.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* doc = qobject_cast<TfrmSalesdet*>(modal);
        if (!doc) {
            if (modal) modal->close();
            ADD_FAILURE() << "the entry form is not open";
            return;
        }
        typed = true;
        // The entry form's header rows are the manager's own list object, standing on IV00013.
        EXPECT_EQ(&doc->headerRows(), static_cast<db::DataSet*>(&form.list()));
        EXPECT_EQ(form.list().fieldByName("record").asInteger(), inv);
        doc->edtOthrref->setText("PO-77");
        doc->edtAttn->setText("Encik Ali");
        // Save closes the form. If it is still visible, reject() ends the modal loop all the same.
        doc->setCloseAfterSave(true);
        EXPECT_TRUE(doc->save());
        if (doc->isVisible()) doc->reject();
    });
    form.cmdChange->click();
    EXPECT_EQ(opened_, QStringList{"TfrmSalesdet:1000910"});
    EXPECT_EQ(scalar("select othrref from sales where record=:r", {{"r", inv}}).toString(), "PO-77");
    // The list stands on the stored row, read again, and holds each document once.
    EXPECT_EQ(form.currentRecord(), inv);
    EXPECT_EQ(form.list().fieldByName("othrref").asString(), "PO-77");
    EXPECT_EQ(form.list().fieldByName("attn").asString(), "Encik Ali");
    // The list and the table each still hold three invoices, so the save wrote the row in place
    // rather than adding one.
    EXPECT_EQ(form.list().recordCount(), 3);
    EXPECT_EQ(count("sales"), 3);
    EXPECT_FALSE(dtaQry3->qrySales.active()) << "the batch is not read through the shared query";
    EXPECT_TRUE(typed);
}

TEST_F(ManagerWindowTest, TheRoadOfOneInvoice)
{
    // The manager opens on the module's first batch; Add opens the document
    // form, which saves a two-line invoice; the list is read again and
    // stands on it; Print asks for the report dialog.
    ui::windowRegistry().add("TfrmReports", [](const ui::WindowRequest&) { return ui::ModalOk; });
    TfrmRctbrow form(1000900);
    ASSERT_EQ(Settings[slot::BatchRecNo].toInt(), batch1);
    // Only the entry form is filled in; any other request just returns ModalOk. The form is built
    // on the manager's list with the requested tag.
    answer_ = [this, &form](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmSalesdet") return ui::ModalOk;
        TfrmSalesdet doc(r.tag.value_or(0), &form.list());
        doc.show();
        doc.edtArpcode->setText("D001");
        // checkField runs the code's own lookup, as leaving the field would.
        doc.checkField(doc.edtArpcode);
        doc.datDate->setDate(QDate(2024, 4, 2));
        db::Query& lines = doc.lineRows();
        // Each line is appended, written and posted in turn. The totals are recalculated before
        // the save.
        for (const DocLine& l : {line(item1, 2, 50.00, SR), line(item2, 1, 50.00, SR)}) {
            lines.append();
            WriteLine(lines, l);
            lines.post();
        }
        doc.recalcTotals();
        doc.setCloseAfterSave(true);
        EXPECT_TRUE(doc.save()) << doc.edtArpcode->toolTip().toStdString() << doc.datDate->toolTip().toStdString();
        return ui::ModalOk;
    };
    form.cmdAdd->click();
    EXPECT_EQ(opened_.value(0), "TfrmSalesdet:1000905");
    EXPECT_EQ(form.list().recordCount(), 1);
    EXPECT_EQ(form.list().fieldByName("invno").asString(), "IV00012");
    // The amount as amounts are shown.
    QAbstractItemModel* m = form.grdGrid->model();
    // The list shows the amount with two decimals: 159.00.
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), "159.00");
    const int inv = form.currentRecord();
    // The debtor is debited 159.00, the general ledger balances to 0, and S is credited 2×50.00 +
    // 1×50.00 = 150.00. Item1 stands at 98 after the invoice's 2 units.
    EXPECT_DOUBLE_EQ(sumOf("select debit from arledger where tranrecno=:r", {{"r", inv}}), 159.00);
    EXPECT_DOUBLE_EQ(sumOf("select sum(debit)-sum(credit) from gledger where tranrecno=:r", {{"r", inv}}), 0);
    EXPECT_DOUBLE_EQ(sumOf("select credit from gledger where tranrecno=:r and glrecno=:g", {{"r", inv}, {"g", S}}), 150.00);
    EXPECT_DOUBLE_EQ(onHand(item1), 98);
    EXPECT_EQ(scalar("select batchrecno from sales where record=:r", {{"r", inv}}).toInt(), batch1);

    answer_ = nullptr;
    opened_.clear();
    form.cmdPrint->click();
    // With no answer set, Print still records its request to the reports form with tag 1000945.
    EXPECT_EQ(opened_, QStringList{"TfrmReports:1000945"});
}

}  // namespace
