// Records of this folder saved while another workstation changed them:
// each save is given the row as its window read it and writes only what the
// user changed, held against that read. A different field changed by the
// other workstation survives; the same field, or the record deleted, refuses
// the save with nothing written. Child rows (a warranty's limits, a
// mapping's dates, a claim's lines) are held the same way.

#include "assets/expenseclaims.h"
#include "assets/expenselimits.h"
#include "assets/payrollmap.h"
#include "assets/warranties.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/changedrecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kDeleted = QStringLiteral("That record has been deleted or its ID changed");
QString changedIn(const char* record)
{
    return testsupport::changedRecordRefusal(record);
}

// The refusal a save ends in, as its window says it; empty when saved.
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

class OtherWorkstation : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor one')");
        sql("insert into stokdat (code, name, baseprice) values ('W1', 'Pump', 80.00), ('W2', 'Seal', 12.50)");
        sql("insert into idcode (code, \"desc\") values ('BASIC', 'Basic pay'), ('OT', 'Overtime')");
        sql("update prefer set wcprefix='WC', wclpad=3, nextwcno=1");
    }
    QString stored(const char* table, const char* field, int record)
    {
        return scalar(QStringLiteral("select %1 from %2 where record=:r").arg(QLatin1String(field), QLatin1String(table)),
                      {{"r", record}})
            .toString();
    }
    // True when the field of the record holds the value (dates and amounts
    // compared as such).
    bool holds(const char* table, const char* field, int record, const QVariant& value)
    {
        const QVariant v =
            scalar(QStringLiteral("select %1 from %2 where record=:r").arg(QLatin1String(field), QLatin1String(table)),
                   {{"r", record}});
        if (value.typeId() == QMetaType::QDate) return v.toDate() == value.toDate();
        if (value.typeId() == QMetaType::Double) return v.toDouble() == value.toDouble();
        return v.toString() == value.toString();
    }
    // The other workstation's write.
    void otherSets(const char* table, const char* field, int record, const QVariant& value)
    {
        sql(QStringLiteral("update %1 set %2=:v where record=:r").arg(QLatin1String(table), QLatin1String(field)),
            {{"v", value}, {"r", record}});
    }

