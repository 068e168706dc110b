#pragma once
// The ledger postings of a sales or purchase document, made the way a
// document save makes them: the earlier postings of the document are taken
// back, then the party-ledger rows, one stock movement per line (costed
// through the stock table's layers) and the general-ledger rows are posted.
// Used by the posting tests and the posting benchmark; it writes no document
// header or lines, only what the posting routines write.
//
// It opens no transaction of its own: the caller's transaction holds the
// save, and an engine error from any step reaches the caller.

#include "core/globals.h"
#include "services/arap_posting.h"
#include "services/gl_posting.h"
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

// Posts the document, after taking back what an earlier save of it posted.
// Stock lines are costed on the company's method: goods received by a
// creditors' invoice as receipts, other incoming goods as returns, outgoing
// goods as issues.
inline void PostDocument(const Document& d)
{
    const QString& t = d.trantype;
    const bool debtors = isDebtorsKind(t);
    const bool creditParty = isCreditPartyKind(t);
    const bool invoice = t == QLatin1String("INV") || t == QLatin1String("APINV");
    const QString ledger = debtors ? QStringLiteral("ar") : QStringLiteral("ap");
    const int userRecNo = CurrentUserRecNo;

    ReverseStockMovements(t, d.record, true);
    ReverseArApLedgerEntries({t, d.record, 0, true});

    qint64 net = 0, tax = 0;
    for (const DocumentLine& l : d.lines) {
        net += toCents(l.total);
        tax += toCents(l.taxamt);
    }
    const double sign = creditParty ? -1.0 : 1.0;
    if (invoice) {
        PostArApLedgerEntry({.arprecno = d.arprecno,
                             .trandate = d.date,
                             .invref = d.number,
                             .debit = sign * fromCents(net),
                             .taxdebit = sign * fromCents(tax),
                             .trantype = t,
                             .tranrecno = d.record,
                             .tranrecno2 = d.record,
                             .batchrecno = d.batchrecno,
                             .ledger = ledger});
    }
    ReverseGLEntries(t, d.record, true);

    struct Group {
        int glrecno;
        int taxrecno;
        qint64 amount;
        qint64 tax;
    };
    QVector<Group> sales, taxes;
    auto groupOf = [](QVector<Group>& groups, int glrecno, int taxrecno) -> Group& {
        for (Group& g : groups) {
            if (g.glrecno == glrecno) return g;
        }
        groups.push_back({glrecno, taxrecno, 0, 0});
        return groups.back();
    };
    int lineNo = 0;
    for (const DocumentLine& l : d.lines) {
        ++lineNo;
        Group& s = groupOf(sales, l.glrecno, l.taxrecno);
        s.amount += toCents(l.total) - toCents(l.taxamt);
        s.tax += toCents(l.taxamt);
        if (l.taxrecno > 0) groupOf(taxes, l.taxglrecno, l.taxrecno).tax += toCents(l.taxamt);
        if (!invoice) {
            PostArApLedgerEntry({.arprecno = d.arprecno,
                                 .trandate = d.date,
                                 .invref = l.invno,
                                 .ref = d.number,
                                 .debit = sign * l.total,
                                 .trantype = t,
                                 .tranrecno = d.record,
                                 .batchrecno = d.batchrecno,
                                 .ledger = ledger});
        }
        const double sellPrice =
            t == QLatin1String("INV") && l.qty != 0 ? std::round((l.total - l.taxamt) / l.qty * 100.0) / 100.0 : 0.0;
        PostStockMovement({.stkrecno = l.stkrecno,
                           .arprecno = d.arprecno,
                           .trandate = d.date,
                           .ref = d.number,
                           .desc = d.party,
                           .qtyin = l.qty,
                           .unitamt = l.unitp,
                           .amtout = l.taxamt,
                           .amtin = l.total,
                           .trantype = t,
                           .tranrecno = d.record,
                           .tranrecno2 = d.record * 1000 + lineNo,
                           .sellprice = sellPrice,
                           .batchrecno = d.batchrecno});
        if (l.qty > 0) {
            if (t == QLatin1String("APINV")) {
                CostStockReceipt(l.stkrecno, l.qty, l.unitp);
            } else if (StockMovementFlagsFor(t, l.qty).isin) {
                CostStockReturn(l.stkrecno, l.qty);
            } else {
                CostStockIssue(l.stkrecno, l.qty);
            }
        }
    }
    // One mark for the save: the company flag is the same however many of
    // its lines moved stock.
    if (!d.lines.isEmpty()) MarkStockCostsStale();

    // Amounts on the credit side for a debit-party kind, on the debit side
    // for a credit-party kind; the control account takes the other side.
    auto post = [&](int glrecno, qint64 amount, qint64 taxdebit, int taxrecno, int tranrecno2) {
        const double debit = creditParty ? fromCents(amount) : 0.0;
        const double credit = creditParty ? 0.0 : fromCents(amount);
        PostGLEntry({.glrecno = glrecno,
                     .trandate = d.date,
                     .tranno = d.number,
                     .sdesc = d.party,
                     .debit = debit,
                     .credit = credit,
                     .taxdebit = fromCents(taxdebit),
                     .taxrecno = taxrecno,
                     .trantype = t,
                     .tranrecno = d.record,
                     .tranrecno2 = tranrecno2,
                     .batchrecno = d.batchrecno,
                     .userrecno = userRecNo});
    };
    for (const Group& g : sales) {
        if (g.glrecno > 0 && g.amount != 0) post(g.glrecno, g.amount, g.tax, g.taxrecno, 0);
    }
    for (const Group& g : taxes) {
        if (g.glrecno <= 0 || g.tax == 0) continue;
        if (g.tax > 0) {
            post(g.glrecno, g.tax, g.tax, g.taxrecno, 0);
        } else {
            // A negative tax total goes to the other side as a positive amount.
            const double amount = fromCents(-g.tax);
            PostGLEntry({.glrecno = g.glrecno,
                         .trandate = d.date,
                         .tranno = d.number,
                         .sdesc = d.party,
                         .debit = creditParty ? 0.0 : amount,
                         .credit = creditParty ? amount : 0.0,
                         .taxdebit = fromCents(g.tax),
                         .taxrecno = g.taxrecno,
                         .trantype = t,
                         .tranrecno = d.record,
                         .batchrecno = d.batchrecno,
                         .userrecno = userRecNo});
        }
    }
    PostGLEntry({.glrecno = d.ctrlrecno,
                 .trandate = d.date,
                 .tranno = d.number,
                 .sdesc = d.party,
                 .debit = creditParty ? 0.0 : fromCents(net),
                 .credit = creditParty ? fromCents(net) : 0.0,
                 .trantype = t,
                 .tranrecno = d.record,
                 .tranrecno2 = d.record,
                 .batchrecno = d.batchrecno,
                 .userrecno = userRecNo});
}

}  // namespace testsupport
