/*
 * Runs the generation and numbering shared by the claim kinds, taking each kind's specifics from a
 * ClaimGenerator or a ClaimAssignment. GenerateClaimDocuments works inside one transaction. It
 * optionally clears the unnumbered documents, lets the generator collect claims, then walks them
 * in party order, opening one document per party at its first written claim and closing it with
 * the rounded total. AssignClaimDocuments first screens each unassigned document's date, then
 * numbers the rest, each in a transaction of its own.
 */
#include "assets/claimgeneration.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/postingplan.h"

GenerationOutcome RefusedGeneration(const QDate& Date)
{
    GenerationOutcome out;
    out.message = CheckGeneratedDocumentDate(Date);
    // refused is true exactly when CheckGeneratedDocumentDate gave a reason. An empty reason
    // leaves a default outcome with created 0.
    out.refused = !out.message.isEmpty();
    return out;
}

GenerationOutcome GenerateClaimDocuments(ClaimGenerator& Generator, bool Clear, const QString& GlCode,
                                         const ui::Progress& Progress)
{
    const ClaimGenerator::Kind& kind = Generator.kind();
    GenerationOutcome out;
    Progress.step(S("Preparing..."));
    Progress.position(0, 100);
    db::Transaction tx(cdata::database());
    if (Clear) {
        Progress.step(S("Removing..."));
        // The unlink statement runs first, while the unnumbered heads still exist for it to
        // select. Lines are then deleted before their heads.
        cdata::execute(S(kind.unlinkSql));
        out.log << S(kind.unlinkedLog);
        cdata::execute(S(kind.deleteLinesSql));
        cdata::execute(S(kind.deleteHeadsSql));
        out.log << S(kind.clearedLog);
    }
    const int maximum = Generator.collect(Progress, out.log);
    // The credit account's record is looked up once by code and passed to every line and close
    // call.
    const int credit = cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), GlCode}}).toInt();
    Progress.step(S("Creating..."));
    Progress.position(0, maximum);
    if (kind.creatingLog) out.log << S(kind.creatingLog);
    const int count = Generator.count();
    int i = 0;
    while (i < count) {
        const int party = Generator.party(i);
        int document = 0;
        double total = 0.0;
        // The inner loop runs while party(i) stays the same, so a party's claims must be
        // consecutive; a party that reappears later in the list would get a second document.
        for (; i < count && Generator.party(i) == party; ++i) {
            if (Generator.writes(i)) {
                // The document is opened lazily at the party's first claim that writes, so a party
                // with no written claim gets no document and does not add to created.
                if (document == 0) {
                    document = Generator.open(i);
                    ++out.created;
                }
                total += Generator.line(document, i, credit);
            }
            Progress.position(i + 1, maximum);
        }
        // Line amounts are summed unrounded, and the document is closed with the total rounded to
        // 2 decimals by RoundScaled.
        if (document > 0) Generator.close(document, RoundScaled(2, total), credit);
    }
    // Each claim was linked to its document as its line was written.
    if (out.created > 0) {
        Progress.step(S("Updating..."));
        Progress.position(maximum, maximum);
    }
    CommitSave(tx);
    Progress.step(S("Completed"));
    Progress.position(maximum, maximum);
    // The noun takes an s for every count except 1: 0 gives "0 invoices created.", 1 gives "1
    // invoice created.". The kind's note goes into the message only, not the log.
    const QString done = S("Generation process completed. ") + QString::number(out.created) + S(" ") + S(kind.noun) +
                         (out.created == 1 ? QString() : S("s")) + S(" created.");
    out.log << done;
    out.message = done + S(kind.note);
    return out;
}

AssignOutcome AssignClaimDocuments(const ClaimAssignment& Assignment, const ui::Progress& Progress)
{
    AssignOutcome out;
    const db::Result todo = cdata::select(S(Assignment.unassignedSql));
    if (todo.rows.isEmpty()) {
        out.message = S(Assignment.noneMessage);
        return out;
    }
    // Dated where nothing may be posted, a document would be numbered into
    // a closed year or a locked period, or numbered and never posted (a year
    // brought forward): it is left as it is, and said so.
    QVector<int> records;
    QStringList left;
    for (int r = 0; r < todo.rows.size(); ++r) {
        const QDate date = todo.value(r, S("docdate")).toDate();
        // A blank date is the validation's to find, not a shut period.
        const int record = todo.value(r, S("record")).toInt();
        QString why = date.isValid() ? CheckGeneratedDocumentDate(date) : QString();
        // The kind's own shut test runs only after the generated-document check passes, so the
        // reason listed is the first one found.
        if (why.isEmpty() && date.isValid() && Assignment.shut) why = Assignment.shut(record, date);
        if (why.isEmpty()) {
            records << record;
            continue;
        }
        // Each left document is listed as party, date, amount and reason, e.g. "party, date,
        // 1,234.50: reason".
        left << todo.value(r, S("party")).toString().trimmed() + S(", ") + DateToStr(date) + S(", ") +
                    FormatFloat(S("#,0.00;-#,0.00"), todo.value(r, S("amt")).toDouble()) + S(": ") + why;
    }
    out.left = int(left.size());
    const auto withLeft = [&](QString Message) {
        if (left.isEmpty()) return Message;
        // Appends the count and the list, e.g. "\n2 warranty claim invoices left unassigned:\n"
        // followed by one line per document.
        return Message + S("\n") + QString::number(left.size()) + S(" ") + S(Assignment.documentNoun) +
               (left.size() == 1 ? QString() : S("s")) + S(" left unassigned:\n") + left.join(QLatin1Char('\n'));
    };
    if (records.isEmpty()) {
        // When every document was left, nothing is numbered and the message reads e.g. "No
        // warranty claim invoice numbers assigned", followed by the list.
        out.message = withLeft(S("No ") + S(Assignment.numberNoun) + S("s assigned"));
        return out;
    }
    // check runs after the screening and before any numbering. When it returns false, the outcome
    // keeps its message and the left count, and nothing is numbered.
    if (Assignment.check && !Assignment.check(out)) return out;
    const int count = int(records.size());
    Progress.step(S("Assigning..."));
    Progress.position(0, count);
    for (const int record : records) {
        // Each document gets its own transaction, so a failure in a later one leaves the earlier
        // numbers committed.
        db::Transaction tx(cdata::database());
        Assignment.assign(record);
        const QString note = CommitSave(tx);
        // Only the last non-empty commit note is kept, and that document still counts as assigned.
        if (!note.isEmpty()) out.notDurable = note;
        ++out.assigned;
        Progress.position(out.assigned, count);
    }
    Progress.step(S("Completed"));
    Progress.position(count, count);
    out.message = withLeft(QString::number(out.assigned) + S(" ") + S(Assignment.numberNoun) +
                           (out.assigned == 1 ? QString() : S("s")) + S(" assigned successfully"));
    return out;
}
