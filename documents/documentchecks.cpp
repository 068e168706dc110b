/*
 * Checks a document's header and line fields against the company data and the Settings slots. Each
 * check returns the first failing rule's message, or an empty string when the value passes. Some
 * checks also return what they found (record, rate, name) so the caller can fill fields.
 * CheckDocumentDate runs its date rules in a fixed order. Its closed-period rule takes the stock
 * movements built by DocumentLinesStockMoves from the lines. PartyCheckEffects takes the record
 * found by CheckDocumentParty and works out the fields the party fills in.
 */
#include "documents/documentchecks.h"

#include "core/globals.h"
#include "core/utils.h"
#include "services/companydata.h"
#include "services/postingplan.h"

namespace {

// Formats dates as day/month/year for the messages.
QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Shared messages for a blank field and an unknown code.
const QString Blank = QStringLiteral("Field cannot be blank");
const QString NotValid = QStringLiteral("Code is not valid");

}  // namespace

PartyCheck CheckDocumentParty(DocKind Kind, const QString& Code)
{
    PartyCheck c;
    // A code of only spaces counts as blank and leaves the record at 0.
    if (Code.trimmed().isEmpty()) {
        c.message = Blank;
        return c;
    }
    const QString sql = QStringLiteral("select record from %1 where arpcode=:cArpcode")
                            .arg(QString::fromLatin1(KindInfo(Kind).partyTable));
    c.record = cdata::scalar(sql, {{"cArpcode", Code}}).toInt();
    // No matching row gives an invalid value, which converts to 0. A non-positive record is also
    // reported as unknown and reset to 0.
    if (c.record <= 0) {
        c.record = 0;
        c.message = NotValid;
    }
    return c;
}

bool DocumentNumberTaken(DocKind Kind, const QString& Number, int OwnRecord)
{
    // Compared without regard to case, in the collation of the header's
    // case-insensitive number index so the look-up goes through it.
    const QString sql =
        QStringLiteral("select record from %1 where invno=:cInvno collate nocase and record>0 and record<>:nOwn")
            .arg(QString::fromLatin1(KindInfo(Kind).headerTable));
    // Any matching row makes the result valid. Passing 0 excludes nothing, because the query keeps
    // only records above 0.
    return cdata::scalar(sql, {{"cInvno", Number}, {"nOwn", OwnRecord}}).isValid();
}

QString CheckDocumentNumber(const NumberCheckInput& In)
{
    const DocumentKindInfo& k = KindInfo(In.kind);
    // A kind without a number key has no drawn number, so its number must always be typed.
    const bool typedKind = QString::fromLatin1(k.numberKey).isEmpty();
    // A blank number fails when editing, or for a kind without a number key. It passes only while
    // adding a kind that draws its number.
    if (In.number.isEmpty() && (!In.adding || typedKind)) return Blank;
    // In items-to-invoice mode, "!?" is the only accepted number; any other text, blank included,
    // fails.
    if (In.itemsToInvoice) {
        return In.number == QLatin1String("!?") ? QString() : QStringLiteral("Invoice number must be !? only");
    }
    // This is the blank number of a new document of a numbered kind, which Save fills in.
    if (In.number.isEmpty()) return {};
    if (In.number == QLatin1String("!?"))
        return ProperCase(QString::fromLatin1(k.kindWord)) + QStringLiteral(" number cannot be !?");
    // When adding, own record 0 means any document already holding the number counts as a
    // duplicate.
    if (DocumentNumberTaken(In.kind, In.number, In.adding ? 0 : In.ownRecord))
        return QStringLiteral("Duplicate ") + QString::fromLatin1(k.kindWord) + QStringLiteral(" number found");
    return {};
}

QString CheckEntryDate(const QDate& Date)
{
    const db::Result p = cdata::select(QStringLiteral("select entrydate1, entrydate2 from prefer"));
    const QDate d1 = p.value(0, QStringLiteral("entrydate1")).toDate();
    const QDate d2 = p.value(0, QStringLiteral("entrydate2")).toDate();
    // Both bounds are inclusive, so dates equal to entrydate1 or entrydate2 pass.
    if (!(Date >= d1 && Date <= d2)) {
        return QStringLiteral("Date is not within the preference's allowed date range of ") + dmy(d1) +
               QStringLiteral(" to ") + dmy(d2);
    }
    return {};
}

