#include "reports/bspllines.h"

#include "core/utils.h"
#include "services/companydata.h"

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

bool hasCategory(const db::Result& q, const QString& category)
{
    for (int r = 0; r < q.rows.size(); ++r)
        if (q.value(r, QStringLiteral("fincategory")).toString() == category) return true;
    return false;
}

}  // namespace

bool HasCategoryFigures(const db::Result& Chart, const QString& Category, bool WithLast, const BsplOptions& O)
{
    const int first = (!O.BalanceSheet && O.TwelveMonth) ? 1 : 0;
    double t = 0, l = 0;
    int count = 0;
    const auto sum = [&](const QString& category) {
        for (int r = 0; r < Chart.rows.size(); ++r) {
            if (Chart.value(r, QStringLiteral("fincategory")).toString() != category) continue;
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
    if (t == 0 && l == 0 && count == 0 && Category == QLatin1String("SF")) {
        for (const QString& c : {QStringLiteral("IN"), QStringLiteral("SM"), QStringLiteral("CG"), QStringLiteral("OI")}) {
            sum(c);
            if (t != 0 || l != 0 || count != 0) break;
        }
    }
    return t != 0 || l != 0 || count != 0;
}

namespace {

QString dayMonthYear(const QDate& d)
{
    return QString::number(d.day()) + QLatin1Char(' ') + GetMonthName(d.month(), QStringLiteral("eng")).toUpper() + QLatin1Char(' ') +
           QString::number(d.year());
}

}  // namespace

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

class PlBuilder {
public:
    PlBuilder(const BsplOptions& o, bool toFile) : o_(o), toFile_(toFile) {}

    QVector<BsplLine> lines;

    // Columns an account line fills, and those of rules and totals.
    bool accountColumn(size_t i) const { return o_.TwelveMonth || i == 2 || i == 3; }
    bool totalColumn(size_t i) const { return o_.TwelveMonth || o_.Comparison || i == 2 || i == 3; }

    void heading(const QString& text)
    {
        BsplLine l;
        l.col1 = text;
        l.required = true;
        lines << l;
    }
    void amounts(const QString& label, const Amounts& a, double sign, bool account)
    {
        BsplLine l;
        l.col1 = label;
        l.required = !account;
        for (size_t i = 0; i < 13; ++i)
            if (account ? accountColumn(i) : totalColumn(i)) l.cols[i] = BsplAmountText(sign * a[i], o_.TwelveMonth);
        lines << l;
    }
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

Amounts combined(const std::array<Amounts, 4>& totals, int sections)
{
    Amounts a{};
    for (int j = 0; j < sections; ++j)
        for (size_t i = 0; i < 13; ++i) a[i] += totals[static_cast<size_t>(j)][i];
    return a;
}

}  // namespace

QVector<BsplLine> ProfitAndLossLines(const db::Result& Chart, const BsplOptions& O, bool CurrentYearOnly, bool ToFile,
                                     const std::function<void(int)>& Progress)
{
    struct Section {
        QString code, heading;
        double sign;  // -1: credit-positive
    };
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
    bool e = plain && hasOi && HasCategoryFigures(Chart, QStringLiteral("OI"), true, O);

    PlBuilder b(O, ToFile);
    std::array<Amounts, 4> totals{};
    const auto netLabel = [&](bool afterOi) {
        if (!plain) return QStringLiteral("NET PROFIT/(LOSS)");
        if (afterOi) return QStringLiteral("NET PROFIT/(LOSS) FOR THE MONTH/PERIOD");
        return QStringLiteral("NET PROFIT/(LOSS) FOR THE ") + (CurrentYearOnly ? QStringLiteral("PERIOD") : QStringLiteral("MONTH/PERIOD"));
    };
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
        b.rule(BsplDoubleRule(), 12);
    };

    for (int j = 0; j < 4; ++j) {
        const Section& s = sections[j];
        if (Progress) Progress((j + 1) * 25);
        if (!plain && hasOi) e = HasCategoryFigures(Chart, QStringLiteral("OI"), O.Comparison, O);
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
