// The rebuild's document stages: debtors' and creditors' documents and
// consignments posted again, the open amounts per invoice, the stock
// adjustments, the opening stock and the cost replay.

#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/rebuild.h"
#include "maintenance/rebuild_p.h"
#include "maintenance/stockrefresh.h"
#include "services/arap_posting.h"
#include "services/gl_posting.h"
#include "services/postingplan.h"
#include "services/stockposting.h"

#include <vector>

using namespace rebuild;

namespace {

// The kinds in the order they are posted again; what each posts is its
// posting plan (services/postingplan.h), as its save posts it.
struct DocType {
    // Table read with "select * from" for the kind's headers; its row count also sets the gauge's
    // maximum.
    const char* header;
    // Table of the kind's lines; it is touched only for kinds that are not consignments, where
    // line text is filled in before posting.
    const char* lines;
    // Passed to ReadStoredDocument and BooksConsignmentQuantities; only "INV" also reads the
    // header's fromcsn flag.
    const char* trantype;
    const char* logText;
    // Header column that holds the document number; a blank value or "!?" leaves the document
    // unposted.
    const char* number;
    // True for the six consignment kinds, which skip the filling of additional text on their
    // lines.
    bool consignment;
};

// RepostDocuments walks this table front to back, so the row order is the posting order: the six
// debtors' and creditors' documents first, then the six consignment kinds.
const DocType kDocTypes[] = {
    {"sales", "salesdet", "INV", "debtors' invoice data", "invno", false},
    {"arcn", "arcn2", "ARCN", "debtors' credit note data", "invno", false},
    {"ardn", "ardn2", "ARDN", "debtors' debit note data", "invno", false},
    {"apinv", "apinv2", "APINV", "creditors' invoice data", "invno", false},
    {"apcn", "apcn2", "APCN", "creditors' credit note data", "invno", false},
    {"apdn", "apdn2", "APDN", "creditors' debit note data", "invno", false},
    {"consign", "consign2", "CSN", "debtors' consignment data", "invno", true},
    {"csnsale", "csnsale2", "CSNS", "debtors' consignment sales data", "tranno", true},
    {"csnretn", "csnretn2", "CSNR", "debtors' consignment return data", "tranno", true},
    {"csncrct", "csncrct2", "CSNCRCT", "creditors' consignment receipt data", "tranno", true},
    {"csncsal", "csncsal2", "CSNCS", "creditors' consignment sales data", "tranno", true},
    {"csncret", "csncret2", "CSNCR", "creditors' consignment return data", "tranno", true},
};

// Posts each document of one kind again, one header row at a time, then books the kind's
// consignment quantities once after the last header.
void repostType(RebuildRun& Run, const DocType& T, const DocumentPostingContext& Context)
{
    const QString trantype = QLatin1String(T.trantype);
    const QString header = QLatin1String(T.header);
    const QString linesTable = QLatin1String(T.lines);
    const bool consignment = T.consignment;

    // The maximum counts every header row, skipped ones included, because progress ticks before a
    // row can be skipped, so the gauge still reaches its maximum.
    Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from ") + header)));
    step(Run, QStringLiteral("Rebuilding") + QLatin1Char(' ') + QLatin1String(T.logText) + QStringLiteral("..."));
    RecordPages pages(QStringLiteral("select * from ") + header);
    int done = 0;
    while (pages.next()) {
        const db::Cursor& headers = pages.row();
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        const QString K = field(headers, QLatin1String(T.number)).toString();
        // Cancelled documents, blank numbers and "!?" are skipped, and nothing of theirs is posted
        // again.
        if (field(headers, QStringLiteral("cancelled")).toBool() || K.trimmed().isEmpty() || K == QLatin1String("!?")) continue;
        const int H = field(headers, QStringLiteral("record")).toInt();
        // Only an invoice can be marked fromcsn; the default false covers headers without the
        // column.
        const bool fromcsn = trantype == QLatin1String("INV") && field(headers, QStringLiteral("fromcsn"), false).toBool();
        // Set on every document, so a true value from one invoice never carries over to the next
        // document of any kind.
        Settings[slot::ReverseConsignmentSales] = fromcsn;

        // A line without its additional text takes the main text.
        if (!consignment) {
            // Fills only the document's own lines (salerecno equal to its record) whose additional
            // text is empty and whose main text is not, so lines that already have their own text
            // keep it.
            cdata::execute(QStringLiteral("update ") + linesTable +
                           QStringLiteral(" set adddesc=maindesc where salerecno=:nH and (adddesc is null or adddesc='') "
                                          "and maindesc is not null and maindesc<>''"),
                           {{QStringLiteral("nH"), H}});
        }

        // The stored document is read by its kind and record and planned with the shared context,
        // so every document is posted the way its plan says.
        const StoredDocument doc = ReadStoredDocument(trantype, H);
        WritePostingPlan(PlanDocumentPosting(doc, Context));
    }
    // The sold or returned quantities the kind's documents book on the
    // delivery or receipt lines they draw on, by the state each records, as
    // their saves and jobs booked them (the removal set them to 0.00).
    if (BooksConsignmentQuantities(trantype)) WriteConsignmentQuantities(trantype);
    // The step closes only after the consignment quantities are written, so they count as part of
    // the kind's stage.
    stepDone(Run);
    Run.Report.gauge(ui::GaugeCommand::Done);
}

}  // namespace

