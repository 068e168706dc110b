/*
 * Computes the figures of the GST-03 return from per-tax-code rows. Each code's amounts or tax
 * amounts are added into up to fifteen numbered groups across kColumns columns, and payable or
 * claimable tax is derived from those groups. ReportRows then lays the groups out under the
 * return's item numbers. The other functions work out the recovery rate per column, the top
 * industry rows of output tax with the rest under "others", the percentage split for those rows,
 * and the title and month labels.
 */
#include "reports/gst03.h"

#include "core/utils.h"

#include <QLocale>

namespace gst03 {

namespace {

const QStringList kStdSupplies = {"SR", "SR-0", "DS", "SR-MS"};
const QStringList kStdAcquisitions = {"TX", "TX-0", "TX-CG", "IM", "TX-IES", "TX-ES", "TX-RE", "IM-CG", "TX-FRS"};
const QStringList kOtherSupplies = {"OS", "GS", "OS-TXM", "NTX", "SR-JWS"};

// The groups (1-based) a code's row adds to.
QList<int> groupsOf(const QString& code)
{
    // A standard-rated supply counts its net amount in group 1 and its tax in group 2;
    // acquisitions do the same in groups 3 and 4.
    if (kStdSupplies.contains(code))
        return {1, 2};
    if (code == "AJS")
        return {2};
    if (kStdAcquisitions.contains(code))
        return {3, 4};
    if (code == "AJP")
        return {4};
    if (code == "ZRL")
        return {7};
    if (code == "ZRE" || code == "ZDA")
        return {8};
    if (code == "IES" || code == "ES")
        return {9};
    if (code == "RS")
        return {10};
    if (code == "IS")
        return {11};
    if (kOtherSupplies.contains(code))
        return {12};
    if (code == "bdrlf")
        return {14};
    if (code == "bdrcv")
        return {15};
    return {};
}

}  // namespace

GroupTable ComputeGroups(const QList<TaxCodeRow>& rows)
{
    GroupTable g{};
    for (const TaxCodeRow& row : rows) {
        // The bad-debt codes add both their amount and their tax amount to their one group.
        const bool badDebt = row.code == "bdrlf" || row.code == "bdrcv";
        for (int group : groupsOf(row.code)) {
            for (int k = 0; k < kColumns; ++k) {
                // Groups 2 and 4 hold tax amounts; every other group holds net amounts.
                const bool taxGroup = group == 2 || group == 4;
                g[group - 1][k] += taxGroup ? row.txamt[k] : row.amt[k];
                // Capital-goods acquisitions also add their net amount to group 13, on top of
                // group 3.
                if (group == 3 && (row.code == "TX-CG" || row.code == "IM-CG"))
                    g[12][k] += row.amt[k];
                if (badDebt)
                    g[group - 1][k] += row.txamt[k];
            }
        }
    }
    // Per column, output tax greater than input tax goes to group 5 and the opposite to group 6.
    // For example, 700 against 300 gives g[4]=400, and equal values leave both at zero.
    for (int k = 0; k < kColumns; ++k) {
        const double difference = g[1][k] - g[3][k];
        if (difference > 0)
            g[4][k] = difference;
        else if (difference < 0)
            g[5][k] = -difference;
    }
    return g;
}

QList<ReportRow> ReportRows(const GroupTable& groups)
{
    // Heading rows carry no figures; each group row copies its group's column values.
    const auto heading = [](const QString& item, const QString& details) { return ReportRow{item, details, false, {}}; };
    const auto group = [&groups](int g, const QString& item, const QString& details) {
        return ReportRow{item, details, true, groups[g - 1]};
    };
    const ReportRow empty = heading("", "");
    return {
        heading("5", "Output Tax"),
        group(1, " a)", "Std Rated Supplies"),
        group(2, " b)", "Total Output Tax"),
        empty,
        heading("6", "Input Tax"),
        group(3, " a)", "Std Rated Acquisitions"),
        group(4, " b)", "Total Input Tax"),
        empty,
        group(5, "7", "GST Payable"),
        group(6, "8", "GST Claimable"),
        empty,
        group(7, "10", "Local 0-Rated Supplies"),
        group(8, "11", "Export Supplies"),
        group(9, "12", "Exempt Supplies"),
        group(10, "13", "Supp. Granted GST Relief"),
        empty,
        group(11, "14", "Goods Imp. Under ATS"),
        group(12, "15", "Other Supplies"),
        empty,
        group(13, "16", "Capital Goods Acquired"),
        group(14, "17", "Bad Debt Relief"),
        group(15, "18", "Bad Debt Recovered"),
    };
}

int PeriodMonths(const QDate& from, const QDate& to)
{
    // Counts months inclusively. For example, January to March 2024 gives 3.
    return (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
}

Recovery RecoveryRates(const QList<TaxCodeRow>& rows, const QDate& from, const QDate& to,
                       const std::array<double, 12>& txn43PerMonth)
{
    static const QStringList taxableCodes = {"SR", "ZRL", "ZDA", "ZRE", "DS", "OS", "RS", "GS"};
    const int months = PeriodMonths(from, to);
    Recovery r;
    for (int k = 1; k <= kColumns; ++k) {
        // Month columns past the period's length are skipped, but the last column is always
        // computed.
        if (k != kColumns && k > months)
            continue;
        double taxable = 0;
        double exempt = 0;
        for (const TaxCodeRow& row : rows) {
            if (taxableCodes.contains(row.code))
                taxable += row.amt[k - 1];
            else if (row.code == "ES")
                exempt += row.amt[k - 1];
        }
        // A column whose taxable plus exempt total rounds to zero keeps the default values in the
        // Recovery struct.
        if (RoundDecimals(2, taxable + exempt) == 0)
            continue;
        const double share = RoundDecimals(2, exempt / (exempt + taxable) * 100);
        // The exempt limit is 5000 per month, and the last column's limit scales with the number
        // of months.
        const double limit = k == kColumns ? months * 5000.0 : 5000.0;
        double rate;
        // For example, taxable 95000 and exempt 4000 give a share of 4.04, so the rate is 100 and
        // that month's txn43 is added. Exempt 6000 with taxable 94000 gives a rate of 94.00.
        if (exempt <= limit && share <= 5) {
            rate = 100;
            if (k < kColumns)
                r.txn43 += txn43PerMonth[k - 1];
        } else {
            rate = RoundDecimals(2, taxable / (exempt + taxable) * 100);
        }
        r.rate[k - 1] = rate;
        r.exemptShare[k - 1] = share;
    }
    return r;
}

QList<IndustryRow> ArrangeOutputTax(const QList<IndustryRow>& table, const QString& defaultCode)
{
    QList<IndustryRow> out;
    double remainder = 0;
    for (const IndustryRow& row : table) {
        if (row.amt == 0)
            continue;
        // The first five nonzero, non-"others" rows are kept in table order; later rows and any
        // "others" row are summed into the remainder.
        if (row.indcode != "others" && out.size() < 5)
            out.append(row);
        else
            remainder += row.amt;
    }
    // The default industry code is added with a zero amount only when there is room and it is not
    // already among the kept rows.
    if (out.size() < 5 && !defaultCode.isEmpty()) {
        const bool present = std::any_of(out.cbegin(), out.cend(),
                                         [&defaultCode](const IndustryRow& r) { return r.indcode == defaultCode; });
        if (!present)
            out.append({defaultCode, 0.0});
    }
    // The result always has five padded rows followed by "others", six rows in all.
    while (out.size() < 5)
        out.append({"00000", 0.0});
    out.append({"others", remainder});
    return out;
}

QString ReturnTitle(const QDate& from, const QDate& to)
{
    return "GST-03 Tax Return For The Taxable Period From " + DateToStr(from) + " To " + DateToStr(to);
}

QStringList MonthLabels(const QDate& from)
{
    static const QLocale english(QLocale::English);
    QStringList labels;
    const QDate first(from.year(), from.month(), 1);
    for (int i = 0; i < 12; ++i) {
        const QDate m = first.addMonths(i);
        // The English locale keeps labels such as "Nov/23" the same whatever the system locale is.
        labels << english.monthName(m.month(), QLocale::ShortFormat).left(3) + "/" + m.toString("yy");
    }
    return labels;
}

std::array<double, 6> IndustryPercentages(double outputTax, const std::array<double, 5>& industryAmounts)
{
    std::array<double, 6> p{};
    if (outputTax <= 0)
        return p;
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        p[i] = RoundDecimals(2, industryAmounts[i] / outputTax * 100);
        sum += p[i];
    }
    // The last share is 100 minus the five rounded shares, so the six add to 100. For example, 100
    // out of 300 for three industries gives 33.33 each and about 0.01 here.
    p[5] = 100 - sum;
    return p;
}

}  // namespace gst03
