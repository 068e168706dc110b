// The trend analysis run from the criteria dialog prints through the report
// container's trend report: one chart per account from its group header,
// with the period total beside the account.

#include "app/forms/registerappforms.h"
#include "app/repcon.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "platform/report/trendreport.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmrepdlgr.h"
#include "tests/app/appfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Drives the trend analysis end to end: SetUp builds a company with four accounts and their ledger
// postings, then installs a previewer that prints each report to a text device and keeps its
// lines. run fills criteria dialog 4001017 and presses OK; items then picks one element's texts
// out of those kept lines, and months builds the expected chart text. Each test calls run and
// checks the accounts, totals, charts, titles or output file that result.
class TrendRun : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_FALSE(start().terminate);
        InstallAppFormHooks();
        // QFile::copy does not overwrite, so this assert also fails if a template is already in
        // DataDir.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/repTrend.rtm"), DataDir + QStringLiteral("/repTrend.rtm")));
        // Gives the eight scratch slots the names nc0021.dat to nc0028.dat.
        for (int i = 0; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 21);
        ProgramDate = QDate(2025, 3, 31);
        exec(QStringLiteral("update prefer set entrydate1='2000-01-01', entrydate2='2099-12-31', key4rep=0"));
        account("1000", "Bank", "BS", "CA");
        account("1500", "Equipment", "BS", "FA");
        account("1510", "Equipment Depn.", "BS", "AD");
        account("4000", "Sales", "PL", "IN");
        post("4000", "2023-03-31", 0, 100.40);  // before April 2023: the opening column
        post("4000", "2025-03-10", 0, 300.00);
        post("1000", "2023-03-31", 100.40, 0);
        post("1000", "2024-06-15", 250.60, 0);
        post("1500", "2024-01-05", 1200.00, 0);
        post("1510", "2024-12-31", 0, 100.00);
        post("1000", "2025-03-16", 999.00, 0);  // after the as-at date
        // Screen output lands here: previews_ counts runs that reached the screen, which the PDF
        // test expects to stay zero.
        report::setPreviewer([this](report::Report& r) {
            ++previews_;
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report::TextDevice device(out);
            r.printTo(device);
            lines_ = QString::fromUtf8(out.data()).split(QLatin1Char('\n'));
        });
    }
    void TearDown() override
    {
        report::setPreviewer(nullptr);
        report::setTrendReport({});
        ui::setAccessCheck({});
        LookupDialogHook = nullptr;
        AppFixture::TearDown();
    }
    void account(const char* code, const char* name, const char* type, const char* category)
    {
        exec(QStringLiteral("insert into glac (glcode, glname, gltype, fincategory) values (:c, :n, :t, :f)"),
             {{"c", code}, {"n", name}, {"t", type}, {"f", category}});
    }
    void post(const char* code, const char* date, double debit, double credit)
    {
        exec(QStringLiteral("insert into gledger (glrecno, trandate, debit, credit) values "
                            "((select record from glac where glcode=:c), :d, :dr, :cr)"),
             {{"c", code}, {"d", date}, {"dr", debit}, {"cr", credit}});
    }
    // Runs the trend as at 15/03/2025 to the screen with the filter item.
    // With a file name, to that file.
    void run(int filter, bool consolidated = false, const QString& file = QString())
    {
        TfrmRepdlgr f(4001017);
        f.show();
        QApplication::processEvents();
        f.datStarting->setDate(QDate(2025, 3, 15));
        f.cboGltype->setCurrentIndex(filter);
        f.chkZero->setChecked(consolidated);
        f.rdbScreen->setChecked(file.isEmpty());
        f.rdbFile->setChecked(!file.isEmpty());
        if (!file.isEmpty()) f.edtFilename->setText(file);
        // Cleared first so that a run that prints nothing, as the filter with no accounts does,
        // cannot be judged on an earlier run's lines.
        lines_.clear();
        f.cmdOKClick();
        // Closes the dialog so that the next run starts from a fresh one.
        f.reject();
    }
    // The texts of one kind of item ("text", "chart"), in print order.
    QStringList items(const QString& element) const
    {
        QStringList out;
        // Each printed line is '|'-separated: field 2 names the element, and the text runs from
        // field 6 to the end, so a '|' inside the text is kept.
        for (const QString& l : lines_)
            if (l.section(QLatin1Char('|'), 2, 2) == element) out << l.section(QLatin1Char('|'), 6);
        return out;
    }
    int previews_ = 0;
    QStringList lines_;
};

