// The document manager's operations headless: the refusals of a change, the
// cancellation and its removal, deletion with its in-use test, lock,
// transfer and the failures that leave nothing behind.

#include "tests/documents/docfixture.h"

#include "documents/documentoperations.h"
#include "documents/stockadjustments.h"
#include "services/arap_posting.h"
#include "services/batchrules.h"
#include "core/dtaqry3.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "tests/support/recordingsink.h"
#include "tests/support/saveoutcomes.h"

#include <functional>

namespace {

// Builds on DocFixture with two users and three DI batches. ADMIN has override and four module
// codes. CLERK has neither. The batches are "1", "2" and "!!TEMP", all spanning 2023-01-01 to
// 2024-12-31. Tests that switch CurrentUserRecNo or Settings set them back before relying on them
// later.
class DocumentOperations : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        QStringList codes;
        // The modules string is the codes wrapped and joined by underscores,
        // "_5000075_5000080_5000085_5000090_", while CLERK gets a bare "_".
        for (int c : {5000075, 5000080, 5000085, 5000090}) codes << QString::number(c);
        sql("insert into mnpsmain (name, realname, override, modules) values ('ADMIN', 'Admin', True, :m)",
            {{"m", "_" + codes.join("_") + "_"}});
        sql("insert into mnpsmain (name, realname, override, modules) values ('CLERK', 'Clerk', False, '_')");
        admin = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        clerk = scalar("select record from mnpsmain where name='CLERK'").toInt();
        // CurrentUserRecNo is the global read by the refusal and operation functions. Every test
        // starts as ADMIN.
        CurrentUserRecNo = admin;
        // This batch date range is the one the out-of-range refusal quotes as "01/01/2023 to
        // 31/12/2024".
        sql("insert into batch (batchid, module, startdate, enddate, locked, userrecno) values "
            "('1', 'DI', '2023-01-01', '2024-12-31', False, :u), ('2', 'DI', '2023-01-01', '2024-12-31', False, :u), "
            "('!!TEMP', 'DI', '2023-01-01', '2024-12-31', False, :u)",
            {{"u", admin}});
        batch1 = FindBatch("DI", "1").record;
        batch2 = FindBatch("DI", "2").record;
    }

    // The look-up is dereferenced unchecked, so only codes known to the manager table may be
    // passed.
    const ManagerKindInfo& kind(int tag) { return *ManagerKindOfTag(tag); }

    // IV00012: two lines (2 x 50.00 and 1 x 50.00, SR 6 %), 159.00, in batch 1.
    int saveInvoice()
    {
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR), line(item2, 1, 50.00, SR)});
        r.header.batchrecno = batch1;
        const DocumentSaveResult res = SaveDocument(r);
        // EXPECT rather than ASSERT, because the helper must return a value. A refused save shows
        // its message and hands back whatever record the result holds.
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res.record;
    }
    // A header row of the kind's table with the given state.
    int document(const char* table, const QDate& date, const QString& fields = {}, const QString& values = {})
    {
        // The optional columns and values are appended as comma lists. For example, fields
        // "locked, cancelled" with values "True, True" gives "insert into sales (invno, date,
        // userrecno, batchrecno, locked, cancelled) values ('X1', :d, :u, :b, True, True)". Every
        // row is owned by ADMIN and sits in batch 1.
        sql(QStringLiteral("insert into %1 (invno, date, userrecno, batchrecno%2) values ('X1', :d, :u, :b%3)")
                .arg(QLatin1String(table), fields.isEmpty() ? QString() : ", " + fields,
                     values.isEmpty() ? QString() : ", " + values),
            {{"d", date}, {"u", admin}, {"b", batch1}});
        // The new row is taken to be the one with the highest record number in the table.
        return scalar(QStringLiteral("select max(record) from %1").arg(QLatin1String(table))).toInt();
    }

    int admin = 0, clerk = 0, batch1 = 0, batch2 = 0;
};

