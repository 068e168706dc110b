// Last year's balances: finding the account, editing, Save and discarding.

#include "core/dtaqry3.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "reports/forms/frmlastyear.h"
#include "tests/support/changedrecord.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two accounts. Only account 1000 has a balance in column 3, of last year and of this year.
class LastYear : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into glac (glcode, glname, glast3, glcurr3) values ('1000', 'Bank', 30, 300)");
        sql("insert into glac (glcode, glname) values ('5000', 'Sales')");
    }
};

}  // namespace

// On opening, the form shows the first account with its figures to two decimals. While browsing,
// the figures group and OK are disabled.
TEST_F(LastYear, FindEditSaveAndDiscard)
{
    TfrmLastyear form;
    form.show();
    EXPECT_EQ(form.edtGlcode()->text(), "1000");
    EXPECT_EQ(form.glast(3)->text(), "30.00");
    EXPECT_EQ(form.glcurr(3)->text(), "300.00");
    EXPECT_FALSE(form.grpData()->isEnabled());
    EXPECT_FALSE(form.cmdOK()->isEnabled());
    // A code that is not there goes to the first account.
    form.edtGlcode()->setText("5000");
    // Leaving the code edit looks up the typed code.
    form.glcodeExit();
    EXPECT_EQ(form.dbtGlname()->text(), "Sales");
    form.edtGlcode()->setText("9999");
    form.glcodeExit();
    EXPECT_EQ(form.edtGlcode()->text(), "1000");
    // The navigator steps through the accounts in code order, from 1000 to 5000.
    form.navigator()->cmdNext->click();
    EXPECT_EQ(form.edtGlcode()->text(), "5000");

    // Change unlocks the figures and locks the code, so the account cannot move while it is being
    // edited.
    form.cmdChange()->click();
    EXPECT_TRUE(form.grpData()->isEnabled());
    EXPECT_EQ(form.cmdCancel()->text(), "Cancel");
    EXPECT_FALSE(form.edtGlcode()->isEnabled());
    // Typed text may carry thousands separators and a sign. The columns run at least from 0 to 24.
    form.glast(0)->setText("1,000.50");
    form.glast(24)->setText("-2");
    testsupport::saveShot(&form, "frmlastyear.png");
    // OK stores 1000.5 and -2 and ends editing. The field is shown again with its separator.
    form.cmdOK()->click();
    EXPECT_FALSE(form.editing());
    EXPECT_DOUBLE_EQ(scalar("select glast0 from glac where glcode='5000'").toDouble(), 1000.5);
    EXPECT_DOUBLE_EQ(scalar("select glast24 from glac where glcode='5000'").toDouble(), -2);
    EXPECT_EQ(form.glast(0)->text(), "1,000.50");

    // Cancel and Esc drop the typed figures.
    form.cmdChange()->click();
    form.glast(1)->setText("77");
    // Cancel and Escape both restore the stored 0.00 and write nothing, as the sum of the two
    // columns checks.
    form.cmdCancel()->click();
    EXPECT_EQ(form.glast(1)->text(), "0.00");
    form.cmdChange()->click();
    form.glast(2)->setText("88");
    QTest::keyClick(form.glast(2), Qt::Key_Escape);
    EXPECT_FALSE(form.editing());
    EXPECT_EQ(form.glast(2)->text(), "0.00");
    EXPECT_DOUBLE_EQ(scalar("select glast1+glast2 from glac where glcode='5000'").toDouble(), 0);
    EXPECT_TRUE(form.isVisible());
    // Cancel outside editing closes the form.
    form.cmdCancel()->click();
    EXPECT_FALSE(form.isVisible());
}

// Saved beside another workstation: Change shows the account as stored now,
// not the list's older row, and writes only what was typed, so the other's
// balance stays; a balance changed on both is refused with what to do.
TEST_F(LastYear, ChangeShowsTheStoredAccountAndKeepsTheOthersBalances)
{
    // The first save changes glast0 while another workstation has changed glast6. It keeps both
    // that change and the glast5 change seen on Change. The second save is refused because glast0
    // was changed in both places.
    TfrmLastyear form;
    form.show();
    // The form already shows the account, so this update is made after the list row was read.
    sql("update glac set glast5=55 where glcode='1000'");
    form.cmdChange()->click();
    EXPECT_EQ(form.glast(5)->text(), "55.00");
    form.glast(0)->setText("10");
    // The update comes after Change, while the figures are being typed.
    sql("update glac set glast6=66 where glcode='1000'");
    form.cmdOK()->click();
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
    EXPECT_DOUBLE_EQ(scalar("select glast0 from glac where glcode='1000'").toDouble(), 10);
    EXPECT_DOUBLE_EQ(scalar("select glast5 from glac where glcode='1000'").toDouble(), 55);
    EXPECT_DOUBLE_EQ(scalar("select glast6 from glac where glcode='1000'").toDouble(), 66);

    form.cmdChange()->click();
    form.glast(0)->setText("11");
    sql("update glac set glast0=12 where glcode='1000'");
    // Clears the messages, so the refusal is compared alone.
    prompter_.clear();
    form.cmdOK()->click();
    EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal("GL code")});
    // The refused save leaves the other workstation's 12 stored.
    EXPECT_DOUBLE_EQ(scalar("select glast0 from glac where glcode='1000'").toDouble(), 12);
}
