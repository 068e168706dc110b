// The code-table browser and the salesman and area forms, offscreen.

#include "masters/forms/frmareadet.h"
#include "core/modulecodes.h"
#include "masters/forms/formhelp.h"
#include "masters/forms/frmspbrow.h"
#include "masters/forms/frmspdet.h"
#include "masters/forms/registermasterforms.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Op = ui::BrowseForm::Operation;

// The form tests use MasterFormFixture. In these tests, opened_ collects "Class:tag" strings for
// the windows asked for, prompter_ holds the messages shown and the answer to give, and answer_
// decides what a requested window returns.
class CodeForms : public MasterFormFixture {};

TEST_F(CodeForms, AnEmptyTableLeavesEveryButtonButAddInert)
{
    TfrmSpbrow form(mod::ManageStockData);
    // The stock list is used because it has every button, including AddFrom and List.
    form.show();
    ASSERT_NE(form.browseQuery(), nullptr);
    // Opening the stock list writes its default non-stock item: take it away.
    sql("delete from stokdat");
    // The query is refreshed so that the grid sees the empty table before the buttons are clicked.
    form.browseQuery()->refresh();
    ASSERT_TRUE(form.browseQuery()->isEmpty());
    // Each button stays visible but does nothing on an empty grid: no window is opened and no
    // message is shown.
    for (Op op : {Op::Change, Op::Display, Op::Delete, Op::AddFrom, Op::List}) {
        EXPECT_TRUE(form.button(op)->isVisible());
        form.button(op)->click();
    }
    EXPECT_TRUE(opened_.isEmpty()) << opened_.join(",").toStdString();
    EXPECT_TRUE(prompter_.messages().isEmpty());
    EXPECT_EQ(form.button(Op::List)->text(), QStringLiteral("Searc&h"));
    // Add still works and opens the stock detail window with tag 1000705.
    form.button(Op::Add)->click();
    EXPECT_EQ(opened_, QStringList{"TfrmStockdet:1000705"});
    form.close();
}

TEST_F(CodeForms, ButtonsByTable)
{
    // GL transaction types show neither Display nor AddFrom, and neither does the names group.
    // Debtors show the names group but not List. Stock categories show no Display.
    TfrmSpbrow gl(mod::ManageGLTransactionTypes);
    gl.show();
    EXPECT_EQ(gl.windowTitle(), QStringLiteral("Manage GL Transaction Types"));
    EXPECT_FALSE(gl.button(Op::Display)->isVisible());
    EXPECT_FALSE(gl.button(Op::AddFrom)->isVisible());
    EXPECT_FALSE(gl.grpNames()->isVisible());
    TfrmSpbrow ar(mod::ManageDebtors);
    ar.show();
    EXPECT_TRUE(ar.grpNames()->isVisible());
    EXPECT_FALSE(ar.button(Op::List)->isVisible());
    TfrmSpbrow cat(mod::ManageStockCategories);
    cat.show();
    EXPECT_FALSE(cat.button(Op::Display)->isVisible());
}

