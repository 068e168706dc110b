/*
 * Turns the rows of a chart table, whose period columns are already filled, into the lines of the
 * profit and loss account and the balance sheet, and stores them for printing. StatementQueryRows
 * reads the chart; ProfitAndLossLines and BalanceSheetLines walk it section by section, skip
 * sections HasCategoryFigures finds empty, and hand each line to a builder that fills only the
 * columns of the chosen layout through BsplAmountText. WriteWorkTable saves the lines into the
 * first scratch table, ZeroLinesFilter copies it and returns the query that drops unrequired lines
 * whose amounts are all zero, and HasDataAfterProcessing tells whether the kept lines hold any
 * amount. Line slots 0..11 are col2..col13 and slot 12 is coltotal.
 */
#include "reports/bspllines.h"

#include "core/globals.h"
#include "core/utils.h"
#include "services/companydata.h"

// The chart's name is pasted into the SQL as given. grpcode is the glcode of the glac record that
// grprecno points to, null when none matches. The builders print accounts in row order, so this
// ordering decides the order of lines within each section.
db::Result StatementQueryRows(const QString& Chart)
{
    return cdata::select(QStringLiteral("select a.*, b.glcode as grpcode from ") + Chart +
                         QStringLiteral(" a left join glac b on (a.grprecno=b.record) order by a.fincategory, a.finorder "));
}

namespace {

double num(const db::Result& q, int row, const QString& column)
{
    return q.value(row, column).toDouble();
}

// True when any row is in the category, whatever its amounts.
bool hasCategory(const db::Result& q, const QString& category)
{
    for (int r = 0; r < q.rows.size(); ++r)
        if (q.value(r, QStringLiteral("fincategory")).toString() == category) return true;
    return false;
}

}  // namespace

// True when the category's rows hold a figure: a nonzero sum of current buckets, at least one
// nonzero current bucket, or a nonzero sum of last-year buckets.
bool HasCategoryFigures(const db::Result& Chart, const QString& Category, bool WithLast, const BsplOptions& O)
{
    // The twelve-month profit and loss skips glcurr0; every other layout starts at bucket 0.
    const int first = (!O.BalanceSheet && O.TwelveMonth) ? 1 : 0;
    double t = 0, l = 0;
    int count = 0;
    const auto sum = [&](const QString& category) {
        for (int r = 0; r < Chart.rows.size(); ++r) {
            if (Chart.value(r, QStringLiteral("fincategory")).toString() != category) continue;
            // The twelve-month balance sheet counts glast0..24 whatever WithLast says; other
            // layouts count glast0..12 only with WithLast.
            if (O.BalanceSheet && O.TwelveMonth)
                for (int i = 0; i <= 24; ++i) l += num(Chart, r, QStringLiteral("glast%1").arg(i));
            for (int i = first; i <= 12; ++i) {
                const double c = num(Chart, r, QStringLiteral("glcurr%1").arg(i));
                t += c;
                if (c != 0) ++count;
                if (WithLast && !O.TwelveMonth) l += num(Chart, r, QStringLiteral("glast%1").arg(i));
            }
        }
    };
    sum(Category);
    // Shareholders' funds without figures of their own still show when a profit and loss category
    // has figures, because BalanceSheetLines adds the period's profit to that section. The
    // categories are tried in the order IN, SM, CG, OI; the accumulators are still zero at each
    // try, so the first one with figures ends the search.
    if (t == 0 && l == 0 && count == 0 && Category == QLatin1String("SF")) {
        for (const QString& c : {QStringLiteral("IN"), QStringLiteral("SM"), QStringLiteral("CG"), QStringLiteral("OI")}) {
            sum(c);
            if (t != 0 || l != 0 || count != 0) break;
        }
    }
    return t != 0 || l != 0 || count != 0;
}

namespace {

// The 31st of a month in 2023 gives "31 ", the uppercased English month name from GetMonthName,
// then " 2023".
QString dayMonthYear(const QDate& d)
{
    return QString::number(d.day()) + QLatin1Char(' ') + GetMonthName(d.month(), QStringLiteral("eng")).toUpper() + QLatin1Char(' ') +
           QString::number(d.year());
}

}  // namespace

