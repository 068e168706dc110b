// Figures of the document save on a 200-line debtors' invoice: its number,
// header, 200 lines, 200 stock movements with their quantities on hand, the
// party row with its open amount, GL rows on ten sales accounts, two tax
// accounts and the control account, and the user-log row, in one
// transaction.
//
//   1. a new invoice through SaveDocument, beside raw SQLite writing the
//      same rows with prepared statements in one transaction (target: at
//      most 3 times);
//   2. the same invoice saved again changed (reversal and postings), beside
//      raw deletes and inserts of the same rows (target: at most 3 times);
//   3. one new invoice with 1,000 and with 100,000 invoices already stored
//      (target: within 1.5 times).
//
// Usage: document_bench [history]   history = invoices stored before the
// last figure, 100000 by default.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/utils.h"
#include "documents/documentcalc.h"
#include "documents/documentsave.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/sql.h"
#include "services/companydata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Times the document save path against a hand-written SQLite equivalent of it. main sets up the
// accounts, tax codes, a debtor and 200 stock items in the company, copies the company file for
// the Raw writer, and then pairs each SaveDocument call with a Raw::save of a request built the
// same way, so both files start from the same rows and grow by the same count. The globals below
// are filled once by main before any request is built; invoiceLines and Raw::save index them the
// same way, so the per-account sums in Raw::save follow the accounts on the lines.
constexpr int kLines = 200;
// Each of the first two figures averages this many saves per side.
constexpr int kRepeats = 10;
QTextStream out(stdout);

// Record numbers of the ten sales accounts, set in main; line i posts to salesAccount[i % 10].
int salesAccount[10];
// Tax code records alternate by line: even lines use taxCode[0], odd lines taxCode[1].
int taxCode[2];
// The GL account each tax code posts to, one per code.
int taxAccount[2];
// Record of the debtors' control account; main also stores it as defdrctrl in prefer, and the raw
// save gives it the single debit row.
int control = 0;

// Builds kLines lines whose quantities scale with scale, so 2.0 instead of 1.0 gives a changed
// invoice over the same items and accounts.
QVector<DocLine> invoiceLines(double scale)
{
    QVector<DocLine> lines;
    for (int i = 0; i < kLines; ++i) {
        DocLine l;
        // Stock records are taken as 1 to 200, the records main's 200 stokdat inserts are expected
        // to receive.
        l.stkrecno = 1 + i;
        l.glrecno = salesAccount[i % 10];
        l.taxrecno = taxCode[i % 2];
        l.qty = (1 + i % 5) * scale;
        l.unitp = 1.0 + (i * 37 % 900) / 100.0;
        l.maindesc = QStringLiteral("Item %1").arg(i + 1);
        // Each line's amounts are recalculated before it joins the list; Raw::save binds grossamt,
        // total and taxamt as they stand afterwards.
        RecalcLine(l, true, 6);
        lines << l;
    }
    return lines;
}

// Assembles one debtors' invoice for party D001; its totals are derived from the lines, so scale
// changes them as well.
DocumentSaveRequest request(double scale)
{
    DocumentSaveRequest r;
    r.kind = DocKind::SalesInvoice;
    r.partyCode = QStringLiteral("D001");
    r.header.date = QDate(2024, 4, 2);
    r.header.payrecno = 1;
    r.header.sprecno = 1;
    r.lines = invoiceLines(scale);
    r.signingUser = QStringLiteral("<Manual>");
    r.module = QStringLiteral("Adding Debtors' Invoices (Count: 1)");
    r.totals = RecalcTotals(r.lines, r.header, {});
    return r;
}

