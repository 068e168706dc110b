/*
 * Drives the cheque-printing window, the manual-entry window and the cheque window against a
 * company database that the fixture seeds with an admin user, two banks, two unused MBB cheque
 * numbers, a 1500 opening balance on account 1000 and the shipped cheque template. Each test
 * answers prompts through prompter_. Child windows are replaced through the window registry or
 * setWindowHook, and printed output goes through a report::TextDevice into a buffer. Checks
 * compare the window's labels, the rows left in the database and the printed elements pulled out
 * of the text dump.
 */
#include "core/utils.h"
#include "ledger/forms/frmchqform.h"
#include "ledger/forms/frmmanchq.h"
#include "ledger/forms/frmprnchq.h"
#include "platform/report/devices.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QPrinter>

namespace {

class ChequeForms : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // A fixed program date keeps defaults such as the manual entry's date predictable.
        // Payments are dated 2024-03-10, before it.
        ProgramDate = QDate(2024, 3, 20);
        // Turns on user logging, so cheque runs leave PRNCHQ rows in userlog that the tests read
        // back.
        Settings[slot::LogUser] = true;
        sql("insert into mnpsmain (name, realname, override, modules) values ('ADMIN', 'Admin', False, "
            "'_2003040_2003045_2003050_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        // Prefer is emptied before the insert so there is one company row, and CONTOH SDN BHD is
        // the name the cheque window shows.
        sql("delete from prefer");
        sql("insert into prefer (coname) values ('CONTOH SDN BHD')");
        // 3100 has no cwbank row, so entering it as the bank code gives "Bank account is not valid
        // for cheque printing".
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS'), ('1010', 'Bank 2', 'BS'), "
            "('3100', 'Creditors', 'CL')");
        // MBB's payee width of 10 splits "Perniagaan Sri Maju" over two lines. CIMB's format has
        // no shipped template, so choosing it makes chqCIMB.rtm.
        sql("insert into cwbank (bankname, bankaddress, bankacno, chqprefix, chqformat, payee1width, word1width, "
            "glrecno) values ('Maybank', 'Jalan Ampang', '12-3456 789', 'MBB', 'BANK', 10, 70, :g), "
            "('CIMB', '', '88', 'CIM', 'CIMB', 30, 70, :h)",
            {{"g", gl("1000")}, {"h", gl("1010")}});
        // Only MBB gets cheque numbers, so a run on MBB stops after two cheques and CIMB shows a
        // blank next number.
        sql("insert into cwchq (cwbankrecno, chequeno, used) values ((select record from cwbank where "
            "chqprefix='MBB'), '000101', False), ((select record from cwbank where chqprefix='MBB'), '000102', False)");
        // The one batch that every payment points to through its subquery.
        sql("insert into batch (batchid, batchno, module, description, allowedusers) values ('B1', 0, 'GT', 'B', '_')");
        // Opening balance: 1500 debit on the bank. Each payment then credits it, so MBB shows 1500
        // - 500 - 80 = 920 in the first test.
        sql("insert into gledger (glrecno, trandate, debit, credit, trantype) values (:g, '2024-01-01', 1500, 0, "
            "'GLOB')",
            {{"g", gl("1000")}});
        // The shipped template goes into the data directory. AMissingTemplateClosesTheWindow
        // removes it again.
        QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/chqbank.rtm"), DataDir + "/chqbank.rtm");
        // The registry is cleared so a manual-entry factory left by one test is not used by the
        // next.
        ui::windowRegistry().clear();
    }
    void TearDown() override
    {
        // Drops any window hook a test set, so later tests open real windows.
        ui::setWindowHook(nullptr);
        CompanyFixture::TearDown();
    }

    // Record number of a GL code, used as glrecno in the inserts.
    int gl(const QString& code) { return scalar("select record from glac where glcode=:c", {{"c", code}}).toInt(); }

    // A payment of the bank's GL account marked for a cheque; the payment
    // itself is in the bank's ledger balance.
    void payment(const QString& no, double amount, const QString& payee, const QString& bank = "1000")
    {
        // prnchq True marks the payment for a cheque. The blank addref is where the written
        // cheque's number, such as "MBB 000101", ends up.
        sql("insert into gltran (trantype, trandate, tranno, payee, desc, prnchq, addref, batchrecno) values ('3', "
            "'2024-03-10', :n, :p, 'Payment', True, '', (select record from batch))",
            {{"n", no}, {"p", payee}});
        // The row just inserted has the highest record, which links the detail lines to it.
        const int record = scalar("select max(record) from gltran").toInt();
        // Two detail lines: debit creditors, credit the bank, both for the full amount.
        sql("insert into gltran2 (gltranrecno, glrecno, debit, credit) values (:t, :r, :a, 0), (:t, :b, 0, :a)",
            {{"t", record}, {"r", gl("3100")}, {"b", gl(bank)}, {"a", amount}});
        // This ledger row is what brings the payment into the bank balance the window shows.
        sql("insert into gledger (glrecno, trandate, debit, credit, trantype) values (:b, '2024-03-10', 0, :a, "
            "'GLTRAN')",
            {{"b", gl(bank)}, {"a", amount}});
    }

    // Manual rows added through the manual-entry window: payee and amount.
    void addManual(TfrmPrnchq& f, const QList<std::pair<QString, double>>& entries)
    {
        // Stands in for the manual-entry window when cmdAddClick opens it. It builds the form with
        // the request's tag (0 when none), saves each entry in turn and reports ModalOk.
        ui::windowRegistry().add("TfrmManchq", [&](const ui::WindowRequest& r) {
            TfrmManchq m(r.tag.value_or(0));
            for (const auto& [payee, amount] : entries) {
                m.edtPayee()->setText(payee);
                m.edtAmount()->setValue(amount);
                EXPECT_TRUE(m.cmdSaveClick());
            }
            // The title counts the rows saved in this window, so one entry gives "(Count: 1)".
            EXPECT_EQ(m.windowTitle(), "Adding Manual Transactions To Write Cheques (Count: " +
                                           QString::number(entries.size()) + ")");
            return ui::ModalOk;
        });
        f.cmdAddClick();
    }

    static QString element(const QString& dump, const QString& name)
    {
        for (const QString& line : dump.split('\n'))
            if (line.section('|', 2, 2) == name) return line.section('|', 6);
        return "<none>";
    }
};