// Dates come from ComputeBsplWindows. In the plain layout, CurrentYearOnly chooses between N
// months and one month: with YtdMonths 15 it gives "FOR THE 15 MONTHS ENDED " and the period end,
// otherwise "FOR THE MONTH ENDED ".
QString ProfitAndLossTitle(const BsplOptions& O, bool CurrentYearOnly)
{
    const BsplWindows w = ComputeBsplWindows(O);
    if (O.TwelveMonth) return QStringLiteral("FOR 12 MONTHS FROM ") + dayMonthYear(w.PeriodStart) + QStringLiteral(" TO ") + dayMonthYear(w.PeriodEnd);
    if (O.Comparison)
        return QStringLiteral("FOR ") + QString::number(O.Months) + QStringLiteral(" MONTHS COMPARED FROM ") +
               w.PeriodStart.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" TO ") + w.PeriodEnd.toString(QStringLiteral("dd/MM/yyyy"));
    return QStringLiteral("FOR THE ") + (CurrentYearOnly ? QString::number(O.windowMonths()) + QStringLiteral(" MONTHS") : QStringLiteral("MONTH")) +
           QStringLiteral(" ENDED ") + dayMonthYear(w.PeriodEnd);
}

// To a file the rule is 13 dashes, the width of a two-decimal amount text; otherwise it is 24.
QString BsplSingleRule(bool ToFile)
{
    return QString(ToFile ? 13 : 24, QLatin1Char('-'));
}

QString BsplDoubleRule()
{
    return QString(13, QLatin1Char('='));
}

namespace {

using Amounts = std::array<double, 13>;  // col2 .. col13, coltotal

// Collects the profit and loss lines. Only account lines are left unrequired, so the zero filter
// can drop them; headings, rules, blanks and totals always stay.
class PlBuilder {
public:
    PlBuilder(const BsplOptions& o, bool toFile) : o_(o), toFile_(toFile) {}

    QVector<BsplLine> lines;

    // Columns an account line fills, and those of rules and totals.
    bool accountColumn(size_t i) const { return o_.TwelveMonth || i == 2 || i == 3; }
    // In the comparison layout, rules and totals span all 13 slots while account lines fill only
    // col4 and col5.
    bool totalColumn(size_t i) const { return o_.TwelveMonth || o_.Comparison || i == 2 || i == 3; }

    void heading(const QString& text)
    {
        BsplLine l;
        l.col1 = text;
        l.required = true;
        lines << l;
    }
    // sign is applied only to the text, so credit sections such as income print positive. account
    // marks the line unrequired and limits it to the account columns.
    void amounts(const QString& label, const Amounts& a, double sign, bool account)
    {
        BsplLine l;
        l.col1 = label;
        l.required = !account;
        for (size_t i = 0; i < 13; ++i)
            if (account ? accountColumn(i) : totalColumn(i)) l.cols[i] = BsplAmountText(sign * a[i], o_.TwelveMonth);
        lines << l;
    }
    // columns caps how many slots from col2 the rule may cover; 12 stops before coltotal.
    void rule(const QString& text, size_t columns = 13)
    {
        BsplLine l;
        l.required = true;
        for (size_t i = 0; i < columns; ++i)
            if (totalColumn(i)) l.cols[i] = text;
        lines << l;
    }
    void singleRule() { rule(BsplSingleRule(toFile_)); }
    void doubleRule() { rule(BsplDoubleRule()); }
    void blank()
    {
        BsplLine l;
        l.required = true;
        lines << l;
    }

private:
    const BsplOptions& o_;
    bool toFile_;
};

// Twelve-month: slots 0..11 take glcurr1..12 and slot 12 their sum, so 10 and 20 with nothing else
// give a coltotal of 30. Other layouts fill only col4 and col5, from bsplcol1 and bsplcol2.
Amounts accountAmounts(const db::Result& q, int r, const BsplOptions& o)
{
    Amounts a{};
    if (o.TwelveMonth) {
        for (size_t i = 0; i < 12; ++i) {
            a[i] = num(q, r, QStringLiteral("glcurr%1").arg(i + 1));
            a[12] += a[i];
        }
    } else {
        a[2] = num(q, r, QStringLiteral("bsplcol1"));
        a[3] = num(q, r, QStringLiteral("bsplcol2"));
    }
    return a;
}

// Adds the first `sections` section totals slot by slot: 2 gives IN+CG, 3 adds SM, 4 adds OI.
Amounts combined(const std::array<Amounts, 4>& totals, int sections)
{
    Amounts a{};
    for (int j = 0; j < sections; ++j)
        for (size_t i = 0; i < 13; ++i) a[i] += totals[static_cast<size_t>(j)][i];
    return a;
}

}  // namespace

