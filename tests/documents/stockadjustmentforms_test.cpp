// The stock adjustment windows offscreen: the new header, the number rules,
// the line form's types and checks, the line limit, and saves through the
// window with their messages.

#include "documents/forms/frmrctdet.h"
#include "documents/forms/frmrctdet2.h"
#include "documents/stockadjustments.h"
#include "tests/support/companyfixture.h"
#include "tests/support/figuresshown.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"
#include "tests/support/storedsaves.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class StockAdjustmentFormTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // With prefix SA, next number 1 and a pad of 5, the first drawn number is "SA00001";
        // automatic assignment stays off unless a test turns it on.
        sql("insert into prefer (saprefix, nextsano, salpad, entrydate1, entrydate2, autoassignonly) "
            "values ('SA', 1, 5, '2023-01-01', '2024-12-31', False)");
        sql("insert into mnpsmain (name, realname) values ('ADMIN', 'Admin')");
        // Saves record the user in the user log, so the current user must be a stored one.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        // A new adjustment opens on this program date, 2024-05-15.
        ProgramDate = QDate(2024, 5, 15);
        Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
        Settings[slot::BatchRecNo] = 1;
        Settings[slot::LogUser] = true;
        Settings[slot::BatchDateFrom] = QDate(2023, 1, 1);
        Settings[slot::BatchDateTo] = QDate(2024, 12, 31);
        // W100 starts with 10 on hand and has a bar code that the line form tests look up; B200
        // starts with 5.
        sql("insert into stokdat (code, name, ums, barcode, qtyonhand) values ('W100', 'Widget', 'PC', '9555000000017', 10)");
        sql("insert into stokdat (code, name, ums, qtyonhand) values ('B200', 'Bolt', 'BOX', 5)");
        widget = scalar("select record from stokdat where code='W100'").toInt();
        // The stock list is opened so a new line can start on its current item.
        dtaQry3->qryStokdat.open();
        ui::setAccessCheck([](int) { return true; });
        // The line form opened by the entry form's buttons is scripted by each test.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (lineForm_ && r.formClass == "TfrmRctdet2") {
                // The line form edits the entry form's own line rows, so it cannot be built
                // without an entry form.
                if (!entry_) {
                    ADD_FAILURE() << "no entry form to hand the line form its lines";
                    return ui::ModalCancel;
                }
                // Because the line form shares entry_'s rows, lines saved in it appear in the
                // entry form at once.
                TfrmRctdet2 det(r.tag.value_or(0), entry_->lineRows());
                det.show();
                lineForm_(det);
                return det.result();
            }
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        // The hook and access check are cleared so no later test runs lambdas that captured this
        // fixture.
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        dtaQry3->qryStokdat.close();
        CompanyFixture::TearDown();
    }

    // Adds one line through the line form: code, type, quantity, unit price.
    void addLine(TfrmRctdet& form, const QString& code, QRadioButton* TfrmRctdet2::*type, double qty, double unit = 0)
    {
        // The hook hands the line form this form's lines, so entry_ must point here before Add is
        // clicked.
        entry_ = &form;
        // The script captures the arguments by reference, which holds only because the click below
        // runs the line form before returning.
        lineForm_ = [&](TfrmRctdet2& det) {
            det.edtInvno->setText(code);
            (det.*type)->click();
            det.edtInvamt->setValue(qty);
            det.edtDiscamt->setValue(unit);
            // A failed assertion here leaves only the script, and its message carries the code
            // box's tooltip.
            ASSERT_TRUE(det.save()) << det.edtInvno->toolTip().toStdString();
            // A saved line leaves the form open for the next one, so it is closed here after this
            // one line.
            det.reject();
        };
        form.cmdAdd->click();
        // The script is dropped so later clicks do not run it with references to this call's
        // arguments.
        lineForm_ = nullptr;
    }
    double onHand(const char* code)
    {
        return scalar("select qtyonhand from stokdat where code=:c", {{"c", QString::fromLatin1(code)}}).toDouble();
    }
    void openList()
    {
        // The list is reopened over batches 1 to 99999 so the change and display forms find the
        // batch 1 adjustments.
        db::Query& q = dtaQry3->qryStokadj;
        q.close();
        q.paramByName("nBatchrecno1").setAsInteger(1);
        q.paramByName("nBatchrecno2").setAsInteger(99999);
        q.open();
    }

    int widget = 0;
    QStringList opened_;
    std::function<void(TfrmRctdet2&)> lineForm_;
    TfrmRctdet* entry_ = nullptr;  // the entry form whose line form is opened
};

