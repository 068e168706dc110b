// The debtor and creditor form with its shipping addresses, offscreen; and
// pictures of the debtor form and the browser for looking at.

#include "masters/forms/frmarpcode.h"
#include "core/modulecodes.h"
#include "masters/forms/frmshipdet.h"
#include "masters/forms/frmspbrow.h"
#include "platform/db/query.h"
#include "services/opentables.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "tests/masters/formsupport.h"
#include "tests/support/nolimit.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Drives the debtor and creditor form TfrmArpcode and the shipping address form TfrmShipdet
// offscreen, and grabs screenshots of the debtor browser and form. A modal dialog is answered by a
// zero-delay timer queued just before the call that opens it, so the callback runs inside the
// dialog's own event loop. Message boxes go through prompter_, whose queued answers and recorded
// messages the tests set and inspect. Other windows are recorded in opened_ and answered by
// answer_. Change and display forms are built after dtaQry3->qryArdata is positioned on the row
// they should show.
class PartyForms : public MasterFormFixture {
protected:
    // SessionTempRecNo is set to -77 so the add test can check that the form copies it into
    // PartyRecNo. The area, arptype and sp rows give each lookup combo one entry.
    void SetUp() override
    {
        MasterFormFixture::SetUp();
        SessionTempRecNo = -77;
        sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
        sql("insert into arptype (code, name) values ('RT', 'Retail')");
        sql("insert into sp (code, name) values ('S1', 'Siti')");
    }
    // Answers the shipping form the debtor form opens: adds the codes given.
    void addAddresses(TfrmArpcode& form, const QStringList& codes)
    {
        // The timer fires once the shipping form's modal loop is running. It types and saves each
        // code into the debtor's list, then clears the changed flag so that reject closes the form
        // without the discard question.
        QTimer::singleShot(0, [codes] {
            auto* ship = qobject_cast<TfrmShipdet*>(QApplication::activeModalWidget());
            ASSERT_NE(ship, nullptr);
            for (const QString& c : codes) {
                ship->edit("shipcode")->setText(c);
                EXPECT_TRUE(ship->save()) << c.toStdString();
            }
            ship->setFieldsChanged(false);
            ship->reject();
        });
        // cmdShipAdd blocks in the modal shipping form until the timer callback above rejects it.
        form.cmdShipAdd();
    }
};

TEST_F(PartyForms, ANewDebtorWithTwoAddressesStoresBothUnderItsRecord)
{
    TfrmArpcode form(mod::AddDebtors);
    form.show();
    // The count in the title numbers the records added in this form session; after the save it
    // reads 2.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Debtor's Data (Count: 1)"));
    EXPECT_EQ(form.pgcMain()->count(), 4);
    EXPECT_EQ(form.combo("arparearecno")->currentText(), QStringLiteral("Kuala Lumpur"));
    EXPECT_EQ(Settings[slot::PartyRecNo].toInt(), -77);
    form.edit("arpcode")->setText("ALI");
    form.edit("arpname")->setText("Ali Trading");
    // The addresses live in the form's list until the debtor is saved, and then they are written
    // under its new record.
    addAddresses(form, {"HQ", "WH"});
    EXPECT_EQ(form.addresses().size(), 2);
    ASSERT_TRUE(form.save());
    const int rec = scalar("select record from ardata where arpcode='ALI'").toInt();
    EXPECT_EQ(scalar("select count(*) from arship where arprecno=:r", {{"r", rec}}).toInt(), 2);
    // The salesman is never chosen in this test, so the name stored is the one sp row that the
    // combo defaulted to.
    EXPECT_EQ(scalar("select arpsp from ardata where record=:r", {{"r", rec}}).toString(), QStringLiteral("Siti"));
    // The next new debtor starts with an empty list.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Debtor's Data (Count: 2)"));
    EXPECT_TRUE(form.addresses().isEmpty());
}