// Prints the sections IN, CG, SM and OI, each as a heading, its account lines, a rule and a
// subtotal. Gross profit follows CG. Net profit follows SM, or follows OI when OI is set apart.
// Totals keep the stored sign, and one sign is applied when printing.
QVector<BsplLine> ProfitAndLossLines(const db::Result& Chart, const BsplOptions& O, bool CurrentYearOnly, bool ToFile,
                                     const ui::Progress& Progress)
{
    struct Section {
        QString code, heading;
        double sign;  // -1: credit-positive
    };
    // combined() adds totals by array position, so this order decides what the gross and net lines
    // include.
    const Section sections[] = {
        {QStringLiteral("IN"), QStringLiteral("INCOME"), -1},
        {QStringLiteral("CG"), QStringLiteral("COST OF GOODS SOLD"), 1},
        {QStringLiteral("SM"),
         QStringLiteral("LESS: SELLING & ") + (O.TwelveMonth ? QStringLiteral("ADMIN.") : QStringLiteral("ADMINISTRATIVE")) + QStringLiteral(" EXPENSES"), 1},
        {QStringLiteral("OI"), QStringLiteral("OTHER INCOME/EXPENSES"), -1},
    };
    const bool plain = !O.TwelveMonth && !O.Comparison;
    const bool withLast = !O.TwelveMonth;
    const bool hasOi = hasCategory(Chart, QStringLiteral("OI"));
    // e sets OI apart: when true, the SM total is labelled net trading profit and the net profit
    // follows OI; when false, the net profit follows SM and OI gets no closing line. In the plain
    // layout it is decided once here from all OI buckets.
    bool e = plain && hasOi && HasCategoryFigures(Chart, QStringLiteral("OI"), true, O);

    PlBuilder b(O, ToFile);
    std::array<Amounts, 4> totals{};
    const auto netLabel = [&](bool afterOi) {
        if (!plain) return QStringLiteral("NET PROFIT/(LOSS)");
        if (afterOi) return QStringLiteral("NET PROFIT/(LOSS) FOR THE MONTH/PERIOD");
        return QStringLiteral("NET PROFIT/(LOSS) FOR THE ") + (CurrentYearOnly ? QStringLiteral("PERIOD") : QStringLiteral("MONTH/PERIOD"));
    };
    // Twelve-month only: a running sum of all four sections month by month, negated so that profit
    // prints positive. Months netting to -100 and then -50 show 100 and 150.
    const auto accumulated = [&] {
        if (!O.TwelveMonth) return;
        BsplLine l;
        l.col1 = QStringLiteral("ACCUMULATED PROFIT/(LOSS)");
        l.required = true;
        double running = 0;
        for (size_t k = 0; k < 12; ++k) {
            for (const Amounts& t : totals) running += t[k];
            l.cols[k] = BsplAmountText(-running, true);
        }
        b.lines << l;
        // The double rule covers the twelve month slots only, since this line leaves coltotal
        // empty.
        b.rule(BsplDoubleRule(), 12);
    };

    for (int j = 0; j < 4; ++j) {
        const Section& s = sections[j];
        // The gauge reads 25, 50, 75 and 100 as each section starts.
        Progress.position((j + 1) * 25, 100);
        // Outside the plain layout, OI's last-year buckets count only in the comparison layout.
        if (!plain && hasOi) e = HasCategoryFigures(Chart, QStringLiteral("OI"), O.Comparison, O);
        // A section without rows or figures is skipped whole, and so are the gross or net lines
        // that would follow it.
        if (!hasCategory(Chart, s.code) || !HasCategoryFigures(Chart, s.code, withLast, O)) continue;
        b.heading(s.heading);
        Amounts& total = totals[static_cast<size_t>(j)];
        for (int r = 0; r < Chart.rows.size(); ++r) {
            if (Chart.value(r, QStringLiteral("fincategory")).toString() != s.code) continue;
            const Amounts a = accountAmounts(Chart, r, O);
            for (size_t i = 0; i < 13; ++i) total[i] += a[i];
            b.amounts(QStringLiteral("   ") + Chart.value(r, QStringLiteral("glname")).toString(), a, s.sign, true);
        }
        b.singleRule();
        b.amounts(QString(), total, s.sign, false);
        // With an income total of -1000 and a cost of goods of 600, gross profit shows -(-1000 +
        // 600) = 400.
        if (j == 1) {
            b.singleRule();
            b.amounts(QStringLiteral("GROSS PROFIT/(LOSS)"), combined(totals, 2), -1, false);
            b.blank();
        } else if (j == 2) {
            b.singleRule();
            b.amounts(e ? QStringLiteral("NET TRADING PROFIT/(LOSS)") : netLabel(false), combined(totals, 3), -1, false);
            if (e) {
                b.blank();
            } else {
                b.doubleRule();
                accumulated();
            }
        } else if (j == 3 && e) {
            b.singleRule();
            b.amounts(netLabel(true), combined(totals, 4), -1, false);
            b.doubleRule();
            accumulated();
        }
    }
    return b.lines;
}