TEST_F(CodeForms, ADebtorsNamesShowAndACodeInUseIsRefused)
{
    // A1 reaches industry 47111 through business type RT and area KL through record 1. B1 has 0
    // for both, so its name fields show blank.
    sql("insert into indcode (code, name) values ('47111', 'Retail trade')");
    sql("insert into arptype (code, name, indcoderecno) values ('RT', 'Retail', 1)");
    sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno) values ('A1', 'Ali', 1, 1)");
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno) values ('B1', 'Bee', 0, 0)");
    // The sales row refers to A1, so A1 is in use and its delete is refused with a message.
    sql("insert into sales (arprecno) values (1)");
    sql("insert into arship (arprecno, shipcode) values (2, 'X')");
    TfrmSpbrow form(mod::ManageDebtors);
    form.show();
    EXPECT_EQ(form.browseQuery()->recordCount(), 2);
    EXPECT_EQ(form.findChild<QLineEdit*>("edtIndname")->text(), QStringLiteral("Retail trade"));
    EXPECT_EQ(form.findChild<QLineEdit*>("edtLocname")->text(), QStringLiteral("Kuala Lumpur"));

    form.button(Op::Delete)->click();
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This debtor code cannot be deleted currently because it is being used"});
    EXPECT_EQ(count("ardata"), 2);

    prompter_.clear();
    // Moves to B1. Its shipping row is not a use that blocks the delete, and it is removed along
    // with the debtor.
    form.browseQuery()->next();
    EXPECT_EQ(form.findChild<QLineEdit*>("edtIndname")->text(), QString());
    // The prompter's default answer is No, so this click keeps both debtors.
    form.button(Op::Delete)->click();  // No is the default answer
    EXPECT_EQ(count("ardata"), 2);
    prompter_.answer(ui::Button::Yes);
    form.button(Op::Delete)->click();
    EXPECT_EQ(count("ardata"), 1);
    EXPECT_EQ(count("arship"), 0);
    EXPECT_EQ(form.browseQuery()->recordCount(), 1);
    // A completed delete sets the DataChanged setting and leaves the grid with one row.
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    form.close();
    // The shared debtor query has its own statement again.
    EXPECT_NE(dtaQry3->qryArdata.sqlText(), DebtorBrowseSql());
}

TEST_F(CodeForms, AfterAddTheGridReturnsToTheRowOrMovesToTheSavedOne)
{
    sql("insert into sp (code, name) values ('A', 'Aa'), ('B', 'Bb'), ('C', 'Cc')");
    TfrmSpbrow form(mod::ManageSalesmenData);
    form.show();
    // The grid stands on B before Add is clicked.
    form.browseQuery()->locate("code", "B");
    // With no answer set, the Add window is cancelled and the grid goes back to B.
    form.button(Op::Add)->click();  // cancelled
    EXPECT_EQ(form.browseQuery()->fieldByName("code").asString(), QStringLiteral("B"));
    // Stands in for the detail window: it inserts D, reports D's record through SavedRecNo and
    // returns OK, so the grid moves to D.
    answer_ = [this](const ui::WindowRequest&) -> std::optional<int> {
        sql("insert into sp (code, name) values ('D', 'Dd')");
        Settings[slot::SavedRecNo] = scalar("select record from sp where code='D'");
        return ui::ModalOk;
    };
    form.button(Op::Add)->click();
    EXPECT_EQ(form.browseQuery()->fieldByName("code").asString(), QStringLiteral("D"));
    EXPECT_EQ(opened_.last(), QStringLiteral("TfrmSpdet:1000105"));
}

