// The items-to-invoice window, offscreen: Create, Invoices (the document
// manager opened in its mode) and Remove with their messages, and the
// refusals of GST-locked items before anything opens or is deleted.

#include "assets/forms/frmitem2invb.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/paintedtexts.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Item2invWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 4;
        sql("insert into ardata (arpcode, arpname) values ('D1', 'One'), ('D2', 'O''Brien & Co')");
        sql("insert into stokdat (code, name) values ('S1', 'Service')");
        ui::setAccessCheck([](int) { return true; });
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + QStringLiteral(":") + QString::number(r.tag.value_or(0)) + QStringLiteral(":") +
                           Settings[slot::ItemToInvoiceMode].toString();
            return 0;
        });
    }
    void TearDown() override
    {
        Settings[slot::GstLockOn] = false;
        ui::setWindowHook(nullptr);
        ui::setAccessCheck(nullptr);
        ClaimsFixture::TearDown();
    }
    void item(const char* debtor, double gross, const QDate& date = QDate(2024, 5, 1))
    {
        sql("insert into item2inv (arprecno, date, ref, glrecno, stkrecno, maindesc, qty, grossamt, total) "
            "values (:a, :d, 'R''1%', :g, :s, 'Monthly service', 1, :gr, :gr)",
            {{"a", rec("ardata", "arpcode", QString::fromUtf8(debtor))}, {"d", date}, {"g", gl("6100")},
             {"s", rec("stokdat", "code", QStringLiteral("S1"))}, {"gr", gross}});
    }
    // The window shown on its first item, and Create answered Yes and
    // waited for.
    void createThrough(TfrmItem2invb& form)
    {
        form.show();
        form.grid()->setCurrentRow(0);
        prompter_.answer(ui::Button::Yes);
        form.createClick();
        form.waitForCreate();
    }
    QStringList opened_;
};

TEST_F(Item2invWindowTest, CreateInvoicesThenRemoveThem)
{
    item("D1", 100.00);
    item("D2", 40.00);
    TfrmItem2invb form;
    form.show();
    form.grid()->setCurrentRow(0);
    testsupport::saveShot(&form, "frmitem2invb.png");

    form.invoicesClick();
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("No invoices have been created from items to invoice yet"));
    EXPECT_TRUE(opened_.isEmpty());

    prompter_.clear();
    form.createClick();  // No to the question: nothing made
    EXPECT_EQ(count("sales"), 0);
    prompter_.answer(ui::Button::Yes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    {
        testsupport::PaintedTexts painted(form.lblStatus);
        form.createClick();
        // The invoices are made on the window's job runner: the window is
        // disabled and stays open until the job has ended.
        EXPECT_TRUE(form.creating());
        EXPECT_FALSE(form.isEnabled());
        form.reject();
        form.close();
        EXPECT_TRUE(form.isVisible());
        form.waitForCreate();
        EXPECT_EQ(painted.texts, QStringList{"Preparing..."});
    }
    EXPECT_FALSE(form.creating());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.lblStatus->text(), QStringLiteral("Completed"));
    EXPECT_EQ(prompter_.messages().last(), QStringLiteral("2 invoices created successfully"));
    EXPECT_EQ(count("sales"), 2);
    EXPECT_EQ(scalar("select count(*) from item2inv where invoiced").toInt(), 2);

    form.invoicesClick();
    EXPECT_EQ(opened_, QStringList{QStringLiteral("TfrmRctbrow:1002145:ITEM2INV")});
    EXPECT_TRUE(Settings[slot::ItemToInvoiceMode].toString().isEmpty());

    prompter_.clear();
    form.createClick();  // every item invoiced now
    EXPECT_EQ(prompter_.messages().value(0), QStringLiteral("There are no items to-invoice which have not been invoiced"));

    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.removeClick();
    EXPECT_EQ(prompter_.messages().last(), QStringLiteral("Created and unposted invoices removed successfully"));
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(scalar("select count(*) from item2inv where invoiced").toInt(), 0);
}