QString BalanceSheetTitle(const BsplOptions& O)
{
    const BsplWindows w = ComputeBsplWindows(O);
    if (O.TwelveMonth) return QStringLiteral("FOR 12 MONTHS FROM ") + dayMonthYear(w.PeriodStart) + QStringLiteral(" TO ") + dayMonthYear(w.PeriodEnd);
    return QStringLiteral("AS AT ") + dayMonthYear(w.PeriodEnd);
}

namespace {

// With prefix "glast", 0 and 12 it sums glast0..glast12; first above last gives 0.
double bucketSum(const db::Result& q, int r, const QString& prefix, int first, int last)
{
    double s = 0;
    for (int i = first; i <= last; ++i) s += num(q, r, prefix + QString::number(i));
    return s;
}

// Accounts of these types include the earlier-year buckets in their current balance.
bool balanceType(const QString& type)
{
    return type == QLatin1String("BS") || type == QLatin1String("DL") || type == QLatin1String("CL");
}

// A linear search; -1 means no row has that record, and callers then skip the link.
int rowOfRecord(const db::Result& q, qint64 record)
{
    for (int r = 0; r < q.rows.size(); ++r)
        if (q.value(r, QStringLiteral("record")).toLongLong() == record) return r;
    return -1;
}

// Collects the balance sheet lines. In the two-column layout, fixed assets also use col2 and col3
// for cost and depreciation.
class BsBuilder {
public:
    BsBuilder(const BsplOptions& o, bool toFile) : o_(o), toFile_(toFile) {}
    QVector<BsplLine> lines;

    // Plain layout: the current and previous balances (col4, col5), and for
    // fixed assets the cost and depreciation (col2, col3) too.
    bool column(size_t i, bool fixedAssets) const { return o_.TwelveMonth || i == 2 || i == 3 || (fixedAssets && i < 2); }
    // Cost and depreciation in col2 and col3 are written without the sign; every other slot gets
    // it.
    void amounts(const QString& label, const Amounts& a, double sign, bool required, bool fixedAssets = false)
    {
        BsplLine l;
        l.col1 = label;
        l.required = required;
        for (size_t i = 0; i < 13; ++i)
            if (column(i, false)) l.cols[i] = BsplAmountText(sign * a[i], o_.TwelveMonth);
        if (fixedAssets && !o_.TwelveMonth) {
            l.cols[0] = BsplAmountText(a[0], false);
            l.cols[1] = BsplAmountText(a[1], false);
        }
        lines << l;
    }
    // With fixedAssets, the rule also covers col2 and col3, above the cost and depreciation
    // subtotals.
    void rule(const QString& text, bool fixedAssets = false)
    {
        BsplLine l;
        l.required = true;
        for (size_t i = 0; i < 13; ++i)
            if (column(i, fixedAssets)) l.cols[i] = text;
        lines << l;
    }
    void singleRule(bool fixedAssets = false) { rule(BsplSingleRule(toFile_), fixedAssets); }
    void doubleRule() { rule(BsplDoubleRule()); }

private:
    const BsplOptions& o_;
    bool toFile_;
};

}  // namespace

