// The opening stock a stock bring-forward wrote, retouched in the opening
// stock windows. The books are made through the program's saves (purchase
// and sales invoices, the opening stock window) and brought forward at
// 30/06/2024: each item's quantity comes forward with its value at the date,
// which its unit amount, rounded to the cent, does not give back (24 worth
// 262.00 at 10.92; 7 worth 74.00 at 10.57), and stock below zero may be
// worth more than nothing (-1 worth 25.00 at -25.00). Such a row given a new
// description or an expiry date keeps its figures to the cent, in the list,
// in `stokob` and in its opening movement; what the user types is checked
// and valued as ever; and a date the bring-forward shut is refused with
// advice worded for an opening balance, shown whole.

#include "tests/documents/docfixture.h"

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "maintenance/yearend.h"
#include "masters/forms/frmstkob.h"
#include "masters/forms/frmstkobdet.h"
#include "platform/db/query.h"
#include "platform/db/database.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/savenotice.h"
#include "services/batchrules.h"
#include "services/postingplan.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QDate kClose(2024, 6, 30);

class BroughtForwardOpening : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // The advice the program gives every form for a refused date.
        ui::DetailForm::setMarkAdvice(EntryDateAdvice);
        options.databaseName = QStringLiteral("MyData");
        const int below = stock("BELOW", 40.00);
        stock("ISSUED", 40.00);
        const int weighed = stock("WEIGHED", 40.00);
        sql("update stokdat set qtyonhand=0");
        // ITEM1: 20 at 10.00 and 4 at 15.50, 24 worth 262.00; ITEM2: 5 at
        // 10.00 and 2 at 12.00, 7 worth 74.00; WEIGHED: 2.3456 at 10.00.
        buy({line(item1, 20, 10.00, 0, PUR), line(item2, 5, 10.00, 0, PUR), line(weighed, 2.3456, 10.00, 0, PUR)},
            QDate(2024, 4, 2));
        buy({line(item1, 4, 15.50, 0, PUR), line(item2, 2, 12.00, 0, PUR)}, QDate(2024, 4, 10));
        // BELOW: two sold before any was bought, then one bought at 25.00:
        // -1 worth 25.00 comes forward at the 25.00 its next issue would
        // have cost.
        DocumentSaveRequest sale = request(DocKind::SalesInvoice, "D001", {line(below, 2, 40.00, 0)});
        sale.header.date = QDate(2024, 4, 15);
        saveDocument(sale);
        buy({line(below, 1, 25.00, 0, PUR)}, QDate(2024, 5, 2));
        // ISSUED: one issued at 25.00 as opening stock, through its window.
        ProgramDate = QDate(2024, 4, 1);
        {
            TfrmStkob list;
            list.show();
            TfrmStkobdet det(mod::AddOpeningStockBalances);
            det.show();
            det.edtCode->setText("ISSUED");
            det.edtQty->setValue(-1);
            det.edtUnitamt->setValue(25);
            ASSERT_TRUE(det.save()) << det.saveNotice().toStdString();
            det.reject();
            ASSERT_TRUE(list.saveClick());
        }
        ui::SyncJobRunner runner;
        ASSERT_TRUE(
            runner.run(options, [](ui::JobReport& r) { StockBringForwardJob(r, kClose, "Bring Forward Stock Ledger"); })
                .committed());
        ProgramDate = QDate(2024, 7, 15);
        prompter_.clear();
    }

    void TearDown() override
    {
        ui::DetailForm::setMarkAdvice({});
        DocFixture::TearDown();
    }

    void saveDocument(DocumentSaveRequest& r)
    {
        totals(r);
        const DocumentSaveResult res = SaveDocument(r);
        ASSERT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
    }
    void buy(const QVector<DocLine>& lines, const QDate& date)
    {
        DocumentSaveRequest r = request(DocKind::ApInvoice, "C001", lines, "PI-" + date.toString("MMdd"));
        r.header.date = date;
        saveDocument(r);
    }

    int item(const QString& code) { return scalar("select record from stokdat where code=:c", {{"c", code}}).toInt(); }

    // An item's opening row and its opening movement as stored: quantity,
    // unit amount and amount; the movement (STOB, an opening one) carries
    // its quantity without sign, "in" or "out" for its way, and an issue's
    // amount negated.
    std::string figures(const QString& code)
    {
        const auto n = [](const QVariant& v, int d) { return QString::number(v.toDouble(), 'f', d); };
        QStringList out;
        for (const db::Row& r :
             sql("select qty, unitamt, netamt from stokob where stkrecno=:i", {{"i", item(code)}}).rows)
            out << QStringLiteral("%1 %2 %3").arg(n(r[0], 4), n(r[1], 4), n(r[2], 2));
        for (const db::Row& r :
             sql("select qty, unitamt, netamt, isin, trantype from stokmove where ob and stkrecno=:i",
                 {{"i", item(code)}})
                 .rows)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(n(r[0], 4), n(r[1], 4), n(r[2], 2), r[3].toBool() ? "in" : "out", r[4].toString());
        return out.join(" | ").toStdString();
    }
    // What the row and its movement say: "description expiry" each.
    QString said(const QString& code)
    {
        QStringList out;
        for (const char* from : {"stokob where", "stokmove where ob and"}) {
            for (const db::Row& r :
                 sql(QStringLiteral("select \"desc\", expdate from %1 stkrecno=:i").arg(QLatin1String(from)),
                     {{"i", item(code)}})
                     .rows)
                out << r[0].toString() + " " + r[1].toDate().toString(Qt::ISODate);
        }
        return out.join(" | ");
    }
    // The amount of the item's row as the list window holds it.
    double listedNet(const QString& code)
    {
        EXPECT_TRUE(dtaQry3->qryStokob.locate("stkrecno", item(code)));
        return dtaQry3->qryStokob.fieldByName(QStringLiteral("netamt")).asFloat();
    }

    // Opens the item's row in Change, as the list window does.
    void openToChange(TfrmStkob& list, const QString& code, std::unique_ptr<TfrmStkobdet>& det)
    {
        list.show();
        ASSERT_TRUE(dtaQry3->qryStokob.locate("stkrecno", item(code)));
        det = std::make_unique<TfrmStkobdet>(mod::ChangeOpeningStockBalances);
        ASSERT_TRUE(testsupport::showActive(det.get()));
    }

    ui::JobOptions options;
};

