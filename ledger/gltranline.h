#pragma once
// The entry of a GL transaction's lines: the values the entry form and its
// line form share, the amounts proposed for the next line, the tax-code and
// GST adjustment-type rules of a line, and the contra lines of the
// Corresponding and Multi-Journal entry methods.

#include "ledger/gltransactions.h"

#include <QList>
#include <QString>

#include <optional>

// Shared by the entry form and the line form while a transaction is open.
extern QString GLEntryMethod;    // "N" Normal, "C" Corresponding, "M" Multi-Journal
extern QString DefaultGLCode;    // the account of the automatic lines
extern QString DefaultGLName;
extern int DefaultGLRecNo;
extern int LastLineGLRecNo;      // account of the last line added (when not the default)
extern double GLTranDifference;  // the transaction's difference (debits - credits)

// The GST adjustment type of a line: at most one flag of GSTFlagNames().
enum class GSTType { Normal, BadDebtRelief, RepayToCreditor, OtherInput, BadDebtRecovered, PurchaseOver6Months,
                     OtherOutput, DepositForSupply, ImportedGoods, CapitalGoods, NonTrade, SixMonths };
// The flag of a type ("bdrlf", ...); empty for Normal.
QString GSTTypeFlag(GSTType Type);
GSTType GSTTypeOf(const GLTranLine& Line);
void SetGSTType(GLTranLine& Line, GSTType Type);

struct Proposal {
    double debit = 0.0;
    double credit = 0.0;
};
// More debits propose a credit of the difference, more credits a debit.
Proposal ProposeBalancingAmounts(double Difference);

// What a line adds to the difference: debit + GST of a debit > 0, less
// credit and the GST of a credit > 0.
double LineDifference(const GLTranLine& Line);

// "AJS" and "AJP": "_" + code + "_" within "_AJS_AJP_" (on leaving the
// box and on Save alike, so that "AJ", "S" or "P_A" are ordinary codes).
bool IsAdjustmentTaxCode(const QString& Code);

// The tax-code box's rule for the line's GST amount; empty when it passes.
QString CheckLineTaxCode(const QString& Code, double Gst);
// The GST of a line on an ordinary tax code: the code's rate on the line's
// debit (or credit), rounded to cents; 0.00 for a code of rate 0. None for a
// blank, unknown or adjustment code, whose amount only the user knows.
std::optional<double> LineGstAtRate(const QString& Code, double Debit, double Credit);

// The record of the tax code; 0 when blank or unknown.
int TaxCodeRecord(const QString& Code);

// The adjustment-type rules of Save, in order; empty when the line may be
// saved.
QString CheckAdjustmentType(const QString& Code, GSTType Type, double Debit, double Credit, double Gst);

// The line list while lines are being added: proposals from the running
// difference, new temporary line numbers (counting down from Settings slot
// 35), the contra line of each saved line under Corresponding and the one
// contra line at the close under Multi-Journal.
class GLLineEntry {
public:
    GLLineEntry(QList<GLTranLine>& Lines, double Difference, const QString& Description);

    double difference() const { return difference_; }
    Proposal proposal() const { return ProposeBalancingAmounts(difference_); }
    // A new line: the remembered account and description, the proposed
    // amounts (0 and 0 under Multi-Journal).
    GLTranLine newLine(int GlRecNo) const;
    // Saves a new line (temporary number, asset link as given); under
    // Corresponding appends its contra line. False when the list is full
    // afterwards (the adding ends).
    bool add(GLTranLine Line);
    // Saves a changed line over the one at Index; its asset link stays
    // unless the line sets another.
    void change(int Index, const GLTranLine& Line);
    // Closing while adding: under Multi-Journal one contra line balancing
    // the lines added.
    void close();

private:
    GLTranLine contra() const;

    QList<GLTranLine>& lines_;
    double difference_;
    QString description_;
};

// The lines of the transaction open in the entry form, which its line form
// edits: the list, the line current in the form's grid (-1 for none) and
// the header's description and type. Null while no entry form is open.
struct GLTranLinesInEdit {
    QList<GLTranLine>* lines = nullptr;
    int current = -1;
    QString headerDesc;
    QString trantype;
};
extern GLTranLinesInEdit* OpenGLTranLines;
