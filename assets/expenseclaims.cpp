/*
 * Checks the fields of an expense claim and of its lines against employees, GL codes, entry dates,
 * the GST lock and the employee's expense limits, then saves a claim with its lines. Each check
 * returns the first failing rule's message or an empty text. SaveExClaim turns a non-empty message
 * into an exception through fail, draws a number when one is needed, and writes the header and its
 * lines in one transaction. A save given the rows as read writes only the changes, held against
 * those rows. The header's amount is always recomputed from the stored lines.
 */
#include "assets/expenseclaims.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "services/childrows.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/saveoutcome.h"
#include "services/validation.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace {
int employeeRecord(const QString& code)
{
    // An unknown code comes back as 0 or less; the callers treat that as not found.
    return cdata::scalar(S("select record from employee where eno=:cCode"), {{S("cCode"), code}}).toInt();
}
int glRecord(const QString& code)
{
    return cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), code}}).toInt();
}
void fail(const QString& why)
{
    // An empty message means the check passed. Any other message aborts the save as a
    // std::runtime_error.
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
}
// The first limit row of the employee on the code.
db::Result limitRow(int EmpRecNo, int GlRecNo)
{
    // All of the pair's rows come back in record order. Callers use only row 0, so the oldest
    // limit row decides.
    return cdata::select(S("select * from exlimit where emprecno=:nEmprecno and glrecno=:nGlrecno order by record"),
                         {{S("nEmprecno"), EmpRecNo}, {S("nGlrecno"), GlRecNo}});
}
bool claimNumberTaken(int EmpRecNo, const QString& TranNo, int Record)
{
    const db::Result q =
        cdata::select(S("select record from exclaim where emprecno=:nEmprecno and tranno=:cTranno and record>0 "),
                      {{S("nEmprecno"), EmpRecNo}, {S("cTranno"), TranNo}});
    // While adding (Record 0 or less), any row found is a clash. While changing, only a row other
    // than the claim itself is. For example, claim 12 numbered EX5 finds only row 12 and passes,
    // but a row 15 with the same number fails.
    for (int row = 0; row < q.rows.size(); ++row)
        if (Record <= 0 || q.value(row, S("record")).toInt() != Record) return true;
    return false;
}
}  // namespace

QString CheckExClaimEmployee(const QString& EmpCode)
{
    if (EmpCode.trimmed().isEmpty()) return S("Field cannot be blank");
    if (employeeRecord(EmpCode) <= 0) return S("Code is not valid");
    return QString();
}

QString CheckExClaimNumber(const QString& TranNo, bool Adding)
{
    // A blank number is allowed while adding because SaveExClaim draws one.
    if (!Adding && TranNo.trimmed().isEmpty()) return S("Field cannot be blank");
    return QString();
}

QString CheckExClaimPair(const QString& EmpCode, const QString& TranNo, int Record)
{
    // A blank number is left for the save to draw, so it cannot clash here.
    if (TranNo.trimmed().isEmpty()) return QString();
    if (claimNumberTaken(employeeRecord(EmpCode), TranNo, Record))
        return S("Duplicate employee and transaction number combination found");
    return QString();
}

QString CheckExClaimDate(const QDate& Date)
{
    if (!Date.isValid()) return S("Date cannot be blank");
    QString msg;
    if (!ValidateEntryDate(msg, Date)) return msg;
    const QDate lock = Settings[slot::GstLockDate].toDate();
    // The lock date itself is refused. With the lock at 30/06/2024, a claim dated 30/06/2024 fails
    // and one dated 01/07/2024 passes.
    if (Settings[slot::GstLockOn].toBool() && Date <= lock)
        return S("Date must be after the last GST ending tax period of ") + lock.toString(S("dd/MM/yyyy"));
    return QString();
}

QString CheckExClaimDesc(const QString& Desc)
{
    return Desc.trimmed().isEmpty() ? S("Field cannot be blank") : QString();
}

QString CheckExClaimPayCode(const QString& PayCode)
{
    if (PayCode.trimmed().isEmpty()) return S("Field cannot be blank");
    const db::Result q = cdata::select(S("select gltype from glac where glcode=:cCode"), {{S("cCode"), PayCode}});
    if (q.rows.isEmpty()) return S("Code is not valid");
    const QString type = q.value(0, S("gltype")).toString().trimmed();
    // A type that is not blank and appears within the text "DL_CL" is refused.
    if (!type.isEmpty() && S("DL_CL").contains(type)) return S("Debtors'/creditors' control codes cannot be used here");
    return QString();
}

