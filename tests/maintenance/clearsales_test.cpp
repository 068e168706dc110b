/*
 * Clears invoice records over a date range, tested through ClearInvoiceData and through its
 * window. The fixture plants bare invoices, each with one line and one debtors' ledger row. The
 * cases run in order on the same books, so each range sees only what earlier cases left.
 */
#include "maintenance/clearsales.h"
#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmclearsales.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"

#include <QPushButton>

class ClearSalesTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // With user logging on, the first test still expects no userlog row after clearing.
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 6, 30);
    }
    // Every invoice is numbered X and its ledger row carries that reference, yet all three ledger
    // rows are expected to stay.
    int invoice(const QDate& D)
    {
        sql("insert into sales (date, invno) values (:d, 'X')", {{"d", D}});
        const int rec = scalar("select max(record) from sales").toInt();
        sql("insert into salesdet (salerecno) values (:r)", {{"r", rec}});
        sql("insert into arledger (invref, debit) values ('X', 10)");
        return rec;
    }
};

TEST_F(ClearSalesTest, InvoicesOfTheRangeAndEveryOrphanLineGo)
{
    invoice(QDate(2024, 5, 31));
    invoice(QDate(2024, 6, 1));
    invoice(QDate(2024, 7, 1));
    sql("insert into salesdet (salerecno) values (9999)");  // orphaned earlier

    struct Case {
        QDate from, to;
        int cleared;
        QString message;
    };
    // These run in order. 2/6 to 30/6 finds no invoice, though the orphan line already goes. 1/6
    // alone takes one. The whole year takes the 31/5 and 1/7 ones left, so sales ends empty.
    const std::vector<Case> cases{
        {QDate(2024, 6, 2), QDate(2024, 6, 30), 0, "0 invoice records cleared successfully"},
        {QDate(2024, 6, 1), QDate(2024, 6, 1), 1, "1 invoice record cleared successfully"},
        {QDate(2024, 1, 1), QDate(2024, 12, 31), 2, "2 invoice records cleared successfully"},
    };
    for (const Case& c : cases) {
        const ClearSalesOutcome o = ClearInvoiceData(c.from, c.to);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.count, c.cleared);
        EXPECT_EQ(ClearedInvoicesMessage(o.count), c.message);
        // This is checked after every case, including the one clearing nothing.
        EXPECT_EQ(scalar("select count(*) from salesdet where not salerecno in (select record from sales)").toInt(), 0);
    }
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("arledger"), 3);  // the ledger rows stay
    EXPECT_EQ(scalar("select count(*) from userlog").toInt(), 0);
}

TEST_F(ClearSalesTest, WindowChecksDatesAndConfirmation)
{
    invoice(QDate(2024, 6, 30));
    TfrmClearsales f;
    f.show();
    EXPECT_EQ(f.edtDate1->date(), ProgramDate);
    EXPECT_FALSE(f.cmdStart->isEnabled());
    f.edtYes->setText("YES");
    EXPECT_TRUE(f.cmdStart->isEnabled());
    // 1/6 falls before the starting date of 30/6 the window opened with.
    f.edtDate2->setDate(QDate(2024, 6, 1));
    EXPECT_EQ(f.edtDate2->toolTip(), "Ending date must be later than or equal to the starting date");
    EXPECT_FALSE(f.cmdStart->isEnabled());
    // 5/6 is still after 1/6, so the message moves to the box just changed and the other box's tip
    // clears.
    f.edtDate1->setDate(QDate(2024, 6, 5));
    EXPECT_EQ(f.edtDate1->toolTip(), "Starting date must be earlier than or equal to the ending date");
    EXPECT_TRUE(f.edtDate2->toolTip().isEmpty());
    f.edtDate1->setText("");
    EXPECT_EQ(f.edtDate1->toolTip(), "Date cannot be blank");
    f.edtDate1->setDate(QDate(2024, 1, 1));
    f.edtDate2->setDate(QDate(2024, 12, 31));
    EXPECT_EQ(f.invalidFields(), 0);
    f.cmdStartClick();
    EXPECT_EQ(prompter_.messages().last(), "1 invoice record cleared successfully");
    EXPECT_TRUE(f.edtYes->text().isEmpty());
    EXPECT_FALSE(f.cmdStart->isEnabled());

    // The backup opens with OpenedFromForm set, cleared afterwards.
    sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_3000005_')");
    CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
    bool flagged = false;
    // The hook answers OK without showing the window. It records whether TfrmBackup was asked for
    // with that tag while OpenedFromForm was set.
    ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
        flagged = r.formClass == "TfrmBackup" && r.tag == 3000005 && OpenedFromForm;
        return ui::ModalOk;
    });
    f.cmdBackupClick();
    EXPECT_TRUE(flagged);
    EXPECT_FALSE(OpenedFromForm);
}
