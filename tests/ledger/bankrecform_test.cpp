/*
 * Drives the bank reconciliation form against account 1000, with a remembered code and January
 * dates in prefer and the same postings as the ledger tests, none flagged as opening. Each test
 * shows or builds the form and clicks OK to extract rows into the grid. It then ticks, prints,
 * closes or edits fields and checks the database, the windows opened and the messages shown. The
 * last test clears the remembered dates and posts its own rows to cover a first reconciliation.
 */
#include "ledger/bankrec.h"
#include "ledger/forms/frmbankrec.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

class BankRecForm : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2017, 2, 15);
        Settings[slot::LogUser] = true;
        sql("insert into mnpsmain (name, realname, override, modules) values ('ADMIN', 'Admin', False, "
            "'_2008300_2008305_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
        sql("delete from prefer");
        sql("insert into prefer (defcode4recon, defdate1recon, defdate2recon) values ('1000', '2017-01-01', "
            "'2017-01-31')");
        // An empty on string stores a null clear date through the *r.on check; tranrecno is 0 for
        // every row.
        const struct {
            const char* date;
            const char* no;
            double debit, credit;
            bool cleared;
            const char* on;
        } rows[] = {{"2016-12-31", "OB", 5000, 0, true, "2016-12-31"}, {"2017-01-03", "RT0001", 1200, 0, true, "2017-01-05"},
                    {"2017-01-10", "PV0001", 0, 300, true, "2017-01-31"}, {"2017-01-20", "PV0002", 0, 450, true, "2017-02-02"},
                    {"2017-01-25", "RT0002", 800, 0, false, ""},          {"2017-01-28", "PV0003", 0, 75.5, true, ""},
                    {"2017-01-30", "JV0001", 0, 0, false, ""},            {"2017-02-05", "PV0004", 0, 100, false, ""}};
        for (const auto& r : rows)
            sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, cleared, cleardate, trantype, "
                "tranrecno) values ((select record from glac where glcode='1000'), :d, :n, :n, :dr, :cr, :c, :cd, "
                "'GLTRAN', 0)",
                {{"d", QString::fromLatin1(r.date)}, {"n", QString::fromLatin1(r.no)}, {"dr", r.debit},
                 {"cr", r.credit}, {"c", r.cleared},
                 {"cd", *r.on ? QVariant(QDate::fromString(QString::fromLatin1(r.on), Qt::ISODate)) : QVariant()}});
    }

    // Returns the index of the first row with that tranno in the form's rows, or -1 when there is
    // none.
    int row(TfrmBankrec& f, const QString& no)
    {
        for (int i = 0; i < f.rows().size(); ++i)
            if (f.rows().at(i).tranno == no) return i;
        return -1;
    }
};

TEST_F(BankRecForm, TicksSurviveTheCloseBoxAndTheStatementOpens)
{
    auto f = std::make_unique<TfrmBankrec>();
    // Showing the form fills the code, title and dates from prefer's remembered values.
    f->show();
    EXPECT_EQ(f->edtBankcode()->text(), "1000");
    EXPECT_EQ(f->windowTitle(), "Prepare Bank Reconciliation Statement For Bank");
    EXPECT_EQ(f->datDate2()->date(), QDate(2017, 1, 31));
    f->cmdOKClick();
    // Six January rows, as in the ledger tests; the opening and February rows fall outside the
    // range.
    ASSERT_EQ(f->grid()->rowCount(), 6);
    f->tickRow(row(*f, "RT0002"));
    f->grid()->selectRow(0);
    // Saves a picture of the form with RT0002 ticked and the first row selected.
    testsupport::saveShot(f.get(), "bankrec.png");

    QStringList opened;
    // The registry answers the report window at once with ModalOk, and the hook records each
    // window class the form asks for.
    ui::windowRegistry().add("TfrmPbankrec", [](const ui::WindowRequest&) { return ui::ModalOk; });
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r.formClass;
        return ui::ModalOk;
    });
    f->cmdPrintClick();
    // The hook and registry are emptied before the checks, so no later test sees them.
    ui::setWindowHook(nullptr);
    ui::windowRegistry().clear();
    EXPECT_EQ(opened, QStringList({"TfrmPbankrec"}));
    // Printing stored the report title in repctrl.
    EXPECT_EQ(scalar("select str1 from repctrl where reportname='bankrec'").toString(),
              "Bank Reconciliation Statement For Bank");
    // Print saved the tick; a later tick is saved by the close box.
    EXPECT_TRUE(scalar("select cleared from gledger where tranno='RT0002'").toBool());
    // PV0001 was already cleared, so this tick unticks it and empties its clear date.
    f->tickRow(row(*f, "PV0001"));
    f->close();
    EXPECT_FALSE(scalar("select cleared from gledger where tranno='PV0001'").toBool());
    EXPECT_TRUE(scalar("select cleardate from gledger where tranno='PV0001'").isNull());
    // The close also logged the code and the remembered dates.
    EXPECT_EQ(scalar("select remarks from userlog where action='BANKREC'").toString(),
              "1000, Dates: 01/01/2017 To 31/01/2017");
}

