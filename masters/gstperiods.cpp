/*
 * Works out GST return periods and checks and stores them in `gstsub`. Periods run whole calendar
 * months, as many as the preference gives, and never start before a fixed first day. The default
 * period is derived from the program date, and the window can also rebuild one from a chosen start
 * or end. SaveGstSubmission runs the field checks first, then the duplicate-start and overlap
 * checks inside its transaction, then inserts or updates and commits. The delete is a single
 * statement committed the same way.
 */
#include "masters/gstperiods.h"

#include "core/literal.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/companydata.h"

#include <cmath>
#include <stdexcept>

namespace {
QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }
QDate lastOfMonth(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }
// Dates in the messages below take this day/month/year form.
QString dmy(const QDate& d) { return d.toString(S("dd/MM/yyyy")); }
}  // namespace

QDate FirstGstPeriodDay()
{
    // Every period builder below clamps its start to this day.
    return QDate(2015, 4, 1);
}

int GstReturnMonths()
{
    const int n = cdata::scalar(S("select gstretnmonth from prefer")).toInt();
    // A missing preference reads as 0, and it is raised to 1 like any value below 1.
    return n < 1 ? 1 : n;
}

// QDate::addMonths keeps the day of the month, cut to the month's last day.
GstPeriodDates DefaultGstPeriod(const QDate& ProgramDate, int Months)
{
    // Going back Months-1 months makes the period end in the program date's month. With a program
    // date of 20 May and 3 months, start is 20 March, giving 1 March to 31 May.
    QDate start = ProgramDate.addMonths(-(Months - 1));
    if (start < FirstGstPeriodDay()) start = FirstGstPeriodDay();
    return GstPeriodFromStart(start, Months);
}

GstPeriodDates GstPeriodFromStart(const QDate& Start, int Months)
{
    QDate from = firstOfMonth(Start);
    if (from < FirstGstPeriodDay()) from = FirstGstPeriodDay();
    // The end is the last day of the month Months-1 after the start. With a start of 15 January
    // and 2 months, the period runs from 1 January to the end of February, whatever its length
    // that year.
    return {from, lastOfMonth(from.addMonths(Months - 1))};
}

GstPeriodDates GstPeriodFromEnd(const QDate& End, int Months)
{
    // Counted back from End's month. With End 30 June and 3 months this gives 1 April to 30 June.
    // After the clamp, the period may end in a later month than End.
    QDate from = firstOfMonth(End.addMonths(-(Months - 1)));
    if (from < FirstGstPeriodDay()) from = FirstGstPeriodDay();
    return {from, lastOfMonth(from.addMonths(Months - 1))};
}

QDate DefaultGstSubmissionDate(const QDate& To)
{
    return To.addDays(15);
}

QString CheckGstStartDate(const QDate& From, int Record)
{
    if (!From.isValid()) return S("Date cannot be blank");
    const db::Result q =
        cdata::select(S("select record from gstsub where taxdate1=:dDate and record>0 "), {{S("dDate"), From}});
    for (int row = 0; row < q.rows.size(); ++row)
        if (q.value(row, S("record")).toInt() != Record) return S("Duplicate date found");
    return QString();
}

QString CheckGstSubmissionDate(const QDate& SubDate, const QDate& To)
{
    if (!SubDate.isValid()) return S("Date cannot be blank");
    // A submission on the To date itself passes, and an invalid To skips the comparison.
    if (To.isValid() && SubDate < To)
        return S("Submission date must be later than or equal to the tax period's \"TO\" date");
    return QString();
}

QString CheckGstPeriodLength(const QDate& From, const QDate& To, int Months)
{
    // Counts calendar months inclusively and ignores the days. From 1 April to 30 June is 0*12 + 6
    // - 4 + 1 = 3. Only an exact match passes, so a shorter span gets the message too.
    const int counted = (To.year() - From.year()) * 12 + To.month() - From.month() + 1;
    if (counted == Months) return QString();
    return S("The tax periods cannot exceed ") + QString::number(Months) + S(" month") +
           (Months == 1 ? QString() : S("s"));
}