TEST_F(PartyForms, DeletingAnAddressThenDiscardingTheDebtorLeavesArshipAlone)
{
    // Record 1 in each lookup table is the row SetUp inserted. Both arship rows belong to debtor
    // record 1.
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno, arpsprecno) values ('ALI', 'Ali', 1, 1, 1)");
    sql("insert into arship (arprecno, shipcode) values (1, 'HQ'), (1, 'WH')");
    // The change form reads the row that the ardata query is positioned on, so the query is moved
    // to the first row before the form is constructed.
    OpenQueries("ardata", true);
    dtaQry3->qryArdata.first();
    TfrmArpcode form(mod::ChangeDebtors);
    form.show();
    ASSERT_EQ(form.addresses().size(), 2);
    form.grdShip()->setCurrentRow(0);
    form.cmdShipDelete();  // No is the default answer
    const QString question = QStringLiteral("Are you sure you want to delete this shipping address?");
    ASSERT_EQ(prompter_.messages(), QStringList{question});
    EXPECT_EQ(prompter_.records().at(0).message.caption, QStringLiteral("Confirm"));
    EXPECT_EQ(prompter_.records().at(0).message.defaultButton, ui::Button::No);
    // With No taken, nothing is removed and the form is not marked as changed.
    EXPECT_EQ(form.addresses().size(), 2);
    EXPECT_FALSE(form.fieldsChanged());
    // Yes is queued for the grid's Delete key, which asks the same question as the button.
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    QTest::keyClick(form.grdShip()->view(), Qt::Key_Delete);  // the grid's Delete key asks the same
    EXPECT_EQ(prompter_.messages(), QStringList{question});
    // Deleting only changes the form's list and grid. arship is not touched until a save.
    EXPECT_EQ(form.addresses().size(), 1);
    EXPECT_EQ(form.grdShip()->rowCount(), 1);
    prompter_.clear();
    // The deletion marked the form as changed, so reject asks whether to discard. The queued Yes
    // discards, and both arship rows stay.
    prompter_.answer(ui::Button::Yes);
    form.reject();
    EXPECT_EQ(prompter_.messages().value(0),
              QStringLiteral("One or more fields have been updated. Are you sure you want to discard these changes?"));
    EXPECT_EQ(count("arship"), 2);
}

TEST_F(PartyForms, FieldChecksMarkTheFields)
{
    TfrmArpcode form(mod::AddDebtors);
    form.show();
    // Each case gives a field, the text to type and the tooltip expected after the check. An empty
    // message means the field is not marked, as with a blank postcode or blank terms.
    struct Case {
        const char *field, *text, *message;
    } cases[] = {{"arppostcode", "1234", "Postcode must be exactly 5 digits"},
                 {"arppostcode", "1234a", "Postcode must be exactly 5 digits"},
                 {"arppostcode", "", ""},
                 {"arpterms", "-5", "Value cannot be less than 0"},
                 {"arpterms", "", ""},
                 {"arpcredit", "-1", "Value cannot be less than 0"},
                 {"arpemail", "not mail", "Email address is not valid"},
                 {"arpname", "", "Name cannot be blank"}};
    // checkField puts its message into the field's tooltip, and the streamed field and text name
    // the failing case.
    for (const Case& c : cases) {
        QLineEdit* e = form.edit(c.field);
        e->setText(c.text);
        form.checkField(e);
        EXPECT_EQ(e->toolTip(), QString::fromLatin1(c.message)) << c.field << " " << c.text;
    }
}

// The credit limit is whole ringgit and the terms whole days: the boxes
// take no decimal point, so 12.50 is never stored as 12.
TEST_F(PartyForms, CreditLimitAndTermsAreWholeNumbers)
{
    TfrmArpcode form(mod::AddDebtors);
    ASSERT_TRUE(testsupport::showActive(&form));
    form.edit("arpcode")->setText("ALI");
    for (const char* field : {"arpcredit", "arpterms"}) {
        // The point in '12.' is refused, so 12 is left, and the field is not marked after tabbing
        // out.
        testsupport::typeAndTab(form.edit(field), "12.");
        EXPECT_EQ(form.edit(field)->text(), QStringLiteral("12")) << field;
        EXPECT_FALSE(form.isMarked(form.edit(field))) << field;
    }
    // A negative credit limit is still typed and is marked on leaving the field. Typing 5000 then
    // clears the mark so the save can go through.
    testsupport::typeAndTab(form.edit("arpcredit"), "-5000");
    EXPECT_EQ(form.edit("arpcredit")->toolTip(), QStringLiteral("Value cannot be less than 0"));
    testsupport::typeAndTab(form.edit("arpcredit"), "5000");
    ASSERT_TRUE(form.save());
    EXPECT_EQ(scalar("select arpcredit from ardata where arpcode='ALI'").toInt(), 5000);
    // arpterms keeps the 12 that was typed in the loop above.
    EXPECT_EQ(scalar("select arpterms from ardata where arpcode='ALI'").toInt(), 12);
}