// Debtors, creditors and stock items are browsed a page at a time: an empty
// table still gets its first row when the list opens, and the detail window
// pages through the browse window's list.
TEST_F(CodeForms, PagedListsSeedAnEmptyTableAndLeadTheDetailWindow)
{
    const struct {
        int tag;
        const char* table;
        const char* seeded;
    } cases[] = {{mod::ManageDebtors, "ardata", "D1"}, {mod::ManageCreditors, "apdata", "C1"}, {mod::ManageStockData, "stokdat", "!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The table is emptied so that opening the list has to seed it. The seeded code starts
        // with D1, C1 or ! depending on the table.
        sql(QStringLiteral("delete from %1").arg(QString::fromLatin1(c.table)));
        TfrmSpbrow form(c.tag);
        form.show();
        ASSERT_NE(form.browseQuery(), nullptr);
        EXPECT_EQ(form.browseQuery()->recordCount(), 1);
        // Stock items use the field code. Debtors and creditors both use arpcode.
        const QString field = QString::fromLatin1(c.tag == mod::ManageStockData ? "code" : "arpcode");
        EXPECT_TRUE(form.browseQuery()->fieldByName(field).asString().startsWith(QString::fromLatin1(c.seeded)));
        // While the list is open, shownList returns its query for that table. After close it
        // returns nullptr.
        EXPECT_EQ(masterforms::shownList(QString::fromLatin1(c.table)), form.browseQuery());
        form.close();
        EXPECT_EQ(masterforms::shownList(QString::fromLatin1(c.table)), nullptr);
    }
}

TEST_F(CodeForms, TaxCodesAndGlTypesOpenTheirOwnFormsThroughTheRegistry)
{
    // Adds the tax-code add and change tags to the ADMIN user's module list so that those windows
    // may open.
    sql("update mnpsmain set modules=modules || '4000505_4000510_' where name='ADMIN'");
    // A GL type row is ensured so that Change has a row to work on.
    if (scalar("select count(*) from gltype").toInt() == 0)
        sql("insert into gltype (typeno, shortcode, desc, srcdoc) values (90, 'ZZ', 'Test type', 'JV')");
    // The registry is emptied and filled again from RegisterMasterForms, so the real detail
    // classes answer the requests.
    ui::windowRegistry().clear();
    RegisterMasterForms(ui::windowRegistry());
    // Returning nullopt lets the registered window open for real instead of being answered here.
    answer_ = [](const ui::WindowRequest&) -> std::optional<int> { return std::nullopt; };  // the real window
    const struct {
        int tag;
        Op op;
        const char* opened;
        const char* caption;
    } cases[] = {{mod::ManageTaxCodes, Op::Add, "TfrmTaxdet:4000505", "Adding Tax Codes (Count: 1)"},
                 {mod::ManageTaxCodes, Op::Change, "TfrmTaxdet:4000510", "Changing Tax Codes"},
                 {mod::ManageGLTransactionTypes, Op::Add, "TfrmGltypedet:2007305", "Adding GL Transaction Types (Count: 1)"},
                 {mod::ManageGLTransactionTypes, Op::Change, "TfrmGltypedet:2007310", "Changing GL Transaction Types"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        opened_.clear();
        TfrmSpbrow form(c.tag);
        form.show();
        // The caption goes through a shared string because the timer lambda runs later, inside the
        // dialog's modal loop.
        auto seen = std::make_shared<QString>();
        // A zero-delay timer runs once the modal dialog's event loop is running. It records the
        // title and rejects the dialog so that click() returns.
        QTimer::singleShot(0, [seen] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            *seen = w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        });
        form.button(c.op)->click();
        EXPECT_EQ(opened_, QStringList{c.opened});
        EXPECT_EQ(*seen, QString::fromLatin1(c.caption));
        EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join("|").toStdString();
        form.close();
    }
    // The registry is cleared again so that these registrations do not carry over into later
    // tests.
    ui::windowRegistry().clear();
}

TEST_F(CodeForms, TheAreaFormIsToldItsTableForTheTimeItIsOpen)
{
    int seen = -1;
    answer_ = [&](const ui::WindowRequest&) -> std::optional<int> {
        seen = CodeTableModule;
        return ui::ModalCancel;
    };
    TfrmSpbrow form(mod::ManageIndustryCodes);
    form.show();
    form.button(Op::Add)->click();
    EXPECT_EQ(seen, mod::ManageIndustryCodes);
    EXPECT_EQ(CodeTableModule, 0);
    EXPECT_EQ(opened_.last(), QStringLiteral("TfrmAreadet:1000455"));
}

TEST_F(CodeForms, SalesmanRateLimitsAndTheRepeatOfAdding)
{
    TfrmSpdet form(mod::AddSalesmenData);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Salesman Data (Count: 1)"));
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("NEW CODE"));
    form.edtCode()->setText("S1");
    form.edtName()->setText("Siti");
    // 100.01 is over the 100% limit. The check fails, the tooltip gives the reason and OK is
    // disabled.
    form.edtCommrate()->setText("100.01");
    EXPECT_FALSE(form.checkField(form.edtCommrate()));
    EXPECT_EQ(form.edtCommrate()->toolTip(), QStringLiteral("Commission rate cannot be more than 100.00%"));
    EXPECT_FALSE(form.cmdOK()->isEnabled());
    form.edtCommrate()->setText("100");
    EXPECT_TRUE(form.checkField(form.edtCommrate()));
    // A rate of exactly 100 is accepted. The save stores it and reports the new record through
    // SavedRecNo.
    EXPECT_TRUE(form.save());
    EXPECT_DOUBLE_EQ(scalar("select commrate from sp where code='S1'").toDouble(), 100.0);
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), scalar("select record from sp where code='S1'").toInt());

    // The next record is ready; a blank rate is stored as 0.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Salesman Data (Count: 2)"));
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("NEW CODE"));
    form.edtCode()->setText("S2");
    form.edtCommrate()->setText("");
    EXPECT_TRUE(form.save());
    EXPECT_DOUBLE_EQ(scalar("select commrate from sp where code='S2'").toDouble(), 0.0);
    // In add mode the form stays open after a save and counts on to the next record.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(CodeForms, ADisplayPagesThroughTheTableWithItsNavigator)
{
    sql("insert into sp (code, name) values ('S1', 'Sam'), ('S2', 'Sue'), ('S3', 'Tan')");
    TfrmSpdet form(mod::DisplaySalesmenData);
    form.show();
    // The navigator has four buttons. In this test, index 2 moves to the next row, 3 to the last
    // and 0 to the first.
    const auto moves = form.findChildren<QToolButton*>();
    ASSERT_EQ(moves.size(), 4);
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("S1"));
    moves.at(2)->click();
    EXPECT_EQ(form.edtName()->text(), QStringLiteral("Sue"));
    moves.at(3)->click();
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("S3"));
    moves.at(0)->click();
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("S1"));

    TfrmSpdet change(mod::ChangeSalesmenData);
    change.show();
    // In change mode the navigator is hidden.
    EXPECT_FALSE(change.findChildren<QToolButton*>().first()->isVisible());
}

