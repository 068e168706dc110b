// GL transactions headless: line rules, the save with its postings, and the
// manager's operations.

#include "core/utils.h"
#include "services/saveoutcome.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/recordingsink.h"
#include "tests/support/saveoutcomes.h"

#include <functional>

namespace {

class GLTransactions : public GLFixture {};

using testsupport::RecordingSink;

// Progress is checked as the exact list of messages the sink records, step labels and "n/total"
// counters alike, for an add, a change and a plain journal. Adding, dropping or moving a step in
// verify or save breaks these lists.
TEST_F(GLTransactions, SaveStepsWithDebtorAndCreditorApplications)
{
    sql("insert into apdata (arpcode, arpname) values ('C1', 'Creditor One')");
    // The record number is read back because the database assigns it, and the creditor application
    // needs it as its arprecno.
    const int creditor = scalar("select record from apdata where arpcode='C1'").toInt();
    // Received 100 from a debtor, paid 40 of it on to a creditor.
    GLTranSave s = receipt(100);
    // The last argument gives these two lines the ids -3 and -4. The creditor application below
    // uses the same -3 as its gltranrecno2, so it belongs to the creditors line.
    s.lines << line(creditors, 40, 0, -3) << line(bank, 0, 40, -4);
    GLApplication paid;
    paid.gltranrecno2 = -3;
    paid.arprecno = creditor;
    paid.invref = "BILL-1";
    paid.invdate = QDate(2024, 3, 2);
    paid.invamt = 40;
    paid.amt = 40;
    s.creditorApps << paid;

    // The application steps come after the line counters on both the add and the change. The
    // removal step is listed even on an add.
    const QStringList applications{"Removing invoice applications...", "Saving DL applications...",
                                   "Saving CL applications..."};
    RecordingSink progress;
    ASSERT_FALSE(VerifyGLTransaction(s, progress).refused());
    // Verifying counts from "0/4" over four lines: the two this test adds, plus two from
    // receipt(100).
    EXPECT_EQ(progress.seen, (QStringList{"Verifying...", "0/4", "1/4", "2/4", "3/4", "4/4"}));
    // Cleared so that only the save's own messages are compared next.
    progress.seen.clear();
    const GLTranSaveResult added = SaveGLTransaction(s, progress);
    ASSERT_TRUE(added.ok);
    EXPECT_EQ(progress.seen,
              (QStringList{"Saving data...", "Saving current data...", "1/4", "2/4", "3/4", "4/4"} + applications));

    // A change first removes what the earlier save wrote.
    s.adding = false;
    progress.seen.clear();
    // The same content is saved again as a change, so the earlier rows must be removed first.
    ASSERT_TRUE(SaveGLTransaction(s, progress).ok);
    // A change puts the removal step between "Saving data..." and "Saving current data...". The
    // counters and application steps are the same as on the add.
    EXPECT_EQ(progress.seen, (QStringList{"Saving data...", "Removing previous data...", "Saving current data...",
                                          "1/4", "2/4", "3/4", "4/4"} +
                              applications));
    // Two arpgl rows after saving twice, not four: the change replaced the first save's
    // applications instead of adding to them.
    EXPECT_EQ(count("arpgl"), 2);
    // Exactly one GLTRAN row in each subledger, again showing replacement.
    EXPECT_EQ(scalar("select count(*) from apledger where trantype='GLTRAN'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='GLTRAN'").toInt(), 1);

    // Without applications their steps are left out.
    GLTranSave plain = journal({line(rent, 10, 0), line(bank, 0, 10)});
    progress.seen.clear();
    ASSERT_TRUE(SaveGLTransaction(plain, progress).ok);
    // With no applications, none of the three application steps appears, not even the removal
    // step.
    EXPECT_EQ(progress.seen, (QStringList{"Saving data...", "Saving current data...", "1/2", "2/2"}));
}

TEST_F(GLTransactions, LineSidesTotalsAndTaxConflicts)
{
    // Debit and credit are both zero, so the line's only amount is the 5 in taxdebit.
    GLTranLine gstOnly = line(gst, 0, 0);
    gstOnly.taxdebit = 5;
    // 100 of rent with 6 of tax under code tx, so the line totals 106 on the debit side.
    GLTranLine withGst = line(rent, 100, 0);
    withGst.taxrecno = tx;
    withGst.taxdebit = 6;

    // Each case gives the lines, the debit and credit totals expected, and whether a tax conflict
    // is flagged.
    struct Case {
        const char* what;
        QList<GLTranLine> lines;
        double debit, credit;
        bool conflict;
    };
    GLTranLine gstOnlyDebit = gstOnly;
    // With isdebit set, the GST-only amount of 5 counts as a debit instead of a credit.
    gstOnlyDebit.isdebit = true;
    GLTranLine otherCode = withGst;
    // Same account as withGst but tax code zr, which is the mixture that counts as a conflict.
    otherCode.taxrecno = zr;
    // No taxrecno is set, so this line takes no part in the conflict check.
    GLTranLine noCode = line(rent, 1, 0);
    // Worked totals: withGst gives 100+6=106 against the bank's 106. Two tax-bearing rent lines
    // give 212. withGst plus noCode gives 106+1=107.
    const Case cases[] = {
        {"GST on the debit side", {withGst, line(bank, 0, 106)}, 106, 106, false},
        {"GST-only line, credit side", {gstOnly}, 0, 5, false},
        {"GST-only line with isdebit", {gstOnlyDebit}, 5, 0, false},
        {"one account, two tax codes", {withGst, otherCode}, 212, 0, true},
        {"same code twice", {withGst, withGst}, 212, 0, false},
        {"no tax code never conflicts", {withGst, noCode}, 107, 0, false},
    };
    for (const Case& c : cases) {
        const GLTranTotals t = RecalcTransactionTotals(c.lines);
        EXPECT_DOUBLE_EQ(t.debit, c.debit) << c.what;
        EXPECT_DOUBLE_EQ(t.credit, c.credit) << c.what;
        // The difference is debit minus credit rounded to two places. For example, it is 0 in the
        // first case and -5 for the GST-only credit line.
        EXPECT_DOUBLE_EQ(t.difference, RoundDecimals(2, c.debit - c.credit)) << c.what;
        EXPECT_EQ(t.taxConflict, c.conflict) << c.what;
    }

    // A CR LF line break inside the description becomes "; " in the short form.
    EXPECT_EQ(LineShortDesc("Rent March\r\nShop 3", "Head"), "Rent March; Shop 3");
    // A description that is only blanks falls back to the header text given as the second
    // argument.
    EXPECT_EQ(LineShortDesc("  ", "Head"), "Head");
    // A trailing semicolon is dropped.
    EXPECT_EQ(LineShortDesc("Rent;", "Head"), "Rent");
    // The joined text "aaa…; b" would be too long, so the short form keeps only the 48-character
    // first part, with no separator or partial second part.
    EXPECT_EQ(LineShortDesc(QString(48, 'a') + "\r\nb", "Head"), QString(48, 'a'));  // cut before the join
}

TEST_F(GLTransactions, SavePostsTheGstRowOnTheTaxCodesAccount)
{
    GLTranLine withGst = line(rent, 100, 0);
    withGst.taxrecno = tx;
    withGst.taxdebit = 6;
    withGst.desc = "Rent March\r\nShop 3";
    GLTranSave s = journal({withGst, line(bank, 0, 106)});
    // This is the overload without a progress sink. The first journal saved in an empty fixture
    // draws JV00001.
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.numberAssigned);
    EXPECT_EQ(r.tranno, "JV00001");
    // The header amount is the debit total including GST: 100 + 6.
    EXPECT_EQ(scalar("select amt from gltran where record=:r", {{"r", r.record}}).toDouble(), 106.0);
    // The ids are turned into text so the ledger rows can be compared as "|"-joined strings.
    const QString g = QString::number(gst), t = QString::number(tx);
    // Three ledger rows in insert order. First the rent line with its tax fields. Then an added
    // row debiting 6 to the gst account, carrying the same tax code and descriptions. Then the
    // bank line, which has no description of its own and takes the header text for both desc and
    // sdesc.
    EXPECT_EQ(rowsText("select glrecno, debit, credit, taxrecno, taxdebit, sdesc, desc from gledger "
                       "where tranrecno=:r order by record",
                       {{"r", r.record}}),
              QStringList({QString::number(rent) + "|100|0|" + t + "|6|Rent March; Shop 3|Rent March\r\nShop 3",
                           g + "|6|0|" + t + "|6|Rent March; Shop 3|Rent March\r\nShop 3",
                           QString::number(bank) + "|0|106|0|0|Header text|Header text"}));
    // The newest userlog row records the add against the drawn number.
    EXPECT_EQ(scalar("select action || ' ' || remarks || ' ' || module from userlog order by record desc")
                  .toString(),
              "ADD JV00001 Add GL Transactions");
}

