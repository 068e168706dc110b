#include "reports/glreports.h"

#include "core/globals.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

namespace {

QString scratch(int n)
{
    return QLatin1Char('"') + Settings[slot::ScratchName1 + n].toString() + QLatin1Char('"');
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

void replaceTable(const QString& table, const QString& select, const QString& rest, const QVariantMap& params = {})
{
    cdata::execute(QStringLiteral("drop table if exists ") + table);
    cdata::execute(select + QStringLiteral(" into ") + table + QLatin1Char(' ') + rest, params);
}

}  // namespace

bool IsGlReportTag(int Tag)
{
    return Tag == 4001005 || Tag == 4001010 || Tag == 4001200;
}

namespace {

// GL transactions and document lines with a tax code, one row per
// account, document and tax code.
BranchResult taxCodes(const GlCriteria& c, db::Query& q, const RunProgress& progress)
{
    ReportParams[0] = QStringLiteral("repgltrantax");
    ReportParams[4] = QStringLiteral("GL Transactions With Tax Codes For GL Codes From ") + RangeWord(c.start) + QStringLiteral(" To ") +
                      RangeWord(c.end) + QStringLiteral(" And Dates From ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    ReportParams[7] = c.zero;
    WriteReportControl();
    const QString S116 = scratch(6);
    const QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end},
                             {QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    const QString sql = q.sqlText();
    const qsizetype from = sql.indexOf(QLatin1String(" from gledger"));
    cdata::execute(QStringLiteral("drop table if exists ") + S116);
    cdata::execute(sql.left(from) + QStringLiteral(" into ") + S116 + sql.mid(from), params);
    struct Kind {
        const char* header;
        const char* lines;
        const char* party;
        const char* amount;
    };
    const Kind kinds[] = {
        {"apinv", "apinv2", "apdata", "b.total-b.taxamt as debit, 0.00 as credit"},
        {"apcn", "apcn2", "apdata", "b.total-b.taxamt as debit, 0.00 as credit"},
        {"apdn", "apdn2", "apdata", "0.00 as debit, b.total-b.taxamt as credit"},
        {"sales", "salesdet", "ardata", "0.00 as debit, b.total-b.taxamt as credit"},
        {"arcn", "arcn2", "ardata", "b.total-b.taxamt as debit, 0.00 as credit"},
        {"ardn", "ardn2", "ardata", "0.00 as debit, b.total-b.taxamt as credit"},
    };
    for (const Kind& k : kinds) {
        if (progress.status) progress.status(QStringLiteral("Extracting ") + QString::fromLatin1(k.header).toUpper() + QStringLiteral("..."));
        cdata::execute(QStringLiteral("insert into ") + S116 +
                           QStringLiteral(" (glcode, glname, trandate, tranno, addref, \"desc\", batchid, debit, credit, taxcode) "
                                          "select e.glcode, e.glname, a.date, a.invno as tranno, a.othrref as addref, c.arpname as desc, f.batchid, ") +
                           QString::fromLatin1(k.amount) + QStringLiteral(", d.code as taxcode from ") + QString::fromLatin1(k.header) +
                           QStringLiteral(" a left join ") + QString::fromLatin1(k.lines) + QStringLiteral(" b on (a.record=b.salerecno) left join ") +
                           QString::fromLatin1(k.party) +
                           QStringLiteral(" c on (a.arprecno=c.record) left join taxcode d on (b.taxrecno=d.record) left join glac e on "
                                          "(b.glrecno=e.record) left join batch f on (a.batchrecno=f.record) where b.taxrecno>0 and e.glcode "
                                          "between :cCode1 and :cCode2 and a.date between :dDate1 and :dDate2"),
                       params);
    }
    q.close();
    q.setSqlText(QStringLiteral("select glcode, glname, trandate, tranno, addref, \"desc\", batchid, sum(debit) as debit, sum(credit) as credit, "
                                "taxcode from ") +
                 S116 + QStringLiteral(" group by glcode, tranno, taxcode order by glcode, trandate, tranno "));
    if (progress.progress) q.OnProgress = progress.progress;
    q.open();
    q.OnProgress = nullptr;
    if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
    return {true, {}};
}

}  // namespace

BranchResult BuildGlReport(const GlCriteria& c, db::Query& q, const RunProgress& progress)
{
    if (c.tag == 4001200) return taxCodes(c, q, progress);
    const QString S = RangeWord(c.start), E = RangeWord(c.end);
    q.close();
    if (c.tag == 4001005) {
        ReportParams[0] = QStringLiteral("repchart");
        ReportParams[4] = QStringLiteral("Chart Of Accounts For Codes ") + S + QStringLiteral(" To ") + E;
        WriteReportControl();
        q.paramByName(QStringLiteral("cCode1")).setValue(c.start);
        q.paramByName(QStringLiteral("cCode2")).setValue(c.end);
        if (progress.progress) q.OnProgress = progress.progress;
        q.open();
        q.OnProgress = nullptr;
        if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
        return {true, {}};
    }
    ReportParams[0] = QStringLiteral("reptb");
    ReportParams[4] = QStringLiteral("Trial Balance For Codes ") + S + QStringLiteral(" To ") + E + QStringLiteral(" From ") +
                      dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    WriteReportControl();
    const QString S116 = scratch(6), S111 = scratch(1), S112 = scratch(2);
    const QVariantMap params{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2},
                             {QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}};
    // 1. The movement of the period per account.
    const QString sql = q.sqlText();
    const qsizetype from = sql.indexOf(QLatin1String(" from gledger"));
    cdata::execute(QStringLiteral("drop table if exists ") + S116);
    cdata::execute(sql.left(from) + QStringLiteral(" into ") + S116 + sql.mid(from), params);
    // 2. The balances before the period.
    replaceTable(S111, QStringLiteral("select a.glrecno, sum(a.debit-a.credit) as bal, b.glcode, b.gltype"),
                 QStringLiteral("from gledger a left join glac b on (a.glrecno=b.record) where a.trandate<:dDate1 "
                                "and b.glcode between :cCode1 and :cCode2 group by a.glrecno, b.glcode, b.gltype"),
                 {{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}});
    // 3. Profit and loss before the period belongs to retained earnings.
    const QVariant re = cdata::scalar(QStringLiteral("select record from glac where gltype='RE' "));
    cdata::execute(QStringLiteral("insert into ") + S116 + QStringLiteral(" (glrecno, bal) select if(gltype='PL', :r, glrecno), bal from ") +
                       S111 + QStringLiteral(" where bal<>0.00 "),
                   {{QStringLiteral("r"), re.isValid() ? re : QVariant(-1)}});
    // 4 and 5. One balance per account, debit or credit.
    replaceTable(S112, QStringLiteral("select glrecno, sum(bal) as bal"), QStringLiteral("from ") + S116 + QStringLiteral(" group by glrecno"));
    q.setSqlText(QStringLiteral("select b.glcode, b.glname, b.gltype, if(a.bal>0.00, a.bal, 0.00) as debit, "
                                "if(a.bal<0.00, -a.bal, 0.00) as credit from ") +
                 S112 +
                 QStringLiteral(" a left join glac b on (a.glrecno=b.record) where b.glcode between :cCode1 and :cCode2 and a.bal<>0.00 order by b.glcode "));
    q.paramByName(QStringLiteral("cCode1")).setValue(c.start);
    q.paramByName(QStringLiteral("cCode2")).setValue(c.end);
    if (progress.progress) q.OnProgress = progress.progress;
    q.open();
    q.OnProgress = nullptr;
    if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
    return {true, {}};
}
