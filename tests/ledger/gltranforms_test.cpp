// The GL transaction entry window and its line window, offscreen.

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "ledger/forms/frmgltrand.h"
#include "ledger/forms/frmgltrand2.h"
#include "ledger/forms/registerledgerforms.h"
#include "platform/db/lockwait.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/documentform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/figuresshown.h"
#include "tests/support/nolimit.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"
#include "tests/support/storedsaves.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Every test in this fixture starts with GST on, batch1 as the current batch, a fixed program
// date, and a lookup hook that records which lookup opened and chooses nothing.
class GLTranForms : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        sql("update mnpsmain set modules='_2008105_2008110_2008115_2008120_'");
        Settings[slot::GstOn] = true;
        SetCurrentBatch(ReadBatch(batch1));
        // A fixed program date keeps the forms' date defaults the same from run to run.
        ProgramDate = QDate(2024, 5, 10);
        // Each lookup the forms open is recorded in lookups_. Clearing HelpSelection makes the
        // lookup end with nothing chosen, so tests can check which lookup opened and that an
        // unknown code stays refused.
        LookupDialogHook = [this](int code) {
            lookups_ << code;
            HelpSelection = QString();
        };
    }
    // The hook and the entry method are globals. Resetting them here keeps one test's settings,
    // such as entry method "C", out of the next test.
    void TearDown() override
    {
        LookupDialogHook = nullptr;
        GLEntryMethod = "N";
        GLFixture::TearDown();
    }

    // The lines are replaced first, then shown in the grid, then the totals are recalculated.
    // Tests read the difference label, the tax-code warning and the save button straight after
    // this call, so all three steps are needed before those reads.
    static void setLines(TfrmGltrand& form, const QList<GLTranLine>& lines)
    {
        form.transactionLines() = lines;
        form.showLines();
        form.recalcTotals();
    }

    // Lookup codes, in the order the forms opened them, filled by the hook set in SetUp.
    QList<int> lookups_;
};

TEST_F(GLTranForms, ASavedEntryPostsItsGstAndStartsTheNext)
{
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Adding GL Transactions (Count: 1)");
    EXPECT_EQ(form.edtDesc->text(), "No Description");
    EXPECT_EQ(form.cboTrantype->currentText(), "Journal");  // the type's description alone
    EXPECT_FALSE(form.edtTranno->isEnabled());              // numbers only assigned by the save
    EXPECT_TRUE(form.lblAutoassign->isVisible());
    // Rent 100 with GST 6 makes 106 on the debit side, and the two bank credits 50 + 56 make 106,
    // so the entry balances and the difference label stays hidden.
    GLTranLine withGst = line(rent, 100, 0);
    withGst.taxrecno = tx;
    withGst.taxdebit = 6;
    // The two-line description is expected back in the ledger as "Rent March; Shop 3", with the
    // line break turned into a semicolon and a space.
    withGst.desc = "Rent March\r\nShop 3";
    GLTranLine blank = line(bank, 0, 50);
    setLines(form, {withGst, blank, line(bank, 0, 56)});
    EXPECT_TRUE(form.saveButton()->isEnabled());
    EXPECT_FALSE(form.staDiff->isVisible());
    // Events are processed so the grid is laid out and painted before the screenshot is taken.
    QApplication::processEvents();
    testsupport::saveShot(&form, "gl-transaction.png");

    form.edtDesc->setText("Monthly rent");
    // The save assigns the number, tells the user once, and readies the form for the next
    // transaction; the expectations below check each of these.
    ASSERT_TRUE(form.save());
    EXPECT_EQ(prompter_.messages(), QStringList{"Transaction number successfully assigned"});
    // amt is the debit side's total: 100 + 6.
    EXPECT_EQ(scalar("select amt from gltran").toDouble(), 106.0);
    // The GST part posts as its own row on the gst account, carrying the tax code.
    EXPECT_EQ(scalar("select count(*) from gledger where glrecno=:g and debit=6 and taxrecno=:t",
                     {{"g", gst}, {"t", tx}})
                  .toInt(),
              1);
    // The 50 credit line is expected to carry the header's description as its ledger description.
    EXPECT_EQ(rowsText("select sdesc from gledger where credit=50"), QStringList{"Monthly rent"});
    EXPECT_EQ(rowsText("select sdesc from gledger where glrecno=:g", {{"g", rent}}), QStringList{"Rent March; Shop 3"});
    // The next transaction starts with the remembered values and no lines.
    EXPECT_EQ(form.windowTitle(), "Adding GL Transactions (Count: 2)");
    EXPECT_EQ(form.edtDesc->text(), "Monthly rent");
    EXPECT_TRUE(form.transactionLines().isEmpty());
    // SavedRecNo holds the record of the transaction just saved.
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), scalar("select record from gltran").toInt());
}

// Lines of 8.99 and 1,234,560,000.00 with the bank's side: the debits,
// credits and GST show whole in the grid at the window's own size and
// maximized at 1366 x 768.
TEST_F(GLTranForms, TheLinesFiguresShowWithoutScrolling)
{
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    // 8.99 + 1,234,560,000.00 = 1,234,560,008.99, the bank's credit, so the entry balances and
    // only the column widths are under test.
    setLines(form, {line(rent, 8.99, 0), line(rent, 1234560000, 0), line(bank, 0, 1234560008.99)});
    // The helper returns the columns whose figures are cut off. Joining them puts each cut
    // column's name into the failure text.
    EXPECT_EQ(testsupport::figureColumnsCutAtBothSizes(&form).join("; ").toStdString(), "");
    testsupport::saveShot(&form, "frmgltrand_1366.png");
    // The entry is marked unchanged before the form is destroyed at the end of the test.
    form.setFieldsChanged(false);
}

TEST_F(GLTranForms, TaxConflictsAndDifferencesDisableSave)
{
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    // Both lines are on rent but carry different tax codes. The totals are 100 + 6 + 10 = 116
    // against a credit of 116, so the tax-code conflict alone turns Save off.
    GLTranLine a = line(rent, 100, 0);
    a.taxrecno = tx;
    a.taxdebit = 6;
    GLTranLine b = line(rent, 10, 0);
    b.taxrecno = zr;
    setLines(form, {a, b, line(bank, 0, 116)});
    EXPECT_TRUE(form.staDuptaxrecno->isVisible());
    EXPECT_EQ(form.staDuptaxrecno->text(), "Different Tax Codes Used For Same GL Code");
    EXPECT_FALSE(form.saveButton()->isEnabled());
    // With the conflict gone, 106 of debits against a credit of 100 leaves a difference of 6.00,
    // which also keeps Save off.
    setLines(form, {a, line(bank, 0, 100)});
    EXPECT_FALSE(form.staDuptaxrecno->isVisible());
    EXPECT_EQ(form.staDiff->text(), "Difference: 6.00");
    EXPECT_FALSE(form.saveButton()->isEnabled());
}