TEST_F(GLTransactions, ChecksBeforeTheSave)
{
    // Applications that do not add up to the control line.
    GLTranSave s = receipt(150);
    // The two applications sum to -149.99 against a 150 control line, so they are 0.01 short.
    // Application amounts are negative here.
    s.debtorApps.first().amt = -100;
    GLApplication second = s.debtorApps.first();
    second.amt = -49.99;
    s.debtorApps << second;
    // The gauge moves per line checked and stops at the refused line; a
    // refusal fills it and ends with "Error".
    RecordingSink progress;
    EXPECT_EQ(VerifyGLTransaction(s, progress).warnings,
              QStringList{"Amounts for invoice application(s) and debtors' control account not equal"});
    // receipt gives two lines. The refusal comes after "2/2" and ends the list with "Error".
    EXPECT_EQ(progress.seen, (QStringList{"Verifying...", "0/2", "1/2", "2/2", "Error"}));
    // -100 + -50 = -150, which matches the control line, so verification passes.
    s.debtorApps.last().amt = -50;
    EXPECT_FALSE(VerifyGLTransaction(s).refused());

    // A payment voucher gets its first credit line ticked; two ticks refuse.
    GLTranSave pv = journal({line(rent, 50, 0), line(bank, 0, 30), line(bank, 0, 20)}, "3");
    progress.seen.clear();
    EXPECT_FALSE(VerifyGLTransaction(pv, progress).refused());
    EXPECT_EQ(progress.seen, (QStringList{"Verifying...", "0/3", "1/3", "2/3", "3/3"}));
    // Verification changes the save it is given: it ticks pvcprint on index 1, the first credit
    // line, and leaves the second credit line unticked.
    EXPECT_EQ(QList<bool>({pv.lines[0].pvcprint, pv.lines[1].pvcprint, pv.lines[2].pvcprint}),
              QList<bool>({false, true, false}));
    // A second credit line is ticked by hand, giving two ticks.
    pv.lines[2].pvcprint = true;
    const GLTranRefusal twice = VerifyGLTransaction(pv);
    EXPECT_EQ(twice.warnings,
              QStringList{"You cannot have more than one credit item designated for printing in the payment voucher"});
    // A refusal carries a general error text alongside its specific warnings.
    EXPECT_EQ(twice.error,
              "An error has occurred that prevents this transaction from being saved. Please contact technical "
              "support.");

    // An application must have a line on its own side's control account to
    // belong to; the save itself never drops one either.
    GLTranSave lost = receipt(40);
    lost.lines[1].glrecno = rent;
    EXPECT_EQ(VerifyGLTransaction(lost).warnings,
              QStringList{"Invoice application(s) found for a detail that is not on the debtors' control account"});
    // SaveGLTransaction makes the same check itself and writes no header.
    EXPECT_FALSE(SaveGLTransaction(lost).ok);
    EXPECT_EQ(count("gltran"), 0);
    GLTranSave wrongSide = receipt(40);
    // The creditors' control account is the wrong side for a debtor application, so this is also
    // refused.
    wrongSide.lines[1].glrecno = creditors;
    EXPECT_TRUE(VerifyGLTransaction(wrongSide).refused());

    GLTranSave empty = journal({});
    progress.seen.clear();
    // With no lines, the refusal comes before "Verifying..." is sent, so the sink stays empty.
    EXPECT_EQ(VerifyGLTransaction(empty, progress).warnings,
              QStringList{"Transaction cannot be saved if there are no details"});
    EXPECT_TRUE(progress.seen.isEmpty());  // refused before any verifying
}

