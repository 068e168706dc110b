// Figures of the document manager, offscreen, each beside raw SQLite doing
// the same work on the same file:
//   1. the manager's list alone: opened on a batch of N invoices and its
//      first screenful read, against reading that screenful (same join, same
//      order) with a prepared statement (target: at most 3 times);
//   2. opening the invoice manager on the batch and drawing its first
//      screen, against the same screenful read with raw SQLite and drawn by
//      plain Qt widgets of the same window (target: at most 3 times; no
//      window can be drawn in the time a bare select takes, so the bare
//      select's ratio is printed for reference only); on 1,000 invoices and
//      on N, within 1.5 times of each other, which needs a list that reads
//      only the rows it shows;
//   3. reading the list again after a save and standing on the saved record
//      (a record in the middle of the batch), against the same plain floor;
//   4. cancelling a 200-line invoice, against the statements with the same
//      effect on a twin invoice, committed (target: at most 3 times).
//
// Each figure is the best of kRuns runs (program and raw alike), as the
// machine is shared.
//
// Usage: manager_bench [invoices]   100000 by default.

#include "bench/benchsupport.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "documents/documentoperations.h"
#include "documents/forms/frmrctbrow.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/pagedlist.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QTextStream out(stdout);
constexpr int kScreen = 30;  // rows of a first screen
constexpr int kLines = 200;
constexpr int kRuns = 9;

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void native(const QString& sql) { db::connectionFor(QStringLiteral("MyData"))->exec(sql); }

// Batch Batch gets Count invoices of 200 debtors.
void fillBatch(int Batch, int Count)
{
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<%1) "
                          "INSERT INTO sales (arprecno, date, invno, netamt, batchrecno, userrecno, locked, cancelled, printed, cashsale) "
                          "SELECT 1 + x % 200, date('2024-01-01', '+' || (x % 360) || ' days'), 'B%2-' || substr('0000000' || x, -7), "
                          "x % 1000 + 0.5, %2, 1, 0, 0, 0, 0 FROM c")
               .arg(Count)
               .arg(Batch));
}

// A 200-line invoice with its postings, in batch Batch; its record.
int bigInvoice(int Batch)
{
    native(QStringLiteral("INSERT INTO sales (arprecno, date, invno, netamt, batchrecno, userrecno, ctrlrecno) "
                          "VALUES (1, '2024-05-02', 'BIG', 2000, %1, 1, 1)")
               .arg(Batch));
    const int rec = static_cast<int>(sqlite3_last_insert_rowid(db::connectionFor(QStringLiteral("MyData"))->handle()));
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<%1) "
                          "INSERT INTO salesdet (salerecno, stkrecno, glrecno, qty, unitp, grossamt, total) "
                          "SELECT %2, 1 + x % 50, 2, 1, 10, 10, 10 FROM c")
               .arg(kLines)
               .arg(rec));
    native(QStringLiteral("INSERT INTO stokmove (stkrecno, arprecno, trandate, ref, qty, netamt, trantype, tranrecno, tranrecno2, isinv, isin) "
                          "SELECT stkrecno, 1, '2024-05-02', 'BIG', qty, total, 'INV', salerecno, record, 1, 0 FROM salesdet "
                          "WHERE salerecno=%1")
               .arg(rec));
    native(QStringLiteral("INSERT INTO arledger (arprecno, trandate, invref, debit, \"left\", trantype, tranrecno, tranrecno2, ob) "
                          "VALUES (1, '2024-05-02', 'BIG', 2000, 2000, 'INV', %1, %1, 0)")
               .arg(rec));
    native(QStringLiteral("INSERT INTO gledger (glrecno, trandate, tranno, debit, credit, trantype, tranrecno, ob) VALUES "
                          "(2, '2024-05-02', 'BIG', 0, 2000, 'INV', %1, 0), (1, '2024-05-02', 'BIG', 2000, 0, 'INV', %1, 0)")
               .arg(rec));
    return rec;
}

// One screenful of the list with the manager's join and order: Columns of
// the sales row (a) and its debtor (b), prepared and bound.
sqlite3_stmt* screenStatement(sqlite3* db, const char* Columns, int Batch)
{
    const QByteArray sql = QByteArray("SELECT ") + Columns +
                           " FROM sales a LEFT JOIN ardata b ON (a.arprecno=b.record) "
                           "WHERE a.batchrecno = ? ORDER BY a.date, a.record LIMIT ?";
    sqlite3_stmt* st = nullptr;
    benchsupport::CheckRaw(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
    sqlite3_bind_int(st, 1, Batch);
    sqlite3_bind_int(st, 2, kScreen);
    return st;
}

// The screenful read, every column of every row.
double rawScreen(sqlite3* db, int Batch)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = screenStatement(db, "a.*, b.arpcode, b.arpname", Batch);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return ms(t);
}