QString CheckGstLock(const QDate& Date)
{
    if (Settings[slot::GstLockOn].toBool()) {
        const QDate lock = Settings[slot::GstLockDate].toDate();
        // The date must be strictly after the lock date; the lock date itself fails.
        if (!(Date > lock)) return QStringLiteral("Date must be after the last GST ending tax period of ") + dmy(lock);
    }
    return {};
}

QString CheckDocumentDate(DocKind Kind, const QDate& Date, bool ItemsToInvoice, const QVector<StockMovement>& Moves)
{
    QString m = CheckEntryDate(Date);
    if (!m.isEmpty()) return m;
    // Quotations and purchase orders skip the batch rule and the fiscal-year rule.
    const bool unbatched = Kind == DocKind::Quotation || Kind == DocKind::PurchaseOrder;
    if (Settings[slot::BatchesOn].toBool() && !unbatched && !ItemsToInvoice) {
        const QDate b1 = Settings[slot::BatchDateFrom].toDate();
        const QDate b2 = Settings[slot::BatchDateTo].toDate();
        if (!(Date >= b1 && Date <= b2)) {
            return QStringLiteral("Date is not within the batch's date range of ") + dmy(b1) + QStringLiteral(" to ") +
                   dmy(b2);
        }
    }
    m = CheckGstLock(Date);
    if (!m.isEmpty()) return m;
    if (!unbatched && !Settings[slot::AllowPrevYearUpdate].toBool()) {
        const QDate start = Settings[slot::FiscalYearStart].toDate();
        if (Date < start) return QStringLiteral("Date cannot be earlier than ") + dmy(start);
    }
    // The fiscal year's start is a preference a user can move back; a year
    // closed stays closed by its recorded closing, and a consolidated stock
    // ledger to the lines that would move it.
    if (KindKeepsToClosedPeriod(Kind)) return CheckSourceClosedPeriod(Date, Moves, ReadClosedYear());
    return {};
}

QVector<StockMovement> DocumentLinesStockMoves(DocKind Kind, const DocHeader& Header, const QVector<DocLine>& Lines)
{
    const DocumentKindInfo& k = KindInfo(Kind);
    // A kind that posts no stock gives no movements, so the closed-period check sees none.
    if (!k.postsStock) return {};
    StoredDocument d;
    d.trantype = QString::fromLatin1(k.tranType);
    d.record = Header.record;
    d.number = Header.invno;
    d.date = Header.date;
    // The from-consignment flag counts only on debtors' invoices.
    d.fromcsn = Kind == DocKind::SalesInvoice && Header.fromcsn;
    for (const DocLine& l : Lines) {
        StoredDocLine s;
        s.record = l.record;
        s.stkrecno = l.stkrecno;
        s.qty = l.qty;
        s.unitp = l.unitp;
        s.discamt = l.discamt;
        s.cdiscamt = l.cdiscamt;
        s.taxamt = l.taxamt;
        s.total = l.total;
        s.expdate = l.expdate;
        s.do4supp = l.do4supp;
        d.lines.append(s);
    }
    // The stock movements of a plan take nothing from the preferences.
    return DocumentStockMoves(d, DocumentPostingContext{});
}

bool KindKeepsToClosedPeriod(DocKind Kind)
{
    return Kind != DocKind::Quotation && Kind != DocKind::PurchaseOrder;
}

QString CheckSelection(const QString& Text)
{
    return Text.trimmed().isEmpty() ? QStringLiteral("Selection cannot be blank") : QString();
}

QString CheckNotNegative(double Value)
{
    return Value < 0 ? QStringLiteral("Value cannot be negative") : QString();
}

LinkOptions ReadLinkOptions()
{
    const db::Result p = cdata::select(
        QStringLiteral("select validqt4inv, one2oneqt4inv, validpo4apinv, one2onepo4apinv from prefer"));
    LinkOptions o;
    o.validqt4inv = p.value(0, QStringLiteral("validqt4inv")).toBool();
    o.one2oneqt4inv = p.value(0, QStringLiteral("one2oneqt4inv")).toBool();
    o.validpo4apinv = p.value(0, QStringLiteral("validpo4apinv")).toBool();
    o.one2onepo4apinv = p.value(0, QStringLiteral("one2onepo4apinv")).toBool();
    return o;
}

