/*
 * Validates and saves warranties with their per-item limits, and warranty claims. Each Check
 * function returns an empty string when the value passes, or else the message to show.
 * SaveWarranty and SaveWarrantyClaim run their checks in turn and throw the first message as
 * std::runtime_error through fail, before opening a transaction. Codes entered by the user become
 * record numbers through exact-match lookups. Warranties are written with their wperiod rows
 * through writeWithChildRows, claims with a plain insert or update, and both store CommitSave's
 * note in notDurable.
 */
#include "assets/warranties.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/childrows.h"
#include "services/companydata.h"
#include "services/numbering.h"
#include "services/saveoutcome.h"

#include <QSet>

#include <stdexcept>

namespace {
void fail(const QString& why)
{
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
}
// The query must name its single parameter :cCode.
int recordOf(const char* sql, const QString& code)
{
    return cdata::scalar(S(sql), {{S("cCode"), code}}).toInt();
}
int debtorRecord(const QString& code) { return recordOf("select record from ardata where arpcode=:cCode", code); }
int stockRecord(const QString& code) { return recordOf("select record from stokdat where code=:cCode", code); }
// True when any matching row belongs to a record other than Record; while adding (Record 0 or
// less), any match counts.
bool takenByOther(const char* sql, const QString& param, const QString& value, int Record)
{
    const db::Result q = cdata::select(S(sql), {{param, value}});
    for (int row = 0; row < q.rows.size(); ++row)
        if (Record <= 0 || q.value(row, S("record")).toInt() != Record) return true;
    return false;
}
}  // namespace

// One year less a day: a purchase on the 1st of a month ends on the last day of the previous
// month, one year on.
QDate DefaultWarrantyEndDate(const QDate& Day) { return Day.addMonths(12).addDays(-1); }

QString CheckWarrantyNotBlank(const QString& Text)
{
    return Text.trimmed().isEmpty() ? S("Field cannot be blank") : QString();
}

QString CheckWarrantyNumber(const QString& Wno, int Record)
{
    if (Wno.trimmed().isEmpty()) return S("Field cannot be blank");
    if (takenByOther("select record from warranty where wno=:cWno and record>0 ", S("cWno"), Wno, Record))
        return S("Duplicate warranty reference found");
    return QString();
}

QString CheckWarrantyDebtor(const QString& Code)
{
    if (Code.trimmed().isEmpty()) return S("Field cannot be blank");
    return debtorRecord(Code) > 0 ? QString() : S("Code not found");
}

QString CheckWarrantyStock(const QString& Code)
{
    if (Code.trimmed().isEmpty()) return S("Field cannot be blank");
    return stockRecord(Code) > 0 ? QString() : S("Code not found");
}

QString CheckWarrantyDates(const QDate& Purchase, const QDate& End, bool LeavingEnd)
{
    // Only the field being left must be filled. The order check needs both dates and is skipped
    // while either one is blank.
    if (!(LeavingEnd ? End : Purchase).isValid()) return S("Date cannot be blank");
    if (Purchase.isValid() && End.isValid() && Purchase > End)
        return LeavingEnd ? S("End date must be later than or equal to the purchase date")
                          : S("Purchase date must be earlier than or equal to the end date");
    return QString();
}

QString CheckWarrantyLimitDate(const QDate& LimitEnd, const QDate& Purchase, const QDate& End)
{
    if (!LimitEnd.isValid()) return S("Date cannot be blank");
    // Both the purchase date and the end date count as within range.
    if (LimitEnd < Purchase || LimitEnd > End)
        return S("Ending warranty limit date must be between the purchase date and ending warranty date, both inclusive");
    return QString();
}

QString CheckWarrantyNotNegative(double Value) { return Value < 0 ? S("Field cannot be negative") : QString(); }
QString CheckMaxQty(double Value) { return Value > 0 ? QString() : S("Field must be more than 0"); }

double StockBasePrice(const QString& StkCode)
{
    return cdata::scalar(S("select baseprice from stokdat where code=:cCode"), {{S("cCode"), StkCode}}).toDouble();
}

QString CheckWarrantyLimits(WarrantyData& Data)
{
    QSet<int> items;
    // Codes are mapped to records, so any repeated code makes the set smaller than the list. Two
    // codes that name no item map to the same record and also count as a duplicate.
    for (const WarrantyLimit& l : Data.limits) items.insert(stockRecord(l.stkcode));
    if (items.size() != Data.limits.size())
        return S("One or more duplicate stock code errors encountered in warranty limits");
    bool bad = false;
    for (WarrantyLimit& l : Data.limits) {
        // Rows of no item are skipped and keep their previous flag. Every other row's flag is
        // reset here: true for a blank date or one outside purchase to end date, both inclusive. A
        // duplicate found above returns before any flag is touched.
        if (stockRecord(l.stkcode) <= 0) continue;
        l.error = !l.enddate.isValid() || l.enddate < Data.pdate || l.enddate > Data.enddate;
        bad = bad || l.error;
    }
    return bad ? S("One or more out-of-range date errors encountered in warranty limits") : QString();
}

