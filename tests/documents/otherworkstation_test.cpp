// Documents saved while another workstation changed them: a stock
// adjustment, an item to invoice and a warranty claim invoice, each given
// the record as its window read it. A different field changed by the other
// workstation survives; the same field, or the record deleted, refuses the
// save with nothing written. Lines left as read keep the other's changes
// (and are posted as stored); lines changed by both refuse the save.

#include "documents/claiminvoiceentry.h"
#include "documents/itemtoinvoice.h"
#include "documents/stockadjustments.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "tests/documents/docfixture.h"
#include "tests/support/changedrecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kDeleted = QStringLiteral("That record has been deleted or its ID changed");
QString changedIn(const char* record)
{
    return testsupport::changedRecordRefusal(record);
}

// The refusal of a save that throws, as its window says it; empty when saved.
QString refusalOf(const std::function<void()>& save)
{
    try {
        save();
    } catch (const db::Error&) {
        const SaveResult r = SaveResultOf(std::current_exception(), QStringLiteral("test"));
        return r.outcome == SaveOutcome::Changed ? r.message : QStringLiteral("failed: ") + r.message;
    }
    return QString();
}

class OtherWorkstationDocuments : public DocFixture {
public:  // the record makers, for the cases' lambdas
    QString stored(const char* table, const char* field, int record)
    {
        return scalar(QStringLiteral("select %1 from %2 where record=:r").arg(QLatin1String(field), QLatin1String(table)),
                      {{"r", record}})
            .toString();
    }
    // A stock adjustment raising item1 by Qty; returns its record.
    int adjustment(int n, double qty = 4)
    {
        StockAdjustmentHeader h;
        h.date = QDate(2024, 5, 15);
        h.tranno = QStringLiteral("SA%1").arg(n);
        h.desc = QStringLiteral("Count");
        StockAdjustmentLine l;
        l.stkrecno = item1;
        l.qty = qty;
        l.isincqty = true;
        const StockAdjustmentSaveResult r = SaveStockAdjustment(h, {l}, true, QStringLiteral("Adding Stock Adjustments"));
        EXPECT_TRUE(r.saved) << r.error.toStdString();
        return r.record;
    }
    // What the adjustment window holds once it opened the record.
    static StockAdjustmentHeader headerOf(int record)
    {
        const QVariantMap row = cdata::readRow(QStringLiteral("stokadj"), record);
        StockAdjustmentHeader h;
        h.record = record;
        h.date = row.value("date").toDate();
        h.tranno = row.value("tranno").toString();
        h.addref = row.value("addref").toString();
        h.desc = row.value("desc").toString();
        h.remarks = row.value("remarks").toString();
        return h;
    }
    static QVector<StockAdjustmentLine> linesOf(int record)
    {
        QVector<StockAdjustmentLine> lines;
        for (const QVariantMap& row : ReadStockAdjustmentAsRead(record).lines) {
            StockAdjustmentLine l;
            l.record = row.value("record").toInt();
            l.stkrecno = row.value("stkrecno").toInt();
            l.qty = row.value("qty").toDouble();
            l.isincqty = row.value("isincqty").toBool();
            lines << l;
        }
        return lines;
    }
    QString saveAdjustment(const StockAdjustmentHeader& h, const QVector<StockAdjustmentLine>& lines,
                           const StockAdjustmentAsRead& read)
    {
        const StockAdjustmentSaveResult r =
            SaveStockAdjustment(h, lines, false, QStringLiteral("Changing Stock Adjustments"), &read);
        if (r.saved) return QString();
        return r.changed ? r.error : QStringLiteral("failed: ") + r.error;
    }
    int item(int n)
    {
        sql("insert into item2inv (arprecno, date, ref, stkrecno, maindesc, qty, unitp, grossamt, total) "
            "values (:a, '2024-05-02', :ref, :i, 'Pump', 1, 50, 50, 50)",
            {{"a", debtor}, {"ref", QStringLiteral("R%1").arg(n)}, {"i", item1}});
        return scalar("select max(record) from item2inv").toInt();
    }
    int claimInvoice()
    {
        sql("insert into wcbill (arprecno, date, invno, payrecno, sprecno, ctrlrecno, grossamt, netamt) "
            "values (:a, '2024-04-02', '', :p, :s, :c, 250, 250)",
            {{"a", debtor}, {"p", cashPay}, {"s", salesman}, {"c", DCTRL}});
        const int rec = scalar("select max(record) from wcbill").toInt();
        sql("insert into wcbill2 (salerecno, glrecno, stkrecno, maindesc, qty, unitp, grossamt, total) "
            "values (:r, :g, :i, 'Pump', 2, 125, 250, 250)",
            {{"r", rec}, {"g", S}, {"i", item1}});
        return rec;
    }
};

