// Bank accounts for cheque writing and their cheque numbers.

#include "masters/banks.h"
#include "tests/masters/accounts_support.h"

#include <stdexcept>

// Fixture for the bank tests. bank() returns BankData with only the GL code set, so every other
// field keeps its default.
class BankTest : public AccountsFixture {
protected:
    BankData bank(const QString& glcode)
    {
        BankData b;
        b.glcode = glcode;
        return b;
    }
};

// Runs without a database. The cheque-number helpers work only on the list they are given.
TEST(ChequeNumbers, AllocateAndDeleteRanges)
{
    // The list starts with 000050 already present, marked true and linked to log row 7.
    QVector<ChequeNumber> list{{"000050", true, 7}};
    // Allocating 000001 to 000100 adds the 99 numbers not yet in the list and keeps 000050. The
    // list comes out ordered: 000001 first, and 000050 at index 49 with its link 7.
    EXPECT_EQ(AllocateChequeNumbers(list, "000001", "000100"), 99);
    EXPECT_EQ(list.size(), 100);
    EXPECT_EQ(list.first().chequeno, "000001");
    EXPECT_EQ(list[49].cwlogrecno, 7);
    EXPECT_EQ(ChequesAddedMessage(99), "99 cheque numbers added");
    // Allocating the same range again adds nothing, since every number is already present.
    EXPECT_EQ(AllocateChequeNumbers(list, "000001", "000100"), 0);
    EXPECT_EQ(ChequesAddedMessage(0), "0 cheque numbers added");
    EXPECT_EQ(ChequesAddedMessage(1), "1 cheque number added");
    // The delete range is inclusive: 000010 to 000019 removes 10 entries, leaving 90.
    EXPECT_EQ(DeleteChequeRange(list, "000010", "000019"), 10);
    EXPECT_EQ(list.size(), 90);
    EXPECT_EQ(CheckChequeNumberText(""), "Field cannot be blank");
    // A cheque number must be exactly six characters, all digits. It must not be blank, and all
    // zeros counts as no value.
    EXPECT_EQ(CheckChequeNumberText("12345"), "Field must contain only 6 digits");
    EXPECT_EQ(CheckChequeNumberText("12a456"), "Field must contain only 6 digits");
    EXPECT_EQ(CheckChequeNumberText("000000"), "Field must contain a value");
}

TEST(BankFields, AccountNumberAndFormat)
{
    EXPECT_EQ(CheckBankAccountNoText("12-3456 789"), QString());
    EXPECT_EQ(CheckBankAccountNoText("12-3456 78A"), "Bank account number can only contain dashes, spaces and numbers");
    // The check upper-cases the text before comparing, so "bank" is refused under the name BANK,
    // while BANK2 passes.
    EXPECT_EQ(CheckChequeFormatText("bank"), "BANK is a reserved word and cannot be used for the cheque format field");
    EXPECT_EQ(CheckChequeFormatText("BANK2"), QString());
}

TEST_F(BankTest, GlCodeRules)
{
    // account(code, type) sets the type, so DL, CL and AL here are the debtors', creditors' and
    // asset control types that the bank checks refuse.
    account("DL", "DL");
    account("CL", "CL");
    account("AL1", "AL");
    account("B1");
    EXPECT_EQ(CheckBankGlCode("", 0), "Blank GL code not allowed");
    EXPECT_EQ(CheckBankGlCode("NOPE", 0), "GL code is not valid");
    EXPECT_EQ(CheckBankGlCode("DL", 0), "Debtors' control code not allowed");
    EXPECT_EQ(CheckBankGlCode("CL", 0), "Creditors' control code not allowed");
    EXPECT_EQ(CheckBankGlCode("AL1", 0), "Asset control code not allowed");
    EXPECT_EQ(CheckChosenBankGlCode("AL1"), "GL code cannot be an asset, debtors' or creditors' control code");
    BankData b = bank("B1");
    // The first save uses an empty cheque list. After it, B1 counts as a duplicate unless the
    // bank's own record is passed.
    const int r = SaveBank(b, {});
    EXPECT_EQ(CheckBankGlCode("B1", 0), "Duplicate code found");
    EXPECT_EQ(CheckBankGlCode("B1", r), QString());
    EXPECT_EQ(logRows("Add Bank Account"), 1);
}