// A Create that fails part way writes nothing: the earlier unnumbered
// invoices it removes first are still there, no item is marked invoiced.
TEST_F(Item2invWindowTest, AFailedCreateIsRolledBackAndSaysSo)
{
    item("D1", 100.00);
    TfrmItem2invb form;
    createThrough(form);
    ASSERT_EQ(count("sales"), 1);
    const int earlier = scalar("select record from sales").toInt();

    item("D2", 40.00);
    // The second debtor's invoice cannot be written: both are unnumbered.
    sql("create unique index one_unnumbered on sales (invno)");
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.createClick();
    EXPECT_TRUE(form.creating());
    // Its end arrives through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.creating(); }, testsupport::kHangLimit));
    // The window's text, then the engine's.
    EXPECT_EQ(prompter_.messages().last(),
              QStringLiteral("This record could not be saved at this time. Please try again later.\nUNIQUE constraint failed: sales.invno"));
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.lblStatus->text(), QString());
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(scalar("select record from sales").toInt(), earlier);
    EXPECT_EQ(scalar("select count(*) from item2inv where invoiced").toInt(), 1);
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Item2invWindowTest, GstLockedItemIsNeitherChangedNorDeleted)
{
    item("D1", 10.00, QDate(2024, 3, 31));
    item("D2", 20.00, QDate(2024, 4, 1));
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    TfrmItem2invb form;
    form.show();
    form.grid()->setCurrentRow(0);  // dated on the lock date
    form.changeClick(1002110);
    form.deleteClick(1002120);
    EXPECT_EQ(prompter_.messages(), (QStringList{QStringLiteral("Changes not allowed for GST locked transactions"),
                                                 QStringLiteral("Deletions not allowed for GST locked transactions")}));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(count("item2inv"), 2);

    prompter_.clear();
    form.grid()->setCurrentRow(1);
    form.changeClick(1002110);
    EXPECT_EQ(opened_, QStringList{QStringLiteral("TfrmSalesd2:1002110:")});
    prompter_.answer(ui::Button::Yes);
    form.deleteClick(1002120);
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Are you sure you want to DELETE this item?")});
    EXPECT_EQ(count("item2inv"), 1);
    EXPECT_EQ(scalar("select date from item2inv").toDate(), QDate(2024, 3, 31));
}

// A created invoice whose consigned goods a numbered creditors' consignment
// sale accounts as sold: Create and Remove say why they cannot go on before
// their questions, and nothing is deleted or made again.
TEST_F(Item2invWindowTest, CreateAndRemoveStopAtAnInvoiceANumberedCreditorSaleHolds)
{
    item("D1", 100.00);
    TfrmItem2invb form;
    createThrough(form);
    ASSERT_EQ(count("sales"), 1);
    const int invoice = scalar("select record from sales").toInt();
    // What the extraction and the numbering leave: the sale's line names the
    // invoice.
    sql("insert into apdata (arpcode, arpname) values ('C1', 'Supplier')");
    sql("insert into csncsal (arprecno, date, tranno) values (:c, '2024-04-30', 'CSNCS00001')",
        {{"c", rec("apdata", "arpcode", QStringLiteral("C1"))}});
    sql("insert into csncsal2 (salerecno, stkrecno, maindesc, qty, invno, invrecno) values (:s, :k, 'Service', 1, '!?', :i)",
        {{"s", scalar("select max(record) from csncsal")}, {"k", rec("stokdat", "code", QStringLiteral("S1"))}, {"i", invoice}});
    sql("update item2inv set invoiced=False");
    const QString refusal = QStringLiteral(
        "This invoice number is currently in use by another module and cannot be deleted\n"
        "One, invoice !? dated %1: creditor's consignment sale CSNCS00001\n"
        "Post the created invoices, or delete or cancel that consignment sale, first")
                                .arg(DateToStr(ProgramDate));
    const int logged = count("userlog");

    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    form.createClick();
    EXPECT_FALSE(form.creating());
    prompter_.answer(ui::Button::Yes);
    form.removeClick();
    EXPECT_EQ(prompter_.messages(), (QStringList{refusal, refusal}));
    EXPECT_EQ(scalar("select record from sales").toInt(), invoice);
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("salesdet"), 1);
    EXPECT_EQ(scalar("select count(*) from item2inv where invoiced").toInt(), 0);
    EXPECT_EQ(count("userlog"), logged);
    EXPECT_TRUE(form.isEnabled());
}

}  // namespace