// From the first box to Box with Tab, as a user passing every box.
void tabTo(TfrmStkobdet& det, QWidget* box)
{
    det.edtCode->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && QApplication::focusWidget() != box; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box);
}

// A brought-forward row given a new description, or an expiry date, keeps
// its quantity, unit amount and amount to the cent, below zero too, and so
// does its opening movement; the quantity on hand stays.
TEST_F(BroughtForwardOpening, RetouchingARowKeepsItsFigures)
{
    const QDate expiry(2024, 12, 31);
    struct BroughtForward {
        QString code;
        double net;
        std::string figures;  // as brought forward, and as they are to stay
    };
    const BroughtForward rows[] = {
        {"ITEM1", 262.00, "24.0000 10.9200 262.00 | 24.0000 10.9200 262.00 in STOB"},
        {"ITEM2", 74.00, "7.0000 10.5700 74.00 | 7.0000 10.5700 74.00 in STOB"},
        {"WEIGHED", 23.46, "2.3456 10.0000 23.46 | 2.3456 10.0000 23.46 in STOB"},
        {"BELOW", 25.00, "-1.0000 25.0000 25.00 | 1.0000 25.0000 -25.00 out STOB"},
        {"ISSUED", -25.00, "-1.0000 25.0000 -25.00 | 1.0000 25.0000 25.00 out STOB"},
    };
    for (const BroughtForward& c : rows) {
        // A new description typed, then an expiry date typed after Tab
        // through every box.
        for (const bool newDescription : {true, false}) {
            SCOPED_TRACE(c.code.toStdString() + (newDescription ? ", a new description" : ", an expiry date"));
            // The first retouch left the row changed: the second would
            // prove nothing.
            if (figures(c.code) != c.figures) {
                ADD_FAILURE() << "not as brought forward: " << figures(c.code);
                continue;
            }
            // What the row said before, but for the box typed into.
            const QString stayed = said(c.code).section(" | ", 0, 0);
            const QString kept = newDescription ? "Counted 30/06/2024 " + stayed.section(' ', -1)
                                                : stayed.section(' ', 0, -2) + " " + expiry.toString(Qt::ISODate);
            const double onHandBefore = onHand(item(c.code));
            {
                TfrmStkob list;
                std::unique_ptr<TfrmStkobdet> det;
                openToChange(list, c.code, det);
                ASSERT_TRUE(det->cmdOK->isEnabled()) << det->saveNotice().toStdString();
                if (newDescription) {
                    testsupport::typeAndTab(det->edtDesc, "Counted 30/06/2024");
                } else {
                    tabTo(*det, det->datExpdate);
                    testsupport::typeAndTab(det->datExpdate, expiry.toString("dd/MM/yyyy"));
                }
                ASSERT_TRUE(det->cmdOK->isEnabled()) << det->saveNotice().toStdString();
                ASSERT_TRUE(det->save());
                EXPECT_EQ(listedNet(c.code), c.net);
                ASSERT_TRUE(list.saveClick()) << prompter_.messages().join('\n').toStdString();
            }
            EXPECT_EQ(figures(c.code), c.figures);
            EXPECT_EQ(said(c.code).toStdString(), (kept + " | " + kept).toStdString());
            EXPECT_EQ(onHand(item(c.code)), onHandBefore);
        }
    }
}

