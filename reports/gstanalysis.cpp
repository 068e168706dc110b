/*
 * Builds the GST analysis reports: the summary sheets of supplies or acquisitions, the bad debts
 * working sheet, the capital goods adjustment report, the purchase, supply and no-tax-code
 * transaction listings, and the credit/debit note working sheet. Each builder fills the caller's
 * headings, publishes them, and then either sets parameters on the caller's query and opens it, or
 * gathers amounts from the ledger and document tables into a work table and points the query at
 * that table. The work tables are named by the `Settings` slots `ScratchName1` and the one after
 * it, and every builder drops and rebuilds the tables it uses. Each builder returns whether there
 * is data, with a message when there is none.
 */
#include "reports/gstanalysis.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <cmath>

namespace gstanalysis {

namespace {

// Wraps the name in double quotes so that a work table name from the settings goes into SQL text
// as a quoted identifier.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void status(const ui::Progress& p, const QString& text)
{
    p.step(text);
}

// Day, month and four-digit year, each with leading zeros and separated by slashes; used in every
// heading that shows a date range.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// One tax code held in memory, keyed elsewhere by its taxcode record; the code text is trimmed so
// it can be compared and sorted as a key.
struct Code {
    QString code, desc;
    bool claimable = false;
    double rate = 0;
};

// One kind of document the summary sheet reads: the label shown in the progress text, the source
// tag stored with its sums, its header and line tables, and whether its amounts count with the
// sign flipped.
struct DocSource {
    const char* status;
    const char* source;
    const char* header;
    const char* lines;
    bool negate;
};

// The six document kinds; only the "DCN" (arcn) and "CDN" (apdn) kinds are negated, so their
// values and taxes are subtracted from their codes' totals.
const DocSource kDocSources[] = {
    {"DIV", "DI", "sales", "salesdet", false}, {"CIV", "CI", "apinv", "apinv2", false}, {"DCN", "DC", "arcn", "arcn2", true},
    {"DDN", "DD", "ardn", "ardn2", false},     {"CCN", "CC", "apcn", "apcn2", false},   {"CDN", "CD", "apdn", "apdn2", true},
};

// The four note sources; their sums are printed under sort order "B" with the description
// "Credit/Debit Notes" instead of the code's own description.
bool isNote(const QString& source)
{
    return source == QLatin1String("DC") || source == QLatin1String("DD") || source == QLatin1String("CC") ||
           source == QLatin1String("CD");
}

}  // namespace

// Signs a GL line's amounts for the summary sheet. Net is debit minus credit, and a zero net takes
// the side from IsDebit. A purchase code posted on the credit side, or a supply code posted on the
// debit side, counts against the code, so both amounts are negative. Example: a supply with credit
// 100 and tax 6 gives 100 and 6, and a supply with debit 100 and tax 6 gives -100 and -6. A type
// starting with neither P nor S is never against, so it keeps the net as it is unless the code
// starts with "AJ".
GlAmounts SummaryGlAmounts(const QString& TaxType, const QString& TaxCode, double Debit, double Credit, double TaxDebit, bool IsDebit)
{
    const double net = Debit - Credit;
    const bool debitSide = net > 0 || (net == 0 && IsDebit);
    const bool purchase = TaxType.startsWith(QLatin1Char('P'));
    const bool supply = TaxType.startsWith(QLatin1Char('S'));
    const bool against = (purchase && !debitSide) || (supply && debitSide);
    GlAmounts a;
    a.taxamt = against ? -TaxDebit : TaxDebit;
    // An "AJ" code or a supply on the credit side takes the absolute net; a purchase on the debit
    // side keeps its net, which is positive or zero.
    if (against) a.tranamt = -std::fabs(net);
    else if (TaxCode.startsWith(QLatin1String("AJ")) || (supply && !debitSide)) a.tranamt = std::fabs(net);
    else a.tranamt = net;
    return a;
}

// Sums value and tax per tax code of the chosen type (P for acquisitions, S for supplies) from GL
// lines and from document lines and headers. It groups the sums into printed rows by sort order
// and code text, writes them to work table 1, and opens Query on that table.
BranchResult BuildSummarySheet(ReportHeadings& h, const ReportCriteria& c, db::Query& Query,
                               const ui::Progress& Progress)
{
    const bool acquisitions = c.tag == mod::PrintSummaryListOfAcquisitions;
    const QString type = acquisitions ? QStringLiteral("P") : QStringLiteral("S");
    h.reportname = acquisitions ? QStringLiteral("repsumacq") : QStringLiteral("repsumsup");
    h.str1 =
        (acquisitions
             ? QStringLiteral("GST Summary Sheet For Total Acquisitions And Input Tax For The Taxable Period From ")
             : QStringLiteral("GST Summary Sheet For Total Supplies And Output Tax For The Taxable Period From ")) +
        dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    PublishReportHeadings(h);

    // Nothing is written to the database before the early no-data return; the work table is built
    // and filled under this transaction, which is committed only once all of its rows are in.
    db::Transaction tx(cdata::database());
    status(Progress, QStringLiteral("Extracting tax codes..."));
    // Only codes whose type starts with the chosen letter are loaded, and every later step skips
    // amounts whose code is not in this map.
    QMap<qint64, Code> codes;
    for (const db::Row& r : cdata::select(QStringLiteral("select record, code, \"desc\", claimable, rate, type from taxcode"
                                                         " where substring(type,1,1)=:t"),
                                          {{QStringLiteral("t"), type}})
                                .rows) {
        codes.insert(r.value(0).toLongLong(),
                     Code{r.value(1).toString().trimmed(), r.value(2).toString(), r.value(3).toBool(), r.value(4).toDouble()});
    }

    // Sums per tax code and source.
    QMap<QPair<qint64, QString>, std::pair<double, double>> sums;  // value, tax
    // operator[] starts each (record, source) pair at zero on its first use, so sums for the same
    // code from different sources stay apart until the rows are grouped.
    const auto add = [&sums](qint64 rec, const QString& source, double value, double tax) {
        auto& s = sums[{rec, source}];
        s.first += value;
        s.second += tax;
    };
    const QVariantMap period{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};

    status(Progress, QStringLiteral("Extracting GL amounts..."));
    Progress.pulse();
    for (const db::Row& r : cdata::select(QStringLiteral("select b.taxrecno, b.debit, b.credit, b.taxdebit, b.isdebit"
                                                         " from gltran a join gltran2 b on (a.record=b.gltranrecno)"
                                                         " where b.taxrecno>0 and a.trandate between :dDate1 and :dDate2"
                                                         " and not a.cancelled"),
                                          period)
                                .rows) {
        const auto it = codes.find(r.value(0).toLongLong());
        // A line whose code is of the other type, or is not in the table at all, is left out.
        if (it == codes.end()) continue;
        const GlAmounts a = SummaryGlAmounts(type, it->code, r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(),
                                             r.value(4).toBool());
        add(it.key(), QStringLiteral("GL"), a.tranamt, a.taxamt);
    }

    for (const DocSource& s : kDocSources) {
        status(Progress, QStringLiteral("Extracting ") + QString::fromLatin1(s.status) + QStringLiteral(" amounts..."));
        const QString H = QString::fromLatin1(s.header), L = QString::fromLatin1(s.lines);
        const QString source = QString::fromLatin1(s.source);
        // Only the sales header table has this filter; it leaves out sales whose invno is the
        // literal '!?'.
        const QString notDraft = H == QLatin1String("sales") ? QStringLiteral(" and a.invno<>'!?'") : QString();
        const double sign = s.negate ? -1 : 1;
        // Line-level codes: each line's value is its total less its tax, and every lines table is
        // joined through its salerecno column.
        for (const db::Row& r : cdata::select(QStringLiteral("select b.taxrecno, b.total-b.taxamt, b.taxamt from ") + H +
                                                  QStringLiteral(" a join ") + L +
                                                  QStringLiteral(" b on (a.record=b.salerecno) where b.taxrecno>0"
                                                                 " and a.date between :dDate1 and :dDate2 and not a.cancelled") +
                                                  notDraft,
                                              period)
                                    .rows) {
            if (codes.contains(r.value(0).toLongLong())) add(r.value(0).toLongLong(), source, sign * r.value(1).toDouble(), sign * r.value(2).toDouble());
        }
        // Header-level codes: the header's net amount less its header tax. A document that has a
        // header code and line codes adds to both.
        for (const db::Row& r : cdata::select(QStringLiteral("select a.taxrecno, a.netamt-a.htaxamt, a.htaxamt from ") + H +
                                                  QStringLiteral(" a where a.taxrecno>0 and a.date between :dDate1 and :dDate2"
                                                                 " and not a.cancelled") +
                                                  notDraft,
                                              period)
                                    .rows) {
            if (codes.contains(r.value(0).toLongLong())) add(r.value(0).toLongLong(), source, sign * r.value(1).toDouble(), sign * r.value(2).toDouble());
        }
    }

    // Rows per sort order and code; a code that found nothing shows zeros.
    status(Progress, QStringLiteral("Extracting amounts..."));
    struct Out {
        QString sortorder, code, desc;
        double tranamt = 0, taxamt = 0;
        bool claimable = false;
        double rate = 0;
    };
    QMap<QPair<QString, QString>, Out> rows;
    QSet<qint64> found;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        // The key always exists in codes, because add is only called for records found there.
        const Code& code = codes[it.key().first];
        const bool note = isNote(it.key().second);
        found.insert(it.key().first);
        // Notes and "AJ" codes sort under "B", all else under "A". Because rows are keyed by order
        // and code text, the same code from a sales invoice and from a debtors' credit note gives
        // two rows, one in each group.
        const QString order = note || code.code.startsWith(QLatin1String("AJ")) ? QStringLiteral("B") : QStringLiteral("A");
        Out& o = rows[{order, code.code}];
        if (o.code.isEmpty()) o = Out{order, code.code, note ? QStringLiteral("Credit/Debit Notes") : code.desc, 0, 0, code.claimable, code.rate};
        o.tranamt += it.value().first;
        o.taxamt += it.value().second;
    }
    // Every code that gathered nothing still prints with zero amounts, unless another record with
    // the same code text and order already made that row.
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (found.contains(it.key())) continue;
        const QString order = it->code.startsWith(QLatin1String("AJ")) ? QStringLiteral("B") : QStringLiteral("A");
        if (!rows.contains({order, it->code})) rows.insert({order, it->code}, Out{order, it->code, it->desc, 0, 0, it->claimable, it->rate});
    }
    // Since every loaded code yields a row, this is reached only when no tax code of the chosen
    // type exists.
    if (rows.isEmpty()) {
        status(Progress, QStringLiteral("Processing Done"));
        return {false, QStringLiteral("No data available after processing")};
    }

    const QString table = Settings[slot::ScratchName1].toString();
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(table));
    // The select-into creates the table with the listed column types; it relies on no taxcode row
    // having record -1, so that the table starts empty.
    cdata::execute(QStringLiteral("select cast('' as char(1)) as sortorder, code, \"desc\", cast(0.00 as decimal(12,2)) as tranamt,"
                                  " cast(0.00 as decimal(12,2)) as taxamt, claimable, rate into ") +
                   quoted(table) + QStringLiteral(" from taxcode where record=-1"));
    // Amounts are rounded to two decimals to fit the decimal(12,2) columns.
    for (const Out& o : rows) {
        cdata::execute(QStringLiteral("insert into ") + quoted(table) +
                           QStringLiteral(" (sortorder, code, \"desc\", tranamt, taxamt, claimable, rate) values (:s, :c, :d, :v, :t, :l, :r)"),
                       {{QStringLiteral("s"), o.sortorder}, {QStringLiteral("c"), o.code}, {QStringLiteral("d"), o.desc},
                        {QStringLiteral("v"), RoundDecimals(2, o.tranamt)}, {QStringLiteral("t"), RoundDecimals(2, o.taxamt)},
                        {QStringLiteral("l"), o.claimable}, {QStringLiteral("r"), o.rate}});
    }
    // Committed before the query is reopened so that the report reads the finished table.
    tx.commit();
    Query.close();
    // The caller's SQL is replaced outright; ordering by sortorder puts every "A" row before every
    // "B" row.
    Query.setSqlText(QStringLiteral("select * from ") + quoted(table) + QStringLiteral(" order by sortorder, code"));
    Query.open();
    status(Progress, QStringLiteral("Processing Done"));
    return {true, {}};
}

