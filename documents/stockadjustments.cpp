#include "documents/stockadjustments.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"
#include "services/validation.h"

#include <exception>

namespace {

const QString kDuplicate = QStringLiteral("Duplicate ") + QStringLiteral("stock adjustment") + QStringLiteral(" number found");

// Thrown inside the save when the typed number is taken: the transaction
// rolls back and the caller hears of the duplicate.
struct DuplicateNumber {};

bool numberInUse(const QString& TranNo, int OwnRecord)
{
    const db::Result r = cdata::select(QStringLiteral("select record from stokadj where tranno=:cTranno and record>0 "),
                                       {{QStringLiteral("cTranno"), TranNo}});
    if (r.rows.isEmpty()) return false;
    return !(r.rows.size() == 1 && OwnRecord > 0 && r.rows.first().value(0).toInt() == OwnRecord);
}

}  // namespace

const QStringList& StockAdjustmentCodes()
{
    static const QStringList codes = {QStringLiteral("STADJ"), QStringLiteral("STADJINCQTY"),
                                      QStringLiteral("STADJDECQTY"), QStringLiteral("STADJWOFF")};
    return codes;
}

QString StockAdjustmentLineCode(const StockAdjustmentLine& Line)
{
    if (Line.isincqty) return QStringLiteral("STADJINCQTY");
    if (Line.isdecqty) return QStringLiteral("STADJDECQTY");
    if (Line.iswriteoff) return QStringLiteral("STADJWOFF");
    return QStringLiteral("STADJ");
}

double StockAdjustmentLineTotal(bool IsIncrease, double Qty, double UnitAmt)
{
    return IsIncrease ? RoundDecimals(2, Qty * UnitAmt) : 0.0;
}

QString CheckStockAdjustmentNumber(const QString& TranNo, int OwnRecord)
{
    return numberInUse(TranNo, OwnRecord) ? kDuplicate : QString();
}

QString CheckStockAdjustmentDate(const QDate& Date)
{
    QString msg;
    if (!ValidateEntryDate(msg, Date)) return msg;
    const QDate fiscal = Settings[slot::FiscalYearStart].toDate();
    if (!Settings[slot::AllowPrevYearUpdate].toBool() && !(Date >= fiscal))
        return QStringLiteral("Date cannot be earlier than ") + DateToStr(fiscal);
    if (Settings[slot::BatchesOn].toBool()) {
        const QDate from = Settings[slot::BatchDateFrom].toDate(), to = Settings[slot::BatchDateTo].toDate();
        if (!(from <= Date && Date <= to))
            return QStringLiteral("Date is not within the batch's date range of ") + DateToStr(from) +
                   QStringLiteral(" to ") + DateToStr(to);
    }
    if (Settings[slot::GstLockOn].toBool()) {
        const QDate lock = Settings[slot::GstLockDate].toDate();
        if (!(Date > lock)) return QStringLiteral("Date must be after the last GST ending tax period of ") + DateToStr(lock);
    }
    return QString();
}

void ReverseStockAdjustmentMovements(int TranRecNo, bool Delete)
{
    for (const QString& code : StockAdjustmentCodes()) ReverseStockMovements(code, TranRecNo, Delete);
}

StockAdjustmentSaveResult SaveStockAdjustment(const StockAdjustmentHeader& Header,
                                              const QVector<StockAdjustmentLine>& Lines, bool Adding,
                                              const QString& Module)
{
    StockAdjustmentSaveResult result;
    QString tranno = Header.tranno;
    try {
        db::Transaction tr(cdata::database());
        if (Adding && tranno.trimmed().isEmpty()) {
            do {
                NextDocumentNumber(QStringLiteral("SA"), tranno);
            } while (numberInUse(tranno, 0));
            result.numberAssigned = true;
        } else if (numberInUse(tranno, Adding ? 0 : Header.record)) {
            // Typed, or kept from the form's check: another workstation may
            // have saved the same number since.
            throw DuplicateNumber{};
        }

        const db::FieldValues values = {
            {QStringLiteral("date"), Header.date},
            {QStringLiteral("tranno"), tranno},
            {QStringLiteral("addref"), Header.addref},
            {QStringLiteral("desc"), Header.desc},
            {QStringLiteral("amt"), Adding ? 0.0 : Header.amt},
            {QStringLiteral("userrecno"), CurrentUserRecNo},
            {QStringLiteral("locked"), Header.locked},
            {QStringLiteral("cancelled"), false},
            {QStringLiteral("printed"), Header.printed},
            {QStringLiteral("remarks"), Header.remarks},
            {QStringLiteral("batchrecno"), Header.batchrecno},
        };
        int record = Header.record;
        if (Adding) {
            record = static_cast<int>(cdata::insert(QStringLiteral("stokadj"), values));
        } else {
            cdata::update(QStringLiteral("stokadj"), record, values);
        }

        WriteUserLog(Module, Adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), tranno);
        ReverseStockAdjustmentMovements(record, true);
        cdata::execute(QStringLiteral("delete from stokadj2 where tranrecno=:nTranrecno; "),
                       {{QStringLiteral("nTranrecno"), record}});

        for (const StockAdjustmentLine& line : Lines) {
            const QVariant expiry = line.expdate.isValid() && line.expdate >= QDate(1900, 1, 1) ? QVariant(line.expdate)
                                                                                                : QVariant();
            const int lineRecord = static_cast<int>(cdata::insert(QStringLiteral("stokadj2"), {{QStringLiteral("tranrecno"), record},
                                                       {QStringLiteral("stkrecno"), line.stkrecno},
                                                       {QStringLiteral("qty"), line.qty},
                                                       {QStringLiteral("unitamt"), line.unitamt},
                                                       {QStringLiteral("netamt"), line.netamt},
                                                       {QStringLiteral("isbycust"), false},
                                                       {QStringLiteral("istosupp"), false},
                                                       {QStringLiteral("isissue"), false},
                                                       {QStringLiteral("iswriteoff"), line.iswriteoff},
                                                       {QStringLiteral("isincqty"), line.isincqty},
                                                       {QStringLiteral("isdecqty"), line.isdecqty},
                                                       {QStringLiteral("expdate"), expiry}}));
            const QString code = StockAdjustmentLineCode(line);
            const bool increase = code == QLatin1String("STADJINCQTY");
            PostStockMovement(StockMovement{.stkrecno = line.stkrecno,
                                            .arprecno = 0,
                                            .trandate = Header.date,
                                            .expdate = expiry.isNull() ? QDate() : line.expdate,
                                            .ref = tranno,
                                            .desc = Header.desc,
                                            .qtyout = 0.0,
                                            .qtyin = line.qty,
                                            .unitamt = increase ? line.unitamt : 0.0,
                                            .discamt = 0.0,
                                            .amtout = 0.0,
                                            .amtin = increase ? line.netamt : 0.0,
                                            .trantype = code,
                                            .tranrecno = record,
                                            .tranrecno2 = lineRecord,
                                            .ob = false,
                                            .sellprice = 0.0,
                                            .batchrecno = Header.batchrecno});
        }
        MarkStockCostsStale();
        tr.commit();
        result.saved = true;
        result.record = record;
        result.tranno = tranno;
        return result;
    } catch (const DuplicateNumber&) {
        result.duplicateNumber = true;
        result.error = kDuplicate;
    } catch (const db::Error& e) {
        result.error = e.message();
    } catch (const std::exception& e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    // Nothing of the save stays, the drawn number neither.
    result.numberAssigned = false;
    result.tranno = Adding && Header.tranno.trimmed().isEmpty() ? QString() : Header.tranno;
    return result;
}
