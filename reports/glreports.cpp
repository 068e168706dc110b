/*
 * Builds the rows behind the general-ledger reports that the criteria dialog offers, choosing the
 * report by the criteria's tag. Most branches publish the report headings, copy the query's own
 * statement into a scratch table with its parameters bound, add derived rows such as
 * brought-forward or retained-earnings rows, and then point the query at a final select over that
 * table. Scratch tables are dropped and re-created on every run, so each branch depends on the
 * order of its steps. Every branch ends by opening the query, and an empty result is reported as a
 * failed run with a message.
 */
#include "reports/glreports.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// The scratch table name is read from consecutive settings slots starting at ScratchName1, and it
// is wrapped in double quotes so it can be spliced straight into SQL text; for example, scratch(6)
// is the seventh slot.
QString scratch(int n)
{
    return QLatin1Char('"') + Settings[slot::ScratchName1 + n].toString() + QLatin1Char('"');
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Drops the table and then re-creates it from a select, using SELECT … INTO form: the word "into"
// and the table name go between the column list and the rest of the statement.
void replaceTable(const QString& table, const QString& select, const QString& rest, const QVariantMap& params = {})
{
    cdata::execute(QStringLiteral("drop table if exists ") + table);
    cdata::execute(select + QStringLiteral(" into ") + table + QLatin1Char(' ') + rest, params);
}

// GL transactions and document lines with a tax code, one row per
// account, document and tax code.
BranchResult taxCodes(ReportHeadings& h, const GlCriteria& c, db::Query& q, const ui::Progress& progress)
{
    h.reportname = QStringLiteral("repgltrantax");
    h.str1 = QStringLiteral("GL Transactions With Tax Codes For GL Codes From ") + RangeWord(c.start) +
             QStringLiteral(" To ") + RangeWord(c.end) + QStringLiteral(" And Dates From ") + dateText(c.date1) +
             QStringLiteral(" To ") + dateText(c.date2);
    h.bool1 = c.zero;
    PublishReportHeadings(h);
    // The query's configured statement is copied into this scratch table first; each document kind
    // below then appends its own rows to it.
    const QString S116 = scratch(6);
    const QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end},
                             {QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    const QString sql = q.sqlText();
    // The " into" clause is spliced in just before " from gledger", so the configured statement
    // has to contain that text.
    const qsizetype from = sql.indexOf(QLatin1String(" from gledger"));
    cdata::execute(QStringLiteral("drop table if exists ") + S116);
    cdata::execute(sql.left(from) + QStringLiteral(" into ") + S116 + sql.mid(from), params);
    struct Kind {
        const char* header;
        const char* lines;
        const char* party;
        const char* amount;
    };
    // Each entry names a document header table, its lines table, the party table for the
    // description, and which side the net amount goes on. For example, a line with total 106.00
    // and taxamt 6.00 gives 100.00 as a debit for apinv and as a credit for sales.
    const Kind kinds[] = {
        {"apinv", "apinv2", "apdata", "b.total-b.taxamt as debit, 0.00 as credit"},
        {"apcn", "apcn2", "apdata", "b.total-b.taxamt as debit, 0.00 as credit"},
        {"apdn", "apdn2", "apdata", "0.00 as debit, b.total-b.taxamt as credit"},
        {"sales", "salesdet", "ardata", "0.00 as debit, b.total-b.taxamt as credit"},
        {"arcn", "arcn2", "ardata", "b.total-b.taxamt as debit, 0.00 as credit"},
        {"ardn", "ardn2", "ardata", "0.00 as debit, b.total-b.taxamt as credit"},
    };
    for (const Kind& k : kinds) {
        progress.step(QStringLiteral("Extracting ") + QString::fromLatin1(k.header).toUpper() + QStringLiteral("..."));
        // Only document lines with a tax code (taxrecno>0) and an account and date inside the
        // criteria ranges are copied, so the scratch table ends up holding GL rows and document
        // rows side by side.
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
    // GL rows and document rows for the same account, transaction number and tax code are merged
    // here, with debit and credit summed.
    q.setSqlText(QStringLiteral("select glcode, glname, trandate, tranno, addref, \"desc\", batchid, sum(debit) as debit, sum(credit) as credit, "
                                "taxcode from ") +
                 S116 + QStringLiteral(" group by glcode, tranno, taxcode order by glcode, trandate, tranno "));
    // The progress hook is set only while this open runs and is cleared afterwards, so later opens
    // of the same query do not pulse a finished progress.
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
    return {true, {}};
}


// "NO" or an empty type adds nothing to the title. "FA" adds " And Filtered By GL Categories Of FA
// and AD". Any other value is quoted as a type, for example "BS" gives " And Filtered By GL Type
// Of BS".
QString filterText(const QString& t)
{
    if (t == QLatin1String("NO") || t.isEmpty()) return {};
    const bool fa = t == QLatin1String("FA");
    return QStringLiteral(" And Filtered By GL ") + (fa ? QStringLiteral("Categories") : QStringLiteral("Type")) + QStringLiteral(" Of ") +
           (fa ? QStringLiteral("FA and AD") : t);
}

// Shared ending of the branches: opens the query, pulsing the progress while it runs if a progress
// is connected, and turns an empty result into a false result with the no-data message.
BranchResult openRows(db::Query& q, const ui::Progress& progress)
{
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
    return {true, {}};
}

// The query's own statement saved into a scratch table.
void saveQueryInto(const QString& table, const QString& sql, const QString& fromWord, const QVariantMap& params)
{
    // If fromWord is found at position p, the text becomes sql[0..p) + " into " + table +
    // sql[p..]; the parameters are bound to the whole statement.
    const qsizetype from = sql.indexOf(fromWord);
    cdata::execute(QStringLiteral("drop table if exists ") + table);
    cdata::execute(sql.left(from) + QStringLiteral(" into ") + table + sql.mid(from), params);
}

// Balances of the grouped accounts as at B since the first fiscal date;
// profit and loss before that date belongs to retained earnings.
BranchResult groupReport(ReportHeadings& h, const GlCriteria& c, db::Query& q)
{
    // The first fiscal date comes from the year in currentyear and the month in fiscalmonth1; a
    // month of 0 or less is treated as January.
    const int month = cdata::scalar(QStringLiteral("select fiscalmonth1 from prefer ")).toInt();
    const QDate F(cdata::scalar(QStringLiteral("select currentyear from prefer ")).toInt(), std::max(1, month), 1);
    h.reportname = QStringLiteral("repgrprep");
    h.str1 = QStringLiteral("Group Report For Codes ") + RangeWord(c.start) + QStringLiteral(" To ") +
             RangeWord(c.end) + QStringLiteral(" As At ") + dateText(c.date1) +
             QStringLiteral(" (First Fiscal Date: ") + dateText(F) + QLatin1Char(')');
    PublishReportHeadings(h);
    const QString S116 = scratch(6), S111 = scratch(1), S112 = scratch(2);
    const QVariantMap range{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}};
    // The configured query gets its period from the first fiscal date to the as-at date, whereas
    // the before-balances below only get dDate1.
    QVariantMap params = range;
    params.insert(QStringLiteral("dDate1"), F);
    params.insert(QStringLiteral("dDate2"), c.date1);
    q.close();
    saveQueryInto(S116, q.sqlText(), QStringLiteral(" from gledger"), params);
    QVariantMap before = range;
    before.insert(QStringLiteral("dDate1"), F);
    // Net balances before the first fiscal date, taken only for accounts that belong to a group
    // (grprecno>0).
    replaceTable(S111, QStringLiteral("select a.glrecno, sum(a.debit-a.credit) as bal, b.glcode, b.gltype, b.grprecno"),
                 QStringLiteral("from gledger a left join glac b on (a.glrecno=b.record) where a.trandate<:dDate1 "
                                "and b.glcode between :cCode1 and :cCode2 and b.grprecno>0 group by a.glrecno, b.glcode, b.gltype, b.grprecno"),
                 before);
    // If no account has type RE, the profit-and-loss rows go under record -1 and group 0, and the
    // group>0 filter below then drops them.
    const QVariant reRecord = cdata::scalar(QStringLiteral("select record from glac where gltype='RE' "));
    const QVariant reGroup = cdata::scalar(QStringLiteral("select grprecno from glac where gltype='RE' "));
    // Profit-and-loss balances from before the fiscal year are moved onto the retained-earnings
    // account and its group; every other account keeps its own record and group.
    cdata::execute(QStringLiteral("insert into ") + S116 +
                       QStringLiteral(" (glrecno, grprecno, bal) select if(gltype='PL', :r, glrecno), if(gltype='PL', :g, grprecno), bal from ") +
                       S111 + QStringLiteral(" where bal<>0.00 "),
                   {{QStringLiteral("r"), reRecord.isValid() ? reRecord : QVariant(-1)}, {QStringLiteral("g"), reGroup.isValid() ? reGroup : QVariant(0)}});
    // One balance per account and group, combining this year's rows with the earlier balances.
    replaceTable(S112, QStringLiteral("select glrecno, grprecno, sum(bal) as bal"),
                 QStringLiteral("from ") + S116 + QStringLiteral(" where grprecno>0 group by glrecno, grprecno"));
    q.setSqlText(QStringLiteral("select c.glcode as grpcode, c.glname as grpname, b.glcode, b.glname, b.gltype, a.bal from ") + S112 +
                 QStringLiteral(" a left join glac b on (a.glrecno=b.record) left join glac c on (a.grprecno=c.record) "
                                "where a.bal<>0.00 order by grpcode, b.glcode "));
    // No progress is passed here, so this report opens without pulsing.
    return openRows(q, {});
}

// The postings of the period per account with a brought-forward row;
// accounts with nothing to show are left out.
BranchResult generalLedger(ReportHeadings& h, const GlCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // With no filter ("NO") or the category filter ("FA"), the type range is "!!" to "zz", which
    // lets any type pass the between test; any other value narrows the range to that one type.
    const QString T = c.gltype.isEmpty() ? QStringLiteral("NO") : c.gltype;
    const bool anyType = T == QLatin1String("NO") || T == QLatin1String("FA");
    const QString type1 = anyType ? QStringLiteral("!!") : T, type2 = anyType ? QStringLiteral("zz") : T;
    h.reportname = QStringLiteral("repglgr");
    h.str1 =
        QStringLiteral("General Ledger From Codes ") + RangeWord(c.start) + QStringLiteral(" To ") + RangeWord(c.end);
    QString str2 = QStringLiteral("And Dates From ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2) + filterText(T);
    if (c.unpaid) str2 += QStringLiteral(" (With Full Descriptions)");
    if (c.summary) str2 += QStringLiteral(" (Ordered By Tran. Ref. Followed By Additional Reference)");
    h.str2 = str2;
    h.bool1 = c.orderbyinv;
    h.bool2 = c.unpaid;
    PublishReportHeadings(h);
    const QString S116 = scratch(6), S111 = scratch(1), S117 = scratch(7);
    QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}, {QStringLiteral("cGltype1"), type1},
                       {QStringLiteral("cGltype2"), type2}, {QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}};
    q.close();
    QString sql = q.sqlText();
    const QString category = QStringLiteral(" and (b.fincategory in ('FA','AD'))");
    // For "FA", the category test is inserted in front of the first "(b.gltype" in the configured
    // statement, which is exactly 9 characters long; if that text is absent, the statement is left
    // as it is.
    if (T == QLatin1String("FA")) {
        const qsizetype at = sql.indexOf(QLatin1String("(b.gltype"));
        if (at >= 0) sql.replace(at, 9, QStringLiteral("(b.fincategory in ('FA','AD')) and (b.gltype"));
    }
    // The configured ordering is cut off before the statement becomes SELECT … INTO; the final
    // select below sets the order instead.
    const qsizetype order = sql.lastIndexOf(QLatin1String(" order by"));
    progress.step(QStringLiteral("Extracting GL transactions..."));
    saveQueryInto(S116, order >= 0 ? sql.left(order) : sql, QStringLiteral(" from gledger"), params);
    // Brought forward: what the account held before the period.
    replaceTable(S111, QStringLiteral("select b.glcode, b.glname, sum(a.debit) as debit, sum(a.credit) as credit"),
                 QStringLiteral("from gledger a left join glac b on (a.glrecno=b.record) where a.trandate<:dDate1 "
                                "and b.glcode between :cCode1 and :cCode2 and b.gltype between :cGltype1 and :cGltype2") +
                     (T == QLatin1String("FA") ? category : QString()) + QStringLiteral(" group by b.glcode, b.glname"),
                 {{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}, {QStringLiteral("cGltype1"), type1},
                  {QStringLiteral("cGltype2"), type2}, {QStringLiteral("dDate1"), c.date1}});
    // Each account with earlier postings gets one row dated on the first day of the period,
    // carrying its net earlier balance in dcamt and zero in debit and credit.
    cdata::execute(QStringLiteral("insert into ") + S116 +
                       QStringLiteral(" (glcode, glname, trandate, tranno, \"desc\", sortorder, sdesc, debit, credit, dcamt) "
                                      "select glcode, glname, :dDate, '*B/F*', 'Brought Forward', 'A', 'Brought Forward', 0.00, 0.00, "
                                      "debit-credit from ") +
                       S111,
                   {{QStringLiteral("dDate"), c.date1}});
    // An account whose total is zero is kept when it has rows in the period.
    // The brought-forward row is dated on the first day too, so only the
    // period's own rows (sort order 'B') count here.
    replaceTable(S117, QStringLiteral("select glcode, sum(dcamt) as dcamt"), QStringLiteral("from ") + S116 + QStringLiteral(" group by glcode"));
    // Marks such accounts with a nonzero placeholder so that the filter below keeps them. Accounts
    // whose total is zero and that have only a brought-forward row stay at 0.00 and are dropped.
    cdata::execute(QStringLiteral("update ") + S117 + QStringLiteral(" set dcamt=1.00 where dcamt=0.00 and glcode in (select glcode from ") + S116 +
                       QStringLiteral(" where trandate>=:dDate and sortorder='B') "),
                   {{QStringLiteral("dDate"), c.date1}});
    // The summary option orders each account's rows by transaction and additional reference;
    // otherwise they are ordered by date and transaction. Sort order puts the brought-forward row
    // first.
    q.setSqlText(QStringLiteral("select * from ") + S116 + QStringLiteral(" where glcode in (select glcode from ") + S117 +
                 QStringLiteral(" where dcamt<>0.00) order by glcode, sortorder, ") +
                 (c.summary ? QStringLiteral("tranno, addref") : QStringLiteral("trandate, tranno")));
    return openRows(q, progress);
}

