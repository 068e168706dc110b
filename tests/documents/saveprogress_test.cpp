// The steps a document save reports while it runs, in their order, each
// reported when its work is about to be done.

#include "tests/documents/docfixture.h"

#include "platform/sys/progress.h"

namespace {

// Notes each step with the GL rows the document has at that moment, and
// each gauge position.
class ScriptedSink : public ui::ProgressSink {
public:
    // The row-count callback runs once for each step, so glAtStep holds the number of gledger rows
    // as each step is announced, before that step's own work is done.
    explicit ScriptedSink(std::function<int()> glRows) : glRows_(std::move(glRows)) {}
    // Steps and their GL counts go into two parallel lists, so steps[i] and glAtStep[i] always
    // describe the same moment.
    void step(const QString& text) override
    {
        steps << text;
        glAtStep << glRows_();
    }
    // Each gauge report is kept as "position/maximum"; a two-line document reporting its first
    // line gives "1/2".
    void position(int position, int maximum) override
    {
        gauge << QStringLiteral("%1/%2").arg(position).arg(maximum);
    }
    void logLine(const QString& line) override { logs << line; }

    QStringList steps, gauge, logs;
    QList<int> glAtStep;

private:
    std::function<int()> glRows_;
};

}  // namespace

class SaveProgress : public DocFixture {
protected:
    // The callback captures the fixture, so every step counts the ledger rows in the fixture's
    // database at the instant it is reported.
    ScriptedSink sink{[this] { return scalar("select count(*) from gledger").toInt(); }};
};

TEST_F(SaveProgress, StepsOfAChangedInvoiceFollowItsPostings)
{
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001",
                                    {line(item1, 2, 50.00, SR), line(item2, 1, 50.00, SR)});
    // This first save has no sink and only stores the invoice; turning adding off below makes the
    // same request a change, which must first reverse these postings.
    ASSERT_EQ(SaveDocument(r).outcome, DocumentSaveResult::Saved);
    r.adding = false;
    // The nine steps below include "Posting To General Ledger..." twice, once before and once
    // after the tax step.
    const DocumentSaveResult res = SaveDocument(r, sink);
    ASSERT_EQ(res.outcome, DocumentSaveResult::Saved);
    EXPECT_EQ(sink.steps, (QStringList{"Saving Header Data...", "Reversing Stock Posting...",
                                       "Reversing Subsidiary Ledger Posting...", "Posting To Subsidiary Ledger...",
                                       "Reversing GL Transaction Posting...", "Posting Body Data...",
                                       "Posting To General Ledger...", "Posting Tax Amounts...",
                                       "Posting To General Ledger..."}));
    // The earlier save's three GL rows stay until their reversal; then the
    // sales row, the tax row and the control row follow their steps.
    EXPECT_EQ(sink.glAtStep, (QList<int>{3, 3, 3, 3, 3, 0, 0, 1, 2}));
    // One gauge tick per line: two lines give "1/2" then "2/2".
    EXPECT_EQ(sink.gauge, (QStringList{"1/2", "2/2"}));
    // After the change the counts match a single save (three GL rows, one party row, two detail
    // rows), so the reversal removed the earlier postings rather than adding to them.
    EXPECT_EQ(count("gledger"), 3);
    EXPECT_EQ(count("arledger"), 1);
    EXPECT_EQ(count("salesdet"), 2);
}

TEST_F(SaveProgress, StepsOfNewDocumentsOfOtherKinds)
{
    DocumentSaveRequest invoice = request(DocKind::SalesInvoice, "D001", {line(item1, 3, 50.00, SR)});
    ASSERT_EQ(SaveDocument(invoice).outcome, DocumentSaveResult::Saved);
    // The returned line names the invoice saved above, so the credit note has a document to return
    // against.
    DocLine returned = line(item1, 1, 50.00, SR, SRET);
    returned.invno = invoice.header.invno;

    struct Case {
        const char* name;
        DocumentSaveRequest request;
        QStringList steps;
    };
    DocumentSaveRequest cash = request(DocKind::SalesInvoice, "!CASH", {line(item1, 1, 50.00, SR)});
    // A cash sale uses the "!CASH" party with cashSale set, and its steps have no
    // subsidiary-ledger posting.
    cash.cashSale = true;
    // All the posting kinds that reach the general ledger end with these same three steps.
    const QStringList glSteps{"Posting To General Ledger...", "Posting Tax Amounts...", "Posting To General Ledger..."};
    Case cases[] = {
        // A cash sale has no party row to post.
        {"cash sale", cash,
         QStringList{"Extracting Next Number...", "Saving Header Data...", "Reversing Stock Posting...",
                     "Reversing Subsidiary Ledger Posting...", "Reversing GL Transaction Posting...",
                     "Posting Body Data..."} +
             glSteps},
        // A credit note posts its party rows with its lines.
        {"credit note", request(DocKind::ArCreditNote, "D001", {returned}),
         QStringList{"Extracting Next Number...", "Saving Header Data...", "Reversing Stock Posting...",
                     "Reversing Subsidiary Ledger Posting...", "Reversing Body Data Posting...",
                     "Reversing GL Transaction Posting...", "Posting Body Data..."} +
             glSteps},
        {"quotation", request(DocKind::Quotation, "D001", {line(item1, 1, 50.00, SR)}),
         {"Extracting Next Number...", "Saving Header Data...", "Reversing Body Data Posting...",
          "Posting Body Data..."}},
        {"consignment", request(DocKind::Consignment, "D001", {line(item1, 1, 50.00, SR)}),
         {"Extracting Next Number...", "Saving Header Data...", "Reversing Stock Posting...",
          "Reversing Body Data Posting...", "Posting Body Data..."}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps and gauge are cleared so each case is compared only with what its own save
        // reported.
        sink.steps.clear();
        sink.gauge.clear();
        ASSERT_EQ(SaveDocument(c.request, sink).outcome, DocumentSaveResult::Saved);
        EXPECT_EQ(sink.steps, c.steps);
        // Each case has one line, so the gauge reports only "1/1".
        EXPECT_EQ(sink.gauge, QStringList{"1/1"});
    }
    // Only the credit note writes an ARCN party row, so exactly one is expected.
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='ARCN'").toInt(), 1);
}

TEST_F(SaveProgress, RefusedAndFailedSavesStopReporting)
{
    DocumentSaveRequest empty = request(DocKind::SalesInvoice, "D001", {});
    // A document with no lines is refused before any step is reported.
    EXPECT_EQ(SaveDocument(empty, sink).outcome, DocumentSaveResult::Refused);
    EXPECT_TRUE(sink.steps.isEmpty());

    // The trigger aborts any gledger insert whose glrecno equals G, so the save fails partway
    // through its postings.
    native(QStringLiteral("create trigger fail_tax before insert on gledger when new.glrecno=%1 "
                          "begin select raise(abort, 'forced'); end")
               .arg(G));
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR)});
    EXPECT_EQ(SaveDocument(r, sink).outcome, DocumentSaveResult::Failed);
    // Reporting stops at the step whose work failed, and with no gledger or arledger rows left the
    // whole save was rolled back.
    EXPECT_EQ(sink.steps.last(), "Posting Tax Amounts...");
    EXPECT_EQ(count("gledger"), 0);
    EXPECT_EQ(count("arledger"), 0);
}
