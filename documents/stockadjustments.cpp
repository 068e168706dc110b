#include "documents/stockadjustments.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/database.h"
#include "services/childrows.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"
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

// The values a line is stored with, but its adjustment.
db::FieldValues lineValues(const StockAdjustmentLine& line)
{
    const QVariant expiry = line.expdate.isValid() && line.expdate >= QDate(1900, 1, 1) ? QVariant(line.expdate) : QVariant();
    return {{QStringLiteral("stkrecno"), line.stkrecno},
            {QStringLiteral("qty"), line.qty},
            {QStringLiteral("unitamt"), line.unitamt},
            {QStringLiteral("netamt"), line.netamt},
            {QStringLiteral("isbycust"), false},
            {QStringLiteral("istosupp"), false},
            {QStringLiteral("isissue"), false},
            {QStringLiteral("iswriteoff"), line.iswriteoff},
            {QStringLiteral("isincqty"), line.isincqty},
            {QStringLiteral("isdecqty"), line.isdecqty},
            {QStringLiteral("expdate"), expiry}};
}

StockAdjustmentLine lineOf(const QVariantMap& row)
{
    StockAdjustmentLine l;
    l.record = row.value(QStringLiteral("record")).toInt();
    l.stkrecno = row.value(QStringLiteral("stkrecno")).toInt();
    l.qty = row.value(QStringLiteral("qty")).toDouble();
    l.unitamt = row.value(QStringLiteral("unitamt")).toDouble();
    l.netamt = row.value(QStringLiteral("netamt")).toDouble();
    l.iswriteoff = row.value(QStringLiteral("iswriteoff")).toBool();
    l.isincqty = row.value(QStringLiteral("isincqty")).toBool();
    l.isdecqty = row.value(QStringLiteral("isdecqty")).toBool();
    l.expdate = row.value(QStringLiteral("expdate")).toDate();
    return l;
}

}  // namespace

StockAdjustmentAsRead ReadStockAdjustmentAsRead(int Record)
{
    return {cdata::readRow(QStringLiteral("stokadj"), Record),
            cdata::readChildRows(QStringLiteral("stokadj2"), QStringLiteral("tranrecno"), Record)};
}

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

QVector<StockMovement> StockAdjustmentLineMoves(const QDate& Date, const QVector<StockAdjustmentLine>& Lines)
{
    QVector<StockMovement> moves;
    moves.reserve(Lines.size());
    for (const StockAdjustmentLine& l : Lines)
        moves.append({.stkrecno = l.stkrecno, .trandate = Date, .qtyin = l.qty, .trantype = StockAdjustmentLineCode(l)});
    return moves;
}

QVector<StockMovement> StoredStockAdjustmentMoves(int Record)
{
    // Judged by what it posted, not by what a closing left of it.
    return PlanStockAdjustment(Record, ClosedYear());
}

