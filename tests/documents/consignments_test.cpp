// Consignment documents: the save with its quantity check, numbering,
// stock movements and the consignments' sold and returned quantities; the
// line checks; Get All; and the manager's delete, cancel, lock and
// validation.

#include "documents/consignments.h"
#include "services/saveoutcome.h"
#include "tests/documents/consignmentfixture.h"
#include "tests/support/recordingsink.h"

#include <gtest/gtest.h>

// Fixture for the consignment tests. Its two helpers build the lines and headers that the tests
// pass to the save, the checks and Get All, so each test only spells out what differs.
class ConsignmentTest : public ConsignmentFixture {
protected:
    // When no description is given, one is derived from the stock: stkA gets "Stock A", stkB gets
    // "Stock B", and any other stock gets "Stock X". The quantity check and the duplicate check
    // both compare descriptions, so two calls for one stock match unless a description is passed.
    CsnLine line(int stk, int csn, double qty, const char* desc = nullptr)
    {
        CsnLine l;
        l.stkrecno = stk;
        l.csnrecno = csn;
        l.qty = qty;
        l.maindesc = QString::fromUtf8(desc ? desc : (stk == stkA ? "Stock A" : stk == stkB ? "Stock B" : "Stock X"));
        return l;
    }
    // The record defaults to -5, the value the tests also pass as "own record" for a document not
    // yet stored. A changed document must be given its stored record, or it would be checked and
    // saved as a new one.
    CsnHeader header(int party, const QString& tranno = QString(), qint64 record = -5)
    {
        CsnHeader h;
        h.record = record;
        h.arprecno = party;
        h.date = QDate(2026, 3, 2);
        h.tranno = tranno;
        return h;
    }
};

// Worked balance: CSN0001 delivered 10 of stock A. The stored sale of 3 and the stored return of 2
// leave 10 - 3 - 2 = 5. A line of 6 is one error, and the message quotes the 5 to two decimals.
TEST_F(ConsignmentTest, QuantityCheckAgainstTheDeliveryBalance)
{
    // 3 sold on another sale, 2 returned: 5 of CSN0001's 10 are open.
    storeDoc("csnsale", "csnsale2", "S9", {{stkA, csn1, 3}});
    storeDoc("csnretn", "csnretn2", "RT9", {{stkA, csn1, 2}});
    QVector<CsnLine> lines{line(stkA, csn1, 6)};
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, -5, lines), 1);
    EXPECT_EQ(lines[0].valerror, "Quantity exceeds consignment bal. of 5.00");
    // A line equal to the balance passes. The check also clears the valerror left on the line by
    // the previous call.
    lines = {line(stkA, csn1, 5)};
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, -5, lines), 0);
    EXPECT_EQ(lines[0].valerror, QString());

    // Two lines of one stock and description are checked together; with
    // another description each alone.
    lines = {line(stkA, csn1, 3), line(stkA, csn1, 3)};
    // Both lines share stock and description, so 3 + 3 = 6 is weighed against 5 as one amount. The
    // error is set on the second line, not the first.
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, -5, lines), 1);
    EXPECT_EQ(lines[1].valerror, "Quantity exceeds consignment bal. of 5.00");
    // A different description splits the lines into separate groups, and each 3 fits within 5.
    lines = {line(stkA, csn1, 3), line(stkA, csn1, 3, "Stock A red")};
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, -5, lines), 0);

    // Changing a stored sale leaves its own lines out of the others' sales.
    const int own = storeDoc("csnsale", "csnsale2", "S10", {{stkA, csn1, 5}});
    lines = {line(stkA, csn1, 5)};
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, own, lines), 0);
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, -5, lines), 1);
    EXPECT_EQ(lines[0].valerror, "Quantity exceeds consignment bal. of 0.00");

    // A return of a stored return leaves its own returns out too.
    const int ownReturn = storeDoc("csnretn", "csnretn2", "RT10", {{stkB, csn1, 4}});
    lines = {line(stkB, csn1, 5)};
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorReturn, ownReturn, lines), 0);

    // A locked consignment is refused whatever its balance, so the error text is the lock and not
    // a quantity.
    sql("update consign set locked=True where record=:c", {{"c", csn2}});
    // The second line names no consignment, so even 99 units produce no error. Only the locked
    // line counts, giving exactly 1.
    lines = {line(stkA, csn2, 1), line(stkB, 0, 99)};  // no consignment: not checked
    EXPECT_EQ(CheckConsignmentQuantities(CsnKind::DebtorSale, -5, lines), 1);
    EXPECT_EQ(lines[0].valerror, "Consignment is locked");
    // The error count picks "error" or "errors". With no lines and no errors, the refusal is the
    // no-body message instead.
    EXPECT_EQ(CsnSaveRefusal(2, 1), "1 error encountered in the body details");
    EXPECT_EQ(CsnSaveRefusal(2, 3), "3 errors encountered in the body details");
    EXPECT_EQ(CsnSaveRefusal(0, 0), "This transaction cannot be saved if there are no body details");
}