TEST_F(GLTranForms, AFailedSaveKeepsTheFormAndGivesTheNumberBack)
{
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    setLines(form, {line(rent, 10, 0), line(bank, 0, 10)});
    // The trigger makes any insert into userlog fail with "forced failure". The expectations then
    // show the whole save undone, the JV counter included, with the cause appended to the user's
    // message.
    native("create trigger fail_log before insert on userlog begin select raise(abort, 'forced failure'); end;");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This transaction could not be saved at this time. Please try again later.\nforced failure"});
    EXPECT_EQ(count("gltran"), 0);
    EXPECT_EQ(count("gledger"), 0);
    // The counter stays at 1, so the number the failed save took is free for the next save.
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 1);
    EXPECT_EQ(form.transactionLines().size(), 2);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(GLTranForms, ASaveStoppedByAnotherWorkstationSaysWhyAsAWarning)
{
    // Each way another workstation can stop a save, apart from the plain failure, is run in a
    // fresh form.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        if (c.outcome == SaveOutcome::Failed) continue;  // the failure's own message, above
        SCOPED_TRACE(c.name);
        // The prompter keeps messages across rounds, so it is cleared before each one.
        prompter_.clear();
        TfrmGltrand form(mod::AddGLTransactions);
        form.show();
        setLines(form, {line(rent, 10, 0), line(bank, 0, 10)});
        {
            // The stop holds only inside this block; its destructor lifts it before the
            // expectations run.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran");
            EXPECT_FALSE(form.save());
        }
        EXPECT_EQ(prompter_.messages(),
                  QStringList{"This transaction could not be saved at this time. Please try again later.\n" + c.message});
        ASSERT_EQ(prompter_.records().size(), 1);
        // There is one message only, and it is of the warning kind, not an error.
        EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(count("gltran"), 0);
        EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 1);
        EXPECT_EQ(form.transactionLines().size(), 2);
        EXPECT_TRUE(form.isVisible());
    }
}

// While another workstation rebuilds the ledgers the save is refused at once,
// naming the job and the workstation, and the entry stays as typed.
TEST_F(GLTranForms, ASaveDuringARebuildElsewhereIsRefusedWithTheMaintenanceMessage)
{
    // The test plays the other workstation. It takes an exclusive lock on the maintenance mark
    // file through its own descriptor and writes the job's name and the workstation's name on two
    // lines, which the refusal message then quotes.
    const QByteArray markFile = QFile::encodeName(DataDir + "/maintain.lck");
    const int other = ::open(markFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    // LOCK_NB makes the test fail at once, instead of hanging, if the file is already locked.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
    ASSERT_EQ(::write(other, content.constData(), content.size()), content.size());

    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    setLines(form, {line(rent, 10, 0), line(bank, 0, 10)});
    int waits = 0;
    {
        // The notice runs its callback each time a save waits for a lock, so a count of zero shows
        // the refusal came without any wait.
        db::LockWaitNotice notice([&] { ++waits; });
        EXPECT_FALSE(form.save());
    }
    EXPECT_EQ(waits, 0) << "refused only after waiting";
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This transaction could not be saved at this time. Please try again later.\n"
                          "The company is under maintenance: The ledger rebuild is running on workstation ACCOUNTS-2. "
                          "Please try again when it has finished."});
    EXPECT_EQ(count("gltran"), 0);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 1);
    EXPECT_EQ(form.transactionLines().size(), 2);

    // The rebuild over, the same entry saves.
    ::close(other);
    // With the descriptor closed, its flock lock is released and the maintenance mark no longer
    // stops the save.
    prompter_.clear();
    // The same form, with its lines untouched, now saves; if it doesn't, the messages are joined
    // into the failure text.
    ASSERT_TRUE(form.save()) << prompter_.messages().join("|").toStdString();
    EXPECT_EQ(count("gltran"), 1);
}

namespace {

// The status texts painted on a label, each once in a row.
struct PaintedTexts : QObject {
    // Paint texts of the label, in order, with a text equal to the last one skipped, so repeated
    // paints collapse into the texts the user saw. eventFilter returns false so each paint still
    // happens.
    QStringList texts;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            // This cast assumes the filter is installed only on a QLabel.
            const QString t = static_cast<QLabel*>(o)->text();
            if (texts.isEmpty() || texts.last() != t) texts << t;
        }
        return false;
    }
};

}  // namespace

// Each way a save can fail, then Save again with the cause gone: one box per
// attempt, of the outcome's kind; nothing of the failed attempt is stored or
// shown (no number, no success message before the commit); a wait for the
// other workstation says so; the second save stores the entry once.
TEST_F(GLTranForms, AfterEachKindOfFailedSaveTheFormIsAsBeforeAndTheNextSaveStoresItOnce)
{
    const QString failureText = "This transaction could not be saved at this time. Please try again later.";
    for (const testsupport::SaveFailure& c : testsupport::saveFailures(failureText, ui::MessageKind::Error)) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        // Table counts, the JV counter and the diagnostics log size are taken before each attempt,
        // so the failed save can be shown to have left all of them as they were.
        const int before = count("gltran");
        const int ledgerBefore = count("gledger");
        const int next = scalar("select nextjvno from prefer").toInt();
        testsupport::DiagnosticsLog log(DataDir);
        const int logged = log.entries();
        TfrmGltrand form(mod::AddGLTransactions);
        form.show();
        // Waiting until the window is exposed lets paint events reach the status label, so the
        // filter sees what was painted during the save.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
        setLines(form, {line(rent, 10, 0), line(bank, 0, 10)});
        QLabel* status = form.staBar->panel(0);
        // This is the status text before the save; it must be back once the failed save is over.
        const QString ready = status->text();
        PaintedTexts paints;
        status->installEventFilter(&paints);
        {
            // The failure holds only inside this block, so the second save below runs with its
            // cause gone.
            testsupport::FailedSaves failing(c, DataDir, conn(), "gltran");
            EXPECT_FALSE(form.save());
        }
        status->removeEventFilter(&paints);
        ASSERT_EQ(prompter_.records().size(), 1) << prompter_.messages().join("|").toStdString();
        const ui::Message shown = prompter_.records().first().message;
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.text, c.message);
        // Only cases marked as logged add one diagnostics entry; the others add none.
        EXPECT_EQ(log.entries() - logged, c.logged ? 1 : 0);
        // The waiting text must have been painted in the lock-held case, and only in that case.
        EXPECT_EQ(paints.texts.contains(ui::DocumentForm::waitingText()), QString(c.name) == "lock held");
        EXPECT_EQ(status->text(), ready);
        EXPECT_EQ(count("gltran"), before);
        EXPECT_EQ(count("gledger"), ledgerBefore);
        EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), next);
        // The number field stays empty and the title's count stays at 1, so the failed attempt
        // shows nothing of itself.
        EXPECT_TRUE(form.edtTranno->text().isEmpty());
        EXPECT_EQ(form.windowTitle(), "Adding GL Transactions (Count: 1)");
        EXPECT_EQ(form.transactionLines().size(), 2);

        prompter_.clear();
        // With the cause gone, the same entry saves once: one more gltran row, the counter up by
        // one, and a title counting the next entry.
        ASSERT_TRUE(form.save()) << prompter_.messages().join("|").toStdString();
        EXPECT_EQ(prompter_.messages(), QStringList{"Transaction number successfully assigned"});
        EXPECT_EQ(count("gltran"), before + 1);
        EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), next + 1);
        EXPECT_EQ(form.windowTitle(), "Adding GL Transactions (Count: 2)");
    }
}

