#pragma once
// The claims browser's three functions (warranties, warranty claims,
// expense claims): table, caption and module codes by Tag, and the refusals,
// questions and writes of Change, Delete and Lock, Verify, Approve and Post.

#include <QDate>
#include <QString>
#include <QStringList>

enum class ClaimsMode { Warranties, WarrantyClaims, ExpenseClaims };

struct ClaimsModeInfo {
    ClaimsMode mode;
    int tag;
    QString table;
    QString caption;
    QString detailForm;
    QStringList headers;
    QStringList fields;
    int add, change, display, del, lock;
    QString dateField;    // pdate / trandate
    QString numberField;  // wno / tranno
};

// Tags 2010000, 2011000 and 2021000; any other Tag gives the expense claims.
const ClaimsModeInfo& ClaimsModeForTag(int Tag);

struct ClaimsRow {
    int record = 0;  // 0 when there is no current row
    QDate date;
    bool locked = false;
    bool posted = false;
    QString number;
};
ClaimsRow ReadClaimsRow(const ClaimsModeInfo& Mode, int Record);

// Each gives the warning that refuses the operation, or "".
QString ClaimsChangeRefusal(const ClaimsModeInfo& Mode, const ClaimsRow& Row);
QString ClaimsDeleteRefusal(const ClaimsModeInfo& Mode, const ClaimsRow& Row);
QString ClaimsLockRefusal(const ClaimsModeInfo& Mode, const ClaimsRow& Row);
QString ClaimsDeleteQuestion(const ClaimsModeInfo& Mode);
QString ClaimsLockQuestion(const ClaimsModeInfo& Mode, const ClaimsRow& Row);
// Verify (true) or Approve with nobody logged in: the refusal, else "".
QString ClaimsVerifyRefusal(bool Verify);
// Post: "There are no unposted claims which are verified and approved" when
// no line of an unposted claim is both, else "".
QString ClaimsPostRefusal();

// Deletes the row with its limits and claims (warranties) or its lines
// (expense claims) and the user-log row, in one transaction. A lock held by
// another user shows its warning, changes nothing and gives false.
bool DeleteClaimsRow(const ClaimsModeInfo& Mode, int Record);
// Inverts `locked` with its user-log row.
void ToggleClaimsLock(const ClaimsModeInfo& Mode, int Record);