TEST_F(ConsignmentTest, NewSaleTakesTheNextNumberAndPostsNoStock)
{
    // The typed "TYPED1" is discarded: on adding, a debtor sale is numbered by the save, and
    // numberAssigned reports that it did.
    CsnHeader h = header(d1, "TYPED1");
    const CsnSaveResult r = SaveConsignmentDocument(CsnKind::DebtorSale, h, {line(stkA, csn1, 5)}, true);
    EXPECT_TRUE(r.numberAssigned);
    EXPECT_EQ(r.number, "CSNS00001");
    EXPECT_EQ(scalar("select tranno from csnsale where record=:r", {{"r", r.record}}).toString(), "CSNS00001");
    // A sale writes no stock movement, so stkA stays at the fixture's 100 on hand. It still marks
    // CSN0001 as in use.
    EXPECT_EQ(count("stokmove"), 0);
    EXPECT_DOUBLE_EQ(qtyOnHand(stkA), 100.0);
    EXPECT_TRUE(inuse(csn1));
    EXPECT_DOUBLE_EQ(consign2("qtysold", csn1, stkA), 0.0);  // only invoiced sales count as sold
    // A number taken by hand meanwhile is skipped.
    sql("insert into csnsale (arprecno, tranno) values (:d, 'CSNS00002')", {{"d", d1}});
    EXPECT_EQ(SaveConsignmentDocument(CsnKind::DebtorSale, h, {line(stkB, csn1, 1)}, true).number, "CSNS00003");
}

// A return posts a movement of type CSNR that raises stock on hand (100 + 2 = 102), adds to the
// delivery's qtyretn and marks the delivery in use.
TEST_F(ConsignmentTest, ReturnMovesStockAndKeepsTheDeliveriesInStep)
{
    CsnHeader h = header(d1);
    const CsnSaveResult r = SaveConsignmentDocument(CsnKind::DebtorReturn, h, {line(stkA, csn1, 2)}, true);
    EXPECT_EQ(r.number, "00001CSNR");  // the table defaults put the word after the number
    EXPECT_DOUBLE_EQ(qtyOnHand(stkA), 102.0);
    EXPECT_EQ(scalar("select trantype from stokmove").toString(), "CSNR");
    EXPECT_DOUBLE_EQ(consign2("qtyretn", csn1, stkA), 2.0);
    EXPECT_TRUE(inuse(csn1));

    // The return now draws on CSN0002: CSN0001 is given back its quantity
    // and is no longer in use.
    h.record = r.record;
    h.tranno = r.number;
    // The change first undoes the old line's effects, then applies the new one. So CSN0001 loses
    // its 2 returned units and its in-use mark, CSN0002 gains them, and on hand stays at 102 with
    // only one movement.
    SaveConsignmentDocument(CsnKind::DebtorReturn, h, {line(stkA, csn2, 2)}, false);
    EXPECT_DOUBLE_EQ(consign2("qtyretn", csn1, stkA), 0.0);
    EXPECT_FALSE(inuse(csn1));
    EXPECT_DOUBLE_EQ(consign2("qtyretn", csn2, stkA), 2.0);
    EXPECT_DOUBLE_EQ(qtyOnHand(stkA), 102.0);  // the earlier movement was taken back
    EXPECT_EQ(count("stokmove"), 1);

    // Deleting the return takes back everything it posted: stock falls to 100, the movement and
    // CSN0002's returned 2 go, the in-use mark clears, and both header and line rows are removed.
    ApplyCsnAction(CsnKind::DebtorReturn, r.record, CsnAction::Delete, "csnscratch.dat");
    EXPECT_DOUBLE_EQ(qtyOnHand(stkA), 100.0);
    EXPECT_EQ(count("stokmove"), 0);
    EXPECT_DOUBLE_EQ(consign2("qtyretn", csn2, stkA), 0.0);
    EXPECT_FALSE(inuse(csn2));
    EXPECT_EQ(count("csnretn") + count("csnretn2"), 0);
}

