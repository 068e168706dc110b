// The GST-03 return's groups and rows, recovery rates, industry rows and the
// TAP file, checked byte for byte against hand-written files.

#include "reports/gst03.h"
#include "reports/tapfile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gst03;

namespace {

// A row with its amounts in one month column and in the whole period.
TaxCodeRow row(const QString& code, int column, double value, double tax)
{
    TaxCodeRow r;
    r.code = code;
    r.amt[column - 1] += value;
    r.txamt[column - 1] += tax;
    r.amt[kColumns - 1] += value;
    r.txamt[kColumns - 1] += tax;
    return r;
}

QByteArray golden(const QString& name)
{
    QFile f(QStringLiteral(LEDGRO_SOURCE_DIR "/tests/reports/golden/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray written(const QString& folder, const QString& name)
{
    QFile f(QDir(folder).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

const ReportRow& rowOf(const QList<ReportRow>& rows, const QString& details)
{
    for (const ReportRow& r : rows) {
        if (r.details == details)
            return r;
    }
    static const ReportRow none;
    ADD_FAILURE() << "no row " << details.toStdString();
    return none;
}

}  // namespace

// One month: sales to two debtors, a credit note, a zero-rated and an exempt
// sale and a purchase, as the computation leaves them per tax code.
TEST(Gst03Return, OneMonthReturnAndItsTapFile)
{
    const QDate from(2017, 4, 1), to(2017, 4, 30);
    const QList<TaxCodeRow> rows = {
        row("SR", 1, 1000.00 + 500.00 - 100.00, 60.00 + 30.00 - 6.00),
        row("ZRL", 1, 200.00, 0),
        row("ES", 1, 300.00, 0),
        row("TX", 1, 800.00, 48.00),
        row("ZP", 1, 0, 0),
    };
    const GroupTable groups = ComputeGroups(rows);
    const QList<IndustryRow> outtax = ArrangeOutputTax({{"46100", 54.00}, {"47190", 30.00}, {"others", 0}}, "47190");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = TapFileName(to);
    EXPECT_EQ(name, "TP170430.TXT");
    const QString line = TapLine(TapFields(groups, false, outtax));
    ASSERT_TRUE(WriteTapFile(dir.path(), name, line));
    EXPECT_EQ(written(dir.path(), name), golden("TP170430.TXT"));

    const QList<ReportRow> report = ReportRows(groups);
    for (int k : {0, kColumns - 1}) {
        EXPECT_DOUBLE_EQ(rowOf(report, "GST Payable").amt[k], 36.00);
        EXPECT_DOUBLE_EQ(rowOf(report, "GST Claimable").amt[k], 0.00);
    }
    for (int k = 1; k < kColumns - 1; ++k)
        EXPECT_DOUBLE_EQ(rowOf(report, "Std Rated Supplies").amt[k], 0.00);

    const Recovery rec = RecoveryRates(rows, from, to, {});
    for (int k : {0, kColumns - 1}) {
        EXPECT_DOUBLE_EQ(rec.rate[k], 84.21);
        EXPECT_DOUBLE_EQ(rec.exemptShare[k], 15.79);
    }

    const auto prct = IndustryPercentages(84.00, {54.00, 30.00, 0, 0, 0});
    EXPECT_DOUBLE_EQ(prct[0], 64.29);
    EXPECT_DOUBLE_EQ(prct[1], 35.71);
    EXPECT_DOUBLE_EQ(prct[5], 0.00);
    EXPECT_EQ(IndustryPercentages(0, {54.00, 30.00, 0, 0, 0}), (std::array<double, 6>{}));
}

// Two months, seven industries with output tax, a refund carried forward,
// capital goods and bad-debt relief; then a return without any output tax
// by industry and a negative amount.
TEST(Gst03Return, TapFilesOfMoreIndustriesAndOfNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QList<TaxCodeRow> rows = {
            row("SR", 1, 10000.00, 600.00), row("SR", 2, 5000.00, 300.00), row("TX", 1, 2000.00, 120.00),
            row("TX-CG", 2, 1000.00, 60.00), row("bdrlf", 1, 100.00, 6.00),
        };
        const GroupTable groups = ComputeGroups(rows);
        const QList<IndustryRow> outtax = ArrangeOutputTax(
            {{"10001", 100}, {"10002", 200}, {"10003", 0}, {"10004", 50}, {"10005", 150}, {"10006", 100},
             {"10007", 200}, {"10008", 100}, {"others", 0}},
            "10001");
        ASSERT_EQ(outtax.size(), 6);
        EXPECT_EQ(outtax[5].indcode, "others");
        EXPECT_DOUBLE_EQ(outtax[5].amt, 300.00);
        ASSERT_TRUE(WriteTapFile(dir.path(), TapFileName(QDate(2017, 6, 30)), TapLine(TapFields(groups, true, outtax))));
        EXPECT_EQ(written(dir.path(), "TP170630.TXT"), golden("TP170630.TXT"));

        const QList<ReportRow> report = ReportRows(groups);
        const std::array<std::pair<const char*, Amounts>, 4> expected = {{
            {"GST Payable", {480, 240, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 720}},
            {"Std Rated Acquisitions", {2000, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3000}},
            {"Capital Goods Acquired", {0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000}},
            {"Bad Debt Relief", {106, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 106}},
        }};
        for (const auto& [details, amounts] : expected)
            EXPECT_EQ(rowOf(report, details).amt, amounts) << details;
    }
    {
        // A comma-decimal locale for the process changes no byte.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const GroupTable groups = ComputeGroups({row("SR", 1, 1400.00, 84.00), row("OS", 1, -250.50, 0)});
        const QString line = TapLine(TapFields(groups, false, ArrangeOutputTax({{"others", 0}}, "")));
        QLocale::setDefault(saved);
        ASSERT_TRUE(WriteTapFile(dir.path(), TapFileName(QDate(2017, 3, 31)), line));
        EXPECT_EQ(written(dir.path(), "TP170331.TXT"), golden("TP170331.TXT"));
    }
}

TEST(Gst03Return, PayableOrClaimablePerColumn)
{
    const GroupTable g = ComputeGroups({row("SR", 1, 1000, 60), row("TX", 2, 3000, 180), row("AJS", 3, 0, 10),
                                        row("AJP", 3, 0, 10)});
    const Amounts payable = {60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Amounts claimable = {0, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120};
    EXPECT_EQ(g[4], payable);
    EXPECT_EQ(g[5], claimable);
}

TEST(Gst03Return, RecoveryRates)
{
    // taxable 95,200.00: exempt 5,000.00 is a 4.99% share within the monthly
    // limit (full recovery); 5,000.01 is over the limit.
    struct Case {
        double exempt;
        double rate;
        double share;
    };
    for (const Case& c : {Case{5000.00, 100, 4.99}, Case{5000.01, 95.01, 4.99}, Case{0, 100, 0}}) {
        const Recovery r = RecoveryRates({row("SR", 1, 95200.00, 0), row("ES", 1, c.exempt, 0)}, QDate(2017, 1, 1),
                                         QDate(2017, 1, 31), {7.00});
        EXPECT_DOUBLE_EQ(r.rate[0], c.rate) << c.exempt;
        EXPECT_DOUBLE_EQ(r.exemptShare[0], c.share) << c.exempt;
        EXPECT_DOUBLE_EQ(r.txn43, c.rate == 100 ? 7.00 : 0.00) << c.exempt;
    }

    // November to January counts three months: the whole-period limit is
    // 15,000 and a fourth column is never computed. Only the full-recovery
    // months add their TX-N43 tax; the whole period adds nothing.
    EXPECT_EQ(PeriodMonths(QDate(2016, 11, 1), QDate(2017, 1, 31)), 3);
    const Recovery r = RecoveryRates(
        {row("SR", 1, 100000, 0), row("SR", 2, 20000, 0), row("ES", 1, 5500, 0), row("SR", 4, 100, 0)},
        QDate(2016, 11, 1), QDate(2017, 1, 31), {1, 2, 3, 4});
    const Amounts rates = {94.79, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100};
    const Amounts shares = {5.21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4.38};
    EXPECT_EQ(r.rate, rates);
    EXPECT_EQ(r.exemptShare, shares);
    EXPECT_DOUBLE_EQ(r.txn43, 2);
}

TEST(Gst03Return, IndustryRowsFillWithTheDefaultCode)
{
    const QList<IndustryRow> rows = ArrangeOutputTax({{"46100", 0}, {"47190", 12.5}, {"others", 3}}, "46100");
    const QStringList codes = {"47190", "46100", "00000", "00000", "00000", "others"};
    ASSERT_EQ(rows.size(), codes.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].indcode, codes[i]) << i;
    EXPECT_DOUBLE_EQ(rows[5].amt, 3);
    // The default code already among the five is not added twice.
    EXPECT_EQ(ArrangeOutputTax({{"46100", 5}}, "46100")[1].indcode, "00000");
}

TEST(Gst03Return, TitlesAndMonthLabels)
{
    EXPECT_EQ(ReturnTitle(QDate(2016, 11, 1), QDate(2017, 1, 31)),
              "GST-03 Tax Return For The Taxable Period From 01/11/2016 To 31/01/2017");
    const QStringList labels = MonthLabels(QDate(2016, 11, 15));
    ASSERT_EQ(labels.size(), 12);
    EXPECT_EQ(labels.first(), "Nov/16");
    EXPECT_EQ(labels[2], "Jan/17");
    EXPECT_EQ(labels.last(), "Oct/17");
}

TEST(Gst03Return, TapFileReplacesAnOldOneOrFailsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile old(QDir(dir.path()).filePath("TP170430.TXT"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older return\r\n");
    old.close();
    ASSERT_TRUE(WriteTapFile(dir.path(), "TP170430.TXT", "1.00|00000|2.00"));
    EXPECT_EQ(written(dir.path(), "TP170430.TXT"), QByteArray("1.00||2.00"));

    EXPECT_FALSE(WriteTapFile(QDir(dir.path()).filePath("missing/folder"), "TP170430.TXT", "1.00"));
    // A folder path that is a file, and a file name taken by a folder.
    EXPECT_FALSE(WriteTapFile(QDir(dir.path()).filePath("TP170430.TXT"), "TP170430.TXT", "1.00"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("TP170531.TXT"));
    EXPECT_FALSE(WriteTapFile(dir.path(), "TP170531.TXT", "1.00"));
    EXPECT_EQ(written(dir.path(), "TP170430.TXT"), QByteArray("1.00||2.00"));
    // A link planted under the name: refused, what it points at kept.
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath("victim");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("kept");
    v.close();
    ASSERT_TRUE(QFile::link(victim, QDir(dir.path()).filePath("TP170630.TXT")));
    EXPECT_FALSE(WriteTapFile(dir.path(), "TP170630.TXT", "1.00"));
    EXPECT_EQ(written(outside.path(), "victim"), QByteArray("kept"));
}