TEST_F(PartyForms, AForcedEngineErrorKeepsPartyLogAndAddresses)
{
    // The trigger makes every arship insert fail, so saving a debtor with one address must fail as
    // a whole.
    native("create trigger failship before insert on arship begin select raise(abort, 'disk full'); end");
    TfrmArpcode form(mod::AddDebtors);
    form.show();
    form.edit("arpcode")->setText("ALI");
    addAddresses(form, {"HQ"});
    EXPECT_FALSE(form.save());
    // The user sees the fixed message followed by the engine's own text on a new line.
    EXPECT_EQ(prompter_.messages().value(0),
              QStringLiteral("This record could not be saved at this time. Please try again later.\ndisk full"));
    // No debtor, address or log row remains. The form stays open with its address list, so the
    // user can try again.
    EXPECT_EQ(scalar("select count(*) from ardata where arpcode='ALI'").toInt(), 0);
    EXPECT_EQ(count("arship"), 0);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Add Debtors'").toInt(), 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.addresses().size(), 1);
}

TEST_F(PartyForms, AnUnknownLocationOpensTheLocationFormAndIsTakenWhenSaved)
{
    // answer_ stands in for the location form. It checks that CodeTableModule and OpenedFromForm
    // were set, inserts the typed value as an area with its upper-cased code, and reports OK.
    answer_ = [this](const ui::WindowRequest& r) -> std::optional<int> {
        EXPECT_EQ(CodeTableModule, mod::ManageLocations);
        EXPECT_TRUE(OpenedFromForm);
        sql("insert into area (code, name) values (:c, :n)", {{"c", NotInListValue.toUpper()}, {"n", NotInListValue}});
        (void)r;
        return ui::ModalOk;
    };
    TfrmArpcode form(mod::AddDebtors);
    form.show();
    // This Yes answers the question whether to add the missing location.
    prompter_.answer(ui::Button::Yes);
    // notInList is emitted directly, in place of typing text that the combo does not list.
    emit form.combo("arparearecno")->notInList("Shah Alam");
    EXPECT_EQ(opened_, QStringList{"TfrmAreadet:1000505"});
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Location not found. Do you wish to add?"));
    // Once the add form returns OK, the new area is shown in the combo, and OpenedFromForm and
    // CodeTableModule are reset.
    EXPECT_EQ(form.combo("arparearecno")->currentText(), QStringLiteral("Shah Alam"));
    EXPECT_FALSE(OpenedFromForm);
    EXPECT_EQ(CodeTableModule, 0);
}

