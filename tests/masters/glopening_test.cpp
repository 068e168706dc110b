// The general-ledger, debtors' and creditors' opening balances: the checks of
// the window and the one-transaction save of the three working lists.

#include "masters/glopening.h"
#include "tests/support/companyfixture.h"

#include <QDate>

namespace {

// Every test starts from four GL accounts, two debtors and one creditor, with the three working
// lists opened on whatever opening rows are already stored.
class GLOpeningTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // A current user and user logging are both set so that a save writes userlog rows, which
        // SaveWritesAllThreeLedgers counts and reads back.
        CurrentUserRecNo = 1;
        Settings[slot::LogUser] = true;
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
        // Types 'DL' and 'CL' are the ones the control checks are called with, so 3000 and 4000
        // act as the debtors' and creditors' control accounts.
        sql("insert into glac (glcode, glname, gltype) values ('3000', 'Debtors', 'DL')");
        sql("insert into glac (glcode, glname, gltype) values ('4000', 'Creditors', 'CL')");
        sql("insert into glac (glcode, glname, gltype) values ('5000', 'Capital', 'BS')");
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        sql("insert into ardata (arpcode, arpname) values ('D2', 'Debtor Two')");
        sql("insert into apdata (arpcode, arpname) values ('C1', 'Creditor One')");
        openLists();
    }

    // Rows inserted with sql() reach the lists only after this reopen, so tests call it again
    // after direct inserts.
    void openLists()
    {
        for (db::Query* q : {&dtaQry->qryGlob, &dtaQry->qryArob, &dtaQry->qryApob}) {
            q->close();
            q->open();
        }
        // asRead is taken right after the lists open; save() hands it to SaveOpeningBalances as
        // the state the lists started from.
        asRead = ReadOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, obDate);
    }

    int rec(const QString& table, const QString& codeField, const QString& code)
    {
        // An unknown code gives a null result, which toInt turns into 0.
        return scalar("select record from " + table + " where " + codeField + "=:c", {{"c", code}}).toInt();
    }

    // A GL row as the detail window leaves it: the amount split into a debit
    // or a credit.
    void addGL(const QString& glcode, double amt)
    {
        db::Query& q = dtaQry->qryGlob;
        q.append();
        q.fieldByName("glrecno").setAsInteger(rec("glac", "glcode", glcode));
        q.fieldByName("glcode").setAsString(glcode);
        // gltype is copied from glac so that the control checks can find the DL and CL rows in the
        // list.
        q.fieldByName("gltype").setAsString(scalar("select gltype from glac where glcode=:c", {{"c", glcode}}).toString());
        q.fieldByName("tranno").setAsString("*B/F*");
        q.fieldByName("sdesc").setAsString("Opening Balance");
        q.fieldByName("desc").setAsString("Opening Balance");
        q.fieldByName("debit").setAsFloat(amt > 0 ? amt : 0.0);
        q.fieldByName("credit").setAsFloat(amt > 0 ? 0.0 : -amt);
        q.fieldByName("amt").setAsFloat(amt);
        q.post();
    }

    // The debit carries the sign, so creditor rows pass a negative amount; tax is always zero.
    void addParty(db::Query& q, const QString& table, const QString& code, const QString& inv, double debit,
                  const QDate& date)
    {
        q.append();
        q.fieldByName("arprecno").setAsInteger(rec(table, "arpcode", code));
        q.fieldByName("arpcode").setAsString(code);
        q.fieldByName("invref").setAsString(inv);
        q.fieldByName("trandate").setAsDate(date);
        q.fieldByName("debit").setAsFloat(debit);
        q.fieldByName("taxdebit").setAsFloat(0.0);
        q.post();
    }

    // The error text is filled in whether or not the save succeeds, so a failed assertion can
    // print it.
    bool save(QString* error = nullptr)
    {
        const SaveResult r = SaveOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, asRead, obDate, caption);
        if (error) *error = r.message;
        return r.saved();
    }

    // Every row of the three ledgers and the user log, to compare whole.
    QString snapshot()
    {
        QString out;
        for (const char* t : {"gledger", "arledger", "apledger", "userlog"}) {
            const db::Result r = sql(QString("select * from ") + t + " order by record");
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (const QVariant& v : row) cells << v.toString();
                out += QString(t) + ": " + cells.join("|") + "\n";
            }
        }
        return out;
    }

    OpeningBalancesAsRead asRead;
    const QDate obDate{2024, 1, 1};
    const QString caption = "Manage General Ledger, Debtors' and Creditors' Opening Balances";
};