public:  // the record makers, for the cases' lambdas
    WarrantyData warranty(int n)
    {
        WarrantyData w;
        w.wno = QStringLiteral("WN%1").arg(n);
        w.arpcode = QStringLiteral("D1");
        w.stkcode = QStringLiteral("W1");
        w.pdate = QDate(2024, 1, 1);
        w.enddate = QDate(2024, 12, 31);
        w.invoice = QStringLiteral("INV1");
        WarrantyLimit l;
        l.stkcode = QStringLiteral("W2");
        l.enddate = QDate(2024, 6, 30);
        w.limits = {l};
        SaveWarranty(w);
        return w;
    }
    WarrantyClaimData claim(int n)
    {
        warranty(100 + n);
        WarrantyClaimData c;
        c.wno = QStringLiteral("WN%1").arg(100 + n);
        c.stkcode = QStringLiteral("W1");
        c.trandate = QDate(2024, 5, 1);
        c.desc = QStringLiteral("Repair");
        SaveWarrantyClaim(c);
        return c;
    }
    ExLimitData exLimit(int n)
    {
        sql("insert into employee (eno, ename) values (:e, 'Temp')", {{"e", QStringLiteral("T%1").arg(n)}});
        ExLimitData d;
        d.empcode = QStringLiteral("T%1").arg(n);
        d.glcode = QStringLiteral("6200");
        d.startdate = QDate(2024, 1, 1);
        d.enddate = QDate(2024, 12, 31);
        d.amt = 100.00;
        SaveExLimit(d, QStringLiteral("Adding Expense Limits"));
        return d;
    }
    PaymapData paymap(int n)
    {
        sql("insert into employee (eno, ename) values (:e, 'Temp')", {{"e", QStringLiteral("P%1").arg(n)}});
        PaymapData m;
        m.empcode = QStringLiteral("P%1").arg(n);
        m.idcode = QStringLiteral("BASIC");
        PaymapDate d;
        d.startdate = QDate(2024, 1, 1);
        d.unitamt = 100.00;
        m.dates = {d};
        SavePaymap(m);
        return m;
    }
    // A claim with two lines, read back as its window reads it.
    ExClaimData exClaim(int n)
    {
        const int record = claimWith("E1", QStringLiteral("EX%1").arg(n).toUtf8().constData(), "6100", {10.00, 20.00});
        sql("update exclaim set payglrecno=:g where record=:r", {{"g", gl("1000")}, {"r", record}});
        ExClaimData c;
        c.record = record;
        c.empcode = QStringLiteral("E1");
        c.tranno = stored("exclaim", "tranno", record);
        c.trandate = QDate(2024, 3, 1);
        c.sdesc = QStringLiteral("Trip");
        c.payglcode = QStringLiteral("1000");
        c.paytype = stored("exclaim", "paytype", record);
        const db::Result l = sql("select * from exclaim2 where exrecno=:r order by record", {{"r", record}});
        for (int i = 0; i < l.rows.size(); ++i) {
            ExClaimLine line;
            line.record = l.value(i, "record").toInt();
            line.glrecno = l.value(i, "glrecno").toInt();
            line.trandate = l.value(i, "trandate").toDate();
            line.desc = l.value(i, "desc").toString();
            line.amt = l.value(i, "amt").toDouble();
            line.taxamt = l.value(i, "taxamt").toDouble();
            line.taxrecno = l.value(i, "taxrecno").toInt();
            c.lines << line;
        }
        return c;
    }
};

// One record of a table: made, opened as its window opens it, and saved with
// this workstation's change to the field `mine`.
struct HeaderCase {
    const char* name;
    const char* table;
    const char* mine;
    const char* other;
    QVariant mineValue;   // as stored after this save
    QVariant theirOther;  // what the other workstation writes to `other`
    QVariant theirMine;   // and to `mine`
    // Makes the n-th record and returns a save of it with this workstation's
    // change, as read now; the record is given back through Record.
    std::function<std::function<void()>(OtherWorkstation&, int n, int& Record)> open;
};

class OtherWorkstationHeaders : public OtherWorkstation {
protected:
    QVector<HeaderCase> cases()
    {
        return {
            {"warranty", "warranty", "dealer", "location", "Agent", "Store 2", "Dealer 2",
             [](OtherWorkstation& t, int n, int& Record) {
                 auto w = std::make_shared<WarrantyData>(t.warranty(n));
                 Record = w->record;
                 auto read = std::make_shared<WarrantyAsRead>(ReadWarrantyAsRead(w->record));
                 return [w, read] {
                     w->dealer = QStringLiteral("Agent");
                     SaveWarranty(*w, read.get());
                 };
             }},
            {"warranty claim", "wclaims", "desc", "extinvno", "Replaced", "EXT9", "Cleaned",
             [](OtherWorkstation& t, int n, int& Record) {
                 auto c = std::make_shared<WarrantyClaimData>(t.claim(n));
                 Record = c->record;
                 const QVariantMap read = cdata::readRow(QStringLiteral("wclaims"), c->record);
                 return [c, read] {
                     c->desc = QStringLiteral("Replaced");
                     SaveWarrantyClaim(*c, read);
                 };
             }},
            {"expense limit", "exlimit", "amt", "enddate", 250.0, QDate(2024, 6, 30), 300.0,
             [](OtherWorkstation& t, int n, int& Record) {
                 auto d = std::make_shared<ExLimitData>(t.exLimit(n));
                 Record = d->record;
                 const QVariantMap read = cdata::readRow(QStringLiteral("exlimit"), d->record);
                 return [d, read] {
                     d->amt = 250.00;
                     SaveExLimit(*d, QStringLiteral("Changing Expense Limits"), read);
                 };
             }},
            {"expense claim", "exclaim", "sdesc", "remarks", "Trip north", "Approved by phone", "Trip south",
             [](OtherWorkstation& t, int n, int& Record) {
                 auto c = std::make_shared<ExClaimData>(t.exClaim(n));
                 Record = c->record;
                 auto read = std::make_shared<ExClaimAsRead>(ReadExClaimAsRead(c->record));
                 return [c, read] {
                     c->sdesc = QStringLiteral("Trip north");
                     SaveExClaim(*c, QStringLiteral("Changing Expense Claims"), read.get());
                 };
             }},
        };
    }
};

