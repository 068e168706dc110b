#include "documents/claiminvoiceentry.h"

#include "core/literal.h"
#include "documents/documentcalc.h"
#include "documents/documentchecks.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/claiminvoiceposting.h"
#include "services/childrows.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <stdexcept>

namespace {

// A line as stored, its field values by name.
template <typename Value>
ClaimInvoiceLine lineOf(Value v)
{
    ClaimInvoiceLine line;
    line.record = v("record").toInt();
    line.stkrecno = v("stkrecno").toInt();
    line.glrecno = v("glrecno").toInt();
    line.maindesc = v("maindesc").toString();
    line.adddesc = v("adddesc").toString();
    line.qty = v("qty").toDouble();
    line.unitp = v("unitp").toDouble();
    line.grossamt = v("grossamt").toDouble();
    line.discamt = v("discamt").toDouble();
    line.discprct = v("discprct").toDouble();
    line.cdiscamt = v("cdiscamt").toDouble();
    line.xdiscamt = line.discamt != 0 ? line.discamt : line.cdiscamt;
    line.total = v("total").toDouble();
    line.valerror = v("valerror").toString();
    line.wcrecno = v("wcrecno").toInt();
    return line;
}

// The values a line is stored with, but its invoice.
db::FieldValues lineValues(const ClaimInvoiceLine& l)
{
    return {{S("glrecno"), l.glrecno},     {S("stkrecno"), l.stkrecno}, {S("maindesc"), l.maindesc},
            {S("adddesc"), l.adddesc},     {S("qty"), l.qty},           {S("unitp"), l.unitp},
            {S("grossamt"), l.grossamt},   {S("discamt"), l.discamt},   {S("discprct"), l.discprct},
            {S("cdiscamt"), l.cdiscamt},   {S("total"), l.total},       {S("wcrecno"), l.wcrecno}};
}

}  // namespace

QVector<StockMovement> ClaimInvoiceLinesStockMoves(const QDate& Date, const QVector<ClaimInvoiceLine>& Lines)
{
    // As the invoice's plan moves them: each line takes its quantity out.
    QVector<StockMovement> moves;
    for (const ClaimInvoiceLine& l : Lines)
        moves.append({.stkrecno = l.stkrecno, .trandate = Date, .qtyin = l.qty, .trantype = S("WCINV")});
    return moves;
}

ClaimInvoiceAsRead ReadClaimInvoiceAsRead(int Record)
{
    return {cdata::readRow(S("wcbill"), Record), cdata::readChildRows(S("wcbill2"), S("salerecno"), Record)};
}

ClaimInvoice LoadClaimInvoice(int Record)
{
    ClaimInvoice inv;
    const db::Result h = cdata::select(S("select * from wcbill where record=:nRecord"), {{S("nRecord"), Record}});
    if (Record <= 0 || h.rows.isEmpty()) return inv;
    inv.record = Record;
    inv.arprecno = h.value(0, S("arprecno")).toInt();
    inv.date = h.value(0, S("date")).toDate();
    inv.invno = h.value(0, S("invno")).toString();
    inv.payrecno = h.value(0, S("payrecno")).toInt();
    inv.payref = h.value(0, S("payref")).toString();
    inv.othrref = h.value(0, S("othrref")).toString();
    inv.sprecno = h.value(0, S("sprecno")).toInt();
    inv.remarks = h.value(0, S("remarks")).toString();
    inv.discamt = h.value(0, S("discamt")).toDouble();
    inv.discprct = h.value(0, S("discprct")).toDouble();
    inv.cdiscamt = h.value(0, S("cdiscamt")).toDouble();
    const db::Result l =
        cdata::select(S("select a.*, b.code from wcbill2 a left join stokdat b on (a.stkrecno=b.record) "
                        "where a.salerecno=:nRecord order by a.record"),
                      {{S("nRecord"), Record}});
    for (int r = 0; r < l.rows.size(); ++r) {
        ClaimInvoiceLine line = lineOf([&](const char* f) { return l.value(r, QLatin1String(f)); });
        line.code = l.value(r, S("code")).toString();
        inv.lines.append(line);
    }
    return inv;
}

void RecalcClaimInvoiceLine(ClaimInvoiceLine& Line)
{
    RecalcLine(Line, false, 0.0);
}

DocTotals ClaimInvoiceTotals(const ClaimInvoice& Invoice)
{
    QVector<DocLine> lines;
    lines.reserve(Invoice.lines.size());
    for (const ClaimInvoiceLine& l : Invoice.lines) lines.append(l);
    DocHeader h;
    h.discamt = Invoice.discamt;
    h.discprct = Invoice.discprct;
    return RecalcTotals(lines, h, TotalsOptions{});
}

ClaimInvoiceParty CheckClaimInvoiceParty(const QString& Code)
{
    ClaimInvoiceParty p;
    const PartyCheck c = CheckDocumentParty(DocKind::SalesInvoice, Code.trimmed());
    p.message = c.message;
    p.record = c.record;
    if (c.record > 0)
        p.name =
            cdata::scalar(S("select arpname from ardata where record=:nRecord"), {{S("nRecord"), c.record}}).toString();
    else if (!Code.trimmed().isEmpty())
        p.name = S("Unknown Code");
    return p;
}