WarrantyAsRead ReadWarrantyAsRead(int Record)
{
    return {cdata::readRow(S("warranty"), Record), cdata::readChildRows(S("wperiod"), S("wrecno"), Record)};
}

int SaveWarranty(WarrantyData& Data, const WarrantyAsRead* AsRead)
{
    // Checks run in this order before the transaction, so the first failing one supplies the
    // message and nothing is written.
    fail(CheckWarrantyNumber(Data.wno, Data.record));
    fail(CheckWarrantyDebtor(Data.arpcode));
    fail(CheckWarrantyStock(Data.stkcode));
    fail(CheckWarrantyNotBlank(Data.dealer));
    fail(CheckWarrantyNotBlank(Data.invoice));
    fail(CheckWarrantyDates(Data.pdate, Data.enddate, true));
    fail(CheckWarrantyNotNegative(Data.pcost));
    // Besides its result, this check sets the error flag of each limit in Data.
    fail(CheckWarrantyLimits(Data));
    db::Transaction tx(cdata::database());
    const db::FieldValues values = {{S("wno"), Data.wno},
                                    {S("arprecno"), debtorRecord(Data.arpcode)},
                                    {S("stkrecno"), stockRecord(Data.stkcode)},
                                    {S("pdate"), Data.pdate},
                                    {S("enddate"), Data.enddate},
                                    {S("invoice"), Data.invoice},
                                    {S("addref"), Data.addref},
                                    {S("pcost"), Data.pcost},
                                    {S("dealer"), Data.dealer},
                                    {S("location"), Data.location},
                                    {S("serialno"), Data.serialno},
                                    {S("locked"), Data.locked}};
    QVector<db::FieldValues> limits;
    for (const WarrantyLimit& l : Data.limits) {
        const int item = stockRecord(l.stkcode);
        if (item <= 0) continue;
        limits.append({{S("stkrecno"), item},
                       {S("maxqty"), l.maxqty},
                       {S("unitcost"), l.unitcost},
                       {S("enddate"), l.enddate},
                       {S("remarks"), l.remarks}});
    }
    // Without AsRead, an empty row and empty child rows are passed.
    const int record = int(cdata::writeWithChildRows(S("warranty"), Data.record, AsRead ? AsRead->row : QVariantMap(),
                                                     values, S("wperiod"), S("wrecno"),
                                                     AsRead ? AsRead->limits : cdata::ChildRows(), limits));
    Data.notDurable = CommitSave(tx);
    // Data.record is set only after CommitSave returns.
    Data.record = record;
    return record;
}

QString CheckClaimNumber(const QString& TranNo, int Record, bool Adding)
{
    // A blank number passes while adding because SaveWarrantyClaim draws one; on a change the
    // number must be filled.
    if (TranNo.trimmed().isEmpty()) return Adding ? QString() : S("Field cannot be blank");
    if (takenByOther("select record from wclaims where tranno=:cTranno and record>0 ", S("cTranno"), TranNo, Record))
        return S("Duplicate warranty claim number found");
    return QString();
}

QString CheckClaimWarranty(const QString& Wno, const QDate& ClaimDate)
{
    if (Wno.trimmed().isEmpty()) return S("Field cannot be blank");
    const db::Result w =
        cdata::select(S("select enddate, locked from warranty where wno=:cWno"), {{S("cWno"), Wno}});
    // Only the first warranty row with this number is looked at.
    if (w.rows.isEmpty()) return S("Code not found");
    const QDate end = w.value(0, S("enddate")).toDate();
    // Expiry needs both dates, and a claim dated on the end date is still covered. An expiry
    // message is returned before the lock is checked.
    if (ClaimDate.isValid() && end.isValid() && ClaimDate > end)
        return S("Warranty has already expired on ") + end.toString(S("dd/MM/yyyy"));
    if (w.value(0, S("locked")).toBool()) return S("Warranty has already been locked");
    return QString();
}

QString CheckClaimTimes(const QDateTime& Start, const QDateTime& End, bool LeavingEnd)
{
    // Only the field being left must be filled; the order check needs both values.
    if (!(LeavingEnd ? End : Start).isValid()) return S("Date cannot be blank");
    if (Start.isValid() && End.isValid() && End < Start)
        return LeavingEnd ? S("Ending date must be later than or equal to the starting date")
                          : S("Starting date must be earlier than or equal to the ending date");
    return QString();
}

QString CheckClaimQty(double Qty) { return Qty > 0 ? QString() : S("Value must be more than 0.00"); }
QString CheckClaimUnitCost(double UnitCost) { return UnitCost >= 0 ? QString() : S("Value must be more than or equal 0.00"); }

