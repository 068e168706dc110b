#pragma once
// Consignment documents: debtors' consignment sales and returns (drawing on
// the lines of consignment deliveries, `consign` / `consign2`), creditors'
// consignment receipts, and creditors' consignment sales and returns
// (drawing on the receipt lines, `csncrct` / `csncrct2`). A delivery or
// receipt line keeps `qty`, `qtysold` and `qtyretn`; its open balance is
// qty - qtysold - qtyretn. Here: the kinds, the document save with its
// quantity check, the manager's delete, cancel, lock and validation, Get All
// and the checks of one line. Every write runs in one transaction on the
// calling thread's connection; engine errors reach the caller after the
// rollback.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <stdexcept>

enum class CsnKind { DebtorSale, DebtorReturn, CreditorReceipt, CreditorSale, CreditorReturn };

struct CsnKindInfo {
    CsnKind kind;
    int managerTag;
    QString caption;       // the manager's window caption
    QString header, lines;  // tables
    bool debtor;           // party from ardata (else apdata)
    QString numberKey;     // document number key; empty: typed (receipts) or none
    QString stockType;     // stock movement type posted by the save; empty: none
    QString prefDateField;  // the preference holding the manager's filter date
    QString docWord;       // "Sales", "Receipts" or "Returns"
    QString modeWord;      // the print dialog's mode word
    // Module codes: add, change, display, cancel, delete, lock, list, print,
    // generate/assign (0 where the kind has no such button).
    int add, change, display, cancel, remove, lock, list, print, extra;
    // Codes of the line form: add, change, display, delete.
    int lineAdd, lineChange, lineDisplay, lineDelete;
    QString partyWord() const { return debtor ? QStringLiteral("debtor") : QStringLiteral("creditor"); }
    // The table holding the consignments the lines draw on.
    QString consignHeader() const { return debtor ? QStringLiteral("consign") : QStringLiteral("csncrct"); }
    QString consignLines() const { return debtor ? QStringLiteral("consign2") : QStringLiteral("csncrct2"); }
    QString consignNumberField() const { return debtor ? QStringLiteral("invno") : QStringLiteral("tranno"); }
    bool isReturn() const { return kind == CsnKind::DebtorReturn || kind == CsnKind::CreditorReturn; }
};

const CsnKindInfo& CsnKindInfoOf(CsnKind Kind);
// The kind of a manager, document or line module code; nullopt for others.
std::optional<CsnKind> CsnKindOfTag(int Tag);

// One working line of a consignment document.
struct CsnLine {
    qint64 record = 0;
    int stkrecno = 0;
    QString code;      // stock code (shown)
    QString maindesc;
    QString adddesc;
    double qty = 1.0;
    double unitp = 0.0;
    double grossamt = 0.0;
    double discamt = 0.0;
    double discprct = 0.0;
    double cdiscamt = 0.0;
    int taxrecno = 0;
    double taxamt = 0.0;
    double total = 0.0;
    QString remarks;
    int glrecno = 0;
    int cntryrecno = 0;
    int currecno = 0;
    double fxamtexgst = 0.0;
    double fxamtgst = 0.0;
    int csnrecno = 0;  // the delivery or receipt header
    QString csnno;     // its number (shown)
    QString invno;     // creditors' sales: the invoice
    int invrecno = 0;
    QString valerror;
};

struct CsnHeader {
    qint64 record = 0;  // negative while new
    int arprecno = 0;
    QString arpcode;
    QString arpname;
    QDate date;
    QString tranno;
    QString remarks;
    QString invno;
    int invrecno = 0;
    bool locked = false;
    bool cancelled = false;
    bool printed = false;
    QString valerror;
};

// The stored document and its lines (with stock codes and consignment numbers).
CsnHeader ReadCsnHeader(CsnKind Kind, qint64 Record);
QVector<CsnLine> ReadCsnLines(CsnKind Kind, qint64 Record);

// Sale lines carry no discount: gross = qty x unit price to the cent, tax =
// the rate of the line's tax code on the gross to the cent, total = both.
void ComputeCsnSaleLineAmounts(CsnLine& Line, double TaxRate);
double TaxRateOf(int TaxRecNo);