// Debits over credits shows "DR>" and credits over debits shows "CR>" with the sign kept, both
// with thousands separators and two decimals. A control difference is the ledger total minus the
// control amount: 999.99 - 1000.00 = -0.01.
TEST_F(GLOpeningTest, BalanceAndControlPanels)
{
    EXPECT_EQ(GLBalanceStatus(0.0).text, "GL DR=GL CR");
    EXPECT_EQ(GLBalanceStatus(0.0).colour, PanelColour::Lime);
    EXPECT_EQ(GLBalanceStatus(1250.0).text, "GL DR>: 1,250.00");
    EXPECT_EQ(GLBalanceStatus(-3.5).text, "GL CR>: -3.50");
    EXPECT_EQ(GLBalanceStatus(-3.5).colour, PanelColour::Yellow);

    const PanelStatus diff = LedgerControlStatus("DL", 999.99, 1000.00, true);
    EXPECT_EQ(diff.text, "DL Diff: -0.01");
    EXPECT_EQ(diff.colour, PanelColour::Yellow);
    EXPECT_EQ(LedgerControlStatus("DL", 1000.00, 1000.00, true).text, "DL OB=GL Ctrl");
    // The last argument says whether the list has a control row; without one the panel reports
    // that and turns silver.
    EXPECT_EQ(LedgerControlStatus("DL", 0.0, 0.0, false).text, "No DL OB");
    EXPECT_EQ(LedgerControlStatus("CL", 0.0, 0.0, false).colour, PanelColour::Silver);
    EXPECT_EQ(LedgerControlStatus("CL", -800.0, -800.0, true).text, "CL OB=GL Ctrl");
}

TEST_F(GLOpeningTest, ProposedAmountBalancesTheList)
{
    // On an empty list the difference is 0 and the proposal is 1.00. Otherwise it is the
    // difference negated: 500 proposes -500.
    EXPECT_EQ(ProposedOpeningAmount(GLListDifference(dtaQry->qryGlob)), 1.00);
    addGL("1000", 500.0);
    EXPECT_EQ(GLListDifference(dtaQry->qryGlob), 500.0);
    EXPECT_EQ(ProposedOpeningAmount(GLListDifference(dtaQry->qryGlob)), -500.00);
    addGL("5000", -500.0);
    EXPECT_EQ(GLListDifference(dtaQry->qryGlob), 0.0);
    EXPECT_EQ(ControlAccountAmount(dtaQry->qryGlob, "DL"), 0.0);
    EXPECT_FALSE(HasControlAccount(dtaQry->qryGlob, "DL"));
}

TEST_F(GLOpeningTest, OpeningDateMayNotFollowTheFiscalStart)
{
    // Fiscal month 4 of 2024 starts on 1 April 2024.
    const QDate start = FirstFiscalDate(4, 2024);
    EXPECT_EQ(start, QDate(2024, 4, 1));
    EXPECT_EQ(CheckOpeningDate(start, start), "");
    EXPECT_EQ(CheckOpeningDate(start.addDays(-30), start), "");
    // Any day before the fiscal start is accepted, and even one day after is refused.
    EXPECT_EQ(CheckOpeningDate(start.addDays(1), start), "Date cannot be later than the first fiscal date");
    EXPECT_EQ(CheckOpeningDate(QDate(), start), "Date cannot be blank");
}