TEST_F(BankTest, SaveKeepsPrintedChequesAndLogsDeletionsWithTheSave)
{
    account("B1");
    BankData b = bank("B1");
    QVector<ChequeNumber> list;
    AllocateChequeNumbers(list, "000001", "000005");
    const int r = SaveBank(b, list);
    EXPECT_EQ(count("cwchq"), 5);
    // Cheque printing marks one used and links its log row.
    sql("update cwchq set used=True, cwlogrecno=42 where chequeno='000003'");

    // The list is read back from the database, and then one number is deleted and one added before
    // saving again.
    list = ReadChequeNumbers(r);
    DeleteChequeRange(list, "000005", "000005");
    AllocateChequeNumbers(list, "000006", "000006");
    // The third argument carries log rows that are written together with this save.
    SaveBank(b, list, {{"Delete Cheque", "DELETE", "B1: 000005"}});
    // Cheque 000003 keeps its used flag and its link 42 through the save, which shows the rows
    // were not rewritten from default values.
    EXPECT_EQ(scalar("select cwlogrecno from cwchq where cwbankrecno=:r and chequeno='000003'", {{"r", r}}).toInt(),
              42);
    EXPECT_TRUE(scalar("select used from cwchq where chequeno='000003'").toBool());
    EXPECT_EQ(scalar("select count(*) from cwchq where chequeno='000005'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from cwchq where chequeno='000006'").toInt(), 1);
    // Five rows remain: 000001 to 000004 and 000006.
    EXPECT_EQ(count("cwchq"), 5);
    EXPECT_EQ(logRows("Delete Cheque"), 1);
}

TEST_F(BankTest, FailingChequeWriteLeavesBankAndChequesAsTheyWere)
{
    account("B1");
    BankData b = bank("B1");
    QVector<ChequeNumber> list;
    AllocateChequeNumbers(list, "000001", "000003");
    const int r = SaveBank(b, list);
    // The trigger fires only on 000009, so the save fails partway through, after the bank change
    // and the delete of 000001 have been sent.
    native("CREATE TRIGGER failchq BEFORE INSERT ON cwchq WHEN NEW.chequeno='000009' "
           "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    b.bankname = "Changed";
    DeleteChequeRange(list, "000001", "000001");
    AllocateChequeNumbers(list, "000008", "000009");
    EXPECT_THROW(SaveBank(b, list, {{"Delete Cheque", "DELETE", "B1: 000001"}}), std::exception);
    // "Bank Name" is what the first save stored, because bank() left the name at its default. The
    // rename to "Changed" did not survive.
    EXPECT_EQ(scalar("select bankname from cwbank where record=:r", {{"r", r}}).toString(), "Bank Name");
    EXPECT_EQ(count("cwchq"), 3);
    EXPECT_EQ(scalar("select count(*) from cwchq where chequeno='000001'").toInt(), 1);
    // Neither the passed "Delete Cheque" row nor the bank's own change row is written when the
    // save fails.
    EXPECT_EQ(logRows("Delete Cheque"), 0);
    EXPECT_EQ(logRows("Change Bank Account"), 0);
}

TEST_F(BankTest, DeleteRefusedWhileChequesReferToTheBank)
{
    account("B1");
    BankData b = bank("B1");
    // One unused cheque row is enough to block the delete. The refusal clears once the cwchq rows
    // are gone.
    const int r = SaveBank(b, {{"000001", false, 0}});
    EXPECT_EQ(BankDeleteRefusal(r), "This bank account cannot be deleted currently because it is being used");
    sql("delete from cwchq");
    EXPECT_EQ(BankDeleteRefusal(r), QString());
    DeleteBank(r);
    EXPECT_EQ(count("cwbank"), 0);
    EXPECT_EQ(logRows("Delete Bank Account"), 1);
}