TEST_F(DocumentOperations, ChangeRefusalsInTheirOrder)
{
    const int quote = document("quote", QDate(2024, 5, 2));
    // A sales row whose qtrecno points at the quotation is what makes ReadDocumentRow report the
    // quotation's assinvno as IV00012, as checked at the end.
    sql("insert into sales (invno, date, qtrecno, batchrecno) values ('IV00012', '2024-05-02', :q, :b)", {{"q", quote}, {"b", batch1}});
    // The cases list the refusals in order of precedence. LOCKED wins over CANCELLED; then comes
    // the batch date range; then the previous-year rule; then the GST lock. With GstLockOn,
    // 2024-03-31 is refused and 2024-04-01 passes; 2023-06-15 passes only with AllowPrevYearUpdate
    // set and the GST lock off.
    struct Case {
        int tag;
        QDate date;
        const char* fields;
        const char* values;
        bool allowPrevYear, gstLock;
        const char* message;
    } cases[] = {
        {1000900, QDate(2024, 5, 2), "locked", "True", false, true, "Changes not allowed for LOCKED invoice transactions"},
        {1000900, QDate(2024, 5, 2), "locked, cancelled", "True, True", false, true, "Changes not allowed for LOCKED invoice transactions"},
        {1000900, QDate(2024, 5, 2), "cancelled", "True", false, true, "Changes not allowed for CANCELLED invoice transactions"},
        {1000900, QDate(2022, 12, 31), "", "", false, true,
         "Changes not allowed for invoice transactions outside the allowed date range of 01/01/2023 to 31/12/2024"},
        {1000900, QDate(2024, 12, 31), "", "", false, true, ""},
        {1000900, QDate(2023, 6, 15), "", "", false, true, "Changes not allowed for transactions with dates earlier than 01/01/2024"},
        {1000900, QDate(2023, 6, 15), "", "", true, true, "Changes not allowed for GST locked transactions"},
        {1000900, QDate(2023, 6, 15), "", "", true, false, ""},
        {1000900, QDate(2024, 3, 31), "", "", false, true, "Changes not allowed for GST locked transactions"},
        {1000900, QDate(2024, 4, 1), "", "", false, true, ""},
        {1002200, QDate(2024, 5, 2), "inuse", "True", false, true, "Changes not allowed for consignment deliveries with sold or returned items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.date.toString().toStdString());
        // Settings is global state, so it is set per case and put back after the loop.
        Settings[slot::AllowPrevYearUpdate] = c.allowPrevYear;
        Settings[slot::GstLockOn] = c.gstLock;
        const ManagerKindInfo& k = kind(c.tag);
        // Each case inserts a fresh header row. The rows accumulate across cases, and each is read
        // back by its own record.
        const int rec = document(k.table, c.date, c.fields, c.values);
        EXPECT_EQ(ChangeRefusal(k, ReadDocumentRow(k, rec)), c.message);
    }
    Settings[slot::AllowPrevYearUpdate] = false;
    Settings[slot::GstLockOn] = true;
    const DocumentRow q = ReadDocumentRow(kind(1002000), quote);
    EXPECT_EQ(q.assinvno, "IV00012");
    EXPECT_EQ(ChangeRefusal(kind(1002000), q), "Changes are not allowed as this quotation is linked to invoice IV00012");
}

TEST_F(DocumentOperations, PrintedDocumentsAndTheUserInCharge)
{
    // This row is created while ADMIN is current, so ADMIN is its user-in-charge.
    const int printed = document("sales", QDate(2024, 5, 2), "printed", "True");
    CurrentUserRecNo = clerk;
    // For the clerk, a printed invoice is refused. Besides returning the text, the check also puts
    // up the module-access message through the prompter.
    EXPECT_EQ(ChangeRefusal(kind(1000900), ReadDocumentRow(kind(1000900), printed)),
              "Changes not allowed for invoice transactions after they have been printed");
    EXPECT_EQ(prompter_.messages(), QStringList{"You have not been allowed access to this module"}) << "two boxes";
    // With chgafterprint on, the printed rule is out of the way. An unprinted invoice of ADMIN is
    // then refused to a clerk who is neither user-in-charge nor has override.
    sql("update prefer set chgafterprint=True");
    const int mine = document("sales", QDate(2024, 5, 2));
    EXPECT_EQ(ChangeRefusal(kind(1000900), ReadDocumentRow(kind(1000900), mine)),
              "You are not authorised to change this transaction if you are not the user-in-charge or have override status");
    const int creditors = document("apinv", QDate(2024, 5, 2));
    // The creditors' invoice, with the same owner and the same clerk, is not refused.
    EXPECT_EQ(ChangeRefusal(kind(2001000), ReadDocumentRow(kind(2001000), creditors)), "");
    CurrentUserRecNo = admin;
    // ADMIN, who owns the row and has override, may change even the printed invoice.
    EXPECT_EQ(ChangeRefusal(kind(1000900), ReadDocumentRow(kind(1000900), printed)), "");
}

TEST_F(DocumentOperations, CancelZeroesTheInvoiceAndGivesBackWhatItPosted)
{
    const int quote = document("quote", QDate(2024, 5, 1));
    const int inv = saveInvoice();
    sql("update sales set qtrecno=:q where record=:r", {{"q", quote}, {"r", inv}});
    // A receipt of 40.00 against it.
    sql("insert into arledger (arprecno, invref, trandate, debit, trantype, tranrecno, ob) "
        "values (:a, 'IV00012', '2024-04-05', -40, 'RT', 99, False)", {{"a", debtor}});
    RecalcInvoiceBalance(debtor, "IV00012", "ar");
    ASSERT_EQ(ReadDocumentRow(kind(1002000), quote).assinvno, "IV00012");

    const DocumentRow doc = ReadDocumentRow(kind(1000900), inv);
    ASSERT_TRUE(CancelDocumentWithLog(kind(1000900), doc, "Manage Debtors' Invoices"));
    // A cancel removes the INV debtor ledger rows, so the receipt's whole -40.00 is left
    // unapplied. The 3 GL rows and 2 stock moves stay, but net to zero, and on-hand returns from
    // 98 to 100 for each item.
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='INV' and tranrecno=:r", {{"r", inv}}).toInt(), 0);
    EXPECT_DOUBLE_EQ(sumOf("select \"left\" from arledger where trantype='RT'"), -40.00);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='INV' and tranrecno=:r", {{"r", inv}}).toInt(), 3);
    EXPECT_DOUBLE_EQ(sumOf("select sum(debit)+sum(credit) from gledger where trantype='INV' and tranrecno=:r", {{"r", inv}}), 0);
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='INV' and tranrecno=:r", {{"r", inv}}).toInt(), 2);
    EXPECT_DOUBLE_EQ(sumOf("select sum(qty) from stokmove where tranrecno=:r", {{"r", inv}}), 0);
    EXPECT_DOUBLE_EQ(onHand(item1), 100);
    EXPECT_DOUBLE_EQ(onHand(item2), 100);
    // The lines are zeroed in both total and quantity, not deleted.
    EXPECT_DOUBLE_EQ(sumOf("select sum(total)+sum(qty) from salesdet where salerecno=:r", {{"r", inv}}), 0);
    const DocumentRow after = ReadDocumentRow(kind(1000900), inv);
    EXPECT_TRUE(after.cancelled);
    EXPECT_TRUE(after.locked);
    EXPECT_DOUBLE_EQ(sumOf("select netamt from sales where record=:r", {{"r", inv}}), 0);
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "CANCEL");
    // The quotation is free again.
    EXPECT_EQ(ReadDocumentRow(kind(1002000), quote).assinvno, "");
    EXPECT_EQ(ChangeRefusal(kind(1002000), ReadDocumentRow(kind(1002000), quote)), "");

    // Removing the cancellation leaves it zeroed and locked.
    ASSERT_TRUE(RemoveCancellation(kind(1000900), after, "Manage Debtors' Invoices"));
    const DocumentRow uncancelled = ReadDocumentRow(kind(1000900), inv);
    EXPECT_FALSE(uncancelled.cancelled);
    EXPECT_TRUE(uncancelled.locked);
    EXPECT_DOUBLE_EQ(sumOf("select netamt from sales where record=:r", {{"r", inv}}), 0);
    EXPECT_EQ(scalar("select module from userlog order by record desc top 1").toString(),
              "Manage Debtors' Invoices: Remove Cancellation");
}