// Balances up to B of the accounts of one group code, or of a range.
BranchResult glBalances(ReportHeadings& h, const GlCriteria& c, db::Query& q, const ui::Progress& progress)
{
    // When a start code is given, only that one group code is used (start to start). With the
    // default "!!", the range runs to the criteria's end code.
    const QString end = c.start != QLatin1String("!!") ? c.start : c.end;
    h.reportname = QStringLiteral("repglacsum");
    h.str1 = QStringLiteral("For Group Codes ") + RangeWord(c.start) + QStringLiteral(" To ") + RangeWord(end) +
             QStringLiteral(" And Date As At ") + dateText(c.date1);
    PublishReportHeadings(h);
    const QString S116 = scratch(6);
    q.close();
    saveQueryInto(S116, q.sqlText(), QStringLiteral(" from gledger"),
                  {{QStringLiteral("cGrpcode1"), c.start}, {QStringLiteral("cGrpcode2"), end}, {QStringLiteral("dDate"), c.date1}});
    // Accounts whose balance is zero are left out of the final rows.
    q.setSqlText(QStringLiteral("select * from ") + S116 + QStringLiteral(" where nBalance<>0.00 order by grpcode, glcode"));
    return openRows(q, progress);
}

// GL lines with a non-normal GST selection, from A to B.
BranchResult nonNormal(ReportHeadings& h, const GlCriteria& c, db::Query& q, const ui::Progress& progress)
{
    h.reportname = QStringLiteral("repglnon");
    h.str1 = QStringLiteral("GL Transactions List For Non-Normal GST Selections From ") + dateText(c.date1) +
             QStringLiteral(" To ") + dateText(c.date2);
    PublishReportHeadings(h);
    q.close();
    // This report is not copied into a scratch table: the configured query just gets its two dates
    // bound and is opened.
    q.paramByName(QStringLiteral("dDate1")).setValue(c.date1);
    q.paramByName(QStringLiteral("dDate2")).setValue(c.date2);
    return openRows(q, progress);
}