TEST_F(ChequeForms, BankChoiceListTotalsAndCarryOver)
{
    // The third payment is on bank 1010, so it stays out of MBB's list and balance.
    payment("PV0001", 500, "Perniagaan Sri Maju");
    payment("PV0002", 80, "Ali Bakar");
    payment("PV0009", 40, "Other Bank", "1010");
    TfrmPrnchq f;
    // With no bank code yet, the code box shows the blank-field hint and OK stays disabled.
    EXPECT_EQ(f.edtGlcode()->toolTip(), "Field cannot be blank");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
    // The group title names the template in capitals.
    EXPECT_EQ(f.grpOutput()->title(), "Output Options (CHQBANK.RTM)");

    f.edtGlcode()->setText("1000");
    f.edtGlcodeExit();
    EXPECT_EQ(f.staGlname()->text(), "Maybank");
    EXPECT_EQ(f.edtNextchqno()->text(), "000101");
    // 1500 opening - 500 - 80 = 920. The 40 on 1010 is not counted.
    EXPECT_EQ(f.staBankbal()->text(), "920.00");
    EXPECT_TRUE(f.staBankbal()->styleSheet().contains("lime"));
    // The chosen bank's prefix is kept in the settings.
    EXPECT_EQ(Settings[slot::ChequeGLCode].toString(), "MBB");
    // Template names match without case: "chqBANK.rtm" is the shipped file.
    EXPECT_EQ(f.templateName(), "chqBANK.rtm");
    EXPECT_FALSE(QFile::exists(DataDir + "/chqBANK.rtm"));
    ASSERT_EQ(f.grid()->rowCount(), 2);
    // Reads as ticked/listed: nothing ticked yet of the two MBB payments.
    EXPECT_EQ(f.lblTotal()->text(), "0/2");

    // Ticking a payment leaves the amount to pay alone, since the payment is already out of the
    // balance.
    f.setWrite(0, true);  // a transaction: already in the balance
    addManual(f, {{"Sewa Kedai", 300.00}});
    // One ticked payment plus the manual row, which comes in ticked: 2 of 3.
    EXPECT_EQ(f.lblTotal()->text(), "2/3");
    EXPECT_EQ(f.lbl2pay()->text(), "300.00");
    // 920 balance - 300 manual = 620, still positive, so lime.
    EXPECT_EQ(f.lblDiff()->text(), "620.00");
    EXPECT_TRUE(f.lblDiff()->styleSheet().contains("lime"));
    addManual(f, {{"Big Supplier", 1000.00}});
    // 920 - 300 - 1000 = -380, a shortfall, shown in yellow.
    EXPECT_EQ(f.lblDiff()->text(), "-380.00");
    EXPECT_TRUE(f.lblDiff()->styleSheet().contains("yellow"));
    // Row 3 is Big Supplier. Yes to the delete prompt removes it, so the count is back to 2/3.
    f.grid()->selectRow(3);
    prompter_.answer(ui::Button::Yes);
    f.cmdDeleteClick();
    EXPECT_EQ(f.lblTotal()->text(), "2/3");
    f.grid()->selectRow(0);
    testsupport::saveShot(&f, "prnchq.png");

    // Another bank keeps the manual rows; the transactions are its own. Its
    // template is made from the shipped one.
    f.edtGlcode()->setText("1010");
    // Changing bank reloads the payments for 1010 but carries the manual row over. CIMB's template
    // is created on the way.
    f.edtGlcodeExit();
    EXPECT_TRUE(QFile::exists(DataDir + "/chqCIMB.rtm"));
    EXPECT_EQ(f.grpOutput()->title(), "Output Options (CHQCIMB.RTM)");
    // PV0009 is the only payment on 1010. Sewa Kedai is the carried manual row.
    ASSERT_EQ(f.rows().size(), 2);
    EXPECT_EQ(f.rows().at(0).tranno, "PV0009");
    EXPECT_EQ(f.rows().at(1).payee, "Sewa Kedai");
    EXPECT_TRUE(f.rows().at(1).manual);
    EXPECT_EQ(f.edtNextchqno()->toolTip(), "Field cannot be blank");  // CIMB has no numbers
    EXPECT_FALSE(f.cmdOK()->isEnabled());

    // Codes and numbers that cannot be used.
    struct Case {
        const char* code;
        const char* number;
        const char* codeHint;
        const char* numberHint;
    } cases[] = {{"", "", "Field cannot be blank", ""},
                 {"3100", "", "Bank account is not valid for cheque printing", ""},
                 {"1000", "12345", "", "Cheque number must contain 6 digits"},
                 {"1000", "00010A", "", "Cheque number must contain 6 digits"},
                 {"1000", "000102", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string("/") + c.number);
        f.edtGlcode()->setText(c.code);
        f.edtGlcodeExit();
        EXPECT_EQ(f.edtGlcode()->toolTip(), c.codeHint);
        // A rejected code also shows "Code not valid" as the name, and the number is not tried.
        if (*c.codeHint) {
            EXPECT_EQ(f.staGlname()->text(), "Code not valid");
            continue;
        }
        f.edtNextchqno()->setText(c.number);
        f.edtNextchqnoExit();
        EXPECT_EQ(f.edtNextchqno()->toolTip(), c.numberHint);
        // OK is enabled only when the number drew no hint. "000102" is six digits and unused, so
        // it passes.
        EXPECT_EQ(f.cmdOK()->isEnabled(), !*c.numberHint);
    }
}