TEST_F(DocumentOperations, AFailedCancelLeavesEverything)
{
    const int inv = saveInvoice();
    const int logRows = count("userlog");
    // This SQLite trigger aborts the first update of stokmove. The cancel fails partway, and every
    // earlier step of it has to be undone along with it.
    native("CREATE TRIGGER failmove BEFORE UPDATE ON stokmove BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    EXPECT_FALSE(CancelDocumentWithLog(kind(1000900), ReadDocumentRow(kind(1000900), inv), "Manage Debtors' Invoices"));
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='INV' and tranrecno=:r", {{"r", inv}}).toInt(), 1);
    EXPECT_EQ(count("userlog"), logRows);
    EXPECT_FALSE(ReadDocumentRow(kind(1000900), inv).cancelled);
    // 98 is 100 less the 2 units sold on the first line, so the stock was not given back.
    EXPECT_DOUBLE_EQ(onHand(item1), 98);
}

// Another workstation's lock, its maintenance job or an engine failure stops
// each operation: it says why and nothing of it stays.
TEST_F(DocumentOperations, EachOperationStoppedFromOutsideSaysWhyAndLeavesEverything)
{
    // The diagnostics log counts the entries written under DataDir during the test.
    testsupport::DiagnosticsLog log(DataDir);
    const int inv = saveInvoice();
    const ManagerKindInfo& di = kind(1000900);
    // The snapshot holds the header's flags, batch and amount, the row counts of every table an
    // operation writes, and item1's on-hand. Any partial write changes it.
    const auto state = [&] {
        QStringList rows;
        rows << scalar("select cancelled || ' ' || locked || ' ' || batchrecno || ' ' || netamt from sales where record=:r",
                       {{"r", inv}})
                    .toString();
        for (const char* t : {"salesdet", "arledger", "gledger", "stokmove", "userlog"}) rows << QString::number(count(t));
        rows << QString::number(onHand(item1));
        return rows;
    };
    const QStringList before = state();
    const DocumentRow doc = ReadDocumentRow(di, inv);
    const QString m = "Manage Debtors' Invoices";
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        QList<SaveResult> outcomes;
        {
            // The stop lasts only for this block, so the state is compared with the engine back to
            // normal. The user-log table is passed along with the connection.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "userlog");
            SaveResult r;
            // One SaveResult is reused. Each call fills it, and it is copied into outcomes before
            // the next call.
            EXPECT_FALSE(CancelDocumentWithLog(di, doc, m, &r));
            outcomes << r;
            EXPECT_FALSE(RemoveCancellation(di, doc, m, &r));
            outcomes << r;
            EXPECT_FALSE(DeleteDocument(di, doc, m, &r));
            outcomes << r;
            EXPECT_FALSE(SetDocumentLocked(di, doc, true, m, &r));
            outcomes << r;
            EXPECT_FALSE(TransferDocument(di, doc, "1", "2", m, &r));
            outcomes << r;
        }
        for (const SaveResult& o : outcomes) {
            EXPECT_EQ(o.outcome, c.outcome);
            EXPECT_TRUE(o.message.contains(c.message)) << o.message.toStdString();
        }
        EXPECT_EQ(state(), before);
    }
    // Only the failures are logged.
    EXPECT_EQ(log.entries(), 5);
    for (const char* routine : {"CancelDocumentWithLog", "RemoveCancellation", "DeleteDocument", "SetDocumentLocked",
                                "TransferDocument"})
        EXPECT_TRUE(log.text().contains(routine)) << routine;
}

