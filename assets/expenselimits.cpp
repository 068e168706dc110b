/*
 * Checks and stores expense limits: the amount one employee may claim on one expense GL code
 * between two dates. The field checks return a message or an empty text. SaveExLimit and
 * ChangeExLimits turn a failed check into a std::runtime_error through fail. The save, the delete
 * and the global change each write their user-log row inside the same transaction as the data.
 * Claim lines (`exclaim2` rows linked to `exclaim` by exrecno) are read here to tell how much of a
 * limit is used and whether a limit may be deleted.
 */
#include "assets/expenselimits.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/validation.h"

#include <stdexcept>

namespace {
int recordOf(const QString& sql, const QString& value)
{
    // A code not found comes back as 0 or less, which every caller here treats as invalid.
    return cdata::scalar(sql, {{S("cCode"), value}}).toInt();
}
int employeeRecord(const QString& code)
{
    return recordOf(S("select record from employee where eno=:cCode"), code);
}
int glRecord(const QString& code) { return recordOf(S("select record from glac where glcode=:cCode"), code); }

void fail(const QString& why)
{
    // An empty message is a pass. Any other message becomes a std::runtime_error carrying it.
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
}
}  // namespace

QString CheckExLimitEmployee(const QString& EmpCode)
{
    if (EmpCode.trimmed().isEmpty()) return S("Field cannot be blank");
    if (employeeRecord(EmpCode) <= 0) return S("Code is not valid");
    return QString();
}

QString CheckExLimitExpenseCode(const QString& GlCode)
{
    if (GlCode.trimmed().isEmpty()) return S("Field cannot be blank");
    const db::Result q = cdata::select(S("select gltype from glac where glcode=:cCode"), {{S("cCode"), GlCode}});
    if (q.rows.isEmpty()) return S("Code is not valid");
    const QString type = q.value(0, S("gltype")).toString().trimmed();
    // A type that is not blank and appears within the text "AL_DL_CL" is refused.
    if (!type.isEmpty() && S("AL_DL_CL").contains(type))
        return S("Expense code cannot be an asset, debtors' or creditors' control code");
    return QString();
}

QString CheckExLimitPair(const QString& EmpCode, const QString& GlCode, int Record)
{
    // An unknown employee or code is looked up as record 0. The check then finds nothing, and the
    // field checks report the bad code instead.
    const db::Result q = cdata::select(
        S("select record from exlimit where emprecno=:nEmprecno and glrecno=:nGlrecno and record>0 "),
        {{S("nEmprecno"), employeeRecord(EmpCode)}, {S("nGlrecno"), glRecord(GlCode)}});
    // While adding (Record 0 or less), any row found is a duplicate. While changing, only a row
    // other than the limit itself is.
    for (int row = 0; row < q.rows.size(); ++row)
        if (Record <= 0 || q.value(row, S("record")).toInt() != Record)
            return S("Duplicate employee and expense code combination found");
    return QString();
}

QString CheckExLimitDate(const QDate& Date)
{
    if (!Date.isValid()) return S("Date cannot be blank");
    QString msg;
    if (!ValidateEntryDate(msg, Date)) return msg;
    return QString();
}

QString CheckExLimitOrder(const QDate& Start, const QDate& End, bool LeavingEnd)
{
    // Blank dates are left to CheckExLimitDate. The message names the field being left: the end
    // date when LeavingEnd is set, otherwise the start date.
    if (Start.isValid() && End.isValid() && Start > End)
        return LeavingEnd ? S("Ending date must be later than or equal to the starting date")
                          : S("Starting date must be earlier than or equal to the ending date");
    return QString();
}

QString CheckExLimitAmount(double Amt)
{
    // Written as a negation so that zero, negative and NaN amounts are all refused.
    if (!(Amt > 0)) return S("Amount must be more than 0.00");
    return QString();
}

double ExLimitUsedAmount(int EmpRecNo, int GlRecNo, const QDate& Start, const QDate& End)
{
    // Both ends of the range count, since between is inclusive. Claim lines outside the range are
    // ignored, unlike in ExLimitInUse.
    return cdata::scalar(S("select sum(amt) as usedamt from exclaim2 where glrecno=:nGlrecno and trandate between "
                           ":dDate1 and :dDate2 and exrecno in (select record from exclaim where emprecno=:nEmprecno) "),
                         {{S("nGlrecno"), GlRecNo}, {S("dDate1"), Start}, {S("dDate2"), End}, {S("nEmprecno"), EmpRecNo}})
        .toDouble();
}

int SaveExLimit(ExLimitData& Data, const QString& Caption, const QVariantMap& AsRead)
{
    const bool adding = Data.record <= 0;
    // The transaction opens before the checks, so the duplicate check and the write read the same
    // state.
    db::Transaction tx(cdata::database());
    fail(CheckExLimitEmployee(Data.empcode));
    fail(CheckExLimitExpenseCode(Data.glcode));
    fail(CheckExLimitPair(Data.empcode, Data.glcode, Data.record));
    fail(CheckExLimitDate(Data.startdate));
    fail(CheckExLimitDate(Data.enddate));
    // The save always reports an order error with the ending-date message.
    fail(CheckExLimitOrder(Data.startdate, Data.enddate, true));
    fail(CheckExLimitAmount(Data.amt));
    const db::FieldValues values = {{S("emprecno"), employeeRecord(Data.empcode)},
                                    {S("glrecno"), glRecord(Data.glcode)},
                                    {S("startdate"), Data.startdate},
                                    {S("enddate"), Data.enddate},
                                    {S("amt"), RoundScaled(2, Data.amt)}};
    int record = Data.record;
    // A change with AsRead writes only the fields that differ from it. A change without it
    // overwrites the whole row.
    if (adding)
        record = int(cdata::insert(S("exlimit"), values));
    else if (!AsRead.isEmpty())
        cdata::updateChanged(S("exlimit"), record, AsRead, values);
    else
        cdata::update(S("exlimit"), record, values);
    // The log row follows the write, so a write that throws leaves no log row.
    WriteUserLog(Caption, adding ? S("ADD") : S("CHANGE"), Data.empcode + S(", ") + Data.glcode);
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}