// The trend over the 24 months ending with the as-at month: column n holds
// the movement of month n, column 0 everything before the first month.
BranchResult trend(ReportHeadings& h, const GlCriteria& c, db::Query& q, const ui::Progress& progress)
{
    const QString T = c.gltype.isEmpty() ? QStringLiteral("NO") : c.gltype;
    const QDate B = c.date1;
    // The first month of the 24. For example, an as-at date of 15/03/2024 gives 01/04/2022, so
    // keys[1] is "2022/04", keys[24] is "2024/03" and keys[0] is "2022/03".
    const QDate M1 = QDate(B.year(), B.month(), 1).addMonths(-23);
    QStringList keys;  // keys[n] = "yyyy/mm" of month n; keys[0] the month before M1
    keys << M1.addDays(-1).toString(QStringLiteral("yyyy/MM"));
    h.sstr[0] = QStringLiteral("OB");
    for (int n = 1; n <= 24; ++n) {
        const QDate m = M1.addMonths(n - 1);
        keys << m.toString(QStringLiteral("yyyy/MM"));
        h.sstr[static_cast<size_t>(n)] = GetMonthName(m.month(), QStringLiteral("Eng")).left(3) + QStringLiteral(" '") +
                                         m.toString(QStringLiteral("yy"));
    }
    h.reportname = QStringLiteral("reptrend");
    h.str1 = (c.zero ? QStringLiteral("Consolidated") : QStringLiteral("Individual")) +
             QStringLiteral(" Trend Analysis Report From GL Code ") + RangeWord(c.start) + QStringLiteral(" To ") +
             RangeWord(c.end) + QStringLiteral(" As At ") + dateText(B) + filterText(T);
    // The trend chart reads the row back from the table.
    SaveReportHeadings(h);
    const QString S111 = scratch(1), S116 = scratch(6);
    QString columns;
    // Builds the zeroed decimal columns c0 to c24, each followed by a comma, ahead of cbalance.
    for (int n = 0; n <= 24; ++n) columns += QStringLiteral("cast(0 as decimal(12,2)) as c%1, ").arg(n);
    QString typeCondition;
    if (T == QLatin1String("FA"))
        typeCondition = QStringLiteral("and fincategory in ('FA','AD') ");
    else if (T != QLatin1String("NO"))
        typeCondition = QStringLiteral("and gltype=:cGltype ");
    QVariantMap params{{QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}};
    // The type is bound only when the condition actually uses it, so the "FA" and "NO" cases bind
    // no extra parameter.
    if (typeCondition.contains(QLatin1String(":cGltype"))) params.insert(QStringLiteral("cGltype"), T);
    replaceTable(S111,
                 QStringLiteral("select record as glrecno, glcode, glname, fincategory, 0 as fiscal1, 24 as fiscal2, 'SC' as ttype, ") + columns +
                     QStringLiteral("cast(0 as decimal(12,2)) as cbalance"),
                 QStringLiteral("from glac where glcode between :cCode1 and :cCode2 ") + typeCondition, params);
    // The postings, summed in cents per account and month.
    progress.step(QStringLiteral("Processing ..."));
    const db::Result postings = cdata::select(
        QStringLiteral("select glrecno, trandate, debit-credit as amt from gledger where trandate<=:dDate and glrecno in "
                       "(select record from glac where glcode between :cCode1 and :cCode2) order by glrecno "),
        {{QStringLiteral("dDate"), B}, {QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}});
    // Sums are kept in integer cents per account record, so adding many postings does not drift.
    // For example, 12.34 adds 1234.
    std::map<int, std::array<qint64, 25>> sums;
    for (const auto& r : postings.rows) {
        const QString key = r.value(1).toDate().toString(QStringLiteral("yyyy/MM"));
        // A month outside keys, such as one before keys[0], gives -1 and is added to column 0
        // together with keys[0]'s own month.
        const qsizetype n = keys.indexOf(key);
        auto [it, fresh] = sums.try_emplace(r.value(0).toInt());
        if (fresh) it->second.fill(0);
        // A posting after the as-at month cannot reach this point, because the select only returns
        // dates up to B.
        it->second[static_cast<size_t>(n < 0 ? 0 : n)] += std::llround(r.value(2).toDouble() * 100.0);
    }
    QString sets;
    for (int n = 0; n <= 24; ++n) sets += QStringLiteral("c%1=:c%1, ").arg(n);
    const QString update = QStringLiteral("update ") + S111 + QStringLiteral(" set ") + sets + QStringLiteral("cbalance=:cb where glrecno=:r");
    // Accounts with no postings are never updated here, so their columns and cbalance stay at
    // zero, and the copy below then drops them.
    for (const auto& [record, cents] : sums) {
        QVariantMap values{{QStringLiteral("r"), record}};
        qint64 total = 0;
        for (int n = 0; n <= 24; ++n) {
            values.insert(QStringLiteral("c%1").arg(n), static_cast<double>(cents[static_cast<size_t>(n)]) / 100.0);
            total += cents[static_cast<size_t>(n)];
        }
        values.insert(QStringLiteral("cb"), static_cast<double>(total) / 100.0);
        cdata::execute(update, values);
        progress.pulse();
    }
    // The chart's source table keeps only accounts with a nonzero 24-month total.
    replaceTable(S116, QStringLiteral("select *"), QStringLiteral("from ") + S111 + QStringLiteral(" where cbalance<>0.00"));
    q.close();
    // For the consolidated report, all kept accounts are collapsed into a single COMBINED row. It
    // reuses the S111 name, and the per-account table it was built from is replaced.
    if (c.zero) {
        QString totals;
        for (int n = 0; n <= 24; ++n) totals += QStringLiteral(", sum(c%1) as c%1").arg(n);
        replaceTable(S111,
                     QStringLiteral("select min(fiscal1) as fiscal1, min(fiscal2) as fiscal2, 'COMBINED' as glcode, 'CODES' as glname, "
                                    "'AA' as fincategory, '' as ttype, sum(cbalance) as cbalance") +
                         totals,
                     QStringLiteral("from ") + S116);
        q.setSqlText(QStringLiteral("select * from ") + S111 + QStringLiteral(" where cbalance<>0.00"));
    } else {
        q.setSqlText(QStringLiteral("select * from ") + S116 + QStringLiteral(" where cbalance<>0.00 order by glcode"));
    }
    return openRows(q, progress);
}

}  // namespace