// Prints the sections in the order FA, CA, CL, LL, IA, SF, each followed by its subtotal and,
// where due, a running net assets total. The funds section ends with the period's profit so that
// it can be matched against net assets.
QVector<BsplLine> BalanceSheetLines(const db::Result& Chart, const BsplOptions& O, const BsplCarry& Carry,
                                    bool Cumulate, bool Caps, bool ToFile, bool& FixedAssetWithDepreciation,
                                    const ui::Progress& Progress)
{
    struct Section {
        QString code, heading;
        int gauge;
        double sign;
    };
    // gauge is the progress percent as the section starts; sign -1 prints liabilities and funds
    // credit-positive.
    const Section sections[] = {
        {QStringLiteral("FA"), QStringLiteral("FIXED ASSETS"), 20, 1},
        {QStringLiteral("CA"), QStringLiteral("CURRENT ASSETS"), 40, 1},
        {QStringLiteral("CL"), QStringLiteral("LESS: CURRENT LIABILITIES"), 60, -1},
        {QStringLiteral("LL"), QStringLiteral("LONG TERM LIABILITIES"), 80, -1},
        {QStringLiteral("IA"), QStringLiteral("INTANGIBLE ASSETS"), 90, 1},
        {QStringLiteral("SF"), QStringLiteral("REPRESENTED BY:-"), 100, -1},
    };
    // Set true only in the two-column layout, when some fixed asset links a depreciation record.
    FixedAssetWithDepreciation = false;
    const bool withLast = !O.TwelveMonth;
    // A section shows when any of its lines has a figure, a fixed asset's
    // linked depreciation line included: an asset written off to zero still
    // carries its depreciation.
    const auto linkedFigures = [&](const QString& c) {
        if (c != QLatin1String("FA")) return false;
        for (int r = 0; r < Chart.rows.size(); ++r) {
            if (Chart.value(r, QStringLiteral("fincategory")).toString() != c) continue;
            const int d = rowOfRecord(Chart, Chart.value(r, QStringLiteral("fadepnrecno")).toLongLong());
            if (d < 0) continue;
            for (int i = 0; i <= 24; ++i) {
                if ((i <= 12 && num(Chart, d, QStringLiteral("glcurr%1").arg(i)) != 0) ||
                    num(Chart, d, QStringLiteral("glast%1").arg(i)) != 0)
                    return true;
            }
        }
        return false;
    };
    const auto figures = [&](const QString& c) {
        return hasCategory(Chart, c) && (HasCategoryFigures(Chart, c, withLast, O) || linkedFigures(c));
    };
    // Worked out up front because the closing lines of CL and LL depend on whether later sections
    // will show.
    const bool iaFigures = figures(QStringLiteral("IA"));
    const bool llFigures = figures(QStringLiteral("LL"));

    // The profit and loss postings dated before the window.
    double z = 0;
    // Sums glast0..12 of every PL-type account in any category; each RE account adds it to its
    // current balance.
    for (int r = 0; r < Chart.rows.size(); ++r)
        if (Chart.value(r, QStringLiteral("gltype")).toString() == QLatin1String("PL")) z += bucketSum(Chart, r, QStringLiteral("glast"), 0, 12);

    // Twelve-month values: the opening balance, then each month's balance
    // (Cumulate) or movement.
    const auto monthValues = [&](int r) {
        Amounts v{};
        v[0] = Chart.value(r, QStringLiteral("gltype")).toString() == QLatin1String("RE")
                   ? num(Chart, r, QStringLiteral("bsplcol2")) + Carry.PriorPl
                   : num(Chart, r, QStringLiteral("glcurr0")) + bucketSum(Chart, r, QStringLiteral("glast"), 0, 24);
        for (size_t k = 1; k <= 12; ++k) v[k] = (Cumulate ? v[k - 1] : 0) + num(Chart, static_cast<int>(r), QStringLiteral("glcurr%1").arg(k));
        return v;
    };

    BsBuilder b(O, ToFile);
    std::array<Amounts, 6> totals{};
    // Cost, depreciation and llLines are gathered only in the two-column layout, because the
    // twelve-month path continues before reaching them.
    double totalCost = 0, totalDepreciation = 0;
    int llLines = 0;
    const auto sumOf = [&](int sectionCount) {
        Amounts a{};
        for (int j = 0; j < sectionCount; ++j)
            for (size_t i = 0; i < 13; ++i) a[i] += totals[static_cast<size_t>(j)][i];
        return a;
    };

    // The net assets are totalled after the liabilities or the intangible
    // assets; a chart with none of those still shows them once, after the
    // last asset section, so that the sheet can be seen to balance.
    bool netAssetsShown = false;
    int lastPrinted = -1;
    for (int j = 0; j < 6; ++j) {
        const Section& s = sections[j];
        Progress.position(s.gauge, 100);
        // When no closing line has shown the net assets, they are totalled over the first five
        // sections before the funds. lastPrinted 0 means only fixed assets printed, and its
        // subtotal has no rule after it yet.
        if (j == 5 && !netAssetsShown && lastPrinted >= 0) {
            if (lastPrinted == 0) b.singleRule();
            b.amounts(QString(), sumOf(5), 1, true);
            b.doubleRule();
        }
        if (!figures(s.code)) continue;
        lastPrinted = j;
        const bool fixedAssets = j == 0;
        BsplLine heading;
        heading.col1 = s.heading;
        heading.required = true;
        b.lines << heading;
        Amounts& total = totals[static_cast<size_t>(j)];
        for (int r = 0; r < Chart.rows.size(); ++r) {
            if (Chart.value(r, QStringLiteral("fincategory")).toString() != s.code) continue;
            const QString type = Chart.value(r, QStringLiteral("gltype")).toString();
            const QString label = QStringLiteral("   ") + Chart.value(r, QStringLiteral("glname")).toString();
            const qint64 link = Chart.value(r, QStringLiteral("fadepnrecno")).toLongLong();
            // The linked depreciation account prints right under its asset and joins the section
            // total.
            if (O.TwelveMonth) {
                const Amounts v = monthValues(r);
                for (size_t i = 0; i < 13; ++i) total[i] += v[i];
                b.amounts(label, v, s.sign, false);
                if (fixedAssets && link > 0) {
                    const int d = rowOfRecord(Chart, link);
                    if (d >= 0) {
                        const Amounts dv = monthValues(d);
                        for (size_t i = 0; i < 13; ++i) total[i] += dv[i];
                        b.amounts(QStringLiteral("   ") + Chart.value(d, QStringLiteral("glname")).toString(), dv, s.sign, false);
                    }
                }
                continue;
            }
            // The current balance y is glcurr0..12, plus glast0..12 for balance types and RE; the
            // previous balance p is glast0..12, or bsplcol2 for RE.
            const double lastSum = bucketSum(Chart, r, QStringLiteral("glast"), 0, 12);
            double y = bucketSum(Chart, r, QStringLiteral("glcurr"), 0, 12);
            if (balanceType(type) || type == QLatin1String("RE")) y += lastSum;
            double p = type == QLatin1String("RE") ? num(Chart, r, QStringLiteral("bsplcol2")) : lastSum;
            if (type == QLatin1String("RE")) y += z;
            Amounts a{};
            // A BS asset with current buckets 200, last-year buckets 800 and linked depreciation
            // of -100 current and -200 last shows col2 1000, col3 300, col4 700 and col5 600.
            if (fixedAssets) {
                double dep = 0, depLast = 0;
                if (link > 0) {
                    FixedAssetWithDepreciation = true;
                    const int d = rowOfRecord(Chart, link);
                    if (d >= 0) {
                        dep = bucketSum(Chart, d, QStringLiteral("glcurr"), 0, 12);
                        depLast = bucketSum(Chart, d, QStringLiteral("glast"), 0, 12);
                    }
                }
                a[0] = y;
                a[1] = -(dep + depLast);
                totalCost += y;
                totalDepreciation += dep + depLast;
                y += dep;
                if (balanceType(type)) y += depLast;
                p += depLast;
            }
            // Only col4 and col5 go into the section total; cost and depreciation are totalled
            // apart for the subtotal.
            a[2] = y;
            a[3] = p;
            total[2] += y;
            total[3] += p;
            if (j == 3) ++llLines;
            b.amounts(label, a, s.sign, false, fixedAssets);
        }

        // Twelve-month with Cumulate: month 3 gets glcurr3 plus glcurr1..2, so profit builds up
        // month by month.
        if (j == 5) {
            // The profit of the period within the shareholders' funds.
            Amounts profit{};
            for (int r = 0; r < Chart.rows.size(); ++r) {
                const QString c = Chart.value(r, QStringLiteral("fincategory")).toString();
                if (c != QLatin1String("IN") && c != QLatin1String("CG") && c != QLatin1String("SM") && c != QLatin1String("OI")) continue;
                if (O.TwelveMonth) {
                    profit[0] += num(Chart, r, QStringLiteral("glcurr0"));
                    for (size_t k = 1; k <= 12; ++k) {
                        profit[k] += num(Chart, r, QStringLiteral("glcurr%1").arg(k));
                        if (Cumulate) profit[k] += bucketSum(Chart, r, QStringLiteral("glcurr"), 1, static_cast<int>(k) - 1);
                    }
                } else {
                    profit[2] += bucketSum(Chart, r, QStringLiteral("glcurr"), 0, 12);
                    profit[3] += num(Chart, r, QStringLiteral("bsplcol2"));
                }
            }
            double any = 0;
            bool nonZero = false;
            for (double v : profit) {
                any += v;
                if (v != 0) nonZero = true;
            }
            // Twelve-month needs a nonzero sum of all slots; the other layouts need any nonzero
            // slot.
            if (O.TwelveMonth ? any != 0 : nonZero) {
                QString label = O.TwelveMonth ? QStringLiteral("Net Profit / (Loss)") : QStringLiteral("   Net Profit / (Loss) For The Period");
                if (Caps) label = label.toUpper();
                // Printed with sign -1 so that a credit profit shows positive, then added to the
                // funds total.
                b.amounts(label, profit, -1, true);
                for (size_t i = 0; i < 13; ++i) total[i] += profit[i];
            }
        }
        b.singleRule(fixedAssets);
        // The fixed asset subtotal puts the total cost and depreciation in col2 and col3.
        if (fixedAssets && !O.TwelveMonth) {
            Amounts sub = total;
            sub[0] = totalCost;
            sub[1] = -totalDepreciation;
            b.amounts(QString(), sub, s.sign, false, true);
        } else {
            b.amounts(QString(), total, s.sign, false);
        }
        switch (j) {
        case 1: b.singleRule(); break;
        case 2: {
            b.singleRule();
            Amounts net{};
            // Current assets plus current liabilities in stored sign, so the liabilities reduce
            // the figure.
            for (size_t i = 0; i < 13; ++i) net[i] = totals[1][i] + totals[2][i];
            b.amounts(O.TwelveMonth ? QStringLiteral("NET CURR. ASSETS/(LIABILITIES)") : QStringLiteral("NET CURRENT ASSETS / (LIABILITIES)"), net, 1, true);
            b.singleRule();
            b.amounts(QString(), sumOf(3), 1, true);
            if (!iaFigures && !llFigures) b.doubleRule();
            netAssetsShown = true;
            break;
        }
        case 3:
            // With one long-term line and intangibles to follow, no total is printed here; the
            // intangibles' closing total covers it.
            if (llLines > 1 || !iaFigures) {
                b.singleRule();
                b.amounts(QString(), sumOf(4), 1, true);
                if (!iaFigures) b.doubleRule();
                netAssetsShown = true;
            }
            break;
        case 4:
            b.singleRule();
            b.amounts(QString(), sumOf(5), 1, true);
            b.doubleRule();
            netAssetsShown = true;
            break;
        case 5: b.doubleRule(); break;
        default: break;
        }
    }
    return b.lines;
}