TEST_F(GLTransactions, DrawnNumbersSkipThoseStoredAndAFailedSaveGivesTheNumberBack)
{
    // RT00001 is taken in the expense-payment table and RT00002 in gltran, so the next receipt
    // must skip both.
    sql("insert into expay (tranno) values ('RT00001')");
    sql("insert into gltran (tranno, batchrecno) values ('RT00002', :b)", {{"b", batch2}});
    GLTranSave s = receipt(40);
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tranno, "RT00003");
    // The receipt counter now stands one past the number used.
    EXPECT_EQ(scalar("select nextrctno from prefer").toInt(), 4);

    const int logs = count("userlog");
    const int gl = count("gledger");
    // The trigger makes the userlog insert fail. The log write is part of the save, so everything
    // else the save did must roll back.
    native("create trigger fail_log before insert on userlog begin select raise(abort, 'forced failure'); end;");
    GLTranSave again = receipt(30);
    EXPECT_FALSE(SaveGLTransaction(again).ok);
    // The counter is still 4, so the number drawn for the failed save was given back.
    EXPECT_EQ(scalar("select nextrctno from prefer").toInt(), 4);
    EXPECT_EQ(count("userlog"), logs);
    EXPECT_EQ(count("gledger"), gl);
    // Two headers remain: the RT00002 row inserted above and the first receipt.
    EXPECT_EQ(count("gltran"), 2);
    // The invoice still shows 60 left, so the failed save's application of 30 was not kept.
    EXPECT_DOUBLE_EQ(invoiceLeft(), 60.0);

    // When adding, numbers used in the expense-payment table also count as duplicates.
    EXPECT_EQ(CheckGLTranNumber("RT00001", 0, true), "Duplicate transaction number found in expense claim payment table");
    // When not adding, the transaction's own record is excluded, so its own number is accepted.
    EXPECT_EQ(CheckGLTranNumber("RT00003", r.record, false), "");
    EXPECT_EQ(CheckGLTranNumber("RT00003", 0, true), "Duplicate transaction number found in GL transaction table");
    // A quote and a percent sign are matched as literal text. Nothing matches, and no error
    // results.
    EXPECT_EQ(CheckGLTranNumber("RT'%", 0, true), "");
}

