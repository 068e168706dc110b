// Figures of the posting engine on a ten-line debtors' invoice: its party
// row, ten stock movements costed first in, first out through the table
// module's stock cursor, and its GL rows (eight sales accounts, the tax
// account and the control account), posted the way a save posts them.
//
//   1. invoices per second, one transaction each, and 1,000 invoices in one
//      transaction, beside raw SQLite writing and reading the same rows with
//      prepared statements (same file layout: tables.dat plus a second file
//      for the preferences row, so that both commits span two files);
//   2. the cost of an invoice inside one transaction with 1,000 invoices
//      posted and again with the full history posted (target: within 1.5
//      times: lookups go through indexes, not scans);
//   3. a trial balance (gledger grouped by glrecno, debits and credits)
//      through the program's query layer beside the same select on raw
//      SQLite (target: under 2 times).
//
// Usage: posting_bench [history]   history = invoices posted before the
// second measure, 100000 by default (about 1,000,000 GL rows); a smaller
// number gives a quick run.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql.h"
#include "tests/support/planposting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Stock items in the company: main inserts this many and then updates them by record 1 to kItems.
// Each invoice line picks its item from that range.
constexpr int kItems = 1000;
// Debtor records run from 1 to kDebtors: invoice() sets arprecno to 1 + record % kDebtors.
constexpr int kDebtors = 200;
constexpr int kSalesAccounts[8] = {401, 402, 403, 404, 405, 406, 407, 408};
constexpr int kTaxAccount = 501;
constexpr int kControl = 601;

// The bench's only output stream. figure(), sameRows() and main write to it.
QTextStream out(stdout);

