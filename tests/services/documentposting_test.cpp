// A document save through all the posting routines at once: a failure in
// any step undoes the whole save, and a random series of postings and
// reversals keeps the ledgers consistent with each other and with a model of
// the documents.

#include "tests/support/companyfixture.h"
#include "tests/support/planposting.h"

#include "core/dtamod.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>

#include <cmath>

namespace {

using testsupport::Document;
using testsupport::DocumentLine;
using testsupport::toCents;

constexpr int kSales = 41, kSales2 = 42, kPurchases = 51, kTax = 61, kDebtorsCtrl = 71, kCreditorsCtrl = 72;
constexpr int kBank = 81;

class DocumentPostingTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::StockCostMethod] = QStringLiteral("FIFO");
        // A preferences row, so that marking the costs stale writes something.
        sql("insert into prefer (rfshcost) values (False)");
        for (int i = 1; i <= 4; ++i) {
            sql("insert into stokdat (code, name, qtyonhand, lot1, cost1, lot2, cost2, lot3, cost3) "
                "values (:c, :c, 100, 30, 2.00, 20, 2.50, 50, 3.10)",
                {{"c", QStringLiteral("ITEM%1").arg(i)}});
            items << scalar("select max(record) from stokdat").toInt();
        }
        dtaMod->tblStokdat.open();
    }

    void TearDown() override
    {
        conn().setBusyTimeout(10000);
        CompanyFixture::TearDown();
    }

    // A debtors' invoice of ten lines over the four items and two sales
    // accounts, 6 % tax on every line.
    Document invoice(int record, double qtyScale = 1.0)
    {
        Document d;
        d.trantype = "INV";
        d.record = record;
        d.number = QStringLiteral("IV%1").arg(record, 5, 10, QLatin1Char('0'));
        d.arprecno = 3;
        d.party = "Kedai Runcit Ah Seng";
        d.date = QDate(2024, 4, 2);
        d.ctrlrecno = kDebtorsCtrl;
        for (int i = 0; i < 10; ++i) {
            DocumentLine l;
            l.stkrecno = items[i % items.size()];
            l.glrecno = i % 3 == 0 ? kSales2 : kSales;
            l.taxrecno = 5;
            l.taxglrecno = kTax;
            l.qty = (1 + i) * qtyScale;
            l.unitp = 4.35;
            const double gross = RoundDecimals(2, l.qty * l.unitp);
            l.taxamt = RoundDecimals(2, gross * 0.06);
            l.total = gross + l.taxamt;
            d.lines << l;
        }
        return d;
    }

    void save(const Document& d)
    {
        db::Transaction tx(conn());
        testsupport::PostDocument(d);
        tx.commit();
    }

    // Everything a save can change, in stored order.
    QVector<db::Row> state()
    {
        QVector<db::Row> all;
        for (const char* text :
             {"select * from arledger order by record", "select * from apledger order by record",
              "select * from gledger order by record", "select * from stokmove order by record",
              "select record, qtyonhand, rfshcost, lot1, cost1, lot2, cost2, lot3, cost3, lot4, cost4, lot5, cost5, "
              "lot6, cost6, lot7, cost7, lot8, cost8, lot9, cost9, lot10, cost10 from stokdat order by record",
              "select rfshcost from prefer"}) {
            all += sql(QString::fromLatin1(text)).rows;
            all << db::Row({QStringLiteral("--")});
        }
        return all;
    }

    // The quantity on hand and the layers of every item as the table
    // module's stock cursor shows them.
    QVector<db::Row> stockThroughCursor()
    {
        db::Table& t = dtaMod->tblStokdat;
        QVector<db::Row> rows;
        for (int item : items) {
            EXPECT_TRUE(t.locate("record", item));
            db::Row r{t.fieldByName("qtyonhand").asFloat()};
            for (int i = 1; i <= 10; ++i) {
                r << t.fieldByName(QStringLiteral("lot%1").arg(i)).asFloat()
                  << t.fieldByName(QStringLiteral("cost%1").arg(i)).asFloat();
            }
            rows << r;
        }
        return rows;
    }

    QVector<int> items;
};

// How the failure is forced.
enum class Failure {
    LastInsertRaises,   // a trigger refuses the save's last GL row
    FirstGLRowRaises,   // a trigger refuses the first GL row, right after the costing of the lines
    CommitLocked,       // another workstation reads the file, so the commit cannot lock it
};

