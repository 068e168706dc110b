/*
 * Manages five kinds of consignment document: debtors' sales and returns, and creditors' receipts,
 * sales and returns. Each kind has a header table and a lines table, described by one entry of a
 * fixed kind table. Windows first ask the refusal and check functions (CsnChangeRefusal,
 * CsnActionRefusal, CheckConsignmentQuantities, CheckCsnNumber). SaveConsignmentDocument and
 * ApplyCsnAction then judge the stored row again inside their own transaction before writing.
 * Sales and returns draw on a delivery or receipt through each line's csnrecno, so each save or
 * action recomputes the quantities booked on the consignments those lines name.
 * ValidateConsignments rechecks a list of documents and writes its findings into the valerror
 * fields.
 */
#include "documents/consignments.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "documents/documentchecks.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/saveoutcome.h"
#include "services/postingplan.h"
#include "services/stockposting.h"
#include "services/validation.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {
// Line amounts are stored in cents, so gross, tax and total are each rounded on their own rather
// than carried at full precision.
double cents(double v) { return RoundDecimals(2, v); }

// Takes a date column read either as a date or as text; text such as a timestamp is cut to its
// first ten characters and parsed as an ISO date, and anything else gives an invalid QDate.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Built once, on first use, and shared by every caller through the returned reference. The order
// matters: CsnKindInfoOf falls back to the first entry, and CsnKindOfTag returns the first entry
// holding a tag.
const QVector<CsnKindInfo>& kinds()
{
    static const QVector<CsnKindInfo> k{
        {CsnKind::DebtorSale, 1002300, S("Manage Debtor Consignment Sales"), S("csnsale"), S("csnsale2"), true,
         S("CSNS"), QString(), S("csnsaledate"), S("Sales"), S("CSNS"), 1002305, 1002310, 1002315, 1002320,
         1002325, 1002330, 1002340, 1000945, 1002335, 1002345, 1002350, 1002355, 1002360},
        {CsnKind::DebtorReturn, 1002400, S("Manage Debtor Consignment Returns"), S("csnretn"), S("csnretn2"), true,
         S("CSNR"), S("CSNR"), S("csnretndate"), S("Returns"), S("CSNCR"), 1002405, 1002410, 1002415, 1002420,
         1002425, 1002430, 1002435, 0, 0, 1002440, 1002445, 1002450, 1002455},
        {CsnKind::CreditorReceipt, 2000100, S("Manage Creditor Consignment Receipts"), S("csncrct"), S("csncrct2"),
         false, QString(), S("CSNCRCT"), S("csncrctdate"), S("Receipts"), S("CSNCR"), 2000105, 2000110, 2000115,
         2000120, 2000125, 2000130, 2000135, 0, 0, 2000140, 2000145, 2000150, 1002455},
        {CsnKind::CreditorSale, 2000200, S("Manage Creditor Consignment Sales"), S("csncsal"), S("csncsal2"), false,
         QString(), QString(), S("csncsaledate"), S("Sales"), S("CSNCS"), 2000205, 0, 2000210, 2000215, 2000220,
         2000225, 2000235, 2000240, 2000230, 0, 0, 2000245, 0},
        {CsnKind::CreditorReturn, 2000300, S("Manage Creditor Consignment Returns"), S("csncret"), S("csncret2"),
         false, S("CSNCRETN"), S("CSNCR"), S("csncretndate"), S("Returns"), S("CSNCR"), 2000305, 2000310, 2000315,
         2000320, 2000325, 2000330, 2000335, 2000340, 0, 2000345, 2000350, 2000355, 1002455},
    };
    return k;
}

// Debtor kinds name their party in ardata, creditor kinds in apdata; every party lookup and join
// goes through this.
QString partyTable(const CsnKindInfo& k) { return k.debtor ? S("ardata") : S("apdata"); }

// The kinds whose save moves stock (returns and receipts) keep to the closed
// period; a sale moves nothing until it is invoiced, and its invoice is
// judged then.
bool keepsToClosedPeriod(const CsnKindInfo& k) { return !k.stockType.isEmpty(); }

// Why a document of the kind dated Date may not be written or changed (the
// closed period); empty when it may.
QString closedPeriodOf(const CsnKindInfo& k, const QDate& Date)
{
    // A kind with no stock type is never refused here, whatever its date.
    return keepsToClosedPeriod(k) ? CheckClosedPeriod(Date) : QString();
}

// The manager's refusal of Step on a document of the kind dated Date in a
// closed period, in the document managers' words; empty when the date is
// open.
QString closedPeriodRefusal(const CsnKindInfo& k, ClosedPeriodStep Step, const QDate& Date)
{
    // ClosedPeriodOpensOn gives the date the open period starts, or empty when Date is open; only
    // a non-empty answer is turned into the step's refusal text.
    const QString opensOn = keepsToClosedPeriod(k) ? ClosedPeriodOpensOn(Date) : QString();
    return opensOn.isEmpty() ? QString() : ClosedPeriodRefusal(Step, opensOn);
}

ClosedPeriodStep actionStep(CsnAction Action)
{
    // Uncancel is judged as a cancellation, since only Delete has its own step.
    return Action == CsnAction::Delete ? ClosedPeriodStep::Delete : ClosedPeriodStep::Cancel;
}

// Copies one result row into a line by column name. It serves both a document's own lines and a
// consignment's lines (FindConsignmentLine); for the latter the caller sets csnrecno and csnno
// afterwards.
CsnLine lineFromRow(const db::Result& r, int row)
{
    CsnLine l;
    auto v = [&](const char* f) { return r.value(row, S(f)); };
    l.record = v("record").toLongLong();
    l.stkrecno = v("stkrecno").toInt();
    l.code = v("code").toString();
    l.maindesc = v("maindesc").toString();
    l.adddesc = v("adddesc").toString();
    l.qty = v("qty").toDouble();
    l.unitp = v("unitp").toDouble();
    l.grossamt = v("grossamt").toDouble();
    l.discamt = v("discamt").toDouble();
    l.discprct = v("discprct").toDouble();
    l.cdiscamt = v("cdiscamt").toDouble();
    l.taxrecno = v("taxrecno").toInt();
    l.taxamt = v("taxamt").toDouble();
    l.total = v("total").toDouble();
    l.remarks = v("remarks").toString();
    l.glrecno = v("glrecno").toInt();
    l.cntryrecno = v("cntryrecno").toInt();
    l.currecno = v("currecno").toInt();
    l.fxamtexgst = v("fxamtexgst").toDouble();
    l.fxamtgst = v("fxamtgst").toDouble();
    l.csnrecno = v("csnrecno").toInt();
    l.csnno = v("csnno").toString();
    l.invno = v("invno").toString();
    l.invrecno = v("invrecno").toInt();
    l.valerror = v("valerror").toString();
    return l;
}