TEST_F(StockAdjustmentFormTest, ANewAdjustmentHasItsDefaultsAndCannotBeSavedWithoutLines)
{
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    form.show();
    // The count in the caption is the number of the adjustment being added in this window, so a
    // fresh window shows 1.
    EXPECT_EQ(form.windowTitle(), "Adding Stock Adjustment Data (Count: 1)");
    EXPECT_EQ(form.edtTranno->text(), "*Change Me*");
    EXPECT_EQ(form.edtArpcode->text(), "Some adjustment");
    EXPECT_EQ(form.datDate->date(), QDate(2024, 5, 15));
    EXPECT_TRUE(form.lblAuto->isHidden());
    EXPECT_TRUE(!form.lblDiff->isHidden());
    // With no lines the warning shows and OK stays disabled, so a lineless adjustment cannot be
    // saved.
    EXPECT_EQ(form.lblDiff->text(), "There are no item details with amounts");
    EXPECT_FALSE(form.cmdOK->isEnabled());
    EXPECT_EQ(form.lblCount->text(), "0 items");

    // An adjustment numbered "*Change Me*" exists: the number opens marked.
    sql("insert into stokadj (tranno, date, batchrecno) values ('*Change Me*', '2024-05-01', 1)");
    // This form is never shown; the number is already checked and marked as a duplicate when it
    // opens.
    TfrmRctdet second(stockadj::AddCode);
    EXPECT_TRUE(second.isMarked(second.edtTranno));
    EXPECT_EQ(second.edtTranno->toolTip(), "Duplicate stock adjustment number found");
    // An empty description is accepted while adding.
    second.edtArpcode->clear();
    // A blank description passes while adding but fails while changing, as the change test shows.
    EXPECT_TRUE(second.checkField(second.edtArpcode));
}

TEST_F(StockAdjustmentFormTest, AutoAssignedNumberIsDrawnBySaveAndTheFormStartsTheNext)
{
    sql("update prefer set autoassignonly=True");
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    form.show();
    // With numbers assigned automatically the box stays empty and disabled until the save draws a
    // number.
    EXPECT_TRUE(form.edtTranno->text().isEmpty());
    EXPECT_FALSE(form.edtTranno->isEnabled());
    EXPECT_TRUE(form.lblAuto->isVisible());
    EXPECT_EQ(form.lblAuto->text(), "*AA*");

    form.datDate->setDate(QDate(2024, 5, 10));
    addLine(form, "W100", &TfrmRctdet2::rdbIsincqty, 3, 2.5);
    EXPECT_FALSE(!form.lblDiff->isHidden());
    EXPECT_EQ(form.lblCount->text(), "1 item");
    ASSERT_TRUE(form.cmdOK->isEnabled());
    // An increase of 3 at 2.50 gives a net amount of 3 x 2.5 = 7.50.
    EXPECT_EQ(form.lineRows().fieldByName("netamt").asFloat(), 7.50);
    EXPECT_TRUE(FieldsChanged);

    ASSERT_TRUE(form.save()) << form.datDate->toolTip().toStdString();
    EXPECT_EQ(prompter_.messages().value(0), "Stock Adjustment number successfully assigned");
    // The drawn number is prefix SA with number 1 padded to five digits.
    EXPECT_EQ(scalar("select tranno from stokadj").toString(), "SA00001");
    EXPECT_EQ(scalar("select module from userlog").toString(), "Adding Stock Adjustment Data (Count: 1)");
    // The increase of 3 raises W100 from 10 to 13.
    EXPECT_EQ(onHand("W100"), 13);
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    // Ready for the next one: same date, no lines, the count one higher.
    EXPECT_EQ(form.windowTitle(), "Adding Stock Adjustment Data (Count: 2)");
    // The next adjustment keeps the date chosen for this one, 2024-05-10, not the program date.
    EXPECT_EQ(form.datDate->date(), QDate(2024, 5, 10));
    EXPECT_TRUE(form.edtTranno->text().isEmpty());
    EXPECT_TRUE(form.lineRows().isEmpty());
    EXPECT_FALSE(form.cmdOK->isEnabled());
}

