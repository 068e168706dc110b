/*
 * Builds the data each report run prints and keeps the helpers the report dialog calls around a
 * run. BuildReportData looks up the routine for the configured branch kind in kBranches, which is
 * indexed by the kind's position. Most routines publish the report's headings first, then rewrite
 * and bind the run's query and open it. Many of them first save a select as a workstation scratch
 * table with saveAs, rework that table with further statements, and then point the query at it.
 * Each routine returns a BranchResult whose false case carries the message for no data. ReportRun
 * owns new queries made from the configured ones, so a run can change their text and parameters.
 */
#include "reports/reportrun.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/qrydefs.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/query.h"
#include "platform/db/database.h"
#include "reports/statementrun.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"
#include "reports/gstanalysis.h"

#include <QRegularExpression>

#include <array>
#include <iterator>
#include <map>

namespace {

// The message a routine returns with a false result when the opened query has no row; asset
// transactions and items to invoice use the "requested" wording, and rows of the configuration can
// give their own through branch.noData.
const QString kNoData = QStringLiteral("No data available within criteria selected");
const QString kNoDataRequested = QStringLiteral("No data available within criteria requested");

// The day/month/four-digit-year text that every title and log remark in this file uses for its
// dates.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Binds a value only where the statement declares a parameter of that name. This lets a routine
// bind a fixed set of names to whatever statement the configuration holds, without checking which
// ones that statement uses.
void setParam(db::Query& q, const QString& name, const QVariant& value)
{
    if (db::Param* p = q.findParam(name)) p->setValue(value);
}

// Double-quotes a scratch table name so that the name stored in Settings is used as one
// identifier, as it is stored.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The scratch table of work table n (1 to 3) of this workstation.
QString workTable(int n)
{
    // Work tables 1, 2 and 3 are the consecutive Settings slots from ScratchName1; n = 2 reads
    // slot ScratchName1 + 1. Callers keep n between 1 and 3.
    return Settings[slot::ScratchName1 + n - 1].toString();
}

// Saves what Sql selects (with Params) as table Name, replacing it.
void saveAs(const QString& name, const QString& sql, const QVariantMap& params)
{
    // Drops the table first, so the select ... into below creates it anew each time and a run
    // never sees the rows of an earlier run.
    cdata::execute(QStringLiteral("drop table if exists ") + quotedName(name));
    // The into clause goes in front of the first whitespace-delimited "from", found without regard
    // to case. For example, "select a, b from t" becomes "select a, b into "w" from t". The first
    // such "from" in the statement must therefore belong to its outer select.
    static const QRegularExpression from(QStringLiteral("\\sfrom\\s"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql);
    QString into = sql;
    into.insert(m.capturedStart(), QStringLiteral(" into ") + quotedName(name));
    cdata::execute(into, params);
}

// Collects each parameter's name and value so that a query's statement can be run again through
// cdata::execute (in saveAs) with the same bindings.
QVariantMap paramsOf(db::Query& q)
{
    QVariantMap m;
    for (int i = 0; i < q.paramCount(); ++i) m.insert(q.param(i).name(), q.param(i).value());
    return m;
}

// Opens the query with progress; false when it has no row.
bool openQuery(db::Query& q, const ui::Progress& progress)
{
    q.close();
    // During the open, the progress display pulses through the query's callback. The callback is
    // cleared again on the normal path and before an exception is rethrown, so the query keeps no
    // handler that captures progress after it returns.
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    try {
        q.open();
    } catch (...) {
        q.OnProgress = nullptr;
        throw;
    }
    q.OnProgress = nullptr;
    // An empty result is reported as false; callers turn that into their message for no data.
    return !q.isEmpty();
}

// Binds every parameter the run knows by its name.
void bindCommon(db::Query& q, const ReportCriteria& c)
{
    for (const char* n : {"cInvno1", "cTranno1", "cStart", "cArpcode1", "cEno1", "cUsername1"}) setParam(q, n, c.start);
    for (const char* n : {"cInvno2", "cTranno2", "cEnd", "cArpcode2", "cEno2", "cUsername2"}) setParam(q, n, c.end);
    setParam(q, QStringLiteral("cCode1"), c.code1);
    setParam(q, QStringLiteral("cCode2"), c.code2);
    setParam(q, QStringLiteral("cSpcode1"), c.sp1);
    setParam(q, QStringLiteral("cSpcode2"), c.sp2);
    setParam(q, QStringLiteral("dDate1"), c.date1);
    setParam(q, QStringLiteral("dDate2"), c.date2);
}

// ---- document prints

BranchResult documentPrint(ReportHeadings& h, const ReportConfig& cfg, const ReportCriteria& c, db::Query& q,
                           const ui::Progress& progress)
{
    // Document prints publish their headings before the query is touched: sstr[1] holds the
    // configured document title, bool1 and bool2 hold the summary and tax-format switches, and
    // int1 is zeroed.
    const int tag = c.tag;
    h.reportname = ReportKeyFor(tag, true);
    h.str1 = QString();
    h.sstr[1] = cfg.documentTitle;
    h.bool1 = c.summary;
    h.bool2 = c.taxformat;
    h.int1 = 0;
    PublishReportHeadings(h);
    q.close();
    const QString modeWord = Settings[slot::ModeWord].toString();
    // The statement is rewritten for the current mode word on each run (see DocumentPrintSql), and
    // only the invoice-number pair is bound; a document print has no dates.
    q.setSqlText(DocumentPrintSql(cfg, q.sqlText(), modeWord));
    setParam(q, QStringLiteral("cInvno1"), c.start);
    setParam(q, QStringLiteral("cInvno2"), c.end);
    if (!openQuery(q, progress)) return {false, kNoData};
    // The two creditors' consignment prints are printed from the query as opened, with no work
    // table and no amounts in words.
    if (tag == mod::PrintCreditorsConsignmentSales || tag == mod::PrintCreditorsConsignmentReturnsStatement)
        return {true, {}};

    // The rows as work table 2, read back in document and line order.
    const QString work = workTable(2);
    // The parameter values and text are taken before closing, because saveAs runs the same
    // statement through cdata::execute to fill work table 2.
    const QVariantMap params = paramsOf(q);
    const QString sql = q.sqlText();
    q.close();
    saveAs(work, sql, params);
    if (cfg.amountInWords) {
        progress.step(QStringLiteral("Processing Amount In Words..."));
        db::Query& sum = dtaQry->qryGstsum;
        sum.close();
        sum.open();
        // The preference GST rate, with two decimals, gives the standard-rate caption of a new
        // summary row. For example, a rate of 6 gives "* 6.00%".
        const QString rate = QString::number(cdata::scalar(QStringLiteral("select gstrate from prefer")).toDouble(), 'f', 2);
        const db::Result rows = cdata::select(
            QStringLiteral("select invno, netamt, taxtype, taxrate, total, btaxamt from ") + quotedName(work) +
            QStringLiteral(" order by invno, detorder, detrecord"));
        // The invoice number of the group being summed. The rows come ordered by invno, so when
        // the number changes the previous invoice's summary row is complete and is posted.
        QString current;
        for (const db::Row& r : rows.rows) {
            const QString invno = r.value(0).toString();
            if (invno != current) {
                if (!current.isEmpty()) sum.post();
                current = invno;
                // The words come from the netamt of the invoice's first row, and the update writes
                // them into every row of that invoice in the work table.
                const QString words = QStringLiteral("Ringgit Malaysia ") + AmountInWords(QStringLiteral("eng"), r.value(1).toDouble());
                cdata::execute(QStringLiteral("update ") + quotedName(work) + QStringLiteral(" set amtinwords=:w where invno=:i"),
                               {{QStringLiteral("w"), words}, {QStringLiteral("i"), invno}});
                // An invoice that already has a row in qryGstsum is edited and summed further.
                // Otherwise a row is appended with zero counts and amounts and the default caption
                // for each class.
                if (sum.locate(QStringLiteral("invno"), invno)) {
                    sum.edit();
                } else {
                    sum.append();
                    sum.fieldByName(QStringLiteral("invno")).setAsString(invno);
                    sum.fieldByName(QStringLiteral("srate")).setAsString(QStringLiteral("* ") + rate + QLatin1Char('%'));
                    sum.fieldByName(QStringLiteral("zrate")).setAsString(QStringLiteral("^ 0.00%"));
                    sum.fieldByName(QStringLiteral("erate")).setAsString(QStringLiteral("~ Exempt"));
                    for (const char* f : {"scount", "samt", "sgstamt", "zcount", "zamt", "zgstamt", "ecount", "eamt", "egstamt"})
                        sum.fieldByName(QString::fromLatin1(f)).setAsFloat(0);
                }
            }
            // SS/PS lines count as standard-rated (s), SZ/PZ as zero-rated (z), and SE/PE as
            // exempt (e). A line of any other type stays in the work table but adds nothing to the
            // summary.
            const QString type = r.value(2).toString().trimmed();
            QString cls;
            if (type == QLatin1String("SS") || type == QLatin1String("PS")) cls = QStringLiteral("s");
            else if (type == QLatin1String("SZ") || type == QLatin1String("PZ")) cls = QStringLiteral("z");
            else if (type == QLatin1String("SE") || type == QLatin1String("PE")) cls = QStringLiteral("e");
            if (cls.isEmpty()) continue;
            const QString taxRate = QString::number(r.value(3).toDouble(), 'f', 2);
            // The class's rate caption is rewritten from each line's own rate, so the last line of
            // that class in the invoice decides it. A zero-rated line at 0 gives "^ 0.00%".
            sum.fieldByName(cls + QStringLiteral("rate"))
                .setAsString(cls == QLatin1String("s")   ? QStringLiteral("* ") + taxRate + QLatin1Char('%')
                             : cls == QLatin1String("z") ? QStringLiteral("^ ") + taxRate + QLatin1Char('%')
                                                         : QStringLiteral("~ Exempt"));
            db::Field& count = sum.fieldByName(cls + QStringLiteral("count"));
            count.setAsInteger(count.asInteger() + 1);
            db::Field& amt = sum.fieldByName(cls + QStringLiteral("amt"));
            // The amount is the line total less its tax. A line with total 106.00 and btaxamt 6.00
            // adds 100.00 to samt and 6.00 to sgstamt. Each sum is rounded to two places as it
            // grows.
            amt.setAsFloat(RoundDecimals(2, amt.asFloat() + r.value(4).toDouble() - r.value(5).toDouble()));
            db::Field& gst = sum.fieldByName(cls + QStringLiteral("gstamt"));
            gst.setAsFloat(RoundDecimals(2, gst.asFloat() + r.value(5).toDouble()));
        }
        // The last invoice has no following number change to post it, so it is posted here.
        if (!current.isEmpty()) sum.post();
    }
    // The report then reads the work table, which now carries amtinwords, with each document's
    // lines in detorder and record order.
    q.setSqlText(QStringLiteral("select * from ") + quotedName(work) + QStringLiteral(" order by invno, detorder, detrecord"));
    q.open();
    return {true, {}};
}

// ---- document lists

QString documentListSql(int tag, const DocumentListing& t, bool summary)
{
    // Builds a document list's statement over the listing's own header (H), line (L) and party (P)
    // tables. Creditors' invoice lists add the cashsale column (and pono in detail), and quotation
    // lists join the pay type and salesman. Attention and signer are real columns only where the
    // listing has them; elsewhere they are blanks of the same name.
    const QString H = QString::fromLatin1(t.header), L = QString::fromLatin1(t.lines), P = QString::fromLatin1(t.party);
    const bool cashsale = tag == mod::ListCreditorsInvoices;
    const bool attn = t.attn;
    const bool signer = t.signer;
    const bool quote = tag == mod::PrintQuotationList;
    // The batch condition must stay exactly "and a.batchrecno=:nBatchrecno", because documentList
    // removes that text when batches are off or for quotation and purchase-order lists.
    const QString where = QStringLiteral(
        " where (a.invno between :cInvno1 and :cInvno2) and (a.date between\n"
        " :dDate1 and :dDate2) and a.batchrecno=:nBatchrecno");
    if (summary) {
        // The summary form gives one row per document header. The blank cast columns give the
        // template the same field names as the detailed form.
        return QStringLiteral(
                   "select a.date, a.invno, a.payref, a.othrref, d.arpcode, d.arpname,\n"
                   " cast('' as char(10)) as shipcode, cast('' as char(30)) as shipdesc,\n"
                   " cast('' as char(30)) as paytypename, cast('' as char(30)) as spname, cast('' as char(30)) as areaname,\n"
                   " a.grossamt, a.discamt as hdiscamt, a.cancelled, a.taxamt+a.htaxamt as taxamt,") +
               (cashsale ? QStringLiteral(" a.cashsale,") : QString()) +
               QStringLiteral("\n a.discprct as hdiscprct, a.netamt, a.netamt-a.taxamt-a.htaxamt as netlesstax,\n"
                              " a.invprinted, a.doprinted, a.locked\n from ") +
               H + QStringLiteral(" a left join ") + P + QStringLiteral(" d on (a.arprecno=d.record)\n") + where;
    }
    // The detailed form gives one row per line through the left join on salerecno. A header with
    // no lines still yields one row, with its line columns null.
    QString s = QStringLiteral("select a.record, a.date, a.invno, a.payref, a.othrref, ") +
                (attn ? QStringLiteral("a.attn") : QStringLiteral("cast('' as char(50)) as attn")) +
                QStringLiteral(", a.remarks,\n d.arpcode, d.arpname, cast('' as char(10)) as shipcode, cast('' as char(30)) as shipdesc,\n ") +
                (quote ? QStringLiteral("e.name as paytypename, ") : QStringLiteral("cast('' as char(30)) as paytypename, ")) +
                (cashsale ? QStringLiteral("a.cashsale, ") : QString()) +
                (signer ? QStringLiteral("l.realname as signame, ") : QStringLiteral("cast('' as char(30)) as signame, ")) +
                (quote ? QStringLiteral("f.name as spname, ") : QStringLiteral("cast('' as char(30)) as spname, ")) +
                QStringLiteral(
                    "cast('' as char(30)) as areaname,\n"
                    " a.grossamt, if(a.discprct>0.00,a.cdiscamt,a.discamt) as hdiscamt, a.cancelled,\n"
                    " a.taxamt+a.htaxamt as taxamt, a.discprct as hdiscprct, a.netamt, a.invprinted, a.doprinted, a.locked,\n"
                    " k.name as username, b.record as detrecord, c.glcode, c.glname, i.code as stkcode, i.name as stkname,\n"
                    " b.maindesc, ") +
                (cashsale ? QStringLiteral("a.pono, ") : QString()) +
                QStringLiteral(
                    "b.invno as dinvno, b.invdate as dinvdate, b.remarks as dremarks, 0.00 as roundamt,\n"
                    " b.adddesc, b.qty, b.unitp, b.grossamt as bgrossamt, b.discprct as bdiscprct,\n"
                    " if(b.discprct>0.00,b.cdiscamt,b.discamt) as bdiscamt, b.taxamt as btaxamt,\n"
                    " b.total-b.taxamt as bgrosswogst, b.total as btotal, j.code as taxcode\n from ") +
                H + QStringLiteral(" a left join ") + L +
                QStringLiteral(" b on (a.record=b.salerecno)\n left join glac c on (b.glrecno=c.record)\n left join ") + P +
                QStringLiteral(
                    " d on (a.arprecno=d.record)\n"
                    " left join stokdat i on (b.stkrecno=i.record)\n"
                    " left join taxcode j on (b.taxrecno=j.record)\n"
                    " left join mnpsmain k on (a.userrecno=k.record)\n");
    if (signer) s += QStringLiteral(" left join mnpsmain l on (a.siguserrecno=l.record)\n");
    if (quote) {
        s += QStringLiteral(" left join paytype e on (a.payrecno=e.record)\n left join sp f on (a.sprecno=f.record)\n");
    }
    s += where;
    // Only quotation lists add the salesman range, after the shared where clause. The range is
    // bound from the dialog's salesman pair by bindCommon.
    if (quote) s += QStringLiteral("\n and f.code between :cSpcode1 and :cSpcode2");
    return s;
}

// Gives " (Ordered By " plus the number word or the date word, depending on the invoice-order
// switch, plus ")".
QString orderedBy(const ReportCriteria& c, const QString& byNumber, const QString& byDate)
{
    return QStringLiteral(" (Ordered By ") + (c.byinv ? byNumber : byDate) + QLatin1Char(')');
}

BranchResult documentList(ReportHeadings& h, const ReportConfig& cfg, const ReportCriteria& c, db::Query& q,
                          const ui::Progress& progress)
{
    const int tag = c.tag;
    // The summary switch counts only while it is shown, so a hidden but checked switch still gives
    // the detailed list.
    const bool summary = c.summaryVisible && c.summary;
    const QString SD = summary ? QStringLiteral("Summary") : QStringLiteral("Detailed");
    const bool given = NumberRangeGiven(c);
    const QString a = RangeWord(c.start), b = RangeWord(c.end);
    const QString d1 = dateText(c.date1), d2 = dateText(c.date2);
    const ListTitle& t = cfg.listing.title;
    // With the default ListTitle texts, a summary list whose name is " Invoice List", with no
    // number range given and date order, is titled "Summary Invoice List" + "Dates " + d1 + " To "
    // + d2 + " (Ordered By Dates)".
    QString title = (t.detailWord ? SD : QString()) + t.name;
    if (t.both) {
        title += t.numbers + a + QStringLiteral(" To ") + b;
        if (!t.salesmen.isEmpty()) title += t.salesmen + RangeWord(c.sp1) + QStringLiteral(" To ") + RangeWord(c.sp2);
        title += t.dates + d1 + QStringLiteral(" To ") + d2;
    } else {
        // When both range ends are still at their defaults, the title names the dates; otherwise
        // it names the numbers, and the dates are opened wide below.
        title += given ? t.numbers + a + QStringLiteral(" To ") + b : t.dates + d1 + QStringLiteral(" To ") + d2;
    }
    title += t.orderHead + (c.byinv ? t.byNumber : t.byDate) + QLatin1Char(')');
    h.reportname = ReportKeyFor(tag, summary);
    h.str1 = title;
    // The batch the list is of; without one (batches off) no lone " - ".
    const QString batchId = Settings[slot::BatchId].toString().trimmed();
    const QString batchDescription = Settings[slot::BatchDescription].toString().trimmed();
    // The batch heading is set only where the listing asks for it and Settings holds a batch ID or
    // description.
    if (cfg.listing.batchHeading && !(batchId.isEmpty() && batchDescription.isEmpty()))
        h.sstr[1] = batchId + QStringLiteral(" - ") + batchDescription;
    // For GL transaction lists, bool2 tells the template whether GST is on.
    if (tag == mod::ListGLTransactions) h.bool2 = Settings[slot::GstOn].toBool();
    PublishReportHeadings(h);
    q.close();

    // A listing with its own header table builds its statement here; other lists use the
    // configured query's text.
    QString sql = cfg.listing.ownStatement() ? documentListSql(tag, cfg.listing, summary) : q.sqlText();
    const bool batches = Settings[slot::BatchesOn].toBool();
    const bool quoteOrPo = tag == mod::PrintQuotationList || tag == mod::PrintPurchaseOrderList;
    if (!batches || quoteOrPo) sql.remove(QStringLiteral("and a.batchrecno=:nBatchrecno"));
    // Document lists never show the delivery column, so it is removed whenever the statement
    // carries it.
    if (sql.contains(QLatin1String("a.do4supp,"))) sql.remove(QStringLiteral("a.do4supp,"));
    const bool tranNumbers = tag == mod::ListGLTransactions || tag == mod::ListStockAdjustments;
    // Qualified: the line tables have an invno of their own.
    const QString number = tranNumbers ? QStringLiteral("a.tranno") : QStringLiteral("a.invno");
    const QString date = tag == mod::ListGLTransactions ? QStringLiteral("a.trandate") : QStringLiteral("a.date");
    // The statement is trimmed so that the order clause follows it directly. Number order sorts by
    // the number alone; date order sorts by date and then number, e.g. "order by a.date, a.invno".
    sql = sql.trimmed() + QStringLiteral(" order by ") + (c.byinv ? number : date + QStringLiteral(", ") + number);
    if (tag == mod::PrintDebtorsConsignmentStatusList) sql += QStringLiteral(", stkcode");
    // Detailed rows of a listing with lineOrder set also sort by line record, so each document's
    // lines keep their entry order. The statement must select detrecord for this.
    if (!summary && sql.contains(QLatin1String("detrecord")) && cfg.listing.lineOrder)
        sql += QStringLiteral(", detrecord");
    q.setSqlText(sql);
    bindCommon(q, c);
    if (given) {
        // With a number range given, the date pair is widened to a span no document date falls
        // outside, so only the numbers select.
        setParam(q, QStringLiteral("dDate1"), QDate(1980, 1, 1));
        setParam(q, QStringLiteral("dDate2"), QDate(2999, 12, 31));
    }
    // The batch record is bound only where the batch condition was kept above.
    if (batches && !quoteOrPo) setParam(q, QStringLiteral("nBatchrecno"), Settings[slot::BatchRecNo].toInt());
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// ---- sales analyses

QString analysisFrom(bool lines)
{
    QString s = QStringLiteral(
        " from sales a left join ardata d on (a.arprecno=d.record)\n"
        " left join paytype e on (a.payrecno=e.record)\n"
        " left join sp f on (a.sprecno=f.record)\n"
        " left join area g on (a.arearecno=g.record)\n"
        " left join arptype c on (d.arpdtyperecno=c.record)\n");
    if (lines)
        s += QStringLiteral(" left join salesdet h on (a.record=h.salerecno)\n left join stokdat i on (h.stkrecno=i.record)\n");
    return s;
}

BranchResult salesAnalysis(ReportHeadings& h, const AnalysisColumns& an, const ReportCriteria& c, db::Query& q,
                           const ui::Progress& progress)
{
    // The stock analysis sums line totals (h.total); the other analyses sum header net amounts.
    const bool stock = c.tag == mod::PrintSalesAnalysisByStock;
    const bool summary = c.summaryVisible && c.summary;
    const QString code = QString::fromLatin1(an.code);
    // The title's mark follows the switch that decides the summary order below: (C) orders by
    // code, (A) by ascending amount, and (D) by descending amount. The simple switch wins when
    // both switches are checked.
    const QString mark = c.simple ? QStringLiteral("(C)") : c.taxformat ? QStringLiteral("(A)") : QStringLiteral("(D)");
    QString title = (summary ? QStringLiteral("Summary") : QStringLiteral("Detailed")) + QString::fromLatin1(an.title);
    // Only an analysis with a column to compare names the range in its title and in its condition.
    if (!code.isEmpty()) title += RangeWord(c.start) + QStringLiteral(" To ") + RangeWord(c.end) + QStringLiteral(" And Dates ");
    title += dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2) + QLatin1Char(' ') + mark;
    h.reportname = ReportKeyFor(c.tag, summary);
    h.str1 = title;
    h.sstr[1] = QString::fromLatin1(an.word);
    PublishReportHeadings(h);
    q.close();

    // Documents numbered '!?' are left out of every analysis, as they are in the credit-card
    // analysis.
    QString where = QStringLiteral(" where a.date between :dDate1 and :dDate2 and a.invno<>'!?'");
    if (!code.isEmpty()) where += QStringLiteral(" and ") + code + QStringLiteral(" between :cStart and :cEnd");
    // The map holds exactly the names the condition uses, so the loop after the branches binds
    // only those.
    QVariantMap params{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    if (!code.isEmpty()) {
        params.insert(QStringLiteral("cStart"), c.start);
        params.insert(QStringLiteral("cEnd"), c.end);
    }
    // The summary groups by the analysis's group expression and name into work table 1. Groups
    // that net to zero are dropped when it is read back.
    if (summary) {
        const QString group = QString::fromLatin1(an.group);
        const QString sql = QStringLiteral("select ") + group + QStringLiteral(" as arpcode, ") + QString::fromLatin1(an.name) +
                            QStringLiteral(" as arpname, sum(") + (stock ? QStringLiteral("h.total") : QStringLiteral("a.netamt")) +
                            QStringLiteral(") as netamt\n") + analysisFrom(stock) + where + QStringLiteral(" group by ") + group +
                            QStringLiteral(", ") + QString::fromLatin1(an.name);
        const QString work = workTable(1);
        saveAs(work, sql, params);
        q.setSqlText(QStringLiteral("select * from ") + quotedName(work) + QStringLiteral(" where netamt<>0.00 order by ") +
                     (c.simple ? QStringLiteral("arpcode")
                               : QStringLiteral("netamt") + (c.taxformat ? QString() : QStringLiteral(" desc"))));
    } else {
        // The detailed form lists the raw rows, with the group expression as grpname, in the
        // analysis's own order.
        q.setSqlText(QStringLiteral("select a.date, a.invno, a.payref, a.othrref, ") + QString::fromLatin1(an.group) +
                     QStringLiteral(" as grpname, d.arpcode, d.arpname, e.name as paytypename, f.name as spname,\n"
                                    " g.name as areaname, a.grossamt, a.discamt as hdiscamt, a.cancelled, a.discprct as hdiscprct,\n ") +
                     (stock ? QStringLiteral("h.qty, h.unitp, h.grossamt as bgrossamt, h.discprct as bdiscprct, "
                                             "h.cdiscamt as bdiscamt, h.total as netamt, i.code, i.ums,")
                            : QStringLiteral("a.netamt,")) +
                     QStringLiteral(" a.invprinted, a.doprinted, a.printed, a.locked, c.name as btypename\n") + analysisFrom(stock) +
                     where + QStringLiteral(" order by ") + QString::fromLatin1(an.order));
    }
    for (auto it = params.begin(); it != params.end(); ++it) setParam(q, it.key(), it.value());
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// Card sales: the debtors' invoice header keeps no card type; the claim
// invoices (wcbill, the other sales table) are the only sales that do, so
// the credit-card analysis groups those. It has no summary form.
BranchResult creditCardAnalysis(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    h.reportname = ReportKeyFor(c.tag, false);
    h.str1 = QStringLiteral("Sales Analysis Report By Credit Card Types From Codes ") + RangeWord(c.start) +
             QStringLiteral(" To ") + RangeWord(c.end) + QStringLiteral(" And Dates ") + dateText(c.date1) +
             QStringLiteral(" To ") + dateText(c.date2);
    // The template reads sstr[1] as the analysed word, here the card type.
    h.sstr[1] = QStringLiteral("credit card type");
    PublishReportHeadings(h);
    q.close();
    // Date and number after the card type keep the order within a type stable.
    q.setSqlText(QStringLiteral(
        "select a.date, a.invno, a.payref, a.othrref, a.ccardtype as grpname, d.arpcode, d.arpname, e.name as paytypename,\n"
        " f.name as spname, g.name as areaname, a.grossamt, a.discamt as hdiscamt, a.cancelled, a.discprct as hdiscprct,\n"
        " a.netamt, a.invprinted, a.doprinted, a.printed, a.locked, c.name as btypename\n"
        " from wcbill a left join ardata d on (a.arprecno=d.record)\n"
        " left join paytype e on (a.payrecno=e.record)\n"
        " left join sp f on (a.sprecno=f.record)\n"
        " left join area g on (a.arearecno=g.record)\n"
        " left join arptype c on (d.arpdtyperecno=c.record)\n"
        " where a.date between :dDate1 and :dDate2 and a.invno<>'!?' and a.ccardtype between :cStart and :cEnd\n"
        " order by a.ccardtype, a.date, a.invno"));
    setParam(q, QStringLiteral("dDate1"), c.date1);
    setParam(q, QStringLiteral("dDate2"), c.date2);
    setParam(q, QStringLiteral("cStart"), c.start);
    setParam(q, QStringLiteral("cEnd"), c.end);
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

BranchResult debtorAndStock(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // bool1 carries the summary switch, which for this report means one page per debtor.
    h.reportname = QStringLiteral("repsabydrstk");
    h.str1 = QStringLiteral("Sales Analysis By Debtor And Stock From ") + dateText(c.date1) + QStringLiteral(" To ") +
             dateText(c.date2);
    // "Separate Page For Each Debtor", for the template.
    h.bool1 = c.summary;
    PublishReportHeadings(h);
    q.close();
    QString codes;
    // Up to ten debtor codes are each wrapped in underscores and concatenated, so the codes A and
    // B give "_A__B_", bound as cArpcode for the configured statement.
    const QStringList list = c.arpcodes.mid(0, 10);
    for (const QString& code : list) codes += QLatin1Char('_') + code + QLatin1Char('_');
    const QVariantMap params{{QStringLiteral("cArpcode"), codes}, {QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    const QString work = workTable(1);
    saveAs(work, q.sqlText(), params);
    // When the saved selection is empty, the run stops with no data before any sortorder update.
    if (cdata::scalar(QStringLiteral("select count(*) from ") + quotedName(work)).toInt() == 0) return {false, kNoData};
    // Each debtor's rows get its position in the typed list (first = 1), so the report follows the
    // order of the codes typed. A code typed twice keeps its later position.
    for (int i = 0; i < list.size(); ++i)
        cdata::execute(QStringLiteral("update ") + quotedName(work) + QStringLiteral(" set sortorder=:nSortorder where arpcode=:cArpcode"),
                       {{QStringLiteral("nSortorder"), i + 1}, {QStringLiteral("cArpcode"), list.at(i)}});
    q.setSqlText(QStringLiteral("select * from ") + quotedName(work) + QStringLiteral(" order by sortorder, grpbreak"));
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// ---- stock expiry

BranchResult stockExpiry(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // Lists the stock still on hand at the ending date from receipts that carry an expiry date,
    // after the issues up to that date have been taken out of the earliest-expiring receipts
    // first.
    h.reportname = QStringLiteral("repstexpiry");
    h.str1 = QStringLiteral("Stock Expiry Report For Expiry Dates As At ") + dateText(c.date2);
    h.sstr[1] = QString();
    PublishReportHeadings(h);
    q.close();
    const QVariantMap asAt{{QStringLiteral("d"), c.date2}};
    auto say = [&](const char* text) {
        progress.step(QString::fromLatin1(text));
    };
    say("Extracting receipts...");
    // Receipts (isin) with an expiry on or before the ending date are saved to work table 1, one
    // row per movement keyed by its record as mvrecno.
    const QString receipts = QStringLiteral(
        "select record as mvrecno, stkrecno, expdate, qty from stokmove "
        "where isin and not expdate is null and expdate<=:d order by stkrecno, expdate, record");
    say("Extracting issues...");
    // Issues are summed per item over every issue dated up to the ending date, as positive
    // quantities.
    const db::Result issues = cdata::select(QStringLiteral(
        "select stkrecno, sum(abs(qty)) from stokmove where not isin and trandate<=:d group by stkrecno"), asAt);
    const QString work = workTable(1);
    saveAs(work, receipts, asAt);
    say("Processing...");
    // Each item's issues are taken from its receipts in expiry order.
    for (const db::Row& issue : issues.rows) {
        // The quantity still to take from this item's receipts. An item with issues but no receipt
        // rows is left with nothing to update.
        double left = issue.value(1).toDouble();
        const db::Result rows = cdata::select(QStringLiteral("select mvrecno, qty from ") + quotedName(work) +
                                                  QStringLiteral(" where stkrecno=:s order by expdate, mvrecno"),
                                              {{QStringLiteral("s"), issue.value(0)}});
        for (const db::Row& r : rows.rows) {
            // Rounding to four places stops the loop on float remainders close to zero.
            if (RoundDecimals(4, left) <= 0) break;
            const double qty = r.value(1).toDouble();
            // The loop takes from each receipt in turn. For example, receipts of 10 and 5 against
            // issues of 12 leave the first at 0 with 2 still to take, then the second at 3 with
            // nothing left.
            const double rest = qty >= left ? qty - left : 0;
            left = qty >= left ? 0 : left - qty;
            cdata::execute(QStringLiteral("update ") + quotedName(work) + QStringLiteral(" set qty=:q where mvrecno=:r"),
                           {{QStringLiteral("q"), RoundDecimals(4, rest)}, {QStringLiteral("r"), r.value(0)}});
        }
    }
    say("Extracting...");
    // Only receipts with quantity left are listed, by expiry date and then stock code.
    q.setSqlText(QStringLiteral("select b.code, b.name, b.ums, a.expdate, a.qty from ") + quotedName(work) +
                 QStringLiteral(" a left join stokdat b on (a.stkrecno=b.record) where a.qty>0.00 order by a.expdate, b.code"));
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// ---- consignment status

BranchResult consignmentStatus(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // For the creditors' report, the party is the creditor and the creditor tables are used;
    // otherwise the debtor tables are used.
    const bool creditors = c.tag == mod::PrintCreditorsConsignmentStatusReport;
    const QString party = creditors ? QStringLiteral("Creditor") : QStringLiteral("Debtor");
    const bool summary = c.summary;
    // The tax-format switch carries "Omit Completed" here, and the simple switch is passed to the
    // template as int1 (1 when checked).
    const bool omit = c.taxformat;  // "&Omit Completed"
    h.reportname = ReportKeyFor(c.tag, summary);
    h.str1 = (summary ? QStringLiteral("Summary") : QStringLiteral("Detailed")) + QLatin1Char(' ') + party +
             QStringLiteral(" Consignment Status Report");
    h.str2 = QStringLiteral("For ") + party + QStringLiteral(" Codes From ") + RangeWord(c.start) +
             QStringLiteral(" To ") + RangeWord(c.end) + QStringLiteral(" And Stock Codes From ") + RangeWord(c.code3) +
             QStringLiteral(" To ") + RangeWord(c.code4) +
             (omit ? QStringLiteral(" (Completed Consignments Omitted)") : QString());
    h.bool1 = summary;
    h.bool2 = omit;
    h.int1 = c.simple ? 1 : 0;
    PublishReportHeadings(h);
    q.close();
    const QVariantMap params{{QStringLiteral("cArpcode1"), c.start}, {QStringLiteral("cArpcode2"), c.end},
                             {QStringLiteral("cCode1"), c.code3}, {QStringLiteral("cCode2"), c.code4}};
    // The delivered (or received) lines.
    const QString work1 = quotedName(workTable(1)), work2 = quotedName(workTable(2));
    // The configured statement saves the delivered (or received) lines into work table 1, selected
    // by the party and stock ranges.
    saveAs(workTable(1), q.sqlText(), params);
    if (cdata::scalar(QStringLiteral("select count(*) from ") + work1).toInt() == 0) return {false, kNoData};
    // The sold and returned lines against them.
    const QString sales = creditors ? QStringLiteral("csncsal") : QStringLiteral("csnsale");
    const QString returns = creditors ? QStringLiteral("csncret") : QStringLiteral("csnretn");
    const QString deliveries = creditors ? QStringLiteral("csncrct") : QStringLiteral("consign");
    const QString parties = creditors ? QStringLiteral("apdata") : QStringLiteral("ardata");
    const QString number = creditors ? QStringLiteral("e.tranno") : QStringLiteral("e.invno");
    // Appends sold or returned lines with qtydlv 0, placing each under the delivery it was
    // against: docno is the delivery's number, found through the line's csnrecno. Sold lines count
    // only once invoiced, which the creditors' tables mark on the line and the debtors' tables
    // mark on the header. Cancelled documents are skipped.
    auto append = [&](const QString& table, bool sold) {
        cdata::execute(QStringLiteral("insert into ") + work1 +
                           QStringLiteral(" (arpcode, arpname, date, invno, docno, code, maindesc, qtydlv, qtysold, qtyretn, sortorder) "
                                          "select c.arpcode, c.arpname, a.date, a.tranno, ") + number +
                           QStringLiteral(", d.code, b.maindesc, 0.00, ") + (sold ? QStringLiteral("b.qty, 0.00") : QStringLiteral("0.00, b.qty")) +
                           QStringLiteral(", 'B' from ") + table + QStringLiteral(" a left join ") + table +
                           QStringLiteral("2 b on (a.record=b.salerecno) left join ") + parties +
                           QStringLiteral(" c on (a.arprecno=c.record) left join stokdat d on (b.stkrecno=d.record) left join ") + deliveries +
                           QStringLiteral(" e on (b.csnrecno=e.record) where not a.cancelled") +
                           (sold ? (creditors ? QStringLiteral(" and b.invrecno>0") : QStringLiteral(" and a.invrecno>0")) : QString()) +
                           QStringLiteral(" and c.arpcode between :cArpcode1 and :cArpcode2 and d.code between :cCode1 and :cCode2"),
                       params);
    };
    append(sales, true);
    append(returns, false);
    // For each party and delivery document, the balance is delivered minus sold minus returned.
    // Every row of a document whose balance is within half a cent of zero is deleted, e.g. 10
    // delivered, 7 sold and 3 returned.
    if (omit) {
        cdata::execute(QStringLiteral("drop table if exists ") + work2);
        cdata::execute(QStringLiteral("select arpcode, docno, sum(qtydlv-qtysold-qtyretn) as nBal into ") + work2 + QStringLiteral(" from ") + work1 +
                       QStringLiteral(" group by arpcode, docno"));
        cdata::execute(QStringLiteral("delete from ") + work1 + QStringLiteral(" where exists (select 1 from ") + work2 +
                       QStringLiteral(" w where w.arpcode=") + work1 + QStringLiteral(".arpcode and w.docno=") + work1 +
                       QStringLiteral(".docno and abs(w.nBal)<0.005)"));
    }
    // The summary form gives one row per party, delivery and stock code, with sortorder 'A'. The
    // detailed form keeps each line.
    if (summary)
        q.setSqlText(QStringLiteral("select arpcode, arpname, min(date) as date, docno, docno as invno, code, min(maindesc) as maindesc, "
                                    "sum(qtydlv) as qtydlv, sum(qtysold) as qtysold, sum(qtyretn) as qtyretn, 'A' as sortorder from ") +
                     work1 + QStringLiteral(" group by arpcode, arpname, docno, code order by arpcode, date, docno, code"));
    else
        q.setSqlText(QStringLiteral("select * from ") + work1 + QStringLiteral(" order by arpcode, docno, code, date, sortorder"));
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// ---- party, stock and other lists

BranchResult simpleList(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const QString& title,
                        const ui::Progress& progress, const QString& empty = kNoData)
{
    // The report key uses the mode word from Settings. The summary form counts only while its
    // switch is shown.
    h.reportname = ReportKeyFor(c.tag, c.summaryVisible && c.summary, Settings[slot::ModeWord].toString());
    h.str1 = title;
    PublishReportHeadings(h);
    q.close();
    // The query is closed before binding, so the new values apply on the open that follows.
    bindCommon(q, c);
    if (!openQuery(q, progress)) return {false, empty};
    return {true, {}};
}

// Gives "Beginning To End" when both ends are left blank (see RangeWord).
QString fromCodes(const ReportCriteria& c)
{
    return RangeWord(c.start) + QStringLiteral(" To ") + RangeWord(c.end);
}

// The code pair of a list whose first range is a code range.
ReportCriteria withCodes(const ReportCriteria& c)
{
    ReportCriteria k = c;
    k.code1 = c.start;
    k.code2 = c.end;
    return k;
}

// ---- claim invoices and expense payments

// The warranty claim invoice list and print and the expense payment list
// select by number only (their dialogs show no dates); the rows come by
// document and line so that each document prints as one group.
BranchResult claimDocuments(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    const bool payments = c.tag == mod::PrintExpenseClaimPaymentList;
    h.reportname = ReportKeyFor(c.tag, false);
    // The warranty claim invoice print has no title line, and its template reads "INVOICE" from
    // sstr[1].
    if (c.tag == mod::PrintWarrantyClaimInvoices) {
        h.str1 = QString();
        h.sstr[1] = QStringLiteral("INVOICE");
    } else {
        h.str1 = (payments ? QStringLiteral("Expense Claim Payment List From Transaction Number ")
                           : QStringLiteral("Warranty Claim Invoice List From Invoice Number ")) +
                 fromCodes(c);
    }
    PublishReportHeadings(h);
    q.close();
    // The order is appended to the configured text, which therefore must end with its where
    // clause.
    q.setSqlText(q.sqlText().trimmed() + (payments ? QStringLiteral(" order by a.tranno, b.record") : QStringLiteral(" order by a.invno, b.record")));
    ReportCriteria k = c;
    // When the date group is hidden, the date pair is widened so the configured date condition
    // keeps every document.
    if (!c.dateVisible) {
        k.date1 = QDate(1980, 1, 1);
        k.date2 = QDate(2999, 12, 31);
    }
    bindCommon(q, k);
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// Gain or loss on the assets disposed of in the period: cost and
// depreciation at disposal, net book value, and what the sale brought
// above (or below) it, summed per category and asset.
BranchResult gainLoss(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    h.reportname = QStringLiteral("repgainl");
    h.str1 = QStringLiteral("Gain/Loss On Disposal Of Assets For Codes ") + fromCodes(c) +
             QStringLiteral(" And Disposal Dates From ") + dateText(c.date1) + QStringLiteral(" To ") +
             dateText(c.date2);
    PublishReportHeadings(h);
    q.close();
    const QString w1 = workTable(1), w2 = workTable(2);
    // The first stage saves the disposed assets in the code range whose sale date falls in the
    // period.
    saveAs(w1,
           QStringLiteral("select b.code as catcode, b.name as catname, a.code as assetcode, a.sname as assetname, a.pcost, a.addcost, "
                          "a.pcost+a.addcost as dispcost, a.dpnbf+a.dpncurr as dpndisposed, a.sold from asset a left join assetcat b "
                          "on (a.catrecno=b.record) where a.disposed and a.code between :cCode1 and :cCode2 "
                          "and a.solddate between :dDate1 and :dDate2"),
           {{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}, {QStringLiteral("dDate1"), c.date1},
            {QStringLiteral("dDate2"), c.date2}});
    // The second stage derives the values. For example, a cost of 1000 plus 200 added gives
    // dispcost 1200; with 700 depreciation the net book value is 500, and a sale of 650 gives a
    // gainloss of 150 (a sale of 400 gives -100).
    saveAs(w2,
           QStringLiteral("select catcode, catname, assetcode, assetname, pcost, addcost, dispcost, dpndisposed, "
                          "dispcost-dpndisposed as dispnbv, sold, sold-(dispcost-dpndisposed) as gainloss from ") +
               quotedName(w1),
           {});
    q.setSqlText(QStringLiteral("select catcode, catname, assetcode, assetname, sum(pcost) as pcost, sum(addcost) as addcost, "
                                "sum(dispcost) as dispcost, sum(dpndisposed) as dpndisposed, sum(dispnbv) as dispnbv, sum(sold) as sold, "
                                "sum(gainloss) as gainloss from ") +
                 quotedName(w2) + QStringLiteral(" group by catcode, catname, assetcode, assetname order by catname, assetname"));
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

// The lines of the asset transactions listed in the dialog's work table,
// with the asset and its transaction type.
BranchResult assetTransactions(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // The transactions must first be saved with SaveAssetTransactionList. The statement keeps only
    // records listed in the table named by the ReportWorkTable slot, and that function sets the
    // slot.
    h.reportname = QStringLiteral("listasstran");
    h.str1 = QStringLiteral("Asset Transaction List From Transaction Nos. ") + fromCodes(c) +
             QStringLiteral(" And Dates ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    PublishReportHeadings(h);
    q.close();
    q.setSqlText(QStringLiteral("select a.*, b.desc, b.debit, b.credit, abs(b.taxdebit-b.taxcredit) as gstamt, "
                                "if(b.debit>0.00,b.debit+b.taxdebit,0.00) as tdebit, if(b.credit>0.00,b.credit+b.taxdebit,0.00) as tcredit, "
                                "e.code as taxcode, e.desc as taxdesc, f.shortcode as srcdoc, c.name as username, d.glname, d.glcode, "
                                "g.batchid, h.code as asscode, left(i.code,3) as atrncode from gltran a left join gltran2 b on "
                                "(a.record=b.gltranrecno) left join mnpsmain c on (a.userrecno=c.record) left join glac d on "
                                "(b.glrecno=d.record) left join taxcode e on (b.taxrecno=e.record) left join gltype f on "
                                "(a.trantype=f.typeno) left join batch g on (a.batchrecno=g.record) left join asset h on "
                                "(b.farecno=h.record) left join atrntype i on (b.fatrnrecno=i.record) "
                                "where (a.tranno between :cTranno1 and :cTranno2) and (a.trandate between :dDate1 and :dDate2) "
                                "and a.record in (select record from ") +
                 quotedName(Settings[slot::ReportWorkTable].toString()) + QStringLiteral(") order by a.tranno"));
    // The dialog's range is bound as the transaction-number pair (cTranno1/cTranno2).
    bindCommon(q, c);
    if (!openQuery(q, progress)) return {false, kNoDataRequested};
    return {true, {}};
}

BranchResult auditTrail(ReportHeadings& h, const ReportCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // The action text is compared as typed; a text beginning with '<' stands for all actions.
    const QString action = c.action;
    QString title = QStringLiteral("Audit Trail From ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2) +
                    QStringLiteral(", Action Type: ") + action;
    if (!c.desc.isEmpty()) title += QStringLiteral(" And Contains: ") + c.desc;
    h.reportname = ReportKeyFor(c.tag, false);
    h.str1 = title;
    PublishReportHeadings(h);
    q.close();
    // With no search text, the remarks condition is removed from the statement. Its cRemarks
    // binding below then has no parameter to set and is skipped.
    if (c.desc.isEmpty()) q.setSqlText(q.sqlText().remove(QStringLiteral("and remarks like :cRemarks")));
    setParam(q, QStringLiteral("cUsername1"), c.start);
    setParam(q, QStringLiteral("cUsername2"), c.end);
    // The whole ending day, to its last second.
    setParam(q, QStringLiteral("cDate1"), c.date1.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00"));
    setParam(q, QStringLiteral("cDate2"), c.date2.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    const bool all = action.startsWith(QLatin1Char('<'));
    // All actions are bound as the "!!" to "zz" range; a single action is bound as both bounds.
    setParam(q, QStringLiteral("cAction1"), all ? QStringLiteral("!!") : action);
    setParam(q, QStringLiteral("cAction2"), all ? QStringLiteral("zz") : action);
    setParam(q, QStringLiteral("cRemarks"), QStringLiteral("%") + c.desc + QStringLiteral("%"));
    if (!openQuery(q, progress)) return {false, kNoData};
    return {true, {}};
}

}  // namespace

// A blank or all-space entry becomes "!!", the first range's default. Anything else is kept
// exactly as typed, untrimmed.
QString RangeStart(const QString& Typed)
{
    return Typed.trimmed().isEmpty() ? QStringLiteral("!!") : Typed;
}

// A blank or all-space entry becomes "zz", the second range's default.
QString RangeEnd(const QString& Typed)
{
    return Typed.trimmed().isEmpty() ? QStringLiteral("zz") : Typed;
}

// Turns the range defaults into "Beginning" and "End" for titles. Any other code is shown as it
// is.
QString RangeWord(const QString& Code)
{
    if (Code == QLatin1String("!!")) return QStringLiteral("Beginning");
    if (Code == QLatin1String("zz")) return QStringLiteral("End");
    return Code;
}

// True when either end differs from its default, i.e. the user typed at least one bound.
bool NumberRangeGiven(const ReportCriteria& Criteria)
{
    return Criteria.start != QLatin1String("!!") || Criteria.end != QLatin1String("zz");
}

// Builds the log's remarks from the visible groups only. Financial statements log no range or
// dates. Invoice and both date pickers shown give, e.g., "Range: A To B, Dates: d1 To d2, "
// followed by the output, which always comes last.
QString ReportLogRemarks(const ReportCriteria& c)
{
    QStringList parts;
    const bool format = c.tag == mod::PrintFinancialStatementFormat || c.tag == mod::PrintFinancialStatementFromFormat;
    if (c.invoiceVisible && !format) parts << QStringLiteral("Range: ") + c.start + QStringLiteral(" To ") + c.end;
    if (c.stockVisible) parts << QStringLiteral("Stk Range: ") + c.code1 + QStringLiteral(" To ") + c.code2;
    if (c.spVisible) parts << QStringLiteral("SP Range: ") + c.sp1 + QStringLiteral(" To ") + c.sp2;
    if (c.dateVisible && !format) {
        if (c.startDateVisible && c.endDateVisible)
            parts << QStringLiteral("Dates: ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
        else if (c.startDateVisible)
            parts << QStringLiteral("Date: ") + dateText(c.date1);
        else if (c.endDateVisible)
            parts << QStringLiteral("Date: ") + dateText(c.date2);
    }
    parts << c.output;
    return parts.join(QStringLiteral(", "));
}

QString ReportLogModule(const ReportCriteria& c)
{
    if (c.tag != mod::PrintPriceTableList) return c.caption;
    static const char* orders[] = {" Ordered By Debtor", " Ordered By Stock", " Ordered By Salesmen"};
    // The order index is clamped to 0–2, so a value outside that range logs the first or last
    // order phrase.
    return c.caption + QString::fromLatin1(orders[std::clamp(c.order, 0, 2)]);
}

// A query of the run: Configured's database and parameter values, the text
// Sql, and the columns' pictures of the data modules' queries.
static std::unique_ptr<db::Query> runCopy(db::Query& Configured, const QString& Sql)
{
    auto copy = std::make_unique<db::Query>(Configured.databaseName(), Sql);
    for (int i = 0; i < Configured.paramCount(); ++i)
        if (db::Param* p = copy->findParam(Configured.param(i).name())) p->setValue(Configured.param(i).value());
    db::Query* q = copy.get();
    q->addListener([q](db::DataChange change, int) {
        if (change == db::DataChange::Reset && q->active()) ApplyColumnFormats(*q);
    });
    return copy;
}

ReportRun::ReportRun(db::Query& Configured, const QString& Sql) : query_(runCopy(Configured, Sql)) {}

ReportRun::~ReportRun() = default;

db::Query& ReportRun::addQuery(const QString& Pipeline, db::Query& Configured, const QString& Sql)
{
    // The query is held through a unique_ptr, so the returned reference stays valid when further_
    // grows.
    further_.emplace_back(Pipeline, runCopy(Configured, Sql));
    return *further_.back().second;
}

// Pipelines are matched without regard to case. The first query added under a name wins, and an
// unknown name gives nullptr.
db::Query* ReportRun::queryFor(const QString& Pipeline) const
{
    for (const auto& [name, q] : further_)
        if (name.compare(Pipeline, Qt::CaseInsensitive) == 0) return q.get();
    return nullptr;
}

BranchResult ReportRun::build(const ReportConfig& Config, const ReportCriteria& Criteria, const ui::Progress& Progress)
{
    // The run's own query is the one the branch rewrites and opens, and the headings published
    // during the build are kept in headings_.
    return BuildReportData(Config, Criteria, *query_, Progress, &headings_);
}

QString DocumentPrintSql(const ReportConfig& Config, const QString& Sql, const QString& ModeWord)
{
    QString s = Sql;
    // The delivery column is removed unless the configuration keeps it; the text must appear as
    // "a.do4supp," (with its comma) to be removed.
    if (s.contains(QLatin1String("a.do4supp")) && !Config.deliveryColumn) s.remove(QStringLiteral("a.do4supp,"));
    // In the CSNS mode, the invoice and delivery-order print is limited to documents from
    // consignment sales by a condition appended to the end of the text, which must therefore end
    // in its where clause.
    if (Config.tag == mod::PrintInvoiceDeliveryOrder && ModeWord == QLatin1String("CSNS"))
        s += QStringLiteral(" and a.fromcsn ");
    return s;
}

namespace {

// ---- the other kinds' routines. What differs between the reports of one
// kind (a title, a condition, the message for no data) is in their rows.

BranchResult financialStatement(ReportHeadings&, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                                const ui::Progress& Progress)
{
    // The format is the record of the current row of the format list, or 0 when the data module is
    // missing, closed or empty.
    const int format = dtaQry3 && dtaQry3->qryGlformat.active() && !dtaQry3->qryGlformat.isEmpty()
                           ? dtaQry3->qryGlformat.fieldByName(QStringLiteral("record")).asInteger()
                           : 0;
    QString templateName;
    // BuildFormatReport picks the template and the run reads it from the result. This routine
    // publishes no headings of its own.
    BranchResult r = BuildFormatReport(c.tag, format, c.date1, c.date2, Query, templateName, Progress);
    r.templateName = templateName;
    return r;
}

BranchResult assetList(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                       const ui::Progress& Progress)
{
    // The code pair takes the first range, and the title says Summary only when the switch is
    // shown and checked.
    return simpleList(h, withCodes(c), Query,
                      (c.summaryVisible && c.summary ? QStringLiteral("Summary") : QStringLiteral("Detailed")) +
                          QStringLiteral(" Asset List From Codes ") + fromCodes(c) +
                          QStringLiteral(" And Purchase Dates From ") + dateText(c.date1) + QStringLiteral(" To ") +
                          dateText(c.date2),
                      Progress);
}

QString noDataOf(const ReportConfig& Config)
{
    // A row's own message for no data, or the shared one when the row gives none.
    return Config.branch.noData.isEmpty() ? kNoData : Config.branch.noData;
}

BranchResult codeList(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                      const ui::Progress& Progress)
{
    return simpleList(h, c, Query, Config.branch.title + fromCodes(c), Progress, noDataOf(Config));
}

BranchResult titledList(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                        const ui::Progress& Progress)
{
    return simpleList(h, c, Query, Config.branch.title, Progress, noDataOf(Config));
}

BranchResult creditorsList(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                           const ui::Progress& Progress)
{
    // bool1 is set before simpleList publishes the headings, so the template sees it.
    h.bool1 = true;
    Query.close();
    // The creditors are read from apdata by the debtor-code parameter names, with blank area,
    // business and salesman columns that the template expects.
    Query.setSqlText(
        QStringLiteral("select *, cast('' as char(10)) as areaname, cast('' as char(10)) as businessname, "
                       "cast('' as char(10)) as spname from apdata where arpcode between :cArpcode1 and "
                       ":cArpcode2 order by arpcode "));
    return simpleList(h, c, Query, Config.branch.title + fromCodes(c), Progress);
}

BranchResult stockCondition(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                            const ui::Progress& Progress)
{
    Query.close();
    // The row's condition takes the place of the statement's first "where ". It must therefore
    // bring its own where keyword and be followed by the statement's original first condition,
    // e.g. ending in "and ".
    Query.setSqlText(ApplySqlReplacements(Query.sqlText(), {{QStringLiteral("where "), Config.branch.where}}));
    // The stock list's first condition names the code unqualified.
    // Stock codes are also in the code pair.
    ReportCriteria k = c;
    k.code1 = c.start;
    k.code2 = c.end;
    return simpleList(h, k, Query, Config.branch.title + fromCodes(c), Progress);
}

BranchResult batchSummary(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                          const ui::Progress& Progress)
{
    // The batch summary of the module word's own documents.
    static const std::map<QString, const char*> tables = {{"DI", "sales"},   {"DC", "arcn"},   {"DD", "ardn"},
                                                          {"CI", "apinv"},   {"CC", "apcn"},   {"CD", "apdn"},
                                                          {"SR", "stokrct"}, {"SA", "stokadj"}};
    const QString mode = Settings[slot::ModeWord].toString();
    h.reportname = ReportKeyFor(c.tag, true, mode);
    h.str1 = mode + QStringLiteral(" Batch Summary List");
    PublishReportHeadings(h);
    Query.close();
    const auto t = tables.find(mode);
    if (t != tables.end()) {
        // The gltran join is switched to the mode's own document table. Every table but stock
        // adjustments sums netamt in place of amt.
        QVector<SqlReplacement> r{
            {QStringLiteral("left join gltran"), QStringLiteral("left join ") + QString::fromLatin1(t->second)}};
        if (mode != QLatin1String("SA")) r.append({QStringLiteral("c.amt"), QStringLiteral("c.netamt")});
        Query.setSqlText(ApplySqlReplacements(Query.sqlText(), r));
    }
    // The mode word is bound as the module the batches belong to.
    setParam(Query, QStringLiteral("cModule"), mode);
    if (!openQuery(Query, Progress)) return {false, kNoData};
    return {true, {}};
}

// The recurring items count with the summary switch; a report with a
// condition of its own lists by that instead.
BranchResult itemsToInvoice(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                            const ui::Progress& Progress)
{
    const QString title = QStringLiteral("List Of Items To Invoice From ") + dateText(c.date1) +
                          QStringLiteral(" To ") + dateText(c.date2) + QStringLiteral(" (") +
                          (c.summary ? QStringLiteral("Including") : QStringLiteral("Excluding")) +
                          QStringLiteral(" Recurring Items)");
    Query.close();
    // A row's own condition replaces the recurring condition. Without one, the summary switch
    // drops that condition, so recurring items are included; unchecked, they stay excluded.
    if (!Config.branch.where.isEmpty())
        Query.setSqlText(
            ApplySqlReplacements(Query.sqlText(), {{QStringLiteral("and a.recurring=False"), Config.branch.where}}));
    else if (c.summary)
        Query.setSqlText(ApplySqlReplacements(Query.sqlText(), {{QStringLiteral("and a.recurring=False"), QString()}}));
    return simpleList(h, c, Query, title, Progress, kNoDataRequested);
}

BranchResult chequePayments(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                            const ui::Progress& Progress)
{
    return simpleList(h, withCodes(c), Query,
                      QStringLiteral("Cheque Payment List For Bank Codes ") + fromCodes(c) +
                          QStringLiteral(" And Dates From ") + dateText(c.date1) + QStringLiteral(" To ") +
                          dateText(c.date2),
                      Progress);
}

BranchResult allocatedCheques(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                              const ui::Progress& Progress)
{
    Query.close();
    // The summary switch removes the unused-only condition, so used cheques are listed too.
    if (c.summary)
        Query.setSqlText(ApplySqlReplacements(Query.sqlText(), {{QStringLiteral("and not a.used"), QString()}}));
    return simpleList(h, withCodes(c), Query,
                      QStringLiteral("Allocated Cheque List For Bank Codes ") + fromCodes(c) +
                          QStringLiteral(" (Used Cheques ") +
                          (c.summary ? QStringLiteral("Included") : QStringLiteral("Excluded")) + QLatin1Char(')'),
                      Progress);
}

BranchResult consignmentList(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                             const ui::Progress& Progress)
{
    const bool given = NumberRangeGiven(c);
    // Dates are named in str2 only when no number range was given, matching the widened dates
    // below.
    h.str2 =
        QStringLiteral("From Tran. Number ") + RangeWord(c.start) + QStringLiteral(" To ") + RangeWord(c.end) +
        (given ? QString()
               : QStringLiteral(" And Dates From ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2)) +
        orderedBy(c, QStringLiteral("Tran. Number"), QStringLiteral("Date"));
    Query.close();
    // Date order puts the date before the transaction number in the configured order clause, which
    // must read exactly " order by a.tranno, d.code".
    if (c.bydate)
        Query.setSqlText(ApplySqlReplacements(
            Query.sqlText(),
            {{QStringLiteral(" order by a.tranno, d.code"), QStringLiteral(" order by a.date, a.tranno, d.code")}}));
    ReportCriteria k = c;
    // With a number range given, the dates run from an early fixed start up to today, so the
    // numbers select.
    if (given) {
        k.date1 = QDate(1980, 1, 1);
        k.date2 = QDate::currentDate();
    }
    return simpleList(h, k, Query, Config.branch.title, Progress);
}

BranchResult priceTable(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                        const ui::Progress& Progress)
{
    // The three levels in the chosen order.
    struct Level {
        const char* range;
        QString a, b;
        const char* codeCaption;
        const char* nameCaption;
        const char* word;
        const char* code;
        const char* name;
    };
    // Each level holds its range title, its typed pair, the captions and word for the template,
    // and the code and name columns it groups by.
    const Level debtor{"Debtor Codes: ", c.start,  c.end,       "Debtor Code",
                       "Debtor Name",    "debtor", "b.arpcode", "b.arpname"};
    const Level stock{"Stock Codes: ", c.code1, c.code2, "Stock Code", "Stock Name", "stock", "c.code", "c.name"};
    const Level sp{"Salesmen Codes: ", c.sp1, c.sp2, "Salesman Code", "Salesman Name", "salesman", "d.code", "d.name"};
    // Order 1 puts stock first, order 2 puts salesmen first, and any other value puts debtors
    // first.
    const std::array<Level, 3> levels = c.order == 1   ? std::array<Level, 3>{stock, debtor, sp}
                                        : c.order == 2 ? std::array<Level, 3>{sp, stock, debtor}
                                                       : std::array<Level, 3>{debtor, stock, sp};
    QStringList ranges;
    for (const Level& l : levels)
        ranges << QString::fromLatin1(l.range) + RangeWord(l.a) + QStringLiteral(" To ") + RangeWord(l.b);
    h.str2 = QStringLiteral(", Applicable Dates: ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    // sstr[1] to sstr[6] hold the code and name captions of the levels in order, and sstr[7] to
    // sstr[9] hold their words in reverse. For order 1 this gives "Stock Code", "Stock Name",
    // "Debtor Code", "Debtor Name", "Salesman Code" and "Salesman Name", then "salesman", "debtor"
    // and "stock".
    for (int i = 0; i < 3; ++i) {
        h.sstr[static_cast<size_t>(1 + 2 * i)] = QString::fromLatin1(levels[static_cast<size_t>(i)].codeCaption);
        h.sstr[static_cast<size_t>(2 + 2 * i)] = QString::fromLatin1(levels[static_cast<size_t>(i)].nameCaption);
        h.sstr[static_cast<size_t>(7 + i)] = QString::fromLatin1(levels[static_cast<size_t>(2 - i)].word);
    }
    Query.close();
    // A price row is kept when its period overlaps the dialog's dates: it does not start after the
    // ending date or end before the starting date. The rows are grouped by the three levels'
    // codes.
    const QString sql =
        QStringLiteral(
            "select a.startdate, a.enddate, a.price, a.discprct, a.discamt, b.arpcode, b.arpname, c.code, "
            "c.name, "
            "d.code as spcode, d.name as spname, ") +
        QString::fromLatin1(levels[0].code) + QStringLiteral(" as grpcode, ") + QString::fromLatin1(levels[0].name) +
        QStringLiteral(" as grpname, ") + QString::fromLatin1(levels[1].code) + QStringLiteral(" as subgrpcode, ") +
        QString::fromLatin1(levels[1].name) + QStringLiteral(" as subgrpname, ") + QString::fromLatin1(levels[2].code) +
        QStringLiteral(" as subsubgrpcode, ") + QString::fromLatin1(levels[2].name) +
        QStringLiteral(
            " as subsubgrpname from price a left join ardata b on (a.arprecno=b.record) "
            "left join stokdat c on (a.stkrecno=c.record) left join sp d on (a.arpsprecno=d.record) "
            "where (b.arpcode between :cArpcode1 and :cArpcode2) and (c.code between :cCode1 and :cCode2) "
            "and (d.code between :cSpcode1 and :cSpcode2) and not a.startdate>:dDate2 and not "
            "a.enddate<:dDate1 "
            "order by grpcode, subgrpcode, subsubgrpcode");
    Query.setSqlText(sql);
    return simpleList(h, c, Query, QStringLiteral("Price Table List By ") + ranges.join(QStringLiteral(", ")),
                      Progress);
}

// The configured statement as it is, untitled; its code pair takes the
// first range where the dialog shows no stock range.
BranchResult plainList(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                       const ui::Progress& Progress)
{
    ReportCriteria k = c;
    // The first range takes the code pair's place only when the statement has a code parameter and
    // the stock range is hidden.
    if (Query.findParam(QStringLiteral("cCode1")) && !c.stockVisible) {
        k.code1 = c.start;
        k.code2 = c.end;
    }
    return simpleList(h, k, Query, QString(), Progress);
}

using BranchRoutine = BranchResult (*)(ReportHeadings&, const ReportConfig&, const ReportCriteria&, db::Query&,
                                       const ui::Progress&);
using CriteriaRoutine = BranchResult (*)(ReportHeadings&, const ReportCriteria&, db::Query&, const ui::Progress&);

// A routine that reads nothing of the report's row.
template <CriteriaRoutine Routine>
BranchResult criteriaOnly(ReportHeadings& h, const ReportConfig&, const ReportCriteria& c, db::Query& Query,
                          const ui::Progress& Progress)
{
    // Adapts a routine that reads only the criteria to the shape of the branch table, dropping the
    // report's row.
    return Routine(h, c, Query, Progress);
}

BranchResult salesAnalysisOf(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c, db::Query& Query,
                             const ui::Progress& Progress)
{
    // Passes the row's analysis columns, which decide the grouping, order, word and title.
    return salesAnalysis(h, Config.analysis, c, Query, Progress);
}

struct BranchEntry {
    BranchKind kind;
    BranchRoutine routine;
};

// Each kind's routine, in the order of BranchKind.
constexpr BranchEntry kBranches[] = {
    {BranchKind::List, plainList},
    {BranchKind::DocumentPrint, documentPrint},
    {BranchKind::DocumentList, documentList},
    {BranchKind::SalesAnalysis, salesAnalysisOf},
    {BranchKind::CreditCardAnalysis, criteriaOnly<creditCardAnalysis>},
    {BranchKind::FinancialStatement, financialStatement},
    {BranchKind::GstSummarySheet, criteriaOnly<gstanalysis::BuildSummarySheet>},
    {BranchKind::GstNoteSheet, criteriaOnly<gstanalysis::BuildNoteWorkingSheet>},
    {BranchKind::GstBadDebtsSheet, criteriaOnly<gstanalysis::BuildBadDebtsSheet>},
    {BranchKind::GstCgaReport, criteriaOnly<gstanalysis::BuildCgaReport>},
    {BranchKind::GstTransactionList, criteriaOnly<gstanalysis::BuildTransactionList>},
    {BranchKind::DebtorAndStock, criteriaOnly<debtorAndStock>},
    {BranchKind::AssetList, assetList},
    {BranchKind::GainLoss, criteriaOnly<gainLoss>},
    {BranchKind::ClaimDocuments, criteriaOnly<claimDocuments>},
    {BranchKind::AssetTransactions, criteriaOnly<assetTransactions>},
    {BranchKind::StockExpiry, criteriaOnly<stockExpiry>},
    {BranchKind::AuditTrail, criteriaOnly<auditTrail>},
    {BranchKind::CodeList, codeList},
    {BranchKind::TitledList, titledList},
    {BranchKind::CreditorsList, creditorsList},
    {BranchKind::StockCondition, stockCondition},
    {BranchKind::BatchSummary, batchSummary},
    {BranchKind::ItemsToInvoice, itemsToInvoice},
    {BranchKind::ChequePayments, chequePayments},
    {BranchKind::AllocatedCheques, allocatedCheques},
    {BranchKind::ConsignmentList, consignmentList},
    {BranchKind::ConsignmentStatus, criteriaOnly<consignmentStatus>},
    {BranchKind::PriceTable, priceTable},
};

// True when each entry sits at its kind's index and the table has one entry per kind up to
// PriceTable. PriceTable must therefore stay the last enumerator.
constexpr bool branchesInKindOrder()
{
    for (std::size_t i = 0; i < std::size(kBranches); ++i)
        if (static_cast<std::size_t>(kBranches[i].kind) != i) return false;
    return std::size(kBranches) == static_cast<std::size_t>(BranchKind::PriceTable) + 1;
}
static_assert(branchesInKindOrder(), "every branch kind has its routine, in the order of BranchKind");

}  // namespace

// The branch of the report's row; the headings it sets are published as it
// goes.
static BranchResult buildBranch(ReportHeadings& h, const ReportConfig& Config, const ReportCriteria& c,
                                db::Query& Query, const ui::Progress& Progress)
{
    // The kind picks the routine by index, which the static_assert above keeps aligned with
    // BranchKind.
    return kBranches[static_cast<std::size_t>(Config.branch.kind)].routine(h, Config, c, Query, Progress);
}

BranchResult BuildReportData(const ReportConfig& Config, const ReportCriteria& Criteria, db::Query& Query,
                             const ui::Progress& Progress, ReportHeadings* Headings)
{
    // The routine starts from the headings already published, so fields it does not set keep their
    // earlier values.
    ReportHeadings h = CurrentReportHeadings();
    const BranchResult r = buildBranch(h, Config, Criteria, Query, Progress);
    // Branches built elsewhere publish their headings themselves.
    if (Headings) *Headings = CurrentReportHeadings();
    return r;
}

void SaveAssetTransactionList(const QString& Sql)
{
    // The asset transaction list uses the ninth scratch name, and its name is stored in
    // ReportWorkTable, where assetTransactions reads it.
    const QString table = Settings[slot::ScratchName1 + 8].toString();
    Settings[slot::ReportWorkTable] = table;
    saveAs(table, Sql, {});
}

void MarkDocumentsPrinted(const ReportConfig& Config, const QString& Start, const QString& End, bool DeliveryOrder,
                          bool FromCsnSales)
{
    // Reports with no printed table mark nothing.
    if (Config.printedTable.isEmpty()) return;
    const bool invoices = Config.tag == mod::PrintInvoiceDeliveryOrder;
    const QVariantMap range{{QStringLiteral("cInvno1"), Start}, {QStringLiteral("cInvno2"), End}};
    db::Transaction tx(cdata::database());
    // Tables numbered by tranno get only the printed flag, over the same range that was printed.
    if (Config.numberField == QLatin1String("tranno")) {
        // The creditors' consignment statements are numbered by tranno and
        // have no invoice flags.
        cdata::execute(QStringLiteral("update ") + Config.printedTable +
                           QStringLiteral(" set printed=True where tranno between :cInvno1 and :cInvno2 "),
                       range);
    } else {
        // Invoices set invprinted and printed. The invoice and delivery-order print also sets
        // doprinted when the delivery order was printed. The printed consignment sales that were
        // invoiced in the range are marked as well.
        cdata::execute(QStringLiteral("update ") + Config.printedTable + QStringLiteral(" set invprinted=True, ") +
                           (invoices && DeliveryOrder ? QStringLiteral("doprinted=True, ") : QString()) +
                           QStringLiteral("printed=True where invno between :cInvno1 and :cInvno2 "),
                       range);
        if (invoices && FromCsnSales)
            cdata::execute(QStringLiteral("update csnsale set printed=True where invrecno>0 and invno between :cInvno1 and :cInvno2 "),
                           range);
    }
    // All updates commit together through one transaction.
    CommitSave(tx);
}

QString FileDeviceFor(const QString& FileName)
{
    // A name that contains ".pdf" anywhere, without regard to case, goes to the PDF device, so
    // "Sales.PDF" gives PDFFile. Every other name goes to the Excel device.
    return FileName.toLower().contains(QLatin1String(".pdf")) ? QStringLiteral("PDFFile") : QStringLiteral("ExcelFile");
}

int ClearUserLogUpTo(const QDateTime& Limit)
{
    db::Transaction tx(cdata::database());
    // Deletes every log row dated at or before the limit, comparing the datetime column with the
    // limit's year-month-day and time text. The deleted count is returned as an int, all in one
    // committed transaction.
    const qint64 n = cdata::execute(QStringLiteral("delete from userlog where datetime<=:d"),
                                    {{QStringLiteral("d"), Limit.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}});
    CommitSave(tx);
    return static_cast<int>(n);
}