QString months(const QString& first, const QString& last)
{
    // OB, then the 24 months; all zero but the first and last given.
    QStringList p{first};
    const QDate m1(2023, 4, 1);
    // Adds the 23 months Apr '23 to Feb '25 at zero; with the last given (Mar '25) that makes 24.
    for (int n = 0; n < 23; ++n) p << m1.addMonths(n).toString("MMM ''yy") + "=0";
    p << last;
    return "Series1 #ff0000 Fiscal Periods/Amounts: " + p.join("; ");
}

}  // namespace

TEST_F(TrendRun, PrintsEachAccountsChartAndTotalThroughTheContainer)
{
    run(0);
    ASSERT_EQ(previews_, 1) << prompter_.messages().join("/").toStdString();
    EXPECT_EQ(items("dbtGlcode"), QStringList({"1000", "1500", "1510", "4000"}));
    // Account 1000 sums 100.40 + 250.60 = 351.00; its 999.00 on 16/03/2025 falls after the as-at
    // date and is left out. Account 4000 sums 100.40 + 300.00 = 400.40.
    EXPECT_EQ(items("varTotals"), QStringList({"Total For Period: 351.00", "Total For Period: 1,200.00",
                                               "Total For Period: 100.00", "Total For Period: 400.40"}));
    const QStringList charts = items("ppTchart");
    ASSERT_EQ(charts.size(), 4);
    // Income charts positive; the opening column holds March 2023.
    EXPECT_EQ(charts[3], months("OB=100", "Mar '25=300"));
    EXPECT_TRUE(charts[0].contains("Jun '24=251")) << charts[0].toStdString();
    EXPECT_TRUE(charts[2].contains("Dec '24=100")) << "accumulated depreciation charts positive";
    // Two accounts a page, each page headed.
    EXPECT_EQ(items("sysPage"), QStringList({"1", "2"}));
    EXPECT_EQ(items("dbtStr1").value(0), "Individual Trend Analysis Report From GL Code Beginning To End As At 15/03/2025");
    EXPECT_EQ(items("lblTitle").value(0), "Trend Analysis Report");
    EXPECT_EQ(frmRepcon->ppReport2.deviceType(), "Screen");

    // Consolidated, all accounts print as one COMBINED group.
    run(0, true);
    EXPECT_EQ(items("dbtGlcode"), QStringList({"COMBINED"}));
    // Debits less credits across all accounts: 351.00 + 1,200.00 - 100.00 - 400.40 = 1,050.60.
    EXPECT_EQ(items("varTotals"), QStringList({"Total For Period: 1,050.60"}));
}

TEST_F(TrendRun, TheGlTypeFilterChoosesTheAccountsAndEndsTheTitle)
{
    struct Case {
        int item;
        QStringList codes;
        QString titleEnd;
    };
    const Case cases[] = {
        {0, {"1000", "1500", "1510", "4000"}, "15/03/2025"},
        {1, {"1000", "1500", "1510"}, " And Filtered By GL Type Of BS"},
        {2, {"4000"}, " And Filtered By GL Type Of PL"},
        {6, {"1500", "1510"}, " And Filtered By GL Categories Of FA and AD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        run(c.item);
        EXPECT_EQ(items("dbtGlcode"), c.codes);
        const QString title = items("dbtStr1").value(0);
        EXPECT_TRUE(title.endsWith(c.titleEnd)) << title.toStdString();
    }
    // A type no account has: nothing to print.
    prompter_.clear();
    run(3);
    // Item 3 matches none of the four accounts, so no report is printed and only this message is
    // shown.
    EXPECT_EQ(prompter_.messages(), QStringList{"No data available within criteria selected"});
}

TEST_F(TrendRun, WritesTheChartsToAPdfFile)
{
    // Kept in the build folder for looking at.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/TREND.PDF");
    // Removed first so that a file left by an earlier run cannot pass the checks below.
    QFile::remove(file);
    run(0, false, file);
    EXPECT_EQ(previews_, 0);
    EXPECT_EQ(frmRepcon->ppReport2.deviceType(), "PDFFile");
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << prompter_.messages().join("/").toStdString();
    // Checks only that the file starts with the PDF signature, not what the charts hold.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}
