/*
 * Gives the claims browser, for each of its three modes, a fixed descriptor chosen by tag, and
 * builds the warnings and questions shown before Change, Delete, Lock, Verify, Approve and Post. A
 * caller reads the current row with ReadClaimsRow, asks the matching refusal function (an empty
 * string lets the operation go on) and puts the question. Only then does it call DeleteClaimsRow
 * or ToggleClaimsLock. These two read the stored row again inside their own transaction, so a row
 * changed or deleted by another workstation in the meantime is judged as it is now.
 */
#include "assets/claimsbrowser.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/ui/prompter.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

namespace {
QString kindWord(const ClaimsModeInfo& m)
{
    // Warranties give the plural "warranties" on its own, while the two claim modes give an
    // adjective that kindOf completes with " claims".
    return m.mode == ClaimsMode::Warranties       ? S("warranties")
           : m.mode == ClaimsMode::WarrantyClaims ? S("warranty")
                                                  : S("expense");
}
bool isClaim(const ClaimsModeInfo& m) { return m.mode != ClaimsMode::Warranties; }
// For example, WarrantyClaims gives "warranty claims", ExpenseClaims gives "expense claims" and
// Warranties gives "warranties".
QString kindOf(const ClaimsModeInfo& m) { return kindWord(m) + (isClaim(m) ? S(" claims") : QString()); }
// Warranties and warranty claims both give "warranty". The question builders add " claim" through
// isClaim, so the two modes still read differently.
QString singular(const ClaimsModeInfo& m) { return m.mode == ClaimsMode::ExpenseClaims ? S("expense") : S("warranty"); }

// Only expense claims are subject to the GST lock. The lock date itself counts as locked, because
// the test is date <= GstLockDate.
bool gstLocked(const ClaimsModeInfo& m, const ClaimsRow& r)
{
    return m.mode == ClaimsMode::ExpenseClaims && Settings[slot::GstLockOn].toBool() &&
           r.date <= Settings[slot::GstLockDate].toDate();
}
}  // namespace

// The three descriptors are function-local statics, built on first call, so the returned reference
// stays valid for the rest of the run. Only the two warranty tags are tested, and every other tag
// falls through to the expense claims.
const ClaimsModeInfo& ClaimsModeForTag(int Tag)
{
    static const ClaimsModeInfo warranties{ClaimsMode::Warranties,
                                           mod::ManageWarranties,
                                           S("warranty"),
                                           S("Manage Warranties"),
                                           S("TfrmWdet"),
                                           {S("Pur. Date"), S("End Date"), S("Warranty No."), S("Debtor's Name")},
                                           {S("pdate"), S("enddate"), S("wno"), S("Arpname")},
                                           mod::AddWarranties,
                                           mod::ChangeWarranties,
                                           mod::DisplayWarranties,
                                           mod::DeleteWarranties,
                                           mod::LockWarranties,
                                           S("pdate"),
                                           S("wno")};
    static const ClaimsModeInfo claims{ClaimsMode::WarrantyClaims,
                                       mod::ManageWarrantyClaims,
                                       S("wclaims"),
                                       S("Manage Warranty Claims"),
                                       S("TfrmWcdet"),
                                       {S("Tran. Date"), S("Claim Number"), S("Warranty No."), S("Debtor's Name")},
                                       {S("trandate"), S("tranno"), S("wno"), S("arpname")},
                                       mod::AddWarrantyClaims,
                                       mod::ChangeWarrantyClaims,
                                       mod::DisplayWarrantyClaims,
                                       mod::DeleteWarrantyClaims,
                                       mod::LockWarrantyClaims,
                                       S("trandate"),
                                       S("tranno")};
    static const ClaimsModeInfo expenses{
        ClaimsMode::ExpenseClaims,
        mod::ManageExpenseClaims,
        S("exclaim"),
        S("Manage Expense Claims"),
        S("TfrmExcdet"),
        {S("Tran. Date"), S("Expense Claim Number"), S("Employee's Name"), S("Amount"), S("Posted")},
        {S("trandate"), S("tranno"), S("Empname"), S("amt"), S("posted")},
        mod::AddExpenseClaims,
        mod::ChangeExpenseClaims,
        mod::DisplayExpenseClaims,
        mod::DeleteExpenseClaims,
        mod::LockExpenseClaims,
        S("trandate"),
        S("tranno")};
    if (Tag == mod::ManageWarranties) return warranties;
    if (Tag == mod::ManageWarrantyClaims) return claims;
    return expenses;
}

