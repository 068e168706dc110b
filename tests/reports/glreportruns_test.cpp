// The group report, general ledger, GL balances by group and the list of
// non-normal GST selections, run from the criteria dialog and read back
// from the text of their output.

#include "reports/forms/frmrepdlgr.h"
#include "tests/reports/reportfixture.h"

#include "platform/ui/widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the general ledger, group, GL-balance and non-normal GST report runs. It builds
// three group accounts and their members, plus a Suspense account in no group. Its postings fall
// on both sides of 1 January 2024 and 31 January 2024, so the tests can tell brought-forward
// amounts from period movement and later postings.
class GlReportRuns : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Fills the five scratch-name slots ScratchName1+3 to ScratchName1+7 with distinct file
        // names; i=3 gives nc0013.dat and i=7 gives nc0017.dat.
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        // The fiscal year starts in January 2024, so every 2023 posting below lies before the year
        // and before every period the tests ask for.
        sql("update prefer set fiscalmonth1=1, currentyear=2024");
        // Group accounts are inserted before their members, because account() resolves a member's
        // group by looking up the group's code at insert time.
        account("G100", "Current Assets", "BS", "", "");
        account("G300", "Equity", "BS", "", "");
        account("G500", "Income", "BS", "", "");
        account("1000", "Bank", "BS", "CA", "G100");
        account("1500", "Motor Vehicle", "BS", "FA", "G100");
        account("1510", "Acc. Depn. Motor Vehicle", "BS", "AD", "G100");
        // Retained earnings sits in its own group, G300; the group report puts the earlier years'
        // profit on this account.
        account("3000", "Retained Earnings", "RE", "RE", "G300");
        account("5000", "Sales", "PL", "IN", "G500");
        // Suspense has no group; the group report leaves it out, while the general ledger still
        // lists it.
        account("6000", "Suspense", "BS", "CL", "");
        // Last year's sale of 500 reaches the 2024 reports only as a brought-forward amount.
        post("5000", "2023-06-30", "S1", 0, 500);
        post("1000", "2023-06-30", "S1", 500, 0);
        post("5000", "2024-02-01", "S2", 0, 800);
        post("1000", "2024-02-01", "S2", 800, 0);
        // Motor Vehicle has only this 2023 posting, so its 9,000.00 appears only as brought
        // forward.
        post("1500", "2023-01-10", "P1", 9000, 0);
        // Dated after 31 January, so the as-at-31/01/2024 balances test does not show 1510.
        post("1510", "2024-02-28", "D1", 0, 150);
        // Rows in the period that net to zero, nothing before.
        post("6000", "2024-02-05", "J1", 40, 0);
        post("6000", "2024-02-06", "J2", 0, 40);
    }
    void account(const char* code, const char* name, const char* type, const char* category, const char* group)
    {
        // The group's record number comes from a subquery on the group code; when no account has
        // that code, the subquery is null and coalesce stores 0.
        sql("insert into glac (glcode, glname, gltype, fincategory, grprecno) values (:c, :n, :t, :f, "
            "coalesce((select record from glac where glcode=:g), 0))",
            {{"c", code}, {"n", name}, {"t", type}, {"f", category}, {"g", group}});
    }
    void post(const char* code, const char* date, const char* tranno, double debit, double credit)
    {
        // desc is quoted because it is an SQL keyword; each posting gets the same description and
        // short description.
        sql("insert into gledger (glrecno, trandate, tranno, addref, \"desc\", sdesc, debit, credit) values "
            "((select record from glac where glcode=:c), :d, :t, '', 'Posting', 'Posting', :dr, :cr)",
            {{"c", code}, {"d", date}, {"t", tranno}, {"dr", debit}, {"cr", credit}});
    }
    std::unique_ptr<TfrmRepdlgr> open(int tag)
    {
        // The tag selects which report the criteria dialog runs; the caller owns the returned
        // dialog and closes it with reject().
        auto f = std::make_unique<TfrmRepdlgr>(tag);
        f->show();
        // Pending events are handled before the caller starts setting the dialog's controls.
        QApplication::processEvents();
        return f;
    }
    QStringList column(const QString& element) const
    {
        QStringList out;
        // Each output line holds '|'-separated fields: field 2 names the printed element and
        // fields 6 to the end are its text, so any '|' inside the text is kept.
        for (const QString& l : lastText_.split('\n'))
            if (l.section('|', 2, 2) == element) out << l.section('|', 6);
        return out;
    }
    // Elements printed one after the other, joined by spaces, one string per row of the first.
    QStringList rows(const QStringList& elements) const
    {
        QStringList out;
        QString current;
        // The first element in the list starts a new row and every other listed element is
        // appended to it with a space; for example, dbtTranno "S2" followed by dbtDcamt "800.00"
        // gives "S2 800.00".
        for (const QString& l : lastText_.split('\n')) {
            const QString e = l.section('|', 2, 2);
            const qsizetype at = elements.indexOf(e);
            if (at < 0) continue;
            if (at == 0) {
                if (!current.isEmpty()) out << current;
                current = l.section('|', 6);
            } else {
                current += QLatin1Char(' ') + l.section('|', 6);
            }
        }
        // The last row has no following first element to flush it, so it is added here.
        if (!current.isEmpty()) out << current;
        return out;
    }
};

}  // namespace

