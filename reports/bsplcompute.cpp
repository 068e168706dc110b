/*
 * Works out the figures and headings of the balance sheet and profit and loss report from the
 * chart (glac) and the ledger (gledger). ComputeBsplWindows turns the options into a current and a
 * comparison date window. ComputePeriodColumns streams the postings of those windows and writes
 * each account's totals into its period columns, and the headings and month keys follow the same
 * windows. CheckBalanceSheetChart and its message and account-list helpers find a chart fault
 * before a balance sheet runs. RollUpGroups then builds a scratch copy of the chart in which each
 * group account holds its members' amounts.
 */
#include "reports/bsplcompute.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/cursor.h"
#include "services/companydata.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>

QDate SubtractMonths(const QDate& D, int K)
{
    return IncMonth(D, -K);
}

// PeriodEnd is always the month ended; the branch chosen sets the rest. For example, with a March
// month end and n of 12, a balance sheet or twelve-month run covers April to March, and its
// comparison covers the twelve months before, ending the day before the period starts.
BsplWindows ComputeBsplWindows(const BsplOptions& O)
{
    const QDate me = O.MonthEnded;
    const QDate ms(me.year(), me.month(), 1);
    const int n = O.windowMonths();
    BsplWindows w;
    w.PeriodEnd = me;
    if (O.BalanceSheet || O.TwelveMonth) {
        w.PeriodStart = SubtractMonths(ms, n - 1);
        w.CompareStart = SubtractMonths(w.PeriodStart, n);
        w.CompareEnd = w.PeriodStart.addDays(-1);
    } else if (O.Comparison) {
        w.PeriodStart = O.Months <= 1 ? ms : SubtractMonths(ms, O.Months - 1);
        w.CompareStart = SubtractMonths(w.PeriodStart, 12);
        w.CompareEnd = SubtractMonths(me, 12);
    } else {
        w.PeriodStart = ms;
        w.CompareStart = SubtractMonths(ms, n - 1);
        w.CompareEnd = me;
    }
    return w;
}

namespace {

QString monthLabel(const QDate& d)
{
    return QLocale::c().monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(d.year());
}

// A span of months in a column's width: "Mar 2024" alone, else "Apr 23 - Mar 24".
QString monthSpan(const QDate& From, const QDate& To)
{
    if (From.year() == To.year() && From.month() == To.month()) return monthLabel(To);
    auto shortLabel = [](const QDate& d) {
        return QLocale::c().monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') + d.toString(QStringLiteral("yy"));
    };
    return shortLabel(From) + QStringLiteral(" - ") + shortLabel(To);
}

}  // namespace

// The twelve-month layout gives the twelve month labels, oldest first, and an "O/B" column ahead
// of them on a balance sheet. A balance sheet gives the two end dates, and other reports give the
// two window spans.
QStringList BsplColumnHeadings(const BsplOptions& O)
{
    QStringList out;
    if (O.TwelveMonth) {
        if (O.BalanceSheet) out << QStringLiteral("O/B");
        const QDate first(O.MonthEnded.year(), O.MonthEnded.month(), 1);
        for (int k = 11; k >= 0; --k) out << monthLabel(first.addMonths(-k));
        return out;
    }
    const BsplWindows w = ComputeBsplWindows(O);
    if (O.BalanceSheet)
        return {w.PeriodEnd.toString(QStringLiteral("dd/MM/yyyy")), w.CompareEnd.toString(QStringLiteral("dd/MM/yyyy"))};
    return {monthSpan(w.PeriodStart, w.PeriodEnd), monthSpan(w.CompareStart, w.CompareEnd)};
}

namespace {

QString monthKey(const QDate& d)
{
    return QString::number(d.year()) + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
}

}  // namespace

// N is clamped to 0..18. For D in March and N of 3, the keys are January to March. With Comparison
// they are the three months before that: October to December of the year before.
QStringList BsplMonthKeys(const QDate& D, int N, bool Comparison)
{
    const int n = qBound(0, N, 18);
    // The first month of the list: N - 1 months before D's month, or N more
    // for the comparison months; then month by month, the last day plus one.
    QDate m(D.year(), D.month(), 1);
    m = SubtractMonths(m, (n - 1) + (Comparison ? n : 0));
    QStringList keys;
    for (int i = 0; i < n; ++i) {
        keys << monthKey(m);
        // The last day of the month plus one is the first of the next month, so the loop moves one
        // month per key.
        m = QDate(m.year(), m.month(), m.daysInMonth()).addDays(1);
    }
    return keys;
}

