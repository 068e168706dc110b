#pragma once
// The generation both claim kinds share: warranty claim invoices and
// expense claim payments are made the same way (clear the unnumbered ones
// of an earlier run, gather and check the claims, write one document per
// party with a line per claim, link each claim to its document), in one
// transaction, so a failure writes nothing. What differs is the kind's.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

struct GenerationOutcome {
    int created = 0;
    QStringList log;  // the run's status messages
    QString message;  // the information box, or why nothing was made
    bool refused = false;  // nothing written: the date is refused
};

// A run whose documents would be dated Date is refused before anything is
// written when the entry windows refuse that date.
GenerationOutcome RefusedGeneration(const QDate& Date);

// What a claim kind brings to the generation.
class ClaimGenerator {
public:
    // The kind's fixed texts and statements.
    struct Kind {
        const char* unlinkSql;       // frees the claims of the unnumbered documents
        const char* unlinkedLog;     // ...and says so
        const char* deleteLinesSql;  // removes the unnumbered documents' lines
        const char* deleteHeadsSql;  // ...and the documents
        const char* clearedLog;
        const char* creatingLog;  // the log line as creating begins; nullptr for none
        const char* noun;         // "invoice": "N invoices created."
        const char* note;         // added to the information box only
    };

    virtual ~ClaimGenerator() = default;
    virtual const Kind& kind() const = 0;
    // Reads the claims and runs the kind's checks (with their own steps and
    // log lines); returns the gauge's maximum while creating.
    virtual int collect(const ui::Progress& Progress, QStringList& Log) = 0;
    // The claims to write from, in party order.
    virtual int count() const = 0;
    virtual int party(int Claim) const = 0;
    // Whether the claim gets a line (a document is opened for its party
    // only when one does).
    virtual bool writes(int Claim) const = 0;
    // Writes the party's document; returns its record.
    virtual int open(int Claim) = 0;
    // Writes the claim's line into Document and links the claim to it;
    // returns the line's amount.
    virtual double line(int Document, int Claim, int CreditGl) = 0;
    // The document's closing writes, with its total.
    virtual void close(int Document, double Total, int CreditGl) = 0;
};

// Runs the generation of one kind: Clear first removes the unnumbered
// documents of an earlier run; GlCode is the credit code. Steps: "Preparing...",
// "Removing..." (when clearing), the kind's own, "Creating...", "Updating..."
// (when a document was made), "Completed".
GenerationOutcome GenerateClaimDocuments(ClaimGenerator& Generator, bool Clear, const QString& GlCode,
                                         const ui::Progress& Progress);

struct AssignOutcome {
    int assigned = 0;
    int errors = 0;
    // Documents left unassigned and unposted: their date lies where nothing
    // may be posted (a closed year, a GST-locked period). The message names
    // each and why.
    int left = 0;
    QString message;  // the warning, the error box or the information box
    // The note of a number's commit that went in but could not be made safe
    // on the disk (the numbers are assigned all the same).
    QString notDurable;
};

// How a claim kind numbers its unassigned documents.
struct ClaimAssignment {
    // The records to number, in order, each with its date (`docdate`), the
    // party's name (`party`) and its amount (`amt`) to name it by.
    const char* unassignedSql;
    const char* noneMessage;   // when there are none
    const char* documentNoun;  // "warranty claim invoice": "n ... left unassigned"
    const char* numberNoun;    // "warranty claim invoice number": "n ... numbers assigned successfully"
    // Run before anything is numbered; false (its message in the outcome)
    // numbers nothing. May be unset.
    std::function<bool(AssignOutcome& Out)> check;
    // Numbers and posts one document, inside its own transaction.
    std::function<void(int Record)> assign;
    // Why the document may not be posted on its date beyond what
    // CheckGeneratedDocumentDate says (a kind that moves stock: a stock
    // consolidation); "" when it may. May be unset.
    std::function<QString(int Record, const QDate& Date)> shut;
};

// Numbers each unassigned document, each in a transaction of its own (a
// failure leaves those before it numbered). A document dated where a
// generated document may not be dated (CheckGeneratedDocumentDate: a closed
// year, a GST-locked period; then the kind's own shut) is left unnumbered
// and unposted, and the message names it with the reason. Progress is told "Assigning..." with
// the gauge per document, then "Completed".
AssignOutcome AssignClaimDocuments(const ClaimAssignment& Assignment, const ui::Progress& Progress);
