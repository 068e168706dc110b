/*
 * Runs three background jobs. It makes sales invoices from un-invoiced consignment sales. It
 * extracts the creditor consignment sales into unnumbered csncsal/csncsal2 rows. It numbers that
 * extraction. Each job body runs inside guarded, so a JobStop reaches the user with its own text
 * and any other failure is replaced by that job's fixed message. Progress and the closing message
 * go through the JobReport. Extraction and assignment share state: the csncsal rows whose tranno
 * is blank are the pending extraction, which extraction deletes and rebuilds and assignment
 * numbers, after refusing it when the figures it was taken from have changed.
 */
#include "documents/consignmentjobs.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/ui/jobrunner.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/stockposting.h"

#include <QMap>
#include <QSet>
#include <QVector>

#include <cmath>
#include <stdexcept>

// Shown in place of any failure that is not a JobStop, so the underlying error text never reaches
// the user.
const char* const kConsignmentInvoiceFailure =
    "The invoices could not be generated at this time. Please try again later.";
const char* const kExtractionFailure = "This process could not be carried out at this time. Please try again later.";
const char* const kAssignFailure = "The transactions could not be assigned at this time. Please try again later.";

namespace {
// Amounts are summed as whole cents so repeated additions do not drift; 0.1 and 0.2 add as 10 + 20
// = 30 cents exactly.
double cents(double v) { return RoundDecimals(2, v); }
qint64 toCents(double v) { return std::llround(cents(v) * 100.0); }
double fromCents(qint64 c) { return static_cast<double>(c) / 100.0; }

// Takes a QDate as it is; a text value is cut to its first ten characters and parsed as an ISO
// date, giving an invalid QDate when that fails.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Adds "s" to every count but one: 1 gives "1 invoice", while 0 and 3 give "0 invoices" and "3
// invoices".
QString plural(int n, const char* word) { return QString::number(n) + S(word) + (n != 1 ? S("s") : QString()); }

// A message the job ends with on purpose: it is shown as it stands.
struct JobStop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs Body; any failure but a deliberate stop becomes Failure.
template <typename F>
auto guarded(const char* failure, F body) -> decltype(body())
{
    // A JobStop is rethrown untouched so its message is shown as written; everything else,
    // database errors included, becomes the fixed Failure text.
    try {
        return body();
    } catch (const JobStop&) {
        throw;
    } catch (...) {
        throw std::runtime_error(failure);
    }
}

// A blank code bound becomes "!!" or "zz" so the between test still has two ends; the dates are
// passed as given.
QVariantMap criteriaParams(const ConsignmentInvoiceCriteria& c)
{
    return {{S("cCode1"), c.codeFrom.trimmed().isEmpty() ? S("!!") : c.codeFrom},
            {S("cCode2"), c.codeTo.trimmed().isEmpty() ? S("zz") : c.codeTo},
            {S("dDate1"), c.dateFrom},
            {S("dDate2"), c.dateTo}};
}

// Shared by the count and the generation so both see the same sales: unlocked, uncancelled, not
// yet invoiced, dated in range and of a debtor whose code is in range. Its leading and trailing
// spaces let it be joined between the select list and the order clause.
const char* const kEligibleSales =
    " from csnsale where record>0 and not locked and not cancelled and invrecno=0 and date between :dDate1 and "
    ":dDate2 and arprecno in (select record from ardata where arpcode between :cCode1 and :cCode2) ";
}  // namespace

int CountConsignmentSalesToInvoice(const ConsignmentInvoiceCriteria& Criteria)
{
    return cdata::scalar(S("select count(record)") + S(kEligibleSales), criteriaParams(Criteria)).toInt();
}

QString ConsignmentInvoicesMessage(int Count) { return plural(Count, " invoice") + S(" generated"); }

