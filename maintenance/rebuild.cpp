/*
 * Runs the ledger rebuild-and-validation job. It removes what postings wrote, reposts GL
 * transactions and the other stages, restores the cleared flags of bank rows, and then validates.
 * RebuildLedgersJob fixes the order, and every stage logs through step and stepDone on the shared
 * RebuildRun, which carries the report, the options and ErrorsFound. WorkerTables and
 * PostingByStatements close the table module's cursors for the span of a stage, and WorkerTables
 * reopens them. The scratch table links RemovePostedData, which copies cleared GL rows into it, to
 * RestoreClearedFlags, which marks the reposted rows from it.
 */
#include "maintenance/rebuild.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/maintenancejob.h"
#include "maintenance/rebuild_p.h"
#include "services/arap_posting.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"

#include <QLocale>

#include <cmath>
#include <map>
#include <vector>

namespace rebuild {

WorkerTables::WorkerTables(const QStringList& Names) : names_(Names)
{
    // The constructor throws before it touches any table, so the destructor never runs for this
    // object.
    if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
    for (QString& n : names_) {
        // "tblStokdat:record" opens the cursor in that index.
        const QString index = n.section(QLatin1Char(':'), 1);
        // Only the part before the colon is kept in names_, so the destructor looks up plain table
        // names. A name the module does not know is skipped.
        n = n.section(QLatin1Char(':'), 0, 0);
        db::Table* t = dtaMod->FindTable(n);
        if (!t) continue;
        // An open table is closed first, and the index is set before the table opens again.
        if (t->active()) t->close();
        if (!index.isEmpty()) t->setIndexName(index);
        t->open();
    }
}

WorkerTables::~WorkerTables()
{
    // Closes every kept name the module finds, whether or not this object opened it.
    for (const QString& n : names_) {
        if (db::Table* t = dtaMod->FindTable(n)) t->close();
    }
}

PostingByStatements::PostingByStatements(const QStringList& Names) : names_(Names)
{
    if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
    for (const QString& n : names_) {
        // Closes each listed table that is open and opens none.
        if (db::Table* t = dtaMod->FindTable(n); t && t->active()) t->close();
    }
}

PostingByStatements::~PostingByStatements()
{
    // Left closed, as WorkerTables leaves the cursors it opened: one opened
    // meanwhile on this thread would hold the job's connection.
    for (const QString& n : names_) {
        if (db::Table* t = dtaMod->FindTable(n); t && t->active()) t->close();
    }
}

}  // namespace rebuild

using namespace rebuild;