// Stored, but the folder could not be synced after the commit: a GL
// transaction and a receipt applied to an invoice are said as stored; the
// form goes on to the next transaction and Save again stores nothing twice
// (the transaction, its number, the application).
TEST_F(GLTranForms, ATransactionStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    // This stands in for the applications window: it returns OK, and the hook adds an application
    // of -40 against INV-9 to the line it is handed.
    ui::windowRegistry().add("TfrmArpglb", [](const ui::WindowRequest&) { return ui::ModalOk; });
    ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
        InvoiceApplicationRequest* request = std::any_cast<InvoiceApplicationRequest*>(r.context);
        GLApplication a;
        a.gltranrecno2 = request->line;
        a.arprecno = debtor;
        a.arpname = "Debtor One";
        a.invref = "INV-9";
        a.amt = -40;
        request->applications << a;
        return ui::ModalOk;
    });
    // Summarises what is stored on one line: the transaction numbers in record order, the next JV
    // number, and the invoice's open amount. After the first case it reads "JV00001 next 2 left
    // 100".
    const auto stored = [&] {
        QStringList numbers;
        for (const auto& row : sql("select tranno from gltran order by record").rows) numbers << row.value(0).toString();
        return numbers.join(',') + QStringLiteral(" next ") + scalar("select nextjvno from prefer").toString() +
               QStringLiteral(" left ") + QString::number(invoiceLeft());
    };
    const QString first = stored();
    TfrmGltrand entry(mod::AddGLTransactions);
    entry.show();
    setLines(entry, {line(rent, 10, 0), line(bank, 0, 10)});
    // The receipt window is built now, but it is only shown and filled the first time its case
    // runs.
    TfrmGltrand receipt(mod::AddGLTransactions);
    bool opened = false;
    // Each case saves, and the helper compares the summary and the message with the expected ones.
    // The receipt's 40 takes INV-9's open amount from 100 to 60.
    const std::vector<testsupport::StoredSaveCase> cases = {
        {"GL transaction", [&] { return entry.save(); }, stored, "JV00001 next 2 left 100",
         "The record has been saved."},
        {"receipt applied to an invoice",
         [&] {
             // The receipt is filled and applied only on the first call, so a later save of the
             // same receipt adds no second application.
             if (!opened) {
                 opened = true;
                 receipt.show();
                 // The fourth argument gives each line the number that an application points at
                 // through gltranrecno2; the debtors' line is -2.
                 setLines(receipt, {line(bank, 40, 0, -1), line(debtors, 0, 40, -2)});
                 // Apply acts on the current line, which here is the debtors' line.
                 receipt.lines()->setCurrentLine(1);
                 receipt.cmdApplyClick();
             }
             return receipt.save();
         },
         stored, "JV00001,JV00002 next 3 left 60", "The record has been saved."},
    };
    for (const testsupport::StoredSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // first, the summary taken before either case, goes into the failure text for context.
        EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "") << first.toStdString();
    }
    EXPECT_EQ(entry.windowTitle(), "Adding GL Transactions (Count: 2)");
    ui::windowRegistry().clear();
}