// Checks every sale before writing anything. It then inserts one sales invoice per sale with a
// copy of its lines, links and locks the sale, and posts the invoice. Returns the number of
// invoices made.
int GenerateConsignmentInvoices(ui::JobReport& Report, const ConsignmentInvoiceCriteria& Criteria)
{
    return guarded(kConsignmentInvoiceFailure, [&]() {
        const db::Result sales =
            cdata::select(S("select *") + S(kEligibleSales) + S("order by date, record"), criteriaParams(Criteria));
        // Nothing matches: the run stops with this message and nothing is written.
        if (sales.rows.isEmpty())
            throw JobStop("There are no un-invoiced consignment sales that match the criteria you selected");
        // Each invoice takes its sale's date: none is made into a period the
        // entry windows keep closed. Its lines take the consigned goods back
        // and send them out on that date, which a stock consolidation shuts
        // to them.
        const ClosedYear closed = ReadClosedYear();
        // The whole first pass runs before any write, so one refused sale stops the run with no
        // invoice made.
        for (int i = 0; i < sales.rows.size(); ++i) {
            const QDate date = dateOf(sales.value(i, S("date")));
            QString refusal = CheckGeneratedDocumentDate(date);
            // The lines are read into stock moves only when a consolidation covers the date;
            // otherwise the generated-date check alone decides.
            if (refusal.isEmpty() && closed.stockConsolidatedOn(date)) {
                QVector<StockMovement> moves;
                for (const db::Row& l : cdata::select(S("select stkrecno, qty from csnsale2 where salerecno=:nSalerecno"),
                                                      {{S("nSalerecno"), sales.value(i, S("record"))}})
                                            .rows)
                    moves.append({.stkrecno = l.value(0).toInt(), .trandate = date, .qtyin = l.value(1).toDouble(),
                                  .trantype = S("INV")});
                refusal = CheckSourceClosedPeriod(date, moves, closed);
            }
            // The refusal names the sale by its tranno so the user can find it.
            if (!refusal.isEmpty())
                throw JobStop((refusal + S(" (consignment sale ") + sales.value(i, S("tranno")).toString() + S(")"))
                                  .toStdString());
        }
        Report.busy(true);
        Report.status(S("Preparing Files..."));
        // The preference row's debtor control account and default sales account are used for every
        // invoice and every line.
        const db::Result pref = cdata::select(S("select defdrctrl, defsales from prefer"));
        const int ctrl = pref.value(0, S("defdrctrl")).toInt();
        const int salesGl = pref.value(0, S("defsales")).toInt();
        DocumentPostingContext context = ReadDocumentPostingContext();
        context.userrecno = CurrentUserRecNo;
        // The 'ACCOUNT' pay type is preferred, then the lowest record; with no pay types at all
        // the invalid value gives payrecno 0.
        QVariant pay = cdata::scalar(S("select record from paytype where code='ACCOUNT' order by record"));
        if (!pay.isValid()) pay = cdata::scalar(S("select record from paytype order by record"));
        const int payrecno = pay.toInt();
        const int n = sales.rows.size();
        int count = 0;
        QSet<int> deliveries;  // whose lines the invoiced sales book as sold
        for (int i = 0; i < n; ++i) {
            // Whole percent of the sales done: with n = 3 the gauge reads 33, 66 and 100.
            Report.gauge(ui::GaugeCommand::Progress, static_cast<int>((i + 1) * 100 / n));
            Report.status(S("Generating Invoice ") + QString::number(i + 1) + S(" Of ") + QString::number(n));
            const qint64 sale = sales.value(i, S("record")).toLongLong();
            const QDate date = dateOf(sales.value(i, S("date")));
            const int arprecno = sales.value(i, S("arprecno")).toInt();
            const db::Result lines =
                cdata::select(S("select * from csnsale2 where salerecno=:nSalerecno order by record"),
                              {{S("nSalerecno"), sale}});
            // Gross, tax and total of the sale's lines in cents; N becomes the invoice's net
            // before rounding.
            qint64 G = 0, T = 0, N = 0;
            for (int l = 0; l < lines.rows.size(); ++l) {
                G += toCents(lines.value(l, S("grossamt")).toDouble());
                T += toCents(lines.value(l, S("taxamt")).toDouble());
                N += toCents(lines.value(l, S("total")).toDouble());
            }
            const db::Result party = cdata::select(
                S("select arpcode, arpcp, arptel1, arpfax, arpsprecno, arparearecno from ardata where record=:n"),
                {{S("n"), arprecno}});
            const QString contact = party.value(0, S("arpcp")).toString();
            const QString tel = party.value(0, S("arptel1")).toString();
            const QString fax = party.value(0, S("arpfax")).toString();
            // The attention line is set only when the debtor has a contact person: a contact with
            // telephone "1" and no fax gives the contact, then " ( Tel: 1)".
            QString attn;
            if (!contact.isEmpty()) {
                attn = contact;
                if (!tel.isEmpty() || !fax.isEmpty())
                    attn += S(" (") + (tel.isEmpty() ? QString() : S(" Tel: ") + tel) +
                            (fax.isEmpty() ? QString() : S(" Fax: ") + fax) + S(")");
            }
            QString invno;
            // Numbers are drawn until one is not already on a sales row, so numbers taken by other
            // invoices are skipped.
            do {
                NextDocumentNumber(S("INV"), invno);
            } while (cdata::scalar(S("select record from sales where invno=:cInvno"), {{S("cInvno"), invno}}).isValid());
            // R is the rounding in cents that brings N to RoundToFiveSen's value: if that gives
            // 10.00 for 10.02, R is -2 and netamt is stored as 10.00 with roundamt -0.02.
            const qint64 R = toCents(RoundToFiveSen(fromCents(N))) - N;
            const qint64 I = cdata::insert(S("sales"), {{S("arprecno"), arprecno},
                                                        {S("attn"), attn},
                                                        {S("date"), date},
                                                        {S("invno"), invno},
                                                        {S("payrecno"), payrecno},
                                                        {S("sprecno"), party.value(0, S("arpsprecno"))},
                                                        {S("arearecno"), party.value(0, S("arparearecno"))},
                                                        {S("ctrlrecno"), ctrl},
                                                        {S("grossamt"), fromCents(G)},
                                                        {S("taxamt"), fromCents(T)},
                                                        {S("netamt"), fromCents(N + R)},
                                                        {S("userrecno"), CurrentUserRecNo},
                                                        {S("batchrecno"), Criteria.batchRecNo},
                                                        {S("roundamt"), fromCents(R)},
                                                        {S("remarks"), sales.value(i, S("remarks"))},
                                                        {S("fromcsn"), true}});
            // Setting invrecno and locked takes the sale out of kEligibleSales, so a later run
            // cannot invoice it again.
            cdata::execute(S("update csnsale set invno=:cInvno, invrecno=:nInvrecno, locked=True where record=:nRecord"),
                           {{S("cInvno"), invno}, {S("nInvrecno"), I}, {S("nRecord"), sale}});
            ++count;
            for (int l = 0; l < lines.rows.size(); ++l) {
                auto v = [&](const char* f) { return lines.value(l, S(f)); };
                const double qty = v("qty").toDouble();
                // Each consignment line becomes an invoice line on the default sales account,
                // keeping its consignment and its csnsale2 record so the invoice line traces back
                // to it.
                cdata::insert(S("salesdet"), {{S("salerecno"), I},
                                              {S("glrecno"), salesGl},
                                              {S("stkrecno"), v("stkrecno")},
                                              {S("maindesc"), v("maindesc")},
                                              {S("adddesc"), v("adddesc")},
                                              {S("qty"), qty},
                                              {S("unitp"), v("unitp")},
                                              {S("grossamt"), v("grossamt")},
                                              {S("taxrecno"), v("taxrecno")},
                                              {S("taxamt"), v("taxamt")},
                                              {S("total"), v("total")},
                                              {S("csnrecno"), v("csnrecno")},
                                              {S("csnsalerecno"), v("record")}});
                // Each delivery the lines came from is recalculated once after all invoices exist.
                deliveries.insert(v("csnrecno").toInt());
            }
            // Posted from the stored invoice like a saved one, as the ledger
            // rebuild posts it again: a closed year stays as it was closed.
            WritePostingPlan(PlanDocumentPosting(ReadStoredDocument(S("INV"), static_cast<int>(I)), context));
        }
        // By the one booking rule, now that the sales name their invoices.
        for (int d : deliveries) UpdateConsignmentQuantities(d);
        // Flags costs for refreshing, since stock has gone out on the new invoices.
        cdata::execute(S("update prefer set rfshcost=True "));
        // The user log holds the same count message the report finishes with.
        WriteUserLog(Criteria.caption, S("GENERATE"), ConsignmentInvoicesMessage(count));
        Report.status(S("Completed"));
        Report.gauge(ui::GaugeCommand::Done);
        Report.finish(ConsignmentInvoicesMessage(count));
        return count;
    });
}