// The tests run in order and the first fault found is returned, so a chart with no RE account
// reports only that.
BsplCheck CheckBalanceSheetChart()
{
    if (cdata::scalar(QStringLiteral("select count(*) from glac where gltype='RE'")).toInt() == 0) return BsplCheck::NoRetainedEarnings;
    // A depreciation (AD) account counts as linked when any account, of whatever category, names
    // it in fadepnrecno.
    const db::Result linked = cdata::select(QStringLiteral("select fadepnrecno from glac where fadepnrecno>0"));
    QSet<qint64> named;
    for (int i = 0; i < linked.rows.size(); ++i) named.insert(linked.value(i, QStringLiteral("fadepnrecno")).toLongLong());
    const db::Result ad = cdata::select(QStringLiteral("select * from glac where fincategory='AD' "));
    for (int i = 0; i < ad.rows.size(); ++i)
        if (!named.contains(ad.value(i, QStringLiteral("record")).toLongLong())) return BsplCheck::DepreciationUnlinked;
    // Two fixed asset accounts naming the same depreciation account make that account shared.
    const db::Result fa = cdata::select(QStringLiteral("select * from glac where fincategory='FA' and fadepnrecno>0 "));
    QSet<qint64> seen;
    for (int i = 0; i < fa.rows.size(); ++i) {
        const qint64 v = fa.value(i, QStringLiteral("fadepnrecno")).toLongLong();
        if (seen.contains(v)) return BsplCheck::DepreciationShared;
        seen.insert(v);
    }
    return BsplCheck::Passed;
}

QString BsplCheckMessage(BsplCheck C)
{
    switch (C) {
    case BsplCheck::NoRetainedEarnings: return QStringLiteral("There is no RE type GL code available");
    case BsplCheck::DepreciationUnlinked: return QStringLiteral("One or more accumulated depreciation codes are not linked to fixed assets");
    case BsplCheck::DepreciationShared: return QStringLiteral("Two or more accumulated depreciation codes are linked to the same fixed asset");
    case BsplCheck::Passed: break;
    }
    return {};
}

// Lists the accounts behind a fault as "glcode - glname", ordered by code. For a shared link it
// lists the depreciation accounts that are named more than once, not the fixed assets naming them.
// Other results give an empty list.
QStringList BsplCheckAccounts(BsplCheck C)
{
    QString sql;
    if (C == BsplCheck::DepreciationUnlinked)
        sql = QStringLiteral("select glcode, glname from glac where fincategory='AD' and record not in (select "
                             "fadepnrecno from glac where fadepnrecno>0) order by glcode");
    else if (C == BsplCheck::DepreciationShared)
        sql = QStringLiteral("select glcode, glname from glac where record in (select fadepnrecno from glac where "
                             "fincategory='FA' and fadepnrecno>0 group by fadepnrecno having count(*)>1) order by "
                             "glcode");
    else
        return {};
    QStringList out;
    const db::Result r = cdata::select(sql);
    for (const db::Row& row : r.rows) out << row.value(0).toString() + QStringLiteral(" - ") + row.value(1).toString();
    return out;
}

// Without accounts to list, the report is the bare message; for Passed that message is empty.
QString BsplCheckReport(BsplCheck C)
{
    const QStringList accounts = BsplCheckAccounts(C);
    return accounts.isEmpty() ? BsplCheckMessage(C)
                              : BsplCheckMessage(C) + QStringLiteral(":\n") + accounts.join(QLatin1Char('\n'));
}

