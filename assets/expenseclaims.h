#pragma once
// Expense claims (`exclaim`) and their lines (`exclaim2`): the checks of the
// claim and line forms, the limit check of a line and the save of a claim
// with its lines.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>

struct ExClaimLine {
    int record = 0;  // 0 for a line not saved yet
    int glrecno = 0;
    QDate trandate;
    QString desc = QStringLiteral("*Change Me*");
    double amt = 1.0;
    double taxamt = 0.0;
    int taxrecno = -1;
    int verifiedrecno = 0;
    QDate verifieddate;
    int approvedrecno = 0;
    QDate approveddate;
    int epvrecno = 0;
};

struct ExClaimData {
    int record = 0;  // 0 while adding
    QString empcode;
    QString tranno;  // blank while adding: a number is drawn at save
    QDate trandate;
    QString sdesc = QStringLiteral("*Change Me*");
    QString remarks;
    bool locked = false;
    bool posted = false;
    QString payglcode;
    QString paytype = QStringLiteral("PV");
    QVector<ExClaimLine> lines;  // the working copy
    // After a save: empty, or the engine's note that the claim is stored but
    // not yet safe on the disk.
    QString notDurable;
};

// Claim form checks; each gives the first failing rule's message or "".
QString CheckExClaimEmployee(const QString& EmpCode);
QString CheckExClaimNumber(const QString& TranNo, bool Adding);
QString CheckExClaimPair(const QString& EmpCode, const QString& TranNo, int Record);
QString CheckExClaimDate(const QDate& Date);
QString CheckExClaimDesc(const QString& Desc);
QString CheckExClaimPayCode(const QString& PayCode);

// Line form checks, in the employee's limits.
QString CheckExLineCode(int EmpRecNo, const QString& GlCode);
QString CheckExLineDate(int EmpRecNo, int GlRecNo, const QDate& Date);
QString CheckExLineDesc(const QString& Desc);
// Amount + every saved line of the employee on the code - Previous (the
// line's amount before this change, 0 for a new line) within the limit.
QString CheckExLineAmount(int EmpRecNo, int GlRecNo, double Amt, double Previous);
QString CheckExLineTaxAmount(double TaxAmt);
QString CheckExLineTaxCode(const QString& TaxCode);

// The message a window shows when a save fails.
QString ExClaimSaveFailedText();

// Saves the claim and its lines in one transaction (numbers drawn inside
// it): lines that stay keep their records, new lines are inserted, removed
// ones deleted; `amt` of each line is rounded to cents and the header's
// `amt` is their sum. Returns true when a number was drawn (Data.tranno
// holds it). std::runtime_error with the refusal or the first failing check;
// db::Error when a write fails (nothing is then written).
// A change with AsRead writes only the header fields that differ from the
// row as read, and of the lines only the fields the user changed, each held
// against the line as read; a line the user removed is deleted only while it
// is as read, and lines another workstation added meanwhile stay. A field
// changed by both, or the claim or a kept line deleted meanwhile, is
// db::Error 8708.
struct ExClaimAsRead {
    QVariantMap row;             // exclaim
    QVector<QVariantMap> lines;  // its exclaim2 rows
};
ExClaimAsRead ReadExClaimAsRead(int Record);
bool SaveExClaim(ExClaimData& Data, const QString& Caption, const ExClaimAsRead* AsRead = nullptr);