TEST_F(GLOpeningTest, SaveWritesAllThreeLedgers)
{
    // An earlier opening row, removed from the list.
    const int d1 = rec("ardata", "arpcode", "D1");
    // This stored opening row loads as the first row of the GL list and is deleted from it, so the
    // save must remove it; the count of 4 shows it is gone.
    sql("insert into gledger (glrecno, trandate, debit, trantype, ob) values (1, '2020-01-01', 77, 'GLOB', True)");
    openLists();
    dtaQry->qryGlob.first();
    dtaQry->qryGlob.deleteRecord();
    addGL("1000", 4000.0);
    addGL("3000", 1000.0);
    addGL("4000", -800.0);
    // Debits of 4000 + 1000 match credits of 800 + 4200, so the list balances.
    addGL("5000", -4200.0);
    addParty(dtaQry->qryArob, "ardata", "D1", "INV1", 600.004, QDate(2023, 11, 5));
    // The two rows add up to 600.004 + 399.996 = 1000.000, so the stored open amount comes to
    // exactly 1000.00.
    addParty(dtaQry->qryArob, "ardata", "D1", "INV1", 399.996, QDate(2023, 12, 5));
    addParty(dtaQry->qryApob, "apdata", "C1", "PINV9", -800.0, QDate(2023, 10, 1));
    ASSERT_EQ(GLListDifference(dtaQry->qryGlob), 0.0);

    QString error;
    ASSERT_TRUE(save(&error)) << error.toStdString();

    EXPECT_EQ(count("gledger"), 4);
    // Each GL row is stamped with obDate, type GLOB and the ob flag, whatever it held before.
    EXPECT_EQ(scalar("select count(*) from gledger where trandate<>'2024-01-01' or trantype<>'GLOB' or not ob").toInt(), 0);
    EXPECT_EQ(scalar("select sum(debit)-sum(credit) from gledger").toDouble(), 0.0);
    EXPECT_EQ(scalar("select credit from gledger where glrecno=:g", {{"g", rec("glac", "glcode", "4000")}}).toDouble(), 800.0);

    // Party rows keep their own dates; the two rows of one invoice are one
    // invoice whose open amount is their rounded sum.
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='OB' and ob and arprecno=:a and invref='INV1'",
                     {{"a", d1}}).toInt(), 2);
    EXPECT_EQ(scalar("select min(trandate) from arledger").toDate(), QDate(2023, 11, 5));
    EXPECT_EQ(scalar("select sum(\"left\") from arledger where invref='INV1'").toDouble(), 1000.00);
    EXPECT_EQ(scalar("select sum(\"left\") from apledger where invref='PINV9'").toDouble(), -800.00);
    EXPECT_EQ(scalar("select trandate from apledger").toDate(), QDate(2023, 10, 1));

    // One save writes three log rows: the full caption with UPDATE, then the debtors' list, and
    // last a row whose action is OPENBAL.
    const db::Result log = sql("select module, action from userlog order by record");
    ASSERT_EQ(log.rows.size(), 3);
    EXPECT_EQ(log.rows[0].value(0).toString(), caption);  // the whole caption, 63 characters
    EXPECT_EQ(log.rows[0].value(1).toString(), "UPDATE");
    EXPECT_EQ(log.rows[1].value(0).toString(), "Manage Debtors' Opening Balances");
    EXPECT_EQ(log.rows[2].value(1).toString(), "OPENBAL");
}

