#pragma once
// Cheque writing: the payments of a bank account waiting for a cheque
// (credit lines of GL transactions marked for cheque printing, and manual
// rows), the texts printed on a cheque, and the record of each written
// cheque (`gltran.addref`, the `cwlog` row, `cwchq.used`).

#include "platform/sys/progress.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

struct ChequeBank {
    int record = -1;  // cwbank
    int glrecno = -1;
    QString bankname{};
    QString bankaddress{};
    QString bankacno{};
    QString chqprefix{};
    QString chqformat{};
    int payee1width = 0;
    int word1width = 0;
};

struct ChequeRow {
    QString batchid{};
    int record = 0;  // gltran; 0 on manual rows
    QDate trandate{};
    QString tranno{};
    QString desc{};
    QString addref{};
    int glrecno = 0;
    double credit = 0.0;
    QString payee{};
    bool printchq = false;
    QString amtinwords1{};
    QString amtinwords2{};
    bool manual = false;
    QString payee1{};
    QString payee2{};
    QDate chqdate{};
    int batchrecno = 0;
    int cwbankrecno = -1;

    bool pending() const { return printchq && addref.isEmpty(); }
};

// The cheque bank of a GL code; record -1 with Error "Field cannot be blank"
// or "Bank account is not valid for cheque printing".
ChequeBank FindChequeBank(const QString& GlCode, QString* Error = nullptr);

// The lowest unused cheque number of the bank not below From ("" for any).
QString LowestUnusedCheque(int BankRecord, const QString& From = QString());

// The balance of the bank's GL account.
double ChequeBankBalance(int GlRecNo);

// "chq" + chqformat + ".rtm"
QString ChequeTemplateName(const ChequeBank& Bank);

// One row per credit line on the bank's GL account of a transaction marked
// for cheque printing and not yet written; a blank payee takes the party of
// the transaction's first invoice application.
QList<ChequeRow> LoadChequeList(int GlRecNo);

// The new bank's list with the unwritten rows of the old one carried over:
// every manual row (for the new bank), and the ticks of transaction rows
// listed for both (matched by batch ID and number).
QList<ChequeRow> CarryOverCheques(const QList<ChequeRow>& Old, QList<ChequeRow> New, int NewBankRecord);

// A manual row: today's program date, "Some Payee", 1.00, ticked.
ChequeRow AppendManualCheque(int BankRecord);

struct ChequeTotals {
    int count = 0;  // ticked and not yet written
    int rows = 0;
    double toPay = 0.0;  // ticked manual rows only
    double difference = 0.0;
    bool shortfall = false;  // shown yellow

    QString countText() const { return QString::number(count) + QLatin1Char('/') + QString::number(rows); }
};
ChequeTotals RecalcChequeTotals(const QList<ChequeRow>& Rows, double BankBalance);

// A text cut at Width characters (inside a word when it must) and framed:
// ("", "** text **") when it fits, else ("** " + first Width, rest + " **").
std::pair<QString, QString> ChequePayeeLines(const QString& Payee, int Width);
// The same for the amount in words, the short form on the first line.
std::pair<QString, QString> ChequeWordLines(const QString& Words, int Width);
// "150324" for 15/03/2024, spaced out: "1 5 0 3 2 4".
QString ChequeDateDigits(const QDate& Date);
// The cheque number spaced out: "0 0 0 1 0 1".
QString ChequeNumberDigits(const QString& Number);
// The account number without blanks and "-", padded with "0" to 15 and
// spaced out.
QString ChequeAccountDigits(const QString& AccountNo);

// Fills the payee lines, words and cheque date of the pending rows.
// Progress is told "Processing..." and the gauge over the pending rows.
void PrepareChequeRows(QList<ChequeRow>& Rows, const ChequeBank& Bank, bool UseDate, const QDate& ChequeDate,
                       const ui::Progress& Progress = {});

// The test print: only its user-log row.
void LogScreenCheques(const QString& BankCode, const QString& NextNumber);

enum class ChequeChoice { Write, Skip, Cancel };

// How a cheque's print went: a print the user cancelled (the system's print
// dialog) is no failure, and stops the run without a message.
enum class ChequePrint { Printed, Cancelled, Failed };

struct ChequeRunResult {
    int written = 0;
    QString warning{};  // "There are no more unused cheque numbers ..."
    QString error{};
    QString notDurable{};  // a written cheque's commit not yet safe on the disk
    bool cancelled = false;  // the user cancelled a cheque's print
};

// Writes one offered cheque: prints it and records it, telling Progress
// "Writing Cheque..." and, once it is written, "Waiting To Write
// Cheque..." again. True when the cheque was written.
using ChequeWriter = std::function<bool(const ui::Progress&)>;

// Writes the pending rows in order on the bank's unused numbers from
// NextNumber on: Ask offers each row with its number and chooses (Write,
// Skip, Cancel); the window that asks writes the cheque itself through the
// writer it is handed, while it is still open, and an Ask that answers
// Write without having used it has the cheque written after. Print prints
// the row and says how it went; a cancelled print ends the run (cancelled)
// with nothing written for that cheque and no error. A written cheque's three writes go in one
// transaction after the print succeeded; any failure stops the run with
// nothing written for that cheque.
ChequeRunResult WriteCheques(
    QList<ChequeRow>& Rows, const ChequeBank& Bank, const QString& BankCode, const QString& NextNumber,
    const std::function<ChequeChoice(const ChequeRow&, const QString&, const ChequeWriter&)>& Ask,
    const std::function<ChequePrint(const ChequeRow&)>& Print);