// An add, a change, a cancellation and a deletion stopped by another workstation's lock,
// its maintenance job or an engine failure: each says why, nothing is
// half-written (a drawn number is given back), and only failures are logged.
TEST_F(GLTransactions, EachEndingOfASaveIsToldAndLeavesNothingWritten)
{
    testsupport::DiagnosticsLog log(DataDir);
    GLTranSave first = receipt(40);
    const GLTranSaveResult r = SaveGLTransaction(first);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.outcome.outcome, SaveOutcome::Saved);
    // The snapshot covers row counts, the receipt counter, the header's amount and cancelled flag,
    // and the invoice balance. Every stopped operation must leave all of these as they were.
    const auto state = [&] {
        QStringList rows;
        for (const char* t : {"gltran", "gltran2", "gledger", "arpgl", "arledger", "userlog"})
            rows << QString::number(count(t));
        rows << scalar("select nextrctno from prefer").toString();
        rows << scalar("select amt || ' ' || cancelled from gltran").toString();
        rows << QString::number(invoiceLeft());
        return rows;
    };
    const QStringList before = state();
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        GLTranSave add = receipt(30);
        GLTranSave change = receipt(60);
        change.adding = false;
        change.header.record = r.record;
        change.header.tranno = r.tranno;
        GLTranSaveResult added, changed;
        SaveResult cancelled, deleted;
        {
            // Inserts and updates on gltran2 are stopped. Add and change must write detail rows
            // there, and cancel must update them, so all three run into the stop.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran2", {"insert", "update"});
            added = SaveGLTransaction(add);
            changed = SaveGLTransaction(change);
            // CancelGLTran is meant to be stopped inside this scope, together with the add and the
            // change.
            EXPECT_FALSE(CancelGLTran(r.record, &cancelled));
        }
        {
            // The header is the last row a deletion removes.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran", {"delete"});
            // The module, action and nullopt arguments are passed only to reach the outcome
            // pointer.
            EXPECT_FALSE(DeleteGLTransaction(r.record, "Delete GL Tran", "DELETE", std::nullopt, &deleted));
        }
        for (const SaveResult& o : {added.outcome, changed.outcome, cancelled, deleted}) {
            // Each of the four operations reports the stop's own outcome, and its message contains
            // the stop's text.
            EXPECT_EQ(o.outcome, c.outcome);
            EXPECT_TRUE(o.message.contains(c.message)) << o.message.toStdString();
        }
        EXPECT_FALSE(added.ok);
        EXPECT_FALSE(changed.ok);
        // Nothing was written, including the receipt counter, so the numbers drawn for the add
        // were given back.
        EXPECT_EQ(state(), before);
    }
    // Four entries match one stop's four operations: two saves, one cancel and one delete. The
    // other stops write no diagnostics.
    EXPECT_EQ(log.entries(), 4);
    EXPECT_EQ(log.text().count("SaveGLTransaction"), 2);
    EXPECT_TRUE(log.text().contains("CancelGLTran"));
    EXPECT_TRUE(log.text().contains("DeleteGLTransaction"));
}

TEST_F(GLTransactions, ChangingAReceiptReplacesItsRows)
{
    GLTranSave s = receipt(40);
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(invoiceLeft(), 60.0);
    // The subledger row is referenced by the number the save drew.
    EXPECT_EQ(scalar("select ref from arledger where trantype='GLTRAN'").toString(), r.tranno);

    GLTranSave change = receipt(60);
    change.adding = false;
    change.header.record = r.record;
    // A change needs the saved header's record and number. Without them it would not touch the
    // existing rows.
    change.header.tranno = r.tranno;
    ASSERT_TRUE(SaveGLTransaction(change).ok);
    // 100 - 60 = 40. The 60 replaced the earlier 40; it was not added to it, which would have left
    // 0.
    EXPECT_DOUBLE_EQ(invoiceLeft(), 40.0);
    EXPECT_EQ(count("gledger"), 2);
    // The ledger totals are 60 on each side, so only the changed amounts remain.
    EXPECT_EQ(glTotals(r.record), std::make_pair(60.0, 60.0));
    EXPECT_EQ(count("arpgl"), 1);
    EXPECT_EQ(count("gltran2"), 2);

    // A change that drops the application opens the invoice again.
    GLTranSave dropped = journal({line(bank, 60, 0), line(sales, 0, 60)});
    dropped.adding = false;
    dropped.header.record = r.record;
    dropped.header.tranno = r.tranno;
    ASSERT_TRUE(SaveGLTransaction(dropped).ok);
    // With the application gone, the invoice is back to its full 100.
    EXPECT_DOUBLE_EQ(invoiceLeft(), 100.0);
}