TEST_F(BankRecForm, StatusOptionsAndUnknownCodes)
{
    TfrmBankrec f;
    // Option 2 lists only the two uncleared January rows, RT0002 and JV0001.
    f.status(2)->setChecked(true);
    f.cmdOKClick();
    EXPECT_EQ(f.grid()->rowCount(), 2);
    f.edtBankcode()->setText("");
    f.edtBankcodeExit();
    EXPECT_EQ(f.edtBankcode()->toolTip(), "Bank code cannot be blank");
    // A blank code is refused with a tooltip, and OK is disabled.
    EXPECT_FALSE(f.cmdOK()->isEnabled());
    // Entering the code tells its lookup key until a code is given.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(f.edtBankcode(), &focusIn);
    EXPECT_EQ(f.statusText()->text(), "Press F2 To Select");
    f.edtBankcode()->setText("1000");
    f.edtBankcodeExit();
    EXPECT_EQ(f.statusText()->text(), "");
    // A 2016 range has no postings, so OK shows the no-records message.
    f.datDate1()->setDate(QDate(2016, 1, 1));
    f.datDate2()->setDate(QDate(2016, 1, 31));
    f.cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"No records found"}));
}

// A first reconciliation: no remembered dates, so the form opens on the
// program date's month, and the opening balance dated before it is still
// uncleared. It must be listed to be ticked, or the statement counts it as an
// item the bank has not seen and the bank's balance comes out 50,000.00 short.
TEST_F(BankRecForm, AnUnclearedOpeningBalanceBeforeTheDefaultStartIsListed)
{
    // With the remembered dates gone, the start falls back to the first of February, the program
    // date's month.
    sql("update prefer set defdate1recon=NULL, defdate2recon=NULL");
    // Names the scratch table that the statement fills.
    Settings[slot::ScratchName1 + 1] = "nc0b01.dat";
    sql("delete from gledger");
    const int bank = FindBankAccount("1000");
    const auto post = [&](const char* date, const char* no, double debit, double credit) {
        sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, cleared, trantype, tranrecno) "
            "values (:g, :d, :n, :n, :dr, :cr, False, 'GLTRAN', 0)",
            {{"g", bank}, {"d", QString::fromLatin1(date)}, {"n", QString::fromLatin1(no)}, {"dr", debit},
             {"cr", credit}});
    };
    // The opening balance is dated a day before the default start and left uncleared.
    post("2017-01-31", "OB", 50000, 0);
    post("2017-02-03", "RT0001", 4060, 0);
    post("2017-02-08", "PV0001", 0, 4000);

    TfrmBankrec f;
    f.show();
    EXPECT_EQ(f.datDate1()->date(), QDate(2017, 2, 1));
    f.cmdOKClick();
    QStringList listed;
    for (const BankRecRow& r : f.rows()) listed << r.tranno;
    // OB is listed, though dated before the start, because it is still uncleared.
    EXPECT_EQ(listed, QStringList({"OB", "RT0001", "PV0001"}));
    f.cmdClearallClick();
    f.cmdOKClick();  // saves the ticks before extracting again
    const BankRecStatement s = BankRecStatementData(bank, QDate(2017, 2, 28));
    EXPECT_EQ(s.itemCount, 0);
    // 50000 + 4060 - 4000 = 50060, and with every row cleared the bank's balance matches.
    EXPECT_DOUBLE_EQ(s.bookBalance, 50060.00);
    EXPECT_DOUBLE_EQ(s.bankBalance, 50060.00);

    // Once ticked, the opening row stays out of later months' lists, and a
    // cleared row before the start is never listed.
    listed.clear();
    // rows() now holds the re-extraction made by the second OK.
    for (const BankRecRow& r : f.rows()) listed << r.tranno;
    EXPECT_EQ(listed, QStringList({"RT0001", "PV0001"}));
}

}  // namespace