// Invoice number Record: ten lines on items and accounts spread over the
// ledgers, 6 % tax.
testsupport::Document invoice(int record)
{
    testsupport::Document d;
    d.trantype = QStringLiteral("INV");
    d.record = record;
    // Zero-padded to seven digits: record 42 gives IV0000042.
    d.number = QStringLiteral("IV%1").arg(record, 7, 10, QLatin1Char('0'));
    d.arprecno = 1 + record % kDebtors;
    d.party = QStringLiteral("Debtor %1").arg(d.arprecno);
    // The offset stays below 360 days, so every date falls within 2024.
    d.date = QDate(2024, 1, 1).addDays(record % 360);
    d.ctrlrecno = kControl;
    for (int i = 0; i < 10; ++i) {
        testsupport::DocumentLine l;
        l.stkrecno = 1 + (record * 7 + i * 13) % kItems;
        l.glrecno = kSalesAccounts[i % 8];
        l.taxrecno = 3;
        l.taxglrecno = kTaxAccount;
        l.qty = 1 + (record + i) % 5;
        // The unit price ranges from 1.00 to 9.99, since the remainder is 0 to 899 hundredths.
        l.unitp = 1.0 + ((record * 31 + i * 17) % 900) / 100.0;
        // Gross and tax are each rounded to cents before the total is formed, so the total is a
        // whole number of cents.
        const double gross = std::round(l.qty * l.unitp * 100.0) / 100.0;
        l.taxamt = std::round(gross * 6.0) / 100.0;
        l.total = gross + l.taxamt;
        d.lines << l;
    }
    return d;
}

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// The same rows written and read with plain prepared statements on a copy of
// the empty company file: what SQLite itself needs for an invoice's postings.
class RawPoster {
public:
    // Tables: a company file; Prefer: a plain file of its own holding the
    // preferences row, as the company's secure.dat does (unencrypted here).
    RawPoster(const QString& tables, const QString& prefer)
    {
        // Opens its own connection, separate from the program's data layer.
        benchsupport::CheckRaw(sqlite3_open(tables.toUtf8().constData(), &db_), db_, "open");
        db::registerDecimalFunctions(db_);  // the field rules' rounding, as the engine has it
        // A rollback journal with full syncs on each commit. The timings of every later commit
        // depend on these two settings.
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
        // Attached under the schema name sec, so stale_ writes into the second file inside the
        // same transaction as the ledger rows.
        exec(("ATTACH '" + prefer.toStdString() + "' AS sec").c_str());
        // Each construction inserts one more row. stale_ has no WHERE clause, so it marks every
        // row.
        exec("CREATE TABLE IF NOT EXISTS sec.prefer (rfshcost INTEGER); INSERT INTO sec.prefer VALUES (0)");
        // run() steps through these rows and drops them, so an earlier posting is read before it
        // is deleted, as in a save.
        reverseMoves_ = prepare("SELECT stkrecno, isin, qty FROM stokmove WHERE trantype=? AND tranrecno=?");
        deleteMoves_ = prepare("DELETE FROM stokmove WHERE trantype=? AND tranrecno=?");
        deleteLines_ = prepare("DELETE FROM salesdet WHERE salerecno=?");
        reverseParty_ = prepare("SELECT arprecno, invref FROM arledger WHERE trantype=? AND tranrecno=?");
        deleteGL_ = prepare("DELETE FROM gledger WHERE trantype=? AND tranrecno=?");
        insertParty_ = prepare(
            "INSERT INTO arledger (arprecno, trandate, invref, ref, ckoref, discamt, debit, taxdebit, trantype, "
            "tranrecno, tranrecno2, userrecno, ob, batchrecno) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // The debtor's rows for one invoice reference, earliest first. post() takes the first row
        // as the one carrying the open amount.
        invoiceRows_ = prepare(
            "SELECT record, trantype, debit FROM arledger WHERE arprecno=? AND invref=? ORDER BY trandate, record");
        // The open amount is zeroed on every row of the invoice, then setLeft_ puts the sum on the
        // chosen row.
        clearLeft_ = prepare("UPDATE arledger SET \"left\"=0.00 WHERE arprecno=? AND invref=?");
        setLeft_ = prepare("UPDATE arledger SET \"left\"=? WHERE record=?");
        item_ = prepare("SELECT code, nonstock FROM stokdat WHERE record=?");
        // Twelve placeholders. Every flag after tranrecno2 is a literal; isinv is 1 and the rest
        // are 0.
        insertMove_ = prepare(
            "INSERT INTO stokmove (stkrecno, arprecno, trandate, expdate, ref, \"desc\", qty, unitamt, discamt, "
            "taxamt, netamt, sellprice, trantype, tranrecno, tranrecno2, ob, isin, isreceipt, isbycust, istosupp, "
            "istocust, isbysupp, iswriteoff, isissue, isinv, isincqty, isdecqty, batchrecno) VALUES "
            "(?,?,?,NULL,?,?,?,?,0,0,?,?,?,?,?,0,0,0,0,0,0,0,0,0,1,0,0,0)");
        // Called with the negated quantity, so on hand falls. The item is also marked for a cost
        // refresh.
        onHand_ = prepare("UPDATE stokdat SET qtyonhand=qtyonhand+?, rfshcost=1 WHERE record=?");
        // Twenty columns in lot/cost pairs: column 2i is lot i+1 and column 2i+1 is its cost.
        layers_ = prepare("SELECT lot1, cost1, lot2, cost2, lot3, cost3, lot4, cost4, lot5, cost5, lot6, cost6, lot7, "
                          "cost7, lot8, cost8, lot9, cost9, lot10, cost10 FROM stokdat WHERE record=?");
        setLayers_ = prepare("UPDATE stokdat SET lot1=?, cost1=?, lot2=?, cost2=?, lot3=?, cost3=?, lot4=?, cost4=?, "
                             "lot5=?, cost5=?, lot6=?, cost6=?, lot7=?, cost7=?, lot8=?, cost8=?, lot9=?, cost9=?, "
                             "lot10=?, cost10=? WHERE record=?");
        stale_ = prepare("UPDATE sec.prefer SET rfshcost=1");
        // Ten placeholders: account, date, number, party, debit, credit, taxdebit, taxrecno,
        // tranrecno, tranrecno2.
        insertGL_ = prepare(
            "INSERT INTO gledger (glrecno, trandate, tranno, addref, sdesc, \"desc\", debit, credit, taxdebit, "
            "taxcredit, taxrecno, trantype, tranrecno, tranrecno2, ob, batchrecno, userrecno) VALUES "
            "(?,?,?,'',?,'',?,?,?,0,?,'INV',?,?,0,0,1)");
    }
    // statements_ holds every prepared statement. All of them must be finalized, or sqlite3_close
    // leaves the connection open as busy.
    ~RawPoster()
    {
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    void exec(const char* sql) { benchsupport::CheckRaw(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql); }

    // Follows a save: undo any earlier postings of the record, then write the new ones. For a
    // record posted for the first time, the reads and deletes match no rows.
    void post(const testsupport::Document& d)
    {
        // Kept as UTF-8 byte arrays because each is bound several times below.
        const QByteArray number = d.number.toUtf8(), date = d.date.toString(Qt::ISODate).toUtf8(),
                         party = d.party.toUtf8();
        // Earlier postings of the document.
        run(reverseMoves_, {"INV", d.record});
        run(deleteMoves_, {"INV", d.record});
        run(deleteLines_, {d.record});
        run(reverseParty_, {"INV", d.record});
        run(deleteGL_, {"INV", d.record});
        // The party row and the invoice's open amount.
        qint64 net = 0, tax = 0;
        for (const auto& l : d.lines) {
            net += testsupport::toCents(l.total);
            tax += testsupport::toCents(l.taxamt);
        }
        // The party row's debit is the net amount and its taxdebit is the tax, converted back from
        // cents.
        bind(insertParty_, {d.arprecno, date, number, "", "", 0.0, net / 100.0, tax / 100.0, "INV", d.record,
                            d.record, 1, 0, 0});
        step(insertParty_);
        bind(invoiceRows_, {d.arprecno, number});
        qint64 chosen = -1, sum = 0;
        // chosen keeps the first row's record. sum adds every row's debit in cents. For a new
        // invoice this is just the row inserted above.
        while (sqlite3_step(invoiceRows_) == SQLITE_ROW) {
            if (chosen < 0) chosen = sqlite3_column_int64(invoiceRows_, 0);
            sum += std::llround(sqlite3_column_double(invoiceRows_, 2) * 100);
        }
        // The statement must be reset before invoiceRows_ is bound again for the next invoice.
        sqlite3_reset(invoiceRows_);
        run(clearLeft_, {d.arprecno, number});
        // If no row was found, chosen stays -1 and the update matches no record.
        run(setLeft_, {sum / 100.0, chosen});
        // Stock lines: movement, quantity on hand, FIFO issue from the layers.
        int lineNo = 0;
        for (const auto& l : d.lines) {
            ++lineNo;
            run(item_, {l.stkrecno});
            bind(insertMove_, {l.stkrecno, d.arprecno, date, number, party, l.qty, l.unitp, l.total - l.taxamt,
                               std::round((l.total - l.taxamt) / l.qty * 100) / 100, "INV", d.record,
                               d.record * 1000 + lineNo});
            step(insertMove_);
            run(onHand_, {-l.qty, l.stkrecno});
            bind(layers_, {l.stkrecno});
            double layer[20];
            // Reads the item's single row of layers; the item must exist.
            benchsupport::CheckRaw(sqlite3_step(layers_), db_, "layers");
            for (int i = 0; i < 20; ++i) layer[i] = sqlite3_column_double(layers_, i);
            sqlite3_reset(layers_);
            // First in, first out: lot1 to lot10 are consumed in order. A negative lot counts as
            // empty. For qty 3 with lot1 = 1 and lot2 = 1000, lot1 becomes 0 and lot2 becomes 998.
            double rest = l.qty;
            for (int i = 0; i < 10 && rest > 0; ++i) {
                const double take = std::min(std::max(layer[2 * i], 0.0), rest);
                layer[2 * i] -= take;
                rest -= take;
            }
            // Whatever the ten lots cannot cover comes off lot10 (index 18), which may go
            // negative. With every lot empty and qty 2, lot10 becomes -2.
            layer[18] -= rest;
            // Parameters 1 to 20 follow the same lot/cost order as the read; parameter 21 is the
            // item's record.
            for (int i = 0; i < 20; ++i) sqlite3_bind_double(setLayers_, i + 1, layer[i]);
            sqlite3_bind_int(setLayers_, 21, l.stkrecno);
            step(setLayers_);
        }
        // Once per invoice, not per line. This write makes every commit span both files.
        step(stale_);
        // GL rows: one per sales account, the tax account, the control account.
        QMap<int, QPair<qint64, qint64>> groups;
        qint64 taxSum = 0;
        for (const auto& l : d.lines) {
            groups[l.glrecno].first += testsupport::toCents(l.total) - testsupport::toCents(l.taxamt);
            groups[l.glrecno].second += testsupport::toCents(l.taxamt);
            taxSum += testsupport::toCents(l.taxamt);
        }
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            // Debit 0, credit the lines' net of tax, taxdebit their tax, and tax code 3.
            run(insertGL_, {it.key(), date, number, party, 0.0, it->first / 100.0, it->second / 100.0, 3, d.record, 0});
        }
        // The tax account carries the whole tax both as credit and as taxdebit.
        run(insertGL_, {kTaxAccount, date, number, party, 0.0, taxSum / 100.0, taxSum / 100.0, 3, d.record, 0});
        // The control row carries the invoice's net including tax as a debit. It is the only row
        // whose tranrecno2 is the record.
        run(insertGL_, {kControl, date, number, party, net / 100.0, 0.0, 0.0, 0, d.record, d.record});
    }

private:
    // The persistent flag tells SQLite the statement is reused for the whole run. Recording it in
    // statements_ lets the destructor finalize it.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), db_, sql);
        statements_.push_back(s);
        return s;
    }
    // Positions count from 1 in list order. Int and LongLong bind as 64-bit integers, Double as a
    // double, and anything else as its string form in UTF-8. SQLITE_TRANSIENT makes SQLite copy
    // the text before the local byte array goes away. Empty strings bind as empty text, not NULL.
    void bind(sqlite3_stmt* s, std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant& v : values) {
            ++i;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                sqlite3_bind_int64(s, i, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(s, i, v.toDouble());
                break;
            default: {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(s, i, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
            }
        }
    }
    // Resets before checking, so a statement that failed can still be bound and stepped again.
    void step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        benchsupport::CheckRaw(rc, db_, sqlite3_sql(s));
    }
    // Drains and discards any rows. sqlite3_reset returns the error of the last step, so one check
    // covers reading statements and writing statements alike.
    void run(sqlite3_stmt* s, std::initializer_list<QVariant> values)
    {
        bind(s, values);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        benchsupport::CheckRaw(sqlite3_reset(s), db_, sqlite3_sql(s));
    }