TEST_F(ChequeForms, PrinterRunWritesOneChequeAtATimeUntilTheNumbersRunOut)
{
    payment("PV0001", 1234.50, "Perniagaan Sri Maju");
    payment("PV0002", 80, "Ali Bakar");
    payment("PV0003", 10, "Third");
    TfrmPrnchq f;
    f.show();
    f.edtGlcode()->setText("1000");
    f.edtGlcodeExit();
    // Ticks every listed payment. The two numbers then run out on the third.
    f.cmdAllClick();
    // With the date choice ticked, every cheque carries 15/03/2024, printed as "1 5 0 3 2 4".
    f.chkUsedate()->setChecked(true);
    f.datChqdate()->setDate(QDate(2024, 3, 15));
    f.datChqdateExit();
    f.rbPrinter()->setChecked(true);

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The text device records each printed element as a line in out, so the printed fields can be
    // read back.
    report::TextDevice device(buffer);
    f.setOutputDevice(&device);
    QStringList shown;
    // Return codes for the two cheque windows, in order. ModalOk means the cheque is written.
    QList<int> answers = {ui::ModalOk, ui::ModalOk};
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        // Any window other than the cheque window is cancelled.
        if (r.formClass != "TfrmChqform") return ui::ModalCancel;
        TfrmChqform form;
        // Records each offered cheque as its spaced number and second payee line.
        shown << form.text("staChqno")->text() + " / " + form.text("staPayee2")->text();
        if (shown.size() == 1) {
            EXPECT_EQ(form.text("staAmount")->text(), "** 1,234.50 **");
            EXPECT_EQ(form.text("staDate")->text(), "1 5 0 3 2 4");
            EXPECT_EQ(form.text("staAcno")->text(), "0 0 0 0 0 0 1 2 3 4 5 6 7 8 9");
            EXPECT_EQ(form.text("staConame")->text(), "CONTOH SDN BHD");
            testsupport::saveShot(&form, "chqform.png");
        }
        // The second cheque is written from its own Write button in a shown window rather than by
        // the run after it closes.
        if (shown.size() == 2) {
            // Write in the window prints and records the cheque before it
            // closes, and says so meanwhile.
            QStringList painted;
            // Event filter that records the status label's text at each paint, skipping repeats,
            // to show what the user saw during the write.
            struct Paints : QObject {
                QStringList* texts;
                bool eventFilter(QObject* o, QEvent* e) override
                {
                    if (e->type() == QEvent::Paint) {
                        const QString t = static_cast<QLabel*>(o)->text();
                        if (texts->isEmpty() || texts->last() != t) *texts << t;
                    }
                    return false;
                }
            } paints;
            paints.texts = &painted;
            form.show();
            // The window must be on screen, or the label gets no paint events to record.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
            form.text("staStatus")->installEventFilter(&paints);
            form.cmdWrite()->click();
            form.text("staStatus")->removeEventFilter(&paints);
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(painted, QStringList({"Writing Cheque...", "Waiting To Write Cheque..."}));
            // The first cheque was written after its window returned ModalOk, and the second by
            // Write itself, so two log rows exist before this window closes.
            EXPECT_EQ(scalar("select count(*) from cwlog").toInt(), 2);
        }
        return answers.takeFirst();
    });
    prompter_.answer(ui::Button::Yes);  // the check before printing
    f.cmdOKClick();

    // " Sri Maju **" is the second line of a payee split at width 10. "Ali Bakar" fits on one,
    // which goes in the second line.
    EXPECT_EQ(shown, QStringList({"0 0 0 1 0 1 /  Sri Maju **", "0 0 0 1 0 2 / ** Ali Bakar **"}));
    // The third ticked payment finds no unused number, so the run ends with this warning.
    EXPECT_EQ(prompter_.messages().last(), "There are no more unused cheque numbers available to write cheques for");
    // PV0003 was not written, so its blank addref leaves the trailing comma.
    EXPECT_EQ(scalar("select group_concat(addref, ',') from (select addref from gltran order by tranno)").toString(),
              "MBB 000101,MBB 000102,");
    EXPECT_EQ(scalar("select count(*) from cwchq where used and cwlogrecno is not null").toInt(), 2);
    EXPECT_EQ(scalar("select chqno from cwlog where tranno='PV0001'").toString(), "MBB 000101");
    // All three rows stay listed, but only the unwritten PV0003 is still ticked.
    EXPECT_EQ(f.lblTotal()->text(), "1/3");
    EXPECT_TRUE(f.isVisible());

    // The first cheque as printed: the current row only, with its texts.
    const QString first = QString::fromUtf8(out);
    EXPECT_EQ(element(first, "dbtPayee1"), "** Perniagaan");
    EXPECT_EQ(element(first, "dbtPayee2"), " Sri Maju **");
    // Words fit on line one at width 70, so line two is empty.
    EXPECT_EQ(element(first, "dbtWords1"), "** " + AmountInWords("eng", 1234.50) + " **");
    EXPECT_EQ(element(first, "dbtWords2"), "");
    EXPECT_EQ(element(first, "dbtAmount"), "** 1,234.50 **");
    EXPECT_EQ(element(first, "dbtDate"), "1 5 0 3 2 4");
    EXPECT_EQ(element(first, "dbtChqno"), "0 0 0 1 0 1");
    EXPECT_EQ(element(first, "dbtAcno"), "0 0 0 0 0 0 1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(first.count("|dbtPayee1|"), 2);
}