namespace {

const QString kNoData = QStringLiteral("No data available within criteria selected");

// A name the query's SQL lacks is skipped without error, so one helper serves queries with
// different parameter sets.
void setParam(db::Query& q, const QString& name, const QVariant& value)
{
    if (db::Param* p = q.findParam(name)) p->setValue(value);
}

// Reopens the query with the progress pulsing while it runs, when a progress is connected. The
// hook is cleared on success and on an exception, so the captured progress never outlives the
// call. Returns true when the query has at least one row.
bool openWithProgress(db::Query& q, const ui::Progress& progress)
{
    q.close();
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    try {
        q.open();
    } catch (...) {
        q.OnProgress = nullptr;
        throw;
    }
    q.OnProgress = nullptr;
    return !q.isEmpty();
}

}  // namespace

// Runs the caller's query as it stands, with only its two date parameters taken from the criteria.
BranchResult BuildBadDebtsSheet(ReportHeadings& h, const ReportCriteria& c, db::Query& Query,
                                const ui::Progress& Progress)
{
    h.reportname = QStringLiteral("repworkbd");
    h.str1 = QStringLiteral("Bad Debts Working Sheet For Tax Dates From ") + dateText(c.date1) +
             QStringLiteral(" To ") + dateText(c.date2);
    PublishReportHeadings(h);
    Query.close();
    setParam(Query, QStringLiteral("dDate11"), c.date1);
    setParam(Query, QStringLiteral("dDate12"), c.date2);
    if (!openWithProgress(Query, Progress)) return {false, kNoData};
    return {true, {}};
}