// Progress messages of a save, for each kind, when adding and when changing. The "Removing
// Previous Data..." step appears only when a stored document posted stock that must be taken back
// first.
TEST_F(ConsignmentTest, SaveStepsByKindAddedAndChanged)
{
    const QStringList saving{"Saving Header...", "Saving Details..."};
    const QString quantities = "Updating Consignment Quantities...";
    const QString removing = "Removing Previous Data...";
    struct Case {
        CsnKind kind;
        int party, stock, consignment;
        const char* number;
        QStringList added, changed;
    } cases[] = {
        // A sale posts no stock: nothing of its own to take back.
        {CsnKind::DebtorSale, d1, stkA, csn1, "", saving + QStringList{quantities}, saving + QStringList{quantities}},
        {CsnKind::DebtorReturn, d1, stkA, csn1, "", saving + QStringList{quantities},
         QStringList{removing} + saving + QStringList{quantities}},
        {CsnKind::CreditorReceipt, c1, stkX, 0, "R9", saving, QStringList{removing} + saving},
    };
    for (const Case& c : cases) {
        // The kind is traced as an int so a failing expectation says which case it came from.
        SCOPED_TRACE(static_cast<int>(c.kind));
        CsnHeader h = header(c.party, c.number);
        testsupport::RecordingSink progress;
        const CsnSaveResult r = SaveConsignmentDocument(c.kind, h, {line(c.stock, c.consignment, 1)}, true, progress);
        EXPECT_EQ(progress.seen, c.added);
        // The second call is a change of the first document, so it carries the record and number
        // the first save returned.
        h.record = r.record;
        h.tranno = r.number;
        // The recording is emptied so that only the change's messages are compared.
        progress.seen.clear();
        SaveConsignmentDocument(c.kind, h, {line(c.stock, c.consignment, 2)}, false, progress);
        EXPECT_EQ(progress.seen, c.changed);
    }
}

// The stored sale holds 2 and 3 of stock A from CSN0001 under different descriptions, and both
// count toward the per-consignment, per-stock sum: 2 + 3 = 5. Returns sum the same way: 1 + 1
// stored plus 1 new = 3. The new sale's 1 is not added, because uncharged sales do not count as
// sold.
TEST_F(ConsignmentTest, SumsAreWrittenPerConsignmentAndStock)
{
    // Two descriptions of one stock drawn from one delivery by one stored
    // sale and one stored return (books an earlier edition wrote): both count.
    const int s = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 2}}, 77);
    ins("csnsale2", {{"salerecno", s}, {"stkrecno", stkA}, {"csnrecno", csn1}, {"qty", 3.0}, {"maindesc", "Other"}});
    const int r = storeDoc("csnretn", "csnretn2", "RT1", {{stkA, csn1, 1}});
    ins("csnretn2", {{"salerecno", r}, {"stkrecno", stkA}, {"csnrecno", csn1}, {"qty", 1.0}, {"maindesc", "Other"}});
    SaveConsignmentDocument(CsnKind::DebtorReturn, header(d1), {line(stkA, csn1, 1)}, true);
    EXPECT_DOUBLE_EQ(consign2("qtyretn", csn1, stkA), 3.0);
    SaveConsignmentDocument(CsnKind::DebtorSale, header(d1), {line(stkA, csn1, 1)}, true);
    EXPECT_DOUBLE_EQ(consign2("qtysold", csn1, stkA), 5.0);
}