// The add forms behind the not-in-list questions need the add right their
// browsers check: without it the user is refused, no form opens and the
// field stays marked with the text typed.
TEST_F(PartyForms, AddingFromANotInListQuestionNeedsTheAddRight)
{
    const struct {
        const char* field;
        int code;
        const char* question;
    } cases[] = {
        {"arparearecno", mod::AddLocations, "Location not found. Do you wish to add?"},
        {"arpdtyperecno", mod::AddBusinessTypes, "Business type not found. Do you wish to add?"},
        {"arpsprecno", mod::AddSalesmenData, "Salesman not found. Do you wish to add?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Each pass removes the '_code_' token of one add right from the current user's modules
        // string and restores the saved string at the end, so only that right is missing during
        // the pass.
        const QString rights =
            scalar("select modules from mnpsmain where record=:r", {{"r", CurrentUserRecNo}}).toString();
        sql("update mnpsmain set modules=:m where record=:r",
            {{"m", QString(rights).remove("_" + QString::number(c.code) + "_")}, {"r", CurrentUserRecNo}});
        opened_.clear();
        prompter_.clear();
        TfrmArpcode form(mod::AddDebtors);
        form.show();
        // Yes is queued for the add question. The right check then refuses with a second message,
        // and no form opens.
        prompter_.answer(ui::Button::Yes);
        emit form.combo(c.field)->notInList("Nowhere");
        EXPECT_TRUE(opened_.isEmpty()) << opened_.join(", ").toStdString();
        EXPECT_EQ(prompter_.messages(), (QStringList{c.question, "You have not been allowed access to this module"}));
        EXPECT_EQ(form.combo(c.field)->currentText(), "Nowhere");
        EXPECT_EQ(form.combo(c.field)->toolTip(), "Field cannot be blank");
        EXPECT_FALSE(OpenedFromForm);
        form.setFieldsChanged(false);
        sql("update mnpsmain set modules=:m where record=:r", {{"m", rights}, {"r", CurrentUserRecNo}});
    }
}

TEST_F(PartyForms, EachTabIsHighlightedAndFocusesItsFirstField)
{
    TfrmArpcode form(mod::AddDebtors);
    form.show();
    // The focus checks need an active window, so the test waits for activation without a time
    // limit.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
    // The first field of each of the four tabs in order: the code, the arpstmt check box, the
    // shipping grid's view and the remarks memo.
    QWidget* first[] = {form.edit("arpcode"), form.check("arpstmt"), form.grdShip()->view(), form.memRemarks()};
    EXPECT_TRUE(form.tabHighlighted(0));
    EXPECT_TRUE(form.edit("arpcode")->hasFocus());
    // cmdNext steps to tabs 1, 2 and 3 and then wraps to 0. After each step only the current tab
    // is highlighted, and its first field has focus.
    for (int tab : {1, 2, 3, 0}) {
        form.cmdNext()->click();
        ASSERT_EQ(form.pgcMain()->currentIndex(), tab);
        for (int other = 0; other < 4; ++other) EXPECT_EQ(form.tabHighlighted(other), other == tab) << tab << other;
        EXPECT_TRUE(first[tab]->hasFocus()) << tab;
    }
    // The other tabs show the name, read-only.
    form.edit("arpname")->setText("Ali Trading");
    // Each of the three other tabs has its own read-only copy of the name, named edtArpnameShow,
    // which follows the main name field.
    const auto shows = form.findChildren<QLineEdit*>("edtArpnameShow");
    EXPECT_EQ(shows.size(), 3);
    for (QLineEdit* e : shows) {
        EXPECT_EQ(e->text(), QStringLiteral("Ali Trading"));
        EXPECT_TRUE(e->isReadOnly());
    }
    // Entering the code or the name while adding selects its text.
    for (const char* f : {"arpname", "arpcode"}) {
        // Deselecting before focusing shows that entering the field while adding selects its whole
        // text.
        form.edit(f)->deselect();
        form.edit(f)->setFocus();
        EXPECT_EQ(form.edit(f)->selectedText(), form.edit(f)->text()) << f;
    }
}

TEST_F(PartyForms, RemarksOpenWithChangeAndCloseWhenLeft)
{
    TfrmArpcode form(mod::AddDebtors);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
    // Tab 3 holds the remarks. The memo starts read-only with its hint hidden.
    form.pgcMain()->setCurrentIndex(3);
    QPlainTextEdit* memo = form.memRemarks();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(form.lblRemarksHint()->isVisible());
    // Change opens the memo, focuses it and shows the hint. The hint points to Tab as the way out,
    // because Enter adds a line.
    form.cmdRemarksChange()->click();
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_TRUE(form.lblRemarksHint()->isVisible());
    EXPECT_EQ(form.lblRemarksHint()->text(), QStringLiteral("Press Tab to exit the field"));
    QTest::keyClicks(memo, "first");
    QTest::keyClick(memo, Qt::Key_Return);  // Enter adds a line while the memo is open
    QTest::keyClicks(memo, "second");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("first\nsecond"));
    // Typing in the open memo marks the form as changed.
    EXPECT_TRUE(form.fieldsChanged());
    form.cmdRemarksChange()->setFocus();  // leaving closes it
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(form.lblRemarksHint()->isVisible());
    // A double-click opens the memo again, just as the Change button does.
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    EXPECT_FALSE(memo->isReadOnly());

    // Displaying: the remarks stay closed.
    sql("insert into ardata (arpcode, arpname) values ('ZED', 'Zed')");
    OpenQueries("ardata", true);
    // The display form shows the last ardata row, which is the one just inserted.
    dtaQry3->qryArdata.last();
    TfrmArpcode shown(mod::DisplayDebtors);
    shown.show();
    // In display mode Change is disabled, and a double-click leaves the memo read-only.
    EXPECT_FALSE(shown.cmdRemarksChange()->isEnabled());
    QTest::mouseDClick(shown.memRemarks()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(shown.memRemarks()->isReadOnly());
    // Only shipping button 2, which opens the address form for viewing, stays visible.
    for (int i : {0, 1, 3}) EXPECT_TRUE(shown.shipButton(i)->isHidden()) << i;
    EXPECT_FALSE(shown.shipButton(2)->isHidden());
}

TEST_F(PartyForms, ShippingButtonsCheckTheirRightsAndOpenTheAddressForm)
{
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno, arpsprecno) values ('ALI', 'Ali', 1, 1, 1)");
    sql("insert into arship (arprecno, shipcode, shipdesc) values (1, 'HQ', 'Head office'), (1, 'WH', 'Warehouse')");
    OpenQueries("ardata", true);
    dtaQry3->qryArdata.first();
    TfrmArpcode form(mod::ChangeDebtors);
    form.show();
    EXPECT_EQ(form.grdShip()->model()->columnCount(), 2);
    // The '&' makes Alt+L the button's shortcut.
    EXPECT_EQ(form.shipButton(3)->text(), QStringLiteral("De&lete"));
    form.grdShip()->setCurrentRow(1);
    QString caption;
    int shown = -1;
    // look queues a timer that records the modal shipping form's caption and current index and
    // then closes it. It has to be called before each action that opens the form. If no modal form
    // is open it changes nothing.
    auto look = [&] {
        QTimer::singleShot(0, [&] {
            auto* ship = qobject_cast<TfrmShipdet*>(QApplication::activeModalWidget());
            if (!ship) return;
            caption = ship->windowTitle();
            shown = ship->currentIndex();
            ship->reject();
        });
    };
    look();
    form.shipButton(2)->click();
    EXPECT_EQ(caption, QStringLiteral("Displaying Shipping Addresses For [Ali]"));
    // The address form opens on index 1, the grid row selected before.
    EXPECT_EQ(shown, 1);
    look();
    QTest::keyClick(form.grdShip()->view(), Qt::Key_Return);  // Enter changes
    EXPECT_EQ(caption, QStringLiteral("Changing Shipping Addresses For [Ali]"));

    // Without the right to delete, the check refuses and nothing is asked.
    sql("update mnpsmain set modules=replace(modules, '_1000645_', '_') where name='ADMIN'");
    // Yes is queued anyway, so the missing question shows that the right check refused before
    // anything was asked.
    prompter_.answer(ui::Button::Yes);
    form.cmdShipDelete();
    EXPECT_EQ(form.addresses().size(), 2);
    EXPECT_FALSE(prompter_.messages().contains(QStringLiteral("Are you sure you want to delete this shipping address?")));
}

