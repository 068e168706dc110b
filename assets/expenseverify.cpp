/*
 * Lists the claim lines a user may still verify or approve, filters them for the window, and
 * changes their verified and approved stamps one line at a time or for a filtered set.
 * ExVerifyOneStep decides beforehand whether a change needs a question, is refused, or verifies as
 * well. ExVerifyOne and ExVerifyAll then stamp a copy of the rows and write the four stamp fields
 * and a user-log row in one transaction. They hand the copy back only after CommitSave returns.
 */
#include "assets/expenseverify.h"

#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

namespace {

// Setting stores User and Today in the stamp of Mode; clearing stores 0 and an invalid date.
// WithVerify also stamps verification with User and Today whatever Set is, so approving an
// unverified line verifies it too.
void toggle(ExVerifyMode Mode, ExVerifyRow& Row, bool Set, bool WithVerify, int User, const QDate& Today)
{
    int& recno = Mode == ExVerifyMode::Verify ? Row.verifiedrecno : Row.approvedrecno;
    QDate& date = Mode == ExVerifyMode::Verify ? Row.verifieddate : Row.approveddate;
    recno = Set ? User : 0;
    date = Set ? Today : QDate();
    if (WithVerify) {
        Row.verifiedrecno = User;
        Row.verifieddate = Today;
    }
}

// Writes all four stamp fields of the line, whichever of them changed.
void write(const ExVerifyRow& Row)
{
    cdata::update(S("exclaim2"), Row.record,
                  {{S("verifiedrecno"), Row.verifiedrecno},
                   {S("verifieddate"), Row.verifieddate},
                   {S("approvedrecno"), Row.approvedrecno},
                   {S("approveddate"), Row.approveddate}});
}

QString word(ExVerifyMode Mode) { return Mode == ExVerifyMode::Verify ? S("VERIFY") : S("APPROVE"); }
}  // namespace

// Lines of unlocked, unposted claims whose verification or approval is unset or was given by
// UserRecNo, ordered by claim number, then line date. Null stamps read as 0 and an invalid date.
QVector<ExVerifyRow> ExVerifyList(int UserRecNo)
{
    const db::Result q = cdata::select(
        S("select a.tranno, b.record, b.trandate, b.\"desc\", b.amt, b.verifiedrecno, b.verifieddate, "
          "b.approvedrecno, b.approveddate, c.ename, d.glname from exclaim a left join exclaim2 b on "
          "(a.record=b.exrecno) left join employee c on (a.emprecno=c.record) left join glac d on "
          "(b.glrecno=d.record) where not a.locked and not a.posted and b.record>0 and ((b.verifiedrecno=0 or "
          "b.verifiedrecno is null or b.verifiedrecno=:nUserrecno1) or (b.approvedrecno=0 or b.approvedrecno is "
          "null or b.approvedrecno=:nUserrecno2)) order by a.tranno, b.trandate"),
        {{S("nUserrecno1"), UserRecNo}, {S("nUserrecno2"), UserRecNo}});
    QVector<ExVerifyRow> rows;
    for (int r = 0; r < q.rows.size(); ++r) {
        ExVerifyRow row;
        row.record = q.value(r, S("record")).toInt();
        row.tranno = q.value(r, S("tranno")).toString();
        row.trandate = q.value(r, S("trandate")).toDate();
        row.desc = q.value(r, S("desc")).toString();
        row.amt = q.value(r, S("amt")).toDouble();
        row.verifiedrecno = q.value(r, S("verifiedrecno")).toInt();
        row.verifieddate = q.value(r, S("verifieddate")).toDate();
        row.approvedrecno = q.value(r, S("approvedrecno")).toInt();
        row.approveddate = q.value(r, S("approveddate")).toDate();
        row.ename = q.value(r, S("ename")).toString();
        row.glname = q.value(r, S("glname")).toString();
        rows.append(row);
    }
    return rows;
}