TEST_F(DocumentOperations, DeleteRefusesAnInvoiceNamedByANoteOfTheSameDebtor)
{
    const int inv = saveInvoice();
    const int other = party("ardata", "D002", "Other debtor");
    sql("insert into arcn (invno, arprecno, date) values ('CN1', :a, '2024-05-01')", {{"a", other}});
    sql("insert into arcn2 (salerecno, invno) select max(record), 'IV00012' from arcn");
    const DocumentRow doc = ReadDocumentRow(kind(1000900), inv);
    // A note of a different debtor naming IV00012 does not block deletion. Only a note of the same
    // debtor does, as the debit note below shows.
    EXPECT_EQ(DeleteRefusal(kind(1000900), doc), "") << "a note of another debtor";
    sql("insert into ardn (invno, arprecno, date) values ('DN1', :a, '2024-05-01')", {{"a", debtor}});
    sql("insert into ardn2 (salerecno, invno) select max(record), 'IV00012' from ardn");
    EXPECT_EQ(DeleteRefusal(kind(1000900), doc), "This invoice number is currently in use by another module and cannot be deleted");
    // The debit note's line is removed, so the delete that follows is not refused.
    sql("delete from ardn2");

    ASSERT_TRUE(DeleteDocument(kind(1000900), doc, "Manage Debtors' Invoices"));
    // Deletion removes the header, its lines and every ledger and stock row it posted, returning
    // item1 to 100.
    for (const char* t : {"sales", "salesdet", "arledger", "gledger", "stokmove"}) EXPECT_EQ(count(t), 0) << t;
    EXPECT_DOUBLE_EQ(onHand(item1), 100);
    EXPECT_EQ(scalar("select count(*) from userlog where action='DELETE'").toInt(), 1);
    EXPECT_EQ(scalar("select module from userlog where action='DELETE'").toString(), "Manage Debtors' Invoices: Delete Transaction");

    // A number holding a quote stays a plain value.
    DocumentRow odd = doc;
    // A number with a single quote must still run as a query value and simply find no note.
    odd.number = "IV'12";
    EXPECT_FALSE(IsInvoiceInUse(kind(1000900), odd));
}