TEST_F(CodeForms, NotInListSalesmanStartsFromTheTypedTextAndClosesAfterSaving)
{
    // With OpenedFromForm set, the typed text becomes the code in upper case and the name as
    // typed, and a save closes the form with Accepted.
    OpenedFromForm = true;
    NotInListValue = "north team";
    TfrmSpdet form(mod::AddSalesmenData);
    form.show();
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("NORTH TEAM"));
    EXPECT_EQ(form.edtName()->text(), QStringLiteral("north team"));
    EXPECT_TRUE(form.save());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select name from sp where code='NORTH TEAM'").toString(), QStringLiteral("north team"));
}

TEST_F(CodeForms, ANewIndustryCodeStartsAsFiveZeros)
{
    CodeTableModule = mod::ManageIndustryCodes;
    TfrmAreadet form(mod::AddIndustryCodes);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Industry Code Data (Count: 1)"));
    // A new industry code starts as 00000 and must be exactly five digits, so 12a45 is refused.
    EXPECT_EQ(form.edtCode()->text(), QStringLiteral("00000"));
    form.edtCode()->setText("12a45");
    EXPECT_FALSE(form.checkField(form.edtCode()));
    EXPECT_EQ(form.edtCode()->toolTip(), QStringLiteral("Field can only contain 5 digits"));
    form.edtCode()->setText("00000");
    form.edtName()->setText("Agriculture");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select name from indcode where code='00000'").toString(), QStringLiteral("Agriculture"));
}

TEST_F(CodeForms, ABusinessTypeNeedsAKnownIndustry)
{
    sql("insert into indcode (code, name) values ('47111', 'Retail trade')");
    CodeTableModule = mod::ManageBusinessTypes;
    TfrmAreadet form(mod::AddBusinessTypes);
    form.show();
    // The combo lists industry names and starts on the only one. A blank or unknown name is
    // refused, and a known name stores that industry's record, here 1.
    EXPECT_EQ(form.cboIndcode()->currentText(), QStringLiteral("Retail trade"));
    form.cboIndcode()->setEditText("");
    EXPECT_FALSE(form.checkField(form.cboIndcode()));
    EXPECT_EQ(form.cboIndcode()->toolTip(), QStringLiteral("Field cannot be blank"));
    form.cboIndcode()->setEditText("Fishing");
    EXPECT_FALSE(form.checkField(form.cboIndcode()));
    EXPECT_EQ(form.cboIndcode()->toolTip(), QStringLiteral("Industry name is not valid"));
    form.cboIndcode()->setEditText("Retail trade");
    form.edtCode()->setText("SHOP");
    EXPECT_TRUE(form.save());
    EXPECT_EQ(scalar("select indcoderecno from arptype where code='SHOP'").toInt(), 1);
}

}  // namespace