// Opens the caller's query for the asset code range first, to find out whether it has rows at all.
// It then reruns the same SQL and parameters as a select-into work table 1 and keeps the assets
// with any interval holding either criteria date. The final query lists every interval of those
// assets.
BranchResult BuildCgaReport(ReportHeadings& h, const ReportCriteria& c, db::Query& Query, const ui::Progress& Progress)
{
    h.reportname = QStringLiteral("repcga");
    h.str1 = QStringLiteral("Capital Goods Adjustment (CGA) Report For Asset Codes ") + c.start +
             QStringLiteral(" To ") + c.end;
    h.str2 = QStringLiteral("And Interval Periods Covering ") + dateText(c.date1) + QStringLiteral(" To ") +
             dateText(c.date2);
    PublishReportHeadings(h);
    Query.close();
    setParam(Query, QStringLiteral("cCode1"), c.start);
    setParam(Query, QStringLiteral("cCode2"), c.end);
    if (!openWithProgress(Query, Progress)) return {false, kNoData};

    // The intervals as work table 1; the assets with an interval holding
    // either date as work table 2; the report reads every interval of those.
    QVariantMap params;
    // Copies every parameter with its current value, including any this function did not set, so
    // the rerun matches the first open.
    for (int i = 0; i < Query.paramCount(); ++i) params.insert(Query.param(i).name(), Query.param(i).value());
    const QString sql = Query.sqlText();
    Query.close();
    const QString intervals = Settings[slot::ScratchName1].toString();
    const QString assets = Settings[slot::ScratchName1 + 1].toString();
    db::Transaction tx(cdata::database());
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(intervals));
    // Compiled once and shared by every call. " into <table>" goes before the first
    // whitespace-delimited "from", so the caller's SQL must have its outer select's from as the
    // first such word.
    static const QRegularExpression from(QStringLiteral("\\sfrom\\s"), QRegularExpression::CaseInsensitiveOption);
    QString into = sql;
    into.insert(from.match(sql).capturedStart(), QStringLiteral(" into ") + quoted(intervals));
    cdata::execute(into, params);
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(assets));
    cdata::execute(QStringLiteral("select distinct assrecno into ") + quoted(assets) + QStringLiteral(" from ") + quoted(intervals) +
                       QStringLiteral(" where (:d1 between intdate1 and intdate2) or (:d2 between intdate1 and intdate2)"),
                   {{QStringLiteral("d1"), c.date1}, {QStringLiteral("d2"), c.date2}});
    tx.commit();
    Query.setSqlText(QStringLiteral("select * from ") + quoted(intervals) + QStringLiteral(" where assrecno in (select assrecno from ") +
                     quoted(assets) + QStringLiteral(") order by code, interval"));
    if (!openWithProgress(Query, Progress)) return {false, kNoData};
    return {true, {}};
}