// The net amount follows what the user types into the quantity or the unit
// amount, and the movement follows the row.
TEST_F(BroughtForwardOpening, ATypedQuantityOrUnitAmountRevaluesTheRow)
{
    struct Case {
        const char* what;
        QString code;
        bool quantity;  // else the unit amount
        const char* typed;
        double net;
        std::string figures;
    };
    const Case cases[] = {
        {"25 at 10.92", "ITEM1", true, "25", 273.00, "25.0000 10.9200 273.00 | 25.0000 10.9200 273.00 in STOB"},
        {"7 at 11.00", "ITEM2", false, "11", 77.00, "7.0000 11.0000 77.00 | 7.0000 11.0000 77.00 in STOB"},
        {"-2 at 25.00", "BELOW", true, "-2", -50.00, "-2.0000 25.0000 -50.00 | 2.0000 25.0000 50.00 out STOB"},
        {"-1 at 30.00", "ISSUED", false, "30", -30.00, "-1.0000 30.0000 -30.00 | 1.0000 30.0000 30.00 out STOB"},
        {"2.5 at 10.00", "WEIGHED", true, "2.5", 25.00, "2.5000 10.0000 25.00 | 2.5000 10.0000 25.00 in STOB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TfrmStkob list;
            std::unique_ptr<TfrmStkobdet> det;
            openToChange(list, c.code, det);
            testsupport::typeAndTab(c.quantity ? det->edtQty : det->edtUnitamt, c.typed);
            EXPECT_EQ(det->edtNetamt->value(), c.net);
            ASSERT_TRUE(det->save()) << det->saveNotice().toStdString();
            ASSERT_TRUE(list.saveClick());
        }
        EXPECT_EQ(figures(c.code), c.figures);
    }
}