LinkCheck CheckDocumentLink(bool Quotation, const QString& Number, const LinkOptions& Options, int OwnRecord)
{
    LinkCheck c;
    const QString source = Quotation ? QStringLiteral("quote") : QStringLiteral("porder");
    // The quotation or purchase order is looked up even when validation is off, so the caller gets
    // the link's record either way. A blank number leaves it at 0.
    if (!Number.isEmpty()) {
        c.record = cdata::scalar(QStringLiteral("select record from %1 where invno=:cInvno").arg(source),
                                 {{"cInvno", Number}})
                       .toInt();
    }
    const bool valid = Quotation ? Options.validqt4inv : Options.validpo4apinv;
    const bool one2one = Quotation ? Options.one2oneqt4inv : Options.one2onepo4apinv;
    // With validation off, no message is returned, even for an unknown number.
    if (!valid) return c;
    const QString word = Quotation ? QStringLiteral("Quotation") : QStringLiteral("Purchase order");
    if (Number.trimmed().isEmpty()) {
        c.message = word + QStringLiteral(" number cannot be blank");
        return c;
    }
    if (c.record <= 0) {
        c.message = word + QStringLiteral(" number is not valid");
        return c;
    }
    // One-to-one: the check fails when another invoice already links to the same quotation or
    // purchase order.
    if (one2one) {
        const QString sql = Quotation
                                ? QStringLiteral("select record from sales where qtrecno=:nQtrecno and record>0 "
                                                 "and record<>:nOwn")
                                : QStringLiteral("select record from apinv where porecno=:nPorecno and record>0 "
                                                 "and record<>:nOwn");
        // Both parameter names are bound; each query uses only the one it names.
        const QVariant other = cdata::scalar(sql, {{"nQtrecno", c.record}, {"nPorecno", c.record}, {"nOwn", OwnRecord}});
        if (other.isValid()) {
            c.message = QStringLiteral("This ") + word.toLower() +
                        QStringLiteral(" number is already in use by another invoice");
        }
    }
    return c;
}

QString AttentionText(const QString& Contact, const QString& Tel, const QString& Mobile, const QString& Fax)
{
    // Without a contact the result is empty, even when numbers are known. E.g. contact "Office",
    // no tel, mobile 012, fax 034 gives "Office (Tel: 012, Fax: 034)".
    if (Contact.isEmpty()) return {};
    QString phone;
    // The mobile is used only when the tel is empty, and it is still labelled "Tel:".
    const QString tel = Tel.isEmpty() ? Mobile : Tel;
    if (!tel.isEmpty()) phone = QStringLiteral("Tel: ") + tel;
    if (!Fax.isEmpty()) {
        if (!phone.isEmpty()) phone += QStringLiteral(", ");
        phone += QStringLiteral("Fax: ") + Fax;
    }
    return phone.isEmpty() ? Contact : Contact + QStringLiteral(" (") + phone + QLatin1Char(')');
}

QString CashDebtorAttention(const QString& Contact, const QString& Mobile)
{
    if (Contact.isEmpty()) return {};
    return Mobile.isEmpty() ? Contact : Contact + QStringLiteral(" (") + Mobile + QLatin1Char(')');
}

PartyEffects PartyCheckEffects(DocKind Kind, const QString& Code, int Record, bool Adding, bool CodeChanged)
{
    PartyEffects e;
    const bool cash = Code.startsWith(QLatin1Char('!'));
    // Creditor kinds do not select the salesman and area columns.
    const db::Result party = cdata::select(
        QStringLiteral("select arpname, arpcp, arptel1, arphp, arpfax%1 from %2 where record=:nRecord")
            .arg(IsCreditorKind(Kind) ? QString() : QStringLiteral(", arpsprecno, arparearecno"),
                 QString::fromLatin1(KindInfo(Kind).partyTable)),
        {{"nRecord", Record}});
    const bool valid = Record > 0 && !party.rows.isEmpty();
    e.partyName = valid ? party.value(0, QStringLiteral("arpname")).toString() : QStringLiteral("Unknown Code");
    // With an empty code only the name is set, and it reads "Unknown Code".
    if (Code.isEmpty()) return e;
    // The cash flag follows the "!" prefix even for an unknown code.
    if (Kind == DocKind::SalesInvoice) e.cashDebtor = cash;
    if (!valid) return e;
    // The party's salesman and location are taken only while adding a debtors' invoice, quotation
    // or consignment.
    if (Adding && (Kind == DocKind::SalesInvoice || Kind == DocKind::Quotation || Kind == DocKind::Consignment)) {
        e.setSalesman = true;
        e.sprecno = party.value(0, QStringLiteral("arpsprecno")).toInt();
        e.arearecno = party.value(0, QStringLiteral("arparearecno")).toInt();
    }
    if (Kind == DocKind::SalesInvoice || Kind == DocKind::Consignment) {
        if (!cash) {
            e.clearCashFields = true;
        } else if (Adding) {
            // Looks up the payment type whose code, uppercased, is CASH. If none exists the scalar
            // is invalid and gives 0.
            e.cashPayRecNo = cdata::scalar(QStringLiteral("select record from paytype where upper(code)='CASH'")).toInt();
        }
    }
    // Creditors' invoices and notes keep their attention text; every other kind resets it when
    // adding or when the code changes.
    const bool keepsAttention =
        Kind == DocKind::ApInvoice || Kind == DocKind::ApCreditNote || Kind == DocKind::ApDebitNote;
    if ((Adding || CodeChanged) && !keepsAttention) {
        e.setAttention = true;
        e.attention = AttentionText(party.value(0, QStringLiteral("arpcp")).toString(),
                                    party.value(0, QStringLiteral("arptel1")).toString(),
                                    party.value(0, QStringLiteral("arphp")).toString(),
                                    party.value(0, QStringLiteral("arpfax")).toString());
    }
    return e;
}