// The deliveries or receipts the stored lines of a document name.
QSet<int> namedConsignments(const CsnKindInfo& k, qint64 record)
{
    // Read before a change deletes the stored lines, so a delivery the old lines drew on is
    // recomputed even when the new lines no longer name it.
    QSet<int> out;
    const db::Result r = cdata::select(S("select distinct csnrecno from ") + k.lines +
                                           S(" where salerecno=:n and csnrecno>0"),
                                       {{S("n"), record}});
    for (const db::Row& row : r.rows) out.insert(row.value(0).toInt());
    return out;
}

}  // namespace

const CsnKindInfo& CsnKindInfoOf(CsnKind Kind)
{
    // Linear search over the five kinds; a kind not in the table gets the first entry, the
    // debtors' sale.
    for (const CsnKindInfo& k : kinds())
        if (k.kind == Kind) return k;
    return kinds().first();
}

std::optional<CsnKind> CsnKindOfTag(int Tag)
{
    // Zero tags are skipped so that Tag 0 matches nothing; when two kinds share a tag, the earlier
    // kind in the table wins.
    for (const CsnKindInfo& k : kinds()) {
        for (int code : {k.managerTag, k.add, k.change, k.display, k.lineAdd, k.lineChange, k.lineDisplay})
            if (code != 0 && code == Tag) return k.kind;
    }
    return std::nullopt;
}

CsnHeader ReadCsnHeader(CsnKind Kind, qint64 Record)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    CsnHeader h;
    // The left join keeps a header whose party is gone, with empty code and name. When no row
    // matches, a default header is returned, and callers treat a non-positive record as not found.
    const db::Result r = cdata::select(S("select a.*, b.arpcode, b.arpname from ") + k.header + S(" a left join ") +
                                           partyTable(k) + S(" b on (a.arprecno=b.record) where a.record=:n"),
                                       {{S("n"), Record}});
    if (r.rows.isEmpty()) return h;
    auto v = [&](const char* f) { return r.value(0, S(f)); };
    h.record = v("record").toLongLong();
    h.arprecno = v("arprecno").toInt();
    h.arpcode = v("arpcode").toString();
    h.arpname = v("arpname").toString();
    // dateOf lets the date column come back either as a date or as text.
    h.date = dateOf(v("date"));
    h.tranno = v("tranno").toString();
    h.remarks = v("remarks").toString();
    h.invno = v("invno").toString();
    h.invrecno = v("invrecno").toInt();
    h.locked = v("locked").toBool();
    h.cancelled = v("cancelled").toBool();
    h.printed = v("printed").toBool();
    h.valerror = v("valerror").toString();
    return h;
}

QVector<CsnLine> ReadCsnLines(CsnKind Kind, qint64 Record)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    QString sql = S("select a.*, b.code");
    // Receipts draw on no consignment, so they get neither the consignment number column nor its
    // join, and their csnno stays empty.
    if (Kind != CsnKind::CreditorReceipt) sql += S(", c.") + k.consignNumberField() + S(" as csnno");
    sql += S(" from ") + k.lines + S(" a left join stokdat b on (a.stkrecno=b.record)");
    if (Kind != CsnKind::CreditorReceipt)
        sql += S(" left join ") + k.consignHeader() + S(" c on (a.csnrecno=c.record)");
    // Ordered by stock code and then record, so a document's lines come back in the same order
    // each time they are read.
    sql += S(" where a.salerecno=:nSalerecno order by b.code, a.record");
    const db::Result r = cdata::select(sql, {{S("nSalerecno"), Record}});
    QVector<CsnLine> out;
    for (int i = 0; i < r.rows.size(); ++i) out.append(lineFromRow(r, i));
    return out;
}

double TaxRateOf(int TaxRecNo)
{
    // A tax record below 1 means no tax code, and the rate is 0 without a query.
    if (TaxRecNo < 1) return 0.0;
    return cdata::scalar(S("select rate from taxcode where record=:n"), {{S("n"), TaxRecNo}}).toDouble();
}

void ComputeCsnSaleLineAmounts(CsnLine& Line, double TaxRate)
{
    // The rate is a percentage. For example, qty 2 at 10.25 gives gross 20.50; at rate 10 the tax
    // is 2.05 and the total 22.55. Tax is taken from the already-rounded gross.
    Line.grossamt = cents(Line.qty * Line.unitp);
    Line.taxamt = cents(TaxRate * Line.grossamt * 0.01);
    Line.total = cents(Line.grossamt + Line.taxamt);
}

namespace {

// What is left of Stock on consignment C for a document of the kind
// (HeaderRecord) to draw: every line of the item in the delivery or receipt
// (books written before one document held an item once may hold it on
// several), less every other document's sales and returns of it, invoiced,
// numbered or not.
double openConsignmentBalance(CsnKind Kind, int C, int Stock, qint64 HeaderRecord)
{
    // The balance is delivered less sold less returned. A debtors' sale leaves out its own sale
    // lines and a return (isReturn) leaves out its own return lines, so a document being changed
    // does not count against itself. Example: 10 delivered, 4 sold by others and 1 returned leaves
    // 5.
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    const QVariantMap p{{S("c"), C}, {S("s"), Stock}, {S("n"), HeaderRecord}};
    const bool isSale = Kind == CsnKind::DebtorSale;
    const QString salesTable = k.debtor ? S("csnsale2") : S("csncsal2");
    const QString retnTable = k.debtor ? S("csnretn2") : S("csncret2");
    const double sold = cdata::scalar(S("select sum(qty) as qty from ") + salesTable +
                                          S(" where csnrecno=:c and stkrecno=:s") +
                                          (isSale ? S(" and salerecno<>:n") : QString()),
                                      p)
                            .toDouble();
    const double retn = cdata::scalar(S("select sum(qty) as qty from ") + retnTable +
                                          S(" where csnrecno=:c and stkrecno=:s") +
                                          (k.isReturn() ? S(" and salerecno<>:n") : QString()),
                                      p)
                            .toDouble();
    const double delivered =
        cdata::scalar(S("select sum(qty) from ") + k.consignLines() + S(" where salerecno=:c and stkrecno=:s"), p)
            .toDouble();
    // Rounded to four places so that float residue from the sums does not turn a balance of
    // exactly zero into a tiny negative or positive amount.
    return RoundDecimals(4, delivered - sold - retn);
}

}  // namespace