// A receipt holds each stock on one line, a sale or return each stock once
// per consignment (a line without one: once at all). Whatever road hands
// the save such lines, it refuses them before anything is written.
TEST_F(ConsignmentTest, TheSaveRefusesAStockRepeatedOnTwoLines)
{
    // "once" applies to receipts, and to a line with no consignment. "perCsn" applies when a stock
    // repeats on a single consignment.
    const QString once = QStringLiteral("Duplicate stock code found");
    const QString perCsn = QStringLiteral("Duplicate stock code and consignment number found");
    struct Case {
        CsnKind kind;
        QVector<CsnLine> lines;
        QString refusal;  // empty: saved
    };
    // A repeat is found even when another stock sits between the two lines, or when the
    // descriptions differ. A line without a consignment clashes with any other line of that stock.
    // The same stock on two different consignments is saved.
    const Case cases[] = {
        {CsnKind::CreditorReceipt, {line(stkX, 0, 2), line(stkX, 0, 3)}, once},
        {CsnKind::DebtorSale, {line(stkA, csn1, 1), line(stkB, csn1, 1), line(stkA, csn1, 2)}, perCsn},
        {CsnKind::DebtorReturn, {line(stkA, csn1, 1), line(stkA, csn1, 1, "Other")}, perCsn},
        {CsnKind::DebtorReturn, {line(stkA, csn1, 1), line(stkA, 0, 1)}, once},
        {CsnKind::CreditorReturn, {line(stkX, r1, 1), line(stkX, r1, 1)}, perCsn},
        {CsnKind::DebtorSale, {line(stkA, csn1, 1), line(stkA, csn2, 1)}, {}},
        {CsnKind::CreditorReturn, {line(stkX, r1, 1), line(stkX, r2, 1)}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        const CsnKindInfo& k = CsnKindInfoOf(c.kind);
        // Debtor kinds take party d1 and creditor kinds take c1. Only the receipt needs a typed
        // number.
        const CsnHeader h = header(k.debtor ? d1 : c1, c.kind == CsnKind::CreditorReceipt ? QStringLiteral("R9") : QString());
        // A snapshot of the stored rows before the save: a refusal must leave it equal, and a save
        // must change it.
        const QString before = written();
        QString refused;
        try {
            SaveConsignmentDocument(c.kind, h, c.lines, true);
        } catch (const SaveRefusal& e) {
            refused = e.why;
        }
        EXPECT_EQ(refused, c.refusal);
        if (c.refusal.isEmpty())
            EXPECT_NE(written(), before);
        else
            EXPECT_EQ(written(), before);
    }
}

TEST_F(ConsignmentTest, ReceiptsNeedAUniqueTypedNumber)
{
    // A blank number is allowed only for a debtor sale being added, since the save numbers it.
    // When changing stored record 3, a blank is refused.
    EXPECT_EQ(CheckCsnNumber(CsnKind::CreditorReceipt, "", -5, true), "Field cannot be blank");
    EXPECT_EQ(CheckCsnNumber(CsnKind::DebtorSale, "", -5, true), QString());
    EXPECT_EQ(CheckCsnNumber(CsnKind::DebtorSale, "", 3, false), "Field cannot be blank");
    // Matching ignores letter case ("r1" clashes with R1). The receipt's own record is excluded,
    // so R1 passes for r1 but clashes for r2.
    EXPECT_EQ(CheckCsnNumber(CsnKind::CreditorReceipt, "r1", -5, true), "Duplicate transaction number found");
    EXPECT_EQ(CheckCsnNumber(CsnKind::CreditorReceipt, "R1", r1, false), QString());
    EXPECT_EQ(CheckCsnNumber(CsnKind::CreditorReceipt, "R1", r2, false), "Duplicate transaction number found");
    // The quotes are matched as part of the number, so this text finds no stored receipt.
    EXPECT_EQ(CheckCsnNumber(CsnKind::CreditorReceipt, "R' or '1'='1", -5, true), QString());

    CsnHeader h = header(c1, "R3");
    // A receipt keeps its typed number and posts a CSNCRCT movement. Stock X rises by 5 to 14.
    const CsnSaveResult r = SaveConsignmentDocument(CsnKind::CreditorReceipt, h, {line(stkX, 0, 5)}, true);
    EXPECT_EQ(r.number, "R3");
    EXPECT_FALSE(r.numberAssigned);
    EXPECT_DOUBLE_EQ(qtyOnHand(stkX), 14.0);
    EXPECT_EQ(scalar("select trantype from stokmove").toString(), "CSNCRCT");
    // Typed again by another workstation while the form stood open.
    EXPECT_THROW(SaveConsignmentDocument(CsnKind::CreditorReceipt, h, {line(stkX, 0, 1)}, true), std::runtime_error);
    EXPECT_EQ(count("csncrct"), 3);
    EXPECT_DOUBLE_EQ(qtyOnHand(stkX), 14.0);
    // A changed receipt replaces its own movement and no other.
    sql("insert into stokmove (stkrecno, trantype, tranrecno, qty) values (:s, 'CSNCRCT', :r, 5)",
        {{"s", stkX}, {"r", r1}});
    h.record = r.record;
    SaveConsignmentDocument(CsnKind::CreditorReceipt, h, {line(stkX, 0, 7)}, false);
    EXPECT_DOUBLE_EQ(qtyOnHand(stkX), 16.0);
    EXPECT_EQ(count("stokmove"), 2);
}

TEST_F(ConsignmentTest, LineCopiesTheDeliveryLineWithItsAmounts)
{
    // The delivery line is found by party, stock and the exact consignment number text.
    const std::optional<CsnLine> found = FindConsignmentLine(CsnKind::DebtorSale, d1, stkA, "CSN0001");
    ASSERT_TRUE(found.has_value());
    CsnLine l = line(stkA, 0, 3);
    // The copy scales the delivery's amounts to the line quantity. The delivery holds 10 units at
    // 100.05 gross and 6.00 tax, so 3 units give 30.015 rounded to 30.02 gross, 1.80 tax, and
    // 31.82 total.
    CopyConsignmentLine(CsnKind::DebtorSale, *found, l);
    EXPECT_EQ(l.csnrecno, csn1);
    EXPECT_EQ(l.taxrecno, tax6);
    EXPECT_DOUBLE_EQ(l.grossamt, 30.02);
    EXPECT_DOUBLE_EQ(l.taxamt, 1.80);
    EXPECT_DOUBLE_EQ(l.total, 31.82);
    // Another party's delivery, another stock, or a number that is only text.
    EXPECT_FALSE(FindConsignmentLine(CsnKind::DebtorSale, d2, stkA, "CSN0001").has_value());
    EXPECT_FALSE(FindConsignmentLine(CsnKind::DebtorSale, d1, stkX, "CSN0001").has_value());
    // The quote text and the % sign are taken literally and match no number.
    // ConsignmentRecordOfNumber likewise returns 0 for "CSN%".
    EXPECT_FALSE(FindConsignmentLine(CsnKind::DebtorSale, d1, stkA, "CSN0001' or '1'='1").has_value());
    EXPECT_FALSE(FindConsignmentLine(CsnKind::DebtorSale, d1, stkA, "CSN%").has_value());
    EXPECT_EQ(ConsignmentRecordOfNumber(CsnKind::DebtorSale, "CSN0002"), csn2);
    EXPECT_EQ(ConsignmentRecordOfNumber(CsnKind::CreditorReturn, "R2"), r2);
    EXPECT_EQ(ConsignmentRecordOfNumber(CsnKind::DebtorSale, "CSN%"), 0);
}

TEST_F(ConsignmentTest, GetAllTakesOpenLinesOncePerStockAndDescription)
{
    storeDoc("csnsale", "csnsale2", "S1", {{stkB, csn1, 1}}, 5);
    // Stock B's sold quantity on CSN0001 is set to 1 directly, so its open balance is 5 - 1 = 4.
    sql("update consign2 set qtysold=1 where salerecno=:c and stkrecno=:s", {{"c", csn1}, {"s", stkB}});
    QVector<CsnLine> lines;
    // Open lines are merged by stock and description. Stock A from CSN0002 has the same
    // description as on CSN0001, so it is not added again, and the kept line shows CSN0001's full
    // 10 with its amounts.
    EXPECT_EQ(AddAllOpenConsignmentLines(CsnKind::DebtorSale, d1, -5, lines), 2);
    EXPECT_EQ(GetAllMessage(CsnKind::DebtorSale, 2), "2 stock items added successfully");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].code, "A");
    EXPECT_EQ(lines[0].csnrecno, csn1);  // CSN0002's stock A has the same description
    EXPECT_EQ(lines[0].csnno, "CSN0001");
    EXPECT_DOUBLE_EQ(lines[0].qty, 10.0);
    EXPECT_DOUBLE_EQ(lines[0].grossamt, 100.05);
    EXPECT_DOUBLE_EQ(lines[0].taxamt, 6.0);
    EXPECT_DOUBLE_EQ(lines[1].qty, 4.0);  // B: 5 less 1 sold
    // A second call with these lines already present adds nothing and returns 0.
    EXPECT_EQ(AddAllOpenConsignmentLines(CsnKind::DebtorSale, d1, -5, lines), 0);

    QVector<CsnLine> none;
    // A party with no open deliveries yields 0, and the message for 0 names the debtor.
    EXPECT_EQ(AddAllOpenConsignmentLines(CsnKind::DebtorSale, d2, -5, none), 0);
    EXPECT_EQ(GetAllMessage(CsnKind::DebtorSale, 0), "Open consignment quantities were not found for this debtor");
    EXPECT_EQ(GetAllMessage(CsnKind::CreditorReturn, 1), "1 stock item added successfully");
    QVector<CsnLine> cr;
    EXPECT_EQ(AddAllOpenConsignmentLines(CsnKind::CreditorReturn, c1, -5, cr), 1);  // X of R1, R2 passed over
}