double MinutesBetween(const QDateTime& Start, const QDateTime& End)
{
    const qint64 ms = Start.msecsTo(End);
    // ms is a whole number, so this test holds only for 0. Other spans become minutes rounded to
    // two places: 90 seconds give 1.5, and a negative span gives negative minutes.
    if (ms > -1 && ms < 1) return 0.0;
    return RoundScaled(2, double(ms) / 60000.0);
}

bool WarrantyLimitCost(const QString& Wno, const QString& StkCode, double& UnitCost)
{
    // The where clause on b.wno and c.code keeps only that warranty's limit for that item. A limit
    // without a unit cost reads as 0.00, and only the first row is used.
    const db::Result q = cdata::select(
        S("select coalesce(a.unitcost,0.00) as unitcost from wperiod a left join warranty b on (a.wrecno=b.record) "
          "left join stokdat c on (a.stkrecno=c.record) where b.wno=:cWno and c.code=:cCode "),
        {{S("cWno"), Wno}, {S("cCode"), StkCode}});
    if (q.rows.isEmpty()) return false;
    UnitCost = q.value(0, S("unitcost")).toDouble();
    return true;
}

double ClaimTotalCost(double Qty, double UnitCost) { return RoundDecimals(2, Qty * UnitCost); }

QString ClaimInternalInvoice(int InvRecNo)
{
    // A record of 0 or less means no invoice, and no query is made.
    if (InvRecNo <= 0) return QString();
    return cdata::scalar(S("select invno from wcbill where record=:nRecord"), {{S("nRecord"), InvRecNo}}).toString();
}

bool SaveWarrantyClaim(WarrantyClaimData& Data, const QVariantMap& AsRead)
{
    // A record of 0 or less means the claim is being added.
    const bool adding = Data.record <= 0;
    fail(CheckClaimNumber(Data.tranno, Data.record, adding));
    fail(CheckClaimWarranty(Data.wno, Data.trandate));
    fail(CheckWarrantyStock(Data.stkcode));
    if (!Data.trandate.isValid()) fail(S("Date cannot be blank"));
    // Start and end times are checked only when the claim is billed by time.
    if (Data.billbytime) fail(CheckClaimTimes(Data.startdate, Data.enddate, true));
    if (Data.desc.trimmed().isEmpty()) fail(S("Description cannot be blank"));
    fail(CheckClaimQty(Data.qty));
    fail(CheckClaimUnitCost(Data.unitcost));
    db::Transaction tx(cdata::database());
    QString tranno = Data.tranno;
    // A number is drawn only when adding with a blank number; a number the user typed is kept.
    const bool assign = adding && tranno.trimmed().isEmpty();
    if (assign) {
        // Numbers are drawn inside the transaction until one is free, so a "WC" number already
        // used by another claim is skipped.
        do {
            NextDocumentNumber(S("WC"), tranno);
        } while (!CheckClaimNumber(tranno, 0, true).isEmpty());
    }
    const int warranty = recordOf("select record from warranty where wno=:cCode", Data.wno);
    if (!Data.tobill) {
        // A claim not to be billed keeps no external invoice number or date, and Data itself is
        // cleared as well as the written values.
        Data.extinvno.clear();
        Data.extinvdate = QDate();
    }
    const db::FieldValues values = {{S("tranno"), tranno},
                                    {S("wrecno"), warranty},
                                    {S("stkrecno"), stockRecord(Data.stkcode)},
                                    {S("trandate"), Data.trandate},
                                    {S("desc"), Data.desc},
                                    {S("billbytime"), Data.billbytime},
                                    {S("startdate"), Data.startdate},
                                    {S("enddate"), Data.enddate},
                                    {S("qty"), Data.qty},
                                    {S("unitcost"), Data.unitcost},
                                    {S("totalcost"), ClaimTotalCost(Data.qty, Data.unitcost)},
                                    {S("tobill"), Data.tobill},
                                    {S("extinvno"), Data.extinvno},
                                    {S("extinvdate"), Data.extinvdate},
                                    {S("locked"), Data.locked}};
    int record = Data.record;
    // Adding inserts the row. A change with an AsRead row writes only the changed fields through
    // updateChanged; without one, every field is written.
    if (adding)
        record = int(cdata::insert(S("wclaims"), values));
    else if (!AsRead.isEmpty())
        cdata::updateChanged(S("wclaims"), record, AsRead, values);
    else
        cdata::update(S("wclaims"), record, values);
    Data.notDurable = CommitSave(tx);
    // The record and number are copied back only after CommitSave returns, so a drawn number
    // appears in Data only once the save has gone through.
    Data.record = record;
    Data.tranno = tranno;
    return assign;
}
