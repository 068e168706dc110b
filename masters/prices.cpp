/*
 * Checks, looks up, saves and deletes rows of the price table, each keyed by debtor, stock and
 * salesman records with a date range, a price and two discounts. SavePriceRow and DeletePriceRow
 * each open a transaction on the company database, recheck or reread inside it, write a user-log
 * row, then the price row, and finish through CommitSave. They report failure by returning false
 * with a message in Error rather than by throwing. A change is held against the row as read when
 * AsRead is given, else written by a full update whose zero row count means the record is gone.
 */
#include "masters/prices.h"

#include "platform/db/commitsave.h"
#include "services/companydata.h"
#include "platform/db/error.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <exception>

// Fixed at 31/12/2999.
QDate DefaultPriceEndDate() { return QDate(2999, 12, 31); }

QString CheckPriceCombination(int ArpRecNo, int StkRecNo, int SpRecNo, int OwnRecord)
{
    // Rows with record 0 or less are left out by the query.
    const db::Result r =
        cdata::select(QStringLiteral("select record from price where arprecno=:nArprecno and stkrecno=:nStkrecno and "
                                     "arpsprecno=:nArpsprecno and record>0 "),
                      {{QStringLiteral("nArprecno"), ArpRecNo},
                       {QStringLiteral("nStkrecno"), StkRecNo},
                       {QStringLiteral("nArpsprecno"), SpRecNo}});
    bool clash = false;
    // Only one price row may hold a debtor, stock and salesman triple; OwnRecord's own row is no
    // clash. Example: OwnRecord 0 with any match clashes, while OwnRecord 7 with only row 7
    // matching passes.
    for (const db::Row& row : r.rows)
        if (OwnRecord <= 0 || row.value(0).toInt() != OwnRecord) clash = true;
    return clash ? QStringLiteral("Duplicate debtor+stock+salesman code combination found") : QString();
}

QString CheckPriceAmount(double Price)
{
    // Zero is refused along with negatives: 0.00 gives the message.
    return Price > 0.0 ? QString() : QStringLiteral("Value must be more than 0.00");
}

QString CheckDiscount(double Value)
{
    // Zero passes; only negatives are refused.
    return Value < 0.0 ? QStringLiteral("Value must be more than or equal 0.00") : QString();
}

QString CheckPriceDates(const QDate& Start, const QDate& End, bool LeftStart)
{
    // LeftStart names the field just left: only its own date must be filled, and the order message
    // is worded from its side.
    if (!(LeftStart ? Start : End).isValid()) return QStringLiteral("Date cannot be blank");
    // A blank other date skips the order check. Example: start 10/05, end 01/05 and LeftStart
    // false give the ending-date message.
    if (Start.isValid() && End.isValid() && Start > End)
        return LeftStart ? QStringLiteral("Starting date must be earlier than or equal the ending date")
                         : QStringLiteral("Ending date must be later than or equal the starting date");
    return QString();
}

namespace {

// Columns are read by position, so they must follow kColumns' order; only the first row is used
// and no rows give std::nullopt.
std::optional<PriceRow> rowFrom(const db::Result& r)
{
    if (r.rows.isEmpty()) return std::nullopt;
    const db::Row& v = r.rows.first();
    PriceRow p;
    p.record = v.value(0).toInt();
    p.arprecno = v.value(1).toInt();
    p.stkrecno = v.value(2).toInt();
    p.arpsprecno = v.value(3).toInt();
    p.startdate = v.value(4).toDate();
    p.enddate = v.value(5).toDate();
    p.price = v.value(6).toDouble();
    p.discamt = v.value(7).toDouble();
    p.discprct = v.value(8).toDouble();
    return p;
}

// Ends with a space so a where clause can follow directly.
const char* const kColumns = "select record, arprecno, stkrecno, arpsprecno, startdate, enddate, price, discamt, discprct from price ";

QString codeOf(int Record, const QString& Kind)
{
    QString code;
    // GetCodeOfRecord fills code through its out parameter.
    GetCodeOfRecord(Record, Kind, code);
    return code;
}

}  // namespace

std::optional<PriceRow> FindPriceRow(int ArpRecNo, int StkRecNo, int SpRecNo)
{
    // Among rows for the triple, the one with the earliest start date, ties broken by record; top
    // 1 keeps only the first of that order.
    return rowFrom(cdata::select(
        QLatin1String(kColumns) +
            QStringLiteral("where arprecno=:nArprecno and stkrecno=:nStkrecno and arpsprecno=:nArpsprecno "
                           "order by startdate, record top 1"),
        {{QStringLiteral("nArprecno"), ArpRecNo},
         {QStringLiteral("nStkrecno"), StkRecNo},
         {QStringLiteral("nArpsprecno"), SpRecNo}}));
}

std::optional<PriceRow> ReadPriceRow(int Record)
{
    return rowFrom(cdata::select(QLatin1String(kColumns) + QStringLiteral("where record=:nRecord"),
                                 {{QStringLiteral("nRecord"), Record}}));
}