// Lists GL and document amounts per tax code for the purchase or supply listing, or, with the
// no-tax-code tag, the GL and document amounts that carry no code. The caller's query supplies the
// codes in range and is then replaced by a query on work table 2.
BranchResult BuildTransactionList(ReportHeadings& h, const ReportCriteria& c, db::Query& Query,
                                  const ui::Progress& Progress)
{
    const int tag = c.tag;
    const bool without = tag == mod::PrintTransactionsWithoutTaxCodes;
    h.reportname = tag == mod::PrintPurchaseListing ? QStringLiteral("reppurlist")
                   : without                        ? QStringLiteral("reptranwotax")
                                                    : QStringLiteral("repsuplist");
    h.str1 = QStringLiteral("For") +
             (without ? QString()
                      : QStringLiteral(" Tax Codes From ") + c.start + QStringLiteral(" To ") + c.end +
                            QStringLiteral(" And")) +
             QStringLiteral(" Dates From ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    PublishReportHeadings(h);
    Query.close();
    // With the no-tax-code tag the range is the literal pair "!!" and "zz" rather than the
    // criteria's codes.
    setParam(Query, QStringLiteral("cCode1"), without ? QStringLiteral("!!") : c.start);
    setParam(Query, QStringLiteral("cCode2"), without ? QStringLiteral("zz") : c.end);
    setParam(Query, QStringLiteral("cType"),
             tag == mod::PrintPurchaseListing ? QStringLiteral("P") : QStringLiteral("S"));
    // When the caller's query finds no codes, the report ends here with the no-data message, for
    // every tag.
    if (!openWithProgress(Query, Progress)) return {false, kNoData};
    QMap<qint64, std::pair<QString, QString>> codes;  // record: code, description
    for (Query.first(); !Query.eof(); Query.next())
        codes.insert(Query.fieldByName(QStringLiteral("taxrecno")).asLargeInt(),
                     {Query.fieldByName(QStringLiteral("code")).asString(), Query.fieldByName(QStringLiteral("desc")).asString()});
    Query.close();
    // With the no-tax-code tag, both the header and line codes must be zero or below. Otherwise,
    // either code must be one of the codes loaded from the caller's query.
    const auto meets = [&](qint64 header, qint64 line) {
        return without ? header <= 0 && line <= 0 : codes.contains(header) || codes.contains(line);
    };

    struct Row {
        QString transrce, tranref, trandesc, glcodedesc, batchid;
        QDate trandate;
        double tranamt = 0, gstamt = 0;
        qint64 taxrecno = 0;
    };
    QList<Row> rows;
    const QVariantMap period{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};

    status(Progress, QStringLiteral("Processing GL..."));
    for (const db::Row& r : cdata::select(QStringLiteral("select a.tranno, b.\"desc\", c.glcode, c.glname, a.trandate, b.debit, b.credit,"
                                                         " b.taxdebit, b.taxrecno, d.batchid, c.gltype"
                                                         " from gltran a join gltran2 b on (a.record=b.gltranrecno)"
                                                         " left join glac c on (b.glrecno=c.record) left join batch d on (a.batchrecno=d.record)"
                                                         " where a.trandate between :dDate1 and :dDate2 and not a.cancelled"
                                                         " order by a.tranno, b.record"),
                                          period)
                                .rows) {
        const qint64 code = r.value(8).toLongLong();
        if (!meets(code, code)) continue;
        // Lines without a code are listed only from GL accounts whose trimmed gltype is "PL".
        if (without && r.value(10).toString().trimmed() != QLatin1String("PL")) continue;
        // The supply listing negates the net. For example, a credit of 100 gives net -100 and
        // prints as 100.
        const double net = r.value(5).toDouble() - r.value(6).toDouble();
        rows << Row{QStringLiteral("GLTRAN"),
                    r.value(0).toString(),
                    r.value(1).toString().left(50),
                    r.value(2).toString() + QStringLiteral(" - ") + r.value(3).toString(),
                    r.value(9).toString(),
                    r.value(4).toDate(),
                    tag == mod::PrintSupplyListing ? -net : net,
                    r.value(7).toDouble(),
                    code};
    }

    struct Doc {
        const char* status;
        const char* source;
        const char* header;
        const char* lines;
        const char* party;
        bool negate;
    };
    // The same six kinds as the summary sheet, but with the source labels the listing prints and
    // the party table that gives each document's name.
    static const Doc docs[] = {
        {"DIV", "SALES", "sales", "salesdet", "ardata", false}, {"CIV", "APINV", "apinv", "apinv2", "apdata", false},
        {"DCN", "ARCN", "arcn", "arcn2", "ardata", true},       {"DDN", "ARDN", "ardn", "ardn2", "ardata", false},
        {"CCN", "APCN", "apcn", "apcn2", "apdata", false},      {"CDN", "APDN", "apdn", "apdn2", "apdata", true},
    };
    for (const Doc& d : docs) {
        status(Progress, QStringLiteral("Processing ") + QString::fromLatin1(d.status) + QStringLiteral("..."));
        const QString H = QString::fromLatin1(d.header);
        const bool sales = H == QLatin1String("sales");
        const double sign = d.negate ? -1 : 1;
        // The left join keeps a document that has no lines as one row, whose line code reads as 0.
        // The last column is do4supp for sales and a constant False for the other kinds.
        const db::Result r = cdata::select(
            QStringLiteral("select a.record, a.invno, p.arpname, g.glcode, g.glname, a.date, a.taxrecno, a.htaxamt, b.taxrecno,"
                           " b.total-b.taxamt, b.taxamt, k.batchid, ") +
                (sales ? QStringLiteral("a.do4supp") : QStringLiteral("False")) + QStringLiteral(" from ") + H +
                QStringLiteral(" a left join ") + QString::fromLatin1(d.lines) + QStringLiteral(" b on (a.record=b.salerecno) left join ") +
                QString::fromLatin1(d.party) +
                QStringLiteral(" p on (a.arprecno=p.record) left join glac g on (b.glrecno=g.record)"
                               " left join batch k on (a.batchrecno=k.record)"
                               " where a.date between :dDate1 and :dDate2 and not a.cancelled") +
                (sales ? QStringLiteral(" and a.invno<>'!?'") : QString()) + QStringLiteral(" order by a.invno, a.record, b.record"),
            period);
        // One row per document and code (the header's when set, else the
        // line's); the header tax counts once.
        QMap<QPair<qint64, qint64>, qsizetype> at;
        for (const db::Row& l : r.rows) {
            const qint64 header = l.value(6).toLongLong(), line = l.value(8).toLongLong();
            if (!meets(header, line)) continue;
            // Example: an invoice with no header code and lines on codes 5 and 7 gives two rows,
            // one for each code. With a header code set, all of its lines merge into one row under
            // that code.
            const qint64 code = header > 0 ? header : line;
            const QPair<qint64, qint64> key{l.value(0).toLongLong(), code};
            auto it = at.find(key);
            if (it == at.end()) {
                // A new row starts with the header tax, so it counts only once; the document value
                // starts at zero.
                it = at.insert(key, rows.size());
                rows << Row{QString::fromLatin1(d.source), l.value(1).toString(), l.value(2).toString(),
                            l.value(3).toString() + QStringLiteral(" - ") + l.value(4).toString(), l.value(11).toString(),
                            l.value(5).toDate(), 0, sign * l.value(7).toDouble(), code};
            }
            Row& row = rows[it.value()];
            // A sales document with do4supp set adds its lines' tax but none of their value.
            if (!l.value(12).toBool()) row.tranamt += sign * l.value(9).toDouble();
            row.gstamt += sign * l.value(10).toDouble();
        }
    }

    // The printed rows as work table 2.
    const QString table = Settings[slot::ScratchName1 + 1].toString();
    db::Transaction tx(cdata::database());
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(table));
    // Creates work table 2 with fixed column widths through the same empty select-into on taxcode
    // as the summary sheet.
    cdata::execute(QStringLiteral("select 0 as taxrecno, cast('' as char(10)) as code, cast('' as char(100)) as \"desc\", 0 as suppexporder,"
                                  " cast('' as char(20)) as transrce, cast('' as char(10)) as batchid, cast('' as char(50)) as trandesc,"
                                  " cast('' as char(100)) as glcodedesc, cast('' as char(20)) as tranref, cast('' as date) as trandate,"
                                  " cast(0.00 as decimal(14,2)) as tranamt, cast(0.00 as decimal(14,2)) as gstamt into ") +
                   quoted(table) + QStringLiteral(" from taxcode where record=-1"));
    int kept = 0;
    for (const Row& row : rows) {
        const double value = RoundDecimals(2, row.tranamt), tax = RoundDecimals(2, row.gstamt);
        // Rows that round to zero are dropped. With the no-tax-code tag that is a zero value
        // alone; otherwise both the value and the tax must be zero.
        if (without ? value == 0 : (value == 0 && tax == 0)) continue;
        // A record missing from the loaded codes gives an empty code and description.
        const auto code = codes.value(row.taxrecno);
        cdata::execute(QStringLiteral("insert into ") + quoted(table) +
                           QStringLiteral(" (taxrecno, code, \"desc\", suppexporder, transrce, batchid, trandesc, glcodedesc, tranref,"
                                          " trandate, tranamt, gstamt) values (:r, :c, :d, 1, :s, :b, :t, :g, :n, :dt, :v, :x)"),
                       {{QStringLiteral("r"), without ? 0 : row.taxrecno},
                        {QStringLiteral("c"), without ? QStringLiteral("NONE") : code.first},
                        {QStringLiteral("d"), without ? QStringLiteral("Transactions Without Tax Codes") : code.second},
                        {QStringLiteral("s"), row.transrce}, {QStringLiteral("b"), row.batchid}, {QStringLiteral("t"), row.trandesc},
                        {QStringLiteral("g"), row.glcodedesc}, {QStringLiteral("n"), row.tranref}, {QStringLiteral("dt"), row.trandate},
                        {QStringLiteral("v"), value}, {QStringLiteral("x"), tax}});
        ++kept;
    }
    tx.commit();
    // The work table is committed even when empty; only the result reports no data.
    if (kept == 0) return {false, QStringLiteral("No data available after processing")};
    // The no-tax-code list has a single code, "NONE", so it sorts by source, date and reference
    // alone.
    Query.setSqlText(QStringLiteral("select * from ") + quoted(table) +
                     (without ? QStringLiteral(" order by transrce, trandate, tranref") : QStringLiteral(" order by code, transrce, trandate, tranref")));
    Query.open();
    return {true, {}};
}