TEST_F(GLOpeningTest, InvoicesPaidBeforeARemovedOpeningRowAreRecomputed)
{
    const int d1 = rec("ardata", "arpcode", "D1");
    // The opening invoice had 300 with 100 still open after the 200 receipt below.
    sql("insert into arledger (arprecno, invref, trandate, debit, \"left\", trantype, ob) "
        "values (:a, 'INV7', '2023-12-01', 300, 100, 'OB', True)", {{"a", d1}});
    sql("insert into arledger (arprecno, invref, trandate, debit, \"left\", trantype, ob) "
        "values (:a, 'INV7', '2024-02-01', -200, 0, 'RT', False)", {{"a", d1}});
    // The reopened debtors' list holds only the ob row, so deleting its first row removes INV7's
    // opening.
    openLists();
    dtaQry->qryArob.first();
    dtaQry->qryArob.deleteRecord();
    ASSERT_TRUE(save());
    // Only the receipt remains, and its invoice's open amount is its own.
    EXPECT_EQ(scalar("select sum(\"left\") from arledger where invref='INV7'").toDouble(), -200.0);
}

TEST_F(GLOpeningTest, EmptyListsRemoveEveryOpeningRow)
{
    // The first save stores two GL rows, one debtor row and one creditor row; the reopened lists
    // must show them again.
    addGL("1000", 10.0);
    addGL("5000", -10.0);
    addParty(dtaQry->qryArob, "ardata", "D2", "X", 5.0, obDate);
    addParty(dtaQry->qryApob, "apdata", "C1", "Y", -5.0, obDate);
    ASSERT_TRUE(save());
    openLists();
    EXPECT_EQ(dtaQry->qryGlob.recordCount(), 2);
    EXPECT_EQ(dtaQry->qryArob.recordCount(), 1);
    for (db::Query* q : {&dtaQry->qryGlob, &dtaQry->qryArob, &dtaQry->qryApob}) {
        while (!q->isEmpty()) q->deleteRecord();
    }
    // Saving lists that have been emptied removes every opening row from all three ledgers.
    ASSERT_TRUE(save());
    EXPECT_EQ(count("gledger") + count("arledger") + count("apledger"), 0);
}

TEST_F(GLOpeningTest, AFailureWhilePostingPartyRowsChangesNothing)
{
    addGL("1000", 100.0);
    addGL("3000", -100.0);
    addParty(dtaQry->qryArob, "ardata", "D1", "OLD", 50.0, obDate);
    // This save runs before the trigger exists, so it succeeds and sets the baseline.
    ASSERT_TRUE(save());
    const QString before = snapshot();

    openLists();
    // A zero GL row is added too, so the failed save also has a GL change that must be rolled
    // back.
    addGL("5000", 0.0);
    addParty(dtaQry->qryArob, "ardata", "D2", "NEW", 70.0, obDate);
    // Only the insert of the 'NEW' debtor row aborts; SaveOpeningBalances must report the
    // trigger's message.
    native("create trigger failob before insert on arledger when new.invref='NEW' "
           "begin select raise(abort, 'forced failure'); end;");
    QString error;
    EXPECT_FALSE(save(&error));
    EXPECT_TRUE(error.contains("forced failure")) << error.toStdString();
    // Ledgers and userlog match the baseline, so the GL and log writes made before the failure
    // were undone as well.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GLOpeningTest, PartyControlPanelAndFirstParty)
{
    EXPECT_EQ(PartyControlStatus(5000.0, 3000.0 + 2000.0).text, "Control=Total");
    // When they differ the panel shows control minus total: 5000 - 3000 = 2,000.00.
    EXPECT_EQ(PartyControlStatus(5000.0, 3000.0).text, "2,000.00");
    EXPECT_EQ(PartyControlStatus(5000.0, 3000.0).colour, PanelColour::Yellow);
    EXPECT_EQ(PartyControlStatus(-800.0, -800.0).colour, PanelColour::Lime);
    // D1 was both the first debtor inserted and the lowest code.
    EXPECT_EQ(FirstParty("ar").code, "D1");
    EXPECT_EQ(FirstParty("ap").name, "Creditor One");
    EXPECT_EQ(FindParty("ar", "D2").name, "Debtor Two");
    // An unknown code gives a party whose record is 0.
    EXPECT_EQ(FindParty("ar", "NOPE").record, 0);
}

}  // namespace
