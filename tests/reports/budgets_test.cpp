// Budgets: the fills, the reference figures and the save.

#include "reports/budgets.h"
#include "platform/db/error.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests the monthly budget fills, the reading of reference figures and of a stored budget, the
// save that checks for changes made elsewhere, and the budget window that ties them together. The
// fills are pure and are checked as values. The database tests insert glac rows through
// CompanyFixture's sql helper and read columns back with scalar. Every save is preceded by
// ReadBudget, because SaveBudget takes both the new months and the months as they were read, and
// compares the stored months against that read copy. The window test drives the form's exit
// handlers and buttons directly, then reads back text, tooltips and enabled state.
std::vector<double> first(const BudgetMonths& m, size_t n)
{
    return std::vector<double>(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n));
}

// Adds no members of its own; sql, scalar, native and prompter_ all come from CompanyFixture.
class Budgets : public CompanyFixture {};

}  // namespace

TEST(BudgetFills, FromAStartAndFromReferenceFigures)
{
    // Growth compounds by the rate in percent: 1000 grows by 10% to 1100, then 1210, then 1331.
    EXPECT_EQ(first(BudgetGrowth(1000, 10), 4), (std::vector<double>{1000.00, 1100.00, 1210.00, 1331.00}));
    // Each month is rounded before the next grows from it.
    EXPECT_EQ(first(BudgetGrowth(100, 3.3), 3), (std::vector<double>{100.00, 103.30, 106.71}));
    // Increment adds the amount each month instead of compounding: 1000, 1010, 1020.
    EXPECT_EQ(first(BudgetIncrement(1000, 10), 3), (std::vector<double>{1000, 1010, 1020}));
    // A negative rate shrinks each month: -50% halves 1000 to 500, then 250.
    EXPECT_EQ(first(BudgetGrowth(1000, -50), 3), (std::vector<double>{1000, 500, 250}));
    // Index 23 is the last month, stored in glb24.
    EXPECT_EQ(BudgetConstant(7.5)[23], 7.5);
    BudgetMonths ref{};
    ref[0] = 100;
    ref[1] = 33.33;
    // The shown fill copies the reference months unchanged.
    EXPECT_EQ(first(BudgetShown(ref), 2), (std::vector<double>{100, 33.33}));
    // 0.5 is added to every reference month, so month three, empty in ref, becomes 0.5.
    EXPECT_EQ(first(BudgetRefIncrement(ref, 0.5), 3), (std::vector<double>{100.5, 33.83, 0.5}));
    // 33.33 grown by 10% is 36.663, which is kept as 36.66.
    EXPECT_EQ(first(BudgetRefGrowth(ref, 10), 2), (std::vector<double>{110, 36.66}));
    // The reference source cycles cy, ly, bg, then back to cy.
    EXPECT_EQ(NextBudgetSource("cy"), "ly");
    EXPECT_EQ(NextBudgetSource("ly"), "bg");
    EXPECT_EQ(NextBudgetSource("bg"), "cy");
    struct Case {
        const char* text;
        bool ok;
    };
    // An empty text counts as valid; a thousands separator, an inner minus, letters or a second
    // decimal point are refused.
    for (const Case& k : {Case{"", true}, Case{"12.50", true}, Case{"-3", true}, Case{"1,000", false}, Case{"1-2", false},
                          Case{"abc", false}, Case{"1.2.3", false}})
        EXPECT_EQ(CheckBudgetAmount(k.text).isEmpty(), k.ok) << k.text;
    EXPECT_EQ(CheckBudgetAmount("x"), "Field contains non-numeric values");
}