TEST_F(GLTranForms, TheSaveShowsItsStepsInTheStatusBarAndClearsThem)
{
    // A payment voucher with two lines ticked for printing is refused while
    // its lines are verified.
    struct Peek : ui::ScriptedPrompter {
        // Called each time a message box is about to show, so the status bar and the gauge can be
        // read while the box is up.
        std::function<void()> seen;
        ui::Button message(const ui::Message& m) override
        {
            seen();
            return ui::ScriptedPrompter::message(m);
        }
    } peek;
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    // findData("3") picks the type whose data is "3", the payment voucher named in the comment
    // above.
    form.cboTrantype->setCurrentIndex(form.cboTrantype->findData("3"));
    GLTranLine first = line(bank, 0, 30), second = line(bank, 0, 20);
    first.pvcprint = second.pvcprint = true;
    setLines(form, {line(rent, 50, 0), first, second});
    QStringList shown;
    peek.seen = [&] {
        // The gauge counts as full when its value has reached its maximum.
        const bool full = form.prgBar->value() == form.prgBar->maximum();
        shown << form.staBar->panelText(0) + (full ? " (gauge full)" : "");
    };
    {
        ui::PrompterScope scope(&peek);
        EXPECT_FALSE(form.save());
    }
    // Two messages reach the prompter before the refusal is over.
    EXPECT_EQ(peek.messages().size(), 2);
    // A refusal fills the gauge and shows "Error" while its messages are up.
    EXPECT_EQ(shown, QStringList({"Error (gauge full)", "Error (gauge full)"}));
    // After the refusal, the status text and the gauge are both cleared.
    EXPECT_EQ(form.staBar->panelText(0), "");
    EXPECT_EQ(form.prgBar->value(), 0);

    // Unticking the second in the grid itself lets the save through.
    form.setFieldsChanged(false);
    // The changed flag was cleared first, so the check below shows that ticking in the grid marks
    // the form as changed by itself.
    QAbstractItemModel* rows = form.lines()->grid()->model();
    // Row 2, column 0 is the second bank line's print tick. Row 1 keeps its tick, so a voucher
    // with one ticked line is accepted.
    ASSERT_TRUE(rows->setData(rows->index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(form.transactionLines()[2].pvcprint);
    EXPECT_TRUE(form.transactionLines()[1].pvcprint);
    EXPECT_TRUE(form.fieldsChanged());
    ASSERT_TRUE(form.save());
    EXPECT_EQ(form.staBar->panelText(0), "");
    EXPECT_EQ(count("gltran"), 1);

    // Closing names its step while the form lets go of its lists.
    form.setFieldsChanged(false);
    // With nothing changed, reject closes without asking, and the status bar keeps the text it
    // showed while closing.
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.staBar->panelText(0), "Closing Files...");
}

TEST_F(GLTranForms, AnUnexpectedFailureWhileStoringALineIsReportedAndTheListKept)
{
    // The line window edits this list through the global OpenGLTranLines. It points at this
    // GLTranLinesInEdit for the test and is reset to null at the end.
    QList<GLTranLine> lines;
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    OpenGLTranLines = &editing;
    GLEntryMethod = "N";
    // The line window starts with no difference carried in.
    GLTranDifference = 0;
    TfrmGltrand2 form(2008105);
    form.show();
    form.edtGlcode->setText("6000");
    ASSERT_TRUE(form.checkField(form.edtGlcode));
    form.edtDebit->setValue(100);
    form.edtTaxcode->setText("TX");
    ASSERT_TRUE(form.checkField(form.edtTaxcode));
    // The code checks still read what they need; reading the code's record
    // for the line fails.
    native(
        "alter table taxcode rename to taxcode_kept; create view taxcode as select code, glrecno, rate, \"desc\" "
        "from taxcode_kept;");
    // The view keeps only code, glrecno, rate and desc. The checks that read those columns pass,
    // while any query that reads another column, such as record, fails.
    EXPECT_FALSE(form.save());
    // The table is put back at once, so the expectations and the fixture's teardown see the real
    // table.
    native("drop view taxcode; alter table taxcode_kept rename to taxcode;");
    EXPECT_EQ(prompter_.messages(),
              QStringList{"There was a problem saving the transaction. Please inform technical support."});
    // Nothing was added to the list; the failed line is not half stored.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(form.isVisible());
    form.setFieldsChanged(false);
    form.reject();
    OpenGLTranLines = nullptr;
}

TEST_F(GLTranForms, TheLineWindowAddsContraLinesAndChecksItsCodes)
{
    QList<GLTranLine> lines;
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    OpenGLTranLines = &editing;
    // Entry method "C", with bank as the default account, makes each saved line bring a balancing
    // line on bank.
    GLEntryMethod = "C";
    DefaultGLRecNo = bank;
    GLTranDifference = 0;
    // TempRecNo is expected to become the first line's gltranrecno2.
    Settings[slot::TempRecNo] = -40;
    {
        TfrmGltrand2 form(2008105);
        form.show();
        EXPECT_EQ(form.windowTitle(), "Adding GL Transaction Details (Count: 1)");
        form.edtGlcode->setText("6000");
        ASSERT_TRUE(form.checkField(form.edtGlcode));
        form.edtDebit->setValue(100);
        form.edtTaxdebit->setValue(6);
        form.edtTaxcode->setText("TX");
        ASSERT_TRUE(form.checkField(form.edtTaxcode));
        ASSERT_TRUE(form.save());
        // The form is closed inside the block, so it is gone before the list is checked.
        form.reject();
    }
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].gltranrecno2, -40);
    EXPECT_EQ(lines[1].glrecno, bank);
    // The contra credit is the line's debit plus its GST: 100 + 6 = 106.
    EXPECT_EQ(lines[1].credit, 106.0);

    // An unknown code opens the lookup; with nothing chosen Save stays off.
    GLEntryMethod = "N";
    // Entry method "N" adds no contra line, so this form only checks codes.
    GLTranDifference = 0;
    TfrmGltrand2 form(2008105);
    form.show();
    form.edtGlcode->setText("NOPE");
    // An unknown code opens the account lookup, and since the hook chooses nothing the code stays
    // refused.
    EXPECT_FALSE(form.checkField(form.edtGlcode));
    EXPECT_EQ(lookups_, QList<int>{9000155});
    EXPECT_FALSE(form.saveButton()->isEnabled());
    form.edtGlcode->setText("6000");
    // The result is not checked here; a known code just clears the mark before the tax check.
    form.checkField(form.edtGlcode);
    form.edtTaxdebit->setValue(3);
    form.edtTaxcode->setText("ZR");
    // A zero-rated code with a GST of 3.00 is refused, and the reason goes into the tooltip.
    EXPECT_FALSE(form.checkField(form.edtTaxcode));
    EXPECT_EQ(form.edtTaxcode->toolTip(), "GST amount must be 0.00 when tax rate is 0.00");
    // The asset fields belong to asset accounts only.
    EXPECT_FALSE(form.chkAsset->isVisible());
    form.edtGlcode->setText("1500");
    form.checkField(form.edtGlcode);
    // Leaving the code field on an asset account shows Asset Related.
    EXPECT_TRUE(form.chkAsset->isVisible());
    OpenGLTranLines = nullptr;
}