TEST_F(ConsignmentTest, ManagerRefusalsInTheirOrder)
{
    CsnHeader locked;
    locked.record = 1;
    locked.locked = true;
    // A locked document is refused for delete, cancel and uncancel alike. The refusal ends with
    // the action's word from CsnActionWord.
    for (CsnAction a : {CsnAction::Delete, CsnAction::Cancel, CsnAction::Uncancel}) {
        SCOPED_TRACE(CsnActionWord(a).toStdString());
        EXPECT_EQ(CsnActionRefusal(CsnKind::DebtorSale, locked, a), "Locked transactions cannot be " + CsnActionWord(a));
    }
    EXPECT_EQ(CsnActionWord(CsnAction::Uncancel), "un-cancelled");
    // A creditor sale with no number may only be deleted: cancel is refused and delete passes.
    CsnHeader unnumbered;
    unnumbered.record = 1;
    EXPECT_EQ(CsnActionRefusal(CsnKind::CreditorSale, unnumbered, CsnAction::Cancel),
              "Unassigned creditor's consignment sales can only be deleted");
    EXPECT_EQ(CsnActionRefusal(CsnKind::CreditorSale, unnumbered, CsnAction::Delete), QString());

    const CsnHeader receipt = ReadCsnHeader(CsnKind::CreditorReceipt, r1);
    EXPECT_EQ(CsnActionRefusal(CsnKind::CreditorReceipt, receipt, CsnAction::Delete), QString());
    // A creditor return line that names receipt r1 as its consignment makes the receipt "used", so
    // both delete and cancel are refused.
    ins("csncret2", {{"salerecno", 99}, {"stkrecno", stkX}, {"csnrecno", r1}, {"qty", 1.0}});
    EXPECT_EQ(CsnActionRefusal(CsnKind::CreditorReceipt, receipt, CsnAction::Delete),
              "This transaction cannot be deleted because it being used");
    EXPECT_EQ(CsnActionRefusal(CsnKind::CreditorReceipt, receipt, CsnAction::Cancel),
              "This transaction cannot be cancelled because it being used");
    // An invoiced sale, unlocked: its invoice stands on it.
    CsnHeader invoiced;
    invoiced.record = 1;
    invoiced.invrecno = 7;
    EXPECT_EQ(CsnActionRefusal(CsnKind::DebtorSale, invoiced, CsnAction::Delete),
              "This transaction cannot be deleted because it being used");
    EXPECT_EQ(CsnActionRefusal(CsnKind::DebtorSale, invoiced, CsnAction::Cancel),
              "This transaction cannot be cancelled because it being used");

    // Only an unnumbered debtor sale adds the warning about running numbers. The receipt and the
    // creditor sale get the plain question.
    EXPECT_EQ(CsnActionQuestion(CsnKind::DebtorSale, unnumbered, CsnAction::Delete),
              "Are you sure you want to DELETE this transaction?\nThe transaction numbers will not be running!");
    EXPECT_EQ(CsnActionQuestion(CsnKind::CreditorReceipt, receipt, CsnAction::Delete),
              "Are you sure you want to DELETE this transaction?");
    EXPECT_EQ(CsnActionQuestion(CsnKind::CreditorSale, unnumbered, CsnAction::Delete),
              "Are you sure you want to DELETE this transaction?");
    EXPECT_EQ(CsnActionQuestion(CsnKind::DebtorSale, unnumbered, CsnAction::Uncancel),
              "Are you sure you want to UN-CANCEL this transaction?");
}