// c.summary selects the debtors' side. The caller's SQL, written for arcn and ardata, is rewritten
// for the other note tables, and both kinds of note are saved into work table 1. Each note's row
// is then completed with the amounts of the invoice it refers to.
BranchResult BuildNoteWorkingSheet(ReportHeadings& h, const ReportCriteria& c, db::Query& Query,
                                   const ui::Progress& Progress)
{
    const bool debtors = c.summary;
    h.reportname = QStringLiteral("repworkcdn");
    h.str1 = (debtors ? QStringLiteral("Debtors'") : QStringLiteral("Creditors'")) +
             QStringLiteral(" Credit/Debit Note Working Sheet For The Taxable Period From ") + dateText(c.date1) +
             QStringLiteral(" To ") + dateText(c.date2);
    h.bool1 = debtors;
    PublishReportHeadings(h);

    const QString base = Query.sqlText();
    // The replacement is case-insensitive and applies to every occurrence of the text, so the
    // caller's SQL must contain "arcn" and "ardata" only where a table name is meant.
    const auto replaced = [](QString sql, const QString& from, const QString& to) {
        return sql.replace(from, to, Qt::CaseInsensitive);
    };
    const QString first = debtors ? base : replaced(replaced(base, QStringLiteral("arcn"), QStringLiteral("apcn")), QStringLiteral("ardata"),
                                                     QStringLiteral("apdata"));
    const QString second = debtors ? replaced(base, QStringLiteral("arcn"), QStringLiteral("ardn"))
                                   : replaced(replaced(base, QStringLiteral("arcn"), QStringLiteral("apdn")), QStringLiteral("ardata"),
                                              QStringLiteral("apdata"));
    const QVariantMap period{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    const QString work1 = Settings[slot::ScratchName1].toString();
    const QString work2 = Settings[slot::ScratchName1 + 1].toString();
    static const QRegularExpression from(QStringLiteral("\\sfrom\\s"), QRegularExpression::CaseInsensitiveOption);
    // Drops the table, then runs the statement with " into <table>" placed before its first
    // whitespace-delimited "from".
    const auto saveAs = [](const QString& name, QString sql, const QVariantMap& params) {
        cdata::execute(QStringLiteral("drop table if exists ") + quoted(name));
        sql.insert(from.match(sql).capturedStart(), QStringLiteral(" into ") + quoted(name));
        cdata::execute(sql, params);
    };
    db::Transaction tx(cdata::database());
    saveAs(work1, first, period);
    saveAs(work2, second, period);
    // Both statements come from the same SQL, so work table 2's columns line up with work table
    // 1's for this append.
    cdata::execute(QStringLiteral("insert into ") + quoted(work1) + QStringLiteral(" select * from ") + quoted(work2));
    const db::Result notes = cdata::select(QStringLiteral("select codetype, invoice, arprecno, invref, htaxamt from ") + quoted(work1) +
                                           QStringLiteral(" order by codetype, invoice"));
    // No note of either kind in the period gives the no-data message.
    if (notes.rows.isEmpty()) return {false, kNoData};

    status(Progress, QStringLiteral("Processing..."));
    for (const db::Row& n : notes.rows) {
        Progress.pulse();
        // Only a codetype whose first two letters are "AR" (in any case) is read as the debtors'
        // side; every other value reads as the creditors' side.
        const QString side = n.value(0).toString().left(2).toUpper();
        const bool ar = side == QLatin1String("AR");
        const QString invoices = ar ? QStringLiteral("sales") : QStringLiteral("apinv");
        const QString invref = n.value(3).toString();
        const QVariantMap key{{QStringLiteral("p"), n.value(2)}, {QStringLiteral("i"), invref}};
        QDate date;
        double amount = 0, tax = 0, rounding = 0;
        bool found = false;
        // A note with header tax takes the invoice's net and header tax. Otherwise the tax is the
        // invoice's taxamt, and the amount is the sum of its coded line totals plus, for sales,
        // the rounding amount.
        if (n.value(4).toDouble() > 0) {
            const db::Result r = cdata::select(QStringLiteral("select date, netamt, htaxamt from ") + invoices +
                                                   QStringLiteral(" where arprecno=:p and invno=:i"),
                                               key);
            if (!r.rows.isEmpty()) {
                found = true;
                date = r.rows.first().value(0).toDate();
                amount = r.rows.first().value(1).toDouble();
                tax = r.rows.first().value(2).toDouble();
            }
        } else {
            const db::Result r = cdata::select(QStringLiteral("select record, date, taxamt") + (ar ? QStringLiteral(", roundamt") : QString()) +
                                                   QStringLiteral(" from ") + invoices + QStringLiteral(" where arprecno=:p and invno=:i"),
                                               key);
            if (!r.rows.isEmpty()) {
                found = true;
                date = r.rows.first().value(1).toDate();
                tax = r.rows.first().value(2).toDouble();
                rounding = ar ? r.rows.first().value(3).toDouble() : 0;
                amount = cdata::scalar(QStringLiteral("select sum(total) from ") + (ar ? QStringLiteral("salesdet") : QStringLiteral("apinv2")) +
                                           QStringLiteral(" where salerecno=:r and taxrecno>0"),
                                       {{QStringLiteral("r"), r.rows.first().value(0)}})
                             .toDouble();
            }
        }
        // An invoice that was not found falls back to the opening-balance ledger rows (ob set) for
        // that party and reference, unless the reference starts with '!'. An aggregate with no
        // matching rows returns a null date and is ignored.
        if (!found && !invref.startsWith(QLatin1Char('!'))) {
            const db::Result r = cdata::select(QStringLiteral("select max(trandate), sum(debit), sum(taxdebit) from ") +
                                                   (ar ? QStringLiteral("arledger") : QStringLiteral("apledger")) +
                                                   QStringLiteral(" where arprecno=:p and invref=:i and ob"),
                                               key);
            if (!r.rows.isEmpty() && !r.rows.first().value(0).isNull()) {
                date = r.rows.first().value(0).toDate();
                amount = r.rows.first().value(1).toDouble();
                tax = r.rows.first().value(2).toDouble();
            }
        }
        const double total = rounding + amount;
        // Only debtors' totals above zero, or creditors' totals below zero, are written, as
        // rounded absolute values. Example: a creditors' total of -500.004 is stored as 500.00.
        // Every row with the same codetype and invoice gets the same values.
        if ((ar && total > 0) || (!ar && total < 0)) {
            cdata::execute(QStringLiteral("update ") + quoted(work1) +
                               QStringLiteral(" set invdateref=:d, invamt=:a, gstpaid=:g where codetype=:c and invoice=:n"),
                           {{QStringLiteral("d"), date}, {QStringLiteral("a"), RoundDecimals(2, std::fabs(total))},
                            {QStringLiteral("g"), RoundDecimals(2, std::fabs(tax))}, {QStringLiteral("c"), n.value(0)},
                            {QStringLiteral("n"), n.value(1)}});
        }
    }
    // The updates are committed before Query reads work table 1 in codetype and invoice order.
    tx.commit();
    Query.close();
    Query.setSqlText(QStringLiteral("select * from ") + quoted(work1) + QStringLiteral(" order by codetype, invoice"));
    Query.open();
    return {true, {}};
}

}  // namespace gstanalysis