TEST_F(OtherWorkstationHeaders, DifferentFieldsBothKeptSameFieldOrDeletedRefused)
{
    int n = 0;
    for (const HeaderCase& c : cases()) {
        SCOPED_TRACE(c.name);
        int record = 0;
        // Another field changed meanwhile: both changes are kept.
        std::function<void()> save = c.open(*this, ++n, record);
        otherSets(c.table, c.other, record, c.theirOther);
        EXPECT_EQ(refusalOf(save), QString());
        EXPECT_TRUE(holds(c.table, c.mine, record, c.mineValue));
        EXPECT_TRUE(holds(c.table, c.other, record, c.theirOther));

        // The same field changed meanwhile: refused, the other's value stands.
        save = c.open(*this, ++n, record);
        otherSets(c.table, c.mine, record, c.theirMine);
        EXPECT_EQ(refusalOf(save), changedIn(c.name));
        EXPECT_TRUE(holds(c.table, c.mine, record, c.theirMine));

        // Deleted meanwhile: refused, nothing comes back.
        save = c.open(*this, ++n, record);
        sql(QStringLiteral("delete from %1 where record=:r").arg(QLatin1String(c.table)), {{"r", record}});
        EXPECT_EQ(refusalOf(save), kDeleted);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where record=:r").arg(QLatin1String(c.table)), {{"r", record}})
                      .toInt(),
                  0);
    }
}

TEST_F(OtherWorkstation, LimitsAndDatesAreHeldAgainstThoseRead)
{
    // A warranty: the other workstation changes a limit while this one
    // changes the header only; the limit stays. Both changing the limits:
    // refused.
    WarrantyData w = warranty(1);
    WarrantyAsRead read = ReadWarrantyAsRead(w.record);
    sql("update wperiod set remarks='Theirs' where wrecno=:r", {{"r", w.record}});
    w.dealer = QStringLiteral("Agent");
    EXPECT_EQ(refusalOf([&] { SaveWarranty(w, &read); }), QString());
    EXPECT_EQ(scalar("select remarks from wperiod where wrecno=:r", {{"r", w.record}}).toString(), "Theirs");
    EXPECT_EQ(stored("warranty", "dealer", w.record), "Agent");

    read = ReadWarrantyAsRead(w.record);
    sql("update wperiod set maxqty=9 where wrecno=:r", {{"r", w.record}});
    w.limits[0].remarks = QStringLiteral("Mine");
    EXPECT_EQ(refusalOf([&] { SaveWarranty(w, &read); }), changedIn("warranty"));
    EXPECT_EQ(scalar("select remarks || '/' || maxqty from wperiod where wrecno=:r", {{"r", w.record}}).toString(),
              "Theirs/9.0");

    // A mapping: this workstation changes the dates while the other changes
    // the header; both kept. Both changing the dates: refused.
    PaymapData m = paymap(1);
    PaymapAsRead mapRead = ReadPaymapAsRead(m.record);
    otherSets("paymap", "idrecno", m.record, rec("idcode", "code", "OT"));
    m.idcode = QStringLiteral("BASIC");
    m.dates[0].unitamt = 150.00;
    EXPECT_EQ(refusalOf([&] { SavePaymap(m, &mapRead); }), QString());
    EXPECT_EQ(stored("paymap", "idrecno", m.record).toInt(), rec("idcode", "code", "OT"));
    EXPECT_EQ(scalar("select unitamt from paymap2 where maprecno=:r", {{"r", m.record}}).toDouble(), 150.00);

    m = paymap(2);
    mapRead = ReadPaymapAsRead(m.record);
    sql("update paymap2 set unitamt=175 where maprecno=:r", {{"r", m.record}});
    m.dates[0].unitamt = 150.00;
    EXPECT_EQ(refusalOf([&] { SavePaymap(m, &mapRead); }), changedIn("payroll mapping"));
    EXPECT_EQ(scalar("select unitamt from paymap2 where maprecno=:r", {{"r", m.record}}).toDouble(), 175.00);
}