TEST_F(PartyForms, TheAddressFormPagesThroughTheListWhenDisplaying)
{
    // Three addresses with only their codes set. The display form opens on index 1 and pages
    // through this list.
    QVector<ShipAddress> list(3);
    list[0].shipcode = "A";
    list[1].shipcode = "B";
    list[2].shipcode = "C";
    TfrmShipdet form(mod::DisplayShippingAddresses, list, 1, "Ali");
    form.show();
    EXPECT_TRUE(form.navigator()->isVisible());
    EXPECT_EQ(form.edit("shipcode")->text(), QStringLiteral("B"));
    // Button 2 moves from B to C and stays on C at the end. Button 0 goes from C straight back to
    // A.
    const auto buttons = form.navigator()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 4);
    buttons.at(2)->click();
    EXPECT_EQ(form.edit("shipcode")->text(), QStringLiteral("C"));
    buttons.at(2)->click();  // stays on the last
    EXPECT_EQ(form.edit("shipcode")->text(), QStringLiteral("C"));
    buttons.at(0)->click();
    EXPECT_EQ(form.edit("shipcode")->text(), QStringLiteral("A"));

    QVector<ShipAddress> empty;
    // An empty list with index -1 opens the form for adding, so the navigator is hidden. Entering
    // each field selects its text.
    TfrmShipdet adding(mod::AddShippingAddresses, empty, -1, "Ali");
    adding.show();
    adding.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&adding, testsupport::kNoLimit));
    EXPECT_FALSE(adding.navigator()->isVisible());
    for (const char* f : {"shipdesc", "shipadd1", "shipcode"}) {
        adding.edit(f)->deselect();
        adding.edit(f)->setFocus();
        EXPECT_EQ(adding.edit(f)->selectedText(), adding.edit(f)->text()) << f;
    }
}