TEST_F(ChequeForms, SkipAndScreenTestWriteNoNumber)
{
    payment("PV0001", 50, "One");
    payment("PV0002", 60, "Two");
    TfrmPrnchq f;
    f.show();
    f.edtGlcode()->setText("1000");
    f.edtGlcodeExit();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    report::TextDevice device(buffer);
    f.setOutputDevice(&device);

    // Nothing is ticked yet, so OK only gives this message.
    f.cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"No transactions available/selected for cheque writing"}));

    f.cmdAllClick();
    // Output is still the screen, so both payees print, but only the userlog SCR row is written.
    // No cheque log and no numbers used.
    f.cmdOKClick();  // screen (test)
    EXPECT_EQ(QString::fromUtf8(out).count("|dbtPayee2|"), 2);
    EXPECT_EQ(scalar("select remarks from userlog where action='PRNCHQ'").toString(), "1000: Next Chq No. 000101, SCR");
    EXPECT_EQ(scalar("select count(*) from cwlog").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from cwchq where used").toInt(), 0);

    QStringList offered;
    // The first cheque window answers Skipped and the second ModalOk. The shared cheque text shows
    // the number each window was offered.
    QList<int> answers = {TfrmChqform::Skipped, ui::ModalOk};
    ui::setWindowHook([&](const ui::WindowRequest&) -> std::optional<int> {
        offered << Settings[slot::ChequeText].toString();
        return answers.takeFirst();
    });
    f.rbPrinter()->setChecked(true);
    prompter_.answer(ui::Button::Yes);
    f.cmdOKClick();
    // A skip does not use the number, so the second payment is offered 000101 again and takes it.
    EXPECT_EQ(offered, QStringList({"000101", "000101"}));
    EXPECT_EQ(scalar("select addref from gltran where tranno='PV0002'").toString(), "MBB 000101");
    EXPECT_EQ(scalar("select addref from gltran where tranno='PV0001'").toString(), "");

    // Answering No to the check writes nothing.
    prompter_.answer(ui::Button::No);
    f.cmdOKClick();
    EXPECT_EQ(scalar("select count(*) from cwlog").toInt(), 1);
}