QString CheckGstOverlap(const QDate& From, const QDate& To, int Record)
{
    // Two ranges overlap when each starts on or before the other ends. The comparison is
    // inclusive, so sharing a single day counts. The row being saved is excluded, and ordering by
    // taxdate1 makes the earliest clash the one named.
    const db::Result q = cdata::select(S("select record, taxdate1, taxdate2 from gstsub where taxdate1<=:dTaxdate2 and "
                                         "taxdate2>=:dTaxdate1 and record<>:nRecord order by taxdate1"),
                                       {{S("dTaxdate1"), From}, {S("dTaxdate2"), To}, {S("nRecord"), Record}});
    if (q.rows.isEmpty()) return QString();
    return S("The tax period overlaps the stored period from ") + dmy(q.value(0, S("taxdate1")).toDate()) + S(" to ") +
           dmy(q.value(0, S("taxdate2")).toDate());
}

int SaveGstSubmission(GstSubmission& Data, int Months, const QVariantMap& AsRead)
{
    if (!Data.taxdate1.isValid() || !Data.taxdate2.isValid() || !Data.subdate.isValid())
        throw std::runtime_error("Date cannot be blank");
    // The checks run in order, and only the first failure is reported.
    QString why = CheckGstPeriodLength(Data.taxdate1, Data.taxdate2, Months);
    if (why.isEmpty() && Data.subtranno.trimmed().isEmpty()) why = S("Field cannot be blank");
    // The amount is judged in cents: 0.004 rounds to 0 and is refused, while 0.005 rounds to 1 and
    // passes.
    if (why.isEmpty() && std::llround(Data.taxamt * 100) == 0) why = S("Value cannot be 0.00");
    if (why.isEmpty()) why = CheckGstSubmissionDate(Data.subdate, Data.taxdate2);
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    // Carrying a claim forward is kept only for a negative amount.
    if (Data.taxamt >= 0) Data.claimcf = false;
    const bool adding = Data.record <= 0;
    db::Transaction tx(cdata::database());
    why = CheckGstStartDate(Data.taxdate1, Data.record);
    if (why.isEmpty()) why = CheckGstOverlap(Data.taxdate1, Data.taxdate2, Data.record);
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    const QVariantMap p = {{S("dTaxdate1"), Data.taxdate1}, {S("dTaxdate2"), Data.taxdate2},
                           {S("dSubdate"), Data.subdate},   {S("nTaxamt"), Data.taxamt},
                           {S("cSubtranno"), Data.subtranno}, {S("lClaimcf"), Data.claimcf},
                           {S("cRemarks"), Data.remarks},   {S("nRecord"), Data.record}};
    // Kept as is for updates; only the insert yields a new record.
    int record = Data.record;
    if (adding) {
        record = static_cast<int>(cdata::insert(S("gstsub"), {{S("taxdate1"), Data.taxdate1},
                                                              {S("taxdate2"), Data.taxdate2},
                                                              {S("subdate"), Data.subdate},
                                                              {S("taxamt"), Data.taxamt},
                                                              {S("subtranno"), Data.subtranno},
                                                              {S("claimcf"), Data.claimcf},
                                                              {S("remarks"), Data.remarks}}));
    } else if (!AsRead.isEmpty()) {
        cdata::updateChanged(S("gstsub"), Data.record, AsRead,
                             {{S("taxdate1"), Data.taxdate1},
                              {S("taxdate2"), Data.taxdate2},
                              {S("subdate"), Data.subdate},
                              {S("taxamt"), Data.taxamt},
                              {S("subtranno"), Data.subtranno},
                              {S("claimcf"), Data.claimcf},
                              {S("remarks"), Data.remarks}});
    } else if (cdata::execute(S("update gstsub set taxdate1=:dTaxdate1, taxdate2=:dTaxdate2, subdate=:dSubdate, "
                                "taxamt=:nTaxamt, subtranno=:cSubtranno, claimcf=:lClaimcf, remarks=:cRemarks "
                                "where record=:nRecord"),
                              p) != 1) {
        // The full update must touch exactly one row. Touching none means the row is no longer
        // there.
        throw db::Error(8708, S("The period was deleted by another user"));
    }
    // Data.notDurable gets CommitSave's note, which is empty when the row is safely stored.
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}

void DeleteGstSubmission(int Record)
{
    db::Transaction tx(cdata::database());
    // A record that is not stored deletes nothing, and no error is raised here.
    cdata::execute(S("delete from gstsub where record=:nRecord"), {{S("nRecord"), Record}});
    CommitSave(tx);
}