struct DocCase {
    const char* name;
    const char* table;
    const char* mine;
    const char* other;
    const char* mineValue;
    const char* theirValue;
    // Makes the n-th record (given back through Record) and returns its save
    // with this workstation's change, as read now: the refusal, or empty.
    std::function<std::function<QString()>(OtherWorkstationDocuments&, int n, int& Record)> open;
};

TEST_F(OtherWorkstationDocuments, DifferentFieldsBothKeptSameFieldOrDeletedRefused)
{
    const QVector<DocCase> cases{
        {"stock adjustment", "stokadj", "addref", "remarks", "Shelf 3", "Counted twice",
         [](OtherWorkstationDocuments& t, int n, int& Record) {
             Record = t.adjustment(n);
             const StockAdjustmentAsRead read = ReadStockAdjustmentAsRead(Record);
             StockAdjustmentHeader h = headerOf(Record);
             const QVector<StockAdjustmentLine> lines = linesOf(Record);
             return std::function<QString()>([&t, h, lines, read]() mutable {
                 h.addref = QStringLiteral("Shelf 3");
                 return t.saveAdjustment(h, lines, read);
             });
         }},
        {"item to invoice", "item2inv", "ref", "maindesc", "R-mine", "Pump, large",
         [](OtherWorkstationDocuments& t, int n, int& Record) {
             Record = t.item(n);
             ItemToInvoice it = ReadItemToInvoice(Record);
             const QVariantMap read = cdata::readRow(QStringLiteral("item2inv"), Record);
             return std::function<QString()>([it, read]() mutable {
                 it.ref = QStringLiteral("R-mine");
                 return refusalOf([&] { SaveItemToInvoice(it, read); });
             });
         }},
        {"claim invoice", "wcbill", "othrref", "payref", "O-mine", "P-theirs",
         [](OtherWorkstationDocuments& t, int, int& Record) {
             Record = t.claimInvoice();
             ClaimInvoice inv = LoadClaimInvoice(Record);
             const ClaimInvoiceAsRead read = ReadClaimInvoiceAsRead(Record);
             return std::function<QString()>([inv, read]() mutable {
                 inv.othrref = QStringLiteral("O-mine");
                 return refusalOf([&] { SaveClaimInvoice(inv, QStringLiteral("Changing Claim Invoices"), &read); });
             });
         }},
    };
    int n = 0;
    for (const DocCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString update = QStringLiteral("update %1 set %2=:v where record=:r").arg(QLatin1String(c.table));
        int record = 0;
        std::function<QString()> save = c.open(*this, ++n, record);
        sql(update.arg(QLatin1String(c.other)), {{"v", c.theirValue}, {"r", record}});
        EXPECT_EQ(save(), QString());
        EXPECT_EQ(stored(c.table, c.mine, record), c.mineValue);
        EXPECT_EQ(stored(c.table, c.other, record), c.theirValue);

        save = c.open(*this, ++n, record);
        sql(update.arg(QLatin1String(c.mine)), {{"v", c.theirValue}, {"r", record}});
        EXPECT_EQ(save(), changedIn(c.name));
        EXPECT_EQ(stored(c.table, c.mine, record), c.theirValue);

        save = c.open(*this, ++n, record);
        sql(QStringLiteral("delete from %1 where record=:r").arg(QLatin1String(c.table)), {{"r", record}});
        EXPECT_EQ(save(), kDeleted);
    }
}