// "0 Records Added" when nothing is added; "Successfully" is added for any positive count.
QString ExtractedMessage(int Count)
{
    return plural(Count, " Record") + S(" Added") + (Count > 0 ? S(" Successfully") : QString());
}

// Throws away the earlier unnumbered extraction and rebuilds it from the invoices that sold
// consigned stock, as one header per creditor dated DocDate with a line per allocation. Returns
// the number of new headers.
int ExtractCreditorConsignmentSales(ui::JobReport& Report, const QDate& DocDate, const QString& Scratch)
{
    return guarded(kExtractionFailure, [&]() {
        // Inside the job's transaction: a failed run keeps the earlier
        // unnumbered extraction.
        Report.status(S("Removing Previous Unassigned Consignment Sales Data..."));
        // Only unnumbered headers and their lines go; numbered creditor sales are never touched
        // here.
        cdata::execute(S("delete from csncsal2 where salerecno in (select record from csncsal where tranno=''); "
                         "delete from csncsal where tranno=''; "));
        Report.status(S("Extracting First Date..."));
        // Nothing to extract still discards the earlier extraction: it was
        // made from figures that no longer hold, and numbering it would book
        // them.
        const QDate first = FirstOpenConsignmentReceiptDate();
        // Returns 0 after the earlier extraction has already been removed above.
        if (!first.isValid()) {
            Report.finish(S("1:No consignments with open quantities found"));
            return 0;
        }
        Report.status(S("Selecting Sales Invoices..."));
        // Of each invoice, only what no standing numbered sale accounts: a
        // share cancelled brings back that share alone.
        const QString scratch = QLatin1Char('"') + Scratch + QLatin1Char('"');
        const db::Result lines = CreditorConsignmentLinesToExtract(first, scratch);
        if (lines.rows.isEmpty()) {
            Report.finish(S("1:No sales invoices found with stock items sold from consignments received"));
            return 0;
        }
        // The gauge counts invoice lines, so progress advances once per line read.
        Report.gauge(ui::GaugeCommand::Max, lines.rows.size());
        // The same allocation the numbering checks the extraction against.
        const QVector<CreditorConsignmentAllocation> allocations = AllocateCreditorConsignmentSales(lines);
        int headers = 0;
        QMap<int, qint64> headerOf;  // creditor -> header for the Doc. Date
        int next = 0;
        for (int row = 0; row < lines.rows.size(); ++row) {
            // The status changes only when the stock item differs from the previous row's.
            if (row == 0 || lines.value(row, S("stkrecno")).toInt() != lines.value(row - 1, S("stkrecno")).toInt())
                Report.status(S("Processing Stock Code ") + lines.value(row, S("code")).toString() + S("..."));
            Report.gauge(ui::GaugeCommand::Progress, row + 1);
            // A row may yield several allocations, one per receipt it is charged to, or none.
            for (; next < allocations.size() && allocations.at(next).line == row; ++next) {
                const CreditorConsignmentAllocation& a = allocations.at(next);
                // One header per creditor for DocDate: a blank-numbered header already there is
                // reused, and only newly inserted ones are counted.
                if (!headerOf.contains(a.creditor)) {
                    QVariant found = cdata::scalar(
                        S("select record from csncsal where arprecno=:nArprecno and date=:dDate and tranno='' "),
                        {{S("nArprecno"), a.creditor}, {S("dDate"), DocDate}});
                    if (!found.isValid()) {
                        // The new header's record becomes the key for the creditor's later lines
                        // in this run.
                        found = cdata::insert(S("csncsal"), {{S("arprecno"), a.creditor}, {S("date"), DocDate}});
                        ++headers;
                    }
                    headerOf.insert(a.creditor, found.toLongLong());
                }
                // Each line keeps its receipt and its invoice's number and record, which
                // assignment later uses to flag the invoice and refresh the number.
                cdata::insert(S("csncsal2"), {{S("salerecno"), headerOf.value(a.creditor)},
                                              {S("stkrecno"), a.stkrecno},
                                              {S("maindesc"), a.maindesc},
                                              {S("qty"), a.qty},
                                              {S("csnrecno"), a.receipt},
                                              {S("invno"), a.invno},
                                              {S("invrecno"), a.invrecno}});
            }
        }
        Report.gauge(ui::GaugeCommand::Done);
        Report.finish(ExtractedMessage(headers));
        // Counts headers created, not lines, which is what the finish message reports.
        return headers;
    });
}