QString CheckStockAdjustmentDate(const QDate& Date, const QVector<StockAdjustmentLine>& Lines)
{
    QString msg;
    if (!ValidateEntryDate(msg, Date)) return msg;
    const QDate fiscal = Settings[slot::FiscalYearStart].toDate();
    if (!Settings[slot::AllowPrevYearUpdate].toBool() && !(Date >= fiscal))
        return QStringLiteral("Date cannot be earlier than ") + DateToStr(fiscal);
    // The fiscal year's start is a preference a user can move back; a year
    // closed stays closed by its recorded closing, and a period a stock
    // consolidation took in stays shut to the lines that move stock.
    if (const QString shut = CheckSourceClosedPeriod(Date, StockAdjustmentLineMoves(Date, Lines), ReadClosedYear());
        !shut.isEmpty())
        return shut;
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
                                              const QString& Module, const StockAdjustmentAsRead* AsRead)
{
    StockAdjustmentSaveResult result;
    QString tranno = Header.tranno;
    try {
        db::Transaction tr(cdata::database());
        // A closed period is judged here as well as in the window, which can
        // be passed by, and before a number is drawn: the new date with the
        // lines given and, for a change, the date stored with the movements
        // stored (moving an adjustment out of a closed period changes it as
        // much as moving one in). A period a stock consolidation took in is
        // shut to whatever moves stock: its movements are gone into the
        // consolidation's opening movements, and taking them back or adding
        // to them would move stock by the wrong amount.
        const ClosedYear closed = ReadClosedYear();
        QString shut = CheckSourceClosedPeriod(Header.date, StockAdjustmentLineMoves(Header.date, Lines), closed);
        if (shut.isEmpty() && !Adding) {
            shut = CheckSourceClosedPeriod(cdata::scalar(QStringLiteral("select date from stokadj where record=:nRecord"),
                                                         {{QStringLiteral("nRecord"), Header.record}})
                                               .toDate(),
                                           StoredStockAdjustmentMoves(Header.record), closed);
        }
        if (!shut.isEmpty()) throw SaveRefusal(shut);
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
        // What the movements are posted from: the header and lines as stored.
        StockAdjustmentHeader posted = Header;
        posted.tranno = tranno;
        QVector<StockAdjustmentLine> lines = Lines;
        if (Adding) {
            record = static_cast<int>(cdata::insert(QStringLiteral("stokadj"), values));
        } else if (AsRead && !AsRead->row.isEmpty()) {
            // Another workstation's changes to the fields left alone here
            // survive; one to a field changed here too refuses the save.
            cdata::updateChanged(QStringLiteral("stokadj"), record, AsRead->row, values, {QStringLiteral("userrecno")});
            QVector<db::FieldValues> typed;
            for (const StockAdjustmentLine& line : Lines) typed << lineValues(line);
            if (cdata::holdChildRows(QStringLiteral("stokadj2"), QStringLiteral("tranrecno"), record, AsRead->lines, typed) ==
                cdata::ChildRowsWrite::Keep) {
                lines.clear();
                for (const QVariantMap& row : cdata::readChildRows(QStringLiteral("stokadj2"), QStringLiteral("tranrecno"), record))
                    lines << lineOf(row);
            }
            const QVariantMap stored = cdata::readRow(QStringLiteral("stokadj"), record);
            posted.date = stored.value(QStringLiteral("date")).toDate();
            posted.tranno = stored.value(QStringLiteral("tranno")).toString();
            posted.desc = stored.value(QStringLiteral("desc")).toString();
            posted.batchrecno = stored.value(QStringLiteral("batchrecno")).toInt();
            tranno = posted.tranno;
        } else {
            cdata::update(QStringLiteral("stokadj"), record, values);
        }

        // What is posted may hold another workstation's date or lines, kept
        // where this window left them as read: judged as it will stand.
        if (!Adding) {
            if (const QString why = CheckSourceClosedPeriod(posted.date, StockAdjustmentLineMoves(posted.date, lines), closed);
                !why.isEmpty())
                throw SaveRefusal(why);
        }
        WriteUserLog(Module, Adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), tranno);
        ReverseStockAdjustmentMovements(record, true);
        cdata::execute(QStringLiteral("delete from stokadj2 where tranrecno=:nTranrecno; "),
                       {{QStringLiteral("nTranrecno"), record}});

        for (const StockAdjustmentLine& line : lines) {
            db::FieldValues stored = lineValues(line);
            stored.prepend({QStringLiteral("tranrecno"), record});
            cdata::insert(QStringLiteral("stokadj2"), stored);
        }
        // Posted from the stored adjustment, as the ledger rebuild posts it
        // again.
        for (const StockMovement& m : PlanStockAdjustment(record, closed)) PostStockMovement(m);
        MarkStockCostsStale();
        result.notDurable = CommitSave(tr);
        result.saved = true;
        result.record = record;
        result.tranno = tranno;
        return result;
    } catch (const DuplicateNumber&) {
        result.duplicateNumber = true;
        result.error = kDuplicate;
    } catch (...) {
        result.failure = SaveResultOf(std::current_exception(), QStringLiteral("SaveStockAdjustment"));
        result.error = result.failure.message;
        result.changed = result.failure.outcome == SaveOutcome::Changed;
    }
    // Nothing of the save stays, the drawn number neither.
    result.numberAssigned = false;
    result.tranno = Adding && Header.tranno.trimmed().isEmpty() ? QString() : Header.tranno;
    return result;
}