namespace {

// "glcurr, glcurr0 .. glcurr24, glast, glast0 .. glast24, bsplcol1, bsplcol2"
// in that order, each as "name=" + value(name).
QString periodColumnSets(const std::function<QString(const QString&)>& value)
{
    // The clauses come to 54: glcurr and glcurr0..24, glast and glast0..24, then the two report
    // columns. The same list serves both the zeroing update and the parameterised one, so their
    // columns stay in step.
    QStringList sets;
    for (const QString& prefix : {QStringLiteral("glcurr"), QStringLiteral("glast")}) {
        sets << prefix + QLatin1Char('=') + value(prefix);
        for (int i = 0; i <= 24; ++i) {
            const QString name = prefix + QString::number(i);
            sets << name + QLatin1Char('=') + value(name);
        }
    }
    sets << QStringLiteral("bsplcol1=") + value(QStringLiteral("bsplcol1")) << QStringLiteral("bsplcol2=") + value(QStringLiteral("bsplcol2"));
    return sets.join(QStringLiteral(", "));
}

// For example, "glcurr3" becomes "nGlcurr3". These names must match the keys that
// ComputePeriodColumns puts into its parameter map.
QString paramName(const QString& column)
{
    return QStringLiteral("n") + column.left(1).toUpper() + column.mid(1);
}

// One account's totals. curr and last are indexed by month bucket, where 1 is the first month of
// the side's key list; index 0 is never added to, so glcurr0 and glast0 stay 0.00.
struct AccountSums {
    std::array<double, 25> curr{}, last{};
    double glcurr = 0, glast = 0, col1 = 0, col2 = 0;
};

}  // namespace