int CheckConsignmentQuantities(CsnKind Kind, qint64 HeaderRecord, QVector<CsnLine>& Lines)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    for (CsnLine& l : Lines) l.valerror.clear();
    // Receipts and creditors' sales are not checked here; their lines only have their old findings
    // cleared, and the count is 0.
    if (Kind == CsnKind::CreditorReceipt || Kind == CsnKind::CreditorSale) return 0;
    // Lines with the same consignment, stock and description are summed, so two lines of one item
    // are checked together against the one balance they share.
    struct Group {
        int c, s;
        QString desc;
        double qty;
    };
    QVector<Group> groups;
    for (const CsnLine& l : Lines) {
        // A line that names no consignment draws on nothing and is not checked.
        if (l.csnrecno <= 0) continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.c == l.csnrecno && g.s == l.stkrecno && g.desc == l.maindesc;
        });
        if (it == groups.end())
            groups.append({l.csnrecno, l.stkrecno, l.maindesc, l.qty});
        else
            it->qty += l.qty;
    }
    int errors = 0;
    for (const Group& g : groups) {
        QString msg;
        // A locked delivery or receipt refuses every line drawing on it, whatever its balance.
        if (cdata::scalar(S("select locked from ") + k.consignHeader() + S(" where record=:c"), {{S("c"), g.c}}).toBool()) {
            msg = S("Consignment is locked");
        } else {
            const double left = openConsignmentBalance(Kind, g.c, g.s, HeaderRecord);
            // Example: with 5 left and the group asking for 6, the difference is -1, so each line
            // of the group gets "Quantity exceeds consignment bal. of 5.00".
            if (RoundDecimals(4, left - g.qty) < 0)
                msg = S("Quantity exceeds consignment bal. of ") + FormatFloat(S("#,0.00"), left);
        }
        if (msg.isEmpty()) continue;
        // The count is of groups, not lines; every line in a failing group carries the same
        // message.
        ++errors;
        for (CsnLine& l : Lines)
            if (l.csnrecno == g.c && l.stkrecno == g.s && l.maindesc == g.desc) l.valerror = msg;
    }
    return errors;
}

QString CsnSaveRefusal(int LineCount, int ErrorCount)
{
    // The empty-document refusal comes first; otherwise 1 error gives "1 error encountered in the
    // body details" and 3 give "3 errors ...".
    if (LineCount == 0) return S("This transaction cannot be saved if there are no body details");
    if (ErrorCount > 0)
        return QString::number(ErrorCount) + S(" error") + (ErrorCount != 1 ? S("s") : QString()) +
               S(" encountered in the body details");
    return QString();
}

QString CheckCsnNumber(CsnKind Kind, const QString& Number, qint64 Record, bool Adding)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    // A blank number is accepted only when adding a kind that draws numbers itself (numberKey
    // set); the save then assigns one.
    if (Number.trimmed().isEmpty()) {
        if (Adding && !k.numberKey.isEmpty()) return QString();
        return S("Field cannot be blank");
    }
    // Numbers are compared trimmed and upper-cased, across every party of the kind.
    const db::Result r = cdata::select(S("select record from ") + k.header +
                                           S(" where upper(tranno)=:cTranno and record>0 "),
                                       {{S("cTranno"), Number.trimmed().toUpper()}});
    // When adding, any existing match is a duplicate. When changing, the only match allowed is the
    // document itself, and two or more matches are always a duplicate.
    if (Adding ? !r.rows.isEmpty()
               : (r.rows.size() > 1 || (r.rows.size() == 1 && r.rows.first().value(0).toLongLong() != Record)))
        return S("Duplicate transaction number found");
    return QString();
}

namespace {

// What a line books: its item, the delivery or receipt it draws on and its
// quantity, in a stable order.
QVector<std::tuple<int, int, double>> bookedLines(const QVector<CsnLine>& Lines)
{
    // Only stock, consignment and quantity rounded to four places are kept, sorted, so reordering
    // lines or changing their prices or descriptions leaves the result equal.
    QVector<std::tuple<int, int, double>> out;
    for (const CsnLine& l : Lines) out.append({l.stkrecno, l.csnrecno, RoundDecimals(4, l.qty)});
    std::sort(out.begin(), out.end());
    return out;
}

// An invoice made from the debtors' sale, or the creditors' sale's number,
// stands on what the stored sale sold.
bool soldLinesStand(CsnKind Kind, const CsnHeader& Stored)
{
    // A new or cancelled sale has nothing standing on it. A debtors' sale is held by its invoice
    // record, a creditors' sale by a non-blank number, and other kinds never.
    if (Stored.record <= 0 || Stored.cancelled) return false;
    if (Kind == CsnKind::DebtorSale) return Stored.invrecno > 0;
    if (Kind == CsnKind::CreditorSale) return !Stored.tranno.trimmed().isEmpty();
    return false;
}

// Why the stored sale may not take Header's party and number and Lines in
// place of its own, when an invoice or its numbering stands on it; empty
// when what it sold is unchanged.
QString soldLinesChangeRefusal(CsnKind Kind, const CsnHeader& Stored, const CsnHeader& Header,
                               const QVector<CsnLine>& Lines)
{
    // A debtors' sale's number is the reference its invoice's stock
    // movements carry.
    const bool renumbered =
        Kind == CsnKind::DebtorSale && Stored.tranno.trimmed().toUpper() != Header.tranno.trimmed().toUpper();
    // Unchanged means the same party, the same booked lines and, for a debtors' sale, the same
    // number. Since Save then keeps the stored lines, edits to a line's price or remarks pass this
    // check but are not written.
    if (!renumbered && Stored.arprecno == Header.arprecno &&
        bookedLines(ReadCsnLines(Kind, Stored.record)) == bookedLines(Lines))
        return QString();
    // The debtors' wording names the invoice; the creditors' wording refers to the numbering.
    if (Kind == CsnKind::DebtorSale)
        return S("Invoice ") + Stored.invno.trimmed() +
               S(" was made from this consignment sale: its number, debtor, items and quantities cannot be changed. "
                 "Cancel the invoice first");
    return S("This creditor's consignment sale is numbered: its creditor, items and quantities cannot be changed. "
             "Delete or cancel it and extract again");
}

}  // namespace

