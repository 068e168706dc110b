#pragma once
// Stock adjustments: a header (`stokadj`) with up to 200 lines (`stokadj2`),
// each line raising or lowering one item's quantity on hand. The entry
// windows edit the header and lines in memory; SaveStockAdjustment writes
// them and posts one stock movement per line in one transaction.

#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace stockadj {
// Module codes of the stock adjustment windows and their line operations.
constexpr int AddCode = 1001805;
constexpr int ChangeCode = 1001810;
constexpr int DisplayCode = 1001815;
constexpr int AddLineCode = 1001840;
constexpr int ChangeLineCode = 1001845;
constexpr int DisplayLineCode = 1001850;
constexpr int DeleteLineCode = 1001855;
constexpr int MaxLines = 200;
}  // namespace stockadj

// The four transaction type codes a stock adjustment's movements carry.
const QStringList& StockAdjustmentCodes();

// One line as the entry window holds it. `record` is the line's record in
// the window's list (0 for a line not yet stored).
struct StockAdjustmentLine {
    int record = 0;
    int stkrecno = 0;
    double qty = 0.0;
    double unitamt = 0.0;
    double netamt = 0.0;
    bool isincqty = false;
    bool isdecqty = false;
    bool iswriteoff = false;
    QDate expdate{};  // empty: no expiry
};

// The header. `record` is 0 while the adjustment is new.
struct StockAdjustmentHeader {
    int record = 0;
    QDate date{};
    QString tranno{};
    QString addref{};
    QString desc{};
    double amt = 0.0;
    bool locked = false;
    bool printed = false;
    QString remarks{};
    int batchrecno = 0;
};

// The transaction type of a line's movement: STADJINCQTY, STADJDECQTY,
// STADJWOFF by its flags in that order, STADJ when none is set.
QString StockAdjustmentLineCode(const StockAdjustmentLine& Line);
// A line's total: unit price times quantity to the cent for an increase,
// 0.00 otherwise.
double StockAdjustmentLineTotal(bool IsIncrease, double Qty, double UnitAmt);

// The duplicate-number rule: the message when another adjustment than
// OwnRecord is numbered TranNo, else empty.
QString CheckStockAdjustmentNumber(const QString& TranNo, int OwnRecord);

// The stock movements Lines would post dated Date, before any closing drops
// one: what a save of them adds.
QVector<StockMovement> StockAdjustmentLineMoves(const QDate& Date, const QVector<StockAdjustmentLine>& Lines);
// The stock movements the stored adjustment posts, before any closing drops
// one: what a change, cancellation or deletion of it takes back. None for
// a cancelled adjustment or one that is gone.
QVector<StockMovement> StoredStockAdjustmentMoves(int Record);

// The date rules of a stock adjustment whose lines are Lines, first failing
// rule's message (dates as dd/mm/yyyy), else empty: within the preferences'
// allowed entry dates; not before the current fiscal year unless changes to
// earlier years are allowed; not in a closed period (CheckSourceClosedPeriod:
// a period a stock consolidation took in is shut when a line moves stock,
// the recorded year-end closings decide otherwise); within the batch's
// dates while batch processing is on; after the GST lock date while the
// lock is on. Without lines nothing moves stock yet.
QString CheckStockAdjustmentDate(const QDate& Date, const QVector<StockAdjustmentLine>& Lines = {});

struct StockAdjustmentSaveResult {
    bool saved = false;
    int record = 0;           // the document's record
    QString tranno{};         // the number it was saved under
    bool numberAssigned = false;
    bool duplicateNumber = false;  // refused: the typed number was taken meanwhile
    QString error{};          // the engine's message on failure
    // What stopped the save (a lock, another workstation's maintenance, an
    // engine failure, logged to the diagnostics), as a window says it.
    SaveResult failure{};
    // Saved, but the commit is not yet safe on the disk: the engine's note.
    QString notDurable{};
    // Refused: another workstation changed a field changed here too, or the
    // lines, or deleted the adjustment, since the window read it (error
    // holds the engine's words).
    bool changed = false;
};

// The adjustment as the window read it when it opened it for a change: its
// row and its lines' rows (stokadj2, in the order of their record).
struct StockAdjustmentAsRead {
    QVariantMap row;
    QVector<QVariantMap> lines;
};
StockAdjustmentAsRead ReadStockAdjustmentAsRead(int Record);

// Writes the adjustment in one transaction on "MyData": a number drawn
// under the key "SA" when adding without one (skipping numbers in use), the
// header inserted or updated (cancelled False, userrecno the current user),
// the user-log row (Module, "ADD" or "CHANGE", the number), the earlier
// movements of all four codes taken back and deleted, the lines replaced,
// one movement per line, and the stock costs marked stale. A typed number
// is checked again inside the transaction. A date in a closed period (the
// new one with the lines given, and for a change the one stored with the
// movements stored) refuses the save before a number is drawn, with
// CheckSourceClosedPeriod's message (failure Refused). On any failure
// nothing stays
// (the counter, the log, the quantities on hand) and the result says why.
// A change with AsRead writes only the header fields that differ from the
// row as read, held against it (the saving user always), and the user's
// lines only while the stored lines are still those read; lines the user
// left as read are kept as stored, another workstation's changes with them.
// The movements are posted from the header and lines as stored.
StockAdjustmentSaveResult SaveStockAdjustment(const StockAdjustmentHeader& Header,
                                              const QVector<StockAdjustmentLine>& Lines, bool Adding,
                                              const QString& Module, const StockAdjustmentAsRead* AsRead = nullptr);

// Takes back the stock movements of one adjustment under all four codes:
// deleted (Delete) or kept with quantity and amounts zero. Engine errors
// reach the caller, whose transaction rolls back.
void ReverseStockAdjustmentMovements(int TranRecNo, bool Delete);