// The floor any window pays: the same screenful read with raw SQLite and
// drawn by plain Qt widgets (a table widget filled with the rows' text, the
// batch row, the button column and a status bar, at the manager's size),
// with no data layer and no window logic between them.
double plainScreen(sqlite3* db, int Batch)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st =
        screenStatement(db, "a.date, a.invno, b.arpname, a.netamt, a.locked, a.cancelled, a.printed", Batch);
    QDialog form;
    auto* outer = new QVBoxLayout(&form);
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(new QLabel(QStringLiteral("&Batch ID:"), &form));
    auto* batch = new QComboBox(&form);
    batch->addItem(QStringLiteral("A"));
    batchRow->addWidget(batch);
    batchRow->addWidget(new QLineEdit(&form), 1);
    outer->addLayout(batchRow);
    auto* body = new QHBoxLayout;
    auto* table = new QTableWidget(0, 7, &form);
    table->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Invoice #"), QStringLiteral("Name"),
                                      QStringLiteral("Amount"), QStringLiteral("L"), QStringLiteral("C"),
                                      QStringLiteral("P")});
    int row = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        table->insertRow(row);
        for (int c = 0; c < 7; ++c) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            table->setItem(row, c, new QTableWidgetItem(c == 3 ? QString::number(text.toDouble(), 'f', 2) : text));
        }
        ++row;
    }
    sqlite3_finalize(st);
    body->addWidget(table, 1);
    auto* buttons = new QVBoxLayout;
    for (const char* b : {"&Add", "Add Fr&om", "&Change", "&Display", "Ca&ncel", "De&lete", "Loc&k", "&Validate",
                          "Trans&fer", "Li&st", "&Print", "Sea&rch"})
        buttons->addWidget(new QPushButton(QString::fromLatin1(b), &form));
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("Close"), &form));
    body->addLayout(buttons);
    outer->addLayout(body, 1);
    outer->addWidget(new QLabel(&form));
    outer->addWidget(new QStatusBar(&form));
    form.resize(820, 500);
    form.show();
    form.grab();
    return ms(t);
}

// The statements a cancellation of a big invoice runs, committed.
double rawCancel(sqlite3* db, int Record)
{
    QElapsedTimer t;
    t.start();
    const QByteArray r = QByteArray::number(Record);
    auto exec = [db](const QByteArray& sql) {
        benchsupport::CheckRaw(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, sql.constData());
    };
    exec("BEGIN IMMEDIATE");
    exec("INSERT INTO userlog (module, action, remarks) VALUES ('m', 'CANCEL', 'BIG')");
    exec("DELETE FROM arledger WHERE trantype='INV' AND tranrecno=" + r);
    exec("UPDATE stokdat SET qtyonhand=qtyonhand+(SELECT sum(qty) FROM stokmove m WHERE m.stkrecno=stokdat.record AND "
         "m.trantype='INV' AND m.tranrecno=" + r + "), rfshcost=1 WHERE record IN (SELECT stkrecno FROM stokmove WHERE "
         "trantype='INV' AND tranrecno=" + r + ")");
    exec("UPDATE stokmove SET qty=0, netamt=0, unitamt=0 WHERE trantype='INV' AND tranrecno=" + r);
    exec("UPDATE gledger SET debit=0, credit=0, taxdebit=0, taxcredit=0, taxrecno=0 WHERE trantype='INV' AND tranrecno=" + r);
    exec("UPDATE salesdet SET qty=0, unitp=0, grossamt=0, discamt=0, discprct=0, cdiscamt=0, taxamt=0, total=0 WHERE salerecno=" + r);
    exec("UPDATE sales SET grossamt=0, discamt=0, netamt=0, cancelled=1, locked=1 WHERE record=" + r);
    exec("COMMIT");
    return ms(t);
}

struct Opening {
    double open = 0, refresh = 0;
};

Opening openManagerOnce(int SavedRecord)
{
    Opening o;
    QElapsedTimer t;
    t.start();
    {
        TfrmRctbrow form(1000900);
        form.show();
        form.grab();
        o.open = ms(t);
        Settings[slot::SavedRecNo] = SavedRecord;
        t.restart();
        form.RefreshDocumentList();
        form.grab();
        o.refresh = ms(t);
    }
    return o;
}

Opening openManager(int SavedRecord)
{
    Opening best{1e300, 1e300};
    for (int i = 0; i < kRuns; ++i) {
        const Opening o = openManagerOnce(SavedRecord);
        best.open = std::min(best.open, o.open);
        best.refresh = std::min(best.refresh, o.refresh);
    }
    return best;
}

// The manager's list alone (no window): opened on the batch and its first
// screenful read, as the grid reads it.
double listScreen(int Batch)
{
    double best = 1e300;
    QString sql, order;
    {
        TfrmRctbrow form(1000900);  // the list as the manager builds it
        sql = form.list().sqlText();
        order = form.list().order();
    }
    for (int i = 0; i < kRuns; ++i) {
        db::PagedList list(QStringLiteral("MyData"), sql);
        list.setOrder(order);
        QElapsedTimer t;
        t.start();
        list.setParam(QStringLiteral("nBatchrecno1"), Batch);
        list.open();
        for (int r = 0; r < kScreen && r < list.recordCount(); ++r) list.recordAt(r);
        best = std::min(best, ms(t));
    }
    return best;
}

double bestRawScreen(sqlite3* db, int Batch)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) best = std::min(best, rawScreen(db, Batch));
    return best;
}