// The lines' quantities, unit amounts and totals of 1 @ 8.99 and 1,000,000 @
// 1,234.56 show whole in the grid at the window's own size and maximized at
// 1366 x 768: no column of figures runs past the grid's edge.
TEST_F(StockAdjustmentFormTest, TheLinesFiguresShowWithoutScrolling)
{
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    form.show();
    addLine(form, "W100", &TfrmRctdet2::rdbIsincqty, 1, 8.99);
    addLine(form, "B200", &TfrmRctdet2::rdbIsincqty, 1000000, 1234.56);
    ASSERT_EQ(form.lineRows().recordCount(), 2);
    // Any cut column would be named in the joined string, so an empty string means every figure
    // shows whole.
    EXPECT_EQ(testsupport::figureColumnsCutAtBothSizes(&form).join("; ").toStdString(), "");
    testsupport::saveShot(&form, "frmrctdet_1366.png");
    // The lines are never saved, and clearing the changed flag leaves the form with no pending
    // changes when it is destroyed.
    form.setFieldsChanged(false);
}

TEST_F(StockAdjustmentFormTest, AFailedSaveWarnsWithItsCauseAndLeavesTheNumberBoxEmpty)
{
    testsupport::DiagnosticsLog log(DataDir);
    sql("update prefer set autoassignonly=True");
    // Every stock movement insert aborts, so the save fails after its number has been drawn.
    native("CREATE TRIGGER failmove BEFORE INSERT ON stokmove BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    form.show();
    // A decrease needs no unit price, so this line is added without one.
    addLine(form, "W100", &TfrmRctdet2::rdbIsdecqty, 2);
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages().value(0),
              "This transaction could not be saved at this time. Please try again later.\nforced failure");
    EXPECT_EQ(log.entries(), 1);
    EXPECT_TRUE(log.text().contains("SaveStockAdjustment"));
    EXPECT_TRUE(form.edtTranno->text().isEmpty());
    // The failed save leaves the next number at 1, writes no user log and leaves W100 at 10:
    // nothing of it remains.
    EXPECT_EQ(scalar("select nextsano from prefer").toInt(), 1);
    EXPECT_EQ(count("userlog"), 0);
    EXPECT_EQ(onHand("W100"), 10);
    EXPECT_EQ(form.lineRows().recordCount(), 1) << "the form keeps its lines";
}

// Stored, but the folder could not be synced after the commit: said as
// stored, the form goes on to the next adjustment, and Save again neither
// stores it twice nor moves the stock twice.
TEST_F(StockAdjustmentFormTest, AnAdjustmentStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    sql("update prefer set autoassignonly=True");
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    form.show();
    addLine(form, "W100", &TfrmRctdet2::rdbIsincqty, 3, 2.5);
    // The case gives the save, a snapshot of what is stored, the expected snapshot and the
    // expected message; "SA00001 next 2 on hand 13" means one adjustment, one number drawn and one
    // increase of 3 from 10.
    const testsupport::StoredSaveCase c{
        "stock adjustment", [&] { return form.save(); },
        [&] {
            QStringList numbers;
            for (const auto& row : sql("select tranno from stokadj order by record").rows) numbers << row.value(0).toString();
            return numbers.join(',') + QStringLiteral(" next ") + scalar("select nextsano from prefer").toString() +
                   QStringLiteral(" on hand ") + QString::number(onHand("W100"));
        },
        QStringLiteral("SA00001 next 2 on hand 13"), QStringLiteral("Stock Adjustment number successfully assigned")};
    // The stored-save runner returns an empty string when every expectation held.
    EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "");
    EXPECT_EQ(form.windowTitle(), "Adding Stock Adjustment Data (Count: 2)");
}

