/*
 * Drives the capital goods adjustment windows: the detail window, whose tag picks add, change or
 * display, and the manager, which lists stored assets and opens the detail through the window
 * registry. SetUp sets ProgramDate and makes CAR-1 in the fixture's ordinary category and SHOP'2
 * in a new B category, so only SHOP'2 gets land-and-building intervals. The helpers type text into
 * a field and then call its exit handler, as leaving the field would. fill enters the same five
 * intervals as the model tests.
 */
#include "assets/forms/frmcgacalc.h"
#include "platform/ui/lookup.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "tests/assets/assetfixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

class CgaForm : public AssetFixture {
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        ProgramDate = QDate(2016, 8, 1);
        asset("CAR-1", QDate(2015, 7, 1), 50000, 0, category);
        asset("SHOP'2", QDate(2015, 7, 1), 900000, 0, categoryOf("B"));
    }

    // setText alone runs no validation, so each typed value is followed by the field's own exit
    // handler.
    static void type(QLineEdit* e, const QString& text, const std::function<void()>& exit)
    {
        e->setText(text);
        exit();
    }

    void fill(TfrmCgacalcd& f, const QString& code)
    {
        type(f.edtCode(), code, [&] { f.edtCodeExit(); });
        type(f.datDate1(), "01/07/2015", [&] { f.datDateExit(true); });
        type(f.datDate2(), "30/06/2016", [&] { f.datDateExit(false); });
        // "10,000" carries a thousands separator that the amount field must read as 10000; the
        // totals below show it did.
        const char* incurred[] = {"10,000", "5000", "", "", ""};
        const char* pe[] = {"100", "80", "60", "90", "50"};
        for (int k = 1; k <= 5; ++k) {
            type(f.edtIncurred(k), incurred[k - 1], [&] { f.amountExit(f.edtIncurred(k)); });
            type(f.edtPe(k), pe[k - 1], [&] { f.amountExit(f.edtPe(k)); });
        }
    }
};

TEST_F(CgaForm, AddingComputesAndStoresTheAssetsIntervals)
{
    TfrmCgacalcd f(4000905);
    f.show();
    // Tag 4000905 opens the window for adding; the count in the title moves from 1 to 2 once a
    // save goes through.
    EXPECT_EQ(f.windowTitle(), "Adding Capital Goods Adjustment Data (Count: 1)");
    fill(f, "CAR-1");
    EXPECT_EQ(f.intervalWords(2)->text(), "(07/16 - 06/17)");
    EXPECT_EQ(f.intervalWords(6)->text(), "");
    // CAR-1 is not land and building, so the intervals beyond five stay read-only.
    EXPECT_TRUE(f.edtIncurred(6)->isReadOnly());
    f.cmdRecalcClick();
    // Interval 5's amount and interval 3's baseline, shown with separators, match the model's
    // −1299.90 and 93.33.
    EXPECT_EQ(f.figure(5, 4), "-1,299.90");
    EXPECT_EQ(f.figure(3, 1), "93.33");
    EXPECT_EQ(f.total(0), "15,000.00");
    EXPECT_EQ(f.total(1), "14,000.00");
    EXPECT_EQ(f.total(2), "-2,799.70");
    testsupport::saveShot(&f, "cgacalcd.png");
    f.cmdOKClick();
    EXPECT_EQ(count("cgacalc"), 5);
    EXPECT_EQ(f.windowTitle(), "Adding Capital Goods Adjustment Data (Count: 2)");
    // Settings slot 6 holds the code of the asset just saved.
    EXPECT_EQ(Settings[6].toString(), "CAR-1");

    // A second add of the same asset, a PE above 100 and a code holding a
    // quote.
    type(f.edtCode(), "CAR-1", [&] { f.edtCodeExit(); });
    // CAR-1 already has rows, so a second add marks the code and disables OK.
    EXPECT_EQ(f.edtCode()->toolTip(), "Duplicate code found");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
    type(f.edtCode(), "SHOP'2", [&] { f.edtCodeExit(); });
    EXPECT_EQ(f.edtCode()->toolTip(), "");
    EXPECT_FALSE(f.edtIncurred(6)->isReadOnly());
    type(f.edtPe(1), "100.01", [&] { f.amountExit(f.edtPe(1)); });
    EXPECT_EQ(f.edtPe(1)->toolTip(), "Field cannot exceed 100.00%");
    type(f.edtPe(1), "100.00", [&] { f.amountExit(f.edtPe(1)); });
    EXPECT_EQ(f.edtPe(1)->toolTip(), "");
    f.cmdOKClick();
    // The quote is doubled in this SQL literal; SHOP'2 stores ten rows as land and building.
    EXPECT_EQ(scalar("select count(*) from cgacalc where assrecno=(select record from asset where code='SHOP''2')").toInt(),
              10);
}