// A line on an asset account: F2 lists the assets, the line under the form
// names the box that is blank, unticking Asset Related lets Save go, and no
// control moves nor does the form grow as the asset fields come and go.
TEST_F(GLTranForms, AnAssetLineListsAssetsNamesItsBlankBoxAndKeepsItsControlsStill)
{
    // Of the two transaction types, the combo is expected to offer a blank entry and NEW only.
    sql("insert into atrntype (code, name) values ('DEPN', 'Depreciation/amortisation')");
    sql("insert into atrntype (code, name) values ('NEW', 'Purchase of a new asset')");
    sql("insert into asset (code, name) values ('VAN1', 'Delivery van')");
    const int van = scalar("select record from asset where code='VAN1'").toInt();
    const int purchase = scalar("select record from atrntype where code='NEW'").toInt();
    QList<GLTranLine> lines;
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    OpenGLTranLines = &editing;
    GLEntryMethod = "N";
    GLTranDifference = 0;
    TfrmGltrand2 form(2008105);
    form.show();
    QApplication::processEvents();
    // The types a line may take: not the monthly charge, which only the
    // depreciation run posts.
    QStringList types;
    for (int i = 0; i < form.cboAtrntype->count(); ++i) types << form.cboAtrntype->itemText(i);
    EXPECT_EQ(types, QStringList({"", "NEW - Purchase of a new asset"}));

    // Where each control of the form stands.
    const auto places = [&form] {
        // Maps each visible widget of this window, not of popups or other windows, to its
        // rectangle in the form's coordinates.
        QMap<QWidget*, QRect> out;
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (w->isVisible() && w->window() == &form) out.insert(w, QRect(w->mapTo(&form, QPoint()), w->size()));
        }
        return out;
    };
    // Types a code and checks the field, as leaving the field would.
    const auto leave = [&form](const char* code) {
        form.edtGlcode->setText(code);
        form.checkField(form.edtGlcode);
    };
    // The first places are measured on an ordinary account, before any asset field shows.
    leave("6000");
    QApplication::processEvents();
    const QMap<QWidget*, QRect> first = places();
    const QSize size = form.size();
    // Each step changes the asset state and says whether the asset fields should then show. The
    // last step expects them because Asset Related stayed ticked from the step before it.
    const struct {
        const char* step;
        std::function<void()> act;
        bool assetFields;
    } steps[] = {
        {"the asset account accepted", [&] { leave("1500"); }, false},
        {"Asset Related ticked", [&] { form.chkAsset->click(); }, true},
        {"Asset Related unticked", [&] { form.chkAsset->click(); }, false},
        {"ticked again", [&] { form.chkAsset->click(); }, true},
        {"another account", [&] { leave("6000"); }, false},
        {"the asset account again", [&] { leave("1500"); }, true},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.step);
        st.act();
        // The layout is activated and events are processed, so positions are settled before they
        // are measured.
        if (form.layout()) form.layout()->activate();
        QApplication::processEvents();
        EXPECT_EQ(form.edtAssetcode->isVisible(), st.assetFields);
        const QMap<QWidget*, QRect> now = places();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // Widgets hidden at the start, such as the asset fields, have no first place and are
            // skipped.
            if (!first.contains(it.key())) continue;
            EXPECT_EQ(it.value(), first.value(it.key()))
                << it.key()->metaObject()->className() << " " << it.key()->objectName().toStdString();
        }
        // The form's size must not change as the asset fields come and go.
        EXPECT_EQ(form.size(), size);
    }

    // F2 in the asset code lists the assets.
    lookups_.clear();
    // F2 in the asset code opens a different lookup from the one the account code opens.
    QTest::keyClick(form.edtAssetcode, Qt::Key_F2);
    EXPECT_EQ(lookups_, QList<int>{9000195});

    // A known asset without a type: the type is the box named.
    form.edtAssetcode->setText("VAN1");
    // Asset Related is still ticked from the last step, and a known asset with no type leaves the
    // type box blank.
    EXPECT_TRUE(form.checkField(form.edtAssetcode));
    EXPECT_FALSE(form.save());
    // Only the type box is marked, and the notice and the status bar name the rule that failed.
    EXPECT_TRUE(form.isMarked(form.cboAtrntype));
    EXPECT_FALSE(form.isMarked(form.edtAssetcode));
    EXPECT_EQ(form.saveNotice(), "Save is unavailable: Field cannot be blank (Transaction Type)");
    EXPECT_FALSE(form.saveButton()->isEnabled());
    EXPECT_TRUE(lines.isEmpty());

    EXPECT_EQ(form.staBar->panelText(0), "Field cannot be blank");

    // Unticked, the line is no asset line and Save goes.
    form.chkAsset->click();
    // The click unticked Asset Related, so the notice and the status text clear and Save comes on.
    EXPECT_TRUE(form.saveNotice().isEmpty()) << form.saveNotice().toStdString();
    EXPECT_EQ(form.staBar->panelText(0), "");
    EXPECT_TRUE(form.saveButton()->isEnabled());
    form.edtDebit->setValue(500);
    ASSERT_TRUE(form.save());
    ASSERT_EQ(lines.size(), 1);
    // A line saved unticked carries no asset.
    EXPECT_EQ(lines[0].farecno, 0);

    // Ticked with a type chosen, the line buys the asset.
    form.edtGlcode->setText("1500");
    // After the save the form starts a new line, so the account is chosen and Asset Related ticked
    // again.
    form.checkField(form.edtGlcode);
    form.chkAsset->click();
    form.edtAssetcode->setText("VAN1");
    form.cboAtrntype->setCurrentIndex(form.cboAtrntype->findData(purchase));
    // activated is emitted by hand because Qt sends it only for a user's choice, not for
    // setCurrentIndex.
    emit form.cboAtrntype->activated(form.cboAtrntype->currentIndex());
    form.edtDebit->setValue(300);
    ASSERT_TRUE(form.save()) << form.saveNotice().toStdString();
    ASSERT_EQ(lines.size(), 2);
    // The ticked line stores the asset's record and the chosen type's record.
    EXPECT_EQ(lines[1].farecno, van);
    EXPECT_EQ(lines[1].fatrnrecno, purchase);
    form.setFieldsChanged(false);
    form.reject();
    OpenGLTranLines = nullptr;
}

TEST_F(GLTranForms, AnUnexpectedFailureOfTheLineWindowIsToldAndLogged)
{
    testsupport::DiagnosticsLog log(DataDir);
    QList<GLTranLine> lines;
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    OpenGLTranLines = &editing;
    GLEntryMethod = "N";
    GLTranDifference = 0;
    TfrmGltrand2 form(2008105);
    form.show();
    form.edtGlcode->setText("6000");
    ASSERT_TRUE(form.checkField(form.edtGlcode));
    form.edtDebit->setValue(100);
    form.edtTaxdebit->setValue(6);
    form.edtTaxcode->setText("TX");
    ASSERT_TRUE(form.checkField(form.edtTaxcode));
    // The checks before the save still read the tax code; the save's own
    // look-up of its record fails.
    native("alter table taxcode rename column record to record_away");
    // The renamed record column lets the checks that read other columns pass, while the save's
    // look-up by record fails.
    EXPECT_FALSE(form.save());
    native("alter table taxcode rename column record_away to record");
    EXPECT_EQ(prompter_.messages(),
              QStringList{"There was a problem saving the transaction. Please inform technical support."});
    // The message comes as a warning, and the diagnostics log gets one entry that names taxcode.
    EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(log.entries(), 1);
    EXPECT_TRUE(log.text().contains("taxcode"));
    form.reject();
    OpenGLTranLines = nullptr;
}

TEST_F(GLTranForms, TheLineWindowWorksOutTheGstAndSaysWhyAFieldIsMarked)
{
    QList<GLTranLine> lines;
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    OpenGLTranLines = &editing;
    GLEntryMethod = "N";
    GLTranDifference = 0;
    // With no last line's account, the account field starts blank.
    LastLineGLRecNo = 0;
    TfrmGltrand2 form(2008105);
    form.show();
    // No earlier line: the account is left for the user to choose.
    EXPECT_EQ(form.edtGlcode->text(), "");
    form.edtGlcode->setText("6000");
    ASSERT_TRUE(form.checkField(form.edtGlcode));
    form.edtDebit->setValue(100);
    form.checkField(form.edtDebit);
    form.edtTaxcode->setText("TX");
    EXPECT_TRUE(form.checkField(form.edtTaxcode));
    // The GST is worked out at TX's rate: 100 gives 6.00 here, and 200 gives 12.00 below.
    EXPECT_DOUBLE_EQ(form.edtTaxdebit->value(), 6.00);
    EXPECT_EQ(form.staBar->panelText(0), "");
    // A changed amount changes the GST worked out from it ...
    form.edtDebit->setValue(200);
    form.checkField(form.edtDebit);
    EXPECT_DOUBLE_EQ(form.edtTaxdebit->value(), 12.00);
    // ... but a GST the user typed stays theirs, and a marked field says why
    // in the status bar.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason);
    // Focus in, setText followed by textEdited, then focus out, mimics the user typing; setText
    // alone does not emit textEdited.
    QApplication::sendEvent(form.edtTaxdebit, &in);
    form.edtTaxdebit->setText("11.99");
    emit form.edtTaxdebit->textEdited("11.99");
    QApplication::sendEvent(form.edtTaxdebit, &out);
    form.checkField(form.edtTaxdebit);
    form.edtTaxcode->setText("ZR");
    // ZR refuses a GST that is not zero, and the typed 11.99 is kept instead of being worked out
    // again.
    EXPECT_FALSE(form.checkField(form.edtTaxcode));
    EXPECT_DOUBLE_EQ(form.edtTaxdebit->value(), 11.99);
    EXPECT_EQ(form.staBar->panelText(0), "GST amount must be 0.00 when tax rate is 0.00");
    // A GST of zero clears the refusal and the status text.
    form.edtTaxdebit->setValue(0);
    form.checkField(form.edtTaxdebit);
    EXPECT_EQ(form.staBar->panelText(0), "");
    form.edtTaxcode->setText("TX");
    // Back on TX, the GST is worked out again from 200, so the line stores 12.00.
    form.checkField(form.edtTaxcode);
    ASSERT_TRUE(form.save());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].taxdebit, 12.00);
    EXPECT_EQ(lines[0].taxrecno, tx);
    EXPECT_EQ(form.edtGlcode->text(), "6000");  // the next line's account is the last one's
    form.setFieldsChanged(false);
    form.reject();
    OpenGLTranLines = nullptr;
}