CsnSaveResult SaveConsignmentDocument(CsnKind Kind, const CsnHeader& Header, const QVector<CsnLine>& Lines, bool Adding,
                                      const ui::Progress& Progress)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    // A consignment line's sold and returned quantities are booked by its
    // stock: the same stock twice (on one consignment) would be booked twice.
    QVector<CsnLine> checked = Lines;
    // Works on a copy, since MarkDuplicateCsnLines writes findings into the lines; the first
    // duplicate found stops the save before the transaction opens.
    if (const QString twice = MarkDuplicateCsnLines(Kind, checked); !twice.isEmpty()) throw SaveRefusal(twice);
    CsnSaveResult result;
    db::Transaction tx(cdata::database());
    // The header being changed is read again here rather than taken from Header, so every later
    // judgement sees the row as stored.
    const qint64 oldRecord = Adding ? 0 : Header.record;
    // Judged on the document as stored, under the write lock.
    const CsnHeader stored = Adding ? CsnHeader() : ReadCsnHeader(Kind, oldRecord);
    // A closed period is judged here as well as in the window, which can be
    // passed by, and before a number is drawn: the new date and, for a
    // change, the date stored.
    QString shut = closedPeriodOf(k, Header.date);
    // For a change, both the new date and the stored date must be open; moving a document either
    // into or out of a closed period is refused.
    if (shut.isEmpty() && !Adding) shut = closedPeriodOf(k, stored.date);
    if (!shut.isEmpty()) throw SaveRefusal(shut);
    // An invoice or the numbering stands on a sale's lines.
    const bool keepLines = soldLinesStand(Kind, stored);
    // Only when something stands on the stored sale is the change compared with what it sold;
    // keepLines then also stops the line rewrite below.
    if (keepLines) {
        if (const QString sold = soldLinesChangeRefusal(Kind, stored, Header, Lines); !sold.isEmpty())
            throw CsnSoldLinesRefusal(sold);
    }
    // A changed document of a stock kind has its earlier stock movements reversed first, because
    // the posting below writes them again from the stored lines.
    if (!Adding && !k.stockType.isEmpty()) {
        Progress.step(S("Removing Previous Data..."));
        ReverseStockMovements(k.stockType, static_cast<int>(oldRecord), true);
    }
    Progress.step(S("Saving Header..."));

    QString number = Header.tranno.trimmed();
    // Drawn numbers are tried until one is not already held by a header of the kind, since a typed
    // number may have taken one the sequence would give.
    if (Adding && !k.numberKey.isEmpty()) {
        do {
            NextDocumentNumber(k.numberKey, number);
        } while (cdata::scalar(S("select record from ") + k.header + S(" where tranno=:cTranno"),
                               {{S("cTranno"), number}})
                     .isValid());
        result.numberAssigned = true;
    } else {
        // A typed number is checked again under the write lock: another
        // workstation may have saved it since the field was left.
        const QString refusal = CheckCsnNumber(Kind, number, oldRecord, Adding);
        // Thrown as a plain runtime error, which rolls the transaction back like any other
        // exception.
        if (!refusal.isEmpty()) throw std::runtime_error(refusal.toStdString());
    }
    WriteUserLog((Adding ? S("Add") : S("Change")) + S(" Consignment ") + k.docWord, Adding ? S("ADD") : S("CHANGE"),
                 number);

    // Used only for the update; an insert names its columns directly.
    const QVariantMap head{{S("nArprecno"), Header.arprecno},
                           {S("dDate"), Header.date},
                           {S("cTranno"), number},
                           {S("cRemarks"), Header.remarks}};
    qint64 n = oldRecord;
    if (Adding) {
        // The insert returns the new header's record, which every line and posting below refers
        // to.
        n = cdata::insert(k.header, {{S("arprecno"), Header.arprecno},
                                     {S("date"), Header.date},
                                     {S("tranno"), number},
                                     {S("remarks"), Header.remarks}});
    } else {
        QVariantMap p = head;
        p.insert(S("nRecord"), n);
        cdata::execute(S("update ") + k.header +
                           S(" set arprecno=:nArprecno, date=:dDate, tranno=:cTranno, remarks=:cRemarks where record=:nRecord"),
                       p);
    }
    QSet<int> consignments;
    if (!Adding) {
        // When the lines stand, they stay and so do the consignments they name; otherwise the
        // stored lines are deleted and rewritten from Lines.
        consignments = namedConsignments(k, n);
        if (!keepLines) cdata::execute(S("delete from ") + k.lines + S(" where salerecno=:n"), {{S("n"), n}});
    }
    Progress.step(S("Saving Details..."));
    // A sale an invoice or the numbering stands on keeps the lines it has:
    // what they sold is unchanged, and the invoice's lines name them.
    for (const CsnLine& l : keepLines ? QVector<CsnLine>() : Lines) {
        db::FieldValues v{{S("salerecno"), n}, {S("stkrecno"), l.stkrecno}, {S("maindesc"), l.maindesc},
                          {S("qty"), l.qty}};
        // Receipts have no csnrecno column, and only debtor kinds store prices, tax and foreign
        // amounts on their lines.
        if (Kind != CsnKind::CreditorReceipt) v.append({S("csnrecno"), l.csnrecno});
        if (k.debtor) {
            v.append({{S("glrecno"), l.glrecno},       {S("adddesc"), l.adddesc},     {S("unitp"), l.unitp},
                      {S("grossamt"), l.grossamt},     {S("discamt"), l.discamt},     {S("discprct"), l.discprct},
                      {S("cdiscamt"), l.cdiscamt},     {S("taxrecno"), l.taxrecno},   {S("taxamt"), l.taxamt},
                      {S("total"), l.total},           {S("remarks"), l.remarks},     {S("cntryrecno"), l.cntryrecno},
                      {S("currecno"), l.currecno},     {S("fxamtexgst"), l.fxamtexgst}, {S("fxamtgst"), l.fxamtgst}});
        }
        cdata::insert(k.lines, v);
        // Collected together with those of the old lines, so that every delivery or receipt gained
        // or dropped is recomputed.
        if (l.csnrecno > 0) consignments.insert(l.csnrecno);
    }
    // Posted from the stored document, as the ledger rebuild posts it again.
    if (!k.stockType.isEmpty())
        WritePostingPlan(PlanDocumentPosting(ReadStoredDocument(k.stockType, static_cast<int>(n)), ReadDocumentPostingContext()));
    // Consignments are recomputed in ascending record order. For debtor kinds each delivery's
    // in-use flag follows from whether any sale or return line still draws on it.
    if (Kind != CsnKind::CreditorReceipt) {
        Progress.step(S("Updating Consignment Quantities..."));
        QList<int> list = consignments.values();
        std::sort(list.begin(), list.end());
        for (int c : list) {
            RecomputeConsignmentQuantities(k.debtor, c);
            if (k.debtor) RecomputeDeliveryInUse(c);
        }
    } else if (!Adding) {
        // The lines were written again without what the sales and returns
        // drawing on them booked.
        RecomputeConsignmentQuantities(false, static_cast<int>(n));
    }
    // CommitSave's answer is passed back as notDurable, together with the record and the number
    // actually written.
    result.notDurable = CommitSave(tx);
    result.record = n;
    result.number = number;
    return result;
}

// A delivery is in use while any debtors' sale or return line names it. The return lines are
// counted only when no sale line does.
void RecomputeDeliveryInUse(int ConsignRecNo)
{
    const QVariantMap p{{S("nRecord"), ConsignRecNo}};
    bool inuse = cdata::scalar(S("select count(record) as nCount from csnsale2 where csnrecno=:nRecord"), p).toInt() > 0;
    if (!inuse)
        inuse = cdata::scalar(S("select count(record) as nCount from csnretn2 where csnrecno=:nRecord"), p).toInt() > 0;
    cdata::execute(S("update consign set inuse=:lInuse where record=:nRecord "),
                   {{S("lInuse"), inuse}, {S("nRecord"), ConsignRecNo}});
}