QString CheckExLineCode(int EmpRecNo, const QString& GlCode)
{
    if (GlCode.trimmed().isEmpty()) return S("Field cannot be blank");
    const db::Result q =
        cdata::select(S("select record, gltype from glac where glcode=:cCode"), {{S("cCode"), GlCode}});
    if (q.rows.isEmpty()) return S("Code is not valid");
    const QString type = q.value(0, S("gltype")).toString().trimmed();
    if (!type.isEmpty() && S("AL_DL_CL").contains(type))
        return S("Expense code cannot be an asset, debtors' or creditors' control code");
    // The code must also have a limit row for this employee, or the line could never pass the
    // amount check.
    if (limitRow(EmpRecNo, q.value(0, S("record")).toInt()).rows.isEmpty())
        return S("Code is not defined in the expense limits table");
    return QString();
}

QString CheckExLineDate(int EmpRecNo, int GlRecNo, const QDate& Date)
{
    if (!Date.isValid()) return S("Date cannot be blank");
    QString msg;
    if (!ValidateEntryDate(msg, Date)) return msg;
    const db::Result l = limitRow(EmpRecNo, GlRecNo);
    // With no limit row the date is refused. Otherwise both ends of the first row's range are
    // inclusive.
    if (l.rows.isEmpty() || Date < l.value(0, S("startdate")).toDate() || Date > l.value(0, S("enddate")).toDate())
        return S("Date is not within the expense limit's date range");
    return QString();
}

QString CheckExLineDesc(const QString& Desc)
{
    return Desc.trimmed().isEmpty() ? S("Field cannot be blank") : QString();
}

QString CheckExLineAmount(int EmpRecNo, int GlRecNo, double Amt, double Previous)
{
    // Written as a negation so that a NaN amount is refused as well.
    if (!(Amt > 0)) return S("Amount must be more than 0.00");
    const db::Result l = limitRow(EmpRecNo, GlRecNo);
    // With no limit row the limit is 0, so every positive amount fails.
    const double limit = l.rows.isEmpty() ? 0.0 : l.value(0, S("amt")).toDouble();
    // Every saved line of the employee on the code counts, whatever its date. An empty sum
    // converts to 0.0.
    const double used = cdata::scalar(S("select sum(amt) as amt from exclaim2 where glrecno=:nGlrecno and exrecno in "
                                        "(select record from exclaim where emprecno=:nEmprecno) "),
                                      {{S("nGlrecno"), GlRecNo}, {S("nEmprecno"), EmpRecNo}})
                            .toDouble();
    // Compared in cents, so that an amount equal to what is left passes.
    if (RoundDecimals(2, Amt + used - Previous) > RoundDecimals(2, limit))
        return S("This amount claimed plus any previous claims exceeds the limit for the expense code");
    return QString();
}

QString CheckExLineTaxAmount(double TaxAmt)
{
    return TaxAmt < 0 ? S("Amount must be more than or equal 0.00") : QString();
}

QString CheckExLineTaxCode(const QString& TaxCode)
{
    // A blank tax code means no tax and passes.
    if (TaxCode.trimmed().isEmpty()) return QString();
    const db::Result q = cdata::select(S("select glrecno from taxcode where code=:cCode"), {{S("cCode"), TaxCode}});
    if (q.rows.isEmpty()) return S("Code is not valid");
    if (cdata::select(S("select record from glac where record=:nRecord"), {{S("nRecord"), q.value(0, S("glrecno"))}})
            .rows.isEmpty())
        return S("GL code associated with tax code is not valid");
    return QString();
}

QString ExClaimSaveFailedText()
{
    return S("This record could not be saved at this time. Please try again later.");
}

ExClaimAsRead ReadExClaimAsRead(int Record)
{
    // Pairs the header row with its lines. SaveExClaim compares against this pair to write only
    // what changed.
    return {cdata::readRow(S("exclaim"), Record), cdata::readChildRows(S("exclaim2"), S("exrecno"), Record)};
}

