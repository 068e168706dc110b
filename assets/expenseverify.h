#pragma once
// Verification and approval of expense claim lines: the list of lines a
// user may still act on, its filter, and the setting and revoking of one
// line, of all listed lines or of none.

#include <QDate>
#include <QString>
#include <QVector>

enum class ExVerifyMode { Verify, Approve };

struct ExVerifyRow {
    int record = 0;  // exclaim2.record
    QString tranno;
    QDate trandate;
    QString desc;
    double amt = 0.0;
    int verifiedrecno = 0;
    QDate verifieddate;
    int approvedrecno = 0;
    QDate approveddate;
    QString ename;
    QString glname;
    bool verified() const { return verifiedrecno > 0; }
    bool approved() const { return approvedrecno > 0; }
};

// Lines of claims neither locked nor posted that are not yet verified, or
// verified by the user, or not yet approved, or approved by the user; by
// claim number and line date.
QVector<ExVerifyRow> ExVerifyList(int UserRecNo);

struct ExVerifyFilter {
    bool byName = false;
    QString name;  // names beginning with it, compared literally
    bool byGlname = false;
    QString glname;
    bool byDate = false;
    QDate start, end;
    bool byStatus = false;
    bool verified = false, approved = false;
};
// The positions in Rows of the rows the filter keeps.
QVector<int> FilterExVerify(const QVector<ExVerifyRow>& Rows, const ExVerifyFilter& Filter);

// The approve code in the current user's rights.
bool ExApproverFlag(ExVerifyMode Mode);

// What acting on one line asks first. Refusal: the warning that stops it;
// question: the confirmation to ask ("" asks nothing); withVerify: whether
// the change, once confirmed, also makes the user the verifier.
struct ExVerifyStep {
    QString refusal;
    QString question;
    bool withVerify = false;
};
ExVerifyStep ExVerifyOneStep(ExVerifyMode Mode, const ExVerifyRow& Row, bool Approver);

// Toggles one line in the mode (WithVerify: the user becomes its verifier
// too) in Row and in `exclaim2`, with its user-log row (module Caption,
// remarks the claim number).
void ExVerifyOne(ExVerifyMode Mode, ExVerifyRow& Row, bool WithVerify, int UserRecNo, const QDate& Today,
                 const QString& Caption);
// Sets (All) or revokes every line at the given positions, in one
// transaction with its user-log row.
void ExVerifyAll(ExVerifyMode Mode, QVector<ExVerifyRow>& Rows, const QVector<int>& Positions, bool Set, bool Approver,
                 int UserRecNo, const QDate& Today, const QString& Caption);