// Adds one line, at its full open balance, for each item still open on the party's unlocked
// deliveries or receipts that the document lacks. Returns how many were added; kinds with nothing
// to draw on return 0.
int AddAllOpenConsignmentLines(CsnKind Kind, int ArpRecNo, qint64 HeaderRecord, QVector<CsnLine>& Lines)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    if (Kind == CsnKind::CreditorReceipt || Kind == CsnKind::CreditorSale) return 0;
    // One line per delivery or receipt and item, described as the first of
    // its lines (books written before one document held an item once may
    // hold it on several), offering what the save's quantity check lets this
    // document draw: the sales not yet invoiced or numbered take their share
    // too.
    const QString sql =
        S("select a.*, b.") + k.consignNumberField() + S(" as csnno, ") +
        (k.debtor ? S("c.rate as taxrate,") : QString()) + S(" d.code from ") + k.consignLines() +
        S(" a join (select salerecno, stkrecno, min(record) as firstrec from ") + k.consignLines() +
        S(" group by salerecno, stkrecno having sum(qty-(qtysold+qtyretn))>0) x on (a.record=x.firstrec) left join ") +
        k.consignHeader() + S(" b on (a.salerecno=b.record) ") +
        (k.debtor ? S("left join taxcode c on (a.taxrecno=c.record)") : QString()) +
        S(" left join stokdat d on (a.stkrecno=d.record) where not b.locked "
          "and b.arprecno=:nArprecno order by d.code, a.record ");
    // The subquery keeps the first line of each consignment and item whose stored quantities are
    // still open. openConsignmentBalance then recounts, including sales not yet invoiced.
    const db::Result r = cdata::select(sql, {{S("nArprecno"), ArpRecNo}});
    int added = 0;
    for (int i = 0; i < r.rows.size(); ++i) {
        const int stk = r.value(i, S("stkrecno")).toInt();
        const QString desc = r.value(i, S("maindesc")).toString();
        const int csn = r.value(i, S("salerecno")).toInt();
        const bool present = std::any_of(Lines.begin(), Lines.end(), [&](const CsnLine& l) {
            return l.stkrecno == stk && l.maindesc == desc;
        });
        // An item already on the document with the same description is skipped whatever
        // consignment it draws on, so the same item is not offered twice.
        if (present) continue;
        const double open = openConsignmentBalance(Kind, csn, stk, HeaderRecord);
        if (open <= 0) continue;
        CsnLine l;
        // New lines get negative records, -1, -2 and so on by position, which keeps them apart
        // from stored lines until saved.
        l.record = -(Lines.size() + 1);
        l.stkrecno = stk;
        l.code = r.value(i, S("code")).toString();
        l.maindesc = desc;
        l.qty = open;
        l.csnrecno = csn;
        l.csnno = r.value(i, S("csnno")).toString();
        if (k.debtor) {
            l.adddesc = r.value(i, S("adddesc")).toString();
            l.unitp = r.value(i, S("unitp")).toDouble();
            l.discamt = r.value(i, S("discamt")).toDouble();
            l.discprct = r.value(i, S("discprct")).toDouble();
            l.taxrecno = r.value(i, S("taxrecno")).toInt();
            l.remarks = r.value(i, S("remarks")).toString();
            l.glrecno = r.value(i, S("glrecno")).toInt();
            // Debtor lines are priced from the consignment line's unit price and the tax rate
            // joined in, with amounts worked as in ComputeCsnSaleLineAmounts.
            ComputeCsnSaleLineAmounts(l, r.value(i, S("taxrate")).toDouble());
        }
        Lines.append(l);
        ++added;
    }
    return added;
}

QString GetAllMessage(CsnKind Kind, int Added)
{
    // Zero gives the not-found text naming the party; otherwise, for example, 1 gives "1 stock
    // item added successfully" and 4 gives "4 stock items ...".
    if (Added == 0)
        return S("Open consignment quantities were not found for this ") + CsnKindInfoOf(Kind).partyWord();
    return QString::number(Added) + S(" stock item") + (Added != 1 ? S("s") : QString()) + S(" added successfully");
}

std::optional<CsnLine> FindConsignmentLine(CsnKind Kind, int ArpRecNo, int StkRecNo, const QString& CsnNo)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    // Only a consignment of this party with this number counts; of its lines for the stock, the
    // one with the lowest record is taken.
    const db::Result r = cdata::select(
        S("select * from ") + k.consignLines() + S(" where stkrecno=:nStkrecno and salerecno in (select record from ") +
            k.consignHeader() + S(" where arprecno=:nArprecno and ") + k.consignNumberField() + S("=:cCsnno) order by record"),
        {{S("nStkrecno"), StkRecNo}, {S("nArprecno"), ArpRecNo}, {S("cCsnno"), CsnNo}});
    if (r.rows.isEmpty()) return std::nullopt;
    CsnLine l = lineFromRow(r, 0);
    // On a consignment's own lines, salerecno is the consignment header, so it becomes the line's
    // csnrecno.
    l.csnrecno = r.value(0, S("salerecno")).toInt();
    l.csnno = CsnNo;
    // A line with no description is treated as not found.
    if (l.maindesc.isEmpty()) return std::nullopt;
    return l;
}

int ConsignmentRecordOfNumber(CsnKind Kind, const QString& CsnNo)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    return cdata::scalar(S("select record from ") + k.consignHeader() + S(" where ") + k.consignNumberField() +
                             S("=:cCsnno"),
                         {{S("cCsnno"), CsnNo}})
        .toInt();
}

void CopyConsignmentLine(CsnKind Kind, const CsnLine& From, CsnLine& To)
{
    // Every kind takes the item, description and consignment. Only a debtors' sale also takes
    // pricing, with its discounts and foreign amounts reset to zero and its amounts worked again
    // at the tax code's current rate.
    To.stkrecno = From.stkrecno;
    To.maindesc = From.maindesc;
    To.csnrecno = From.csnrecno;
    To.csnno = From.csnno;
    if (Kind == CsnKind::DebtorSale) {
        To.glrecno = From.glrecno;
        To.adddesc = From.adddesc;
        To.unitp = From.unitp;
        To.taxrecno = From.taxrecno;
        To.remarks = From.remarks;
        To.discamt = To.discprct = To.cdiscamt = 0.0;
        To.cntryrecno = To.currecno = 0;
        To.fxamtexgst = To.fxamtgst = 0.0;
        ComputeCsnSaleLineAmounts(To, TaxRateOf(To.taxrecno));
    }
}

QString CsnActionWord(CsnAction Action)
{
    switch (Action) {
    case CsnAction::Delete: return S("deleted");
    case CsnAction::Cancel: return S("cancelled");
    // Uncancel gives "un-cancelled".
    case CsnAction::Uncancel: return S("un-") + S("cancelled");
    }
    return QString();
}

QString CheckCsnDate(CsnKind Kind, const QDate& Date)
{
    QString msg;
    // Entry-date rules come first; the closed period is judged only for kinds that move stock.
    if (!ValidateEntryDate(msg, Date)) return msg;
    return closedPeriodOf(CsnKindInfoOf(Kind), Date);
}