TEST_F(PartyForms, ACreditorHasNoControlOrShippingTab)
{
    // A creditor form with GstOn off has two tabs. The GST number edit and the arpsprecno combo do
    // not exist, so these lookups return null.
    Settings[slot::GstOn] = false;
    TfrmArpcode form(mod::AddCreditors);
    form.show();
    EXPECT_EQ(form.pgcMain()->count(), 2);
    EXPECT_EQ(form.edit("arpgstno"), nullptr);
    EXPECT_EQ(form.combo("arpsprecno"), nullptr);
}

TEST_F(PartyForms, ShippingCodesAreUniqueInTheList)
{
    // The form works on this list itself. A save appends the new address or replaces the one at
    // the index the form was opened on.
    QVector<ShipAddress> list;
    TfrmShipdet form(mod::AddShippingAddresses, list, -1, "Ali");
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Shipping Addresses For [Ali] (Count: 1)"));
    // A new address starts with a placeholder code that the user has to replace.
    EXPECT_EQ(form.edit("shipcode")->text(), QStringLiteral("*CHANGE ME"));
    form.edit("shipcode")->setText("HQ");
    EXPECT_TRUE(form.save());
    form.edit("shipcode")->setText("HQ");
    // A second HQ is refused and its field is marked, so the list still holds one entry.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.edit("shipcode")->toolTip(), QStringLiteral("Duplicate code found"));
    // A blank description fails its field check.
    form.edit("shipdesc")->setText("");
    EXPECT_FALSE(form.checkField(form.edit("shipdesc")));
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(FieldsChanged);

    // Opened on index 0 for changing, the form compares HQ only with the other entries, so the
    // save passes and updates shipcp in place.
    TfrmShipdet change(mod::ChangeShippingAddresses, list, 0, "Ali");
    change.edit("shipcp")->setText("Ahmad");
    EXPECT_TRUE(change.save());  // its own code is no duplicate
    EXPECT_EQ(list.at(0).shipcp, QStringLiteral("Ahmad"));
}

TEST_F(PartyForms, PicturesOfTheDebtorFormAndTheBrowser)
{
    // GST is on so the pictures include the GST fields. The two debtors fill the browser, and the
    // first one has two addresses for the shipping tab picture.
    Settings[slot::GstOn] = true;
    sql("insert into indcode (code, name) values ('47111', 'Retail trade')");
    sql("update arptype set indcoderecno=1");
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno, arpsprecno, arpadd1, arppostcode, "
        "arpterms) values ('ALI', 'Ali Trading Sdn Bhd', 1, 1, 1, '12 Jalan Ampang', '50450', 30), ('BEE', 'Bee "
        "Hardware', 1, 1, 1, '3 Jalan Klang', '58000', 60)");
    sql("insert into arship (arprecno, shipcode, shipdesc) values (:r, 'HQ', 'Head office'), (:r, 'WH', "
        "'Warehouse Shah Alam')",
        {{"r", scalar("select record from ardata where arpcode='ALI'")}});
    TfrmSpbrow browser(mod::ManageDebtors);
    browser.show();
    browser.grab().save("masters_debtor_browser.png");
    // Moving the browser's query to its first row chooses the record the change form opens on.
    browser.browseQuery()->first();
    TfrmArpcode form(mod::ChangeDebtors);
    form.show();
    form.grab().save("masters_debtor_form.png");
    // Only the grab is asserted. The PNG files are written for people to look at.
    EXPECT_FALSE(form.grab().isNull());
    form.pgcMain()->setCurrentIndex(2);
    form.grab().save("masters_debtor_form_shipping.png");
    form.pgcMain()->setCurrentIndex(3);
    form.grab().save("masters_debtor_form_remarks.png");
}

}  // namespace