QVector<int> FilterExVerify(const QVector<ExVerifyRow>& Rows, const ExVerifyFilter& Filter)
{
    // Each filter part applies only when switched on and filled in, and a date range needs both
    // ends. Returns positions into Rows, the form ExVerifyAll takes as Positions.
    const bool byName = Filter.byName && !Filter.name.isEmpty();
    const bool byGl = Filter.byGlname && !Filter.glname.isEmpty();
    const bool byDate = Filter.byDate && Filter.start.isValid() && Filter.end.isValid();
    QVector<int> kept;
    for (int i = 0; i < Rows.size(); ++i) {
        const ExVerifyRow& r = Rows[i];
        // Names and GL names match by prefix, case counting; the date range includes both ends.
        if (byName && !r.ename.startsWith(Filter.name)) continue;
        if (byGl && !r.glname.startsWith(Filter.glname)) continue;
        if (byDate && (r.trandate < Filter.start || r.trandate > Filter.end)) continue;
        // A ticked status keeps only lines carrying that stamp; an unticked one excludes nothing.
        if (Filter.byStatus && Filter.verified && !r.verified()) continue;
        if (Filter.byStatus && Filter.approved && !r.approved()) continue;
        kept.append(i);
    }
    return kept;
}

bool ExApproverFlag(ExVerifyMode Mode)
{
    // True only in approve mode, for a user whose approval access holds when re-read now.
    return Mode == ExVerifyMode::Approve && HasModuleAccessRefreshed(mod::ApproveExpenseClaims);
}

// The cases are taken in order. Approving an unverified line asks to verify as well; an approver
// changes approval with no question, verification stamped too; changing verification of an
// approved line is refused. Otherwise a question names the current status, e.g. a verified line in
// verify mode gives "This claim is currently verified! Do you wish to confirm revoking its
// status?".
ExVerifyStep ExVerifyOneStep(ExVerifyMode Mode, const ExVerifyRow& Row, bool Approver)
{
    ExVerifyStep step;
    if (Mode == ExVerifyMode::Approve && !Row.verified()) {
        step.question = S("This claim has NOT been verified! Do you wish to confirm verifying and approving it as well?");
        step.withVerify = true;
        return step;
    }
    if (Mode == ExVerifyMode::Approve && Approver) {
        step.withVerify = true;
        return step;
    }
    if (Mode == ExVerifyMode::Verify && Row.approved()) {
        step.refusal = S("Verification status cannot be changed once a claim has been approved");
        return step;
    }
    const bool set = Mode == ExVerifyMode::Verify ? Row.verified() : Row.approved();
    step.question = S("This claim is currently ") + (set ? QString() : S("NOT ")) +
                    (Mode == ExVerifyMode::Verify ? S("verified") : S("approved")) + S("! Do you wish to confirm ") +
                    (set ? S("revoking") : S("changing")) + S(" its status?");
    return step;
}

void ExVerifyOne(ExVerifyMode Mode, ExVerifyRow& Row, bool WithVerify, int UserRecNo, const QDate& Today,
                 const QString& Caption)
{
    // Flips the current status of Mode on a copy; Row takes the copy only after CommitSave
    // returns.
    ExVerifyRow changed = Row;
    const bool set = Mode == ExVerifyMode::Verify ? Row.verified() : Row.approved();
    toggle(Mode, changed, !set, WithVerify, UserRecNo, Today);
    db::Transaction tx(cdata::database());
    write(changed);
    WriteUserLog(Caption, word(Mode) + S(" ONE"), Row.tranno);
    CommitSave(tx);
    Row = changed;
}

void ExVerifyAll(ExVerifyMode Mode, QVector<ExVerifyRow>& Rows, const QVector<int>& Positions, bool Set, bool Approver,
                 int UserRecNo, const QDate& Today, const QString& Caption)
{
    // Approving always verifies too, and an approver's clearing also restamps verification, since
    // toggle stamps it whatever Set is.
    const bool withVerify = Mode == ExVerifyMode::Approve && (Set || Approver);
    QVector<ExVerifyRow> changed = Rows;
    db::Transaction tx(cdata::database());
    // Positions index into Rows, as FilterExVerify returns them; each listed line is set to Set
    // rather than flipped.
    for (int i : Positions) {
        toggle(Mode, changed[i], Set, withVerify, UserRecNo, Today);
        write(changed[i]);
    }
    // Logged as VERIFY or APPROVE followed by ALL or NONE, with no claim number.
    WriteUserLog(Caption, word(Mode) + (Set ? S(" ALL") : S(" NONE")), QString());
    CommitSave(tx);
    Rows = changed;
}