TEST_F(GLTransactions, ChangeAndOtherRefusalsInOrder)
{
    // The entry window is all of 2024, and changes after printing are off.
    sql("update prefer set entrydate1='2024-01-01', entrydate2='2024-12-31', chgafterprint=False");
    // The fiscal year starts 1 April, changes to earlier years are off, and GST is locked up to 30
    // April.
    Settings[slot::FiscalYearStart] = QDate(2024, 4, 1);
    Settings[slot::AllowPrevYearUpdate] = false;
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 4, 30);

    struct Case {
        const char* what;
        GLTranStatus status;
        bool allowPrevYear;
        const char* change;
    };
    // This helper builds a status from a date and the three flags. Every other field is left at
    // its default.
    auto st = [](QDate d, bool locked = false, bool cancelled = false, bool printed = false) {
        GLTranStatus s;
        s.trandate = d;
        s.locked = locked;
        s.cancelled = cancelled;
        s.printed = printed;
        return s;
    };
    // The cases show the order of the checks. A locked and cancelled row reports locked. A
    // cancelled 2023 row reports cancelled before its date. 31/03/2024 is inside the entry window
    // but before the fiscal start. 30/04 falls on the lock date, while 01/05 passes. With earlier
    // years allowed, 31/03 gets past the fiscal check but is still caught by the GST lock.
    const Case cases[] = {
        {"locked", st({2024, 6, 1}, true, true), false, "Changes not allowed for LOCKED transactions"},
        {"cancelled", st({2023, 6, 1}, false, true), false, "Changes not allowed for CANCELLED transactions"},
        {"outside the entry dates", st({2023, 12, 31}), false,
         "Changes not allowed for transactions outside the allowed date range of 01/01/2024 to 31/12/2024"},
        {"before the fiscal start", st({2024, 3, 31}), false,
         "Changes not allowed for transactions with dates earlier than 01/04/2024"},
        {"printed", st({2024, 6, 1}, false, false, true), false,
         "Changes not allowed for transactions after they have been printed"},
        {"on the GST-lock date", st({2024, 4, 30}), false, "Changes not allowed for GST locked transactions"},
        {"the day after", st({2024, 5, 1}), false, ""},
        {"earlier year allowed", st({2024, 3, 31}), true, "Changes not allowed for GST locked transactions"},
    };
    for (const Case& c : cases) {
        Settings[slot::AllowPrevYearUpdate] = c.allowPrevYear;
        EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Change, c.status), c.change) << c.what;
    }
    // Reset so that the operations checked below see earlier-year changes switched off.
    Settings[slot::AllowPrevYearUpdate] = false;
    const GLTranStatus cancelled = st({2024, 6, 1}, false, true);
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Delete, cancelled), "");  // a cancelled one may go
    // Locked blocks a deletion, while cancelled alone does not.
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Delete, st({2024, 6, 1}, true)),
              "Deletions not allowed for locked transactions");
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Cancel, st({2024, 4, 30})),
              "Cancellation status changes not allowed for GST locked transactions");
    // A 2023 date is reported under the GST lock for a cancellation, not as outside the entry
    // dates or as printed.
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Cancel, st({2023, 12, 1}, false, false, true)),
              "Cancellation status changes not allowed for GST locked transactions");
    // The lock operation is allowed on a row that is already locked.
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Lock, st({2024, 6, 1}, true)), "");
    // 1 April is on or before the lock date, so a transfer is refused.
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Transfer, st({2024, 4, 1})),
              "Transfers not allowed for GST locked transactions");
}

TEST_F(GLTransactions, DeleteRemovesEverythingAndReopensTheInvoice)
{
    GLTranSave s = receipt(40);
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    ASSERT_DOUBLE_EQ(invoiceLeft(), 60.0);

    // The trigger makes the header delete fail. The header is the last row removed, so every row
    // removed before it must come back.
    native("create trigger fail_delete before delete on gltran begin select raise(abort, 'forced failure'); end;");
    EXPECT_FALSE(DeleteGLTransaction(r.record));
    EXPECT_EQ(count("gledger"), 2);
    EXPECT_EQ(count("arpgl"), 1);
    EXPECT_DOUBLE_EQ(invoiceLeft(), 60.0);
    // The trigger is dropped so that the real deletion below can run.
    native("drop trigger fail_delete");

    ASSERT_TRUE(DeleteGLTransaction(r.record));
    // Detail, ledger, application and header rows are all gone.
    for (const char* t : {"gledger", "gltran2", "arpgl", "gltran"}) EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='GLTRAN'").toInt(), 0);
    EXPECT_DOUBLE_EQ(invoiceLeft(), 100.0);
    // The log row's module and action match the defaults seen in the later call's arguments, and
    // its remarks hold the transaction number.
    EXPECT_EQ(scalar("select module || ' ' || action || ' ' || remarks from userlog order by record desc").toString(),
              "Delete GL Tran DELETE " + r.tranno);

    // Deleted again, as a second workstation would that still listed it:
    // refused as gone, with nothing logged.
    const int logged = count("userlog");
    SaveResult again;
    // The header no longer exists, so the delete reports Changed instead of failing silently.
    EXPECT_FALSE(DeleteGLTransaction(r.record, "Delete GL Tran", "DELETE", std::nullopt, &again));
    EXPECT_EQ(again.outcome, SaveOutcome::Changed);
    EXPECT_EQ(again.message, "That record has been deleted or its ID changed");
    EXPECT_EQ(count("userlog"), logged);
}

