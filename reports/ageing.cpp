#include "reports/ageing.h"

#include "core/utils.h"
#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "services/companydata.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {

double cents(double v)
{
    return RoundDecimals(2, v);
}

// Consecutive items of one party and invoice: the open amount and the date
// it ages from (the invoice's own where the group holds it).
struct Group {
    int arprecno = 0;
    QString invref;
    QDate date;
    double amount = 0;
};

template <class F>
void forEachGroup(const QVector<LedgerItem>& Items, const QDate& Ending, const QStringList& invoiceTypes, F f)
{
    Group g;
    bool open = false;
    for (const LedgerItem& i : Items) {
        if (i.trandate > Ending) continue;
        if (!open || i.arprecno != g.arprecno || i.invref != g.invref) {
            if (open) f(g);
            g = Group{i.arprecno, i.invref, i.trandate, 0};
            open = true;
        }
        g.amount += i.amount;
        if (invoiceTypes.contains(i.trantype)) g.date = i.trandate;
    }
    if (open) f(g);
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The number of the first of Bounds (1 for the first) that the date Column
// reaches, else Otherwise, as a select expression. The comparisons are
// nested to halve the dates left at each level, so that a date is compared
// a few times and not once per bound; the bounds need not be in order (the
// age limits are as the user typed them). Each distinct date is a value
// named Prefix and a number, put into Params.
QString FirstReached(const QString& Column, const QVector<QDate>& Bounds, int Otherwise, const QString& Prefix, QVariantMap& Params)
{
    QVector<QDate> dates = Bounds;
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    // The answer below the lowest date, then from each date up to the next;
    // a date that does not change the answer is dropped.
    QVector<QDate> steps;
    QVector<int> answers{Otherwise};
    for (const QDate& d : dates) {
        int answer = Otherwise;
        for (int n = 0; n < Bounds.size(); ++n) {
            if (Bounds[n] <= d) {
                answer = n + 1;
                break;
            }
        }
        if (answer == answers.last()) continue;
        steps << d;
        answers << answer;
    }
    QStringList names;
    for (int i = 0; i < steps.size(); ++i) {
        names << QStringLiteral(":%1%2").arg(Prefix).arg(i + 1);
        Params.insert(names.last().mid(1), steps[i]);
    }
    // answers[k] holds from steps[k - 1] (none for k = 0) up to steps[k].
    std::function<QString(int, int)> part = [&](int from, int to) -> QString {
        if (to - from == 1) return QString::number(answers[from]);
        const int mid = (from + to) / 2;
        return QStringLiteral("case when ") + Column + QStringLiteral(">=") + names[mid - 1] + QStringLiteral(" then ") + part(mid, to) +
               QStringLiteral(" else ") + part(from, mid) + QStringLiteral(" end");
    };
    return part(0, static_cast<int>(answers.size()));
}

}  // namespace

AgeLimits AgeLimitsFor(const QDate& Ending, bool FollowMonth, const AgeLimits& Preferences)
{
    if (!FollowMonth) return Preferences;
    AgeLimits a{};
    QDate d(Ending.year(), Ending.month(), 15);
    int sum = d.daysInMonth();
    a[0] = sum;
    for (int n = 1; n < 5; ++n) {
        d = d.addDays(-30);
        sum += d.daysInMonth();
        a[static_cast<size_t>(n)] = sum;
    }
    return a;
}

int AgeBucket(int Days, const AgeLimits& Limits)
{
    for (int n = 0; n < 5; ++n)
        if (Days <= Limits[static_cast<size_t>(n)]) return n + 1;
    return 6;
}

int AgeDays(const QDate& Date, const QDate& Ending)
{
    return static_cast<int>(Date.daysTo(Ending)) + 1;
}

QStringList MonthKeys(const QDate& Ending)
{
    QStringList keys;
    const QDate d(Ending.year(), Ending.month(), 15);
    for (int n = 0; n < 14; ++n) keys << d.addMonths(-n).toString(QStringLiteral("yyyyMM"));
    return keys;
}