TEST_F(OtherWorkstationDocuments, LinesLeftAsReadKeepTheOthersLinesChangedByBothAreRefused)
{
    // The other workstation changes the adjustment's line while this one
    // changes the header: the line stays as the other stored it, and the
    // quantity on hand follows it.
    sql("update stokdat set qtyonhand=100 where record=:r", {{"r", item1}});
    const int adj = adjustment(1, 4);
    const StockAdjustmentAsRead read = ReadStockAdjustmentAsRead(adj);
    StockAdjustmentHeader h = headerOf(adj);
    QVector<StockAdjustmentLine> lines = linesOf(adj);
    sql("update stokadj2 set qty=6 where tranrecno=:r", {{"r", adj}});
    h.desc = QStringLiteral("Recount");
    EXPECT_EQ(saveAdjustment(h, lines, read), QString());
    EXPECT_EQ(scalar("select qty from stokadj2 where tranrecno=:r", {{"r", adj}}).toDouble(), 6.0);
    EXPECT_EQ(scalar("select qtyonhand from stokdat where record=:r", {{"r", item1}}).toDouble(), 106.0);
    EXPECT_EQ(scalar("select \"desc\" from stokmove where trantype='STADJINCQTY' and tranrecno=:r", {{"r", adj}}).toString(),
              "Recount");

    // Both change the line: refused, the other's line and the stock as they were.
    const StockAdjustmentAsRead again = ReadStockAdjustmentAsRead(adj);
    lines = linesOf(adj);
    sql("update stokadj2 set qty=7 where tranrecno=:r", {{"r", adj}});
    lines[0].qty = 8;
    EXPECT_EQ(saveAdjustment(headerOf(adj), lines, again), changedIn("stock adjustment"));
    EXPECT_EQ(scalar("select qty from stokadj2 where tranrecno=:r", {{"r", adj}}).toDouble(), 7.0);
    EXPECT_EQ(scalar("select qtyonhand from stokdat where record=:r", {{"r", item1}}).toDouble(), 106.0);

    // The claim invoice: a line the other changed stays, with the totals it
    // gives; both changing the lines is refused.
    const int inv = claimInvoice();
    ClaimInvoice c = LoadClaimInvoice(inv);
    ClaimInvoiceAsRead invRead = ReadClaimInvoiceAsRead(inv);
    sql("update wcbill2 set qty=3, grossamt=375, total=375 where salerecno=:r", {{"r", inv}});
    c.remarks = QStringLiteral("Mine");
    EXPECT_EQ(refusalOf([&] { SaveClaimInvoice(c, QStringLiteral("Changing Claim Invoices"), &invRead); }), QString());
    EXPECT_EQ(scalar("select qty from wcbill2 where salerecno=:r", {{"r", inv}}).toDouble(), 3.0);
    EXPECT_EQ(scalar("select grossamt from wcbill where record=:r", {{"r", inv}}).toDouble(), 375.0);
    EXPECT_EQ(stored("wcbill", "remarks", inv), "Mine");

    c = LoadClaimInvoice(inv);
    invRead = ReadClaimInvoiceAsRead(inv);
    sql("update wcbill2 set maindesc='Theirs' where salerecno=:r", {{"r", inv}});
    c.lines[0].maindesc = QStringLiteral("Mine");
    EXPECT_EQ(refusalOf([&] { SaveClaimInvoice(c, QStringLiteral("Changing Claim Invoices"), &invRead); }),
              changedIn("claim invoice"));
    EXPECT_EQ(scalar("select maindesc from wcbill2 where salerecno=:r", {{"r", inv}}).toString(), "Theirs");
}

}  // namespace
