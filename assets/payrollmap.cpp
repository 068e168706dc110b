/*
 * Validates and saves payroll mappings, each joining an employee to a payroll code with its
 * processing-date ranges. Each Check function returns an empty string when the value passes, or
 * else the message to show. SavePaymap runs all the checks in turn and throws the first message
 * through fail. Only then does it open a transaction, turn the codes into record numbers by
 * exact-text lookup, and write the paymap row with its paymap2 children through
 * writeWithChildRows.
 */
#include "assets/payrollmap.h"

#include "core/literal.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/childrows.h"
#include "services/companydata.h"

#include <stdexcept>

namespace {
int employeeRecord(const QString& code)
{
    return cdata::scalar(S("select record from employee where eno=:cCode"), {{S("cCode"), code}}).toInt();
}
int idRecord(const QString& code)
{
    return cdata::scalar(S("select record from idcode where code=:cCode"), {{S("cCode"), code}}).toInt();
}
void fail(const QString& why)
{
    // An empty message means the check passed; any other text is thrown as std::runtime_error,
    // converted with toStdString.
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
}
}  // namespace

QDate PaymapEndDate(const QDate& Start, int Months)
{
    // QDate::addMonths keeps the day where the target month has it and
    // otherwise takes the month's last day.
    return Start.isValid() ? Start.addMonths(Months - 1) : QDate();
}

// Every month but the last takes UnitAmt: 12 months at 100 with a last amount of 50 give 11 × 100
// + 50 = 1150.
double PaymapTotal(int Months, double UnitAmt, double LastAmt) { return (Months - 1) * UnitAmt + LastAmt; }

QString CheckPaymapEmployee(const QString& EmpCode)
{
    if (EmpCode.trimmed().isEmpty()) return S("Field cannot be blank");
    return employeeRecord(EmpCode) > 0 ? QString() : S("Code is not valid");
}

QString CheckPaymapIdCode(const QString& IdCode)
{
    if (IdCode.trimmed().isEmpty()) return S("Field cannot be blank");
    return idRecord(IdCode) > 0 ? QString() : S("Code is not valid");
}

QString CheckPaymapPair(const QString& EmpCode, const QString& IdCode, int Record)
{
    const db::Result q =
        cdata::select(S("select record from paymap where emprecno=:nEmprecno and idrecno=:nIdrecno and record>0 "),
                      {{S("nEmprecno"), employeeRecord(EmpCode)}, {S("nIdrecno"), idRecord(IdCode)}});
    // While adding (Record 0 or less) any existing row for the pair is a duplicate; while
    // changing, only a row other than the mapping itself is.
    for (int row = 0; row < q.rows.size(); ++row)
        if (Record <= 0 || q.value(row, S("record")).toInt() != Record)
            return S("Duplicate employee and payroll code combination found");
    return QString();
}

QString CheckPaymapAmount(double Amt) { return Amt > 0 ? QString() : S("Amount must be more than 0.00"); }

QString CheckPaymapBasedOn(const QString& IdCode)
{
    // A blank based-on code passes, which leaves the amount fixed.
    if (IdCode.trimmed().isEmpty()) return QString();
    return idRecord(IdCode) > 0 ? QString() : S("Code is not valid");
}

QString PaymapOverlap(const QVector<PaymapDate>& Dates)
{
    // Every ordered pair is compared, so each range is tested against ranges both earlier and
    // later in the list. Equal start dates collide both ways, and the start of the first failing
    // range is named.
    for (int p = 0; p < Dates.size(); ++p)
        for (int q = 0; q < Dates.size(); ++q) {
            if (p == q) continue;
            const QDate start = Dates[p].startdate;
            const QDate other = Dates[q].startdate;
            // The upper bound is inclusive and uses nomonth months, not nomonth - 1 as
            // PaymapEndDate does. A 12-month range starting on the 1st therefore also covers the
            // 1st twelve months on, and a next range starting that day is refused.
            if (start >= other && other.addMonths(Dates[q].nomonth) >= start)
                return S("Processing date ") + start.toString(S("dd/MM/yyyy")) +
                       S(" is entered twice or is within other processing date ranges");
        }
    return QString();
}

PaymapAsRead ReadPaymapAsRead(int Record)
{
    return {cdata::readRow(S("paymap"), Record), cdata::readChildRows(S("paymap2"), S("maprecno"), Record)};
}

int SavePaymap(PaymapData& Data, const PaymapAsRead* AsRead)
{
    // All checks run before the transaction opens, so a refusal writes nothing.
    if (Data.dates.isEmpty()) fail(S("Mapping data cannot be saved if there are no processing dates present"));
    fail(PaymapOverlap(Data.dates));
    fail(CheckPaymapEmployee(Data.empcode));
    fail(CheckPaymapIdCode(Data.idcode));
    fail(CheckPaymapPair(Data.empcode, Data.idcode, Data.record));
    for (const PaymapDate& d : Data.dates) fail(CheckPaymapBasedOn(d.basedon));

    db::Transaction tx(cdata::database());
    const db::FieldValues values = {{S("emprecno"), employeeRecord(Data.empcode)},
                                    {S("idrecno"), idRecord(Data.idcode)}};
    QVector<db::FieldValues> dates;
    for (const PaymapDate& d : Data.dates) {
        // Dates whose monthly amount is not above zero are left out of the write, although they
        // still took part in the overlap check.
        if (!(d.unitamt > 0)) continue;
        dates.append({{S("startdate"), d.startdate},
                      {S("enddate"), PaymapEndDate(d.startdate, d.nomonth)},
                      {S("unitamt"), d.unitamt},
                      {S("nomonth"), d.nomonth},
                      {S("lastunitamt"), d.lastunitamt},
                      {S("dateforever"), d.dateforever},
                      {S("computeonly"), d.computeonly},
                      {S("hourly"), d.hourly},
                      {S("daily"), d.daily},
                      {S("maprecno2"), d.basedon.trimmed().isEmpty() ? 0 : idRecord(d.basedon)}});
    }
    // Without AsRead, an empty row and empty child rows are passed.
    const int record = int(cdata::writeWithChildRows(S("paymap"), Data.record, AsRead ? AsRead->row : QVariantMap(), values,
                                                     S("paymap2"), S("maprecno"),
                                                     AsRead ? AsRead->dates : cdata::ChildRows(), dates));
    // Data.record is set only after CommitSave returns, so an exception thrown before that leaves
    // it unchanged.
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}