// Checks each consignment line drawn on against its balance: the lines of
// one consignment, stock and description are taken together; a locked
// consignment, or a quantity beyond what other documents left open, puts
// its message into `valerror` of those lines. Returns the count of failing
// groups. Receipts are not checked.
int CheckConsignmentQuantities(CsnKind Kind, qint64 HeaderRecord, QVector<CsnLine>& Lines);

// The refusal of a save before anything is written, or empty.
QString CsnSaveRefusal(int LineCount, int ErrorCount);

// The date field's check: within the preferences' allowed entry dates, and,
// for the kinds that move stock (returns and receipts), not in a closed
// period (CheckClosedPeriod, by the recorded year-end closings).
QString CheckCsnDate(CsnKind Kind, const QDate& Date);

struct CsnSaveResult {
    qint64 record = 0;
    QString number;
    bool numberAssigned = false;
    // Saved, but the commit is not yet safe on the disk: the engine's note.
    QString notDurable;
};
// Writes the document in one transaction: a changed return or receipt's
// stock movements taken back, the number drawn for a new sale or return
// (replacing a typed one), the user-log row, the header and lines, the
// stock movements of returns and receipts, and the sold or returned
// quantities and in-use marks of every delivery or receipt the document
// named before or names now (a changed receipt's lines, written again,
// carry again what the sales and returns drawing on them booked). A typed
// number used by another document of the kind is refused ("Duplicate
// transaction number found") with std::runtime_error; a return or receipt
// dated in a closed period (the new date, and for a change the one stored)
// is refused with CheckCsnDate's message (SaveRefusal) before a number is
// drawn; lines that repeat a stock (MarkDuplicateCsnLines) with its
// message (SaveRefusal) before anything else; a change of what an invoiced
// debtors' sale or a numbered creditors' sale sold is refused with
// CsnSoldLinesRefusal; such a sale changed in its other fields keeps its
// stored lines (an invoice's lines name them); engine errors are db::Error.
// Nothing is written then.
// Progress is told each step: "Removing Previous Data..." (a changed return
// or receipt), "Saving Header...", "Saving Details...", "Updating
// Consignment Quantities..." (all kinds but receipts).
// A change of what a consignment sale sold (its party, or its lines' items,
// deliveries or receipts and quantities; a debtors' sale's number too, which
// its invoice's stock movements carry) while another document stands on
// it: an invoice made from a debtors' sale, or the numbering of a
// creditors' sale. Nothing is written.
class CsnSoldLinesRefusal : public std::runtime_error {
public:
    explicit CsnSoldLinesRefusal(const QString& Why) : std::runtime_error(Why.toStdString()), why(Why) {}
    QString why;
};

CsnSaveResult SaveConsignmentDocument(CsnKind Kind, const CsnHeader& Header, const QVector<CsnLine>& Lines, bool Adding,
                                      const ui::Progress& Progress = {});

// The number field's check: blank (valid for a new document drawn at save,
// but not for receipts), or used by another header of the kind.
QString CheckCsnNumber(CsnKind Kind, const QString& Number, qint64 Record, bool Adding);

// Get All: appends every open line of the party's unlocked deliveries or
// receipts, one per stock and description not yet in Lines, with its open
// balance as quantity (and, for debtors, its amounts): what the save's
// quantity check lets the document HeaderRecord draw, the item's lines of
// one delivery or receipt together. Returns the count added.
int AddAllOpenConsignmentLines(CsnKind Kind, int ArpRecNo, qint64 HeaderRecord, QVector<CsnLine>& Lines);
QString GetAllMessage(CsnKind Kind, int Added);

// The consignment line of a stock in the party's delivery or receipt
// numbered CsnNo (empty when there is none).
std::optional<CsnLine> FindConsignmentLine(CsnKind Kind, int ArpRecNo, int StkRecNo, const QString& CsnNo);
// The record of any delivery or receipt numbered CsnNo; 0 when none.
int ConsignmentRecordOfNumber(CsnKind Kind, const QString& CsnNo);
// Copies the consignment line into the working line (its description,
// delivery or receipt, and for debtors' sales its price, tax and GL code,
// with the amounts recomputed).
void CopyConsignmentLine(CsnKind Kind, const CsnLine& From, CsnLine& To);