TEST_F(ConsignmentTest, CancelZeroesAndLocksAndUncancelRestoresNothing)
{
    const int s = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 2}}, 0);
    // Cancel marks the sale cancelled and locked, sets its line quantity to 0, and detaches the
    // line from CSN0001, so the delivery is no longer in use.
    ApplyCsnAction(CsnKind::DebtorSale, s, CsnAction::Cancel, "csnscratch.dat");
    CsnHeader h = ReadCsnHeader(CsnKind::DebtorSale, s);
    EXPECT_TRUE(h.cancelled);
    EXPECT_TRUE(h.locked);
    EXPECT_FALSE(inuse(csn1));  // its line names no delivery any more
    EXPECT_DOUBLE_EQ(num("select qty from csnsale2 where salerecno=:s", {{"s", s}}), 0.0);
    EXPECT_EQ(CsnActionRefusal(CsnKind::DebtorSale, h, CsnAction::Uncancel), "Locked transactions cannot be un-cancelled");
    // Uncancel is refused while the lock stands, so the lock is toggled off first.
    ToggleCsnLock(CsnKind::DebtorSale, s);
    // Uncancel clears the cancelled flag and locks the sale again. The zeroed quantity is not
    // restored.
    ApplyCsnAction(CsnKind::DebtorSale, s, CsnAction::Uncancel, "csnscratch.dat");
    h = ReadCsnHeader(CsnKind::DebtorSale, s);
    EXPECT_FALSE(h.cancelled);
    EXPECT_TRUE(h.locked);
    EXPECT_DOUBLE_EQ(num("select qty from csnsale2 where salerecno=:s", {{"s", s}}), 0.0);
}