bool SaveExClaim(ExClaimData& Data, const QString& Caption, const ExClaimAsRead* AsRead)
{
    const bool adding = Data.record <= 0;
    // All checks run before the transaction opens, so a refused claim writes nothing.
    if (Data.lines.isEmpty()) fail(S("Expense claim cannot be saved without details"));
    fail(CheckExClaimEmployee(Data.empcode));
    fail(CheckExClaimNumber(Data.tranno, adding));
    fail(CheckExClaimPair(Data.empcode, Data.tranno, Data.record));
    fail(CheckExClaimDate(Data.trandate));
    fail(CheckExClaimDesc(Data.sdesc));
    fail(CheckExClaimPayCode(Data.payglcode));

    db::Transaction tx(cdata::database());
    const int emp = employeeRecord(Data.empcode);
    QString tranno = Data.tranno;
    const bool autoOnly = cdata::scalar(S("select autoassignonly from prefer")).toBool();
    // A number is drawn only when adding, and either the number is blank or the preference allows
    // only automatic numbers. A typed number is then replaced.
    const bool assign = adding && (tranno.trimmed().isEmpty() || autoOnly);
    if (assign) {
        // Numbers are drawn until one is free for this employee. The draw is inside the
        // transaction so the number is taken together with the save.
        do {
            NextDocumentNumber(S("EX"), tranno);
        } while (claimNumberTaken(emp, tranno, 0));
    }
    // The log row carries the number that will be stored, drawn or typed.
    WriteUserLog(Caption, adding ? S("ADD") : S("CHANGE"), Data.empcode + S(", ") + tranno);

    const db::FieldValues header = {{S("emprecno"), emp},
                                    {S("tranno"), tranno},
                                    {S("trandate"), Data.trandate},
                                    {S("sdesc"), Data.sdesc},
                                    {S("remarks"), Data.remarks},
                                    {S("locked"), Data.locked},
                                    {S("posted"), Data.posted},
                                    {S("payglrecno"), glRecord(Data.payglcode)},
                                    {S("paytype"), Data.paytype}};
    int record = Data.record;
    // Only a change that has the header as read goes through the held path. A change without it
    // overwrites the header and its lines.
    const bool held = !adding && AsRead && !AsRead->row.isEmpty();
    if (adding)
        record = int(cdata::insert(S("exclaim"), header));
    else if (held)
        cdata::updateChanged(S("exclaim"), record, AsRead->row, header);
    else
        cdata::update(S("exclaim"), record, header);

    // Lines that stay are updated in place: a payment line refers to them by
    // record.
    QSet<int> kept;
    // A line with no GL record is neither kept nor written. A stored line whose code was cleared
    // is therefore deleted.
    for (const ExClaimLine& l : Data.lines)
        if (l.glrecno >= 1 && l.record > 0) kept.insert(l.record);
    QHash<int, QVariantMap> linesRead;
    if (held) {
        for (const QVariantMap& row : AsRead->lines) linesRead.insert(row.value(S("record")).toInt(), row);
        // Of the lines read, those the user removed go, each only while it
        // is as read; those another workstation added meanwhile stay.
        for (auto it = linesRead.cbegin(); it != linesRead.cend(); ++it) {
            if (kept.contains(it.key())) continue;
            db::FieldValues original;
            // Each read value is converted to a parameter so that deleteRow can match the row as
            // read.
            for (const auto& [name, value] : cdata::rowValues(it.value())) original.append({name, db::sqlParameterValue(value)});
            db::deleteRow(cdata::database(), S("exclaim2"), it.key(), original);
        }
    } else {
        // With no rows as read, every stored line not kept is deleted, whoever added it.
        const db::Result saved =
            cdata::select(S("select record from exclaim2 where exrecno=:nExrecno"), {{S("nExrecno"), record}});
        for (int row = 0; row < saved.rows.size(); ++row) {
            const int r = saved.value(row, S("record")).toInt();
            if (!kept.contains(r)) cdata::execute(S("delete from exclaim2 where record=:nRecord"), {{S("nRecord"), r}});
        }
    }
    QVector<ExClaimLine> lines = Data.lines;
    for (ExClaimLine& l : lines) {
        // Skipped lines keep their place in the working copy but are never stored.
        if (l.glrecno < 1) continue;
        // The rounded amount goes back into Data.lines after the commit, so the window shows what
        // was stored.
        l.amt = RoundScaled(2, l.amt);
        const db::FieldValues values = {{S("exrecno"), record},
                                        {S("glrecno"), l.glrecno},
                                        {S("trandate"), l.trandate},
                                        {S("desc"), l.desc},
                                        {S("amt"), l.amt},
                                        {S("taxamt"), l.taxamt},
                                        {S("taxrecno"), l.taxrecno},
                                        {S("verifiedrecno"), l.verifiedrecno},
                                        {S("verifieddate"), l.verifieddate},
                                        {S("approvedrecno"), l.approvedrecno},
                                        {S("approveddate"), l.approveddate},
                                        {S("epvrecno"), l.epvrecno}};
        // A line found in the rows as read is written as a change against that row. A line not
        // found there, while changing, is overwritten. Any other line is inserted and takes its
        // new record, so a second save updates it instead of inserting it again.
        if (l.record > 0 && linesRead.contains(l.record))
            cdata::updateChanged(S("exclaim2"), l.record, linesRead.value(l.record), values);
        else if (l.record > 0 && !adding)
            cdata::update(S("exclaim2"), l.record, values);
        else
            l.record = int(cdata::insert(S("exclaim2"), values));
    }
    // The sum of the lines as stored, another workstation's among them.
    const double total =
        cdata::scalar(S("select sum(amt) from exclaim2 where exrecno=:nExrecno"), {{S("nExrecno"), record}}).toDouble();
    // The header total comes from the table and not from Data.lines, so lines kept from another
    // workstation are counted.
    cdata::update(S("exclaim"), record, {{S("amt"), RoundScaled(2, total)}});
    // Data changes only after the commit returns. A save that throws leaves the caller's record,
    // number and lines as they were.
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    Data.tranno = tranno;
    Data.lines = lines;
    return assign;
}