namespace {

QString quotedName(const QString& Name)
{
    // The double quotes make the scratch name a quoted identifier in the statements that use it.
    return QLatin1Char('"') + Name + QLatin1Char('"');
}

QString programDateTime(const QDateTime& D)
{
    // Example: the program's date text followed by " 14:05:09".
    return DateToStr(D.date()) + QLatin1Char(' ') + D.time().toString(QStringLiteral("hh:mm:ss"));
}

// Slot 88 while the stages run: the posting routines then write through the
// table module's cursors and leave the open amounts to the balance updates.
class RebuildRunningFlag {
public:
    // The flag is set on construction and cleared on destruction, so a stage that throws still
    // clears it and resets the repost batch slot to 0.
    RebuildRunningFlag() { Settings[slot::RebuildRunning] = true; }
    ~RebuildRunningFlag()
    {
        Settings[slot::RebuildRunning] = false;
        Settings[slot::RepostBatchRecNo] = 0;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Removal and orphaned batches

void RemovePostedData(RebuildRun& Run)
{
    // What no document can post again stays: the stock receipts' own
    // movements, and the return of consigned goods that an invoice made
    // from consignment sales posted, where a closing that brought the books
    // forward has removed that invoice (every invoice dated up to it), its
    // consolidation leaving the return standing beside the delivery it
    // offsets.
    const QDate closedUpTo = ReadClosedYear().broughtForwardUpTo;
    // When no closing has brought the books forward, closedUpTo is invalid and the extra condition
    // is empty, so every stock movement except the receipts' is removed.
    const QString keptReturns =
        closedUpTo.isValid() ? QStringLiteral("and not (trantype='CSNS' and trandate<=:dClosed) ") : QString();
    // The steps run in order, each logged, executed and marked done. Each delete by type comes
    // before its orphan delete, so the orphan delete only meets rows the first pass kept, such as
    // the 'OB' rows of a debtor or creditor that no longer exists.
    const struct {
        const char* line;
        QString sql;
    } steps[] = {
        {"Removing transaction data from debtors' ledger...",
         QStringLiteral("delete from arledger where trantype<>'OB'; ")},
        {"Removing transaction data with invalid debtor codes from debtors' ledger...",
         QStringLiteral("delete from arledger where not arprecno in (select record from ardata); ")},
        {"Removing transaction data from creditors' ledger...", QStringLiteral("delete from apledger where trantype<>'OB'; ")},
        {"Removing transaction data with invalid creditor codes from creditors' ledger...",
         QStringLiteral("delete from apledger where not arprecno in (select record from apdata); ")},
        {"Removing transaction data from stock ledger...",
         QStringLiteral("delete from stokmove where trantype<>'STRCT' ") + keptReturns + QStringLiteral("; ")},
        {"Resetting quantities in stock data...", QStringLiteral("update stokdat set qtyonhand=0.00; ")},
        {"Resetting sold and returned quantities in debtors' consignments...",
         QStringLiteral("update consign2 set qtysold=0.00, qtyretn=0.00; ")},
        {"Resetting sold and returned quantities in creditors' consignments...",
         QStringLiteral("update csncrct2 set qtysold=0.00, qtyretn=0.00; ")},
    };
    const QVariantMap closed{{QStringLiteral("dClosed"), closedUpTo}};
    for (const auto& s : steps) {
        step(Run, QLatin1String(s.line));
        // Only the stock statement can hold :dClosed, and only when closedUpTo is valid; the other
        // statements get no parameters.
        cdata::execute(s.sql, s.sql.contains(QLatin1String(":dClosed")) ? closed : QVariantMap());
        stepDone(Run);
    }
    // The stock that the movements kept moved stays on hand.
    cdata::execute(QStringLiteral(
        "update stokdat set qtyonhand=(select coalesce(sum(if(isin,qty,-qty)),0) from stokmove "
        "where stokmove.stkrecno=stokdat.record) where record in (select stkrecno from stokmove)"));

    step(Run, QStringLiteral("Removing transaction data from general ledger..."));
    // The scratch table is dropped and refilled before the delete below, because
    // RestoreClearedFlags later reads the deleted cleared rows from it.
    const QString scratch = quotedName(Run.Options.ScratchTable);
    cdata::execute(QStringLiteral("drop table if exists ") + scratch);
    // The copy takes cleared rows that are not opening rows, plus cleared AROB and APOB rows. The
    // delete below removes non-opening rows whose type does not start with X, and all AROB and
    // APOB rows, so other opening rows and X rows stay in place.
    cdata::execute(QStringLiteral("select * into ") + scratch +
                   QStringLiteral(" from gledger where cleared and (not ob or trantype='AROB' or trantype='APOB')"));
    cdata::execute(QStringLiteral("delete from gledger where ((not ob) and (not trantype like 'X%')) or "
                                  "trantype='AROB' or trantype='APOB'; "));
    stepDone(Run);
    step(Run, QStringLiteral("Removing transaction data with invalid GL codes from general ledger..."));
    // Rows of any type, opening rows included, are removed when their GL account record no longer
    // exists.
    cdata::execute(QStringLiteral("delete from gledger where not glrecno in (select record from glac); "));
    stepDone(Run);
}

void RepairOrphanedBatches(RebuildRun& Run)
{
    // For each batched kind, rows whose batchrecno matches no batch of that kind's module are
    // moved to that module's batch with the lowest record.
    for (const BatchedKind& k : kBatchedKinds) {
        step(Run, QStringLiteral("Checking for and fixing orphaned ") + QLatin1String(k.name) +
                      QStringLiteral(" transactions..."));
        const QString table = QLatin1String(k.table);
        const QVariantMap p{{QStringLiteral("cModule"), QLatin1String(k.module)}};
        const QString orphan = QStringLiteral(" where not batchrecno in (select record from batch where module=:cModule)");
        if (count(QStringLiteral("select coalesce(count(record),0) as nCount from ") + table + orphan, p) >= 1) {
            const int first = cdata::scalar(QStringLiteral("select coalesce(min(record),0) from batch where module=:cModule"), p)
                                  .toInt();
            // When the module has no batch, min gives 0 and the orphaned rows are left as they
            // are.
            if (first >= 1) {
                QVariantMap q = p;
                q.insert(QStringLiteral("nBatch"), first);
                cdata::execute(QStringLiteral("update ") + table + QStringLiteral(" set batchrecno=:nBatch") + orphan, q);
            }
        }
        stepDone(Run);
    }
}

// ---------------------------------------------------------------------------
// GL transactions

void RepostGLTransactions(RebuildRun& Run)
{
    // The GL ledger table is closed while this stage runs. The tax-code and GL-type maps are read
    // once, so no line needs its own lookup query.
    PostingByStatements tables({QStringLiteral("tblGledger")});
    const ClosedYear closed = ReadClosedYear();
    const QHash<int, QVariant> taxAccount = recordMap(QStringLiteral("taxcode"), QStringLiteral("glrecno"));
    const QHash<int, QVariant> glType = recordMap(QStringLiteral("glac"), QStringLiteral("gltype"));

    // The maximum counts every header, cancelled ones included, because progress advances before
    // the cancelled header is skipped.
    Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from gltran"))));
    step(Run, QStringLiteral("Rebuilding") + QLatin1Char(' ') + QStringLiteral("GL transactions") + QStringLiteral("..."));
    RecordPages pages(QStringLiteral("select record, trandate, tranno, addref, \"desc\", userrecno, batchrecno, cancelled "
                                     "from gltran"));
    int done = 0;
    while (pages.next()) {
        const db::Cursor& headers = pages.row();
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        if (headers.value(7).toBool()) continue;
        const int H = headers.value(0).toInt();
        const QDate date = headers.value(1).toDate();
        const QString tranno = headers.value(2).toString();
        const QString addref = headers.value(3).toString();
        const QString text = headers.value(4).toString();
        const int user = headers.value(5).toInt();
        const int batch = headers.value(6).toInt();
        // The header's batch is kept in a settings slot while its lines post. The slot is reset to
        // 0 after the loop, and by RebuildRunningFlag if a posting throws.
        Settings[slot::RepostBatchRecNo] = batch;
        const StoredGLTranHeader header{.record = H,
                                        .trandate = date,
                                        .tranno = tranno,
                                        .addref = addref,
                                        .desc = text,
                                        .userrecno = user,
                                        .batchrecno = batch};
        // A header's lines are read in record order.
        db::Cursor lines(cdata::database(),
                         QStringLiteral("select record, glrecno, \"desc\", debit, credit, taxdebit, taxrecno, isdebit, "
                                        "taxcredit from gltran2 where gltranrecno=:nH order by record"),
                         {{QStringLiteral("nH"), H}});
        while (lines.next()) {
            const int L = lines.value(0).toInt();
            const int glrecno = lines.value(1).toInt();
            const double debit = lines.value(3).toDouble();
            const double credit = lines.value(4).toDouble();
            const StoredGLTranLine line{.record = L,
                                        .glrecno = glrecno,
                                        .desc = lines.value(2).toString(),
                                        .debit = debit,
                                        .credit = credit,
                                        .taxdebit = lines.value(5).toDouble(),
                                        .taxcredit = lines.value(8).toDouble(),
                                        .taxrecno = lines.value(6).toInt(),
                                        .isdebit = lines.value(7).toBool()};
            const int taxrecno = line.taxrecno;
            // The tax account is the tax code's GL record, or 0 when the line has no tax code
            // (taxrecno below 1) or the code is unknown.
            const int account = taxrecno >= 1 && taxAccount.contains(taxrecno) ? taxAccount.value(taxrecno).toInt() : 0;
            for (const GLEntry& e : PlanGLTranLine(header, line, account, closed)) PostGLEntry(e);
            const QString type = glType.value(glrecno).toString().trimmed();
            // Only a line on an account of type DL or CL with a positive debit or credit also
            // posts the AR/AP ledger entries planned for its header and line record.
            if ((type == QLatin1String("DL") || type == QLatin1String("CL")) && (debit > 0 || credit > 0)) {
                for (const ArApLedgerEntry& e : PlanGLTranApplications(header, L, closed)) PostArApLedgerEntry(e);
            }
        }
    }
    Settings[slot::RepostBatchRecNo] = 0;
    stepDone(Run);
    Run.Report.gauge(ui::GaugeCommand::Done);
}

// The posting notification these passes call has no effect in this program:
// the opening and external rows are walked for the log and left as they are.
void WalkGLOpeningRows(RebuildRun& Run)
{
    // With no such rows the function writes no log line at all; otherwise it logs the step and
    // closes the gauge.
    if (count(QStringLiteral("select count(*) from gledger where ob and not trantype like 'X%'")) == 0) return;
    step(Run, QStringLiteral("Rebuilding") + QStringLiteral(" GL opening balances..."));
    Run.Report.gauge(ui::GaugeCommand::Done);
    stepDone(Run);
}

void WalkExternalRows(RebuildRun& Run)
{
    // External rows are only counted and logged, never changed.
    if (count(QStringLiteral("select count(*) from gledger where trantype like 'X%' ")) == 0) return;
    step(Run, QStringLiteral("Posting external transactions..."));
    stepDone(Run);
}

// A cleared row is found again by what the save and the rebuild write alike:
// its source (type, header, line), number, account, date and amounts. A row
// of another line, account or amount of the same transaction keeps its own
// state.
void RestoreClearedFlags(RebuildRun& Run)
{
    const QString scratch = quotedName(Run.Options.ScratchTable);
    // The scratch table was filled by RemovePostedData in this same run, so RemovePostedData must
    // run before this function.
    db::Cursor saved(cdata::database(),
                     QStringLiteral("select trantype, tranrecno, tranrecno2, glrecno, cleardate, tranno, trandate, debit, "
                                    "credit from ") +
                         scratch + QStringLiteral(" "));
    Run.Report.gauge(ui::GaugeCommand::Max,
                     static_cast<int>(count(QStringLiteral("select count(*) from ") + scratch)));
    step(Run, QStringLiteral("Setting cleared status for bank transactions..."));
    int done = 0;
    while (saved.next()) {
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        const QDate cleardate = saved.value(4).toDate();
        QVariantMap p{{QStringLiteral("cTrantype"), saved.value(0)},
                      {QStringLiteral("nTranrecno"), saved.value(1)},
                      {QStringLiteral("nTranrecno2"), saved.value(2)},
                      {QStringLiteral("nGlrecno"), saved.value(3)},
                      {QStringLiteral("cTranno"), saved.value(5).toString()},
                      {QStringLiteral("dTrandate"), saved.value(6)},
                      {QStringLiteral("nDebit"), saved.value(7).toDouble()},
                      {QStringLiteral("nCredit"), saved.value(8).toDouble()}};
        // Every matching row is marked cleared. The saved clear date is copied only when it is
        // valid and after 1 January 1900; otherwise the row keeps the date the repost gave it.
        QString set = QStringLiteral("cleared=True");
        if (cleardate.isValid() && cleardate > QDate(1900, 1, 1)) {
            set += QStringLiteral(", cleardate=:dCleardate");
            p.insert(QStringLiteral("dCleardate"), cleardate);
        }
        // The transaction number is compared through coalesce, so a null number matches a saved
        // empty one. Amounts match within half a cent: 10.004 matches 10.00, while 10.01 does not.
        cdata::execute(QStringLiteral("update gledger set ") + set +
                           QStringLiteral(" where trantype=:cTrantype and tranrecno=:nTranrecno and "
                                          "tranrecno2=:nTranrecno2 and glrecno=:nGlrecno and coalesce(tranno,'')=:cTranno "
                                          "and trandate=:dTrandate and abs(debit-:nDebit)<0.005 and "
                                          "abs(credit-:nCredit)<0.005"),
                       p);
    }
    stepDone(Run);
    Run.Report.gauge(ui::GaugeCommand::Done);
}

void ComputeLastYearBalances(RebuildRun& Run)
{
    const QDate F = Run.Options.FirstDateOfNextYear;
    // F is the first day of the next fiscal year, and S is one year before it. For example, F
    // 01/03/2026 gives S 01/03/2025, and last year runs from 01/03/2025 to 28/02/2026.
    const QDate S = F.addYears(-1);
    // Accounts without movements end at 0.00, not at an earlier run's figure.
    QString zero = QStringLiteral("update glac set glast=0.00");
    // glast and glast0 to glast12 are all zeroed.
    for (int k = 0; k <= 12; ++k) zero += QStringLiteral(", glast%1=0.00").arg(k);
    cdata::execute(zero);

    step(Run, QStringLiteral("Updating balances before last year's first fiscal month..."));
    {
        db::Cursor c(cdata::database(),
                     QStringLiteral("select glrecno, sum(debit-credit) as nBal from gledger where trandate<:dStart group by glrecno "),
                     {{QStringLiteral("dStart"), S}});
        // glast and glast0 both take an account's balance of all rows dated before S.
        while (c.next()) {
            cdata::execute(QStringLiteral("update glac set glast=:nBal, glast0=:nBal where record=:nRecord"),
                           {{QStringLiteral("nBal"), c.value(1)}, {QStringLiteral("nRecord"), c.value(0)}});
        }
    }
    stepDone(Run);

    QStringList keys;
    // Each key joins a year and a month as digits, one key for each month of the year: S
    // 01/03/2025 gives "20253" for month 1 up to "20262" for month 12.
    for (int k = 1; k <= 12; ++k) {
        const QDate m = S.addMonths(k - 1);
        keys << QString::number(m.year()) + QString::number(m.month());
    }
    step(Run, QStringLiteral("Updating balances for last year..."));
    db::Cursor c(cdata::database(),
                 QStringLiteral("select glrecno, extract(month from trandate) as nMonth, extract(year from trandate) as nYear, "
                                "sum(debit-credit) as nBal from gledger where trandate between :dStart and :dEnd "
                                "group by glrecno, nYear, nMonth order by glrecno, nYear, nMonth "),
                 {{QStringLiteral("dStart"), S}, {QStringLiteral("dEnd"), F.addDays(-1)}});
    while (c.next()) {
        const QString key = QString::number(c.value(2).toInt()) + QString::number(c.value(1).toInt());
        // A key that is not found gives -1 from indexOf, and std::max turns it into month 1 rather
        // than the glast0 column.
        const int k = std::max(1, static_cast<int>(keys.indexOf(key)) + 1);
        // glast adds each month's balance to the balance before S, so after the last month it
        // holds the balance at the year's end.
        cdata::execute(QStringLiteral("update glac set glast=glast+:nBal, glast%1=:nBal where record=:nRecord").arg(k),
                       {{QStringLiteral("nBal"), c.value(3)}, {QStringLiteral("nRecord"), c.value(0)}});
    }
    stepDone(Run);
}

// ---------------------------------------------------------------------------
// The job

QString RebuildDurationText(const QDateTime& Start, const QDateTime& End)
{
    // Seconds are dropped: 150 seconds give "2 minutes", and 59 seconds give "less than 1 minute".
    const qint64 M = Start == End ? 0 : Start.secsTo(End) / 60;
    const qint64 H = M / 60;
    const qint64 m = M - 60 * H;
    QString T;
    if (H >= 1) T = QString::number(H) + QStringLiteral(" hour") + (H == 1 ? QString() : QStringLiteral("s")) + QLatin1Char(' ');
    if (m >= 1) {
        T = (T + QLatin1Char(' ') + QString::number(m) + QStringLiteral(" minute") + (m == 1 ? QString() : QStringLiteral("s")))
                .trimmed();
    }
    if (H == 0 && m == 0) T = QStringLiteral("less than 1 minute");
    return T;
}

QString RebuildSummaryText(bool Rebuilt, bool ErrorsFound, const QDateTime& Start, const QDateTime& End)
{
    // Example: a validation alone that finds errors reads "Validation process completed WITH
    // errors in ...", then a line that advises a rebuild. A rebuild uses "processes" and never
    // adds that line.
    QString s = Rebuilt ? QStringLiteral("Rebuild and validation") : QStringLiteral("Validation");
    s += QStringLiteral(" process") + (Rebuilt ? QStringLiteral("es") : QString()) + QStringLiteral(" completed ") +
         (ErrorsFound ? QStringLiteral("WITH") : QStringLiteral("without")) + QStringLiteral(" errors") +
         QStringLiteral(" in ") + RebuildDurationText(Start, End);
    if (ErrorsFound && !Rebuilt) {
        s += QStringLiteral(".\r\nRebuild advised (or transaction change followed by rebuild if rebuild alone does not work).");
    } else {
        s += QLatin1Char('.');
    }
    return s;
}

QString ValidationAmount(double Value)
{
    // English (United States) always gives "." as the point and "," between thousands: 1234.5
    // becomes "1,234.50" after rounding to two decimals.
    QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(RoundDecimals(2, Value), 'f', 2);
}

void RebuildLedgersJob(ui::JobReport& Report, const RebuildOptions& Options)
{
    // Other workstations' saves are refused at once while the ledgers are
    // rewritten, whoever started the job.
    const auto mark = Options.Rebuild ? MarkCompanyFolder(QStringLiteral("The ledger rebuild")) : nullptr;
    RebuildRun run{Report, Options};
    if (run.Options.ScratchTable.isEmpty()) run.Options.ScratchTable = Settings[slot::ScratchName1].toString();
    // This throws before any data is changed.
    if (run.Options.ScratchTable.isEmpty()) {
        throw db::Error(db::ErrEngine, QStringLiteral("This workstation has no scratch table name"));
    }
    // Options.Now lets the caller supply the clock; without it the current time is used for both
    // start and end.
    auto now = Options.Now ? Options.Now : [] { return QDateTime::currentDateTime(); };
    // The flag is set before any stage and stays set until the job returns or throws.
    RebuildRunningFlag running;
    if (Options.NextFiscalYear) {
        // With the job: a failed run leaves the fiscal year as it was.
        cdata::execute(QStringLiteral("update prefer set fiscalmonth1=:nMonth, currentyear=:nYear"),
                       {{QStringLiteral("nMonth"), Options.FirstDateOfNextYear.month()},
                        {QStringLiteral("nYear"), Options.FirstDateOfNextYear.year()}});
    }
    // The start time is taken after the fiscal-year update, so the duration covers only the
    // stages.
    const QDateTime start = now();
    // RemovePostedData runs first because it fills the scratch table. RestoreClearedFlags runs
    // after every repost, so the rows it matches exist again. Last year's balances are computed
    // last, from the finished ledger.
    if (Options.Rebuild) {
        Report.status(QStringLiteral("Removing Posted Data..."));
        RemovePostedData(run);
        Report.status(QStringLiteral("Rebuilding..."));
        RepairOrphanedBatches(run);
        RepostGLTransactions(run);
        WalkGLOpeningRows(run);
        RepostDocuments(run);
        RepostClaimPostings(run);
        UpdateInvoiceBalances(run);
        RepostStockAdjustments(run);
        RepostOpeningStock(run);
        RefreshStockCostsForRebuild(run);
        WalkExternalRows(run);
        RestoreClearedFlags(run);
        if (Options.NextFiscalYear) ComputeLastYearBalances(run);
    }
    // Validation and the balance check run in both modes, after any rebuild.
    ValidateTransactions(run);
    CheckLedgerBalances(run);

    WriteUserLog(Options.Rebuild ? QStringLiteral("Rebuild Followed By Validation") : QStringLiteral("Validate Only"),
                 Options.Rebuild ? QStringLiteral("REBUILDVAL") : QStringLiteral("VALIDATE"), QString());
    Report.status(QStringLiteral("Completed"));
    Report.busy(false);
    // The end time is taken after the user-log row and the status updates.
    const QDateTime end = now();
    const QString summary = RebuildSummaryText(Options.Rebuild, run.ErrorsFound, start, end);
    Report.log(QString());
    Report.log(QStringLiteral("Process started at ") + programDateTime(start) + QStringLiteral(" and ended at ") +
               programDateTime(end) + QStringLiteral(".") + QStringLiteral("\r\n") + summary);
    Report.finish(summary);
}
