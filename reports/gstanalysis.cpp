#include "reports/gstanalysis.h"

#include "core/globals.h"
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

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void status(const RunProgress& p, const QString& text)
{
    if (p.status) p.status(text);
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

struct Code {
    QString code, desc;
    bool claimable = false;
    double rate = 0;
};

struct DocSource {
    const char* status;
    const char* source;
    const char* header;
    const char* lines;
    bool negate;
};

const DocSource kDocSources[] = {
    {"DIV", "DI", "sales", "salesdet", false}, {"CIV", "CI", "apinv", "apinv2", false}, {"DCN", "DC", "arcn", "arcn2", true},
    {"DDN", "DD", "ardn", "ardn2", false},     {"CCN", "CC", "apcn", "apcn2", false},   {"CDN", "CD", "apdn", "apdn2", true},
};

bool isNote(const QString& source)
{
    return source == QLatin1String("DC") || source == QLatin1String("DD") || source == QLatin1String("CC") ||
           source == QLatin1String("CD");
}

}  // namespace

GlAmounts SummaryGlAmounts(const QString& TaxType, const QString& TaxCode, double Debit, double Credit, double TaxDebit, bool IsDebit)
{
    const double net = Debit - Credit;
    const bool debitSide = net > 0 || (net == 0 && IsDebit);
    const bool purchase = TaxType.startsWith(QLatin1Char('P'));
    const bool supply = TaxType.startsWith(QLatin1Char('S'));
    const bool against = (purchase && !debitSide) || (supply && debitSide);
    GlAmounts a;
    a.taxamt = against ? -TaxDebit : TaxDebit;
    if (against) a.tranamt = -std::fabs(net);
    else if (TaxCode.startsWith(QLatin1String("AJ")) || (supply && !debitSide)) a.tranamt = std::fabs(net);
    else a.tranamt = net;
    return a;
}

BranchResult BuildSummarySheet(const ReportCriteria& c, db::Query& Query, const RunProgress& Progress)
{
    const bool acquisitions = c.tag == 4000800;
    const QString type = acquisitions ? QStringLiteral("P") : QStringLiteral("S");
    ReportParams[0] = acquisitions ? QStringLiteral("repsumacq") : QStringLiteral("repsumsup");
    ReportParams[4] = (acquisitions ? QStringLiteral("GST Summary Sheet For Total Acquisitions And Input Tax For The Taxable Period From ")
                                    : QStringLiteral("GST Summary Sheet For Total Supplies And Output Tax For The Taxable Period From ")) +
                      dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    WriteReportControl();

    db::Transaction tx(cdata::database());
    status(Progress, QStringLiteral("Extracting tax codes..."));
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
    const auto add = [&sums](qint64 rec, const QString& source, double value, double tax) {
        auto& s = sums[{rec, source}];
        s.first += value;
        s.second += tax;
    };
    const QVariantMap period{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};

    status(Progress, QStringLiteral("Extracting GL amounts..."));
    if (Progress.progress) Progress.progress();
    for (const db::Row& r : cdata::select(QStringLiteral("select b.taxrecno, b.debit, b.credit, b.taxdebit, b.isdebit"
                                                         " from gltran a join gltran2 b on (a.record=b.gltranrecno)"
                                                         " where b.taxrecno>0 and a.trandate between :dDate1 and :dDate2"
                                                         " and not a.cancelled"),
                                          period)
                                .rows) {
        const auto it = codes.find(r.value(0).toLongLong());
        if (it == codes.end()) continue;
        const GlAmounts a = SummaryGlAmounts(type, it->code, r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(),
                                             r.value(4).toBool());
        add(it.key(), QStringLiteral("GL"), a.tranamt, a.taxamt);
    }

    for (const DocSource& s : kDocSources) {
        status(Progress, QStringLiteral("Extracting ") + QString::fromLatin1(s.status) + QStringLiteral(" amounts..."));
        const QString H = QString::fromLatin1(s.header), L = QString::fromLatin1(s.lines);
        const QString source = QString::fromLatin1(s.source);
        const QString notDraft = H == QLatin1String("sales") ? QStringLiteral(" and a.invno<>'!?'") : QString();
        const double sign = s.negate ? -1 : 1;
        for (const db::Row& r : cdata::select(QStringLiteral("select b.taxrecno, b.total-b.taxamt, b.taxamt from ") + H +
                                                  QStringLiteral(" a join ") + L +
                                                  QStringLiteral(" b on (a.record=b.salerecno) where b.taxrecno>0"
                                                                 " and a.date between :dDate1 and :dDate2 and not a.cancelled") +
                                                  notDraft,
                                              period)
                                    .rows) {
            if (codes.contains(r.value(0).toLongLong())) add(r.value(0).toLongLong(), source, sign * r.value(1).toDouble(), sign * r.value(2).toDouble());
        }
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
        const Code& code = codes[it.key().first];
        const bool note = isNote(it.key().second);
        found.insert(it.key().first);
        const QString order = note || code.code.startsWith(QLatin1String("AJ")) ? QStringLiteral("B") : QStringLiteral("A");
        Out& o = rows[{order, code.code}];
        if (o.code.isEmpty()) o = Out{order, code.code, note ? QStringLiteral("Credit/Debit Notes") : code.desc, 0, 0, code.claimable, code.rate};
        o.tranamt += it.value().first;
        o.taxamt += it.value().second;
    }
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (found.contains(it.key())) continue;
        const QString order = it->code.startsWith(QLatin1String("AJ")) ? QStringLiteral("B") : QStringLiteral("A");
        if (!rows.contains({order, it->code})) rows.insert({order, it->code}, Out{order, it->code, it->desc, 0, 0, it->claimable, it->rate});
    }
    if (rows.isEmpty()) {
        status(Progress, QStringLiteral("Processing Done"));
        return {false, QStringLiteral("No data available after processing")};
    }

    const QString table = Settings[slot::ScratchName1].toString();
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(table));
    cdata::execute(QStringLiteral("select cast('' as char(1)) as sortorder, code, \"desc\", cast(0.00 as decimal(12,2)) as tranamt,"
                                  " cast(0.00 as decimal(12,2)) as taxamt, claimable, rate into ") +
                   quoted(table) + QStringLiteral(" from taxcode where record=-1"));
    for (const Out& o : rows) {
        cdata::execute(QStringLiteral("insert into ") + quoted(table) +
                           QStringLiteral(" (sortorder, code, \"desc\", tranamt, taxamt, claimable, rate) values (:s, :c, :d, :v, :t, :l, :r)"),
                       {{QStringLiteral("s"), o.sortorder}, {QStringLiteral("c"), o.code}, {QStringLiteral("d"), o.desc},
                        {QStringLiteral("v"), RoundDecimals(2, o.tranamt)}, {QStringLiteral("t"), RoundDecimals(2, o.taxamt)},
                        {QStringLiteral("l"), o.claimable}, {QStringLiteral("r"), o.rate}});
    }
    tx.commit();
    Query.close();
    Query.setSqlText(QStringLiteral("select * from ") + quoted(table) + QStringLiteral(" order by sortorder, code"));
    Query.open();
    status(Progress, QStringLiteral("Processing Done"));
    return {true, {}};
}