namespace {

// Wraps the name held in that Settings slot in double quotes so that it can go into SQL.
QString scratchTable(int slotNo)
{
    return QLatin1Char('"') + Settings[slotNo].toString() + QLatin1Char('"');
}

// The columns whose amounts decide whether a line is zero.
QStringList amountColumns(const BsplOptions& O)
{
    if (!O.TwelveMonth) return {QStringLiteral("col4"), QStringLiteral("col5")};
    QStringList c;
    for (int i = 2; i <= 13; ++i) c << QStringLiteral("col%1").arg(i);
    return c << QStringLiteral("coltotal");
}

}  // namespace

// Rebuilds the first scratch table from the lines and returns its quoted name.
QString WriteWorkTable(const QVector<BsplLine>& Lines)
{
    const QString work = scratchTable(slot::ScratchName1);
    cdata::execute(QStringLiteral("drop table if exists ") + work);
    // The 1=2 condition copies bspltemp's columns with no rows, adding a boolean required column.
    cdata::execute(QStringLiteral("select *, True as required into ") + work + QStringLiteral(" from bspltemp where 1=2 "));
    QStringList fields{QStringLiteral("record"), QStringLiteral("col1")};
    for (int i = 2; i <= 13; ++i) fields << QStringLiteral("col%1").arg(i);
    fields << QStringLiteral("coltotal") << QStringLiteral("required");
    QStringList names;
    for (const QString& f : fields) names << QLatin1Char(':') + f;
    const QString insert = QStringLiteral("insert into ") + work + QStringLiteral(" (") + fields.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    // All inserts run in one transaction, committed after the last line.
    db::Transaction tx(cdata::database());
    for (int n = 0; n < Lines.size(); ++n) {
        const BsplLine& l = Lines[n];
        // record numbers lines from 1 in order; ZeroLinesFilter sorts by it.
        QVariantMap v{{QStringLiteral("record"), n + 1}, {QStringLiteral("col1"), l.col1}, {QStringLiteral("required"), l.required}};
        for (size_t i = 0; i < 12; ++i) v[QStringLiteral("col%1").arg(i + 2)] = l.cols[i];
        v[QStringLiteral("coltotal")] = l.cols[12];
        cdata::execute(insert, v);
    }
    tx.commit();
    return work;
}