namespace {

QString inUseRefusal(CsnAction Action)
{
    // Only Delete says "deleted"; Cancel and Uncancel both say "cancelled".
    return S("This transaction cannot be ") + (Action == CsnAction::Delete ? S("deleted") : S("cancelled")) +
           S(" because it being used");
}

// A debtors' consignment sale that is invoiced has booked its quantities as
// sold, and its invoice stands on them: it goes only once the invoice's
// cancellation has taken them back. Deleted or cancelled first, nothing
// would record what the invoice sold, and the next ledger rebuild would
// give the delivery its goods back to sell again.
QString invoicedSaleRefusal(CsnKind Kind, const CsnHeader& Header, CsnAction Action)
{
    // Example: an invoiced debtors' sale asked to Cancel gets the in-use refusal; the same sale
    // asked to Uncancel gets none.
    if (Kind != CsnKind::DebtorSale || Action == CsnAction::Uncancel || Header.invrecno <= 0) return QString();
    return inUseRefusal(Action);
}

// A numbered creditors' consignment sale whose invoice is no longer stored
// (a closing that condensed or Clear Invoice Data removed it, its postings
// kept) accounts goods that no extraction could ever take up again:
// deleted or cancelled, they would be back on the receipt as at home,
// though sold.
QString removedInvoiceRefusal(CsnKind Kind, const CsnHeader& Header, CsnAction Action)
{
    // Applies only to numbered creditors' sales, and never to Uncancel.
    if (Kind != CsnKind::CreditorSale || Action == CsnAction::Uncancel || Header.tranno.trimmed().isEmpty())
        return QString();
    // An invoice counts as gone when a line still names its record but no row of sales has that
    // record.
    const db::Result gone = cdata::select(S("select distinct invno from csncsal2 where salerecno=:n and invrecno>0 and "
                                            "not invrecno in (select record from sales) order by invno"),
                                          {{S("n"), Header.record}});
    if (gone.rows.isEmpty()) return QString();
    // A sale of a closed year may name thousands: the first few are named,
    // so that the box fits on a screen.
    QStringList numbers;
    // At most kInvoicesNamed are named. If 7 were gone and 5 were named, the text would end "… and
    // 2 more".
    for (int i = 0; i < gone.rows.size() && i < kInvoicesNamed; ++i) numbers << gone.rows.at(i).value(0).toString().trimmed();
    const qsizetype more = gone.rows.size() - numbers.size();
    return S("This transaction cannot be ") + CsnActionWord(Action) + S(": invoice") +
           (gone.rows.size() > 1 ? S("s ") : S(" ")) + numbers.join(S(", ")) +
           (more > 0 ? S(" and ") + FormatFloat(S("#,##0"), static_cast<double>(more)) + S(" more") : QString()) +
           S(" it accounts to the creditor ") + (gone.rows.size() > 1 ? S("are") : S("is")) +
           S(" no longer stored, and the goods could never be extracted again");
}

}  // namespace

QString CsnActionRefusal(CsnKind Kind, const CsnHeader& Header, CsnAction Action)
{
    // A document not yet stored has nothing to refuse. The checks run in this order: locked,
    // closed period, unnumbered creditors' sale, invoiced sale, removed invoice, receipt in use.
    // The first refusal found is returned.
    if (Header.record <= 0) return QString();
    if (Header.locked) return S("Locked transactions cannot be ") + CsnActionWord(Action);
    if (const QString shut = closedPeriodRefusal(CsnKindInfoOf(Kind), actionStep(Action), Header.date); !shut.isEmpty())
        return shut;
    // An unnumbered creditors' sale is only an extraction result, so it may be deleted but neither
    // cancelled nor uncancelled.
    if (Kind == CsnKind::CreditorSale && Action != CsnAction::Delete && Header.tranno.trimmed().isEmpty())
        return S("Unassigned creditor's consignment sales can only be deleted");
    if (const QString used = invoicedSaleRefusal(Kind, Header, Action); !used.isEmpty()) return used;
    if (const QString gone = removedInvoiceRefusal(Kind, Header, Action); !gone.isEmpty()) return gone;
    // IsRecordInUse is asked about receipts only; other kinds rely on the checks above.
    if (Kind == CsnKind::CreditorReceipt && IsRecordInUse(static_cast<int>(Header.record), S("csncrct")))
        return inUseRefusal(Action);
    return QString();
}

QString CsnLockRefusal(CsnKind Kind, const CsnHeader& Header)
{
    // Locking is refused only for a closed period; a cancelled or already locked document may
    // still be toggled.
    if (Header.record <= 0) return QString();
    return closedPeriodRefusal(CsnKindInfoOf(Kind), ClosedPeriodStep::Lock, Header.date);
}

QString CsnChangeRefusal(CsnKind Kind, const CsnHeader& Header)
{
    if (Header.record <= 0) return QString();
    // Cancelled is checked before locked, so a cancelled document, which cancelling also locks,
    // gets the cancelled wording.
    if (Header.cancelled) return S("Cancelled transactions cannot be changed");
    if (Header.locked) return S("Locked transactions cannot be changed");
    return closedPeriodRefusal(CsnKindInfoOf(Kind), ClosedPeriodStep::Change, Header.date);
}

QString CsnActionQuestion(CsnKind Kind, const CsnHeader& Header, CsnAction Action)
{
    switch (Action) {
    case CsnAction::Delete: {
        QString q = S("Are you sure you want to DELETE this transaction?");
        const bool unnumbered = Kind == CsnKind::CreditorSale && Header.tranno.trimmed().isEmpty();
        // Deleting leaves a gap in the numbering, so the warning is added except for receipts and
        // unnumbered creditors' sales.
        if (Kind != CsnKind::CreditorReceipt && !unnumbered) q += S("\nThe transaction numbers will not be running!");
        return q;
    }
    case CsnAction::Cancel: return S("Are you sure you want to CANCEL this transaction?");
    case CsnAction::Uncancel: return S("Are you sure you want to ") + S("UN-") + S("CANCEL this transaction?");
    }
    return QString();
}

namespace {

// The header as stored now, in the caller's transaction; one another
// workstation deleted since the list showed it is refused as the engine
// refuses a row gone, before anything is written or logged for it.
CsnHeader storedCsnHeader(CsnKind Kind, qint64 Record)
{
    // Called inside the caller's transaction; the thrown error rolls it back before any write or
    // user log.
    const CsnHeader h = ReadCsnHeader(Kind, Record);
    if (h.record <= 0)
        throw db::recordDeletedError(CsnKindInfoOf(Kind).header);
    return h;
}

}  // namespace