TEST_F(DocumentOperations, ACancelledOrDeletedStockAdjustmentGivesBackAllItsMovements)
{
    const ManagerKindInfo& sa = kind(1001800);
    for (bool del : {false, true}) {
        SCOPED_TRACE(del ? "delete" : "cancel");
        // Each pass starts from 100 on hand with rfshcost off.
        sql("update stokdat set qtyonhand=100");
        sql("update prefer set rfshcost=False");
        StockAdjustmentHeader h;
        h.date = QDate(2024, 5, 2);
        h.tranno = del ? "SA-D" : "SA-C";
        h.batchrecno = batch1;
        // The adjustment's three lines come to +5 -2 -1 = +2 on item1, hence 102 after the save.
        StockAdjustmentLine inc, dec, woff;
        inc.stkrecno = dec.stkrecno = woff.stkrecno = item1;
        inc.qty = 5;
        inc.isincqty = true;
        inc.unitamt = 2;
        inc.netamt = 10;
        dec.qty = 2;
        dec.isdecqty = true;
        woff.qty = 1;
        woff.iswriteoff = true;
        const StockAdjustmentSaveResult r = SaveStockAdjustment(h, {inc, dec, woff}, true, "m");
        ASSERT_TRUE(r.saved);
        // rfshcost is reset after the save, so the check below sees it set by the cancel or delete
        // alone.
        sql("update prefer set rfshcost=False");
        ASSERT_DOUBLE_EQ(onHand(item1), 102);
        const DocumentRow doc = ReadDocumentRow(sa, r.record);
        ASSERT_TRUE(del ? DeleteDocument(sa, doc, "Manage Stock Adjustments") : CancelDocumentWithLog(sa, doc, "Manage Stock Adjustments"));
        EXPECT_DOUBLE_EQ(onHand(item1), 100);
        EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());
        // A cancel keeps all three movements but zeroes the quantities of its lines, while a
        // delete removes the movements.
        EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:r", {{"r", r.record}}).toInt(), del ? 0 : 3);
        if (!del) {
            EXPECT_TRUE(ReadDocumentRow(sa, r.record).cancelled);
            EXPECT_DOUBLE_EQ(sumOf("select sum(qty) from stokadj2 where tranrecno=:r", {{"r", r.record}}), 0);
        }
    }
}