ClaimsRow ReadClaimsRow(const ClaimsModeInfo& Mode, int Record)
{
    ClaimsRow r;
    // The query runs before Record is checked. A Record of 0 or below, or one with no stored row,
    // leaves record at 0, which every refusal function reads as "no current row" and answers with
    // "".
    const db::Result q = cdata::select(S("select * from ") + Mode.table + S(" where record=:nRecord"), {{S("nRecord"), Record}});
    if (Record <= 0 || q.rows.isEmpty()) return r;
    r.record = Record;
    r.date = q.value(0, Mode.dateField).toDate();
    r.locked = q.value(0, S("locked")).toBool();
    // The posted column is read for expense claims only. For the other modes posted stays false.
    r.posted = Mode.mode == ClaimsMode::ExpenseClaims && q.value(0, S("posted")).toBool();
    r.number = q.value(0, Mode.numberField).toString();
    return r;
}

QString ClaimsChangeRefusal(const ClaimsModeInfo& Mode, const ClaimsRow& Row)
{
    // The checks run in a fixed order, and the first one that fails gives the message: locked,
    // then the entry-date window, then posted, then the GST lock.
    if (Row.record <= 0) return QString();
    if (Row.locked) return S("Changes not allowed for LOCKED ") + kindOf(Mode);
    const db::Result p = cdata::select(S("select entrydate1, entrydate2 from prefer"));
    // The first prefer row's entrydate1 and entrydate2 are inclusive bounds. A row with an invalid
    // date is always refused with the range message, as is one dated a day after entrydate2.
    const QDate from = p.value(0, S("entrydate1")).toDate(), to = p.value(0, S("entrydate2")).toDate();
    if (!Row.date.isValid() || Row.date < from || Row.date > to)
        return S("Changes not allowed for ") + kindOf(Mode) + S(" outside the allowed date range of ") + DateToStr(from) +
               S(" to ") + DateToStr(to);
    if (Mode.mode == ClaimsMode::ExpenseClaims && Row.posted) return S("Changes not allowed for posted expense claims");
    if (gstLocked(Mode, Row)) return S("Changes not allowed for GST locked transactions");
    return QString();
}

QString ClaimsDeleteRefusal(const ClaimsModeInfo& Mode, const ClaimsRow& Row)
{
    if (Row.record <= 0) return QString();
    if (Row.locked) return S("Deletions not allowed for locked ") + kindOf(Mode);
    if (gstLocked(Mode, Row)) return S("Deletions not allowed for GST locked transactions");
    // A warranty that any wclaims row still refers to through wrecno cannot be deleted.
    if (Mode.mode == ClaimsMode::Warranties &&
        cdata::scalar(S("select record from wclaims where wrecno=:nRecord"), {{S("nRecord"), Row.record}}).toInt() > 0)
        return S("This warranty cannot be deleted currently because it is being used");
    return QString();
}

QString ClaimsLockRefusal(const ClaimsModeInfo& Mode, const ClaimsRow& Row)
{
    // The only refusal here is the GST lock. A locked, posted or out-of-range row can still have
    // its lock flag turned over.
    if (Row.record > 0 && gstLocked(Mode, Row)) return S("Lock status changes not allowed for GST locked transactions");
    return QString();
}

QString ClaimsDeleteQuestion(const ClaimsModeInfo& Mode)
{
    return S("Are you sure you want to delete this ") + singular(Mode) + (isClaim(Mode) ? S(" claim") : QString()) + S(" ?");
}

QString ClaimsLockQuestion(const ClaimsModeInfo& Mode, const ClaimsRow& Row)
{
    return S("This ") + singular(Mode) + S(" ") + (isClaim(Mode) ? S("claim ") : QString()) + S("is currently ") +
           (Row.locked ? S("LOCKED") : S("UNLOCKED")) + S(". Are you sure you want to change the status to ") +
           (Row.locked ? S("UNLOCKED") : S("LOCKED")) + S("?");
}