struct FailureCase {
    const char* name;
    Failure failure;
    bool resave;  // the failing save is a second save of a posted invoice
};

class SaveFailureTest : public DocumentPostingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureTest, AFailingStepUndoesTheWholeSaveAndTheNextSaveWorks)
{
    const FailureCase c = GetParam();
    save(invoice(1));  // an earlier, committed invoice that must stay
    if (c.resave) save(invoice(2));
    const QVector<db::Row> before = state();
    const QVector<db::Row> cursorBefore = stockThroughCursor();

    // The failing save: invoice 2 with other quantities.
    const Document changed = invoice(2, 2.0);
    std::shared_ptr<db::Connection> reader;
    if (c.failure == Failure::LastInsertRaises) {
        native(QStringLiteral("create trigger failsave before insert on gledger when new.glrecno=%1 "
                                   "and new.tranrecno=2 begin select raise(abort, 'forced failure'); end;")
                        .arg(kDebtorsCtrl));
    } else if (c.failure == Failure::FirstGLRowRaises) {
        native(QStringLiteral("create trigger failsave before insert on gledger when new.tranrecno=2 "
                                   "begin select raise(abort, 'forced failure'); end;"));
    } else {
        reader = db::Connection::openPrivate(DataDir);
        reader->exec("BEGIN");
        reader->select("select count(*) from stokdat");
        conn().setBusyTimeout(50);
    }

    int code = 0;
    try {
        save(changed);
        ADD_FAILURE() << "the save reported success";
    } catch (const db::Error& e) {
        code = e.code();
    }
    if (c.failure == Failure::CommitLocked) {
        EXPECT_TRUE(code == db::ErrTableLocked || code == db::ErrRecordLocked) << code;
    } else {
        EXPECT_EQ(code, db::ErrEngine);
    }
    EXPECT_FALSE(conn().inTransaction());

    // Nothing of the failing save is left, in the tables or in the cursor
    // the costing worked through; a second save's old postings are back.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(stockThroughCursor(), cursorBefore);

