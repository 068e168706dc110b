// The warranty list and the expense claims analyses by expense and by
// date, run from the criteria dialog and read back from their output.

#include "reports/forms/frmrepdlgr.h"
#include "tests/reports/reportfixture.h"

#include "platform/ui/widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the expense claims analyses and the warranty list through the report criteria dialog and
// checks the text the report leaves in lastText_. SetUp seeds two expense accounts, two employees,
// two claims with lines in March and April, and two warranties: one bought in March, one ending in
// March. run opens the dialog for a report tag, fills the code range only where the dialog shows
// it, fixes the dates to March 2024 and presses OK. column then picks the printed values of one
// report element from that output.
class ClaimReports : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Sets scratch slots 3 to 7 to file names from nc0013.dat to nc0017.dat; for i = 3 the
        // argument is 13.
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        sql("insert into glac (glcode, glname, gltype) values ('7100', 'Travelling', 'PL')");
        sql("insert into glac (glcode, glname, gltype) values ('7200', 'Entertainment', 'PL')");
        sql("insert into employee (eno, ename) values ('E01', 'Aminah')");
        sql("insert into employee (eno, ename) values ('E02', 'Bala')");
        claim(1, "EC01", "E01", {{"7100", "2024-03-04", 40}, {"7200", "2024-03-06", 25}});
        claim(2, "EC02", "E02", {{"7100", "2024-03-02", 60}, {"7100", "2024-04-02", 99}});
        // Warranties: purchased in March ending next year, purchased last year ending in March.
        warranty("W001", "2024-03-10", "2025-03-09");
        warranty("W002", "2023-03-15", "2024-03-14");
    }
    struct Line {
        const char* gl;
        const char* date;
        double amt;
    };
    // Every claim header is dated 1 March, so the April line is excluded by its own line date.
    void claim(int rec, const char* no, const char* eno, std::vector<Line> lines)
    {
        sql("insert into exclaim (record, emprecno, tranno, trandate) values (:r, (select record from employee where eno=:e), :n, '2024-03-01')",
            {{"r", rec}, {"e", eno}, {"n", no}});
        for (const Line& l : lines)
            sql("insert into exclaim2 (exrecno, glrecno, trandate, amt) values (:r, (select record from glac where glcode=:g), :d, :a)",
                {{"r", rec}, {"g", l.gl}, {"d", l.date}, {"a", l.amt}});
    }
    void warranty(const char* wno, const char* pdate, const char* enddate)
    {
        // All warranties share one customer, stock item and serial number; only the number and the
        // dates differ.
        sql("insert into warranty (wno, pdate, enddate, arprecno, stkrecno, serialno) values (:w, :p, :e, "
            "(select record from ardata where arpcode='ABC'), (select record from stokdat where code='PEN'), 'SN1')",
            {{"w", wno}, {"p", pdate}, {"e", enddate}});
    }
    std::unique_ptr<TfrmRepdlgr> run(int tag, const char* start, const char* end, bool zero = false)
    {
        auto f = std::make_unique<TfrmRepdlgr>(tag);
        f->show();
        QApplication::processEvents();
        // Only the code edits the dialog shows for this tag are filled.
        if (f->edtStarting->isVisibleTo(f.get())) f->edtStarting->setText(start);
        if (f->edtEnding->isVisibleTo(f.get())) f->edtEnding->setText(end);
        // For the warranty list, the zero check box picks purchase dates over expiry dates, as the
        // cases below show.
        f->chkZero->setChecked(zero);
        f->datStarting->setDate(QDate(2024, 3, 1));
        f->datEnding->setDate(QDate(2024, 3, 31));
        f->cmdOKClick();
        return f;
    }
    // Output lines are split on '|': field 2 names the element and field 6 to the end is its text,
    // so matches are collected in print order.
    QStringList column(const QString& element) const
    {
        QStringList out;
        for (const QString& l : lastText_.split('\n'))
            if (l.section('|', 2, 2) == element) out << l.section('|', 6);
        return out;
    }
};

}  // namespace

TEST_F(ClaimReports, ExpenseAnalysisByExpenseSelectsGlCodes)
{
    // Only 7100 lines dated in March remain: Aminah's 40 and Bala's 60; the 99 of 2 April and the
    // 7200 line are dropped.
    auto f = run(4001072, "7100", "7100");
    // Grouped by the account; within it by employee, then date; April is out.
    EXPECT_EQ(column("dbtGCol1"), QStringList({"Travelling"}));
    EXPECT_EQ(column("dbtCol3"), QStringList({"Aminah", "Bala"}));
    EXPECT_EQ(column("dbtAmt"), QStringList({"40.00", "60.00"}));
    EXPECT_EQ(column("dbtTitle").value(0), "Expense Claims Analysis Report For Expenses 7100 To 7100 And Incurred Dates From 01/03/2024 To 31/03/2024");
}

TEST_F(ClaimReports, ExpenseAnalysisByDateTakesEveryLineInDateOrder)
{
    // Empty code ranges keep every expense, listed by date: 2, 4 and 6 March.
    auto f = run(4001074, "", "");
    EXPECT_EQ(column("dbtTranno"), QStringList({"EC02", "EC01", "EC01"}));
    EXPECT_EQ(column("dbtAmt"), QStringList({"60.00", "40.00", "25.00"}));
    EXPECT_EQ(column("dbtTitle").value(0), "Expense Claims Analysis Report For Incurred Dates From 01/03/2024 To 31/03/2024");
}

TEST_F(ClaimReports, WarrantyListByPurchaseOrExpiryDate)
{
    struct Case {
        bool purchase;
        QStringList wnos;
        const char* title;
    };
    const Case cases[] = {
        {true, {"W001"}, "Warranty List For Warranty Numbers Beginning To End And Purchase Dates From 01/03/2024 To 31/03/2024"},
        {false, {"W002"}, "Warranty List For Warranty Numbers Beginning To End And Expiry Dates From 01/03/2024 To 31/03/2024"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        // W001 was bought on 10 March 2024 and W002 ends on 14 March 2024, so each date basis
        // selects exactly one.
        auto f = run(4001060, "", "", k.purchase);
        EXPECT_EQ(column("dbtWno"), k.wnos);
        EXPECT_EQ(column("dbtTitle").value(0), QString::fromLatin1(k.title));
    }
}