// A print that fails (no printer ready) or is cancelled in the print dialog
// records nothing and leaves the open window with the list the user made;
// the same cheques printed to a PDF file through the dialog are recorded.
TEST_F(ChequeForms, AFailedPrintLeavesTheWindowAsItWasAndAPrintedOneIsRecorded)
{
    payment("PV0001", 80, "Ali Bakar");
    const QString pdf = DataDir + "/cheque.pdf";
    QStringList dialogs;
    report::setPrintDialog([&](QPrinter& printer) {
        dialogs << "dialog";
        if (dialogs.size() == 1) {
            printer.setPrinterName("no-such-printer");
            return true;
        }
        if (dialogs.size() == 2) return false;  // cancelled
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        // nullopt lets the registered manual-entry factory handle that window.
        if (r.formClass != "TfrmChqform") return std::nullopt;  // the manual entry's window opens as it is
        TfrmChqform form;
        form.cmdWrite()->click();
        // Maps the window's outcome to the code the run expects: Accepted writes, anything else
        // cancels.
        return form.result() == QDialog::Accepted ? ui::ModalOk : ui::ModalCancel;
    });

    TfrmPrnchq f;
    bool checked = false;
    // The checks run from the event loop that f.exec starts, so the window is open and modal while
    // they click through it.
    QTimer::singleShot(0, &f, [&] {
        f.edtGlcode()->setText("1000");
        f.edtGlcodeExit();
        addManual(f, {{"Manual Payee", 25}});
        f.cmdAllClick();
        f.rbPrinter()->setChecked(true);
        // Snapshot of each row as payee|amount|addref, to show nothing changed after a failed or
        // cancelled print.
        const auto list = [&] {
            QStringList texts;
            for (const ChequeRow& r : f.rows()) texts << r.payee + "|" + QString::number(r.credit) + "|" + r.addref;
            return texts;
        };
        const QStringList before = list();
        EXPECT_EQ(before, QStringList({"Ali Bakar|80|", "Manual Payee|25|"}));
        // Two attempts: the missing printer, whose failure is announced, then the cancelled
        // dialog, which says nothing.
        for (const QString& said : {QString("The printer could not be opened"), QString()}) {
            prompter_.clear();
            prompter_.answer(ui::Button::Yes);
            f.cmdOKClick();
            // The confirmation is always asked first, before any printing.
            QStringList expected = {"Have you checked that the bank code, next cheque number, bank balance and "
                                    "date choice are correct?"};
            // A printer that failed is said; a print dialog the user
            // cancelled is no failure, and says nothing.
            if (!said.isEmpty()) expected << said << "The cheque could not be printed";
            EXPECT_EQ(prompter_.messages(), expected);
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.isEnabled());
            EXPECT_EQ(list(), before);
            EXPECT_EQ(f.lblTotal()->text(), "2/2");
            EXPECT_EQ(f.edtNextchqno()->text(), "000101");
            EXPECT_EQ(scalar("select count(*) from cwlog").toInt(), 0);
            EXPECT_EQ(scalar("select count(*) from cwchq where used").toInt(), 0);
            EXPECT_EQ(scalar("select addref from gltran where tranno='PV0001'").toString(), "");
        }
        prompter_.clear();
        prompter_.answer(ui::Button::Yes);
        f.cmdOKClick();
        // Two failed attempts plus one dialog for each of the two cheques gives 4.
        EXPECT_EQ(dialogs.size(), 4);  // one dialog per cheque
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(list(), QStringList({"Ali Bakar|80|MBB 000101", "Manual Payee|25|MBB 000102"}));
        EXPECT_EQ(scalar("select group_concat(chqno, ',') from (select chqno from cwlog order by record)").toString(),
                  "MBB 000101,MBB 000102");
        EXPECT_EQ(scalar("select count(*) from cwchq where used").toInt(), 2);
        EXPECT_EQ(scalar("select addref from gltran where tranno='PV0001'").toString(), "MBB 000101");
        QFile file(pdf);
        // The file must start with the PDF signature to show the cheques really printed.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-");
        checked = true;
        // Closing the window ends f.exec so the test can finish.
        f.reject();
    });
    f.exec();
    // Puts the default print dialog back for later tests.
    report::setPrintDialog({});
    // Shows the queued checks actually ran inside exec.
    EXPECT_TRUE(checked);
}