TEST_F(GLTranForms, AControlAccountLineKeepsItsAccountWhenChanged)
{
    QList<GLTranLine> lines{line(debtors, 0, 40, -2), line(rent, 40, 0, -1)};
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    OpenGLTranLines = &editing;
    GLEntryMethod = "N";
    for (int at : {0, 1}) {
        SCOPED_TRACE(at);
        editing.current = at;
        TfrmGltrand2 form(2008110);
        form.show();
        const bool control = at == 0;
        // Only the control account line is read-only, and it is painted with the Midlight colour
        // as its base.
        EXPECT_EQ(form.edtGlcode->isReadOnly(), control);
        if (control) {
            EXPECT_EQ(form.edtGlcode->palette().color(QPalette::Base), form.edtGlcode->palette().color(QPalette::Midlight));
        }
        form.setFieldsChanged(false);
        form.reject();
    }
    OpenGLTranLines = nullptr;
}

TEST_F(GLTranForms, AnAmountTypedBackToItsOpeningValueIsNoChange)
{
    QList<GLTranLine> lines{line(rent, 40, 0, -1), line(bank, 0, 40, -2)};
    GLTranLinesInEdit editing;
    editing.lines = &lines;
    editing.headerDesc = "Head";
    editing.trantype = "1";
    editing.current = 0;
    OpenGLTranLines = &editing;
    GLEntryMethod = "N";
    TfrmGltrand2 form(2008110);
    form.show();
    // type mimics typing: focus in, the new text, then textEdited.
    const auto type = [](ui::MoneyEdit* e, const QString& text) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(e, &in);
        e->setText(text);
        emit e->textEdited(text);
    };
    EXPECT_FALSE(form.fieldsChanged());
    // "50.00" differs from the opening 40. Typing "40" puts the same amount back, so the changed
    // flag clears again.
    type(form.edtDebit, "50.00");
    EXPECT_TRUE(form.fieldsChanged());
    type(form.edtDebit, "40");
    EXPECT_FALSE(form.fieldsChanged());
    // Any other edit stays a change whatever the amounts hold.
    form.edtGlcode->setText("1000");
    // The account edit is a change that typing the amount back to 40.00 does not undo.
    emit form.edtGlcode->textEdited("1000");
    type(form.edtDebit, "40.00");
    EXPECT_TRUE(form.fieldsChanged());
    form.setFieldsChanged(false);
    form.reject();
    OpenGLTranLines = nullptr;
}

TEST_F(GLTranForms, DisplayingWalksTheBatchListAndReloadsTheLines)
{
    GLTranSave one = journal({line(rent, 10, 0), line(bank, 0, 10)});
    ASSERT_TRUE(SaveGLTransaction(one).ok);
    GLTranSave two = journal({line(rent, 5, 0), line(rent, 5, 0), line(bank, 0, 10)});
    two.header.trandate = QDate(2024, 5, 11);
    const GLTranSaveResult second = SaveGLTransaction(two);
    ASSERT_TRUE(second.ok);
    // The second transaction is flagged locked and printed, so the status label has flags to show.
    sql("update gltran set locked=True, printed=True where record=:r", {{"r", second.record}});
    db::Query& list = dtaQry3->qryGltran;
    // Both parameters are set to batch1. The window opens on the list's current row, which is the
    // first transaction.
    list.paramByName("nBatchrecno1").setAsInteger(batch1);
    list.paramByName("nBatchrecno2").setAsInteger(batch1);
    list.open();
    list.first();
    TfrmGltrand form(mod::DisplayGLTransactions);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Displaying GL Transactions");
    EXPECT_FALSE(form.saveButton()->isVisible());
    EXPECT_EQ(form.cmdApply->text(), "&Invoices");
    // The first transaction has two lines, and Next reloads the three lines of the second.
    EXPECT_EQ(form.transactionLines().size(), 2);
    form.navigator()->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(form.transactionLines().size(), 3);
    EXPECT_EQ(form.edtTranno->text(), "JV00002");
    // The status label shows the flags of the transaction shown, and only
    // when it has some.
    EXPECT_EQ(form.lblStatus->text(), " Status: Lck  | Prn ");
    EXPECT_TRUE(form.lblStatus->isVisible());
    // Back on the first transaction, which has no flags, the status label is hidden.
    form.navigator()->move(ui::RecordNavigator::Move::Prior);
    EXPECT_FALSE(form.lblStatus->isVisible());
    list.close();
}

TEST_F(GLTranForms, ApplyHandsTheLineToTheApplicationsWindowAndTakesItsRows)
{
    // The applications window, answered here: it adds one row for the line
    // it is handed, as the real one does.
    ui::windowRegistry().add("TfrmArpglb", [](const ui::WindowRequest&) { return ui::ModalOk; });
    // ZZ is inserted before A0, so the party proposed first by code is not the first one inserted.
    sql("insert into ardata (arpcode, arpname) values ('ZZ', 'Last Debtor')");
    sql("insert into ardata (arpcode, arpname) values ('A0', 'First Debtor')");
    const int first = scalar("select record from ardata where arpcode='A0'").toInt();
    QStringList seen;
    ApplicationParty proposed;
    ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
        InvoiceApplicationRequest* request = std::any_cast<InvoiceApplicationRequest*>(r.context);
        // Records the window's class, the side and the amount handed over. A credit of 40 on the
        // debtors' line goes over as -40.
        seen << r.formClass + ":" + (request->debtors ? "debtor" : "creditor") + ":" + QString::number(request->ApplyAmount);
        proposed = request->party;
        GLApplication a;
        a.gltranrecno2 = request->line;
        a.arprecno = debtor;
        a.arpname = "Debtor One";
        a.invref = "INV-9";
        a.amt = -40;
        request->applications << a;
        return ui::ModalOk;
    });
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    setLines(form, {line(bank, 40, 0, -1), line(debtors, 0, 40, -2)});
    form.lines()->setCurrentLine(1);
    form.cmdApplyClick();
    EXPECT_EQ(seen, QStringList{"TfrmArpglb:debtor:-40"});
    // A new application starts with the side's first party by code.
    EXPECT_EQ(proposed.record, first);
    EXPECT_EQ(proposed.code, "A0");
    EXPECT_EQ(proposed.name, "First Debtor");
    // The window's row becomes the form's one debtor application, tied to the debtors' line -2,
    // and its party name becomes the payee.
    ASSERT_EQ(form.debtorApps().size(), 1);
    EXPECT_EQ(form.debtorApps().first().gltranrecno2, -2);
    EXPECT_EQ(form.edtPayee->text(), "Debtor One");
    ASSERT_TRUE(form.save());
    // The saved application takes INV-9's open amount from 100 to 60.
    EXPECT_DOUBLE_EQ(invoiceLeft(), 60.0);
    ui::windowRegistry().clear();
}

