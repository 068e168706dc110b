// The debtor and creditor form with its shipping addresses, offscreen; and
// pictures of the debtor form and the browser for looking at.

#include "masters/forms/frmarpcode.h"
#include "masters/forms/frmshipdet.h"
#include "masters/forms/frmspbrow.h"
#include "platform/db/query.h"
#include "services/opentables.h"
#include "platform/ui/widgets/edits.h"
#include "tests/masters/formsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PartyForms : public MasterFormFixture {
protected:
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
        form.cmdShipAdd();
    }
};

TEST_F(PartyForms, ANewDebtorWithTwoAddressesStoresBothUnderItsRecord)
{
    TfrmArpcode form(1000605);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Debtor's Data (Count: 1)"));
    EXPECT_EQ(form.pgcMain()->count(), 4);
    EXPECT_EQ(form.combo("arparearecno")->currentText(), QStringLiteral("Kuala Lumpur"));
    EXPECT_EQ(Settings[slot::PartyRecNo].toInt(), -77);
    form.edit("arpcode")->setText("ALI");
    form.edit("arpname")->setText("Ali Trading");
    addAddresses(form, {"HQ", "WH"});
    EXPECT_EQ(form.addresses().size(), 2);
    ASSERT_TRUE(form.save());
    const int rec = scalar("select record from ardata where arpcode='ALI'").toInt();
    EXPECT_EQ(scalar("select count(*) from arship where arprecno=:r", {{"r", rec}}).toInt(), 2);
    EXPECT_EQ(scalar("select arpsp from ardata where record=:r", {{"r", rec}}).toString(), QStringLiteral("Siti"));
    // The next new debtor starts with an empty list.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Debtor's Data (Count: 2)"));
    EXPECT_TRUE(form.addresses().isEmpty());
}

TEST_F(PartyForms, DeletingAnAddressThenDiscardingTheDebtorLeavesArshipAlone)
{
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno, arpsprecno) values ('ALI', 'Ali', 1, 1, 1)");
    sql("insert into arship (arprecno, shipcode) values (1, 'HQ'), (1, 'WH')");
    OpenQueries("ardata", true);
    dtaQry3->qryArdata.first();
    TfrmArpcode form(1000610);
    form.show();
    ASSERT_EQ(form.addresses().size(), 2);
    form.grdShip()->setCurrentCell(0, 0);
    form.cmdShipDelete();
    EXPECT_EQ(form.addresses().size(), 1);
    prompter_.answer(ui::Button::Yes);
    form.reject();
    EXPECT_EQ(prompter_.messages().value(0),
              QStringLiteral("One or more fields have been updated. Are you sure you want to discard these changes?"));
    EXPECT_EQ(count("arship"), 2);
}

TEST_F(PartyForms, FieldChecksMarkTheFields)
{
    TfrmArpcode form(1000605);
    form.show();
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
    for (const Case& c : cases) {
        QLineEdit* e = form.edit(c.field);
        e->setText(c.text);
        form.checkField(e);
        EXPECT_EQ(e->toolTip(), QString::fromLatin1(c.message)) << c.field << " " << c.text;
    }
}

TEST_F(PartyForms, AForcedEngineErrorKeepsPartyLogAndAddresses)
{
    native("create trigger failship before insert on arship begin select raise(abort, 'disk full'); end");
    TfrmArpcode form(1000605);
    form.show();
    form.edit("arpcode")->setText("ALI");
    addAddresses(form, {"HQ"});
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages().value(0),
              QStringLiteral("This record could not be saved at this time. Please try again later."));
    EXPECT_EQ(scalar("select count(*) from ardata where arpcode='ALI'").toInt(), 0);
    EXPECT_EQ(count("arship"), 0);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Add Debtors'").toInt(), 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.addresses().size(), 1);
}

TEST_F(PartyForms, AnUnknownLocationOpensTheLocationFormAndIsTakenWhenSaved)
{
    answer_ = [this](const ui::WindowRequest& r) -> std::optional<int> {
        EXPECT_EQ(CodeTableModule, 1000500);
        EXPECT_TRUE(OpenedFromForm);
        sql("insert into area (code, name) values (:c, :n)", {{"c", NotInListValue.toUpper()}, {"n", NotInListValue}});
        (void)r;
        return ui::ModalOk;
    };
    TfrmArpcode form(1000605);
    form.show();
    prompter_.answer(ui::Button::Yes);
    emit form.combo("arparearecno")->notInList("Shah Alam");
    EXPECT_EQ(opened_, QStringList{"TfrmAreadet:1000505"});
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("Location not found. Do you wish to add?"));
    EXPECT_EQ(form.combo("arparearecno")->currentText(), QStringLiteral("Shah Alam"));
    EXPECT_FALSE(OpenedFromForm);
    EXPECT_EQ(CodeTableModule, 0);
}

TEST_F(PartyForms, ACreditorHasNoControlOrShippingTab)
{
    Settings[slot::GstOn] = false;
    TfrmArpcode form(2000010);
    form.show();
    EXPECT_EQ(form.pgcMain()->count(), 2);
    EXPECT_EQ(form.edit("arpgstno"), nullptr);
    EXPECT_EQ(form.combo("arpsprecno"), nullptr);
}

TEST_F(PartyForms, ShippingCodesAreUniqueInTheList)
{
    QVector<ShipAddress> list;
    TfrmShipdet form(1000630, list, -1, "Ali");
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Shipping Addresses For [Ali] (Count: 1)"));
    EXPECT_EQ(form.edit("shipcode")->text(), QStringLiteral("*CHANGE ME"));
    form.edit("shipcode")->setText("HQ");
    EXPECT_TRUE(form.save());
    form.edit("shipcode")->setText("HQ");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.edit("shipcode")->toolTip(), QStringLiteral("Duplicate code found"));
    form.edit("shipdesc")->setText("");
    EXPECT_FALSE(form.checkField(form.edit("shipdesc")));
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(FieldsChanged);

    TfrmShipdet change(1000635, list, 0, "Ali");
    change.edit("shipcp")->setText("Ahmad");
    EXPECT_TRUE(change.save());  // its own code is no duplicate
    EXPECT_EQ(list.at(0).shipcp, QStringLiteral("Ahmad"));
}

TEST_F(PartyForms, PicturesOfTheDebtorFormAndTheBrowser)
{
    Settings[slot::GstOn] = true;
    sql("insert into indcode (code, name) values ('47111', 'Retail trade')");
    sql("update arptype set indcoderecno=1");
    sql("insert into ardata (arpcode, arpname, arparearecno, arpdtyperecno, arpsprecno, arpadd1, arppostcode, "
        "arpterms) values ('ALI', 'Ali Trading Sdn Bhd', 1, 1, 1, '12 Jalan Ampang', '50450', 30), ('BEE', 'Bee "
        "Hardware', 1, 1, 1, '3 Jalan Klang', '58000', 60)");
    TfrmSpbrow browser(1000600);
    browser.show();
    browser.grab().save("masters_debtor_browser.png");
    dtaQry3->qryArdata.first();
    TfrmArpcode form(1000610);
    form.show();
    form.grab().save("masters_debtor_form.png");
    EXPECT_FALSE(form.grab().isNull());
}

}  // namespace