TEST_F(OtherWorkstation, ClaimLinesAreWrittenOnlyWhereChangedEachHeldAgainstItsRead)
{
    // This workstation changes the first line and removes none; the other
    // changes the second line's amount and adds a line. All kept; the total
    // is that of the lines as stored.
    ExClaimData c = exClaim(1);
    ExClaimAsRead read = ReadExClaimAsRead(c.record);
    const int second = c.lines[1].record;
    sql("update exclaim2 set amt=25 where record=:r", {{"r", second}});
    sql("insert into exclaim2 (exrecno, glrecno, trandate, \"desc\", amt) values (:x, :g, '2024-03-01', 'Theirs', 5)",
        {{"x", c.record}, {"g", gl("6100")}});
    c.lines[0].desc = QStringLiteral("Taxi");
    EXPECT_EQ(refusalOf([&] { SaveExClaim(c, QStringLiteral("Changing Expense Claims"), &read); }), QString());
    EXPECT_EQ(scalar("select group_concat(\"desc\" || '=' || amt, ', ') from (select * from exclaim2 where exrecno=:r "
                     "order by record)",
                     {{"r", c.record}})
                  .toString(),
              "Taxi=10.0, Line=25.0, Theirs=5.0");
    EXPECT_DOUBLE_EQ(scalar("select amt from exclaim where record=:r", {{"r", c.record}}).toDouble(), 40.00);

    struct Case {
        const char* name;
        const char* other;  // the other workstation's change of the second line
        std::function<void(ExClaimData&)> mine;
        QString refusal;
    };
    const QVector<Case> refused{
        {"the same line's amount", "update exclaim2 set amt=30 where record=:r",
         [](ExClaimData& d) { d.lines[1].amt = 35.00; }, changedIn("expense claim")},
        {"a line removed here that the other changed", "update exclaim2 set \"desc\"='Theirs' where record=:r",
         [](ExClaimData& d) { d.lines.removeAt(1); }, changedIn("expense claim")},
        {"a line changed here that the other deleted", "delete from exclaim2 where record=:r",
         [](ExClaimData& d) { d.lines[1].desc = QStringLiteral("Mine"); }, kDeleted},
    };
    int n = 1;
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        ExClaimData d = exClaim(++n);
        ExClaimAsRead asRead = ReadExClaimAsRead(d.record);
        sql(k.other, {{"r", d.lines[1].record}});
        const QString before = scalar("select group_concat(\"desc\" || '=' || amt, ', ') from exclaim2 where exrecno=:r",
                                      {{"r", d.record}})
                                   .toString();
        d.lines[0].desc = QStringLiteral("Taxi");
        k.mine(d);
        EXPECT_EQ(refusalOf([&] { SaveExClaim(d, QStringLiteral("Changing Expense Claims"), &asRead); }), k.refusal);
        EXPECT_EQ(scalar("select group_concat(\"desc\" || '=' || amt, ', ') from exclaim2 where exrecno=:r",
                         {{"r", d.record}})
                      .toString(),
                  before);
    }
}

}  // namespace