TEST_F(GLTranForms, ApplyIsOpenOnlyOnAControlAccountLineFromTheOpening)
{
    // A profit-and-loss journal is saved first, so the list opens on it.
    ASSERT_TRUE([&] {
        GLTranSave pl = journal({line(rent, 10, 0), line(bank, 0, 10)});
        return SaveGLTransaction(pl).ok;
    }());
    GLTranSave rc = receipt(40);
    // The swap puts the debtors' line at index 0, the line the form opens on.
    std::swap(rc.lines[0], rc.lines[1]);  // the debtors' line first
    ASSERT_TRUE(SaveGLTransaction(rc).ok);
    db::Query& list = dtaQry3->qryGltran;
    list.paramByName("nBatchrecno1").setAsInteger(batch1);
    list.paramByName("nBatchrecno2").setAsInteger(batch1);
    list.open();
    list.first();
    {
        TfrmGltrand form(mod::ChangeGLTransactions);
        form.show();
        EXPECT_EQ(form.lines()->currentLine(), 0);
        EXPECT_FALSE(form.cmdApply->isEnabled());  // a profit-and-loss line
        // A click that still reaches it opens nothing.
        ui::WindowHookScope hook([](const ui::WindowRequest&) -> std::optional<int> {
            ADD_FAILURE() << "an applications window opened";
            return ui::ModalOk;
        });
        // The hook above fails the test if any window opens, so Apply must do nothing on this line
        // even when it is called directly.
        form.cmdApplyClick();
        form.reject();
    }
    // The next row is the receipt.
    list.next();
    TfrmGltrand form(mod::ChangeGLTransactions);
    form.show();
    EXPECT_TRUE(form.cmdApply->isEnabled());  // the debtors' line
    form.lines()->setCurrentLine(1);
    EXPECT_FALSE(form.cmdApply->isEnabled());
    form.lines()->setCurrentLine(0);
    // The line's account changed in the line window.
    form.transactionLines()[0].glrecno = rent;
    // Changing the line's account in place and showing the lines again works out Apply anew: rent
    // turns it off, and creditors turns it on.
    form.showLines();
    EXPECT_FALSE(form.cmdApply->isEnabled());
    form.transactionLines()[0].glrecno = creditors;
    form.showLines();
    EXPECT_TRUE(form.cmdApply->isEnabled());
    form.setFieldsChanged(false);
    form.reject();
    list.close();
}

TEST_F(GLTranForms, AnApplicationWithoutItsControlLineIsRefusedWithNothingWritten)
{
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    // The -2 line is on rent, not on the creditors' control account, yet it is given a creditor
    // application.
    setLines(form, {line(bank, 40, 0, -1), line(rent, 0, 40, -2)});
    GLApplication a;
    a.gltranrecno2 = -2;
    a.arprecno = debtor;
    a.invref = "INV-9";
    a.amt = -40;
    form.creditorApps() << a;
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages(),
              QStringList{"Invoice application(s) found for a detail that is not on the creditors' control account"});
    // Nothing of the refused save is written, and the counter stays at 1.
    EXPECT_EQ(count("gltran"), 0);
    EXPECT_EQ(count("gledger"), 0);
    EXPECT_EQ(count("arpgl"), 0);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 1);
    EXPECT_TRUE(form.isVisible());
    form.setFieldsChanged(false);
    form.reject();
}

TEST_F(GLTranForms, AnAddRefIsRefusedWhileTheChequeIsStillToBeWritten)
{
    GLTranSave pv = journal({line(rent, 10, 0), line(bank, 0, 10)}, "3");
    // prnchq marks the cheque as still to be written, which is what refuses an additional
    // reference below.
    pv.header.prnchq = true;
    pv.header.payee = "Landlord";
    ASSERT_TRUE(SaveGLTransaction(pv).ok);
    db::Query& list = dtaQry3->qryGltran;
    list.paramByName("nBatchrecno1").setAsInteger(batch1);
    list.paramByName("nBatchrecno2").setAsInteger(batch1);
    list.open();
    list.first();
    TfrmGltrand form(mod::ChangeGLTransactions);
    form.show();
    form.edtAddref->setText("CHQ 100");
    EXPECT_FALSE(form.checkField(form.edtAddref));
    EXPECT_EQ(form.edtAddref->toolTip(), "Field cannot be entered if cheque printing is required");
    EXPECT_FALSE(form.saveButton()->isEnabled());
    form.edtAddref->clear();
    EXPECT_TRUE(form.checkField(form.edtAddref));
    form.setFieldsChanged(false);
    form.reject();
    list.close();
}