// Cancel and uncancel of a transaction another workstation deleted since
// the list showed it: refused as gone, nothing logged, nothing brought back.
TEST_F(GLTransactions, CancelAndUncancelOfATransactionDeletedMeanwhileAreRefused)
{
    GLTranSave s = receipt(40);
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(DeleteGLTransaction(r.record));
    const int logged = count("userlog");
    // Both directions run against the deleted record. Neither may log anything or bring back any
    // row.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "uncancel");
        SaveResult outcome;
        EXPECT_FALSE(cancel ? CancelGLTran(r.record, &outcome) : UncancelGLTran(r.record, &outcome));
        EXPECT_EQ(outcome.outcome, SaveOutcome::Changed);
        EXPECT_EQ(outcome.message, "That record has been deleted or its ID changed");
        EXPECT_EQ(count("userlog"), logged);
        EXPECT_EQ(count("gltran") + count("gltran2") + count("gledger"), 0);
    }
}

TEST_F(GLTransactions, CancelZeroesAndUncancelLeavesItLockedWithZeros)
{
    GLTranSave s = receipt(40);
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(CancelGLTran(r.record));
    // Cancelling zeroes the ledger totals and every gltran2 amount.
    EXPECT_EQ(glTotals(r.record), std::make_pair(0.0, 0.0));
    EXPECT_EQ(scalar("select sum(debit)+sum(credit) from gltran2").toDouble(), 0.0);
    // The header's amount goes to 0 and it is marked both cancelled and locked, and the invoice is
    // fully open again.
    EXPECT_EQ(sql("select amt, cancelled, locked from gltran").rows.first(), db::Row({0.0, true, true}));
    EXPECT_DOUBLE_EQ(invoiceLeft(), 100.0);
    ASSERT_TRUE(UncancelGLTran(r.record));
    // Uncancelling clears only the cancelled flag. The transaction stays locked, its zeros stay,
    // and the application stays removed.
    EXPECT_EQ(sql("select amt, cancelled, locked from gltran").rows.first(), db::Row({0.0, false, true}));
    EXPECT_EQ(glTotals(r.record), std::make_pair(0.0, 0.0));
    EXPECT_DOUBLE_EQ(invoiceLeft(), 100.0);

    // Called with true on the locked transaction, it ends unlocked and logs UNLOCK.
    ASSERT_TRUE(ToggleGLTranLock(r.record, true));
    EXPECT_FALSE(ReadGLTranStatus(r.record).locked);
    EXPECT_EQ(scalar("select module || ' ' || action from userlog order by record desc").toString(),
              "Unlock GL Transaction UNLOCK");
}

TEST_F(GLTransactions, TransferMovesTheHeaderOnly)
{
    // With the counter set to 3, the journal draws JV00003.
    sql("update prefer set nextjvno=3");
    GLTranSave s = journal({line(rent, 10, 0), line(bank, 0, 10)});
    const GLTranSaveResult r = SaveGLTransaction(s);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.tranno, "JV00003");
    // The two labels "1" and "2" show up in the log remarks as From and To.
    ASSERT_TRUE(TransferGLTran(r.record, batch2, "1", "2"));
    EXPECT_EQ(scalar("select batchrecno from gltran").toInt(), batch2);
    // The ledger rows stay on batch1. Only the header's batch moves.
    EXPECT_EQ(scalar("select count(*) from gledger where batchrecno=:b", {{"b", batch1}}).toInt(), 2);
    EXPECT_EQ(scalar("select remarks from userlog order by record desc").toString(), "JV00003: From 1 To 2");
}