TEST_F(StockAdjustmentFormTest, LineFormTypesAndChecks)
{
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    // With the stock list on W100 a new line starts with that code.
    dtaQry3->qryStokdat.locate("code", "W100");
    lineForm_ = [&](TfrmRctdet2& det) {
        EXPECT_EQ(det.windowTitle(), "Adding Stock Adjustment Details (Count: 1)");
        // A new line: quantity 1, write-off, no price, the stock list's item.
        EXPECT_EQ(det.edtInvno->text(), "W100");
        EXPECT_EQ(det.edtInvamt->value(), 1.0);
        EXPECT_TRUE(det.rdbIswriteoff->isChecked());
        EXPECT_FALSE(det.edtDiscamt->isEnabled());
        EXPECT_FALSE(det.datExpdate->isEnabled());
        testsupport::saveShot(&det, "frmrctdet2.png");

        // A bar code gives way to its item's code.
        det.edtInvno->setText("9555000000017");
        // Checking a bar code replaces it with its item's code and shows the item's name.
        EXPECT_TRUE(det.checkField(det.edtInvno));
        EXPECT_EQ(det.edtInvno->text(), "W100");
        EXPECT_EQ(det.edtInvdate->text(), "Widget");
        det.edtInvno->setText("NOPE");
        EXPECT_FALSE(det.checkField(det.edtInvno));
        EXPECT_EQ(det.edtInvno->toolTip(), "Stock code is not valid");
        det.edtInvno->setText("W100");
        det.edtInvamt->setValue(0);
        EXPECT_FALSE(det.checkField(det.edtInvamt));
        EXPECT_EQ(det.edtInvamt->toolTip(), "Value must be more than 0");
        EXPECT_FALSE(det.cmdOK->isEnabled());
        det.edtInvamt->setValue(3);
        EXPECT_TRUE(det.checkField(det.edtInvamt));

        // An increase needs a price; turning it into a decrease clears it.
        det.rdbIsincqty->click();
        EXPECT_TRUE(det.edtDiscamt->isEnabled());
        // An increase with a zero unit price is refused with a message when saving.
        EXPECT_FALSE(det.save());
        EXPECT_EQ(prompter_.messages().value(0), "The unit price cannot be zero if the quantity has been increased");
        det.edtDiscamt->setValue(2.5);
        det.datExpdate->setDate(QDate(2025, 1, 31));
        EXPECT_TRUE(det.checkField(det.edtDiscamt));
        // Three at 2.50 gives a total of 7.50.
        EXPECT_EQ(det.edtPaid->value(), 7.50);
        det.rdbIsdecqty->click();
        // Switching to a decrease clears the price, the total and the expiry date.
        EXPECT_EQ(det.edtDiscamt->value(), 0.0);
        EXPECT_EQ(det.edtPaid->value(), 0.0);
        EXPECT_TRUE(det.datExpdate->isBlank());
        det.rdbIsincqty->click();
        det.edtDiscamt->setValue(2.5);
        // A saved line leaves the form open for the next line, keeping the chosen type.
        ASSERT_TRUE(det.save());

        // The next line: empty code marked, the type kept.
        EXPECT_EQ(det.windowTitle(), "Adding Stock Adjustment Details (Count: 2)");
        EXPECT_TRUE(det.edtInvno->text().isEmpty());
        EXPECT_EQ(det.edtInvno->toolTip(), "Field cannot be blank");
        EXPECT_FALSE(det.cmdOK->isEnabled());
        EXPECT_TRUE(det.rdbIsincqty->isChecked());
        det.reject();
    };
    form.cmdAdd->click();
    // Add opened exactly one line form, with the tag shown.
    EXPECT_EQ(opened_, QStringList{"TfrmRctdet2:1001840"});
    db::Query& lines = form.lineRows();
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.fieldByName("code").asString(), "W100");
    EXPECT_EQ(lines.fieldByName("qty").asFloat(), 3.0);
    EXPECT_EQ(lines.fieldByName("netamt").asFloat(), 7.50);
    EXPECT_TRUE(lines.fieldByName("isincqty").asBoolean());

    // Change and delete work on the current line.
    lineForm_ = [&](TfrmRctdet2& det) {
        EXPECT_EQ(det.windowTitle(), "Changing Stock Adjustment Details");
        EXPECT_EQ(det.edtDiscamt->value(), 2.5);
        det.edtInvamt->setValue(4);
        ASSERT_TRUE(det.save());
    };
    form.cmdChange->click();
    // The changed line is 4 x 2.50 = 10.00.
    EXPECT_EQ(lines.fieldByName("netamt").asFloat(), 10.00);
    // Delete asks first; the prepared Yes confirms it.
    prompter_.answer(ui::Button::Yes);
    form.cmdDelete->click();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(!form.lblDiff->isHidden());
}

TEST_F(StockAdjustmentFormTest, AFirstLineOnANonStockItemStartsOnTheFirstStockedItem)
{
    sql("insert into stokdat (code, name, nonstock) values ('!NS', 'Non-stock', True)");
    dtaQry3->qryStokdat.close();
    dtaQry3->qryStokdat.open();
    // The non-stock item sorts first in the stock list, ahead of B200 and W100.
    ASSERT_EQ(dtaQry3->qryStokdat.fieldByName("code").asString(), "!NS");
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    QString first;
    lineForm_ = [&](TfrmRctdet2& det) {
        first = det.edtInvno->text();
        det.reject();
    };
    form.cmdAdd->click();
    // The line starts on B200, the first item after it that is not non-stock.
    EXPECT_EQ(first, "B200");
    lineForm_ = nullptr;
}