TEST_F(ChequeForms, ManualEntryChecksAndChange)
{
    QList<ChequeRow> rows;
    // The manual-entry window edits this list. -1 means adding a new row, and 7 is the bank record
    // each new row takes.
    TfrmManchq::target = {&rows, -1, 7};
    {
        TfrmManchq m(TfrmManchq::AddCode);
        EXPECT_EQ(m.windowTitle(), "Adding Manual Transactions To Write Cheques (Count: 0)");
        EXPECT_EQ(m.edtPayee()->text(), "Some Payee");
        // The payee is kept only in the cheque log: the box takes no more.
        EXPECT_EQ(m.edtPayee()->maxLength(), 50);
        EXPECT_EQ(m.datDate()->date(), ProgramDate);
        // The form says what a manual cheque records and posts.
        auto* note = m.findChild<QLabel*>("lblNote");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().startsWith("A manual cheque posts nothing"));
        testsupport::saveShot(&m, "manchq.png");
        // Inputs the save must refuse, each with the last message expected.
        struct Case {
            const char* payee;
            double amount;
            const char* error;
        } cases[] = {{"", 10, "Field cannot be blank"}, {"Ali", 0, "Amount must be more than zero"},
                     {"Ali", -5, "Amount must be more than zero"}};
        for (const Case& c : cases) {
            m.edtPayee()->setText(c.payee);
            m.edtAmount()->setValue(c.amount);
            EXPECT_FALSE(m.cmdSaveClick());
            EXPECT_EQ(prompter_.messages().last(), c.error);
        }
        // With the GST lock on, the cleared date is refused against the 31/03/2024 lock date.
        // Turning the lock off lets the same entry save.
        Settings[slot::GstLockOn] = true;
        Settings[slot::GstLockDate] = QDate(2024, 3, 31);
        m.edtPayee()->setText("Ali");
        m.edtAmount()->setValue(25);
        m.datDate()->clear();
        EXPECT_FALSE(m.cmdSaveClick());
        EXPECT_EQ(prompter_.messages().last(), "Date must be after the last GST ending tax period of 31/03/2024");
        Settings[slot::GstLockOn] = false;
        EXPECT_TRUE(m.cmdSaveClick());
        EXPECT_EQ(m.windowTitle(), "Adding Manual Transactions To Write Cheques (Count: 1)");
        // Leaving with a changed pending row asks first: No stays, Yes drops
        // the pending row.
        m.show();
        m.edtPayee()->setText("Changed");
        prompter_.answer(ui::Button::No);
        m.reject();
        EXPECT_EQ(prompter_.messages().last(),
                  "One or more fields have been updated. Are you sure you want to discard these changes?");
        EXPECT_TRUE(m.isVisible());
        prompter_.answer(ui::Button::Yes);
        m.reject();
        EXPECT_FALSE(m.isVisible());
    }
    // The discarded "Changed" edit never reached the list, so only the saved Ali row is there.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).payee, "Ali");
    EXPECT_EQ(rows.at(0).credit, 25.0);
    EXPECT_EQ(rows.at(0).cwbankrecno, 7);
    EXPECT_TRUE(rows.at(0).manual && rows.at(0).printchq);

    // Index 0 opens the existing row for change rather than adding one.
    TfrmManchq::target = {&rows, 0, 7};
    TfrmManchq c(TfrmManchq::ChangeCode);
    EXPECT_EQ(c.windowTitle(), "Changing Manual Transactions To Write Cheques");
    EXPECT_EQ(c.edtPayee()->text(), "Ali");
    c.edtAmount()->setValue(30);
    c.chkWrite()->setChecked(false);
    EXPECT_TRUE(c.cmdSaveClick());
    // The target is static, so it is reset before other tests build the window.
    TfrmManchq::target = {};
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).credit, 30.0);
    EXPECT_FALSE(rows.at(0).printchq);
}

}  // namespace

namespace {

TEST_F(ChequeForms, AMissingTemplateClosesTheWindow)
{
    // Without the shipped template, the window cannot find its template and closes itself.
    QFile::remove(DataDir + "/chqbank.rtm");
    TfrmPrnchq f;
    f.show();
    // Lets the window act on being shown before its visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    ASSERT_FALSE(prompter_.messages().isEmpty());
    EXPECT_TRUE(prompter_.messages().last().endsWith(" not found"));
}

}  // namespace