bool ExLimitInUse(int Record)
{
    const db::Result l =
        cdata::select(S("select emprecno, glrecno from exlimit where record=:nRecord"), {{S("nRecord"), Record}});
    if (l.rows.isEmpty()) return false;
    // Any claim line of the employee on the code counts, whatever its date or state. A limit that
    // no longer exists is not in use.
    return cdata::scalar(S("select record from exclaim2 where glrecno=:nGlrecno and exrecno in (select record from "
                           "exclaim where emprecno=:nEmprecno) "),
                         {{S("nGlrecno"), l.value(0, S("glrecno"))}, {S("nEmprecno"), l.value(0, S("emprecno"))}})
               .toInt() > 0;
}

void DeleteExLimit(int Record)
{
    db::Transaction tx(cdata::database());
    // The in-use check runs inside the delete's transaction, so a line saved before the check is
    // seen.
    if (ExLimitInUse(Record))
        fail(S("This expense limit cannot be deleted currently because it is being used"));
    // Left joins keep the row when the employee or code has since gone. The log then shows an
    // empty text in its place.
    const db::Result l = cdata::select(S("select e.eno, g.glcode from exlimit x left join employee e on "
                                         "e.record=x.emprecno left join glac g on g.record=x.glrecno where x.record=:nRecord"),
                                       {{S("nRecord"), Record}});
    WriteUserLog(S("Delete Expense Limit"), S("DELETE"),
                 l.value(0, S("eno")).toString() + S(", ") + l.value(0, S("glcode")).toString());
    cdata::execute(S("delete from exlimit where record=:nRecord"), {{S("nRecord"), Record}});
    CommitSave(tx);
}

QString CheckExLimitChangeCode(const QString& GlCode)
{
    if (GlCode.trimmed().isEmpty()) return QString();
    const int gl = glRecord(GlCode);
    if (gl <= 0) return S("Expense code is not valid");
    // The code must be used by at least one limit, or the change would touch nothing.
    if (cdata::scalar(S("select glrecno from exlimit where glrecno=:nGlrecno"), {{S("nGlrecno"), gl}}).toInt() <= 0)
        return S("Expense code is not in the expense limits table");
    return QString();
}

ExLimitsChanged ChangeExLimits(const QString& GlCode, const QDate& Date1, const QDate& Date2, double Amt,
                               ExLimitChange Mode, const QString& Caption)
{
    // A blank code means every limit. The statement below then has no where clause.
    const bool blank = GlCode.trimmed().isEmpty();
    fail(CheckExLimitChangeCode(GlCode));
    if (Mode != ExLimitChange::AmountOnly) {
        // The dates are checked only in modes that write them, and the amount only in modes that
        // write it.
        if (!Date1.isValid() || !Date2.isValid()) fail(S("Date cannot be blank"));
        fail(CheckExLimitOrder(Date1, Date2, false));
    }
    if (Mode != ExLimitChange::DatesOnly) fail(CheckExLimitAmount(Amt));
    db::Transaction tx(cdata::database());
    // For DatesOnly the statement sets startdate and enddate, for Both it adds ", amt", and for
    // AmountOnly it sets amt alone. All four parameters are always bound, even those the text does
    // not use.
    QString sql = S("update exlimit set ");
    if (Mode != ExLimitChange::AmountOnly) sql += S("startdate=:dDate1, enddate=:dDate2 ");
    if (Mode == ExLimitChange::Both) sql += S(", amt=:nAmt ");
    if (Mode == ExLimitChange::AmountOnly) sql += S("amt=:nAmt ");
    if (!blank) sql += S(" where glrecno=:nGlrecno");
    const int changed = int(cdata::execute(sql, {{S("dDate1"), Date1},
                                                 {S("dDate2"), Date2},
                                                 {S("nAmt"), RoundScaled(2, Amt)},
                                                 {S("nGlrecno"), blank ? 0 : glRecord(GlCode)}}));
    // Example for AmountOnly over all codes with 1500: "Exp. Code: ALL, Amt.: 1,500.00".
    QString remarks = S("Exp. Code: ") + (blank ? S("ALL") : GlCode);
    if (Mode != ExLimitChange::AmountOnly)
        remarks += S(", Dates: ") + Date1.toString(S("dd/MM/yyyy")) + S(" To ") + Date2.toString(S("dd/MM/yyyy"));
    if (Mode != ExLimitChange::DatesOnly) remarks += S(", Amt.: ") + FormatFloat(S("###,##0.00"), Amt);
    const char* action = Mode == ExLimitChange::DatesOnly    ? "DATELIMIT"
                         : Mode == ExLimitChange::AmountOnly ? "AMTLIMIT"
                                                             : "BOTHLIMITS";
    WriteUserLog(Caption, S(action), remarks);
    return {changed, CommitSave(tx)};
}

QString ExLimitsUpdatedText(int Count)
{
    // A count of 1 gives "1 record updated". A count of 0 gives "0 records updated".
    return QString::number(Count) + S(" record") + (Count == 1 ? QString() : S("s")) + S(" updated");
}