QString ClaimsVerifyRefusal(bool Verify)
{
    // Only the logged-in user record number decides this. Any value above 0 allows both
    // verification and approval.
    if (CurrentUserRecNo > 0) return QString();
    return S("The ") + (Verify ? S("verification") : S("approval")) +
           S(" process cannot be carried out unless you are logged in");
}

QString ClaimsPostRefusal()
{
    // Only claim lines that are both verified and approved count, and only when their parent
    // exclaim row is not yet posted. A single such line is enough to allow Post.
    const int n = cdata::scalar(S("select count(record) as nCount from exclaim2 where verifiedrecno>0 and "
                                  "approvedrecno>0 and exrecno in (select record from exclaim where not posted) "))
                      .toInt();
    return n > 0 ? QString() : S("There are no unposted claims which are verified and approved");
}

namespace {

// The row as stored now, in the caller's transaction; one another
// workstation deleted since the list showed it is refused as the engine
// refuses a row gone, before anything is written or logged for it.
ClaimsRow storedClaimsRow(const ClaimsModeInfo& Mode, int Record)
{
    const ClaimsRow row = ReadClaimsRow(Mode, Record);
    if (row.record <= 0)
        throw db::recordDeletedError(Mode.table);
    return row;
}

}  // namespace

// The refusal check runs again after the row is read inside the transaction. A refused delete
// returns before CommitSave, so its warning is shown without any write being committed.
bool DeleteClaimsRow(const ClaimsModeInfo& Mode, int Record)
{
    const QVariantMap key = {{S("nRecord"), Record}};
    try {
        db::Transaction tx(cdata::database());
        const ClaimsRow row = storedClaimsRow(Mode, Record);
        // Locked, or given a claim, by another workstation since the list
        // showed it: the same refusal as before the question.
        const QString why = ClaimsDeleteRefusal(Mode, row);
        if (!why.isEmpty()) {
            ui::showWarning(why);
            return false;
        }
        // The user-log row is written inside the same transaction as the deletes, before them.
        WriteUserLog(S("Delete ") + (Mode.mode == ClaimsMode::ExpenseClaims ? S("Expense") : S("Warranty")) + S(" Claim"),
                     S("DELETE"), row.number);
        // Child rows go first, then the parent row: limits and claims for a warranty, lines for an
        // expense claim. No child rows are deleted here for a warranty claim.
        if (Mode.mode == ClaimsMode::Warranties) {
            cdata::execute(S("delete from wperiod where wrecno=:nRecord"), key);
            cdata::execute(S("delete from wclaims where wrecno=:nRecord"), key);
        } else if (Mode.mode == ClaimsMode::ExpenseClaims) {
            cdata::execute(S("delete from exclaim2 where exrecno=:nRecord"), key);
        }
        cdata::execute(S("delete from ") + Mode.table + S(" where record=:nRecord"), key);
        CommitSave(tx);
    } catch (const db::Error& e) {
        if (e.code() == db::ErrRecordLocked) {
            ui::showWarning(S("The record you are trying to access is currently locked. Please retry at a later time."));
            return false;
        }
        if (e.code() == db::ErrTableLocked) {
            ui::showWarning(S("The table you are trying to access is currently locked. Please retry at a later time."));
            return false;
        }
        throw;
    }
    return true;
}

// No refusal is checked here. The caller asks ClaimsLockRefusal and ClaimsLockQuestion first, and
// a row that is gone throws from storedClaimsRow.
void ToggleClaimsLock(const ClaimsModeInfo& Mode, int Record)
{
    db::Transaction tx(cdata::database());
    // The flag turns over from what is stored now, not from the list's
    // older row.
    const ClaimsRow row = storedClaimsRow(Mode, Record);
    cdata::update(Mode.table, Record, {{S("locked"), !row.locked}});
    // The log text comes from the state before the change. A row that was locked logs
    // "Unlock"/"UNLOCK".
    WriteUserLog(Mode.caption + S(": ") + (row.locked ? S("Unlock") : S("Lock")) + S(" Transaction"),
                 row.locked ? S("UNLOCK") : S("LOCK"), row.number);
    CommitSave(tx);
}
