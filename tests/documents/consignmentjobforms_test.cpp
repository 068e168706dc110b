// The windows of the consignment jobs offscreen: criteria and their checks,
// the confirmation, the window disabled while its job runs on the worker
// and enabled after it, and the messages of the outcome.

#include "core/utils.h"
#include "documents/forms/frmassigncsnc.h"
#include "documents/forms/frmgencsn.h"
#include "documents/forms/frmgetcsncsale.h"
#include "platform/ui/widgets/edits.h"
#include "tests/documents/consignmentfixture.h"
#include "tests/support/shots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// Drives the three consignment job windows offscreen: each test shows a form, sets its criteria
// and confirmation, calls start() and then waitForJob(), and checks the window's enabled state,
// the rows written and the prompts the fixture's prompter recorded. The prompter keeps every
// message from every form shown in one test, so a later check reads index 1 or 2 rather than 0.
// The class adds only sale(), which seeds one consignment sale of debtor d1 with a single one-unit
// line of stkB from csn1, its gross and total both equal to the unit price.
class ConsignmentJobFormsTest : public ConsignmentFixture {
protected:
    void sale(const char* tranno, double unitp)
    {
        const int rec = ins("csnsale", {{"arprecno", d1}, {"date", QDate(2026, 3, 2)}, {"tranno", tranno}});
        ins("csnsale2", {{"salerecno", rec}, {"stkrecno", stkB}, {"csnrecno", csn1}, {"qty", 1.0}, {"unitp", unitp},
                         {"grossamt", unitp}, {"total", unitp}, {"maindesc", "Stock B"}});
    }
};