// Cancel, uncancel, delete and lock of a consignment another workstation
// deleted since the list showed it: refused as a row gone, with nothing
// written or logged.
TEST_F(ConsignmentTest, ActionsOnAConsignmentDeletedMeanwhileAreRefused)
{
    const int s = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 2}}, 0);
    // Both tables are cleared directly, as if another workstation had deleted the sale after its
    // record was read.
    sql("delete from csnsale2 where salerecno=:s; delete from csnsale where record=:s", {{"s", s}});
    // The user log count is taken before the actions, to show that none of them logs anything.
    const int logged = count("userlog");
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"cancel", [&] { ApplyCsnAction(CsnKind::DebtorSale, s, CsnAction::Cancel, "csnscratch.dat"); }},
        {"uncancel", [&] { ApplyCsnAction(CsnKind::DebtorSale, s, CsnAction::Uncancel, "csnscratch.dat"); }},
        {"delete", [&] { ApplyCsnAction(CsnKind::DebtorSale, s, CsnAction::Delete, "csnscratch.dat"); }},
        {"lock", [&] { ToggleCsnLock(CsnKind::DebtorSale, s); }},
    };
    // Each action must throw. SaveResultOf maps the exception to the Changed outcome with the
    // deleted-record message. If an action did not throw, the default result would fail these
    // checks.
    for (const auto& [name, run] : actions) {
        SCOPED_TRACE(name);
        SaveResult r;
        try {
            run();
        } catch (...) {
            r = SaveResultOf(std::current_exception(), "test");
        }
        EXPECT_EQ(r.outcome, SaveOutcome::Changed);
        EXPECT_EQ(r.message, "That record has been deleted or its ID changed");
        EXPECT_EQ(count("userlog"), logged);
        EXPECT_EQ(count("csnsale"), 0);
    }
}

TEST_F(ConsignmentTest, DeletingANumberedCreditorSaleGivesItsQuantitiesBack)
{
    // The creditor sale is numbered and its line points to invoice INV1, which is marked
    // processed.
    const int inv = ins("sales", {{"invno", "INV1"}, {"csncproc", true}});
    sql("update csncrct2 set qtysold=3 where salerecno=:r", {{"r", r1}});
    const int cs = ins("csncsal", {{"arprecno", c1}, {"tranno", "CSNCS00001"}, {"date", QDate(2026, 3, 1)}});
    ins("csncsal2", {{"salerecno", cs}, {"stkrecno", stkX}, {"csnrecno", r1}, {"qty", 3.0}, {"invno", "INV1"},
                     {"invrecno", inv}});
    // Deleting it gives the 3 sold units back to receipt r1, clears the invoice's processed mark,
    // and removes header and lines.
    ApplyCsnAction(CsnKind::CreditorSale, cs, CsnAction::Delete, "csnscratch.dat");
    EXPECT_DOUBLE_EQ(num("select qtysold from csncrct2 where salerecno=:r", {{"r", r1}}), 0.0);
    EXPECT_FALSE(scalar("select csncproc from sales where record=:i", {{"i", inv}}).toBool());
    EXPECT_EQ(count("csncsal") + count("csncsal2"), 0);
}

TEST_F(ConsignmentTest, DeletingACreditorReturnReversesTheRebuildsMovements)
{
    const int cr = ins("csncret", {{"arprecno", c1}, {"tranno", "CR1"}, {"date", QDate(2026, 3, 1)}});
    ins("csncret2", {{"salerecno", cr}, {"stkrecno", stkX}, {"csnrecno", r1}, {"qty", 2.0}});
    sql("update csncrct2 set qtyretn=2 where salerecno=:r", {{"r", r1}});
    // This stands for the movement a rebuild writes: a decreasing CSNCR movement of 2, with stock
    // on hand set to 7 to match.
    sql("insert into stokmove (stkrecno, trantype, tranrecno, qty, isdecqty) values (:s, 'CSNCR', :c, 2, True)",
        {{"s", stkX}, {"c", cr}});
    sql("update stokdat set qtyonhand=7 where record=:s", {{"s", stkX}});
    // The delete reverses that movement: 7 + 2 = 9. It also returns the 2 units to r1's qtyretn.
    ApplyCsnAction(CsnKind::CreditorReturn, cr, CsnAction::Delete, "csnscratch.dat");
    EXPECT_DOUBLE_EQ(qtyOnHand(stkX), 9.0);
    EXPECT_DOUBLE_EQ(num("select qtyretn from csncrct2 where salerecno=:r", {{"r", r1}}), 0.0);
}