// Every account's period columns are zeroed first, so an account with no postings in range shows
// zeros. Postings come ordered by account and date: only P&L accounts, from CompareStart, unless
// it is a balance sheet, which reads from 1980 on. A change of account closes the running sums.
BsplCarry ComputePeriodColumns(const BsplOptions& O, const ui::Progress& Progress)
{
    const BsplWindows w = ComputeBsplWindows(O);
    const int n = O.windowMonths();
    const QStringList currentKeys = BsplMonthKeys(O.MonthEnded, n, false);
    const QStringList compareKeys = BsplMonthKeys(O.MonthEnded, n, true);
    const QDate currentFirst = QDate::fromString(currentKeys.value(0) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    const QDate compareFirst = QDate::fromString(compareKeys.value(0) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));

    cdata::execute(QStringLiteral("update glac set ") + periodColumnSets([](const QString&) { return QStringLiteral("0.00"); }) + QLatin1Char(' '));
    const QString update = QStringLiteral("update glac set ") +
                           periodColumnSets([](const QString& c) { return QLatin1Char(':') + paramName(c); }) +
                           QStringLiteral(" where record=:nGlrecno ");

    // The postings are summed as they are read, one account after another,
    // so the memory grows with the accounts, not the postings. The accounts'
    // columns are written once the read has ended: the read holds the
    // files' read lock while it runs.
    std::vector<std::pair<qint64, AccountSums>> accounts;
    double broughtForward = 0;  // P&L postings before the comparison start
    double priorPl = 0;         // P&L postings of the comparison window
    {
        // Progress goes by the accounts passed, in the order they are read.
        std::vector<qint64> chart;
        for (const db::Row& r : cdata::select(QStringLiteral("select record from glac order by record ")).rows)
            chart.push_back(r.value(0).toLongLong());
        // The number of chart records up to and including the account; the chart is sorted, so
        // upper_bound counts them.
        const auto passed = [&](qint64 record) {
            return static_cast<int>(std::upper_bound(chart.begin(), chart.end(), record) - chart.begin());
        };
        const int total = static_cast<int>(chart.size());

        db::Cursor rows(cdata::database(),
                        QStringLiteral("select a.glrecno, a.trandate, a.debit-a.credit as amt, b.gltype from gledger a left join glac b on "
                                       "(a.glrecno=b.record) where a.trandate between :dDate1 and :dDate2 ") +
                            (O.BalanceSheet ? QString() : QStringLiteral("and b.gltype='PL' ")) +
                            QStringLiteral(" order by a.glrecno, a.trandate "),
                        {{QStringLiteral("dDate1"), O.BalanceSheet ? QDate(1980, 1, 1) : w.CompareStart},
                         {QStringLiteral("dDate2"), w.PeriodEnd}});
        rows.setStreamed(true);
        AccountSums sums;
        qint64 account = 0;
        bool any = false;
        int lastPercent = -1;
        while (rows.next()) {
            const qint64 glrecno = rows.value(0).toLongLong();
            if (any && glrecno != account) {
                accounts.emplace_back(account, sums);
                sums = AccountSums{};
                // The percentage is held at 99 until the read ends, and is sent only when it
                // changes.
                const int percent = total > 0 ? std::min(99, passed(account) * 100 / total) : 0;
                if (percent != lastPercent) Progress.position(percent, 100);
                lastPercent = percent;
            }
            any = true;
            account = glrecno;
            const QDate t = rows.value(1).toDate();
            const double a = rows.value(2).toDouble();
            const bool pl = rows.value(3).toString() == QLatin1String("PL");
            if (t >= w.PeriodStart && t <= w.PeriodEnd) sums.col1 += a;
            if (t >= w.CompareStart && t <= w.CompareEnd) {
                sums.col2 += a;
                if (O.BalanceSheet && pl) priorPl += a;
            }
            // On a balance sheet, postings before both windows are opening balances. Balance-sheet
            // accounts carry them into both columns, while P&L accounts' amounts go to
            // broughtForward for retained earnings.
            if (O.BalanceSheet && t < w.CompareStart) {
                if (pl) {
                    broughtForward += a;
                } else {
                    sums.col1 += a;
                    sums.col2 += a;
                }
            }
            // A twelve-month run puts the months before the period on the last side. A balance
            // sheet or comparison puts everything up to CompareEnd there. Any other run keeps
            // every posting on the current side.
            bool lastSide = false;
            if (O.TwelveMonth) lastSide = t < w.PeriodStart;
            else if (O.BalanceSheet || O.Comparison) lastSide = t <= w.CompareEnd;
            // Position of the posting's month in the list, 0 when absent.
            const QDate& first = lastSide ? compareFirst : currentFirst;
            // A posting in June against a side whose first key is April gives offset 2 and bucket
            // 3. A month outside the list gives bucket 0, which is moved to bucket 1. Outside a
            // twelve-month run, a bucket past 12 is also moved to 1.
            const int offset = (t.year() - first.year()) * 12 + t.month() - first.month();
            int bucket = offset >= 0 && offset < n ? offset + 1 : 0;
            if (O.TwelveMonth) {
                if (bucket == 0) bucket = 1;
            } else if (bucket < 1 || bucket > 12) {
                bucket = 1;
            }
            if (lastSide) {
                sums.last[static_cast<size_t>(bucket)] += a;
                sums.glast += a;
            } else {
                sums.curr[static_cast<size_t>(bucket)] += a;
                sums.glcurr += a;
            }
        }
        if (any) {
            accounts.emplace_back(account, sums);
            Progress.position(100, 100);
        }
    }

    // The updates run only after the cursor has closed, so they are not issued while the read
    // holds its lock. Each amount is rounded to cents before it is written.
    for (const auto& [record, s] : accounts) {
        QVariantMap v{{QStringLiteral("nGlrecno"), record},
                      {QStringLiteral("nGlcurr"), RoundDecimals(2, s.glcurr)},
                      {QStringLiteral("nGlast"), RoundDecimals(2, s.glast)},
                      {QStringLiteral("nBsplcol1"), RoundDecimals(2, s.col1)},
                      {QStringLiteral("nBsplcol2"), RoundDecimals(2, s.col2)}};
        for (size_t i = 0; i < 25; ++i) {
            v[QStringLiteral("nGlcurr%1").arg(i)] = RoundDecimals(2, s.curr[i]);
            v[QStringLiteral("nGlast%1").arg(i)] = RoundDecimals(2, s.last[i]);
        }
        cdata::execute(update, v);
    }

    // The profit and loss of earlier years reaches retained earnings: in the
    // current column everything before the period, in the comparison column
    // everything before the comparison window.
    if (O.BalanceSheet && broughtForward != 0)
        cdata::execute(QStringLiteral("update glac set bsplcol1=bsplcol1+:nReamt+:nBfplamt, bsplcol2=bsplcol2+:nReamt2 where gltype='RE' "),
                       {{QStringLiteral("nReamt"), RoundDecimals(2, broughtForward)},
                        {QStringLiteral("nReamt2"), RoundDecimals(2, broughtForward)},
                        {QStringLiteral("nBfplamt"), RoundDecimals(2, priorPl)}});
    // Gives the caller both totals: the P&L before the comparison window and the P&L inside it.
    return {broughtForward, priorPl};
}

// Twelve-month figures are whole numbers in 11 characters; the others have two decimals in 13.
QString BsplAmountText(double Amount, bool TwelveMonth)
{
    const int p = TwelveMonth ? 11 : 13;
    QString s = FloatToStrF(Amount, FloatFormat::Number, p, TwelveMonth ? 0 : 2);
    // A negative amount loses its minus sign and is shown in parentheses. The text is then padded
    // on the left to the width; longer text is not cut.
    if (s.contains(QLatin1Char('-'))) s = QLatin1Char('(') + s.remove(QLatin1Char('-')) + QLatin1Char(')');
    return s.rightJustified(p, QLatin1Char(' '));
}