// Converts elapsed nanoseconds to seconds, keeping the sub-millisecond part that elapsed() would
// drop.
double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// The same rows written with prepared statements on a copy of the company
// file; the counter lives in a second file, as the preferences do.
class Raw {
public:
    // Opens the copied company file, attaches the separate counter file as sec and prepares each
    // statement once, so the timed saves only bind, step and reset.
    Raw(const QString& tables, const QString& counter)
    {
        benchsupport::CheckRaw(sqlite3_open(tables.toUtf8().constData(), &db_), db_, "open");
        db::registerDecimalFunctions(db_);
        // Rollback journal with full sync, so each commit waits for its writes to reach the disk.
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
        exec(("ATTACH '" + counter.toStdString() + "' AS sec").c_str());
        // Creates and seeds the counter with nextinvno 1; the INSERT runs on every construction,
        // and main builds one Raw.
        exec("CREATE TABLE IF NOT EXISTS sec.counter (nextinvno INTEGER, rfshcost INTEGER); "
             "INSERT INTO sec.counter VALUES (1, 0)");
        // Returns the incremented value; save subtracts 1 to use the value held before the call.
        next_ = prepare("UPDATE sec.counter SET nextinvno=nextinvno+1 RETURNING nextinvno");
        // Looks for a live header with the candidate number, compared upper-case.
        taken_ = prepare("SELECT record FROM sales WHERE upper(invno)=? AND record>0");
        header_ = prepare("INSERT INTO sales (invno, \"date\", arprecno, grossamt, taxamt, netamt, ctrlrecno, "
                          "userrecno, batchrecno) VALUES (?,?,1,?,?,?,?,1,0) RETURNING record");
        updateHeader_ = prepare("UPDATE sales SET grossamt=?, taxamt=?, netamt=? WHERE record=?");
        log_ = prepare("INSERT INTO userlog (computername, userrecno, datetime, module, action, remarks) VALUES "
                       "('BENCH', 1, '2024-04-02 10:00:00', 'Adding', 'ADD', ?)");
        line_ = prepare("INSERT INTO salesdet (salerecno, glrecno, stkrecno, maindesc, qty, unitp, grossamt, discamt, "
                        "discprct, cdiscamt, total, taxamt, taxrecno) VALUES (?,?,?,?,?,?,?,0,0,0,?,?,?) RETURNING record");
        move_ = prepare("INSERT INTO stokmove (stkrecno, arprecno, trandate, ref, \"desc\", qty, unitamt, taxamt, "
                        "netamt, sellprice, trantype, tranrecno, tranrecno2, isinv, batchrecno) VALUES "
                        "(?,1,?,?,'Debtor',?,?,?,?,?,'INV',?,?,1,0)");
        onHand_ = prepare("UPDATE stokdat SET qtyonhand=qtyonhand+?, rfshcost=1 WHERE record=?");
        stale_ = prepare("UPDATE sec.counter SET rfshcost=1");
        party_ = prepare("INSERT INTO arledger (arprecno, trandate, invref, debit, taxdebit, trantype, tranrecno, "
                         "tranrecno2, userrecno, batchrecno) VALUES (1,?,?,?,?,'INV',?,?,1,0) RETURNING record");
        left_ = prepare("UPDATE arledger SET \"left\"=? WHERE record=?");
        gl_ = prepare("INSERT INTO gledger (glrecno, trandate, tranno, sdesc, debit, credit, taxdebit, taxrecno, "
                      "trantype, tranrecno, tranrecno2, userrecno) VALUES (?,?,?,'Debtor',?,?,?,?,'INV',?,?,1)");
        oldMoves_ = prepare("SELECT stkrecno, qty FROM stokmove WHERE trantype='INV' AND tranrecno=?");
        delMoves_ = prepare("DELETE FROM stokmove WHERE trantype='INV' AND tranrecno=?");
        delLines_ = prepare("DELETE FROM salesdet WHERE salerecno=?");
        delParty_ = prepare("DELETE FROM arledger WHERE trantype='INV' AND tranrecno=?");
        delGL_ = prepare("DELETE FROM gledger WHERE trantype='INV' AND tranrecno=?");
    }
    // Finalizes every statement made through prepare, including the one fill makes, before the
    // handle is closed.
    ~Raw()
    {
        for (sqlite3_stmt* s : all_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void exec(const char* sql) { benchsupport::CheckRaw(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql); }

    // Saves a new invoice (Record 0) or saves Record again.
    int save(const DocumentSaveRequest& r, int Record)
    {
        // BEGIN IMMEDIATE takes the write lock before the counter is read, so the number chosen
        // and the header holding it commit together.
        exec("BEGIN IMMEDIATE");
        const QByteArray date = QByteArrayLiteral("2024-04-02");
        QByteArray number;
        if (Record == 0) {
            // Draws numbers until one is free: with the counter at 1 the UPDATE returns 2, n is 1
            // and the candidate is RW0000001; each taken number costs one more increment.
            do {
                sqlite3_step(next_);
                const int n = sqlite3_column_int(next_, 0) - 1;
                sqlite3_reset(next_);
                number = "RW" + QByteArray::number(n).rightJustified(7, '0');
                sqlite3_bind_text(taken_, 1, number.constData(), -1, SQLITE_TRANSIENT);
                const bool taken = sqlite3_step(taken_) == SQLITE_ROW;
                sqlite3_reset(taken_);
                if (!taken) break;
            } while (true);
        } else {
            // A changed save keeps one fixed number, which the party, movement and GL rows below
            // carry.
            number = "RW-CHANGED";
        }
        // The log row is written first, with the invoice number as its remarks.
        sqlite3_bind_text(log_, 1, number.constData(), -1, SQLITE_TRANSIENT);
        step(log_);
        int record = Record;
        // A new header hands back its record through RETURNING, read before the reset; every row
        // written below points at it.
        if (Record == 0) {
            sqlite3_bind_text(header_, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(header_, 2, date.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(header_, 3, r.totals.gross);
            sqlite3_bind_double(header_, 4, r.totals.lineTax);
            sqlite3_bind_double(header_, 5, r.totals.net);
            sqlite3_bind_int(header_, 6, control);
            sqlite3_step(header_);
            record = sqlite3_column_int(header_, 0);
            sqlite3_reset(header_);
        } else {
            // A changed save updates the header totals in place and keeps its record.
            sqlite3_bind_double(updateHeader_, 1, r.totals.gross);
            sqlite3_bind_double(updateHeader_, 2, r.totals.lineTax);
            sqlite3_bind_double(updateHeader_, 3, r.totals.net);
            sqlite3_bind_int(updateHeader_, 4, record);
            step(updateHeader_);
            // The earlier save taken back.
            sqlite3_bind_int(oldMoves_, 1, record);
            // The old movements are read in full and the SELECT reset before onHand_ runs, so the
            // reversal never steps while that read is open.
            std::vector<std::pair<int, double>> moves;
            while (sqlite3_step(oldMoves_) == SQLITE_ROW)
                moves.emplace_back(sqlite3_column_int(oldMoves_, 0), sqlite3_column_double(oldMoves_, 1));
            sqlite3_reset(oldMoves_);
            // Adding each old quantity back undoes the -qty applied when it was posted: 3 sold
            // from 100000 left 99997, and this restores 100000.
            for (auto [item, qty] : moves) {
                sqlite3_bind_double(onHand_, 1, qty);
                sqlite3_bind_int(onHand_, 2, item);
                step(onHand_);
            }
            // The old movements, lines, party and GL rows are then deleted by record, so the
            // postings below replace them instead of adding to them.
            for (sqlite3_stmt* s : {delMoves_, delLines_, delParty_, delGL_}) {
                sqlite3_bind_int(s, 1, record);
                step(s);
            }
        }
        // The party row debits the net amount, with the line tax as its tax part.
        sqlite3_bind_text(party_, 1, date.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(party_, 2, number.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(party_, 3, r.totals.net);
        sqlite3_bind_double(party_, 4, r.totals.lineTax);
        sqlite3_bind_int(party_, 5, record);
        sqlite3_bind_int(party_, 6, record);
        sqlite3_step(party_);
        const int partyRow = sqlite3_column_int(party_, 0);
        sqlite3_reset(party_);
        // Its open amount starts at the full net, set by a second statement on the returned row.
        sqlite3_bind_double(left_, 1, r.totals.net);
        sqlite3_bind_int(left_, 2, partyRow);
        step(left_);
        // Per-account sums for the GL: index i % 10 is the sales account invoiceLines chose for
        // line i, and i % 2 its tax code.
        double sales[10] = {}, salesTax[10] = {}, tax[2] = {};
        for (int i = 0; i < r.lines.size(); ++i) {
            const DocLine& l = r.lines[i];
            const QByteArray desc = l.maindesc.toUtf8();
            sqlite3_bind_int(line_, 1, record);
            sqlite3_bind_int(line_, 2, l.glrecno);
            sqlite3_bind_int(line_, 3, l.stkrecno);
            sqlite3_bind_text(line_, 4, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line_, 5, l.qty);
            sqlite3_bind_double(line_, 6, l.unitp);
            sqlite3_bind_double(line_, 7, l.grossamt);
            sqlite3_bind_double(line_, 8, l.total);
            sqlite3_bind_double(line_, 9, l.taxamt);
            sqlite3_bind_int(line_, 10, l.taxrecno);
            sqlite3_step(line_);
            const int lineRecord = sqlite3_column_int(line_, 0);
            sqlite3_reset(line_);
            sqlite3_bind_int(move_, 1, l.stkrecno);
            sqlite3_bind_text(move_, 2, date.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(move_, 3, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(move_, 4, l.qty);
            sqlite3_bind_double(move_, 5, l.unitp);
            sqlite3_bind_double(move_, 6, l.taxamt);
            sqlite3_bind_double(move_, 7, l.total);
            // Selling price is the net of tax per unit, rounded to two places: total 9.60 with tax
            // 0.60 over qty 3 gives 3.00.
            sqlite3_bind_double(move_, 8, RoundDecimals(2, RatioOrOne(l.total - l.taxamt, l.qty)));
            sqlite3_bind_int(move_, 9, record);
            sqlite3_bind_int(move_, 10, lineRecord);
            step(move_);
            // Each sale takes its quantity off hand and flags the item's cost for refresh.
            sqlite3_bind_double(onHand_, 1, -l.qty);
            sqlite3_bind_int(onHand_, 2, l.stkrecno);
            step(onHand_);
            // Sales accounts are credited net of tax, with the tax kept as that account's
            // taxdebit.
            sales[i % 10] += l.total - l.taxamt;
            salesTax[i % 10] += l.taxamt;
            tax[i % 2] += l.taxamt;
        }
        // Flags the counter row for a cost refresh, once per save.
        step(stale_);
        // Writes one GL row; tranrecno is always the invoice record, while tranrecno2 is set only
        // for the control row.
        auto gl = [&](int account, double debit, double credit, double taxdebit, int taxrecno, int line2) {
            sqlite3_bind_int(gl_, 1, account);
            sqlite3_bind_text(gl_, 2, date.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(gl_, 3, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(gl_, 4, debit);
            sqlite3_bind_double(gl_, 5, credit);
            sqlite3_bind_double(gl_, 6, taxdebit);
            sqlite3_bind_int(gl_, 7, taxrecno);
            sqlite3_bind_int(gl_, 8, record);
            sqlite3_bind_int(gl_, 9, line2);
            step(gl_);
        };
        // Account a carries only lines with i % 10 == a, so taxCode[a % 2] is the same code those
        // lines used.
        for (int a = 0; a < 10; ++a) gl(salesAccount[a], 0, sales[a], salesTax[a], taxCode[a % 2], 0);
        // Each tax account is credited its code's tax, also recorded as taxdebit.
        for (int t = 0; t < 2; ++t) gl(taxAccount[t], 0, tax[t], tax[t], taxCode[t], 0);
        // The control account is debited the invoice net, against the sales and tax credits above.
        gl(control, r.totals.net, 0, 0, 0, record);
        exec("COMMIT");
        return record;
    }

    // History: headers only, as the number check sees them.
    void fill(int Count, int From)
    {
        // Inserts Count bare headers numbered HS plus From + i padded to seven digits, From 20 and
        // i 0 giving HS0000020, in one transaction; only number, date and party are set.
        sqlite3_stmt* h = prepare("INSERT INTO sales (invno, \"date\", arprecno) VALUES (?, '2024-01-01', 1)");
        exec("BEGIN IMMEDIATE");
        for (int i = 0; i < Count; ++i) {
            const QByteArray n = "HS" + QByteArray::number(From + i).rightJustified(7, '0');
            sqlite3_bind_text(h, 1, n.constData(), -1, SQLITE_TRANSIENT);
            step(h);
        }
        exec("COMMIT");
    }

private:
    // Each statement is kept in all_ so the destructor finalizes it; a prepare error goes to
    // CheckRaw with the SQL text.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        benchsupport::CheckRaw(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), db_, sql);
        all_.push_back(s);
        return s;
    }
    // For statements whose rows are not read: the step result is checked, then the statement is
    // reset for its next binding.
    void step(sqlite3_stmt* s)
    {
        benchsupport::CheckRaw(sqlite3_step(s), db_, sqlite3_sql(s));
        sqlite3_reset(s);
    }
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> all_;
    sqlite3_stmt *next_, *taken_, *header_, *updateHeader_, *log_, *line_, *move_, *onHand_, *stale_, *party_, *left_,
        *gl_, *oldMoves_, *delMoves_, *delLines_, *delParty_, *delGL_;
};

// Prints both times in milliseconds with one decimal and the ratio value/baseline: 0.045 s over
// 0.015 s prints 45.0 ms, 15.0 ms and 3.00.
void figure(const QString& what, double value, double baseline, const QString& target)
{
    out << what << QStringLiteral(": ") << QString::number(value * 1000, 'f', 1) << QStringLiteral(" ms | raw SQLite: ")
        << QString::number(baseline * 1000, 'f', 1) << QStringLiteral(" ms | ratio ")
        << QString::number(value / baseline, 'f', 2) << QStringLiteral(" (") << target << QLatin1Char(')') << Qt::endl;
}

// Runs an insert and returns the newest record of its table, named by the third space-separated
// word of the SQL: "insert into glac (...)" yields glac.
int addRow(db::Connection& conn, const QString& sql, const QVariantMap& params)
{
    db::runSql(conn, sql, params);
    return db::runSql(conn, QStringLiteral("select max(record) from ") + sql.section(QLatin1Char(' '), 2, 2))
        .rows[0][0]
        .toInt();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An argument below 2000, or one atoi reads as 0, is raised to 2000; without one the history
    // is 100000.
    const int history = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-document-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    const QString rawDir = dir.path() + QStringLiteral("/raw");
    QDir().mkpath(rawDir);
    CurrentUserRecNo = 1;
    Settings[slot::GstOn] = true;
    Settings[slot::LogUser] = true;

    // Setup rows go through the company connection in one transaction, before the file is copied
    // for the raw writer.
    db::Connection& conn = dtaTemp->dbaData.connection();
    {
        db::Transaction tx(conn);
        for (int a = 0; a < 10; ++a)
            salesAccount[a] = addRow(conn, QStringLiteral("insert into glac (glcode, glname, gltype) values (:c, :c, 'PL')"),
                                        {{"c", QStringLiteral("S%1").arg(a)}});
        for (int t = 0; t < 2; ++t) {
            taxAccount[t] = addRow(conn, QStringLiteral("insert into glac (glcode, glname, gltype) values (:c, :c, 'BS')"),
                                      {{"c", QStringLiteral("T%1").arg(t)}});
            // Each tax code has rate 6, type SS, and posts to its own tax account.
            taxCode[t] = addRow(conn, QStringLiteral("insert into taxcode (type, code, rate, glrecno) values ('SS', :c, 6, :g)"),
                                   {{"c", QStringLiteral("B%1").arg(t)}, {"g", taxAccount[t]}});
        }
        control = addRow(conn, QStringLiteral("insert into glac (glcode, glname, gltype) values ('CTRL', 'Debtors', 'DL')"), {});
        // Invoice numbering in prefer starts at 1 with prefix IV padded to seven digits; defdrctrl
        // names the control account.
        db::runSql(conn, QStringLiteral("insert into prefer (postnetsales, nextinvno, invprefix, invlpad, defdrctrl) values "
                                        "(True, 1, 'IV', 7, :c)"),
                   {{"c", control}});
        db::runSql(conn, QStringLiteral("insert into ardata (arpcode, arpname) values ('D001', 'Debtor')"));
        // Stock items ITEM0001 to ITEM0200, each with 100000 on hand.
        for (int i = 1; i <= kLines; ++i)
            db::runSql(conn, QStringLiteral("insert into stokdat (code, name, qtyonhand) values (:c, :c, 100000)"),
                       {{"c", QStringLiteral("ITEM%1").arg(i, 4, 10, QLatin1Char('0'))}});
        tx.commit();
    }
    const QString companyFile = DataDir + QStringLiteral("/tables.dat");
    const QString rawFile = rawDir + QStringLiteral("/tables.dat");
    // The raw writer works on a copy taken after setup, so both files start with the same
    // accounts, items and debtor; its counter sits in a file of its own beside it.
    QFile::copy(companyFile, rawFile);
    Raw raw(rawFile, rawDir + QStringLiteral("/counter.dat"));
    out << QStringLiteral("company folder under %1; a %2-line debtors' invoice; history %3 invoices")
               .arg(QDir::tempPath())
               .arg(kLines)
               .arg(history)
        << Qt::endl;

    // Times only SaveDocument, not the building of the request; any outcome but Saved ends the
    // run.
    auto saveNew = [](double scale) {
        DocumentSaveRequest r = request(scale);
        QElapsedTimer t;
        t.start();
        const DocumentSaveResult res = SaveDocument(r);
        const double s = seconds(t);
        if (res.outcome != DocumentSaveResult::Saved) {
            out << "save failed: " << res.message << Qt::endl;
            std::exit(1);
        }
        return std::pair{s, res.record};
    };

    // 1. New invoices.
    double ours = 0, base = 0;
    int lastRecord = 0, lastRaw = 0;
    // Each round saves one invoice per side, so both files grow alike; the last records are kept
    // for figure 2.
    for (int i = 0; i < kRepeats; ++i) {
        auto [s, rec] = saveNew(1.0);
        ours += s;
        lastRecord = rec;
        const DocumentSaveRequest r = request(1.0);
        QElapsedTimer t;
        t.start();
        lastRaw = raw.save(r, 0);
        base += seconds(t);
    }
    figure(QStringLiteral("new 200-line invoice, one transaction"), ours / kRepeats, base / kRepeats,
           QStringLiteral("target at most 3"));

    // 2. The last one saved again, changed.
    ours = base = 0;
    for (int i = 0; i < kRepeats; ++i) {
        // Even rounds use scale 2.0 and odd ones 1.0, so every save changes the quantities from
        // the one before.
        DocumentSaveRequest r = request(i % 2 ? 1.0 : 2.0);
        r.adding = false;
        r.header.record = lastRecord;
        // The number is built from the prefix and seven-digit padding set in prefer, for counter
        // value kRepeats: IV0000010.
        r.header.invno = QStringLiteral("IV%1").arg(kRepeats, 7, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        if (SaveDocument(r).outcome != DocumentSaveResult::Saved) {
            out << "change failed" << Qt::endl;
            return 1;
        }
        ours += seconds(t);
        t.restart();
        // The raw side re-saves its own last record with the same request.
        raw.save(r, lastRaw);
        base += seconds(t);
    }
    figure(QStringLiteral("the same invoice saved again changed"), ours / kRepeats, base / kRepeats,
           QStringLiteral("target at most 3"));

    // 3. With 1,000 and with the whole history stored.
    auto fillTo = [&](int total, int& stored) {
        // Brings both sides up to total invoices with plain headers: with stored 20 and total
        // 1000, headers HS0000020 to HS0000999 go into each file and stored becomes 1000.
        const int more = total - stored;
        if (more <= 0) return;
        db::Transaction tx(conn);
        for (int i = 0; i < more; ++i)
            db::runSql(conn, QStringLiteral("insert into sales (invno, \"date\", arprecno) values (:c, '2024-01-01', 1)"),
                       {{"c", QStringLiteral("HS%1").arg(stored + i, 7, 10, QLatin1Char('0'))}});
        tx.commit();
        raw.fill(more, stored);
        stored = total;
    };
    // Starts at twice kRepeats; it also sets where the HS numbering of the history begins.
    int stored = 2 * kRepeats;
    // Averages five new saves per side and adds them to stored, so the next fill numbers its
    // headers after them.
    auto timeOne = [&] {
        double s = 0, b = 0;
        for (int i = 0; i < 5; ++i) {
            s += saveNew(1.0).first;
            QElapsedTimer t;
            t.start();
            raw.save(request(1.0), 0);
            b += seconds(t);
        }
        stored += 5;
        return std::pair{s / 5, b / 5};
    };
    fillTo(1000, stored);
    const auto small = timeOne();
    out << QStringLiteral("with 1,000 invoices stored: ") << QString::number(small.first * 1000, 'f', 1)
        << QStringLiteral(" ms (raw SQLite ") << QString::number(small.second * 1000, 'f', 1) << QStringLiteral(" ms)")
        << Qt::endl;
    // Fills from 1005 up to history, then times five more saves against the larger tables.
    fillTo(history, stored);
    const auto large = timeOne();
    out << QStringLiteral("with %1 invoices stored: ").arg(history) << QString::number(large.first * 1000, 'f', 1)
        << QStringLiteral(" ms (raw SQLite ") << QString::number(large.second * 1000, 'f', 1) << QStringLiteral(" ms)")
        << Qt::endl;
    // Growth is the large-history time over the small one for each writer: 12.0 ms over 10.0 ms
    // prints 1.20.
    out << QStringLiteral("growth: ") << QString::number(large.first / small.first, 'f', 2)
        << QStringLiteral(" | raw SQLite growth: ") << QString::number(large.second / small.second, 'f', 2)
        << QStringLiteral(" (target within 1.5)") << Qt::endl;

    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    return 0;
}