void ApplyCsnAction(CsnKind Kind, qint64 Record, CsnAction Action, const QString& Scratch)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    const QVariantMap n{{S("n"), Record}};
    db::Transaction tx(cdata::database());
    // The refusals are judged again on this stored header; the window's earlier judgement may be
    // out of date.
    const CsnHeader h = storedCsnHeader(Kind, Record);
    // Judged again on the row as stored, where no other save slips in.
    if (const QString shut = closedPeriodRefusal(k, actionStep(Action), h.date); !shut.isEmpty()) throw SaveRefusal(shut);
    if (const QString used = invoicedSaleRefusal(Kind, h, Action); !used.isEmpty()) throw SaveRefusal(used);
    if (const QString gone = removedInvoiceRefusal(Kind, h, Action); !gone.isEmpty()) throw SaveRefusal(gone);
    // The lines are read before any change, because they are zeroed or deleted below and their
    // consignments and invoices are needed afterwards.
    const db::Result lines =
        cdata::select(S("select * from ") + k.lines + S(" where salerecno=:n order by record"), n);
    // Delete and Cancel reverse what the document did. Uncancel only clears the cancelled flag;
    // its lines stay zeroed and it stays locked.
    const bool reversing = Action != CsnAction::Uncancel;
    if (reversing && (Kind == CsnKind::DebtorReturn || Kind == CsnKind::CreditorReceipt ||
                      Kind == CsnKind::CreditorReturn)) {
        // Only returns and receipts have stock movements to reverse; sales move stock through
        // their invoices.
        const QString type = Kind == CsnKind::DebtorReturn    ? S("CSNR")
                             : Kind == CsnKind::CreditorReceipt ? S("CSNCRCT")
                                                                : S("CSNCR");
        ReverseStockMovements(type, static_cast<int>(Record), true);
    }
    // Each invoice a numbered creditors' sale's lines name has csncproc cleared, the flag the
    // numbering sets, so a later extraction can take it up again.
    if (reversing && Kind == CsnKind::CreditorSale && !h.tranno.trimmed().isEmpty()) {
        for (int i = 0; i < lines.rows.size(); ++i)
            cdata::execute(S("update sales set csncproc=False where record=:nInvrecno"),
                           {{S("nInvrecno"), lines.value(i, S("invrecno"))}});
    }
    const bool deliveries = Kind == CsnKind::DebtorSale || Kind == CsnKind::DebtorReturn;
    // The lines lose their csnrecno on Cancel and disappear on Delete, so the deliveries they name
    // are first copied into the table named by Scratch and read back afterwards.
    const QString scratch = QLatin1Char('"') + Scratch + QLatin1Char('"');
    if (deliveries)
        cdata::execute(S("select distinct csnrecno into ") + scratch + S(" from ") + k.lines +
                           S(" where salerecno=:n and csnrecno>0 "),
                       n);
    if (Action == CsnAction::Delete) {
        cdata::execute(S("delete from ") + k.lines + S(" where salerecno=:n"), n);
        cdata::execute(S("delete from ") + k.header + S(" where record=:n"), n);
    } else {
        // Cancel and Uncancel keep the lines but zero their quantity and links. Receipts also zero
        // what was booked as sold and returned, and creditors' sales drop their invoice reference.
        QString set = S("qty=0.00");
        if (k.debtor)
            set += S(", glrecno=0, unitp=0, grossamt=0, discamt=0, discprct=0, cdiscamt=0, taxrecno=0, taxamt=0, "
                     "total=0, csnrecno=0");
        else if (Kind == CsnKind::CreditorReceipt)
            set += S(", qtysold=0.00, qtyretn=0.00");
        else if (Kind == CsnKind::CreditorSale)
            set += S(", csnrecno=0, invno='', invrecno=0");
        else
            set += S(", csnrecno=0");
        cdata::execute(S("update ") + k.lines + S(" set ") + set + S(" where salerecno=:n"), n);
        QVariantMap p = n;
        p.insert(S("lCancelled"), Action == CsnAction::Cancel);
        // Both Cancel and Uncancel leave the header locked. A debtors' sale also loses its invoice
        // number and record.
        cdata::execute(S("update ") + k.header + S(" set cancelled=:lCancelled, locked=True") +
                           (Kind == CsnKind::DebtorSale ? S(", invno='', invrecno=0") : QString()) +
                           S(" where record=:n"),
                       p);
    }
    if (deliveries) {
        const db::Result named = cdata::select(S("select csnrecno from ") + scratch);
        for (const db::Row& row : named.rows) RecomputeDeliveryInUse(row.value(0).toInt());
    }
    // What the document booked on the deliveries or receipts it drew on is
    // taken back by the one booking rule, now that it is gone or cancelled.
    if (Kind != CsnKind::CreditorReceipt) {
        // Taken from the lines read before the change; a zero csnrecno is skipped.
        QSet<int> drawn;
        for (int i = 0; i < lines.rows.size(); ++i) drawn.insert(lines.value(i, S("csnrecno")).toInt());
        for (int c : drawn)
            if (c > 0) RecomputeConsignmentQuantities(k.debtor, c);
    }
    const QString what = Action == CsnAction::Delete   ? S("Delete")
                         : Action == CsnAction::Cancel ? S("Cancel")
                                                       : S("Remove Cancellation");
    const QString action = Action == CsnAction::Delete   ? S("DELETE")
                           : Action == CsnAction::Cancel ? S("CANCEL")
                                                         : S("UNCANCEL");
    // The user log names the kind's caption with the action and the stored number.
    WriteUserLog(k.caption + S(": ") + what, action, h.tranno);
    CommitSave(tx);
}

void ToggleCsnLock(CsnKind Kind, qint64 Record)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    db::Transaction tx(cdata::database());
    const CsnHeader h = storedCsnHeader(Kind, Record);
    // Lock and unlock are both judged as the Lock step of the closed period.
    if (const QString shut = closedPeriodRefusal(k, ClosedPeriodStep::Lock, h.date); !shut.isEmpty()) throw SaveRefusal(shut);
    cdata::execute(S("update ") + k.header + S(" set locked=:lLocked where record=:n"),
                   {{S("lLocked"), !h.locked}, {S("n"), Record}});
    // The log words follow the state before the toggle: a locked document logs Unlock.
    WriteUserLog(k.caption + S(": ") + (h.locked ? S("Unlock") : S("Lock")) + S(" Transaction"),
                 h.locked ? S("UNLOCK") : S("LOCK"), h.tranno);
    CommitSave(tx);
}