QString CheckClaimInvoiceDate(const QDate& Date, const QVector<ClaimInvoiceLine>& Lines)
{
    // Claim invoices stand in no batch, as the invoices made from items to
    // invoice: the entry dates, the GST lock and the fiscal year's start.
    return CheckDocumentDate(DocKind::SalesInvoice, Date, true, ClaimInvoiceLinesStockMoves(Date, Lines));
}

ClaimInvoiceItem CheckClaimInvoiceItem(const QString& Text)
{
    ClaimInvoiceItem item;
    const StockFind f = FindStockItem(Text.trimmed());
    item.message = CheckLineStockCode(DocKind::SalesInvoice, Text.trimmed(), f, false);
    item.record = f.record;
    item.code = f.code;
    item.nonstock = f.nonstock;
    if (f.record > 0)
        item.name =
            cdata::scalar(S("select name from stokdat where record=:nRecord"), {{S("nRecord"), f.record}}).toString();
    return item;
}

QString CheckClaimInvoiceGlCode(const QString& Code)
{
    return CheckLineGlCode(Code.trimmed()).message;
}

QString SaveClaimInvoice(const ClaimInvoice& Invoice, const QString& Module, const ClaimInvoiceAsRead* AsRead)
{
    db::Transaction tx(cdata::database());
    const db::Result stored =
        cdata::select(S("select invno, \"date\" from wcbill where record=:nRecord"), {{S("nRecord"), Invoice.record}});
    const bool held = AsRead && !AsRead->row.isEmpty();
    // Deleted by another workstation since the window read it: said as such.
    if (held && stored.rows.isEmpty())
        throw db::recordDeletedError(S("wcbill"));
    if (Invoice.record <= 0 || stored.rows.isEmpty()) throw std::runtime_error("the claim invoice no longer exists");
    // The stored number decides: only Assign numbers a claim invoice.
    const QString number = stored.value(0, S("invno")).toString();
    const bool numbered = !number.trimmed().isEmpty();
    ClaimInvoice inv = Invoice;
    for (ClaimInvoiceLine& l : inv.lines) RecalcClaimInvoiceLine(l);
    // The lines are held against those read before the postings are taken
    // back (which touches them). Nothing is written yet.
    if (held) {
        QVector<db::FieldValues> typed;
        for (const ClaimInvoiceLine& l : inv.lines) typed << lineValues(l);
        if (cdata::holdChildRows(S("wcbill2"), S("salerecno"), inv.record, AsRead->lines, typed) ==
            cdata::ChildRowsWrite::Keep) {
            inv.lines.clear();
            for (const QVariantMap& row : cdata::readChildRows(S("wcbill2"), S("salerecno"), inv.record))
                inv.lines << lineOf([&](const char* f) { return row.value(QLatin1String(f)); });
        }
    }
    // A closed period is judged here as well as in the window, which can be
    // passed by: the new date and, for an invoice already posted, the date
    // it was posted under (moving it out of a closed period changes it as
    // much as moving it in). Each by what moves stock on it: the lines the
    // save stores on the new date, the stored ones on the stored date; a
    // stock consolidation shuts its period to them, whenever it was made.
    const ClosedYear closed = ReadClosedYear();
    QString shut = CheckSourceClosedPeriod(Invoice.date, ClaimInvoiceLinesStockMoves(Invoice.date, inv.lines), closed);
    if (shut.isEmpty() && numbered)
        shut = CheckSourceClosedPeriod(stored.value(0, S("date")).toDate(), ClaimInvoiceStockMoves(Invoice.record),
                                       closed);
    if (!shut.isEmpty()) throw SaveRefusal(shut);
    WriteUserLog(Module, S("CHANGE"), number);
    if (numbered) RemoveClaimInvoicePostings(Invoice.record);
    cdata::execute(S("delete from wcbill2 where salerecno=:nTranrecno; "), {{S("nTranrecno"), Invoice.record}});
    const DocTotals t = ClaimInvoiceTotals(inv);
    const db::FieldValues header{{S("arprecno"), inv.arprecno},
                                 {S("date"), inv.date},
                                 {S("payrecno"), inv.payrecno},
                                 {S("payref"), inv.payref},
                                 {S("othrref"), inv.othrref},
                                 {S("sprecno"), inv.sprecno},
                                 {S("remarks"), inv.remarks},
                                 {S("grossamt"), t.gross},
                                 {S("netamt"), t.net},
                                 {S("valerror"), QString()}};
    if (held)  // the totals follow the lines kept, and the error text is cleared
        cdata::updateChanged(S("wcbill"), Invoice.record, AsRead->row, header,
                             {S("grossamt"), S("netamt"), S("valerror")});
    else
        cdata::update(S("wcbill"), Invoice.record, header);
    for (const ClaimInvoiceLine& l : inv.lines) {
        db::FieldValues values = lineValues(l);
        values.prepend({S("salerecno"), inv.record});
        cdata::insert(S("wcbill2"), values);
    }
    if (numbered) PostClaimInvoice(inv.record);
    return CommitSave(tx);
}