    // The one connection, holding tables.dat with the preferences file attached as sec.
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt *reverseMoves_, *deleteMoves_, *deleteLines_, *reverseParty_, *deleteGL_, *insertParty_,
        *invoiceRows_, *clearLeft_, *setLeft_, *item_, *insertMove_, *onHand_, *layers_, *setLayers_, *stale_,
        *insertGL_;
};

// Posts invoices First .. First+Count-1 through the routines, each in a
// transaction of its own or all in one; returns the seconds taken.
double postInvoices(int first, int count, bool oneTransaction)
{
    // The timing includes building each document with invoice(), as in rawInvoices, so both sides
    // pay the same.
    QElapsedTimer t;
    t.start();
    db::Database& data = dtaTemp->dbaData;
    if (oneTransaction) {
        db::Transaction tx(data);
        // Every posting joins the one open transaction, and a single commit ends it.
        for (int r = first; r < first + count; ++r) testsupport::PostDocument(invoice(r));
        tx.commit();
    } else {
        for (int r = first; r < first + count; ++r) {
            db::Transaction tx(data);
            testsupport::PostDocument(invoice(r));
            tx.commit();
        }
    }
    return seconds(t);
}

// BEGIN IMMEDIATE takes the write lock when the transaction begins.
double rawInvoices(RawPoster& raw, int first, int count, bool oneTransaction)
{
    QElapsedTimer t;
    t.start();
    if (oneTransaction) raw.exec("BEGIN IMMEDIATE");
    for (int r = first; r < first + count; ++r) {
        if (!oneTransaction) raw.exec("BEGIN IMMEDIATE");
        raw.post(invoice(r));
        if (!oneTransaction) raw.exec("COMMIT");
    }
    if (oneTransaction) raw.exec("COMMIT");
    return seconds(t);
}