// Worded the same way as ExtractedMessage, with "Assigned".
QString AssignedMessage(int Count)
{
    return plural(Count, " Record") + S(" Assigned") + (Count > 0 ? S(" Successfully") : QString());
}

// Numbers each blank-numbered header in record order, flags the invoices its lines came from, and
// then rebooks the sold quantities of every receipt involved. Returns the count of headers
// numbered.
int AssignCreditorConsignmentSaleNumbers(ui::JobReport& Report)
{
    return guarded(kAssignFailure, [&]() {
        Report.status(S("Preparing Data..."));
        // Numbered only on the figures it was extracted from: nothing is
        // written otherwise.
        if (const QString stale = StaleCreditorConsignmentExtractionRefusal(); !stale.isEmpty())
            throw JobStop(stale.toStdString());
        // Record order gives earlier headers the earlier numbers.
        const db::Result headers = cdata::select(S("select record from csncsal where tranno='' order by record"));
        Report.gauge(ui::GaugeCommand::Max, headers.rows.size());
        Report.status(S("Assigning Transaction Numbers..."));
        int count = 0;
        QSet<int> receipts;
        for (const db::Row& h : headers.rows) {
            // The counter drives the gauge and is also the count returned.
            Report.gauge(ui::GaugeCommand::Progress, ++count);
            QString number;
            // Numbers already on a creditor sale are skipped until a free one is drawn.
            do {
                NextDocumentNumber(S("CSNCSALE"), number);
            } while (cdata::scalar(S("select record from csncsal where tranno=:cTranno "), {{S("cTranno"), number}})
                         .isValid());
            cdata::execute(S("update csncsal set tranno=:cTranno where record=:nRecord "),
                           {{S("cTranno"), number}, {S("nRecord"), h.value(0)}});
            const db::Result lines =
                cdata::select(S("select * from csncsal2 where salerecno=:nSalerecno "), {{S("nSalerecno"), h.value(0)}});
            for (int l = 0; l < lines.rows.size(); ++l) {
                receipts.insert(lines.value(l, S("csnrecno")).toInt());
                const QVariantMap invoice{{S("nRecord"), lines.value(l, S("invrecno"))}};
                // The invoice is marked as processed for creditor consignments.
                cdata::execute(S("update sales set csncproc=True where record=:nRecord "), invoice);
                // The statement of sales prints the invoice's number: the one
                // it has now, though it was renumbered since the extraction.
                const QVariant invno = cdata::scalar(S("select invno from sales where record=:nRecord"), invoice);
                // The line's invoice number is rewritten only when the invoice still exists and
                // its number has changed.
                if (invno.isValid() && invno.toString() != lines.value(l, S("invno")).toString())
                    cdata::execute(S("update csncsal2 set invno=:cInvno where record=:nLine"),
                                   {{S("cInvno"), invno}, {S("nLine"), lines.value(l, S("record"))}});
            }
        }
        // The numbered sales book their lines as sold, by the one booking
        // rule.
        for (int r : receipts)
            if (r > 0) WriteConsignmentQuantities(S("CSNCS"), r);
        // Closes the gauge, then finishes with the count of headers numbered.
        Report.gauge(ui::GaugeCommand::Done);
        Report.finish(AssignedMessage(count));
        return count;
    });
}