StockFind FindStockItem(const QString& Text)
{
    StockFind f;
    if (Text.isEmpty()) return f;
    const QString cols = QStringLiteral("select record, code, nonstock, iscsnc from stokdat where ");
    // Tries the code first and the bar code only after the code fails, so byBarcode is true only
    // for a bar-code hit.
    db::Result r = cdata::select(cols + QStringLiteral("code=:cCode"), {{"cCode", Text}});
    if (r.rows.isEmpty()) {
        r = cdata::select(cols + QStringLiteral("barcode=:cBarcode"), {{"cBarcode", Text}});
        f.byBarcode = !r.rows.isEmpty();
    }
    if (r.rows.isEmpty()) return f;
    f.record = r.value(0, QStringLiteral("record")).toInt();
    f.code = r.value(0, QStringLiteral("code")).toString();
    // A code beginning "!" marks the item as non-stock, whatever its nonstock column says.
    f.nonstock = r.value(0, QStringLiteral("nonstock")).toBool() || f.code.startsWith(QLatin1Char('!'));
    f.iscsnc = r.value(0, QStringLiteral("iscsnc")).toBool();
    return f;
}

QString CheckLineStockCode(DocKind Kind, const QString& Text, const StockFind& Found, bool FromConsignmentSales)
{
    if (Text.isEmpty()) return Blank;
    if (Found.record <= 0) return NotValid;
    // Applies only to debtors' invoices generated from consignment sales.
    if (Kind == DocKind::SalesInvoice && FromConsignmentSales && Found.iscsnc) {
        return QStringLiteral("Stock codes designated for creditors' consignments cannot be entered in invoices "
                              "generated from debtors' consignment sales");
    }
    return {};
}

QString CheckConsignmentDuplicate(const QVector<int>& LineItems, int StkRecNo, int OwnLine)
{
    // A line with no stock item is never a duplicate.
    if (StkRecNo <= 0) return {};
    for (int i = 0; i < LineItems.size(); ++i) {
        // An OwnLine of −1 matches no position, so a new line is compared with every line.
        if (i != OwnLine && LineItems[i] == StkRecNo) return QStringLiteral("Duplicate stock code found");
    }
    return {};
}

QString CheckConsignmentLinesOnce(const QVector<int>& LineItems)
{
    // Checks each line against all the others and stops at the first item found twice.
    for (int i = 0; i < LineItems.size(); ++i) {
        const QString m = CheckConsignmentDuplicate(LineItems, LineItems[i], i);
        if (!m.isEmpty()) return m;
    }
    return {};
}

QString CheckQuantity(double Value)
{
    // Zero fails as well as negatives.
    return Value > 0 ? QString() : QStringLiteral("Value must be more than 0");
}

QString CheckUnitPrice(std::optional<DocKind> Kind, bool NonStock, double Value)
{
    // An empty Kind (items to invoice) never allows a free price. For other non-note kinds, a
    // non-stock item accepts any price, negatives included.
    const bool anyForNonStock = Kind && !IsNoteKind(*Kind);
    if (anyForNonStock && NonStock) return {};
    // Otherwise the price follows the discount's rule: zero or more.
    return CheckLineDiscount(Value);
}