// The rows of a file as text, for comparing two files.
QStringList dump(const QString& file, const char* sql)
{
    // Opened read-only, and closed before returning.
    sqlite3* db = nullptr;
    benchsupport::CheckRaw(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // Each column is read as text and the columns are joined with '|', so rows compare as
            // plain strings.
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
        rows << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Compares the ledger rows, stock movements and stock quantities and layers of two files. For each
// table that differs, only the first differing pair of rows is printed. The remaining tables are
// still checked.
bool sameRows(const QString& a, const QString& b)
{
    static const char* const queries[] = {
        "select arprecno, trandate, invref, coalesce(ref,''), coalesce(ckoref,''), discamt, debit, taxdebit, "
        "\"left\", trantype, tranrecno, tranrecno2, userrecno, ob, batchrecno from arledger order by tranrecno",
        "select stkrecno, arprecno, trandate, coalesce(expdate,''), ref, \"desc\", qty, unitamt, discamt, taxamt, "
        "netamt, sellprice, trantype, tranrecno, tranrecno2, ob, isin, isreceipt, isinv, batchrecno from stokmove "
        "order by tranrecno, tranrecno2",
        "select glrecno, trandate, tranno, coalesce(addref,''), sdesc, coalesce(\"desc\",''), debit, credit, "
        "taxdebit, taxcredit, taxrecno, trantype, tranrecno, tranrecno2, ob, batchrecno, userrecno from gledger "
        "order by tranrecno, tranrecno2, glrecno",
        "select record, qtyonhand, rfshcost, lot1, lot2, lot3, lot4, lot5, lot6, lot7, lot8, lot9, lot10, cost1, "
        "cost9, cost10 from stokdat order by record",
    };
    bool same = true;
    for (const char* q : queries) {
        const QStringList x = dump(a, q), y = dump(b, q);
        if (x != y) {
            same = false;
            // QStringList::value gives an empty string past the end, so a row missing from one
            // file prints as empty.
            for (int i = 0; i < std::max(x.size(), y.size()); ++i) {
                if (x.value(i) == y.value(i)) continue;
                out << QStringLiteral("  differs: %1\n         vs %2").arg(x.value(i), y.value(i)) << Qt::endl;
                break;
            }
        }
    }
    return same;
}

// Prints one line: the value, the baseline, the ratio, and the target in brackets when one is
// given.
void figure(const QString& what, double value, const QString& unit, double baseline, const QString& baseWhat,
            double ratio, const QString& target = QString())
{
    out << what << QStringLiteral(": ") << QString::number(value, 'f', 1) << QLatin1Char(' ') << unit
        << QStringLiteral(" | ") << baseWhat << QStringLiteral(": ") << QString::number(baseline, 'f', 1)
        << QLatin1Char(' ') << unit << QStringLiteral(" | ratio ") << QString::number(ratio, 'f', 2);
    if (!target.isEmpty()) out << QStringLiteral(" (") << target << QLatin1Char(')');
    out << Qt::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 2,000 invoices. A non-numeric argument gives 0 from atoi and so also yields 2,000.
    const int history = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 100000;
    // history is never below 2,000, so this is always 200.
    const int perTransaction = std::min(200, history / 10);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-posting-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    const QString rawDir = dir.path() + QStringLiteral("/raw");
    QDir().mkpath(rawDir);
    CurrentUserRecNo = 1;
    // The routines cost issues first in, first out; RawPoster does the same arithmetic itself.
    Settings[slot::StockCostMethod] = QStringLiteral("FIFO");

    db::Connection& conn = dtaTemp->dbaData.connection();
    {
        // All the items are written in one transaction.
        db::Transaction tx(conn);
        db::runSql(conn, QStringLiteral("insert into prefer (rfshcost) values (False)"));
        for (int i = 1; i <= kItems; ++i) {
            // Nine layers of 1,000 units: the issues of the run cross some of them.
            QString sets;
            // For item i, lot l holds 1,000 units at 1.5 + 0.25 l: lot1 costs 1.75 and lot9 costs
            // 3.75. Lot10 keeps its default.
            for (int l = 1; l <= 9; ++l) sets += QStringLiteral(", lot%1=1000, cost%1=%2").arg(l).arg(1.5 + l * 0.25);
            // The same bound value is used for code and name, e.g. ITEM00001.
            db::runSql(conn, QStringLiteral("insert into stokdat (code, name, qtyonhand) values (:c, :c, 9000)"),
                       {{QStringLiteral("c"), QStringLiteral("ITEM%1").arg(i, 5, 10, QLatin1Char('0'))}});
            // Updates by record i, taking the i-th insert into the empty table to be record i.
            db::runSql(conn, QStringLiteral("update stokdat set rfshcost=False") + sets +
                                 QStringLiteral(" where record=:r"),
                       {{QStringLiteral("r"), i}});
        }
        tx.commit();
    }
    // The raw baseline works on a copy of this company file.
    const QString companyFile = DataDir + QStringLiteral("/tables.dat");
    const QString rawFile = rawDir + QStringLiteral("/tables.dat");
    // Copied after the items are written and before any posting, so both files start from the same
    // stock.
    QFile::copy(companyFile, rawFile);
    dtaMod->tblStokdat.open();
    // The raw side gets a preferences file of its own, next to its copy.
    RawPoster raw(rawFile, rawDir + QStringLiteral("/prefer.dat"));

    out << QStringLiteral("company folder under %1; %2 stock items, %3 debtors; history %4 invoices")
               .arg(QDir::tempPath())
               .arg(kItems)
               .arg(kDebtors)
               .arg(history)
        << Qt::endl;

    // 1. One transaction per invoice.
    const double perTx = postInvoices(1, perTransaction, false);
    const double rawPerTx = rawInvoices(raw, 1, perTransaction, false);
    figure(QStringLiteral("10-line invoice, one transaction each (%1 invoices)").arg(perTransaction),
           perTransaction / perTx, QStringLiteral("invoices/s"), perTransaction / rawPerTx,
           QStringLiteral("raw SQLite"), perTx / rawPerTx, QStringLiteral("time ratio"));
    // The baseline wrote what the routines wrote.
    const bool same = sameRows(companyFile, rawFile);
    out << QStringLiteral("  raw SQLite wrote the same ledger rows, quantities and layers as the routines: %1")
               .arg(same ? QStringLiteral("yes") : QStringLiteral("NO"))
        << Qt::endl;

    // The history up to 1,000 invoices is written by the raw statements,
    // which write the same rows (checked above) many times faster.
    {
        // Writes invoices 201 to 1,000 straight into the company file. Leaving the scope finalizes
        // the statements and closes this second connection.
        RawPoster filler(companyFile, rawDir + QStringLiteral("/fill-prefer.dat"));
        rawInvoices(filler, perTransaction + 1, 1000 - perTransaction, true);
    }
    // The raw copy receives the same invoices, so both files again hold invoices 1 to 1,000.
    rawInvoices(raw, perTransaction + 1, 1000 - perTransaction, true);

    // 1,000 invoices in one transaction, with 1,000 posted.
    int next = 1001;
    // Invoices 1,001 to 2,000, on both files.
    const double early = postInvoices(next, 1000, true);
    const double rawEarly = rawInvoices(raw, next, 1000, true);
    next += 1000;
    figure(QStringLiteral("10-line invoice, 1,000 in one transaction"), 1000 / early, QStringLiteral("invoices/s"),
           1000 / rawEarly, QStringLiteral("raw SQLite"), early / rawEarly, QStringLiteral("time ratio"));

    // 2. The history, then the same measure again.
    {
        QElapsedTimer fill;
        fill.start();
        RawPoster filler(companyFile, rawDir + QStringLiteral("/fill-prefer.dat"));
        // Writes the history into the company file only, in transactions of up to 10,000 invoices.
        // For 100,000 the last chunk is 92,001 to 100,000. For a history of 2,000 the loop does
        // not run at all.
        while (next <= history) {
            const int count = std::min(10000, history - next + 1);
            rawInvoices(filler, next, count, true);
            next += count;
        }
        out << QStringLiteral("  history of %1 invoices written in %2 s").arg(next - 1).arg(seconds(fill), 0, 'f', 0)
            << Qt::endl;
    }
    const double late = postInvoices(next, 1000, true);
    next += 1000;
    // Seconds for 1,000 invoices times 1,000 ms, divided by 1,000 invoices, gives ms per invoice:
    // 2.5 s gives 2.5 ms.
    figure(QStringLiteral("10-line invoice in one transaction, %1 posted").arg(history), late * 1000.0 / 1000,
           QStringLiteral("ms"), early * 1000.0 / 1000, QStringLiteral("with 1,000 posted"), late / early, QStringLiteral("target <= 1.5"));

    // 3. Trial balance over the GL rows.
    const qint64 glRows = db::runSql(conn, QStringLiteral("select count(*) from gledger")).rows.first().value(0).toLongLong();
    const QString tb = QStringLiteral("select glrecno, sum(debit) as debit, sum(credit) as credit from gledger "
                                      "group by glrecno");
    // Start far above any time, so the first run's time is always kept.
    double engine = 1e9, engineRunSql = 1e9, rawTb = 1e9;
    double engineDebit = 0, engineCredit = 0, rawDebit = 0, rawCredit = 0;
    // Three runs each; the best time is kept and the totals come from the last run.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        db::Query q(QStringLiteral("MyData"), tb);
        q.open();
        double debit = 0, credit = 0;
        for (q.first(); !q.eof(); q.next()) {
            debit += q.fieldByName(QStringLiteral("debit")).asFloat();
            credit += q.fieldByName(QStringLiteral("credit")).asFloat();
        }
        q.close();
        engine = std::min(engine, seconds(t));
        engineDebit = debit;
        engineCredit = credit;

        // Times the same select again through runSql. Its rows are only checked for being present.
        t.start();
        const db::Result r = db::runSql(conn, tb);
        engineRunSql = std::min(engineRunSql, seconds(t));
        if (r.rows.isEmpty()) out << QStringLiteral("runSql gave no rows") << Qt::endl;
    }
    {
        sqlite3* db = nullptr;
        // The raw read opens the company file with the full history, the same file the query layer
        // reads, not the raw copy.
        benchsupport::CheckRaw(sqlite3_open_v2((DataDir + QStringLiteral("/tables.dat")).toUtf8().constData(), &db,
                                               SQLITE_OPEN_READONLY, nullptr),
                               db, "open");
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            sqlite3_stmt* st = nullptr;
            // Preparing is inside the timing, as the query layer also prepares each time it opens.
            benchsupport::CheckRaw(sqlite3_prepare_v2(db, tb.toUtf8().constData(), -1, &st, nullptr), db, "prepare");
            double debit = 0, credit = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                debit += sqlite3_column_double(st, 1);
                credit += sqlite3_column_double(st, 2);
            }
            sqlite3_finalize(st);
            rawTb = std::min(rawTb, seconds(t));
            rawDebit = debit;
            rawCredit = credit;
        }
        sqlite3_close(db);
    }
    figure(QStringLiteral("trial balance over %1 GL rows, db::Query").arg(glRows), engine * 1000, QStringLiteral("ms"),
           rawTb * 1000, QStringLiteral("raw SQLite"), engine / rawTb, QStringLiteral("target < 2"));
    figure(QStringLiteral("trial balance over %1 GL rows, runSql").arg(glRows), engineRunSql * 1000,
           QStringLiteral("ms"), rawTb * 1000, QStringLiteral("raw SQLite"), engineRunSql / rawTb,
           QStringLiteral("target < 2"));
    // The totals are shown so that the engine's and the raw reads can be seen to add up the same.
    out << QStringLiteral("  totals: engine debits %1 credits %2; raw SQLite debits %3 credits %4")
               .arg(engineDebit, 0, 'f', 2)
               .arg(engineCredit, 0, 'f', 2)
               .arg(rawDebit, 0, 'f', 2)
               .arg(rawCredit, 0, 'f', 2)
        << Qt::endl;

    // The stock cursor opened before posting is closed before the modules are freed and the
    // sessions closed.
    dtaMod->tblStokdat.close();
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    db::Session::closeAll();
    return 0;
}