int ValidateConsignments(CsnKind Kind, const QDate& From, const QVector<qint64>& Records,
                         const ui::Progress& Progress)
{
    const CsnKindInfo& k = CsnKindInfoOf(Kind);
    const int count = static_cast<int>(Records.size());
    Progress.step(S("Preparing..."));
    Progress.position(0, count);
    // One transaction: the old findings go and the new ones come together,
    // so a failure midway leaves every finding as it was. On the job runner
    // it joins the runner's transaction, which the runner commits.
    db::Transaction tx(cdata::database());
    const QVariantMap d{{S("dDate"), From}};
    // Findings are cleared for every document dated from From, not only those in Records, so a
    // document outside Records keeps no old finding.
    cdata::execute(S("update ") + k.header + S(" set valerror='' where date>=:dDate"), d);
    cdata::execute(S("update ") + k.lines + S(" set valerror='' where salerecno in (select record from ") + k.header +
                       S(" where date>=:dDate)"),
                   d);
    // With no ending date stored the date is invalid, and the after-date check is skipped.
    const QDate lastAllowed = dateOf(cdata::scalar(S("select entrydate2 from prefer")));
    Progress.step(S("Validating..."));
    int errors = 0, checked = 0;
    for (qint64 rec : Records) {
        Progress.position(++checked, count);
        const CsnHeader h = ReadCsnHeader(Kind, rec);
        // Missing and cancelled documents are skipped without a finding.
        if (h.record <= 0 || h.cancelled) continue;
        QString msg;
        const QVariantMap n{{S("n"), rec}};
        // The checks run in this order: party, blank date, date after the ending date, duplicate
        // number, body. Only the first finding is stored on the header.
        if (!cdata::scalar(S("select record from ") + partyTable(k) + S(" where record=:p"), {{S("p"), h.arprecno}})
                 .isValid()) {
            msg = S("Invalid ") + k.partyWord() + S(" code");
        } else if (!h.date.isValid()) {
            msg = S("Date is blank");
        } else if (lastAllowed.isValid() && h.date > lastAllowed) {
            msg = S("Date is after the ending allowed date");
        } else {
            // Here a number is a duplicate only within the same party, unlike CheckCsnNumber,
            // which compares across all parties.
            const db::Result dup = cdata::select(S("select record from ") + k.header +
                                                     S(" where tranno=:cTranno and arprecno=:p"),
                                                 {{S("cTranno"), h.tranno}, {S("p"), h.arprecno}});
            if (dup.rows.size() > 1 || (dup.rows.size() == 1 && dup.rows.first().value(0).toLongLong() != rec)) {
                msg = S("Duplicate transaction number found");
            } else {
                const db::Result lines = cdata::select(S("select * from ") + k.lines + S(" where salerecno=:n"), n);
                // An empty body gives its own message; the line loop then finds nothing to set
                // lineErrors.
                if (lines.rows.isEmpty()) msg = S("No body items found");
                bool lineErrors = false;
                for (int i = 0; i < lines.rows.size(); ++i) {
                    QString lm;
                    // Each failing line stores its own message, and the header then gets the
                    // summary "Error(s) found in body section".
                    if (!cdata::scalar(S("select record from stokdat where record=:s"),
                                       {{S("s"), lines.value(i, S("stkrecno"))}})
                             .isValid())
                        lm = S("Stock code is not valid");
                    else if (lines.value(i, S("qty")).toDouble() <= 0)
                        lm = S("Quantity must be more than 0");
                    else if (Kind != CsnKind::CreditorReceipt &&
                             cdata::scalar(S("select ") + k.consignNumberField() + S(" from ") + k.consignHeader() +
                                               S(" where record=:c"),
                                           {{S("c"), lines.value(i, S("csnrecno"))}})
                                 .toString()
                                 .trimmed()
                                 .isEmpty())
                        lm = S("Consignment number is not valid");
                    if (lm.isEmpty()) continue;
                    lineErrors = true;
                    cdata::execute(S("update ") + k.lines + S(" set valerror=:m where record=:r"),
                                   {{S("m"), lm}, {S("r"), lines.value(i, S("record"))}});
                }
                if (lineErrors) msg = S("Error(s) found in body section");
            }
        }
        if (msg.isEmpty()) continue;
        // The count is of documents, not lines.
        ++errors;
        cdata::execute(S("update ") + k.header + S(" set valerror=:m where record=:n"), {{S("m"), msg}, {S("n"), rec}});
    }
    // Committed before the progress is set to complete. Called from within a job, the commit
    // belongs to the runner's transaction.
    CommitSave(tx);
    Progress.step(S("Completed"));
    Progress.position(count, count);
    return errors;
}

QString CsnValidationMessage(int Errors)
{
    if (Errors == 0) return S("Validation completed without errors");
    // For example, 2 errors give "Validation completed WITH 2 errors".
    return S("Validation completed WITH ") + QString::number(Errors) + S(" error") + (Errors != 1 ? S("s") : QString());
}

namespace {
CsnStock stockWhere(const QString& where, const QVariantMap& p)
{
    const db::Result r =
        cdata::select(S("select record, code, name, ums, iscsnc from stokdat where ") + where, p);
    // Only the first matching row is used; no match gives a default, empty stock.
    if (r.rows.isEmpty()) return {};
    return {r.value(0, S("record")).toInt(), r.value(0, S("code")).toString(), r.value(0, S("name")).toString(),
            r.value(0, S("ums")).toString(), r.value(0, S("iscsnc")).toBool()};
}
}  // namespace

CsnStock FindCsnStock(const QString& Code) { return stockWhere(S("code=:c"), {{S("c"), Code}}); }
CsnStock CsnStockOfRecord(int Record) { return stockWhere(S("record=:r"), {{S("r"), Record}}); }

QString TaxCodeText(int TaxRecNo)
{
    // A tax record below 1 has no code, and empty text is returned without a query.
    if (TaxRecNo < 1) return QString();
    return cdata::scalar(S("select code from taxcode where record=:r"), {{S("r"), TaxRecNo}}).toString();
}

void GlCodeAndName(int GlRecNo, QString& Code, QString& Name)
{
    const db::Result r = cdata::select(S("select glcode, glname from glac where record=:r"), {{S("r"), GlRecNo}});
    // When no account matches, both Code and Name are cleared.
    Code = r.rows.isEmpty() ? QString() : r.value(0, S("glcode")).toString();
    Name = r.rows.isEmpty() ? QString() : r.value(0, S("glname")).toString();
}

CsnParty FindCsnParty(CsnKind Kind, const QString& Code)
{
    const db::Result r = cdata::select(S("select record, arpcode, arpname from ") + partyTable(CsnKindInfoOf(Kind)) +
                                           S(" where arpcode=:c"),
                                       {{S("c"), Code}});
    // No match gives a default, empty party.
    if (r.rows.isEmpty()) return {};
    return {r.value(0, S("record")).toInt(), r.value(0, S("arpcode")).toString(), r.value(0, S("arpname")).toString()};
}

QString CsnDuplicateLine(const QVector<CsnLine>& Lines, int StkRecNo, int CsnRecNo, bool WithCsn, int OwnLine)
{
    for (int i = 0; i < Lines.size(); ++i) {
        const CsnLine& l = Lines[i];
        // The line at OwnLine is skipped. Stock alone decides unless WithCsn is set, when the
        // consignment must also match: the same stock on two different deliveries is then no
        // duplicate.
        if (i == OwnLine || l.stkrecno != StkRecNo || (WithCsn && l.csnrecno != CsnRecNo)) continue;
        return S("Duplicate stock code ") + (WithCsn ? S("and consignment number ") : QString()) + S("found");
    }
    return QString();
}

QString MarkDuplicateCsnLines(CsnKind Kind, QVector<CsnLine>& Lines)
{
    // Creditors' sales are made by extraction, one line per invoice line.
    if (Kind == CsnKind::CreditorSale) return QString();
    QString first;
    for (int i = 0; i < Lines.size(); ++i) {
        CsnLine& l = Lines[i];
        // Consignment numbers are compared only for lines that draw on one; receipts compare stock
        // alone.
        const bool withCsn = Kind != CsnKind::CreditorReceipt && l.csnrecno > 0;
        const QString m = CsnDuplicateLine(Lines, l.stkrecno, l.csnrecno, withCsn, i);
        if (m.isEmpty()) continue;
        // Both lines of a pair are marked, since each finds the other; the first message found is
        // the one returned.
        l.valerror = m;
        if (first.isEmpty()) first = m;
    }
    return first;
}