TEST_F(GLTransactions, AnAssetBoughtOnAnAssetAccountIsInItsLedgerUntilTheTransactionGoes)
{
    sql("insert into assetcat (code, depnrate) values ('EQ', 20)");
    sql("insert into asset (catrecno, code) values (1, 'A1')");
    const int asset = scalar("select max(record) from asset").toInt();
    sql("insert into atrntype (code, name) values ('NEW', 'New')");
    const int newType = scalar("select record from atrntype where code='NEW'").toInt();
    GLTranLine buy = line(assets, 12000, 0);
    buy.farecno = asset;
    // farecno and fatrnrecno link the line to the asset and to the NEW transaction type.
    buy.fatrnrecno = newType;
    // A cancelled purchase leaves the asset as a deleted one does: nothing
    // in its ledger, no cost.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "delete");
        // A fresh journal is saved on each pass, so each ending starts from one purchase.
        GLTranSave s = journal({buy, line(bank, 0, 12000)});
        const GLTranSaveResult r = SaveGLTransaction(s);
        ASSERT_TRUE(r.ok);
        // A single asset-ledger row ties the cost to the asset and to this transaction.
        EXPECT_EQ(sql("select farecno, debit, trantype, tranrecno from aledger").rows,
                  QVector<db::Row>({db::Row({asset, 12000.0, "GLTRAN", r.record})}));
        EXPECT_DOUBLE_EQ(scalar("select pcost from asset").toDouble(), 12000.0);
        // The detail row on the asset account keeps the asset's record.
        EXPECT_EQ(scalar("select farecno from gltran2 where glrecno=:g and gltranrecno=:r",
                         {{"g", assets}, {"r", r.record}})
                      .toInt(),
                  asset);

        // Either ending must remove the asset-ledger row and reset pcost to 0. The asset itself is
        // kept.
        ASSERT_TRUE(cancel ? CancelGLTran(r.record) : DeleteGLTransaction(r.record));
        EXPECT_EQ(count("aledger"), 0);
        EXPECT_DOUBLE_EQ(scalar("select pcost from asset").toDouble(), 0.0);
        EXPECT_EQ(count("asset"), 1);
    }
}

}  // namespace