// A negative unit amount the user types is refused, on a row below zero
// too; the one the row came with is not typed.
TEST_F(BroughtForwardOpening, ATypedNegativeUnitAmountIsRefused)
{
    struct Case {
        const char* what;
        QString code;
        const char* typed;
    };
    const Case cases[] = {
        {"24 at 10.92", "ITEM1", "-10.92"},
        {"-1 at 25.00, worth 25.00", "BELOW", "-30"},
        {"-1 at 25.00", "ISSUED", "-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = figures(c.code);
        TfrmStkob list;
        std::unique_ptr<TfrmStkobdet> det;
        openToChange(list, c.code, det);
        testsupport::typeAndTab(det->edtUnitamt, c.typed);
        EXPECT_EQ(det->edtUnitamt->toolTip(), "Value cannot be negative");
        EXPECT_FALSE(det->cmdOK->isEnabled());
        EXPECT_FALSE(det->save());
        det->reject();
        EXPECT_EQ(figures(c.code), before);
    }
    // Adding, a negative unit amount is refused as ever.
    TfrmStkob list;
    list.show();
    TfrmStkobdet det(mod::AddOpeningStockBalances);
    ASSERT_TRUE(testsupport::showActive(&det));
    testsupport::typeAndTab(det.edtUnitamt, "-25");
    EXPECT_EQ(det.edtUnitamt->toolTip(), "Value cannot be negative");
    EXPECT_FALSE(det.cmdOK->isEnabled());
    det.reject();
}

// A row dated into the period a closing shut is refused; the line under the
// window says why and what to do, whole, in the words of an opening balance
// where the stock bring-forward shut it, while a document keeps its own.
TEST_F(BroughtForwardOpening, ADateOfTheShutPeriodIsRefusedWithAdviceShownWhole)
{
    const QString reason = QStringLiteral("Date cannot be earlier than 01/07/2024");
    const QString broughtForward = QStringLiteral(
        "Stock movements up to that day were brought forward into opening balances (SLedger > Bring Forward Ledger): ");
    const QString closedYear = QStringLiteral(
        "Earlier dates belong to a closed fiscal year: type a date of the current one; Housekeeping > Change Program "
        "Date sets the date new entries start with.");
    struct Case {
        const char* what;
        bool yearClosed;  // a year-end closing at the same date besides
        QString openingAdvice, documentAdvice;
    };
    const Case cases[] = {
        {"the stock bring-forward", false, broughtForward + "date the opening balance later.",
         broughtForward + "date it later, or leave out the lines that move stock."},
        {"a year-end closing too", true, closedYear, closedYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.yearClosed) {
            db::Transaction t(cdata::database());
            RecordYearEndClosing(kClose, false);
            t.commit();
        }
        EXPECT_EQ(EntryDateAdvice(reason).toStdString(), c.documentAdvice.toStdString());
        EXPECT_EQ(OpeningBalanceDateAdvice(reason).toStdString(), c.openingAdvice.toStdString());
        const std::string before = figures("ITEM1");
        TfrmStkob list;
        std::unique_ptr<TfrmStkobdet> det;
        openToChange(list, "ITEM1", det);
        testsupport::typeAndTab(det->datTrandate, "30/06/2024");
        EXPECT_EQ(det->datTrandate->toolTip().toStdString(), reason.toStdString());
        EXPECT_FALSE(det->cmdOK->isEnabled());
        const QString notice = "Save is unavailable: " + reason + " (Date). " + c.openingAdvice;
        EXPECT_EQ(det->saveNotice().toStdString(), notice.toStdString());
        auto* line = det->findChild<ui::SaveNoticeLine*>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->shownText().toStdString(), notice.toStdString());
        EXPECT_FALSE(det->save());
        // Dated on the day the stock books open on, it may be saved.
        testsupport::typeAndTab(det->datTrandate, "01/07/2024");
        EXPECT_TRUE(det->cmdOK->isEnabled()) << det->saveNotice().toStdString();
        det->setFieldsChanged(false);
        det->reject();
        EXPECT_EQ(figures("ITEM1"), before);
    }
}

}  // namespace