// Copies the work table to the slot two past it and returns, without running it, the query over
// the copy. An unrequired line whose col4 and col5 both trim to the zero text is dropped.
QString ZeroLinesFilter(const BsplOptions& O)
{
    const QString kept = scratchTable(slot::ScratchName1 + 2);
    cdata::execute(QStringLiteral("drop table if exists ") + kept);
    cdata::execute(QStringLiteral("select * into ") + kept + QStringLiteral(" from ") + scratchTable(slot::ScratchName1));
    const QString zero = BsplZeroText(O.TwelveMonth);
    QStringList tests;
    // Trimmed because amount texts are padded on the left.
    for (const QString& c : amountColumns(O)) tests << QStringLiteral("trim(both ' ' from ") + c + QStringLiteral(")<>'") + zero + QLatin1Char('\'');
    return QStringLiteral("select * from ") + kept + QStringLiteral(" where required or ((") + tests.join(QStringLiteral(" or ")) +
           QStringLiteral(") and (not required)) order by record ");
}

// Sums every amount column over the kept lines and is true when any column's sum is nonzero;
// amounts that cancel to zero in every column count as no data.
bool HasDataAfterProcessing(const db::Result& Kept, const BsplOptions& O)
{
    const QStringList columns = amountColumns(O);
    QVector<double> sums(columns.size(), 0.0);
    for (int r = 0; r < Kept.rows.size(); ++r) {
        const QString col4 = Kept.value(r, QStringLiteral("col4")).toString();
        // Rules carry dashes or equals signs in col4 in every layout.
        if (col4.contains(QLatin1String("--")) || col4.contains(QLatin1String("=="))) continue;
        for (int c = 0; c < columns.size(); ++c) {
            QString t = Kept.value(r, columns[c]).toString();
            // "(1,234.50)" becomes "-1234.50" before parsing.
            t.replace(QLatin1Char('('), QLatin1Char('-')).remove(QLatin1Char(')')).remove(QLatin1Char(','));
            sums[c] += ParseAmount(t.trimmed());
        }
    }
    for (double s : sums)
        if (s != 0) return true;
    return false;
}