TEST_F(Budgets, ReferenceSourcesAndSave)
{
    // Each source has its own value in the one row, so every read shows which column it came from:
    // cy reads glcurr, ly reads glast and bg reads glb.
    sql("insert into glac (glcode, glname, glcurr1, glast1, glb1, glb24) values ('5000', 'Sales', 11, 22, 33, 44)");
    BudgetMonths f{};
    ASSERT_TRUE(ReadBudgetReference("5000", "cy", f));
    EXPECT_EQ(f[0], 11);
    ASSERT_TRUE(ReadBudgetReference("5000", "ly", f));
    EXPECT_EQ(f[0], 22);
    ASSERT_TRUE(ReadBudgetReference("5000", "bg", f));
    EXPECT_EQ(f[0], 33);
    EXPECT_EQ(f[23], 44);
    // An unknown account code returns false.
    EXPECT_FALSE(ReadBudgetReference("NOPE", "cy", f));
    int record = 0;
    QString name;
    BudgetMonths m{};
    // Fills record, name and m; m becomes the baseline that SaveBudget later compares against.
    ASSERT_TRUE(ReadBudget("5000", record, name, m));
    EXPECT_EQ(name, "Sales");
    // 1331 is month four of 10% growth from 1000, so glb4 shows that the months were written in
    // order.
    SaveBudget(record, "5000", BudgetGrowth(1000, 10), m);
    EXPECT_DOUBLE_EQ(scalar("select glb4 from glac where glcode='5000'").toDouble(), 1331.0);
    EXPECT_DOUBLE_EQ(scalar("select glb24 from glac where glcode='5000'").toDouble(), BudgetGrowth(1000, 10)[23]);

    // Saved beside another workstation: a month it changed meanwhile stays
    // when this window left it alone; one changed on both refuses the save.
    ASSERT_TRUE(ReadBudget("5000", record, name, m));
    // Only month one is edited here, while month two is changed in the database after the read.
    BudgetMonths mine = m;
    mine[0] = 7;
    sql("update glac set glb2=55 where glcode='5000'");
    // Month two differs from the baseline only in the database, so the save keeps 55 and does not
    // write back the old value.
    SaveBudget(record, "5000", mine, m);
    EXPECT_DOUBLE_EQ(scalar("select glb1 from glac where glcode='5000'").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(scalar("select glb2 from glac where glcode='5000'").toDouble(), 55.0);
    ASSERT_TRUE(ReadBudget("5000", record, name, m));
    mine = m;
    mine[0] = 8;
    // Month one has now changed both here (8) and in the database (9) since the read.
    sql("update glac set glb1=9 where glcode='5000'");
    try {
        SaveBudget(record, "5000", mine, m);
        ADD_FAILURE() << "saved over the other workstation's month";
    } catch (const db::Error& e) {
        // The refusal comes as ErrRecordChanged and writes nothing, so glb1 still holds 9.
        EXPECT_EQ(e.code(), db::ErrRecordChanged);
    }
    EXPECT_DOUBLE_EQ(scalar("select glb1 from glac where glcode='5000'").toDouble(), 9.0);
    // Rereads so the baseline matches the stored budget; the next failure then comes only from the
    // trigger.
    ASSERT_TRUE(ReadBudget("5000", record, name, m));

    // A failed save leaves the stored budget as it was.
    native("create trigger nosave before update on glac begin select raise(abort, 'locked'); end");
    // The trigger aborts every update on glac; glb4 still holding 1331 shows that no month was
    // written.
    EXPECT_ANY_THROW(SaveBudget(record, "5000", BudgetConstant(1), m));
    EXPECT_DOUBLE_EQ(scalar("select glb4 from glac where glcode='5000'").toDouble(), 1331.0);
}

#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmbudget.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

TEST_F(Budgets, WindowFillsSwitchesAndSaves)
{
    // The prefer row supplies the fiscal month and current year shown in the tab title. It is
    // inserted only when the fixture left the table empty.
    if (scalar("select count(*) from prefer").toInt() == 0) sql("insert into prefer (gstrate) values (6)");
    sql("update prefer set fiscalmonth1=1, currentyear=2024");
    sql("insert into glac (glcode, glname, glb1) values ('5000', 'Sales', 5)");
    sql("insert into glac (glcode, glname, glcurr1, glast1, glb1) values ('6000', 'Purchases', 11, 22, 33)");
    TfrmBudget form;
    form.show();
    EXPECT_EQ(form.findChild<QTabWidget*>()->tabText(0), "First Fiscal: 1, Current Year: 2024");
    // Before any account is chosen, the constant button and the source switch are disabled.
    EXPECT_FALSE(form.cmdConst()->isEnabled());
    EXPECT_FALSE(form.cmdSwitch()->isEnabled());
    // An unknown code is marked with a tooltip and keeps save disabled.
    form.edtGlcode()->setText("NOPE");
    form.glcodeExit();
    EXPECT_EQ(form.edtGlcode()->toolTip(), "Code is not valid");
    EXPECT_FALSE(form.cmdSave()->isEnabled());
    form.edtGlcode()->setText("5000");
    form.glcodeExit();
    EXPECT_EQ(form.lblGlname()->text(), "Sales");
    EXPECT_EQ(form.month(1)->text(), "5.00");
    // The window accepts a thousands separator in the start amount, unlike CheckBudgetAmount, and
    // shows months with separators and two decimals.
    form.edtStart()->setText("1,000");
    form.edtVar()->setText("10");
    form.cmdGrowth()->click();
    QStringList shown;
    for (int n = 1; n <= 4; ++n) shown << form.month(n)->text();
    EXPECT_EQ(shown, QStringList({"1,000.00", "1,100.00", "1,210.00", "1,331.00"}));
    // A month containing letters is marked and blocks the save; cleared, it becomes 0.00 and save
    // is enabled again.
    form.month(2)->setText("12x");
    form.amountExit(form.month(2));
    EXPECT_EQ(form.month(2)->toolTip(), "Field contains non-numeric values");
    EXPECT_FALSE(form.cmdSave()->isEnabled());
    form.month(2)->setText("");
    form.amountExit(form.month(2));
    EXPECT_EQ(form.month(2)->text(), "0.00");
    EXPECT_TRUE(form.cmdSave()->isEnabled());

    // The reference account: this year's, last year's figures, its budget.
    form.edtRefcode()->setText("6000");
    // Choosing a reference account resets the value edit to 0.00 and enables the switch.
    form.refcodeExit();
    EXPECT_EQ(form.edtValue()->text(), "0.00");
    EXPECT_TRUE(form.cmdSwitch()->isEnabled());
    QStringList figures{form.reference(1)->text()};
    // Three switches go through every source and back to the first; the tab text names the source
    // now shown.
    for (int i = 0; i < 3; ++i) {
        form.cmdSwitch()->click();
        figures << form.tabReference()->tabText(0) + " " + form.reference(1)->text();
    }
    EXPECT_EQ(figures, QStringList({"11.00", "Last Year 22.00", "Budget 33.00", "Current Year 11.00"}));
    form.edtValue()->setText("1.5");
    form.amountExit(form.edtValue());
    EXPECT_EQ(form.edtValue()->text(), "1.50");
    // With 1.50 added, month one becomes 11.00 + 1.50 = 12.50, and month two, empty in the
    // reference, becomes 1.50.
    form.cmdRefIncr()->click();
    EXPECT_EQ(form.month(1)->text(), "12.50");
    testsupport::saveShot(&form, "frmbudget.png");

    // After the save the window empties and save is disabled again.
    form.cmdSave()->click();
    EXPECT_DOUBLE_EQ(scalar("select glb1 from glac where glcode='5000'").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(scalar("select glb2 from glac where glcode='5000'").toDouble(), 1.5);
    EXPECT_TRUE(form.month(1)->text().isEmpty());  // the working window empties
    EXPECT_FALSE(form.cmdSave()->isEnabled());

    // With the budget source the reference shows what is stored, not edits.
    form.edtGlcode()->setText("5000");
    form.glcodeExit();
    form.edtStart()->setText("9");
    form.cmdConst()->click();
    form.edtRefcode()->setText("5000");
    form.refcodeExit();
    // Two switches reach the budget source, which shows the stored 12.50 and not the unsaved
    // constant 9.
    form.cmdSwitch()->click();
    form.cmdSwitch()->click();
    EXPECT_EQ(form.reference(1)->text(), "12.50");
    // Another account drops the unsaved months without a question.
    form.edtGlcode()->setText("6000");
    form.glcodeExit();
    EXPECT_EQ(form.month(1)->text(), "33.00");
    EXPECT_TRUE(prompter_.messages().isEmpty());
    EXPECT_DOUBLE_EQ(scalar("select glb1 from glac where glcode='5000'").toDouble(), 12.5);
    form.edtStart()->setText("1");
    form.cmdConst()->click();
    // Closing with unsaved months asks before discarding, and the form is still visible
    // afterwards.
    form.reject();
    EXPECT_EQ(prompter_.messages(), QStringList{"Record appears to have been changed. Do you wish to discard changes?"});
    EXPECT_TRUE(form.isVisible());
}