TEST_F(StockAdjustmentFormTest, TheLineLimitIs200)
{
    TfrmRctdet form(stockadj::AddCode);
    entry_ = &form;
    db::Query& lines = form.lineRows();
    // 199 lines are appended straight to the line rows, leaving room for exactly one more through
    // the line form.
    for (int i = 0; i < 199; ++i) {
        lines.append();
        lines.fieldByName("stkrecno").setAsInteger(widget);
        lines.fieldByName("qty").setAsFloat(1);
        lines.fieldByName("iswriteoff").setAsBoolean(true);
        lines.post();
    }
    bool closed = false;
    lineForm_ = [&](TfrmRctdet2& det) {
        det.edtInvno->setText("B200");
        ASSERT_TRUE(det.save());
        // Saving the 200th line closes the line form, which the script notes while it still runs.
        closed = !det.isVisible();
    };
    form.cmdAdd->click();
    EXPECT_TRUE(closed) << "the 200th line closes the line form";
    EXPECT_EQ(prompter_.messages().value(0),
              "The maximum number of 200 body lines has been reached. This addition module will now close.");
    EXPECT_EQ(lines.recordCount(), 200);
    opened_.clear();
    // At the limit Add refuses with a message and opens no line form.
    form.cmdAdd->click();
    EXPECT_EQ(prompter_.messages().value(1), "The maximum number of body lines is 200");
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(StockAdjustmentFormTest, ChangingOpensTheListedDocumentAndClosesAfterSave)
{
    StockAdjustmentHeader h;
    h.date = QDate(2024, 5, 1);
    h.tranno = "ADJ-7";
    h.desc = "Count";
    h.batchrecno = 1;
    StockAdjustmentLine l;
    l.stkrecno = widget;
    l.qty = 2;
    l.isdecqty = true;
    // Stored directly as a decrease of 2, this adjustment leaves W100 at 8.
    const StockAdjustmentSaveResult saved = SaveStockAdjustment(h, {l}, true, "m");
    ASSERT_TRUE(saved.saved);
    // The locked and printed flags give the status text checked below.
    sql("update stokadj set locked=True, printed=True where record=:r", {{"r", saved.record}});
    openList();

    TfrmRctdet form(stockadj::ChangeCode);
    entry_ = &form;
    form.show();
    testsupport::saveShot(&form, "frmrctdet.png");
    EXPECT_EQ(form.windowTitle(), "Changing Stock Adjustment Data");
    EXPECT_EQ(form.edtTranno->text(), "ADJ-7");
    EXPECT_FALSE(form.isMarked(form.edtTranno)) << "its own number is no duplicate";
    EXPECT_EQ(form.lblStatus->text(), " Status: Lck  | Prn ");
    EXPECT_EQ(form.lineRows().recordCount(), 1);
    form.edtArpcode->clear();
    // While changing, a blank description is refused.
    EXPECT_FALSE(form.checkField(form.edtArpcode));
    EXPECT_EQ(form.edtArpcode->toolTip(), "Field cannot be blank");
    form.edtArpcode->setText("Recount");
    ASSERT_TRUE(form.save());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(scalar("select \"desc\" from stokadj").toString(), "Recount");
    // The save takes back the earlier decrease of 2 before posting it again, so W100 stays at 8
    // instead of falling to 6.
    EXPECT_EQ(onHand("W100"), 8) << "the earlier movement was taken back first";
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "CHANGE");

    // Displaying pages through the list; from the drill-down the caption names the batch.
    h.tranno = "ADJ-8";
    h.date = QDate(2024, 5, 3);
    // The second adjustment holds the same line twice, so it lists 2 items.
    ASSERT_TRUE(SaveStockAdjustment(h, {l, l}, true, "m").saved);
    openList();
    // In drill-down mode the caption names the batch given in BatchId.
    Settings[slot::ModeWord] = QString("DRILLDOWN");
    Settings[slot::BatchId] = QString("1");
    TfrmRctdet shown(stockadj::DisplayCode);
    shown.show();
    EXPECT_EQ(shown.windowTitle(), "Displaying Stock Adjustment Data (Batch ID: 1)");
    EXPECT_FALSE(shown.cmdOK->isVisible());
    EXPECT_EQ(shown.cmdCancel->text(), "Close");
    EXPECT_TRUE(shown.cmdAdd->isHidden());
    EXPECT_EQ(shown.edtTranno->text(), "ADJ-7");
    // The navigator moves through the list opened above, from ADJ-7 to ADJ-8.
    shown.dbNav->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(shown.edtTranno->text(), "ADJ-8");
    EXPECT_EQ(shown.lblCount->text(), "2 items");
    EXPECT_TRUE(shown.lblStatus->isHidden());
}

}  // namespace