TEST_F(CgaForm, TheManagerListsChangesAndDeletes)
{
    {
        TfrmCgacalcd add(4000905);
        fill(add, "CAR-1");
        add.cmdOKClick();
    }
    TfrmCgacalc m;
    ASSERT_EQ(m.grid()->rowCount(), 1);
    EXPECT_EQ(m.grid()->item(0, 0)->text(), "CAR-1");
    QStringList opened;
    // The report window is registered to cancel at once, so Print has a class to open.
    ui::windowRegistry().add("TfrmReports", [](const ui::WindowRequest&) { return ui::ModalCancel; });
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r.formClass + ":" + QString::number(r.tag.value_or(0));
        if (r.formClass == "TfrmCgacalcd") {
            // The detail is built with the tag asked for, proving each mode loads the stored
            // figures and its title by itself.
            TfrmCgacalcd d(r.tag.value_or(0));
            EXPECT_EQ(d.figure(2, 4), "-400.00");
            EXPECT_EQ(d.windowTitle(), r.tag == 4000915 ? "Displaying Capital Goods Adjustment Data"
                                                         : "Changing Capital Goods Adjustment Data");
        }
        return ui::ModalCancel;
    });
    m.cmdChangeClick();
    m.cmdDisplayClick();
    m.cmdPrintClick();
    ui::setWindowHook(nullptr);
    ui::windowRegistry().clear();
    EXPECT_EQ(opened, QStringList({"TfrmCgacalcd:4000910", "TfrmCgacalcd:4000915", "TfrmReports:4000925"}));
    m.cmdDeleteClick();  // without the right
    EXPECT_EQ(count("cgacalc"), 5);
    // With 4000920 in the user's modules, the delete asks for confirmation and goes ahead once
    // answered Yes.
    sql("update mnpsmain set modules='_4000920_'");
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    m.cmdDeleteClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"Are you sure you want to delete this capital goods adjustment?"}));
    EXPECT_EQ(count("cgacalc"), 0);
    EXPECT_EQ(m.grid()->rowCount(), 0);
}

}  // namespace

namespace {

// F2 in the asset code opens the asset lookup; the asset chosen is checked
// as if typed, and its category decides the land-and-building intervals.
TEST_F(CgaForm, F2LooksUpTheAsset)
{
    int asked = 0;
    // The lookup runner stands in for the lookup dialog: it records the lookup code asked for and
    // returns SHOP'2 as chosen.
    ui::setLookupRunner([&](int code, const QString&) {
        asked = code;
        return ui::LookupChoice{true, "SHOP'2"};
    });
    TfrmCgacalcd f(4000905);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(f.edtCode(), &f2);
    ui::setLookupRunner(nullptr);
    EXPECT_EQ(asked, 9000195);
    EXPECT_EQ(f.edtCode()->text(), "SHOP'2");
    EXPECT_EQ(f.edtCode()->toolTip(), "");
    // The chosen code goes through the same check as a typed one, and its B category opens
    // interval 6.
    EXPECT_FALSE(f.edtIncurred(6)->isReadOnly());
}

}  // namespace

namespace {

// The display pages over the manager's assets in code order; each asset
// reached brings its own figures and land-and-building state.
TEST_F(CgaForm, TheDisplayPagesOverTheManagersAssets)
{
    for (const char* code : {"SHOP'2", "CAR-1"}) {
        TfrmCgacalcd add(4000905);
        fill(add, code);
        add.cmdOKClick();
    }
    // Settings slot 6 chooses CAR-1 as the display's first asset.
    Settings[6] = "CAR-1";
    TfrmCgacalcd f(4000915);
    f.show();
    // Display mode shows the navigator; CAR-1 comes first in code order, so Prior is off.
    ASSERT_TRUE(f.navigator()->isVisible());
    EXPECT_FALSE(f.navigator()->cmdPrior->isEnabled());
    EXPECT_FALSE(f.data().landAndBuilding);
    f.navigator()->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(f.edtCode()->text(), "SHOP'2");
    EXPECT_TRUE(f.data().landAndBuilding);
    // SHOP'2 was filled with the same figures, but over ten intervals the amount of interval 2 is
    // 10000 × −20% / 10 = −200.
    EXPECT_EQ(f.figure(2, 4), "-200.00");  // the same figures over ten intervals
    // Display keeps every interval field read-only, land and building or not.
    EXPECT_TRUE(f.edtIncurred(6)->isReadOnly());
    EXPECT_FALSE(f.navigator()->cmdLast->isEnabled());
    f.navigator()->move(ui::RecordNavigator::Move::First);
    EXPECT_EQ(f.edtCode()->text(), "CAR-1");
    EXPECT_EQ(f.figure(2, 4), "-400.00");
    EXPECT_EQ(Settings[6].toString(), "CAR-1");
    // Fifteen rows: five for CAR-1 and ten for SHOP'2.
    EXPECT_EQ(count("cgacalc"), 15);
    testsupport::saveShot(&f, "cgacalcd_display.png");

    TfrmCgacalcd change(4000910);
    change.show();
    // Change mode hides the navigator.
    EXPECT_FALSE(change.navigator()->isVisible());
}

}  // namespace
