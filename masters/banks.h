#pragma once
// Bank accounts for cheque writing (`cwbank`) and their allocated cheque
// numbers (`cwchq`). The bank form edits the numbers in a list held in
// memory; the save writes the bank and the list together in one
// transaction, keeping the used flag and cheque-log link of numbers already
// stored.

#include <QString>
#include <QVariantMap>
#include <QVector>

struct ChequeNumber {
    QString chequeno;  // six digits
    bool used = false;
    int cwlogrecno = 0;
};

// A user-log row held back until the bank is saved.
struct PendingLog {
    QString module;
    QString action;
    QString remarks;
};

struct BankData {
    int record = 0;  // 0 while adding
    QString glcode;
    QString chqprefix = QStringLiteral("MBB");
    QString chqformat = QStringLiteral("BANK2");
    int word1width = 70;
    QString bankname = QStringLiteral("Bank Name");
    int payee1width = 50;
    QString bankaddress = QStringLiteral("Malaysia");
    QString bankacno = QStringLiteral("1-2345678-90");
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// The GL code of a bank: blank, not in the chart, a debtors', creditors' or
// asset control code, or the account of another bank are refused. GlRecNo and
// GlName receive the account's record and name.
QString CheckBankGlCode(const QString& Code, int BankRecord, int* GlRecNo = nullptr, QString* GlName = nullptr);
// A code chosen in the lookup: asset, debtors' and creditors' control codes are refused.
QString CheckChosenBankGlCode(const QString& Code);
QString CheckBankFieldText(const QString& Text);
QString CheckChequeFormatText(const QString& Text);
// Digits, with dashes and blanks between them.
QString CheckBankAccountNoText(const QString& Text);

// Allocation range fields: six digits, not 000000.
QString CheckChequeNumberText(const QString& Text);
// Adds every number from Start to End not yet in the list (kept in order);
// returns how many were added.
int AllocateChequeNumbers(QVector<ChequeNumber>& List, const QString& Start, const QString& End);
// "n cheque number(s) added".
QString ChequesAddedMessage(int Count);
// Removes the numbers from Start to End (six-digit texts compared); the count removed.
int DeleteChequeRange(QVector<ChequeNumber>& List, const QString& Start, const QString& End);

// The bank's row and its cheque numbers as stored.
BankData ReadBank(int Record);
QVector<ChequeNumber> ReadChequeNumbers(int BankRecord);

// The bank and its cheque numbers as the window read them, to save a change
// against.
struct BankAsRead {
    QVariantMap row;
    QVector<ChequeNumber> cheques;
};

// Writes the bank, its user-log row, the held-back log rows and its cheque
// numbers in one transaction: numbers no longer in the list are deleted,
// new ones inserted, stored ones left as they are. A change with AsRead
// writes only the fields that differ from the row as read, held against it
// (another workstation's change to the same field, or the bank deleted
// meanwhile, is db::Error 8708), and deletes only the numbers the user took
// out of the list as read, so numbers another workstation added stay.
// Returns the bank's record. std::runtime_error when a check fails,
// db::Error when a write fails; nothing is written then.
int SaveBank(BankData& Data, const QVector<ChequeNumber>& List, const QVector<PendingLog>& Logs = {},
             const BankAsRead* AsRead = nullptr);

// "This bank account cannot be deleted currently because it is being used" or empty.
QString BankDeleteRefusal(int Record);
void DeleteBank(int Record);