namespace {

// A generated payment changed without one of its claim lines gives that
// claim line back: it is unpaid again, for the next generation.
TEST_F(GLTransactions, AClaimLineTakenOutOfAPaymentIsUnpaidAgain)
{
    sql("insert into expay (tranno, \"desc\") values ('', 'Claim')");
    const int pay = scalar("select record from expay").toInt();
    // Two claim lines, 80 and 20, are both linked to the payment.
    sql("insert into exclaim2 (epvrecno, amt) values (:p, 80), (:p, 20)", {{"p", pay}});
    const int kept = scalar("select min(record) from exclaim2").toInt();
    const int taken = scalar("select max(record) from exclaim2").toInt();
    GLTranLine expense = line(rent, 80, 0);
    // Only the 80 line is referenced by the changed payment.
    expense.exclaim2recno = kept;
    GLTranSave s = journal({expense, line(bank, 0, 80)});
    s.expense = true;
    // With expense set and adding off, the save changes the existing expay row.
    s.adding = false;
    s.header.record = pay;
    ASSERT_TRUE(SaveGLTransaction(s).ok);
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", kept}}).toInt(), pay);
    // The claim line left out is unlinked by setting epvrecno to -1.
    EXPECT_EQ(scalar("select epvrecno from exclaim2 where record=:r", {{"r", taken}}).toInt(), -1);
}

TEST_F(GLTransactions, AnExpensePaymentPostsOnlyOnceNumbered)
{
    sql("insert into expay (tranno, \"desc\") values ('', 'Claim')");
    const int pay = scalar("select record from expay").toInt();
    GLTranLine expense = line(rent, 80, 0);
    // The value 17 is stored exactly as given in expay2.
    expense.exclaim2recno = 17;
    GLTranSave s = journal({expense, line(bank, 0, 80)});
    s.expense = true;
    s.adding = false;
    s.header.record = pay;
    ASSERT_TRUE(SaveGLTransaction(s).ok);
    EXPECT_EQ(rowsText("select glrecno, debit, credit, exclaim2recno from expay2 order by record"),
              QStringList({QString("%1|80|0|17").arg(rent), QString("%1|0|80|0").arg(bank)}));
    EXPECT_EQ(scalar("select amt from expay").toDouble(), 80.0);
    // While the payment has no number, it writes only expay rows. Nothing goes to the ledger or to
    // gltran.
    EXPECT_EQ(count("gledger"), 0);
    EXPECT_EQ(count("gltran"), 0);

    // Once it has a number, the same save posts two EXPAY ledger rows and still keeps just two
    // detail rows.
    s.header.tranno = "EP001";
    ASSERT_TRUE(SaveGLTransaction(s).ok);
    EXPECT_EQ(count("expay2"), 2);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='EXPAY' and tranrecno=:r", {{"r", pay}}).toInt(), 2);
    EXPECT_EQ(scalar("select module from userlog order by record desc").toString(), "Change Expense Claims");
}

// The closed period is the recorded closing's, whatever the fiscal year
// (01/01/2024 here) says: each road of a GL transaction with what it says
// under a closing kept on 30/06/2024 with changes to earlier years off.
// Allowing those changes opens a kept year; a year brought forward stays
// shut.
TEST_F(GLTransactions, EveryRoadJudgesAClosedPeriodByItsRecordedClosing)
{
    GLTranSave closedOne = journal({line(rent, 20, 0), line(bank, 0, 20)});
    // Saved before any closing exists, with the journal's default date.
    const int closedJournal = SaveGLTransaction(closedOne).record;
    ASSERT_GT(closedJournal, 0);
    GLTranSave openOne = journal({line(rent, 30, 0), line(bank, 0, 30)});
    // 15 July falls after the closing recorded below, so this one stays open.
    openOne.header.trandate = QDate(2024, 7, 15);
    const GLTranSaveResult open = SaveGLTransaction(openOne);
    ASSERT_TRUE(open.ok);
    sql("insert into expay (tranno, trandate, \"desc\") values ('EP001', '2024-05-10', 'Numbered'), "
        "('', '2024-05-10', 'Not yet numbered')");
    // This builds a change of the expay row with the given number. The row is found by its tranno.
    const auto payment = [&](const char* tranno) {
        GLTranSave s = journal({line(rent, 80, 0), line(bank, 0, 80)});
        s.expense = true;
        s.adding = false;
        s.header.tranno = QString::fromLatin1(tranno);
        s.header.record = scalar("select record from expay where tranno=:n", {{"n", s.header.tranno}}).toInt();
        return s;
    };
    // Returns an empty string when the save succeeds, otherwise the refusal message. It also
    // checks that ok agrees with the outcome.
    const auto saved = [](GLTranSave s) {
        const GLTranSaveResult r = SaveGLTransaction(s);
        EXPECT_EQ(r.ok, r.outcome.outcome == SaveOutcome::Saved);
        return r.ok ? QString() : r.outcome.message;
    };
    // A kept closing on 30/06/2024 closes everything up to and including that day.
    sql("insert into glclose (closedate, keepdata) values ('2024-06-30', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    const int headers = count("gltran");
    const int counter = scalar("select nextjvno from prefer").toInt();

    const QString changes = "Changes not allowed for transactions with dates earlier than 01/07/2024";
    const QString date = "Date cannot be earlier than 01/07/2024";
    struct Road {
        const char* what;
        std::function<QString()> run;
        QString says;
    };
    // Each road returns the refusal text it ends with, compared with says. Roads 2 and 3 go
    // through saved().
    const Road roads[] = {
        {"the manager's Change", [&] { return GLTranRefusalOf(GLTranOperation::Change, ReadGLTranStatus(closedJournal)); }, changes},
        {"the manager's Transfer (no ledger row moves)",
         [&] { return GLTranRefusalOf(GLTranOperation::Transfer, ReadGLTranStatus(closedJournal)); }, ""},
        {"a journal on the closing day",
         [&] {
             GLTranSave s = journal({line(rent, 5, 0), line(bank, 0, 5)});
             s.header.trandate = QDate(2024, 6, 30);
             return saved(s);
         },
         date},
        {"a journal moved into the closed period",
         [&] {
             GLTranSave s = openOne;
             s.adding = false;
             s.header.record = open.record;
             s.header.tranno = open.tranno;
             s.header.trandate = QDate(2024, 6, 20);
             return saved(s);
         },
         date},
        {"a change of a numbered expense payment", [&] { return saved(payment("EP001")); }, changes},
        {"a change of one not yet numbered (it posts nothing)", [&] { return saved(payment("")); }, ""},
    };
    // Then the checks that no header was added, no journal number was drawn, and the open
    // journal's date did not move.
    for (const Road& r : roads) EXPECT_EQ(r.run(), r.says) << r.what;
    EXPECT_EQ(count("gltran"), headers);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), counter);
    EXPECT_EQ(scalar("select trandate from gltran where record=:r", {{"r", open.record}}).toDate(), QDate(2024, 7, 15));

    // Changes to earlier years open a kept year...
    Settings[slot::AllowPrevYearUpdate] = true;
    // A kept year is opened, so cancelling the closed journal is allowed.
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Cancel, ReadGLTranStatus(closedJournal)), "");
    // The journal dated on the closing day now saves.
    EXPECT_EQ(roads[2].run(), "");
    // ...never one brought forward.
    sql("insert into glclose (closedate, keepdata) values ('2024-03-31', False)");
    // The lock operation is not refused by this closing.
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Lock, ReadGLTranStatus(closedJournal)), "");
    GLTranSave carried = journal({line(rent, 5, 0), line(bank, 0, 5)});
    carried.header.trandate = QDate(2024, 3, 31);
    // A closing that is not kept still shuts its period, even with earlier-year changes allowed.
    // The earliest date allowed is the day after it.
    EXPECT_EQ(saved(carried), "Date cannot be earlier than 01/04/2024");
}

}  // namespace