TEST_F(ConsignmentJobFormsTest, GenerateRunsDisabledAndClosesAfterInvoices)
{
    sale("S1", 10.0);
    TfrmGencsn form;
    form.show();
    testsupport::saveShot(&form, "frmgencsn.png");
    // The starting date opens at 1 March 2026 and the ending date at ProgramDate, so the sale
    // dated 2 March falls inside the default range.
    EXPECT_EQ(form.datDate1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(form.datDate2->date(), ProgramDate);
    EXPECT_EQ(form.cboBatch->currentText(), "DI1 - Invoices");
    // Start stays disabled until the confirmation reads YES; typing lower case "yes" is turned to
    // upper case, and that alone enables it.
    EXPECT_FALSE(form.cmdStart->isEnabled());
    form.edtConfirm->setText("yes");
    EXPECT_EQ(form.edtConfirm->text(), "YES");
    EXPECT_TRUE(form.cmdStart->isEnabled());

    // An invoice date outside the batch's dates keeps Start disabled.
    form.datInvdate->setDate(QDate(2027, 1, 1));
    // The checks run on editingFinished, so the test emits it after each setDate for the mark and
    // the Start state to be worked out again.
    emit form.datInvdate->editingFinished();
    EXPECT_EQ(form.markOf(form.datInvdate), "Invoice date is not within the batch's date range of 01/01/2026 and 31/12/2026");
    EXPECT_FALSE(form.cmdStart->isEnabled());
    // The invoice date goes back inside the batch's 2026 range first, so only the reversed start
    // and end dates below set a mark.
    form.datInvdate->setDate(ProgramDate);
    emit form.datInvdate->editingFinished();
    form.datDate1->setDate(QDate(2026, 4, 1));
    emit form.datDate1->editingFinished();
    EXPECT_EQ(form.markOf(form.datDate1), "Starting date must be earlier than or equal to the ending date");
    form.datDate1->setDate(QDate(2026, 3, 1));
    emit form.datDate1->editingFinished();
    EXPECT_TRUE(form.cmdStart->isEnabled());

    // Criteria that match nothing: the warning, and the confirmation again.
    form.edtCode1->setText("D2");
    form.edtCode2->setText("D2");
    // D2 to D2 matches no sale of d1, so the job ends with a warning rather than an error and
    // writes no invoice.
    form.start();
    form.waitForJob();
    EXPECT_EQ(prompter_.messages().value(0), "There are no un-invoiced consignment sales that match the criteria you selected");
    EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Warning);
    EXPECT_TRUE(form.isEnabled());
    // The confirmation is cleared after the run, so another start needs YES typed again, as done
    // below before the second run.
    EXPECT_EQ(form.edtConfirm->text(), "");
    EXPECT_EQ(count("sales"), 0);

    form.edtCode1->setText("");
    form.edtCode2->setText("");
    form.edtConfirm->setText("YES");
    form.start();
    // Checked between start() and waitForJob(): the whole window, inputs and buttons alike, is
    // disabled while the worker holds the job.
    EXPECT_FALSE(form.isEnabled());  // inputs and buttons while the worker runs
    form.waitForJob();
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(prompter_.messages().value(1), "1 invoice generated");
    EXPECT_EQ(count("sales"), 1);
    // Only a run that generated invoices closes the window with Accepted; the warning run above
    // left it open.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ConsignmentJobFormsTest, AFailedGenerationLeavesTheWindowOpenAndEnabled)
{
    sale("S1", 10.0);
    // The trigger aborts every salesdet insert, so generation fails at its first invoice line and
    // every row written before it is rolled back.
    native("create trigger fails before insert on salesdet begin select raise(abort, 'forced'); end");
    TfrmGencsn form;
    form.show();
    form.edtConfirm->setText("YES");
    form.start();
    form.waitForJob();
    EXPECT_TRUE(form.isEnabled());
    // Unlike a successful run, the failed one leaves the window shown and enabled, with its
    // confirmation cleared for another try.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter_.messages().value(0), "The invoices could not be generated at this time. Please try again later.");
    EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(form.edtConfirm->text(), "");
    EXPECT_EQ(count("sales"), 0);
}

TEST_F(ConsignmentJobFormsTest, ExtractAndAssignCloseWhateverTheOutcome)
{
    // A company invoice of three units of stkX on 1 February gives the extraction a line to
    // allocate over the fixture's open receipts.
    const int inv = ins("sales", {{"invno", "INVA"}, {"date", QDate(2026, 2, 1)}, {"arprecno", d1}});
    ins("salesdet", {{"salerecno", inv}, {"stkrecno", stkX}, {"qty", 3.0}, {"maindesc", "Stock X"}});
    {
        TfrmGetcsncsale form;
        form.show();
        testsupport::saveShot(&form, "frmgetcsncsale.png");
        EXPECT_EQ(form.datDocdate->date(), ProgramDate);
        // This window has no confirmation field, so start() runs the extraction at once; the
        // window is disabled until waitForJob() returns.
        form.start();
        EXPECT_FALSE(form.isEnabled());
        form.waitForJob();
        EXPECT_EQ(prompter_.messages().value(0), "1 Record Added Successfully");
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        TfrmAssigncsnc form;
        form.show();
        testsupport::saveShot(&form, "frmassigncsnc.png");
        // The numbering window opens with the CSNCS prefix and the next number 1, and Start waits
        // for YES as in the invoice window.
        EXPECT_EQ(form.edtPrefix->text(), "CSNCS");
        EXPECT_EQ(form.edtNextno->text(), "1");
        EXPECT_FALSE(form.cmdStart->isEnabled());
        form.edtConfirm->setText("YES");
        form.start();
        form.waitForJob();
        EXPECT_EQ(prompter_.messages().value(1), "1 Record Assigned Successfully");
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The prefix and the number padded to five digits form the tranno: CSNCS plus 00001.
    EXPECT_EQ(scalar("select tranno from csncsal").toString(), "CSNCS00001");
    {
        // Nothing to extract: the error, and the window closes all the same.
        TfrmGetcsncsale form;
        form.show();
        form.start();
        form.waitForJob();
        // INVA was taken up by the numbering above, so the second extraction finds no invoice; the
        // prompt is an Error, yet the window still closes with Accepted.
        EXPECT_EQ(prompter_.messages().value(2), "No sales invoices found with stock items sold from consignments received");
        EXPECT_EQ(prompter_.records().value(2).message.kind, ui::MessageKind::Error);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
}
