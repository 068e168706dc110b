#pragma once
// The ledger postings of a sales or purchase document given as values, for
// the posting tests and the posting benchmark, which exercise the posting
// routines without document headers or lines: the rows are the program's
// own posting plan of such a document (services/postingplan.h); this only
// hands it the document, takes back what an earlier posting of it wrote,
// and costs the lines through the stock table's layers at once.
//
// It opens no transaction of its own: the caller's transaction holds the
// save, and an engine error from any step reaches the caller.

#include "core/globals.h"
#include "services/arap_posting.h"
#include "services/gl_posting.h"
#include "services/postingplan.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <cmath>

namespace testsupport {

struct DocumentLine {
    int stkrecno = 0;
    int glrecno = 0;      // sales or purchase account
    int taxrecno = 0;     // tax code; 0 for none
    int taxglrecno = 0;   // the tax code's account
    double qty = 0;
    double unitp = 0;
    double taxamt = 0;    // tax of the line
    double total = 0;     // line total with its tax
    QString invno;        // notes: the invoice the line credits or debits
};

struct Document {
    QString trantype;     // "INV", "ARCN", "ARDN", "APINV", "APCN" or "APDN"
    int record = 0;
    QString number;
    int arprecno = 0;
    QString party;
    QDate date;
    int ctrlrecno = 0;    // control account
    int batchrecno = 0;
    QVector<DocumentLine> lines;
};

inline bool isDebtorsKind(const QString& t)
{
    return t == QLatin1String("INV") || t == QLatin1String("ARCN") || t == QLatin1String("ARDN");
}
// Creditors' invoices and both credit notes credit the party; the other kinds
// debit it.
inline bool isCreditPartyKind(const QString& t)
{
    return t == QLatin1String("APINV") || t == QLatin1String("ARCN") || t == QLatin1String("APCN");
}
inline qint64 toCents(double amount)
{
    return std::llround(amount * 100.0);
}
inline double fromCents(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

// Takes back every posting of the document: its stock movements (with their
// quantity effect), its party-ledger rows and its GL rows. Delete False keeps
// the rows with zero amounts, as a cancellation does.
inline void ReverseDocument(const QString& TranType, int Record, bool Delete)
{
    ReverseStockMovements(TranType, Record, Delete);
    ReverseArApLedgerEntries({TranType, Record, 0, Delete});
    ReverseGLEntries(TranType, Record, Delete);
}

// Posts the document, after taking back what an earlier posting of it wrote.
// Stock lines are costed on the company's method: goods received by a
// creditors' invoice as receipts, other incoming goods as returns, outgoing
// goods as issues. A line's movement carries record x 1000 + its position as
// its line.
inline void PostDocument(const Document& d)
{
    const QString& t = d.trantype;
    ReverseStockMovements(t, d.record, true);
    ReverseArApLedgerEntries({t, d.record, 0, true});
    ReverseGLEntries(t, d.record, true);

    StoredDocument stored;
    stored.trantype = t;
    stored.record = d.record;
    stored.number = d.number;
    stored.date = d.date;
    stored.arprecno = d.arprecno;
    stored.partyName = d.party;
    stored.ctrlrecno = d.ctrlrecno;
    stored.batchrecno = d.batchrecno;
    DocumentPostingContext context;
    context.postnetsales = true;
    context.userrecno = CurrentUserRecNo;
    qint64 net = 0, tax = 0;
    int lineNo = 0;
    for (const DocumentLine& l : d.lines) {
        net += toCents(l.total);
        tax += toCents(l.taxamt);
        StoredDocLine s;
        s.record = d.record * 1000 + ++lineNo;
        s.stkrecno = l.stkrecno;
        s.glrecno = l.glrecno;
        s.taxrecno = l.taxrecno;
        s.qty = l.qty;
        s.unitp = l.unitp;
        s.taxamt = l.taxamt;
        s.total = l.total;
        s.invno = l.invno;
        stored.lines << s;
        if (l.taxrecno > 0) context.taxAccount.insert(l.taxrecno, l.taxglrecno);
    }
    stored.netamt = fromCents(net);
    stored.taxamt = fromCents(tax);
    const PostingPlan plan = PlanDocumentPosting(stored, context);

    for (const ArApLedgerEntry& e : plan.party) PostArApLedgerEntry(e);
    for (const StockMovement& m : plan.stock) {
        PostStockMovement(m);
        if (m.qtyin > 0) {
            if (t == QLatin1String("APINV")) {
                CostStockReceipt(m.stkrecno, m.qtyin, m.unitamt);
            } else if (StockMovementFlagsFor(t, m.qtyin).isin) {
                CostStockReturn(m.stkrecno, m.qtyin);
            } else {
                CostStockIssue(m.stkrecno, m.qtyin);
            }
        }
    }
    // One mark for the save: the company flag is the same however many of
    // its lines moved stock.
    if (!d.lines.isEmpty()) MarkStockCostsStale();
    for (const GLEntry& e : plan.gl) PostGLEntry(e);
}

}  // namespace testsupport