int MonthColumn(const QDate& Date, const QDate& Ending)
{
    // The place of the date's month among the month keys, counted without
    // making the keys (a run ages every open item).
    if (!Date.isValid()) return 14;
    const int back = (Ending.year() * 12 + Ending.month()) - (Date.year() * 12 + Date.month());
    return back >= 0 && back < 14 ? back + 1 : 14;
}

template <size_t N>
void SpreadCredits(std::array<double, N>& Columns)
{
    double credit = 0;
    for (double& c : Columns) {
        if (c < 0) {
            credit += c;
            c = 0;
        }
    }
    credit = std::abs(credit);
    if (credit <= 0) return;
    for (size_t i = N; i-- > 0 && cents(credit) > 0;) {
        double& c = Columns[i];
        if (c >= credit) {
            c = cents(c - credit);
            credit = 0;
        } else if (c > 0) {
            credit = cents(credit - c);
            c = 0;
        }
    }
    if (cents(credit) > 0) Columns[0] = cents(Columns[0] - credit);
}

template void SpreadCredits<6>(std::array<double, 6>&);
template void SpreadCredits<14>(std::array<double, 14>&);

std::map<int, StatementAge> StatementAgeing(const QVector<LedgerItem>& Items, const QDate& Ending, const AgeLimits& Limits)
{
    std::map<int, StatementAge> out;
    for (const LedgerItem& i : Items)
        if (i.trandate <= Ending) out[i.arprecno];
    forEachGroup(Items, Ending, {QStringLiteral("INV")}, [&](const Group& g) {
        const double v = cents(g.amount);
        if (v == 0) return;
        StatementAge& a = out[g.arprecno];
        const size_t b = static_cast<size_t>(AgeBucket(AgeDays(g.date, Ending), Limits) - 1);
        const size_t m = static_cast<size_t>(MonthColumn(g.date, Ending) - 1);
        a.days[b] = RoundScaled(2, a.days[b] + v);
        a.month[m] = RoundScaled(2, a.month[m] + v);
        a.ttl = cents(a.days[0] + a.days[1] + a.days[2] + a.days[3] + a.days[4]);
    });
    for (auto& [party, a] : out) {
        SpreadCredits(a.days);
        SpreadCredits(a.month);
    }
    return out;
}

QVector<AgeItem> AgeingItems(const QVector<LedgerItem>& Items, const QDate& Ending, const AgeLimits& Limits, bool Creditors)
{
    QVector<AgeItem> out;
    forEachGroup(Items, Ending, {Creditors ? QStringLiteral("APINV") : QStringLiteral("INV")}, [&](const Group& g) {
        const double v = cents(g.amount);
        if (v == 0) return;
        AgeItem item{g.arprecno, g.date, g.invref, v, AgeBucket(AgeDays(g.date, Ending), Limits), std::min(MonthColumn(g.date, Ending), 12)};
        if ((!Creditors && v < 0) || (Creditors && v > 0)) {
            item.bucket = 1;
            item.month = 1;
        }
        out.append(item);
    });
    return out;
}

