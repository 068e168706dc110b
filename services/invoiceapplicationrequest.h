#pragma once
// The invoice applications of a GL transaction as the transaction's window
// hands them to the applications window and takes them back. The request
// travels with the window request (ui::WindowRequest::context) as a pointer
// the opener owns. The debtors and creditors the applications name are
// looked up here, through statements of their own: no shared party list is
// opened or moved.

#include <QDate>
#include <QList>
#include <QString>

// One invoice application of a control-account line.
struct GLApplication {
    int gltranrecno2 = 0;  // the line it belongs to (stored or temporary number)
    int arprecno = 0;
    QString arpname;
    QString invref;
    QDate invdate;
    double invamt = 0.0;
    double amt = 0.0;  // signed: the line's debit minus credit is what the rows add up to
};

// A debtor or creditor; record 0 when none.
struct ApplicationParty {
    int record = 0;
    QString code;
    QString name;
};
// A debtor (Debtor) or creditor by its code or record.
ApplicationParty FindApplicationParty(bool Debtor, const QString& Code);
ApplicationParty ApplicationPartyOfRecord(bool Debtor, int Record);
// The side's first party by code: none when the side has no party.
ApplicationParty FirstApplicationParty(bool Debtor);

struct InvoiceApplicationRequest {
    bool debtors = true;    // the debtors' control account, else the creditors'
    bool readOnly = false;  // displaying: nothing changes, and it closes unbalanced
    int transaction = 0;    // the GL transaction's record (0 while adding)
    int line = 0;           // the line whose applications are shown and added
    double ApplyAmount = 0.0;  // the line's debit minus credit, which its applications add up to
    // Every application of the side, the line's and its neighbours'; as the
    // window closes (it closes only balanced unless read-only), the list as
    // it left it, in its order.
    QList<GLApplication> applications;
    // The party a new application typed by hand starts with (none: the
    // code starts blank).
    ApplicationParty party;
};