TEST_F(DocumentOperations, LockTransferAndTheirRefusals)
{
    const int inv = saveInvoice();
    const ManagerKindInfo& di = kind(1000900);
    DocumentRow doc = ReadDocumentRow(di, inv);
    EXPECT_EQ(LockRefusal(di, doc), "");
    ASSERT_TRUE(SetDocumentLocked(di, doc, true, "Manage Debtors' Invoices"));
    doc = ReadDocumentRow(di, inv);
    EXPECT_TRUE(doc.locked);
    EXPECT_EQ(scalar("select module from userlog order by record desc top 1").toString(), "Manage Debtors' Invoices: Lock Transaction");
    // While locked, cancelling and transferring are refused.
    EXPECT_EQ(CancelRefusal(di, doc), "Cancellation status changes not allowed for LOCKED invoice transactions");
    EXPECT_EQ(TransferRefusal(di, doc), "Transfers not allowed for LOCKED invoice transactions");
    ASSERT_TRUE(SetDocumentLocked(di, doc, false, "Manage Debtors' Invoices"));
    doc = ReadDocumentRow(di, inv);
    EXPECT_EQ(TransferRefusal(di, doc), "");

    CurrentUserRecNo = clerk;
    // The clerk is neither user-in-charge nor has override, so even the lock status cannot be
    // changed.
    EXPECT_EQ(LockRefusal(di, doc), "You are not authorised to change the lock status of this transaction if you are not "
                                    "the user-in-charge or have override status");
    CurrentUserRecNo = admin;

    // The transfer names the batches by their ids, "1" and "!!TEMP". The user log records "number:
    // From x To y".
    ASSERT_TRUE(TransferDocument(di, doc, "1", "!!TEMP", "Manage Debtors' Invoices"));
    EXPECT_EQ(ReadDocumentRow(di, inv).batchrecno, FindBatch("DI", "!!TEMP").record);
    EXPECT_EQ(scalar("select remarks from userlog order by record desc top 1").toString(), "IV00012: From 1 To !!TEMP");
    // Only the header moved.
    EXPECT_EQ(scalar("select count(*) from arledger where batchrecno=:b", {{"b", batch1}}).toInt(), 1);
    // "NONE" is not one of the fixture's batches, so the transfer fails.
    EXPECT_FALSE(TransferDocument(di, doc, "1", "NONE", "Manage Debtors' Invoices"));
}

