#pragma once
// Saving a sales or purchase document: its number, header, lines and every
// posting (party ledger, stock movements, general ledger) in one write
// transaction on the company data. A failure leaves the company data as it
// was, the number counter included.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"
#include "platform/sys/progress.h"
#include "services/saveoutcome.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

struct DocumentSaveRequest {
    DocKind kind = DocKind::SalesInvoice;
    bool adding = true;
    bool itemsToInvoice = false;
    DocHeader header;         // `record` is the document's while changing
    QVector<DocLine> lines;   // in list order
    QString partyCode;        // the typed party code; its record is looked up
    QString partyName;        // `arpname`, the short description of the postings
    bool do4supp = false;     // "D/O For Future Supply"
    bool cashSale = false;    // "CASH SALE" / "CASH PURCHASE"
    QString linkNumber;       // the typed quotation (debtors' invoices) or PO number (creditors' invoices)
    QString signingUser;      // "<Manual>" or a user's `realname`
    double shownRounding = 0; // the rounding adjustment as shown
    DocTotals totals;         // RecalcTotals of the form
    QString module;           // the form's caption, for the user log
    // A change is held against the document as the window read it: the
    // header row (field name to value, as the list gave it) and the lines.
    // Only the header fields that differ from it are written; the lines are
    // written when they differ from those read, and only while the stored
    // lines are still those read. Lines left alone here keep what another
    // workstation stored meanwhile. Empty: every field and the lines written.
    QVariantMap headerAsRead;
    QVector<DocLine> linesAsRead;
};

struct DocumentSaveResult {
    enum Outcome {
        Saved,
        Refused,  // a check said no; nothing written
        Failed,   // the engine failed; everything rolled back
    };
    Outcome outcome = Failed;
    QString message;          // the warning or error to show; for Saved the
                              // information about a number assigned, if any
    SaveOutcome ending = SaveOutcome::Failed;  // of a Failed save: another workstation's
                                               // lock (message: the lock's), the
                                               // folder under maintenance, or a failure
    int record = 0;           // the saved document
    QString number;           // the number it was saved under
    bool numberAssigned = false;
};

// The checks made before anything is written: at least one line, a
// debtors' or creditors' invoice or a consignment not below 0, and a
// consignment holding each item on one line ("Duplicate stock code found").
QString CheckDocumentBeforeSave(const DocumentSaveRequest& Request);

// Saves the document. A date in a closed period refuses the save with that
// rule's message inside its transaction, before a number is drawn: nothing
// is written. Judged are the new date, by the lines the save stores, and
// for a change the date stored, by the stored lines (CheckSourceClosedPeriod:
// lines that move stock are shut out also up to the latest stock
// consolidation); not for quotations and purchase orders.
// On success Request.header gets its record and number;
// on failure the header keeps the number as it was typed (a number drawn
// during the failed save is given back), so that a retry draws again.
// Writes Settings slots 0 (the record) and 47 (True) on success.
// Progress is told each step ("Saving Header Data...", "Posting Body
// Data...", ...) and, over the body postings, how many lines are posted.
DocumentSaveResult SaveDocument(DocumentSaveRequest& Request, const ui::Progress& Progress = {});

// The message of a failed save.
QString DocumentSaveFailedMessage();
