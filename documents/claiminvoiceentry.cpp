#include "documents/claiminvoiceentry.h"

#include "core/literal.h"
#include "documents/documentcalc.h"
#include "documents/documentchecks.h"
#include "platform/db/database.h"
#include "services/claiminvoiceposting.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <stdexcept>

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
        ClaimInvoiceLine line;
        line.record = l.value(r, S("record")).toInt();
        line.stkrecno = l.value(r, S("stkrecno")).toInt();
        line.code = l.value(r, S("code")).toString();
        line.glrecno = l.value(r, S("glrecno")).toInt();
        line.maindesc = l.value(r, S("maindesc")).toString();
        line.adddesc = l.value(r, S("adddesc")).toString();
        line.qty = l.value(r, S("qty")).toDouble();
        line.unitp = l.value(r, S("unitp")).toDouble();
        line.grossamt = l.value(r, S("grossamt")).toDouble();
        line.discamt = l.value(r, S("discamt")).toDouble();
        line.discprct = l.value(r, S("discprct")).toDouble();
        line.cdiscamt = l.value(r, S("cdiscamt")).toDouble();
        line.xdiscamt = line.discamt != 0 ? line.discamt : line.cdiscamt;
        line.total = l.value(r, S("total")).toDouble();
        line.valerror = l.value(r, S("valerror")).toString();
        line.wcrecno = l.value(r, S("wcrecno")).toInt();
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

QString CheckClaimInvoiceDate(const QDate& Date)
{
    // Claim invoices stand in no batch, as the invoices made from items to
    // invoice: the entry dates, the GST lock and the fiscal year's start.
    return CheckDocumentDate(DocKind::SalesInvoice, Date, true);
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

void SaveClaimInvoice(const ClaimInvoice& Invoice, const QString& Module)
{
    db::Transaction tx(cdata::database());
    const db::Result stored =
        cdata::select(S("select invno from wcbill where record=:nRecord"), {{S("nRecord"), Invoice.record}});
    if (Invoice.record <= 0 || stored.rows.isEmpty()) throw std::runtime_error("the claim invoice no longer exists");
    // The stored number decides: only Assign numbers a claim invoice.
    const QString number = stored.value(0, S("invno")).toString();
    const bool numbered = !number.trimmed().isEmpty();
    WriteUserLog(Module, S("CHANGE"), number);
    if (numbered) RemoveClaimInvoicePostings(Invoice.record);
    cdata::execute(S("delete from wcbill2 where salerecno=:nTranrecno; "), {{S("nTranrecno"), Invoice.record}});
    ClaimInvoice inv = Invoice;
    for (ClaimInvoiceLine& l : inv.lines) RecalcClaimInvoiceLine(l);
    const DocTotals t = ClaimInvoiceTotals(inv);
    cdata::update(S("wcbill"), Invoice.record,
                  {{S("arprecno"), inv.arprecno},
                   {S("date"), inv.date},
                   {S("payrecno"), inv.payrecno},
                   {S("payref"), inv.payref},
                   {S("othrref"), inv.othrref},
                   {S("sprecno"), inv.sprecno},
                   {S("remarks"), inv.remarks},
                   {S("grossamt"), t.gross},
                   {S("netamt"), t.net},
                   {S("valerror"), QString()}});
    for (const ClaimInvoiceLine& l : inv.lines) {
        cdata::insert(S("wcbill2"), {{S("salerecno"), inv.record},
                                     {S("glrecno"), l.glrecno},
                                     {S("stkrecno"), l.stkrecno},
                                     {S("maindesc"), l.maindesc},
                                     {S("adddesc"), l.adddesc},
                                     {S("qty"), l.qty},
                                     {S("unitp"), l.unitp},
                                     {S("grossamt"), l.grossamt},
                                     {S("discamt"), l.discamt},
                                     {S("discprct"), l.discprct},
                                     {S("cdiscamt"), l.cdiscamt},
                                     {S("total"), l.total},
                                     {S("wcrecno"), l.wcrecno}});
    }
    if (numbered) PostClaimInvoice(inv.record);
    tx.commit();
}