// One statement set and one stock run span all twelve kinds, and the stock is written back once,
// after the last kind.
void RepostDocuments(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblGledger"), QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    DocumentPostingContext context = ReadDocumentPostingContext();
    // Postings are made under the user running the rebuild.
    context.userrecno = CurrentUserRecNo;
    for (const DocType& t : kDocTypes) repostType(Run, t, context);
    stock.writeBack();
}

void RepostClaimPostings(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblGledger"), QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    DocumentPostingContext context = ReadDocumentPostingContext();
    context.userrecno = CurrentUserRecNo;
    // The two claim kinds, each with the date column that decides whether a row is skipped for a
    // closed year.
    const struct {
        const char* header;
        const char* date;
        const char* logText;
    } kinds[] = {{"wcbill", "date", "warranty claim invoice data"}, {"expay", "trandate", "expense claim payment data"}};
    for (const auto& k : kinds) {
        const QString header = QLatin1String(k.header);
        Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from ") + header)));
        step(Run, QStringLiteral("Rebuilding") + QLatin1Char(' ') + QLatin1String(k.logText) + QStringLiteral("..."));
        // The date column is quoted and rows come in record order, so claims post in the order
        // they were stored.
        const db::Result rows = cdata::select(QStringLiteral("select record, \"%1\" from %2 order by record")
                                                  .arg(QLatin1String(k.date), header));
        int done = 0;
        for (const db::Row& r : rows.rows) {
            Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
            // What a closing brought forward lives on in its opening rows.
            if (context.closed.broughtForwardOn(r.value(1).toDate())) continue;
            const int H = r.value(0).toInt();
            // Warranty claim invoices post their whole plan, while expense claim payments post
            // only their general ledger entries.
            if (header == QLatin1String("wcbill")) {
                WritePostingPlan(PlanClaimInvoice(H, context));
            } else {
                for (const GLEntry& e : PlanStoredGLTransaction(header, H, context)) PostGLEntry(e);
            }
        }
        stepDone(Run);
        Run.Report.gauge(ui::GaugeCommand::Done);
    }
    // Stock is written back once, after both claim kinds.
    stock.writeBack();
}

// Runs the debtors' side first, then the creditors', over arledger and apledger grouped per
// account and invoice reference.
void UpdateInvoiceBalances(RebuildRun& Run)
{
    for (const QString& side : {QStringLiteral("ar"), QStringLiteral("ap")}) {
        db::Cursor groups(cdata::database(),
                          QStringLiteral("select arprecno, invref, sum(debit) as nDebit, sum(\"left\") as nLeft from ") + side +
                              QStringLiteral("ledger group by arprecno, invref order by arprecno, invref "));
        step(Run, QStringLiteral("Performing balance updates for ") +
                      (side == QLatin1String("ar") ? QStringLiteral("debtor") : QStringLiteral("creditor")) +
                      QStringLiteral("s'..."));
        int done = 0;
        while (groups.next()) {
            Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
            // Recalculates only groups whose rounded sum of "left" differs from their rounded sum
            // of debit; for example, debit 100.00 with left 99.996 rounds to 100.00 on both sides
            // and is left alone.
            if (RoundDecimals(2, groups.value(3).toDouble()) != RoundDecimals(2, groups.value(2).toDouble())) {
                RecalcInvoiceBalance(groups.value(0).toInt(), groups.value(1).toString(), side);
            }
        }
        Run.Report.gauge(ui::GaugeCommand::Done);
        stepDone(Run);
    }
}

void RepostStockAdjustments(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from stokadj"))));
    step(Run, QStringLiteral("Rebuilding") + QStringLiteral(" stock adjustment data..."));
    // The closed year is read once and handed to every adjustment's plan.
    const ClosedYear closed = ReadClosedYear();
    const db::Result headers = cdata::select(QStringLiteral("select record from stokadj order by record"));
    int done = 0;
    for (const db::Row& h : headers.rows) {
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        // Each adjustment header is planned by its record and yields its stock movements.
        for (const StockMovement& m : PlanStockAdjustment(h.value(0).toInt(), closed)) PostStockMovement(m);
    }
    // Stock is written back before the step closes.
    stock.writeBack();
    stepDone(Run);
    Run.Report.gauge(ui::GaugeCommand::Done);
}

void RepostOpeningStock(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    step(Run, QStringLiteral("Rebuilding") + QStringLiteral(" opening stock balances..."));
    // The stored opening stock is posted as one plan; this step sets no gauge maximum.
    for (const StockMovement& m : PlanStoredOpeningStock()) PostStockMovement(m);
    stock.writeBack();
    stepDone(Run);
}

void RefreshStockCostsForRebuild(RebuildRun& Run)
{
    step(Run, QStringLiteral("Refreshing stock costs..."));
    StockReplayOptions o;
    // Rebuild mode is set for the cost replay, which reports through the run's own progress
    // report.
    o.Rebuild = true;
    ReplayStockCosts(Run.Report, o);
    stepDone(Run);
}