namespace {

const QString kNoData = QStringLiteral("No data available within criteria selected");

void setParam(db::Query& q, const QString& name, const QVariant& value)
{
    if (db::Param* p = q.findParam(name)) p->setValue(value);
}

bool openWithProgress(db::Query& q, const RunProgress& progress)
{
    q.close();
    if (progress.progress) q.OnProgress = progress.progress;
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

BranchResult BuildBadDebtsSheet(const ReportCriteria& c, db::Query& Query, const RunProgress& Progress)
{
    ReportParams[0] = QStringLiteral("repworkbd");
    ReportParams[4] = QStringLiteral("Bad Debts Working Sheet For Tax Dates From ") + dateText(c.date1) + QStringLiteral(" To ") +
                      dateText(c.date2);
    WriteReportControl();
    Query.close();
    setParam(Query, QStringLiteral("dDate11"), c.date1);
    setParam(Query, QStringLiteral("dDate12"), c.date2);
    if (!openWithProgress(Query, Progress)) return {false, kNoData};
    return {true, {}};
}

BranchResult BuildCgaReport(const ReportCriteria& c, db::Query& Query, const RunProgress& Progress)
{
    ReportParams[0] = QStringLiteral("repcga");
    ReportParams[4] = QStringLiteral("Capital Goods Adjustment (CGA) Report For Asset Codes ") + c.start + QStringLiteral(" To ") + c.end;
    ReportParams[5] = QStringLiteral("And Interval Periods Covering ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    WriteReportControl();
    Query.close();
    setParam(Query, QStringLiteral("cCode1"), c.start);
    setParam(Query, QStringLiteral("cCode2"), c.end);
    if (!openWithProgress(Query, Progress)) return {false, kNoData};

    // The intervals as work table 1; the assets with an interval holding
    // either date as work table 2; the report reads every interval of those.
    QVariantMap params;
    for (int i = 0; i < Query.paramCount(); ++i) params.insert(Query.param(i).name(), Query.param(i).value());
    const QString sql = Query.sqlText();
    Query.close();
    const QString intervals = Settings[slot::ScratchName1].toString();
    const QString assets = Settings[slot::ScratchName1 + 1].toString();
    db::Transaction tx(cdata::database());
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(intervals));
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

}  // namespace gstanalysis
