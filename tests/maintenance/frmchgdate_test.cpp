/*
 * Checks the program-date window: its tag picks the button caption, each change writes a userlog
 * row even when the date stays the same, a blank date disables the button, and chosen dates are
 * held within fixed limits. The fixture turns user logging on and fixes ProgramDate, so the log
 * remarks are known in advance.
 */
#include "maintenance/forms/frmchgdate.h"
#include "maintenance/programdate.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"

#include <QPushButton>

class ChgdateTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 5, 17);
    }
    QStringList logRows()
    {
        QStringList out;
        for (const auto& r : sql("select module, action, remarks from userlog order by record").rows)
            out << r.value(0).toString() + "|" + r.value(1).toString() + "|" + r.value(2).toString();
        return out;
    }
};

TEST_F(ChgdateTest, ChangeLogsEvenAnUnchangedDate)
{
    TfrmChgdate f(0);
    EXPECT_EQ(f.cmdChange->text(), "&Change");
    EXPECT_EQ(f.edtCurrent->date(), QDate(2024, 5, 17));
    f.cmdChangeClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    TfrmChgdate g(1);
    EXPECT_EQ(g.cmdChange->text(), "&Select");
    g.edtNew->setDate(QDate(2025, 1, 2));
    g.cmdChangeClick();
    EXPECT_EQ(ProgramDate, QDate(2025, 1, 2));
    // Each remark reads old date To new date in day/month/year form; the first row comes from the
    // change that kept the date.
    EXPECT_EQ(logRows(), QStringList({"Change Date|CHANGE|17/05/2024 To 17/05/2024", "Change Date|CHANGE|17/05/2024 To 02/01/2025"}));
}

TEST_F(ChgdateTest, BlankDateBlocksAndCancelKeepsTheDate)
{
    TfrmChgdate f(1);
    f.show();
    // Emptying the box disables the button and sets the tooltip; a valid date restores both.
    f.edtNew->setText("");
    EXPECT_FALSE(f.cmdChange->isEnabled());
    EXPECT_EQ(f.edtNew->toolTip(), "Date cannot be blank");
    f.edtNew->setDate(QDate(2030, 1, 1));
    EXPECT_TRUE(f.cmdChange->isEnabled());
    EXPECT_TRUE(f.edtNew->toolTip().isEmpty());
    f.cmdCancel->click();
    EXPECT_EQ(ProgramDate, QDate(2024, 5, 17));
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(ChgdateTest, DatesStayWithinTheLimits)
{
    struct Case {
        QDate in, out;
    };
    // Dates outside 1980-01-01 to 2999-12-31 are moved to the nearer limit, so 1979-12-31 becomes
    // 1980-01-01; the limits themselves pass unchanged.
    for (const Case& c : {Case{QDate(1979, 12, 31), QDate(1980, 1, 1)}, Case{QDate(1980, 1, 1), QDate(1980, 1, 1)},
                          Case{QDate(2999, 12, 31), QDate(2999, 12, 31)}, Case{QDate(3000, 1, 1), QDate(2999, 12, 31)}}) {
        TfrmChgdate f(0);
        f.edtNew->setDate(c.in);
        f.cmdChangeClick();
        EXPECT_EQ(ProgramDate, c.out) << c.in.toString().toStdString();
    }
}
