#pragma once
// Bank reconciliation: the rows of one bank account with their cleared flag
// and clearing date, the ticking rules, the save of the flags back to the
// general ledger, and the statement's figures at an end date.

#include "platform/sys/progress.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QList>
#include <QString>

enum class BankRecStatus { All, Cleared, Uncleared };

struct BankRecRow {
    qint64 record = 0;
    QDate trandate{};
    QString tranno{};
    QString addref{};
    double amt = 0.0;  // debit - credit
    double debit = 0.0;
    double credit = 0.0;
    bool cleared = false;
    QString sdesc{};
    QDate cleardate{};
    QString grpbreak = QStringLiteral("A");
    int tranrecno = 0;
    // The flags as extracted (or last saved): the save writes only rows
    // that differ from them.
    bool savedCleared = false;
    QDate savedCleardate{};

    bool changed() const { return cleared != savedCleared || cleardate != savedCleardate; }
};

// The `glac` record of the bank code, matched exactly (letter case counts);
// 0 when there is none.
int FindBankAccount(const QString& Code);

// The account's rows dated From to To, and the rows before From still not
// cleared (an opening balance, a cheque not yet presented), with the status
// restriction, ordered by date. The statement counts every uncleared row up
// to its end date, so each of them must be there to be ticked. A connected
// Progress has the gauge moved per row extracted.
QList<BankRecRow> ExtractBankRec(int GlRecNo, const QDate& From, const QDate& To, BankRecStatus Status,
                                 const ui::Progress& Progress = {});

// The check box (and Space): inverts the flag; unticking empties the date.
void TickBankRecRow(BankRecRow& Row);
// Toggle Clear: inverts the flag, the date stays.
void ToggleBankRecRow(BankRecRow& Row);
// Clear All keeps the dates; Unclear All empties them.
void ClearAllBankRec(QList<BankRecRow>& Rows);
void UnclearAllBankRec(QList<BankRecRow>& Rows);

// Writes the flags of the rows changed since extraction (or the last save)
// in one transaction; the rows then count as saved. Otherwise nothing is
// written and the outcome says why. Progress is told "Saving..." and the
// gauge per row.
SaveResult SaveBankRec(QList<BankRecRow>& Rows, const ui::Progress& Progress = {});

// The close: the remembered code and dates in `prefer` and, when anything
// changed, the user-log row ("BANKREC").
void CloseBankRec(const QString& Caption, const QString& Code, const QDate& From, const QDate& To, bool Changed);

struct BankRecItem {
    QDate trandate{};
    QString tranno{};
    QString addref{};
    double amt = 0.0;
    QString grpbreak{};
    QString sdesc{};
    bool lastrec = false;
};

struct BankRecStatement {
    double bookBalance = 0.0;  // float1
    int itemCount = 0;         // int1
    QList<BankRecItem> items;  // payments (A) first, then receipts (B)
    // The bank's own balance at the end date: the book balance less the
    // uncleared items, added in cents.
    double bankBalance = 0.0;
};

// The account's balance at the end date (every row up to it) and the items
// not cleared at that date; with none, one "NoTran" row of 0.00 in group A.
// The items are written, in their order, into this workstation's scratch
// table of Settings slot 111 (the statement report's rows) and read back
// from it. Engine errors reach the caller.
BankRecStatement BankRecStatementData(int GlRecNo, const QDate& EndDate);

// The scratch table that holds the statement's items, quoted for a statement.
QString BankRecStatementTable();