// The manager's operations on one document.
enum class CsnAction { Delete, Cancel, Uncancel };
QString CsnActionWord(CsnAction Action);  // "deleted", "cancelled", "un-cancelled"
// The first refusal of the action on the document, or empty. A return or
// receipt dated in a closed period may not be deleted ("Deletions not
// allowed for transactions with dates earlier than " + the first day left
// open), cancelled or un-cancelled ("Cancellation status changes not
// allowed ..."). A receipt that sales or returns draw on, and a debtors'
// sale that is invoiced, may be neither deleted nor cancelled ("This
// transaction cannot be deleted because it being used"): the invoice's
// cancellation frees the sale.
QString CsnActionRefusal(CsnKind Kind, const CsnHeader& Header, CsnAction Action);
// The refusal of a lock or unlock: a return or receipt in a closed period
// ("Lock status changes not allowed ..."); empty otherwise.
QString CsnLockRefusal(CsnKind Kind, const CsnHeader& Header);
// The refusal of Change: a cancelled or locked document, or a return or
// receipt in a closed period ("Changes not allowed ..."); empty otherwise.
QString CsnChangeRefusal(CsnKind Kind, const CsnHeader& Header);
// The confirmation question.
QString CsnActionQuestion(CsnKind Kind, const CsnHeader& Header, CsnAction Action);
// Deletes, cancels or uncancels the document in one transaction; Scratch
// names the table that collects the deliveries it named. The closed period
// and an invoiced sale are judged again on the stored row: refused with
// CsnActionRefusal's words (SaveRefusal), nothing written.
void ApplyCsnAction(CsnKind Kind, qint64 Record, CsnAction Action, const QString& Scratch);
// Locks or unlocks the document (with its user-log row); refused as
// CsnLockRefusal refuses the stored row (SaveRefusal).
void ToggleCsnLock(CsnKind Kind, qint64 Record);

// Validates the listed documents (those dated on or after From, in the
// order given); returns the number of failing documents and lines.
// Progress is told "Preparing..." while the old messages are cleared,
// "Validating..." with the gauge moving from 1 to the number of documents
// as each is checked, then "Completed" with the gauge at its maximum. The
// findings are written in one transaction (joining the caller's when one is
// open): an engine failure reaches the caller (without "Completed") and
// leaves every finding as it was.
int ValidateConsignments(CsnKind Kind, const QDate& From, const QVector<qint64>& Records,
                         const ui::Progress& Progress = {});
QString CsnValidationMessage(int Errors);

// `inuse` of a delivery from the sale and return lines that name it.
void RecomputeDeliveryInUse(int ConsignRecNo);

// A stock item as the line form shows it; record 0 when there is none.
struct CsnStock {
    int record = 0;
    QString code, name, ums;
    bool iscsnc = false;
};
CsnStock FindCsnStock(const QString& Code);
CsnStock CsnStockOfRecord(int Record);
// The tax code of a tax record (empty below 1) and a GL account's code and name.
QString TaxCodeText(int TaxRecNo);
void GlCodeAndName(int GlRecNo, QString& Code, QString& Name);
// The party of a consignment document by code; record 0 when none.
struct CsnParty {
    int record = 0;
    QString code, name;
};
CsnParty FindCsnParty(CsnKind Kind, const QString& Code);
// The duplicate test of a line against the document's lines as they will
// be saved (Lines: the working lines, stored or not): another line with the
// stock and consignment gives "Duplicate stock code and consignment number
// found", or, without a consignment (WithCsn false: receipts, a line with no
// number yet), another line with the stock "Duplicate stock code found".
// OwnLine is the position of the line being changed, -1 for a new line.
QString CsnDuplicateLine(const QVector<CsnLine>& Lines, int StkRecNo, int CsnRecNo, bool WithCsn, int OwnLine);
// The same test of every line, as the save makes it before anything is
// written: each line failing it gets the message in `valerror`; returns the
// first message, empty when none fails. A receipt holds each stock once;
// sales and returns each stock once per consignment.
QString MarkDuplicateCsnLines(CsnKind Kind, QVector<CsnLine>& Lines);