TEST_F(ConsignmentTest, ValidationMarksHeadersAndLines)
{
    const int good = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 1}});
    const int badLine = storeDoc("csnsale", "csnsale2", "S2", {{stkA, csn1, 0}});
    const int empty = storeDoc("csnsale", "csnsale2", "S3", {});
    // dup reuses S1 for the same debtor, so both it and good are flagged as duplicates.
    const int dup = storeDoc("csnsale", "csnsale2", "S1", {{stkA, csn1, 1}});
    const int late = storeDoc("csnsale", "csnsale2", "S5", {{stkA, csn1, 1}}, 0, QDate(2031, 1, 1));
    // Consignment record 9999 does not exist, so the error lands on the line as an invalid
    // consignment number.
    const int unnumbered = storeDoc("csnsale", "csnsale2", "S6", {{stkA, 9999, 1}});
    const int cancelled = storeDoc("csnsale", "csnsale2", "S7", {});
    // The cancelled sale carries an old error, to show that validation clears it before skipping
    // the record.
    sql("update csnsale set cancelled=True, valerror='old' where record=:r", {{"r", cancelled}});
    const QVector<qint64> all{good, badLine, empty, dup, late, unnumbered, cancelled};
    testsupport::RecordingSink progress;
    const int errors = ValidateConsignments(CsnKind::DebtorSale, QDate(2026, 1, 1), all, progress);
    // Progress reports "Preparing..." at 0/7, then one step per record after "Validating...", then
    // "Completed" at 7/7.
    EXPECT_EQ(progress.seen, QStringList({"Preparing...", "0/7", "Validating...", "1/7", "2/7", "3/7", "4/7", "5/7", "6/7",
                                          "7/7", "Completed", "7/7"}));
    auto err = [&](int r) { return scalar("select valerror from csnsale where record=:r", {{"r", r}}).toString(); };
    EXPECT_EQ(err(good), "Duplicate transaction number found");  // S1 twice for D1
    EXPECT_EQ(err(dup), "Duplicate transaction number found");
    EXPECT_EQ(err(badLine), "Error(s) found in body section");
    EXPECT_EQ(scalar("select valerror from csnsale2 where salerecno=:r", {{"r", badLine}}).toString(),
              "Quantity must be more than 0");
    EXPECT_EQ(err(empty), "No body items found");
    EXPECT_EQ(err(late), "Date is after the ending allowed date");
    EXPECT_EQ(scalar("select valerror from csnsale2 where salerecno=:r", {{"r", unnumbered}}).toString(),
              "Consignment number is not valid");
    EXPECT_EQ(err(cancelled), QString());  // cleared, then skipped
    // Six records are flagged: good, dup, badLine, empty, late and unnumbered. The cancelled one
    // is not counted.
    EXPECT_EQ(errors, 6);
    EXPECT_EQ(CsnValidationMessage(errors), "Validation completed WITH 6 errors");
    EXPECT_EQ(CsnValidationMessage(1), "Validation completed WITH 1 error");
    EXPECT_EQ(CsnValidationMessage(0), "Validation completed without errors");
}

// Each menu tag maps to one kind, and that kind's display and line-display tags map back to it.
// The mode word CSNCR is shared by three kinds.
TEST(ConsignmentKinds, TagsAndCodes)
{
    struct Case {
        int tag;
        CsnKind kind;
        const char* caption;
        const char* mode;
    };
    const Case cases[] = {
        {1002300, CsnKind::DebtorSale, "Manage Debtor Consignment Sales", "CSNS"},
        {1002400, CsnKind::DebtorReturn, "Manage Debtor Consignment Returns", "CSNCR"},
        {2000100, CsnKind::CreditorReceipt, "Manage Creditor Consignment Receipts", "CSNCR"},
        {2000200, CsnKind::CreditorSale, "Manage Creditor Consignment Sales", "CSNCS"},
        {2000300, CsnKind::CreditorReturn, "Manage Creditor Consignment Returns", "CSNCR"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CsnKindOfTag(c.tag), c.kind);
        const CsnKindInfo& k = CsnKindInfoOf(c.kind);
        EXPECT_EQ(k.caption, c.caption);
        EXPECT_EQ(k.modeWord, c.mode);
        EXPECT_EQ(CsnKindOfTag(k.display), c.kind);
        EXPECT_EQ(CsnKindOfTag(k.lineDisplay), c.kind);
    }
    // This code is used by more than one kind, so it maps to no kind and the lookup returns an
    // empty optional.
    EXPECT_FALSE(CsnKindOfTag(1002455).has_value());  // the shared line-delete code names no kind
}