bool SavePriceRow(PriceRow& Row, const QString& Module, const QString& Remarks, QString* Error, const QVariantMap& AsRead)
{
    try {
        db::Transaction tr(cdata::database());
        // Checked inside the transaction so a row another workstation added since the field check
        // is caught; refusing returns before CommitSave.
        const QString clash = CheckPriceCombination(Row.arprecno, Row.stkrecno, Row.arpsprecno, Row.record);
        if (!clash.isEmpty()) {
            if (Error) *Error = clash;
            return false;
        }
        // These parameters serve only the full update below.
        const QVariantMap params{{QStringLiteral("nArprecno"), Row.arprecno},
                                 {QStringLiteral("nStkrecno"), Row.stkrecno},
                                 {QStringLiteral("nArpsprecno"), Row.arpsprecno},
                                 {QStringLiteral("dStartdate"), Row.startdate},
                                 {QStringLiteral("dEnddate"), Row.enddate},
                                 {QStringLiteral("nPrice"), Row.price},
                                 {QStringLiteral("nDiscamt"), Row.discamt},
                                 {QStringLiteral("nDiscprct"), Row.discprct},
                                 {QStringLiteral("nRecord"), Row.record}};
        const bool adding = Row.record <= 0;
        // Logged before the row is written, within the same transaction.
        WriteUserLog(Module, adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), Remarks);
        if (adding) {
            Row.record =
                static_cast<int>(cdata::insert(QStringLiteral("price"), {{QStringLiteral("arprecno"), Row.arprecno},
                                                                         {QStringLiteral("stkrecno"), Row.stkrecno},
                                                                         {QStringLiteral("arpsprecno"), Row.arpsprecno},
                                                                         {QStringLiteral("startdate"), Row.startdate},
                                                                         {QStringLiteral("enddate"), Row.enddate},
                                                                         {QStringLiteral("price"), Row.price},
                                                                         {QStringLiteral("discamt"), Row.discamt},
                                                                         {QStringLiteral("discprct"), Row.discprct}}));
        } else if (!AsRead.isEmpty()) {
            // Only the fields changed from the row as read are written, held against it; a clash
            // arrives as db::Error and is handled below.
            cdata::updateChanged(QStringLiteral("price"), Row.record, AsRead,
                                 {{QStringLiteral("arprecno"), Row.arprecno},
                                  {QStringLiteral("stkrecno"), Row.stkrecno},
                                  {QStringLiteral("arpsprecno"), Row.arpsprecno},
                                  {QStringLiteral("startdate"), Row.startdate},
                                  {QStringLiteral("enddate"), Row.enddate},
                                  {QStringLiteral("price"), Row.price},
                                  {QStringLiteral("discamt"), Row.discamt},
                                  {QStringLiteral("discprct"), Row.discprct}});
        } else if (cdata::execute(QStringLiteral("update price set arprecno=:nArprecno, stkrecno=:nStkrecno, "
                                                 "arpsprecno=:nArpsprecno, startdate=:dStartdate, enddate=:dEnddate, "
                                                 "price=:nPrice, discamt=:nDiscamt, discprct=:nDiscprct "
                                                 "where record=:nRecord"),
                                  params) == 0) {
            // A full update that touched no row means no row holds that record any more.
            if (Error) *Error = QStringLiteral("This record no longer exists. It may have been deleted by another user.");
            return false;
        }
        // CommitSave's returned text is kept on the row for the caller.
        Row.notDurable = CommitSave(tr);
        return true;
    } catch (const db::Error& e) {
        // A record-changed error whose message starts with "Record has been deleted" gets the same
        // missing-record text as the zero-row update; other record-changed errors go through
        // ChangedRecordMessage, and any other db::Error passes its message on.
        const bool gone = e.code() == db::ErrRecordChanged && e.message().startsWith(QLatin1String("Record has been deleted"));
        if (Error)
            *Error = gone ? QStringLiteral("This record no longer exists. It may have been deleted by another user.")
                          : (e.code() == db::ErrRecordChanged ? ChangedRecordMessage(e.message()) : e.message());
    } catch (const std::exception& e) {
        if (Error) *Error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool DeletePriceRow(int Record, QString* Error)
{
    try {
        db::Transaction tr(cdata::database());
        // Reread inside the transaction so the log names the row as stored now and a row already
        // deleted is reported instead of deleted.
        const std::optional<PriceRow> row = ReadPriceRow(Record);
        if (!row) {
            if (Error) *Error = QStringLiteral("This record no longer exists. It may have been deleted by another user.");
            return false;
        }
        // The remark lists the debtor, salesman and stock codes in that order, separated by
        // commas.
        WriteUserLog(QStringLiteral("Delete Debtor/Stock Price Data"), QStringLiteral("DELETE"),
                     codeOf(row->arprecno, QStringLiteral("ardata")) + QStringLiteral(", ") +
                         codeOf(row->arpsprecno, QStringLiteral("sp")) + QStringLiteral(", ") +
                         codeOf(row->stkrecno, QStringLiteral("stokdat")));
        cdata::execute(QStringLiteral("delete from price where record=:nRecord"),
                       {{QStringLiteral("nRecord"), Record}});
        CommitSave(tr);
        return true;
    } catch (const db::Error& e) {
        if (Error) *Error = e.message();
    } catch (const std::exception& e) {
        if (Error) *Error = QString::fromLocal8Bit(e.what());
    }
    return false;
}