    // The same save on the same connection works once the cause is gone.
    if (reader) {
        reader->exec("COMMIT");
        reader.reset();
        conn().setBusyTimeout(10000);
    } else {
        native("drop trigger failsave");
    }
    save(changed);
    EXPECT_EQ(scalar("select count(*) from arledger where tranrecno=2").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=2").toInt(), 10);
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=2").toInt(), 4);
    EXPECT_EQ(scalar("select sum(debit)-sum(credit) from gledger where tranrecno=2").toDouble(), 0.0);
    // Items 1 and 2 carry lines 1, 5, 9 and 2, 6, 10 (first save 15 and 18
    // units, the changed one twice that); items 3 and 4 lines 3, 7 and 4, 8.
    const double earlierSave = c.resave ? 1.0 : 0.0;
    const QVector<double> units = {15, 18, 10, 12};
    for (int i = 0; i < 4; ++i) {
        const double expected = 100 - units[i] /* invoice 1 */ - 2 * units[i] /* invoice 2 */;
        EXPECT_EQ(scalar("select qtyonhand from stokdat where record=:r", {{"r", items[i]}}).toDouble(), expected)
            << "item " << i + 1;
    }
    // The layers were costed once for invoice 1, once for each successful
    // save of invoice 2, and not for the failed one: item 1 issued
    // 15 + 30 (+ 15) units from its layers of 30, 20 and 50.
    const double issued = 15 + 30 + earlierSave * 15;
    const double lot1 = std::max(0.0, 30 - issued);
    const double lot2 = std::max(0.0, 20 - std::max(0.0, issued - 30));
    const double lot3 = 50 - std::max(0.0, issued - 50);
    const db::Row layers = sql("select lot1, lot2, lot3 from stokdat where record=:r", {{"r", items[0]}}).rows.first();
    EXPECT_EQ(layers, db::Row({lot1, lot2, lot3}));
    EXPECT_EQ(stockThroughCursor().first().mid(1, 6), db::Row({lot1, 2.0, lot2, 2.5, lot3, 3.1}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailureTest,
    ::testing::Values(FailureCase{"LastInsertOfANewInvoice", Failure::LastInsertRaises, false},
                      FailureCase{"LastInsertOfASecondSave", Failure::LastInsertRaises, true},
                      FailureCase{"RightAfterTheCosting", Failure::FirstGLRowRaises, true},
                      FailureCase{"CommitOfANewInvoice", Failure::CommitLocked, false},
                      FailureCase{"CommitOfASecondSave", Failure::CommitLocked, true}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// A seeded random series of saves, second saves, cancellations and
// deletions of invoices and notes, receipts and payments with their
// cancellation, and stock adjustments, some saves rolled back. Checked
// against the ledgers' own rules (each invoice's open amount is its rows'
// rounded sum, each item's quantity on hand the sum of its movements' effects,
// each source's GL rows balanced) and against a model of what every live
// document should have posted, which catches a posting lost or doubled.
class PostingSeriesTest : public DocumentPostingTest {
protected:
    struct Source {
        Document doc;         // documents
        QVector<QPair<QString, qint64>> applied;  // receipts: invoice number and cents
        bool receipt = false;
        bool adjustment = false;
        bool live = true;     // neither cancelled nor deleted
        bool cancelled = false;
        bool deleted = false;
    };

    void SetUp() override
    {
        DocumentPostingTest::SetUp();
        sql("insert into stokdat (code, name) values ('!NS', 'Non-stock line')");
        pseudo = scalar("select max(record) from stokdat").toInt();
        sql("insert into stokdat (code, name, nonstock) values ('SVC', 'Service', True)");
        service = scalar("select max(record) from stokdat").toInt();
        for (int item : items) initialQty[item] = 1000000;  // 100 units, in ten-thousandths
    }

    int pick(int n) { return static_cast<int>(rng.bounded(n)); }
    qint64 cents(int from, int to) { return from + pick(to - from + 1); }

    DocumentLine randomLine(const QString& kind)
    {
        DocumentLine l;
        const int r = pick(10);
        l.stkrecno = r == 0 ? pseudo : r == 1 ? service : items[pick(items.size())];
        const bool purchase = kind.startsWith(QLatin1String("AP"));
        l.glrecno = purchase ? kPurchases : (pick(2) ? kSales : kSales2);
        l.taxrecno = pick(3) ? 5 : 0;
        l.taxglrecno = l.taxrecno ? kTax : 0;
        l.qty = (1 + pick(40)) / 4.0;  // quarters of a unit
        l.unitp = (100 + pick(900)) / 100.0;
        const double gross = RoundDecimals(2, l.qty * l.unitp);
        l.taxamt = l.taxrecno ? RoundDecimals(2, gross * 0.06) : 0.0;
        l.total = gross + l.taxamt;
        return l;
    }

    Document newDocument(const QString& kind)
    {
        Document d;
        d.trantype = kind;
        d.record = ++lastRecord;
        d.number = kind + QString::number(d.record);
        d.arprecno = 1 + pick(3);
        d.party = QStringLiteral("Party %1").arg(d.arprecno);
        d.date = QDate(2024, 1, 1).addDays(pick(90));
        d.ctrlrecno = testsupport::isDebtorsKind(kind) ? kDebtorsCtrl : kCreditorsCtrl;
        return d;
    }

    void fillLines(Document& d)
    {
        d.lines.clear();
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) d.lines << randomLine(d.trantype);
        if (d.trantype == QLatin1String("INV") || d.trantype == QLatin1String("APINV")) return;
        // Notes credit or debit invoices of their party (or a number with no
        // invoice row yet).
        const QString invoiceKind = testsupport::isDebtorsKind(d.trantype) ? QStringLiteral("INV") : QStringLiteral("APINV");
        QStringList invoices;
        for (const Source& s : sources) {
            if (!s.receipt && !s.adjustment && s.doc.trantype == invoiceKind && s.doc.arprecno == d.arprecno) {
                invoices << s.doc.number;
            }
        }
        for (DocumentLine& l : d.lines) {
            l.invno = invoices.isEmpty() || pick(8) == 0 ? QStringLiteral("NOINV%1").arg(pick(3))
                                                           : invoices[pick(invoices.size())];
        }
    }

    // Runs one save; now and then the caller's transaction fails after the
    // postings and everything is rolled back (the model then stays as it was).
    bool inSave(const std::function<void()>& work)
    {
        const bool fail = pick(12) == 0;
        try {
            db::Transaction tx(conn());
            work();
            if (fail) throw std::runtime_error("the save failed after posting");
            tx.commit();
        } catch (const std::runtime_error&) {
            ++rolledBack;
            return false;
        }
        return true;
    }

    void saveDocument(Source& s)
    {
        if (inSave([&] { testsupport::PostDocument(s.doc); })) s.live = true;
    }

    void reverseSource(Source& s, bool Delete)
    {
        if (s.receipt) {
            inSave([&] {
                if (Delete) {
                    ReverseGLEntries("GLTRAN", s.doc.record, true);
                    sql("delete from gltran where record=:n", {{"n", s.doc.record}});
                } else {
                    db::Query header(QStringLiteral("MyData"), "select * from gltran where record=:nRecord");
                    header.paramByName("nRecord").setAsInteger(s.doc.record);
                    header.open();
                    db::Query lines(QStringLiteral("MyData"), "select * from gltran2");
                    CancelGLTransaction(header, lines, true);
                }
            }) && (s.live = false, s.cancelled = !Delete, s.deleted = Delete);
            return;
        }
        if (s.adjustment) {
            inSave([&] { ReverseStockMovements(s.doc.trantype, s.doc.record, Delete); }) &&
                (s.live = false, s.cancelled = !Delete, s.deleted = Delete);
            return;
        }
        inSave([&] { testsupport::ReverseDocument(s.doc.trantype, s.doc.record, Delete); }) &&
            (s.live = false, s.cancelled = !Delete, s.deleted = Delete);
    }

    // A receipt from a debtor (or a payment to a creditor) applied to one or
    // two of the party's invoices.
    void receipt(bool debtors)
    {
        Source s;
        s.receipt = true;
        s.doc = newDocument(debtors ? "RT" : "PY");
        s.doc.ctrlrecno = debtors ? kDebtorsCtrl : kCreditorsCtrl;
        const QString invoiceKind = debtors ? QStringLiteral("INV") : QStringLiteral("APINV");
        QStringList invoices;
        for (const Source& o : sources) {
            if (o.live && !o.receipt && o.doc.trantype == invoiceKind && o.doc.arprecno == s.doc.arprecno) {
                invoices << o.doc.number;
            }
        }
        if (invoices.isEmpty()) return;
        const int n = std::min<int>(invoices.size(), 1 + pick(2));
        for (int i = 0; i < n; ++i) s.applied << qMakePair(invoices[pick(invoices.size())], cents(1, 20000));
        const QString ledger = debtors ? QStringLiteral("ar") : QStringLiteral("ap");
        const bool ok = inSave([&] {
            sql("insert into gltran (trantype, trandate, tranno, amt) values ('RT', :d, :t, 0)",
                {{"d", s.doc.date}, {"t", s.doc.number}});
            s.doc.record = scalar("select max(record) from gltran").toInt();
            qint64 total = 0;
            int line = 0;
            for (const auto& [invref, amt] : s.applied) {
                ++line;
                total += amt;
                const double a = testsupport::fromCents(amt);
                sql("insert into gltran2 (gltranrecno, glrecno, credit) values (:n, :g, :a)",
                    {{"n", s.doc.record}, {"g", s.doc.ctrlrecno}, {"a", a}});
                sql("insert into arpgl (gltranrecno, gltranrecno2, arprecno, invref, amt, debtor) "
                    "values (:n, :l, :p, :i, :a, :d)",
                    {{"n", s.doc.record}, {"l", line}, {"p", s.doc.arprecno}, {"i", invref}, {"a", a}, {"d", debtors}});
                PostArApLedgerEntry({.arprecno = s.doc.arprecno,
                                     .trandate = s.doc.date,
                                     .invref = invref,
                                     .ref = s.doc.number,
                                     .debit = debtors ? -a : a,
                                     .trantype = "GLTRAN",
                                     .tranrecno = s.doc.record,
                                     .tranrecno2 = line,
                                     .ledger = ledger});
                PostGLEntry({.glrecno = s.doc.ctrlrecno,
                             .trandate = s.doc.date,
                             .tranno = s.doc.number,
                             .sdesc = s.doc.party,
                             .debit = debtors ? 0.0 : a,
                             .credit = debtors ? a : 0.0,
                             .trantype = "GLTRAN",
                             .tranrecno = s.doc.record,
                             .tranrecno2 = line,
                             .userrecno = CurrentUserRecNo});
            }
            const double t = testsupport::fromCents(total);
            PostGLEntry({.glrecno = kBank,
                         .trandate = s.doc.date,
                         .tranno = s.doc.number,
                         .sdesc = s.doc.party,
                         .debit = debtors ? t : 0.0,
                         .credit = debtors ? 0.0 : t,
                         .trantype = "GLTRAN",
                         .tranrecno = s.doc.record,
                         .userrecno = CurrentUserRecNo});
            sql("update gltran set amt=:a where record=:n", {{"a", t}, {"n", s.doc.record}});
        });
        if (ok) sources << s;
    }

    void adjustment()
    {
        Source s;
        s.adjustment = true;
        s.doc = newDocument(pick(2) ? "STADJINCQTY" : "STADJDECQTY");
        s.doc.lines << randomLine("STADJ");
        const DocumentLine& l = s.doc.lines.first();
        if (inSave([&] {
                PostStockMovement({.stkrecno = l.stkrecno,
                                   .trandate = s.doc.date,
                                   .ref = s.doc.number,
                                   .desc = "Adjustment",
                                   .qtyin = l.qty,
                                   .unitamt = l.unitp,
                                   .amtin = l.total,
                                   .trantype = s.doc.trantype,
                                   .tranrecno = s.doc.record,
                                   .tranrecno2 = 1});
            })) {
            sources << s;
        }
    }

    // What the live sources should have posted.
    struct Expected {
        QMap<std::tuple<QString, int, QString>, qint64> party;  // (ledger, party, invref) -> cents
        QMap<int, qint64> onHand;                                 // item -> ten-thousandths
        qint64 glDebits = 0;
    };

    Expected expected() const
    {
        Expected e;
        for (auto it = initialQty.begin(); it != initialQty.end(); ++it) e.onHand[it.key()] = it.value();
        for (const Source& s : sources) {
            if (!s.live) continue;
            const Document& d = s.doc;
            if (s.receipt) {
                const bool debtors = d.trantype == QLatin1String("RT");
                for (const auto& [invref, amt] : s.applied) {
                    e.party[{debtors ? "arledger" : "apledger", d.arprecno, invref}] += debtors ? -amt : amt;
                    e.glDebits += amt;
                }
                continue;
            }
            const bool in = StockMovementFlagsFor(d.trantype, 1).isin;
            for (const DocumentLine& l : d.lines) {
                if (e.onHand.contains(l.stkrecno)) e.onHand[l.stkrecno] += (in ? 1 : -1) * std::llround(l.qty * 10000);
            }
            if (s.adjustment) continue;
            const QString ledger = testsupport::isDebtorsKind(d.trantype) ? "arledger" : "apledger";
            const qint64 sign = testsupport::isCreditPartyKind(d.trantype) ? -1 : 1;
            qint64 net = 0;
            for (const DocumentLine& l : d.lines) {
                net += toCents(l.total);
                if (d.trantype != QLatin1String("INV") && d.trantype != QLatin1String("APINV")) {
                    e.party[{ledger, d.arprecno, l.invno}] += sign * toCents(l.total);
                }
            }
            if (d.trantype == QLatin1String("INV") || d.trantype == QLatin1String("APINV")) {
                e.party[{ledger, d.arprecno, d.number}] += sign * net;
            }
            e.glDebits += net;
        }
        return e;
    }

    void checkLedgers(const QString& when)
    {
        SCOPED_TRACE(when.toStdString());
        const Expected e = expected();

        // Every invoice's open amount is the rounded sum of its rows, held on
        // one row at most, and that sum is what the live documents posted.
        QMap<std::tuple<QString, int, QString>, qint64> debits;
        for (const QString& ledger : {QStringLiteral("arledger"), QStringLiteral("apledger")}) {
            QMap<QPair<int, QString>, QPair<qint64, qint64>> sums;  // debit, left
            QMap<QPair<int, QString>, int> holders;
            for (const db::Row& r : sql("select arprecno, invref, debit, \"left\" from " + ledger).rows) {
                const QPair<int, QString> key(r[0].toInt(), r[1].toString());
                sums[key].first += toCents(r[2].toDouble());
                sums[key].second += toCents(r[3].toDouble());
                if (toCents(r[3].toDouble()) != 0) ++holders[key];
            }
            for (auto it = sums.begin(); it != sums.end(); ++it) {
                EXPECT_EQ(it->second, it->first) << ledger.toStdString() << " " << it.key().second.toStdString();
                EXPECT_LE(holders.value(it.key()), 1) << it.key().second.toStdString();
                if (it->first != 0) debits[{ledger, it.key().first, it.key().second}] = it->first;
            }
        }
        QMap<std::tuple<QString, int, QString>, qint64> wanted;
        for (auto it = e.party.begin(); it != e.party.end(); ++it) {
            if (it.value() != 0) wanted.insert(it.key(), it.value());
        }
        EXPECT_EQ(debits, wanted);

        // On hand is the sum of the movements' effects, and what the live
        // documents moved.
        QMap<int, qint64> moved = initialQty;
        for (const db::Row& r : sql("select stkrecno, isin, qty from stokmove").rows) {
            moved[r[0].toInt()] += (r[1].toBool() ? 1 : -1) * std::llround(r[2].toDouble() * 10000);
        }
        QMap<int, qint64> onHand;
        for (const db::Row& r : sql("select record, qtyonhand from stokdat").rows) {
            if (r[0].toInt() != pseudo && r[0].toInt() != service) onHand[r[0].toInt()] = std::llround(r[1].toDouble() * 10000);
        }
        EXPECT_EQ(onHand, moved);
        EXPECT_EQ(onHand, e.onHand);

        // Every source's GL rows balance, in exact cents.
        QMap<QPair<QString, int>, qint64> balance;
        qint64 glDebits = 0;
        for (const db::Row& r : sql("select trantype, tranrecno, debit, credit from gledger").rows) {
            balance[{r[0].toString(), r[1].toInt()}] += toCents(r[2].toDouble()) - toCents(r[3].toDouble());
            glDebits += toCents(r[2].toDouble());
        }
        for (auto it = balance.begin(); it != balance.end(); ++it) {
            EXPECT_EQ(it.value(), 0) << it.key().first.toStdString() << " " << it.key().second;
        }
        EXPECT_EQ(glDebits, e.glDebits);
    }

    QRandomGenerator rng;
    QVector<Source> sources;
    QMap<int, qint64> initialQty;
    int lastRecord = 1000;
    int pseudo = 0, service = 0, rolledBack = 0;
};

TEST_F(PostingSeriesTest, LedgersStayConsistentThroughARandomSeriesOfPostingsAndReversals)
{
    for (const quint32 seed : {11u, 2024u, 777u}) {
        rng.seed(seed);
        for (int step = 1; step <= 100; ++step) {
            const int op = pick(100);
            QVector<int> live, documents;
            for (int i = 0; i < sources.size(); ++i) {
                if (sources[i].live) live << i;
                if (sources[i].live && !sources[i].receipt && !sources[i].adjustment) documents << i;
            }
            if (op < 22) {
                Source s;
                s.doc = newDocument("INV");
                fillLines(s.doc);
                s.live = false;
                sources << s;
                saveDocument(sources.back());
            } else if (op < 32) {
                Source s;
                s.doc = newDocument("APINV");
                fillLines(s.doc);
                s.live = false;
                sources << s;
                saveDocument(sources.back());
            } else if (op < 44) {
                static const char* notes[] = {"ARCN", "ARDN", "APCN", "APDN", "ARCN"};
                Source s;
                s.doc = newDocument(notes[pick(5)]);
                fillLines(s.doc);
                s.live = false;
                sources << s;
                saveDocument(sources.back());
            } else if (op < 56 && !documents.isEmpty()) {
                // A second save with other lines.
                Source& s = sources[documents[pick(documents.size())]];
                Source changed = s;
                fillLines(changed.doc);
                if (inSave([&] { testsupport::PostDocument(changed.doc); })) s = changed;
            } else if (op < 72) {
                receipt(pick(3) != 0);
            } else if (op < 80) {
                adjustment();
            } else if (!live.isEmpty()) {
                reverseSource(sources[live[pick(live.size())]], op >= 90);
            }
            if (step % 20 == 0) checkLedgers(QStringLiteral("seed %1, step %2").arg(seed).arg(step));
            if (HasFailure()) return;
        }
    }
    // The series went through every kind of step.
    int receipts = 0, cancelled = 0, deleted = 0;
    for (const Source& s : sources) {
        receipts += s.receipt;
        cancelled += s.cancelled;
        deleted += s.deleted;
    }
    EXPECT_GT(receipts, 10);
    EXPECT_GT(cancelled, 5);
    EXPECT_GT(deleted, 5);
    EXPECT_GT(rolledBack, 5);
}

}  // namespace