TEST_F(GLTranForms, NumberAndDateRules)
{
    // The number may be typed because auto-assign only is off. Entry dates are limited to a range,
    // and a GST lock date is set.
    sql("update prefer set autoassignonly=False, entrydate1='2024-01-01', entrydate2='2024-12-31'");
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    EXPECT_TRUE(form.checkField(form.edtTranno));  // blank: the save assigns one
    // A stored blank number makes even a blank typed number a duplicate.
    sql("insert into gltran (tranno) values ('')");
    EXPECT_FALSE(form.checkField(form.edtTranno));  // a stored blank number makes it a duplicate
    EXPECT_EQ(form.edtTranno->toolTip(), "Duplicate transaction number found in GL transaction table");
    // The SQL literal 'X''1%' stores X'1%. The typed number, with its quote and percent sign, is
    // still found as a duplicate, in the expense claim payment table.
    sql("insert into expay (tranno) values ('X''1%')");
    form.edtTranno->setText("X'1%");
    EXPECT_FALSE(form.checkField(form.edtTranno));
    EXPECT_EQ(form.edtTranno->toolTip(), "Duplicate transaction number found in expense claim payment table");

    struct Case {
        QDate date;
        const char* message;
    };
    // Three dates are tried: one outside the entry range, the GST lock date itself, and the day
    // after it. Only the last passes, and it leaves an empty tooltip.
    for (const Case& c : {Case{{2025, 1, 1}, "Date is not within the preference's allowed date range of 01/01/2024 to 31/12/2024"},
                          Case{{2024, 3, 31}, "Date must be after the last GST ending tax period of 31/03/2024"},
                          Case{{2024, 4, 1}, ""}}) {
        form.datTrandate->setDate(c.date);
        EXPECT_EQ(form.checkField(form.datTrandate), QString(c.message).isEmpty()) << c.message;
        EXPECT_EQ(form.datTrandate->toolTip(), c.message);
    }
    // A batch start date later than the date accepted above narrows the range, so that date is
    // refused again, now for the batch.
    sql("update batch set startdate='2024-05-01' where record=:b", {{"b", batch1}});
    SetCurrentBatch(ReadBatch(batch1));
    form.datTrandate->setDate(QDate(2024, 4, 1));
    EXPECT_FALSE(form.checkField(form.datTrandate));
    EXPECT_EQ(form.datTrandate->toolTip(), "Date is not within the batch's date range of 01/05/2024 to 31/12/2024");
}

// A date the recorded closing shuts is marked as the save refuses it,
// though the fiscal year (01/01/2024) and the entry dates take it.
TEST_F(GLTranForms, ADateOfAClosedPeriodIsMarked)
{
    // A closing that keeps its data, with updates of previous years off: the closing date itself
    // is refused and the day after passes.
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    const int counter = scalar("select nextjvno from prefer").toInt();
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    form.datTrandate->setDate(QDate(2024, 6, 30));
    EXPECT_FALSE(form.checkField(form.datTrandate));
    EXPECT_EQ(form.datTrandate->toolTip(), "Date cannot be earlier than 01/07/2024");
    form.datTrandate->setDate(QDate(2024, 7, 1));
    EXPECT_TRUE(form.checkField(form.datTrandate));
    Settings[slot::AllowPrevYearUpdate] = true;  // a kept year takes changes again
    form.datTrandate->setDate(QDate(2024, 6, 30));
    EXPECT_TRUE(form.checkField(form.datTrandate));
    form.setFieldsChanged(false);
    form.reject();
    // Only fields were checked, so nothing is stored and the counter is unchanged.
    EXPECT_EQ(count("gltran"), 0);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), counter);
}

TEST_F(GLTranForms, AnExpensePaymentIsEditedInTheSameWindow)
{
    sql("insert into expay (tranno, \"desc\", trannoassigned) values ('', 'Claim', False)");
    const int pay = scalar("select record from expay").toInt();
    sql("insert into expay2 (gltranrecno, glrecno, debit, exclaim2recno) values (:p, :g, 80, 17)",
        {{"p", pay}, {"g", rent}});
    sql("insert into expay2 (gltranrecno, glrecno, credit) values (:p, :g, 80)", {{"p", pay}, {"g", bank}});
    // The window edits the payment at tblExpay's current row.
    dtaMod->tblExpay.open();
    dtaMod->tblExpay.locate("record", pay);
    {
        TfrmGltrand form(2022010);
        form.show();
        EXPECT_EQ(form.windowTitle(), "Changing Expense Claim Payments");
        EXPECT_FALSE(form.edtTranno->isEnabled());  // no number assigned yet
        ASSERT_EQ(form.transactionLines().size(), 2);
        EXPECT_EQ(form.transactionLines().first().exclaim2recno, 17);
        form.edtDesc->setText("Claim paid");
        ASSERT_TRUE(form.save());
    }
    EXPECT_EQ(scalar("select \"desc\" from expay").toString(), "Claim paid");
    EXPECT_EQ(rowsText("select exclaim2recno from expay2 order by record"), QStringList({"17", "0"}));
    // Saving the payment posts nothing to gledger or gltran.
    EXPECT_EQ(count("gledger"), 0);
    EXPECT_EQ(count("gltran"), 0);
    dtaMod->tblExpay.close();
}

TEST_F(GLTranForms, TheDefaultGLCodeOfTheAutomaticLines)
{
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    EXPECT_FALSE(form.edtGlcode->isEnabled());  // Normal entry has no default code
    // Entry type index 1 sets the global entry method to "C" and enables the default code field.
    form.cboEntrytype->setCurrentIndex(1);
    EXPECT_EQ(GLEntryMethod, "C");
    EXPECT_TRUE(form.edtGlcode->isEnabled());
    form.edtGlcode->setText("NOPE");
    EXPECT_FALSE(form.checkField(form.edtGlcode));
    EXPECT_EQ(lookups_, QList<int>{9000155});
    EXPECT_EQ(form.edtGlname->text(), "GL code is not valid");
    form.lines()->button(ui::LineListEditor::Operation::Add)->click();
    // An invalid default code blocks adding lines, with this message.
    EXPECT_EQ(prompter_.messages().last(), "Additions are not allowed while default GL code is not valid");
    form.edtGlcode->setText("1000");
    EXPECT_TRUE(form.checkField(form.edtGlcode));
    // A valid code sets the default record and shows the account's name.
    EXPECT_EQ(DefaultGLRecNo, bank);
    EXPECT_EQ(form.edtGlname->text(), "Bank");
}

TEST_F(GLTranForms, WithoutADefaultTheChartsCurrentAccountIsTaken)
{
    // The chart query is positioned on rent. With no default code set, entry type index 2 takes
    // the chart's current account.
    db::Query& chart = dtaQry3->qryGlac;
    chart.open();
    ASSERT_TRUE(chart.locate("record", rent));
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    ASSERT_TRUE(DefaultGLCode.isEmpty());
    form.cboEntrytype->setCurrentIndex(2);
    EXPECT_EQ(form.edtGlcode->text(), scalar("select glcode from glac where record=:r", {{"r", rent}}).toString());
    EXPECT_EQ(DefaultGLRecNo, rent);
    EXPECT_FALSE(DefaultGLName.isEmpty());
    chart.close();
}

TEST_F(GLTranForms, TheTwoHundredAndFirstLineIsRefused)
{
    // Any window that opens is cancelled, so a line window reached by Add would close without
    // adding anything.
    ui::WindowHookScope hook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
    TfrmGltrand form(mod::AddGLTransactions);
    form.show();
    QList<GLTranLine> many;
    // 200 lines fill the list to its limit, so the Add then gets only the maximum message.
    for (int i = 0; i < 200; ++i) many << line(rent, 1, 0);
    setLines(form, many);
    form.lines()->button(ui::LineListEditor::Operation::Add)->click();
    EXPECT_EQ(prompter_.messages(), QStringList{"The maximum number of body lines is 200"});
}

}  // namespace