TEST_F(GlReportRuns, GeneralLedgerBroughtForwardTypeFilterAndKeptAccounts)
{
    struct Case {
        int filter;  // index in the Filter By list
        QStringList accounts;
        const char* str2;
    };
    const Case cases[] = {
        // The zero-net account with rows in the period stays; the group
        // accounts without postings do not appear.
        {0, {"1000", "1500", "1510", "5000", "6000"}, "And Dates From 01/01/2024 To 31/03/2024"},
        {2, {"5000"}, "And Dates From 01/01/2024 To 31/03/2024 And Filtered By GL Type Of PL"},
        // Fixed assets filter by category, whatever the account's type.
        {6, {"1500", "1510"}, "And Dates From 01/01/2024 To 31/03/2024 And Filtered By GL Categories Of FA and AD"},
    };
    // Each case opens a new dialog and rejects it afterwards, so no case sees the controls left by
    // the one before.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.str2);
        auto f = open(4001015);
        // Changes only the Filter By index; the code range stays at its defaults.
        f->cboGltype->setCurrentIndex(k.filter);
        f->datStarting->setDate(QDate(2024, 1, 1));
        f->datEnding->setDate(QDate(2024, 3, 31));
        f->cmdOKClick();
        EXPECT_EQ(column("dbtGGlcode"), k.accounts);
        EXPECT_EQ(column("dbtStr2").value(0), QString::fromLatin1(k.str2));
        f->reject();
    }
    // Code range 1000 to 1500: 1510 sorts above 1500, so it is outside the range even though it
    // shares group G100.
    auto f = open(4001015);
    f->edtStarting->setText("1000");
    f->edtEnding->setText("1500");
    f->datStarting->setDate(QDate(2024, 1, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    // With this box checked, the subtitle ends in "(With Full Descriptions)", as the expectation
    // below shows.
    f->chkUnpaid->setChecked(true);
    f->cmdOKClick();
    // Brought forward first, then the period's rows.
    EXPECT_EQ(rows({"dbtTranno", "dbtDcamt"}), QStringList({"*B/F* 500.00", "S2 800.00", "*B/F* 9,000.00"}));
    EXPECT_EQ(column("dbtTitle").value(0), "General Ledger From Codes 1000 To 1500");
    EXPECT_EQ(column("dbtStr2").value(0), "And Dates From 01/01/2024 To 31/03/2024 (With Full Descriptions)");
}

TEST_F(GlReportRuns, GeneralLedgerLeavesOutAccountWithOnlyZeroBroughtForward)
{
    // These two rows net 25 - 25 = 0 before the period, and J1 and J2 are deleted, so 6000 has no
    // row in the period.
    post("6000", "2023-05-01", "Z1", 25, 0);
    post("6000", "2023-05-02", "Z2", 0, 25);
    sql("delete from gledger where tranno in ('J1', 'J2')");
    auto f = open(4001015);
    f->edtStarting->setText("6000");
    f->datStarting->setDate(QDate(2024, 1, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    EXPECT_TRUE(column("dbtGGlcode").isEmpty());
}

TEST_F(GlReportRuns, GroupReportCarriesEarlierProfitToRetainedEarningsGroup)
{
    auto f = open(4001012);
    // As at 31/03/2024. 1000 has 500 + 800 = 1,300.00. 2023's sales profit of 500 is shown as
    // -500.00 on 3000, and 5000 keeps only February's -800.00 credit.
    f->datStarting->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    // Sales holds only this year's movement; last year's profit sits on
    // retained earnings in its own group; the ungrouped account is left out.
    EXPECT_EQ(rows({"dbtGlcode", "dbtBal"}),
              QStringList({"1000 1,300.00", "1500 9,000.00", "1510 -150.00", "3000 -500.00", "5000 -800.00"}));
    EXPECT_EQ(column("dbtGGrpcode"), QStringList({"G100", "G300", "G500"}));
    EXPECT_EQ(column("dbtTitle").value(0), "Group Report For Codes Beginning To End As At 31/03/2024 (First Fiscal Date: 01/01/2024)");
}

TEST_F(GlReportRuns, GlBalancesOfOneGroupAsAtADate)
{
    auto f = open(4001080);
    f->edtStarting->setText("G100");
    f->datStarting->setDate(QDate(2024, 1, 31));
    f->cmdOKClick();
    // 1510's only posting is later; the range is the one group.
    EXPECT_EQ(rows({"dbtGlcode", "dbtNbalance"}), QStringList({"1000 500.00", "1500 9,000.00"}));
    EXPECT_EQ(column("dbtTitle").value(0), "For Group Codes G100 To G100 And Date As At 31/01/2024");
}

TEST_F(GlReportRuns, NonNormalGstLinesByKindThenDate)
{
    // Inserts a transaction header with the given record number, and one line on Suspense with the
    // debit given and a zero credit. The named non-normal GST flag column is set true on that
    // line.
    const auto tran = [this](int rec, const char* no, const char* date, const char* flag, double debit) {
        sql("insert into gltran (record, tranno, trandate, batchrecno) values (:r, :n, :d, 1)", {{"r", rec}, {"n", no}, {"d", date}});
        sql(QStringLiteral("insert into gltran2 (gltranrecno, glrecno, debit, credit, taxdebit, %1) values (:r, "
                           "(select record from glac where glcode='6000'), :a, 0, 0, True)")
                .arg(QString::fromLatin1(flag)),
            {{"r", rec}, {"a", debit}});
    };
    tran(1, "JV1", "2024-03-10", "cga", 100);
    tran(2, "JV2", "2024-03-02", "mt6", 30);
    tran(3, "JV3", "2024-03-01", "cga", 70);
    tran(4, "JV4", "2024-03-04", "cga", 0);      // nothing debited or credited
    tran(5, "JV5", "2024-04-01", "bdrlf", 10);  // after the period
    auto f = open(4001210);
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    // One heading for each kind that has rows in the period. JV5's flag is after 31 March and JV4
    // moves nothing, so neither adds a heading.
    EXPECT_EQ(column("dbtGNondesc"), QStringList({"6 MONTH ADJUSTMENT", "CAPITAL GOODS"}));
    // The mt6 row comes first here; within capital goods, JV3 (1 March) comes before JV1 (10
    // March) although JV3 was inserted later.
    EXPECT_EQ(rows({"dbtTranno", "dbtDebit"}), QStringList({"JV2 30.00", "JV3 70.00", "JV1 100.00"}));
    EXPECT_EQ(column("dbtTitle").value(0), "GL Transactions List For Non-Normal GST Selections From 01/03/2024 To 31/03/2024");
}
