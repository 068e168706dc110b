/*
 * Handles the money arithmetic of a document: it copies typed amounts into a line, works out the
 * line, sums the lines into document totals and looks up a line's price. SyncAmountFields fills
 * the line's quantity, price and discount fields, and RecalcLine turns them into gross, discount
 * in effect, GST and total. RecalcTotals then reads those stored line fields, so lines are
 * recalculated before totals. LookupPrice reads the debtor's price level, the stock item and the
 * price table through cdata queries.
 */
#include "documents/documentcalc.h"

#include "core/globals.h"
#include "core/utils.h"
#include "services/companydata.h"

bool SyncAmountFields(DocLine& Line, const LineAmountTexts& Typed)
{
    bool changed = false;
    // Compares exactly. Only a field whose parsed text differs from the stored value is
    // overwritten, and that sets the changed flag.
    auto sync = [&changed](double& Value, const QString& Text) {
        const double typed = ParseAmount(Text);
        if (typed == Value) return;
        Value = typed;
        changed = true;
    };
    sync(Line.qty, Typed.qty);
    sync(Line.unitp, Typed.unitp);
    sync(Line.discprct, Typed.discprct);
    sync(Line.discamt, Typed.discamt);
    return changed;
}

double RecalcLine(DocLine& Line, bool GstOn, double TaxRate, bool Editing)
{
    // Under manual calculation the typed gross is only rounded; otherwise it is quantity times
    // unit price, e.g. 3 × 12.50 = 37.50.
    const double gross = Line.mancalc ? RoundDecimals(2, Line.grossamt) : RoundDecimals(2, Line.qty * Line.unitp);
    double disc = Line.discamt;
    // A discount amount above zero wins. The percentage applies only when the amount is not
    // positive, e.g. 10% of 37.50 = 3.75.
    if (!(Line.discamt > 0) && Line.discprct > 0) disc = RoundDecimals(2, Line.discprct * 0.01 * gross);
    if (GstOn) {
        // Manual lines, and lines only being displayed, keep their stored GST. Otherwise, at rate
        // 8, (37.50 − 3.75) × 0.08 = 2.70.
        if (!Line.mancalc && Editing) Line.taxamt = RoundDecimals(2, (gross - disc) * 0.01 * TaxRate);
    } else if (Editing) {
        // Only while editing: a displayed line keeps its stored tax code and GST even with GST
        // off.
        Line.taxrecno = 0;
        Line.taxamt = 0;
    }
    Line.grossamt = gross;
    Line.cdiscamt = RoundDecimals(2, disc);
    // Keeps the typed discount amount when there is one, else the calculated discount.
    Line.xdiscamt = Line.discamt != 0 ? Line.discamt : Line.cdiscamt;
    // Continuing the example: 2.70 + (37.50 − 3.75) = 36.45.
    Line.total = RoundDecimals(2, Line.taxamt + (gross - Line.cdiscamt));
    return Line.cdiscamt;
}

bool KindRoundsNet(DocKind Kind)
{
    // Only debtors' invoices and consignments round their net; every other kind returns false.
    return Kind == DocKind::SalesInvoice || Kind == DocKind::Consignment;
}

DocTotals RecalcTotals(const QVector<DocLine>& Lines, const DocHeader& Header, const TotalsOptions& Options)
{
    DocTotals t;
    for (const DocLine& l : Lines) {
        t.linesTotal += l.total;
        ++t.lineCount;
        // A line without a stock item still counts toward linesTotal and lineCount, but adds
        // nothing to gross, discount or tax.
        if (l.stkrecno <= 0) continue;
        double d = 0;
        // Recomputes the discount from the stored amount, percentage and gross, not from cdiscamt,
        // using the same precedence as RecalcLine.
        if (l.discamt > 0)
            d = l.discamt;
        else if (l.discprct > 0)
            d = RoundDecimals(2, l.discprct * 0.01 * l.grossamt);
        t.gross += l.grossamt - d;
        t.lineDisc += d;
        t.lineTax += l.taxamt;
    }
    // The sums are rounded once after the loop, not line by line.
    t.gross = RoundDecimals(2, t.gross);
    t.lineDisc = RoundDecimals(2, t.lineDisc);
    t.lineTax = RoundDecimals(2, t.lineTax);
    t.linesTotal = RoundDecimals(2, t.linesTotal);
    // A positive header amount wins over the percentage. The percentage is taken of the gross
    // already net of line discounts.
    if (Header.discamt > 0)
        t.headerDisc = Header.discamt;
    else if (Header.discprct > 0)
        t.headerDisc = RoundDecimals(2, Header.discprct * 0.01 * t.gross);
    t.taxable = RoundDecimals(2, t.gross - t.headerDisc);
    t.headerTax = Header.htaxamt;
    t.net = RoundDecimals(2, t.gross - t.headerDisc + t.lineTax + t.headerTax);
    // subTotal keeps the net before any five-sen rounding.
    t.subTotal = t.net;
    if (Options.roundToFiveSen) {
        // When displaying, the header's stored rounding is reused; otherwise the rounding is the
        // gap between the rounded net and the net.
        t.rounding = Options.storedRounding ? Header.roundamt : RoundDecimals(2, RoundToFiveSen(t.net) - t.net);
        t.net = RoundDecimals(2, t.net + t.rounding);
    }
    return t;
}

LinePrice LookupPrice(int PartyRecNo, const QString& Code, int SalesmanRecNo, const QDate& Date)
{
    LinePrice p;
    const db::Result party =
        cdata::select(QStringLiteral("select arppriceno from ardata where record=:nRecord"), {{"nRecord", PartyRecNo}});
    // An unknown debtor or item returns all zeros.
    if (party.rows.isEmpty()) return p;
    const int level = party.value(0, QStringLiteral("arppriceno")).toInt();
    const db::Result item = cdata::select(
        QStringLiteral("select record, baseprice, baseprice1, baseprice2, baseprice3, baseprice4, baseprice5 "
                       "from stokdat where code=:cCode"),
        {{"cCode", Code}});
    if (item.rows.isEmpty()) return p;
    // Level 0 reads baseprice and levels 1 to 5 read baseprice1 to baseprice5. Any other level
    // leaves the unit price at 0.
    const QString priceField = level == 0 ? QStringLiteral("baseprice") : QStringLiteral("baseprice%1").arg(level);
    if (level >= 0 && level <= 5) p.unitp = item.value(0, priceField).toDouble();
    // The price table is read only at level 0 with a positive salesman record; otherwise the
    // level's base price is returned.
    if (level != 0 || SalesmanRecNo <= 0) return p;
    // The price table in its own order: the first row of this debtor, item
    // and salesman whose period holds the date.
    const db::Result prices = cdata::select(
        QStringLiteral("select price, discamt, discprct from price where arprecno=:nArprecno and "
                       "stkrecno=:nStkrecno and arpsprecno=:nArpsprecno and startdate<=:dDate and "
                       "enddate>=:dDate order by record top 1"),
        {{"nArprecno", PartyRecNo}, {"nStkrecno", item.value(0, QStringLiteral("record"))}, {"nArpsprecno", SalesmanRecNo}, {"dDate", Date}});
    // A matching row replaces the base price and supplies the discounts. With no match, the
    // level-0 base price stands with no discount.
    if (!prices.rows.isEmpty()) {
        p.unitp = prices.value(0, QStringLiteral("price")).toDouble();
        p.discamt = prices.value(0, QStringLiteral("discamt")).toDouble();
        p.discprct = prices.value(0, QStringLiteral("discprct")).toDouble();
    }
    return p;
}