// Tags with their own branch return from it; the chart of accounts is handled inline; and any
// other tag runs the trial balance.
BranchResult BuildGlReport(const GlCriteria& c, db::Query& q, const ui::Progress& progress)
{
    ReportHeadings h = CurrentReportHeadings();
    if (c.tag == mod::PrintGLTransactionsWithTaxCodes) return taxCodes(h, c, q, progress);
    if (c.tag == mod::PrintGroupReport) return groupReport(h, c, q);
    if (c.tag == mod::PrintGeneralLedger) return generalLedger(h, c, q, progress);
    if (c.tag == mod::PrintTrendAnalysisReport) return trend(h, c, q, progress);
    if (c.tag == mod::PrintGLAccountBalanceSummary) return glBalances(h, c, q, progress);
    if (c.tag == mod::PrintGLTransactionsWithNonNormalGSTSelections) return nonNormal(h, c, q, progress);
    const QString S = RangeWord(c.start), E = RangeWord(c.end);
    q.close();
    // The chart of accounts only binds the code range on the configured query and opens it, with
    // no scratch tables.
    if (c.tag == mod::PrintChartOfAccounts) {
        h.reportname = QStringLiteral("repchart");
        h.str1 = QStringLiteral("Chart Of Accounts For Codes ") + S + QStringLiteral(" To ") + E;
        PublishReportHeadings(h);
        q.paramByName(QStringLiteral("cCode1")).setValue(c.start);
        q.paramByName(QStringLiteral("cCode2")).setValue(c.end);
        if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
        q.open();
        q.OnProgress = nullptr;
        if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
        return {true, {}};
    }
    h.reportname = QStringLiteral("reptb");
    h.str1 = QStringLiteral("Trial Balance For Codes ") + S + QStringLiteral(" To ") + E + QStringLiteral(" From ") +
             dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    PublishReportHeadings(h);
    const QString S116 = scratch(6), S111 = scratch(1), S112 = scratch(2);
    const QVariantMap params{{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2},
                             {QStringLiteral("cCode1"), c.start}, {QStringLiteral("cCode2"), c.end}};
    // 1. The movement of the period per account.
    const QString sql = q.sqlText();
    // Step 1 saves the configured statement with the dates and codes bound, using the same " from
    // gledger" splice as the other branches.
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
    // When no RE account exists, profit-and-loss rows are filed under record -1 instead of their
    // own account.
    cdata::execute(QStringLiteral("insert into ") + S116 + QStringLiteral(" (glrecno, bal) select if(gltype='PL', :r, glrecno), bal from ") +
                       S111 + QStringLiteral(" where bal<>0.00 "),
                   {{QStringLiteral("r"), re.isValid() ? re : QVariant(-1)}});
    // 4 and 5. One balance per account, debit or credit.
    replaceTable(S112, QStringLiteral("select glrecno, sum(bal) as bal"), QStringLiteral("from ") + S116 + QStringLiteral(" group by glrecno"));
    // A positive net balance is shown as a debit and a negative one as a credit. For example,
    // 150.00 gives debit 150.00, and -80.00 gives credit 80.00. Zero balances and accounts outside
    // the code range are dropped.
    q.setSqlText(QStringLiteral("select b.glcode, b.glname, b.gltype, if(a.bal>0.00, a.bal, 0.00) as debit, "
                                "if(a.bal<0.00, -a.bal, 0.00) as credit from ") +
                 S112 +
                 QStringLiteral(" a left join glac b on (a.glrecno=b.record) where b.glcode between :cCode1 and :cCode2 and a.bal<>0.00 order by b.glcode "));
    // The final statement still uses :cCode1 and :cCode2, so they are bound again after
    // setSqlText.
    q.paramByName(QStringLiteral("cCode1")).setValue(c.start);
    q.paramByName(QStringLiteral("cCode2")).setValue(c.end);
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    if (q.isEmpty()) return {false, QStringLiteral("No data available within criteria selected")};
    return {true, {}};
}