double bestPlainScreen(sqlite3* db, int Batch)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) best = std::min(best, plainScreen(db, Batch));
    return best;
}

void line(const QString& what, double program, double raw, double target)
{
    out << QStringLiteral("%1 %2 ms   raw %3 ms   ratio %4 (target <= %5)\n")
               .arg(what, -46)
               .arg(program, 9, 'f', 2)
               .arg(raw, 8, 'f', 2)
               .arg(raw > 0 ? program / raw : 0.0, 7, 'f', 1)
               .arg(target, 0, 'f', 1);
    out.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int big = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 100000;
    ui::ScriptedPrompter prompter;
    ui::setPrompter(&prompter);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-manager-bench-XXXXXX"));
    benchsupport::MakeCompany(dir.path());
    CurrentUserRecNo = 1;
    Settings[slot::BatchesOn] = true;

    native(QStringLiteral("INSERT INTO prefer (entrydate1, entrydate2) VALUES ('2023-01-01', '2024-12-31')"));
    native(QStringLiteral("INSERT INTO mnpsmain (name, realname, override) VALUES ('S', 'S', 1)"));
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<200) "
                          "INSERT INTO ardata (arpcode, arpname) SELECT printf('D%03d', x), printf('Debtor %d', x) FROM c"));
    native(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<50) "
                          "INSERT INTO stokdat (code, name, qtyonhand) SELECT printf('I%03d', x), printf('Item %d', x), 1000 FROM c"));
    native(QStringLiteral("INSERT INTO batch (batchid, module, userrecno, allowedusers, hide, locked) VALUES "
                          "('A', 'DI', 1, '_', 0, 0), ('B', 'DI', 1, '_', 0, 0)"));
    fillBatch(1, 1000);
    fillBatch(2, big);
    int bigRecords[kRuns], twinRecords[kRuns];
    for (int i = 0; i < kRuns; ++i) {
        bigRecords[i] = bigInvoice(1);
        twinRecords[i] = bigInvoice(1);
    }
    const int bigRecord = bigRecords[0];
    const int middleRecord = db::connectionFor(QStringLiteral("MyData"))
                                 ->scalar(QStringLiteral("SELECT record FROM sales WHERE batchrecno=2 ORDER BY record LIMIT 1 OFFSET %1")
                                              .arg(big / 2))
                                 .toInt();

    sqlite3* raw = nullptr;
    benchsupport::CheckRaw(sqlite3_open((DataDir + QStringLiteral("/tables.dat")).toUtf8().constData(), &raw), raw,
                           "open");
    db::registerDecimalFunctions(raw);

    out << "document manager, offscreen; " << big << " invoices in the large batch\n";
    // Batch A (1,000 invoices) is the first batch the manager opens; B is
    // reached by making it the first.
    const Opening small = openManager(bigRecord);
    native(QStringLiteral("UPDATE batch SET batchid='0' WHERE batchid='B'"));
    const Opening large = openManager(middleRecord);
    const double rawLarge = bestRawScreen(raw, 2);
    const double plainLarge = bestPlainScreen(raw, 2);
    line(QStringLiteral("the list alone, first screen, %1 invoices").arg(big), listScreen(2), rawLarge, 3);
    out << QStringLiteral("raw SQLite read and plain Qt drawing of the same screen: %1 ms (%2 times the bare select)\n")
               .arg(plainLarge, 0, 'f', 2)
               .arg(plainLarge / rawLarge, 0, 'f', 1);
    auto vsPlain = [&](const QString& what, double program) {
        out << QStringLiteral("%1 %2 ms   plain %3 ms   ratio %4 (target <= 3.0; bare select ratio %5)\n")
                   .arg(what, -46)
                   .arg(program, 9, 'f', 2)
                   .arg(plainLarge, 6, 'f', 2)
                   .arg(program / plainLarge, 7, 'f', 1)
                   .arg(program / rawLarge, 0, 'f', 1);
        out.flush();
    };
    vsPlain(QStringLiteral("open and draw, 1,000 invoices"), small.open);
    vsPlain(QStringLiteral("open and draw, %1 invoices").arg(big), large.open);
    out << QStringLiteral("large opening / small opening: %1 (target <= 1.5)\n")
               .arg(large.open / small.open, 0, 'f', 1);
    vsPlain(QStringLiteral("read again after a save, %1 invoices").arg(big), large.refresh);

    double rawCancelMs = 1e300;
    for (int i = 0; i < kRuns; ++i) rawCancelMs = std::min(rawCancelMs, rawCancel(raw, twinRecords[i]));
    sqlite3_close(raw);
    const ManagerKindInfo& di = *ManagerKindOfTag(1000900);
    double cancelMs = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        const bool ok = CancelDocumentWithLog(di, ReadDocumentRow(di, bigRecords[i]), QStringLiteral("m"));
        cancelMs = std::min(cancelMs, ms(t));
        if (!ok) out << "the cancellation failed\n";
    }
    line(QStringLiteral("cancel a %1-line invoice").arg(kLines), cancelMs, rawCancelMs, 3);

    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    db::Session::closeAll();
    return 0;
}