qint64 InsertAgeingItems(const QString& Table, bool Creditors, const QString& From, const QString& To, const QDate& Ending,
                         const AgeLimits& Limits, bool KeepZero)
{
    const QString ledger = (Creditors ? QStringLiteral("ap") : QStringLiteral("ar")) + QStringLiteral("ledger a");
    // The rows of the range, read in the order of the party and invoice
    // index (the date is kept off the date index: the range is most of the
    // ledger).
    const QString rows = QStringLiteral(" where +a.trandate between :dDate1 and :dDate2 and a.arprecno in (select record from ") +
                         (Creditors ? QStringLiteral("ap") : QStringLiteral("ar")) +
                         QStringLiteral("data where arpcode between :cArpcode1 and :cArpcode2)");
    QVariantMap params{{QStringLiteral("cInvtype"), Creditors ? QStringLiteral("APINV") : QStringLiteral("INV")},
                       {QStringLiteral("cArpcode1"), From},
                       {QStringLiteral("cArpcode2"), To},
                       {QStringLiteral("dDate1"), QDate(1980, 1, 1)},
                       {QStringLiteral("dDate2"), Ending},
                       {QStringLiteral("nSign"), Creditors ? -1 : 1}};
    QVector<QDate> ages;
    for (int n = 1; n <= 5; ++n) ages << Ending.addDays(1 - Limits[static_cast<size_t>(n - 1)]);
    const QDate month(Ending.year(), Ending.month(), 1);
    QVector<QDate> months;
    for (int n = 1; n <= 11; ++n) months << month.addMonths(1 - n);
    // One item from the date it ages from (U) and its open amount in cents
    // (V): u, v, its day bucket b and its month column m (the twenty
    // columns then only test them). The bucket is the first whose lower
    // date bound (the ending date less its limit, plus one day) the date
    // reaches, else 6; the month the first of months 1 to 11 back whose
    // first day it reaches, else 12. A debtor's credit (a creditor's debit)
    // is in the first bucket and month. b and m are worked out in the
    // grouping's own select, where U is at hand: a select around it would
    // read u again for every comparison.
    auto item = [&](const QString& U, const QString& V) {
        const QString credit = QStringLiteral("case when :nSign*") + V + QStringLiteral("<0 then 1 else ");
        return U + QStringLiteral(" as u, ") + V + QStringLiteral(" as v, ") + credit +
               FirstReached(U, ages, 6, QStringLiteral("dAge"), params) + QStringLiteral(" end as b, ") + credit +
               FirstReached(U, months, 12, QStringLiteral("dMonth"), params) + QStringLiteral(" end as m");
    };
    // Per party and invoice: the date the item ages from, the invoice's own
    // where the group holds one (the latest, as a walk in date order keeps
    // it), else the group's first date; and the open amount in cents.
    const QString referenced =
        QStringLiteral("select a.arprecno, a.invref, ") +
        item(QStringLiteral("coalesce(max(case when a.trantype=:cInvtype then a.trandate end), min(a.trandate))"),
             QStringLiteral("bcdround(sum(a.debit+a.discamt), 2)")) +
        QStringLiteral(" from ") + ledger + rows + QStringLiteral(" and a.invref<>'' group by a.arprecno, a.invref");
    // Rows without a reference and with an empty one are one group. They
    // are looked up apart, each by the party and invoice index (asked for in
    // one condition they would have every row of each party read), and
    // each party's two groups are then summed to one.
    auto blank = [&](const QString& which) {
        return QStringLiteral("select a.arprecno, a.invref, max(case when a.trantype=:cInvtype then a.trandate end) as i, "
                              "min(a.trandate) as f, sum(a.debit+a.discamt) as s from ") +
               ledger + rows + QStringLiteral(" and ") + which + QStringLiteral(" group by a.arprecno");
    };
    const QString unreferenced = QStringLiteral("select arprecno, min(invref), ") +
                                 item(QStringLiteral("coalesce(max(i), min(f))"), QStringLiteral("bcdround(sum(s), 2)")) +
                                 QStringLiteral(" from (") + blank(QStringLiteral("a.invref is null")) + QStringLiteral(" union all ") +
                                 blank(QStringLiteral("a.invref in ('')")) + QStringLiteral(") group by arprecno");
    const QString items = referenced + QStringLiteral(" union all ") + unreferenced;
    const QString open = QStringLiteral(" where v<>0");

    auto column = [](const QString& when) { return QStringLiteral("case when ") + when + QStringLiteral(" then v else 0.00 end"); };
    QStringList columns{QStringLiteral("arprecno"), QStringLiteral("trandate"), QStringLiteral("invref"), QStringLiteral("nDebit")};
    QStringList values{QStringLiteral("arprecno"), QStringLiteral("u"), QStringLiteral("invref"), QStringLiteral("v")};
    for (int n = 1; n <= 6; ++n) {
        columns << QStringLiteral("days%1").arg(n);
        values << column(QStringLiteral("b=%1").arg(n));
    }
    for (int n = 1; n <= 14; ++n) {
        columns << QStringLiteral("month%1").arg(n);
        values << (n <= 12 ? column(QStringLiteral("m=%1").arg(n)) : QStringLiteral("0.00"));
    }
    columns << QStringLiteral("tamt") << QStringLiteral("sorder");
    values << QStringLiteral("v") << QStringLiteral("'B'");
    // The rows already in the table are not this run's.
    const qint64 before = cdata::scalar(QStringLiteral("select coalesce(max(rowid), 0) from ") + Table).toLongLong();
    qint64 written = cdata::execute(QStringLiteral("insert into ") + Table + QStringLiteral(" (") +
                                        columns.join(QStringLiteral(", ")) + QStringLiteral(") select ") +
                                        values.join(QStringLiteral(", ")) + QStringLiteral(" from (") + items + QLatin1Char(')') +
                                        open,
                                    params);
    if (KeepZero || written == 0) return written;
    // Accounts whose total is zero are left out: their items go again. The
    // totals are folded here, in cents, over the items just written (each
    // already exact in cents), by party in any order. A total beside each
    // item in the statement above would sort every item by party first,
    // which on a large ledger spills to disk; settled accounts seldom keep
    // open items, so the delete is usually of nothing.
    std::unordered_map<qint64, qint64> totals;
    {
        db::Cursor amounts(cdata::database(), QStringLiteral("select arprecno, nDebit from ") + Table + QStringLiteral(" where rowid>:n"),
                           {{QStringLiteral("n"), before}});
        amounts.setStreamed(true);
        while (amounts.next()) totals[amounts.value(0).toLongLong()] += qRound64(amounts.value(1).toDouble() * 100.0);
    }
    QStringList settled;
    for (const auto& [party, total] : totals)
        if (total == 0) settled << QString::number(party);
    if (!settled.isEmpty())
        written -= cdata::execute(QStringLiteral("delete from ") + Table + QStringLiteral(" where rowid>:n and arprecno in (") +
                                      settled.join(QLatin1Char(',')) + QLatin1Char(')'),
                                  {{QStringLiteral("n"), before}});
    return written;
}