QString BsplZeroText(bool TwelveMonth)
{
    return TwelveMonth ? QStringLiteral("0") : QStringLiteral("0.00");
}

// Links to group or depreciation records that no longer exist are reset to 0 first, so that no
// amounts are added to a missing account.
QString RollUpGroups(const ui::Progress& Progress)
{
    cdata::execute(QStringLiteral("update glac set grprecno=0 where grprecno>0 and not grprecno in (select record from glac); "));
    cdata::execute(QStringLiteral("update glac set fadepnrecno=0 where fadepnrecno>0 and not fadepnrecno in (select record from glac); "));

    // The scratch table names are read from Settings slots and quoted, since the names are put
    // into the SQL as they stand.
    const auto scratch = [](int slotNo) { return QLatin1Char('"') + Settings[slotNo].toString() + QLatin1Char('"'); };
    const QString copy = scratch(slot::ScratchName1 + 1);
    const QString rolled = scratch(slot::ScratchName1 + 3);
    cdata::execute(QStringLiteral("drop table if exists ") + copy);
    cdata::execute(QStringLiteral("select * into ") + copy + QStringLiteral(" from glac; "));

    // Only these period columns and glb1..12 are rolled up into groups; other columns keep each
    // account's own values in the copy.
    QStringList added{QStringLiteral("glcurr"), QStringLiteral("glast"), QStringLiteral("glcurr0"), QStringLiteral("glast0"),
                      QStringLiteral("bsplcol1"), QStringLiteral("bsplcol2")};
    for (int i = 1; i <= 12; ++i) added << QStringLiteral("glcurr%1").arg(i) << QStringLiteral("glast%1").arg(i) << QStringLiteral("glb%1").arg(i);
    QStringList sets;
    for (const QString& c : added) sets << c + QLatin1Char('=') + c + QStringLiteral("+:") + c;
    const QString add = QStringLiteral("update ") + copy + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where record=:nGroup");

    // Each member passes on its own amounts from the chart, so a group
    // account that is itself a member passes on only its own postings.
    const db::Result members = cdata::select(QStringLiteral("select * from glac order by glcode"));
    const int total = static_cast<int>(members.rows.size());
    Progress.position(0, total);
    // Amounts are read from glac and added into the copy, so totals do not cascade: a group under
    // another group passes up only its own postings. A member whose group appears twice is added
    // twice.
    for (int r = 0; r < total; ++r) {
        const qint64 group = members.value(r, QStringLiteral("grprecno")).toLongLong();
        if (group > 0) {
            QVariantMap v{{QStringLiteral("nGroup"), group}};
            for (const QString& c : added) v[c] = members.value(r, c).toDouble();
            cdata::execute(add, v);
        }
        Progress.position(r + 1, total);
    }

    cdata::execute(QStringLiteral("drop table if exists ") + rolled);
    // The copy is cloned into the rolled table, and there the members' amounts are cleared. Only
    // group accounts and ungrouped accounts keep figures, so a member is not counted both on its
    // own and inside its group.
    cdata::execute(QStringLiteral("select * into ") + rolled + QStringLiteral(" from ") + copy + QStringLiteral("; "));
    Progress.step(QStringLiteral("Zeroing dependants ..."));
    Progress.position(50, 100);
    QStringList zero{QStringLiteral("glcurr=0"), QStringLiteral("glast=0")};
    for (int i = 0; i <= 24; ++i) zero << QStringLiteral("glcurr%1=0").arg(i) << QStringLiteral("glast%1=0").arg(i);
    for (int i = 1; i <= 24; ++i) zero << QStringLiteral("glb%1=0").arg(i);
    zero << QStringLiteral("bsplcol1=0") << QStringLiteral("bsplcol2=0");
    cdata::execute(QStringLiteral("update ") + rolled + QStringLiteral(" set ") + zero.join(QStringLiteral(", ")) + QStringLiteral(" where grprecno>0 "));
    Progress.position(100, 100);
    // Returns the quoted name of the rolled table for the report to read from.
    return rolled;
}