// Lock, unlock, transfer, cancel, uncancel and delete from the manager's
// list of a document another workstation deleted meanwhile: refused with the
// house words for a record gone, nothing written (no user-log row, no header
// brought back), no success reported.
TEST_F(DocumentOperations, OperationsOnADocumentDeletedMeanwhileAreRefused)
{
    const ManagerKindInfo& di = kind(1000900);
    const QString m = "Manage Debtors' Invoices";
    const struct {
        const char* name;
        std::function<bool(const DocumentRow&, SaveResult*)> run;
    } operations[] = {
        {"lock", [&](const DocumentRow& d, SaveResult* r) { return SetDocumentLocked(di, d, true, m, r); }},
        {"unlock", [&](const DocumentRow& d, SaveResult* r) { return SetDocumentLocked(di, d, false, m, r); }},
        {"transfer", [&](const DocumentRow& d, SaveResult* r) { return TransferDocument(di, d, "1", "!!TEMP", m, r); }},
        {"cancel", [&](const DocumentRow& d, SaveResult* r) { return CancelDocumentWithLog(di, d, m, r); }},
        {"uncancel", [&](const DocumentRow& d, SaveResult* r) { return RemoveCancellation(di, d, m, r); }},
        {"delete", [&](const DocumentRow& d, SaveResult* r) { return DeleteDocument(di, d, m, r); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        const int inv = saveInvoice();
        // The row is read before the header is deleted behind its back. The operation therefore
        // works from a stale copy, as the list would hand it over.
        const DocumentRow doc = ReadDocumentRow(di, inv);  // the row the manager's list shows
        sql("delete from sales where record=:r", {{"r", inv}});
        const int logged = count("userlog");
        SaveResult r;
        EXPECT_FALSE(op.run(doc, &r));
        // Every operation reports Changed with the same text. It neither logs nor re-inserts the
        // header.
        EXPECT_EQ(r.outcome, SaveOutcome::Changed);
        EXPECT_EQ(r.message, "That record has been deleted or its ID changed");
        EXPECT_EQ(count("userlog"), logged);
        EXPECT_EQ(scalar("select count(*) from sales where record=:r", {{"r", inv}}).toInt(), 0);
    }
}

TEST_F(DocumentOperations, QuotationsOnlyTakeTheFlagsAndItemsModeDeletesWithoutReversing)
{
    const int quote = document("quote", QDate(2024, 5, 2), "netamt", "100");
    // A quotation's cancel sets the flags but keeps its net amount of 100.
    ASSERT_TRUE(CancelDocumentWithLog(kind(1002000), ReadDocumentRow(kind(1002000), quote), "Manage Quotations"));
    const DocumentRow q = ReadDocumentRow(kind(1002000), quote);
    EXPECT_TRUE(q.cancelled);
    EXPECT_TRUE(q.locked);
    EXPECT_DOUBLE_EQ(sumOf("select netamt from quote where record=:r", {{"r", quote}}), 100);

    // An invoice of the items-to-invoice list goes with its lines; nothing is reversed.
    const int inv = saveInvoice();
    // Deleting through 1002145 removes the header and lines, but leaves the invoice's two stock
    // movements in place.
    ASSERT_TRUE(DeleteDocument(kind(1002145), ReadDocumentRow(kind(1002145), inv), "m"));
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("salesdet"), 0);
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:r", {{"r", inv}}).toInt(), 2);
}

// The validation walks the batch's documents in list order on a query of
// its own: whoever stands on the shared list query finds it as it was.
TEST_F(DocumentOperations, ValidateBatchWalksTheBatchOnItsOwnQuery)
{
    saveInvoice();
    saveInvoice();
    // BAD has no debtor (arprecno 0), so it is batch 1's only invalid document. The third saved
    // invoice is moved to batch 2 with the same fault, so it must not be counted.
    sql("insert into sales (invno, arprecno, date, ctrlrecno, netamt, batchrecno) values ('BAD', 0, '2024-05-02', :c, 1, :b)",
        {{"c", DCTRL}, {"b", batch1}});
    const int other = saveInvoice();
    // Another batch's document, which would fail as BAD does.
    sql("update sales set batchrecno=:b, arprecno=0 where record=:r", {{"b", batch2}, {"r", other}});
    sql("update salesdet set maindesc='Item', adddesc='Item'");
    // The shared sales query is pointed at batch 2, which holds one row. Validation must leave its
    // text, parameters and position exactly as they were.
    db::Query& shared = dtaQry3->qrySales;
    const QString text = shared.sqlText();
    shared.close();
    shared.paramByName("nBatchrecno1").setAsInteger(batch2);
    shared.paramByName("nBatchrecno2").setAsInteger(batch2);
    shared.open();
    ASSERT_EQ(shared.recordCount(), 1);

    // The shared debtors' list, filtered to none of them by a window, is
    // neither read nor moved: the parties are found all the same.
    db::Query& debtors = dtaQry3->qryArdata;
    debtors.open();
    debtors.setFilter("arpcode='NONE'");
    debtors.setFiltered(true);

    testsupport::RecordingSink sink;
    // Three documents in batch 1 give one progress step each. "Completed" is followed by the final
    // count, and only BAD gets a valerror.
    EXPECT_EQ(ValidateBatch(kind(1000900), batch1, sink), 1);
    EXPECT_EQ(sink.seen, QStringList({"Validating...", "1/3", "2/3", "3/3", "Completed", "3/3"}));
    EXPECT_EQ(scalar("select count(*) from valerror").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from sales where valerror<>''").toInt(), 1);
    EXPECT_EQ(scalar("select valerror from sales where invno='BAD'").toString(), "Debtor's code is not valid");

    EXPECT_EQ(shared.sqlText(), text);
    ASSERT_TRUE(shared.active());
    EXPECT_EQ(shared.paramByName("nBatchrecno1").asInteger(), batch2);
    EXPECT_EQ(shared.recordCount(), 1);
    EXPECT_EQ(shared.fieldByName("record").asInteger(), other);
    EXPECT_TRUE(debtors.filtered());
    EXPECT_TRUE(debtors.isEmpty());
    debtors.setFiltered(false);
    debtors.close();

    // An engine failure reaches the caller, before "Completed".
    testsupport::injectWriteFailure("sales", "update");
    sink.seen.clear();
    EXPECT_THROW(ValidateBatch(kind(1000900), batch1, sink), db::Error);
    testsupport::clearWriteFailure("sales", "update");
    EXPECT_EQ(sink.seen, QStringList({"Validating..."}));
}

TEST_F(DocumentOperations, ValidationSummaries)
{
    // The count picks the wording: none, one error, or errors in the plural.
    EXPECT_EQ(ValidationSummary(0), "Validation completed without errors");
    EXPECT_EQ(ValidationSummary(1), "Validation completed WITH 1 error");
    EXPECT_EQ(ValidationSummary(2), "Validation completed WITH 2 errors");
}

}  // namespace