void FillStatementAgeing(const QVector<LedgerItem>& Items, const QDate& Ending, const AgeLimits& Limits, const QString& WorkTable)
{
    WriteStatementAgeing(StatementAgeing(Items, Ending, Limits), WorkTable);
}

void WriteStatementAgeing(const std::map<int, StatementAge>& Ages, const QString& WorkTable)
{
    bool given = false;
    WriteStatementAgeing(
        [&]() -> std::optional<std::map<int, StatementAge>> {
            if (given) return std::nullopt;
            given = true;
            return Ages;
        },
        WorkTable);
}

void WriteStatementAgeing(const std::function<std::optional<std::map<int, StatementAge>>()>& NextSlice, const QString& WorkTable)
{
    QStringList columns{QStringLiteral("arprecno")};
    QStringList values{QStringLiteral(":arprecno")};
    for (int i = 1; i <= 6; ++i) {
        columns << QStringLiteral("days%1").arg(i);
        values << QStringLiteral(":days%1").arg(i);
    }
    for (int i = 1; i <= 14; ++i) {
        columns << QStringLiteral("month%1").arg(i);
        values << QStringLiteral(":month%1").arg(i);
    }
    columns << QStringLiteral("ttl");
    values << QStringLiteral(":ttl");
    const QString insert = QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                           values.join(QStringLiteral(", ")) + QLatin1Char(')');
    db::Transaction tx(cdata::database());
    cdata::execute(QStringLiteral("delete from stmtage"));
    while (const std::optional<std::map<int, StatementAge>> ages = NextSlice()) {
        for (const auto& [party, a] : *ages) {
            QVariantMap p{{QStringLiteral("arprecno"), party}, {QStringLiteral("ttl"), a.ttl}};
            for (int i = 0; i < 6; ++i) p.insert(QStringLiteral("days%1").arg(i + 1), a.days[static_cast<size_t>(i)]);
            for (int i = 0; i < 14; ++i) p.insert(QStringLiteral("month%1").arg(i + 1), a.month[static_cast<size_t>(i)]);
            cdata::execute(QStringLiteral("insert into stmtage") + insert, p);
        }
    }
    // This run's copy, read by this workstation's statements.
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(WorkTable));
    cdata::execute(QStringLiteral("select * into ") + quoted(WorkTable) + QStringLiteral(" from stmtage"));
    // Each statement reads its debtor's row as it prints: by the index, not
    // a scan of every debtor's.
    cdata::execute(QStringLiteral("create index party on ") + quoted(WorkTable) + QStringLiteral(" (arprecno)"));
    tx.commit();
}