QString CheckLineDiscount(double Value)
{
    return Value >= 0 ? QString() : QStringLiteral("Value must be more than or equal 0");
}

QString CheckLineGst(double Gst, double Gross, bool NonStock, bool TaxCodeBlank, double HeaderTax)
{
    // A zero GST always passes.
    if (Gst == 0) return {};
    // For a non-stock item any non-zero gross will do. For a stock item both the GST and the gross
    // must be positive, so a negative GST fails with the gross message.
    const bool grossOk = NonStock ? Gross != 0 : (Gst > 0 && Gross > 0);
    if (!grossOk) return QStringLiteral("GST cannot be entered when the gross amount is zero");
    if (TaxCodeBlank) return QStringLiteral("GST amount cannot be entered if the tax code is blank");
    if (HeaderTax > 0)
        return QStringLiteral("GST amount cannot be entered in the detail section as it is present in the header section");
    return {};
}

TaxCodeCheck CheckLineTaxCode(const QString& Code, char TaxType, int HeaderTaxRecNo, bool ItemToInvoice)
{
    TaxCodeCheck c;
    // An empty code passes, with record 0.
    if (Code.isEmpty()) return c;
    const db::Result t = cdata::select(
        QStringLiteral("select record, \"desc\" as descr, rate, type, glrecno from taxcode where code=:cCode"), {{"cCode", Code}});
    // A tax code whose description is empty counts as unknown.
    if (t.rows.isEmpty() || t.value(0, QStringLiteral("descr")).toString().isEmpty()) {
        c.message = NotValid;
        return c;
    }
    // The record, rate and description are filled before the later rules run, so the caller has
    // them even when a message follows.
    c.record = t.value(0, QStringLiteral("record")).toInt();
    c.rate = t.value(0, QStringLiteral("rate")).toDouble();
    c.desc = t.value(0, QStringLiteral("descr")).toString();
    if (!ItemToInvoice && HeaderTaxRecNo > 0) {
        c.message = QStringLiteral("The detail section cannot have a tax code if the tax code is already in the header");
        return c;
    }
    const QVariant gl = cdata::scalar(QStringLiteral("select record from glac where record=:nRecord"),
                                      {{"nRecord", t.value(0, QStringLiteral("glrecno"))}});
    if (!gl.isValid()) {
        c.message = QStringLiteral("GL code associated with tax code (in tax code table) is not valid");
        return c;
    }
    // The code's type must begin with TaxType, e.g. 'S' for a supply code.
    if (!t.value(0, QStringLiteral("type")).toString().startsWith(QLatin1Char(TaxType))) {
        c.message = QStringLiteral("You are only allowed to enter ") +
                    (TaxType == 'S' ? QStringLiteral("supply") : QStringLiteral("purchase")) +
                    QStringLiteral(" tax codes");
    }
    return c;
}

GlCodeCheck CheckLineGlCode(const QString& Code)
{
    GlCodeCheck c;
    if (Code.isEmpty()) {
        c.message = Blank;
        return c;
    }
    const db::Result g =
        cdata::select(QStringLiteral("select record, glname, gltype from glac where glcode=:cGlcode"), {{"cGlcode", Code}});
    if (g.rows.isEmpty()) {
        c.message = NotValid;
        return c;
    }
    c.record = g.value(0, QStringLiteral("record")).toInt();
    c.name = g.value(0, QStringLiteral("glname")).toString();
    const QString type = g.value(0, QStringLiteral("gltype")).toString();
    // The record and name are still returned alongside the control-code message.
    if (type == QLatin1String("DL") || type == QLatin1String("CL"))
        c.message = QStringLiteral("Debtors'/creditors' control codes cannot be used here");
    return c;
}

bool LineRefreshesTaxCode(std::optional<DocKind> Kind, bool Adding, bool CodeChanged)
{
    // An empty Kind compares unequal to PurchaseOrder, so items to invoice do refresh the tax
    // code.
    return Adding && CodeChanged && Kind != DocKind::PurchaseOrder;
}

bool LineLooksUpPrice(std::optional<DocKind> Kind, bool Adding, bool CodeChanged)
{
    if (!LineRefreshesTaxCode(Kind, Adding, CodeChanged)) return false;
    // Price look-up also needs the tax-code refresh conditions, then is limited to these kinds and
    // to items to invoice.
    return !Kind || *Kind == DocKind::SalesInvoice || *Kind == DocKind::Quotation || *Kind == DocKind::Consignment;
}
