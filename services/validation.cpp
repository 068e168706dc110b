/*
 * Checks posted documents (sales and purchase invoices, consignments, debtor and creditor notes,
 * AR invoices, receipts, payments, stock receipts and adjustments) and GL transactions, and
 * records each finding in the row's valerror field plus a valerror table row for every failing
 * document. Rows are read into maps keyed by lower-cased field names, and every code-table lookup
 * goes through recordOf, which caches per table and record while a ValidationLookups object lives
 * on the thread. For documents, validate runs the header checks, then the line checks, then the
 * totals comparison, and hands every message to a Writer. ValidateDocument and
 * ValidateDocumentForRebuild differ only in that Writer and in the rebuild flag, which turns on
 * extra checks. checkGLTranRow serves both the single-row check and the batch walk in
 * ValidateGLTransactions.
 */
#include "services/validation.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/companydata.h"

#include <QHash>
#include <QVariantMap>
#include <QVector>

#include <cmath>
#include <optional>

namespace {

using Values = QVariantMap;  // one row: field name in lower case -> value

// Copies the dataset's current row into a map keyed by lower-cased field name, so the lookups
// below by lower-case names work whatever case the engine reports.
Values rowOf(const db::DataSet& ds)
{
    Values v;
    for (int i = 0; i < ds.fieldCount(); ++i) v.insert(ds.field(i).fieldName().toLower(), ds.field(i).value());
    return v;
}

// Runs the statement through cdata::select and turns each result row into a map keyed by
// lower-cased column name; a query with no rows gives an empty vector.
QVector<Values> select(const QString& sql, const QVariantMap& params)
{
    const db::Result r = cdata::select(sql, params);
    QVector<Values> rows;
    rows.reserve(r.rows.size());
    for (const db::Row& row : r.rows) {
        Values v;
        for (int c = 0; c < r.columns.size(); ++c) v.insert(r.columns.at(c).toLower(), row.value(c));
        rows << v;
    }
    return rows;
}

// The row of a code table with that record; nothing when there is none. The
// table names are the program's own.
// The rows a ValidationLookups keeps: table -> record -> row (none when
// missing).
using LookupCache = QHash<QString, QHash<qint64, std::optional<Values>>>;
// Non-null only while an owning ValidationLookups exists on this thread; being thread_local, one
// thread's cache is never seen by another. Null means every lookup queries the table.
thread_local LookupCache* lookupCache = nullptr;

// A null record or record 0 gives nothing without any query. With a cache, misses are stored as
// well as hits, so two lines naming the same missing taxcode record run one query, not two.
std::optional<Values> recordOf(const QString& table, const QVariant& record)
{
    if (record.isNull() || record.toLongLong() == 0) return std::nullopt;
    if (lookupCache) {
        QHash<qint64, std::optional<Values>>& rows = (*lookupCache)[table];
        const qint64 key = record.toLongLong();
        auto it = rows.constFind(key);
        // A cached miss returns the stored empty optional, so it reads the same as a fresh miss.
        if (it != rows.constEnd()) return it.value();
        const QVector<Values> found = select(QStringLiteral("select * from ") + table + QStringLiteral(" where record=:nRecord"),
                                             {{QStringLiteral("nRecord"), key}});
        std::optional<Values> row;
        if (!found.isEmpty()) row = found.first();
        rows.insert(key, row);
        return row;
    }
    const QVector<Values> rows = select(QStringLiteral("select * from ") + table + QStringLiteral(" where record=:nRecord"),
                                        {{QStringLiteral("nRecord"), record.toLongLong()}});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// These accessors read a field by its lower-case name; a field absent from the row gives
// QVariant's conversion of an invalid value: 0, 0, an empty string or false.
double num(const Values& v, const char* name)
{
    return v.value(QString::fromLatin1(name)).toDouble();
}

int integer(const Values& v, const char* name)
{
    return v.value(QString::fromLatin1(name)).toInt();
}

QString text(const Values& v, const char* name)
{
    return v.value(QString::fromLatin1(name)).toString();
}

bool flag(const Values& v, const char* name)
{
    return v.value(QString::fromLatin1(name)).toBool();
}

// A field that is missing or holds only whitespace counts as blank.
bool blank(const Values& v, const char* name)
{
    return text(v, name).trimmed().isEmpty();
}

// Amount comparisons in this file round both sides with RoundDecimals to two decimals rather than
// comparing the raw doubles.
double R(double value)
{
    return RoundDecimals(2, value);
}

// ------------------------------------------------------------ the kinds

struct Kind {
    // One entry per document kind: header and lines are the tables queried, code is the trantype
    // written for a failing document, and linkField joins lines to the header's record.
    DocumentKind kind;
    QString header;
    QString lines;
    QString code;
    QString linkField;  // the lines' field holding the header's record
};

// Linear search of the fixed table; a kind not listed falls back to the first entry, so it is
// checked against sales and salesdet. Every lines table is its header's name followed by "2"
// except salesdet.
const Kind& kindOf(DocumentKind k)
{
    static const QVector<Kind> kinds = {
        {DocumentKind::SalesInvoice, "sales", "salesdet", "INV", "salerecno"},
        {DocumentKind::Consignment, "consign", "consign2", "CSN", "salerecno"},
        {DocumentKind::ArCreditNote, "arcn", "arcn2", "ARCN", "salerecno"},
        {DocumentKind::ArDebitNote, "ardn", "ardn2", "ARDN", "salerecno"},
        {DocumentKind::ArInvoice, "arinv", "arinv2", "ARINV", "tranrecno"},
        {DocumentKind::Receipt, "receipt", "receipt2", "RT", "tranrecno"},
        {DocumentKind::ApInvoice, "apinv", "apinv2", "APINV", "salerecno"},
        {DocumentKind::ApCreditNote, "apcn", "apcn2", "APCN", "salerecno"},
        {DocumentKind::ApDebitNote, "apdn", "apdn2", "APDN", "salerecno"},
        {DocumentKind::Payment, "payment", "payment2", "APPAY", "tranrecno"},
        {DocumentKind::StockReceipt, "stokrct", "stokrct2", "STRCT", "tranrecno"},
        {DocumentKind::StockAdjustment, "stokadj", "stokadj2", "STKADJ", "tranrecno"},
    };
    for (const Kind& k2 : kinds) {
        if (k2.kind == k) return k2;
    }
    return kinds.first();
}

// The four debtor and creditor credit and debit notes; these need an invoice number, date and
// remarks on each line.
bool isNote(DocumentKind k)
{
    return k == DocumentKind::ArCreditNote || k == DocumentKind::ArDebitNote || k == DocumentKind::ApCreditNote ||
           k == DocumentKind::ApDebitNote;
}

// Kinds whose headers carry invno, netamt and grossamt rather than tranno and amt, and whose lines
// go to checkSalesLine; the notes are included.
bool isSalesLike(DocumentKind k)
{
    return k == DocumentKind::SalesInvoice || k == DocumentKind::ApInvoice || k == DocumentKind::Consignment ||
           isNote(k);
}

// The debtor side; every other kind is treated as the creditor side in messages and in the control
// account type it needs (CL rather than DL).
bool isDebtorKind(DocumentKind k)
{
    return k == DocumentKind::SalesInvoice || k == DocumentKind::Consignment || k == DocumentKind::ArCreditNote ||
           k == DocumentKind::ArDebitNote || k == DocumentKind::ArInvoice || k == DocumentKind::Receipt;
}

struct Check {
    // kindName is only used in the negative-amount message.
    DocumentKind kind;
    QString kindName;
    // True only from ValidateDocumentForRebuild: adds the batch date check, the receipt bank
    // checks, the line checks of receipts, payments, AR invoices and stock receipts, and subtracts
    // cdiscamt in the totals.
    bool rebuild;
};

// ------------------------------------------------------------ header checks

QString checkHeader(const Check& c, db::DataSet& parties, const Values& h)
{
    // Returns the message of the first failing check, or an empty string when all pass; the order
    // of the checks therefore decides which single message a document gets.
    const DocumentKind k = c.kind;
    const bool debtor = isDebtorKind(k);
    const bool salesLike = isSalesLike(k);
    if (k == DocumentKind::StockAdjustment) {
        if (blank(h, "desc")) return QStringLiteral("Description is blank");
    } else {
        // The party is looked up by record in Parties; a null arprecno, or a lookup giving null,
        // counts as invalid. Stock receipts check it too and report "Creditor's code".
        const QVariant party = h.value(QStringLiteral("arprecno"));
        if (party.isNull() || parties.lookup(QStringLiteral("record"), party.toLongLong(), QStringLiteral("record")).isNull()) {
            return (debtor ? QStringLiteral("Debtor") : QStringLiteral("Creditor")) +
                   QStringLiteral("'s code is not valid");
        }
    }
    // Sales-like kinds number their documents in invno, the rest in tranno; consignments get their
    // own word in the message.
    if (blank(h, salesLike ? "invno" : "tranno")) {
        const QString word = k == DocumentKind::Consignment
                                 ? QStringLiteral("Consignment")
                                 : (salesLike ? QStringLiteral("Invoice") : QStringLiteral("Transaction"));
        return word + QStringLiteral(" number is blank");
    }
    const QDate date = h.value(QStringLiteral("date")).toDate();
    if (!date.isValid()) return QStringLiteral("Date is blank");
    // A header whose batch is 0 or not found passes; a batch bound that is not a valid date is not
    // enforced. With a batch running from day 1 to day 31 of a month, a date on the next month's
    // first day fails.
    if (c.rebuild) {
        if (const auto batch = recordOf(QStringLiteral("batch"), h.value(QStringLiteral("batchrecno")))) {
            const QDate from = batch->value(QStringLiteral("startdate")).toDate();
            const QDate to = batch->value(QStringLiteral("enddate")).toDate();
            if ((from.isValid() && date < from) || (to.isValid() && date > to)) {
                return QStringLiteral("Date is not within the allowed batch dates");
            }
        }
    }
    // Stock receipts and adjustments have no control account; every other kind needs a glac row of
    // type DL on the debtor side or CL on the creditor side.
    if (k != DocumentKind::StockReceipt && k != DocumentKind::StockAdjustment) {
        const QString side = debtor ? QStringLiteral("Debtors") : QStringLiteral("Creditors");
        const QString type = debtor ? QStringLiteral("DL") : QStringLiteral("CL");
        const auto control = recordOf(QStringLiteral("glac"), h.value(QStringLiteral("ctrlrecno")));
        if (!control) return side + QStringLiteral("' control code for GL is not valid");
        if (control->value(QStringLiteral("gltype")).toString() != type) {
            return side + QStringLiteral("' control code is not the ") + type + QStringLiteral(" type");
        }
    }
    // A bchargerecno of 0 or null counts as not valid, because recordOf gives nothing for those,
    // so payments (and receipts on rebuild) need a bank charge account even when bcharge is 0.
    if (k == DocumentKind::Payment || (c.rebuild && k == DocumentKind::Receipt)) {
        if (!recordOf(QStringLiteral("glac"), h.value(QStringLiteral("bchargerecno")))) {
            return QStringLiteral("Bank charge code for GL is not valid");
        }
        if (!recordOf(QStringLiteral("glac"), h.value(QStringLiteral("bankrecno")))) {
            return QStringLiteral("Bank code for GL is not valid");
        }
    }
    // Zero is allowed; only a negative amount fails.
    if ((salesLike ? num(h, "netamt") : num(h, "amt")) < 0) return c.kindName + QStringLiteral(" amount is negative");
    if (k == DocumentKind::Payment && num(h, "bcharge") < 0) return QStringLiteral("Bank charge is negative");
    // Sales invoices need a payment type; a payrecno of 0 fails.
    if (k == DocumentKind::SalesInvoice && !recordOf(QStringLiteral("paytype"), h.value(QStringLiteral("payrecno")))) {
        return QStringLiteral("Payment type is not valid");
    }
    // A ship-to is optional (0 skips it), but when given it must exist and belong to the same
    // party as the header's arprecno.
    if (k == DocumentKind::SalesInvoice || k == DocumentKind::Consignment) {
        if (!recordOf(QStringLiteral("sp"), h.value(QStringLiteral("sprecno")))) {
            return QStringLiteral("Salesman is not valid");
        }
        if (integer(h, "shiprecno") > 0) {
            const auto ship = recordOf(QStringLiteral("arship"), h.value(QStringLiteral("shiprecno")));
            if (!ship || ship->value(QStringLiteral("arprecno")).toLongLong() != h.value(QStringLiteral("arprecno")).toLongLong()) {
                return QStringLiteral("Ship-to code is not valid");
            }
        }
    }
    if (salesLike) {
        if (num(h, "grossamt") < 0) return QStringLiteral("Gross amount is negative");
        if (num(h, "discamt") < 0) return QStringLiteral("Discount amount in header is negative");
        if (num(h, "discprct") < 0) return QStringLiteral("Discount percentage in header is negative");
    }
    // Quotation and purchase order links are optional: they are checked only when their record is
    // positive.
    if (k == DocumentKind::SalesInvoice && integer(h, "qtrecno") > 0 &&
        !recordOf(QStringLiteral("quote"), h.value(QStringLiteral("qtrecno")))) {
        return QStringLiteral("Quotation number is not valid");
    }
    if (k == DocumentKind::ApInvoice && integer(h, "porecno") > 0 &&
        !recordOf(QStringLiteral("porder"), h.value(QStringLiteral("porecno")))) {
        return QStringLiteral("Purchase order number is not valid");
    }
    // The header tax code is optional; only a positive taxrecno is looked up.
    if (k == DocumentKind::ApInvoice || isNote(k)) {
        if (num(h, "taxamt") < 0) return QStringLiteral("GST detail amount total in header is negative");
        if (num(h, "htaxamt") < 0) return QStringLiteral("GST header amount is negative");
        if (integer(h, "taxrecno") > 0 && !recordOf(QStringLiteral("taxcode"), h.value(QStringLiteral("taxrecno")))) {
            return QStringLiteral("Tax code in header is not valid");
        }
    }
    return QString();
}

// ------------------------------------------------------------ line checks

QString checkStockAdjustmentLine(const Values& l)
{
    // Both a positive stkrecno and an existing stokdat row are needed; quantity must be above
    // zero.
    if (integer(l, "stkrecno") <= 0 || !recordOf(QStringLiteral("stokdat"), l.value(QStringLiteral("stkrecno")))) {
        return QStringLiteral("Stock code is not valid");
    }
    if (num(l, "qty") <= 0) return QStringLiteral("Quantity is zero or negative");
    // At least one of the three adjustment flags must be set; more than one set still passes.
    if (!flag(l, "isincqty") && !flag(l, "isdecqty") && !flag(l, "iswriteoff")) {
        return QStringLiteral("No adjustment type specified");
    }
    return QString();
}

QString checkSalesLine(DocumentKind k, const Values& l)
{
    // Every line needs an existing stock item, whatever the kind.
    const auto item = recordOf(QStringLiteral("stokdat"), l.value(QStringLiteral("stkrecno")));
    if (!item) return QStringLiteral("Stock code in detail section is not valid");
    if (isNote(k)) {
        if (blank(l, "invno")) return QStringLiteral("Invoice number cannot be blank");
        const QDate d = l.value(QStringLiteral("invdate")).toDate();
        // Dates before 1900-01-01 are treated as blank as well as invalid ones.
        if (!d.isValid() || d < QDate(1900, 1, 1)) return QStringLiteral("Invoice date cannot be blank");
        if (blank(l, "remarks")) return QStringLiteral("Remarks cannot be blank");
    }
    if (num(l, "qty") <= 0) return QStringLiteral("Quantity in detail section is zero or negative");
    const QString code = item->value(QStringLiteral("code")).toString();
    // Items whose code starts with "!" skip the description checks, and also count as allowed
    // negatives below.
    const bool bang = code.startsWith(QLatin1Char('!'));
    if (!bang) {
        if (blank(l, "maindesc")) return QStringLiteral("Main description cannot be blank");
        if (blank(l, "adddesc")) return QStringLiteral("Body description cannot be blank");
    }
    // Lines on non-stock items may carry negative amounts in invoices and
    // consignments.
    const bool mayBeNegative =
        (k == DocumentKind::SalesInvoice || k == DocumentKind::ApInvoice || k == DocumentKind::Consignment) &&
        (bang || item->value(QStringLiteral("nonstock")).toBool());
    if (!mayBeNegative) {
        if (num(l, "unitp") < 0) return QStringLiteral("Unit price in detail section is negative");
        if (num(l, "grossamt") < 0) return QStringLiteral("Gross amount in detail section is negative");
    }
    // Discounts may never be negative, even on lines that may carry negative amounts.
    if (num(l, "discamt") < 0) return QStringLiteral("Discount amount in detail section is negative");
    if (num(l, "discprct") < 0) return QStringLiteral("Discount percentage in detail section is negative");
    if (!mayBeNegative && num(l, "taxamt") < 0) return QStringLiteral("GST amount in detail section is negative");
    // A tax code is optional; only a positive taxrecno must exist.
    if (integer(l, "taxrecno") > 0 && !recordOf(QStringLiteral("taxcode"), l.value(QStringLiteral("taxrecno")))) {
        return QStringLiteral("Tax code in detail section is not valid");
    }
    if (!mayBeNegative && num(l, "total") < 0) return QStringLiteral("Total amount in detail section is negative");
    // The message says Purchase only for AP invoices; creditor notes also get "Sales".
    const auto gl = recordOf(QStringLiteral("glac"), l.value(QStringLiteral("glrecno")));
    if (!gl) {
        return (k == DocumentKind::ApInvoice ? QStringLiteral("Purchase") : QStringLiteral("Sales")) +
               QStringLiteral(" code in GL is not valid");
    }
    // The line's GL account must not be a debtors' or creditors' control account.
    const QString type = gl->value(QStringLiteral("gltype")).toString();
    if (type == QLatin1String("DL") || type == QLatin1String("CL")) {
        return QStringLiteral("GL code cannot be debtors'/creditors' control code");
    }
    return QString();
}

// The applied and net amounts must both be positive and equal when rounded to two decimals, so
// paid 100.00 against netamt 99.50 fails.
QString checkApplicationLine(const Values& l)
{
    if (blank(l, "invno")) return QStringLiteral("Invoice number is blank");
    if (num(l, "paid") <= 0) return QStringLiteral("Amount applied is zero or negative");
    if (num(l, "discamt") < 0) return QStringLiteral("Discount amount is negative");
    if (num(l, "netamt") <= 0) return QStringLiteral("Net amount is zero or negative");
    if (R(num(l, "netamt")) != R(num(l, "paid"))) return QStringLiteral("Net amount does not match applied amount");
    return QString();
}

// Lines need a description, an existing GL account and a positive amount.
QString checkArInvoiceLine(const Values& l)
{
    if (blank(l, "desc")) return QStringLiteral("Description is blank");
    if (!recordOf(QStringLiteral("glac"), l.value(QStringLiteral("glrecno")))) {
        return QStringLiteral("GL code for ") + QStringLiteral("sales credit") + QStringLiteral(" is not valid");
    }
    if (num(l, "amt") <= 0) return QStringLiteral("Amount is zero or negative");
    return QString();
}

// A stock receipt line may have a zero quantity, but its unit amount must be above zero.
QString checkStockReceiptLine(const Values& l)
{
    if (integer(l, "stkrecno") <= 0 || !recordOf(QStringLiteral("stokdat"), l.value(QStringLiteral("stkrecno")))) {
        return QStringLiteral("Stock code is not valid");
    }
    if (num(l, "qty") < 0) return QStringLiteral("Quantity is negative");
    if (num(l, "unitamt") <= 0) return QStringLiteral("Unit amount is zero or negative");
    if (num(l, "netamt") < 0) return QStringLiteral("Net amount is negative");
    return QString();
}

// The lines checked for the kind, and the message when there are none.
bool linesChecked(const Check& c, QString* noneMessage)
{
    // Always sets the none message; the return tells whether lines are read at all. Receipts,
    // payments, AR invoices and stock receipts have their lines read only on rebuild.
    switch (c.kind) {
        case DocumentKind::StockAdjustment:
            *noneMessage = QStringLiteral("No stock adjustment details found");
            return true;
        case DocumentKind::Receipt:
        case DocumentKind::Payment:
            *noneMessage = QStringLiteral("No invoice applications found");
            return c.rebuild;
        case DocumentKind::ArInvoice:
            *noneMessage = QStringLiteral("No invoice details found");
            return c.rebuild;
        case DocumentKind::StockReceipt:
            *noneMessage = QStringLiteral("No stock receipt details found");
            return c.rebuild;
        case DocumentKind::ApInvoice:
            *noneMessage = QStringLiteral("No purchase details found");
            return true;
        case DocumentKind::SalesInvoice:
        case DocumentKind::Consignment:
            *noneMessage = QStringLiteral("No sales details found");
            return true;
        default:
            *noneMessage = QStringLiteral("No details found");
            return true;
    }
}

QString checkLine(const Check& c, const Values& l)
{
    // Every kind not named here (sales invoices, consignments, notes, AP invoices) goes to
    // checkSalesLine.
    switch (c.kind) {
        case DocumentKind::StockAdjustment:
            return checkStockAdjustmentLine(l);
        case DocumentKind::Receipt:
        case DocumentKind::Payment:
            return checkApplicationLine(l);
        case DocumentKind::ArInvoice:
            return checkArInvoiceLine(l);
        case DocumentKind::StockReceipt:
            return checkStockReceiptLine(l);
        default:
            return checkSalesLine(c.kind, l);
    }
}

// How a document's messages are written: the header's field, each line's.
struct Writer {
    // Called once per checked document with the header's message, which is empty when it passed,
    // so an old message is cleared.
    std::function<void(const QString& message)> header;
    // Called for each line read, passing and failing alike, with an empty message for a passing
    // line.
    std::function<void(const Values& line, const QString& message)> line;
    // Called only for a failing document, with the kind's code, its record and its number.
    std::function<void(const QString& code, int record, const QString& ref, const QString& message)> list;
};

void validate(const Check& c, db::DataSet& parties, const Values& h, int& errorCount, const Writer& w)
{
    // Cancelled documents and those numbered "!?" return before anything is written or counted, so
    // their old valerror stays.
    const Kind& kind = kindOf(c.kind);
    const bool salesLike = isSalesLike(c.kind);
    const QString number = text(h, salesLike ? "invno" : "tranno");
    if (flag(h, "cancelled") || number == QLatin1String("!?")) return;

    const int record = integer(h, "record");
    QString message = checkHeader(c, parties, h);
    QString none;
    // Lines are read only when the header passes, so a header failure leaves the lines' valerror
    // fields untouched.
    if (message.isEmpty() && linesChecked(c, &none)) {
        const QVector<Values> lines =
            select(QStringLiteral("select * from ") + kind.lines + QStringLiteral(" where ") + kind.linkField +
                       QStringLiteral("=:nRecord order by record"),
                   {{QStringLiteral("nRecord"), record}});
        // A document whose lines should be read but has none fails with the kind's none message.
        if (lines.isEmpty()) {
            message = none;
        } else {
            bool anyFailed = false;
            double total = 0;
            // Every line is checked and written even after one fails, so each line's field is
            // refreshed; each failing line adds one error.
            for (const Values& l : lines) {
                const QString lineMessage = checkLine(c, l);
                w.line(l, lineMessage);
                if (!lineMessage.isEmpty()) {
                    ++errorCount;
                    anyFailed = true;
                }
                total += num(l, "total");
            }
            // When a line failed the totals are not compared; they are compared only for
            // sales-like kinds.
            if (anyFailed) {
                message = QStringLiteral("Errors found in body section");
            } else if (salesLike) {
                // On rebuild the header's cdiscamt is subtracted: grossamt 100, cdiscamt 5 and
                // taxamt 6 give 101 on rebuild and 106 otherwise, and lines totaling 101 pass only
                // on rebuild.
                const double header = c.rebuild ? num(h, "grossamt") - num(h, "cdiscamt") + num(h, "taxamt")
                                                : num(h, "grossamt") + num(h, "taxamt");
                if (R(header) != R(total)) message = QStringLiteral("Header and detail amounts do not match");
            }
        }
    }
    // A failing document adds one error of its own on top of its failing lines: two bad lines give
    // three.
    if (!message.isEmpty()) ++errorCount;
    w.header(message);
    if (!message.isEmpty()) w.list(kind.code, record, number, message);
}

// Writes the message straight into the table by record; an empty message clears the field.
void updateValerror(const QString& table, const QString& message, const QVariant& record)
{
    cdata::execute(QStringLiteral("update ") + table + QStringLiteral(" set valerror=:cValerror where record=:nRecord"),
                   {{QStringLiteral("cValerror"), message}, {QStringLiteral("nRecord"), record}});
}

void setField(db::DataSet& ds, const QString& name, const QString& value)
{
    // Enters edit only when the dataset is not already editing or inserting, then posts at once.
    if (ds.state() != db::DataSetState::Edit && ds.state() != db::DataSetState::Insert) ds.edit();
    ds.fieldByName(name).setAsString(value);
    ds.post();
}

}  // namespace

ValidationLookups::ValidationLookups()
{
    // A nested ValidationLookups on a thread that already has a cache does nothing, so the
    // outermost one keeps ownership and the cache lives until it is destroyed.
    if (lookupCache) return;
    lookupCache = new LookupCache();
    owner_ = true;
}

ValidationLookups::~ValidationLookups()
{
    // Only the object that created the cache deletes it and resets the pointer.
    if (!owner_) return;
    delete lookupCache;
    lookupCache = nullptr;
}

bool ValidateEntryDate(QString& Msg, const QDate& Date)
{
    // Msg is cleared first, so it is empty whenever true is returned.
    Msg.clear();
    // The allowed dates as stored: a preferences query opened before they
    // were set (or closed by a window that opened it for itself) would
    // refuse every date with a blank range.
    const db::Result prefer = cdata::select(QStringLiteral("select entrydate1, entrydate2 from prefer"));
    const QDate from = prefer.value(0, QStringLiteral("entrydate1")).toDate();
    const QDate to = prefer.value(0, QStringLiteral("entrydate2")).toDate();
    // Both range ends must be set and the bounds are inclusive: with a range of a year, its last
    // day passes. A blank end rejects every date.
    if (Date.isValid() && from.isValid() && to.isValid() && from <= Date && Date <= to) return true;
    Msg = QStringLiteral("Date is not within the preference's allowed date range of ") + DateToStr(from) +
          QStringLiteral(" to ") + DateToStr(to);
    return false;
}

// Counts months from the start month as period 1, returned as text: start month 4, a date in month
// 6 of that year gives "3", and month 3 of the next year gives "12".
QString GetPeriodNumber(int StartMonth, int StartYear, const QDate& Date)
{
    const QDate first(StartYear, StartMonth, 1);
    // Invalid dates and dates before the first period give "0".
    if (!first.isValid() || !Date.isValid() || Date < first) return QStringLiteral("0");
    for (int i = 0; i < 24; ++i) {
        const QDate m = first.addMonths(i);
        if (m.year() == Date.year() && m.month() == Date.month()) return QString::number(i + 1);
    }
    // Any date in the 25th month or later still gives "24".
    return QStringLiteral("24");
}

void AddValidationError(const QString& TranType, int TranRecNo, const QString& Ref, const QString& ErrMsg)
{
    // The trantype is stored upper-cased.
    cdata::execute(
        QStringLiteral("insert into valerror (trantype, tranrecno, ref, errmsg) values (:cTrantype, :nTranrecno, "
                       ":cRef, :cErrmsg)"),
        {{QStringLiteral("cTrantype"), TranType.toUpper()},
         {QStringLiteral("nTranrecno"), TranRecNo},
         {QStringLiteral("cRef"), Ref},
         {QStringLiteral("cErrmsg"), ErrMsg}});
    // Refreshing the shared valerror table, when it is open, makes it show the row just inserted.
    if (dtaMod && dtaMod->tblValerror.active()) dtaMod->tblValerror.refresh();
}

// Checks the current row of Header without the rebuild checks and writes every finding by update
// statements, so no open lines dataset is needed.
void ValidateDocument(db::DataSet& Parties, db::Query& Header, int& ErrorCount, const QString& KindName,
                      DocumentKind Kind)
{
    const Check c{Kind, KindName, false};
    const QString headerTable = kindOf(Kind).header;
    const QString lineTable = kindOf(Kind).lines;
    const Values h = rowOf(Header);
    Writer w;
    w.header = [&](const QString& message) {
        // The header's message goes into the Header query's row and also into the header table by
        // an update statement.
        setField(Header, QStringLiteral("valerror"), message);
        updateValerror(headerTable, message, h.value(QStringLiteral("record")));
    };
    w.line = [&](const Values& l, const QString& message) {
        updateValerror(lineTable, message, l.value(QStringLiteral("record")));
    };
    w.list = [](const QString& code, int record, const QString& ref, const QString& message) {
        AddValidationError(code, record, ref, message);
    };
    validate(c, Parties, h, ErrorCount, w);
}

// Checks the current Header row with the rebuild checks and writes through the open Header and
// Lines tables where it can.
void ValidateDocumentForRebuild(db::DataSet& Parties, db::Table& Header, db::Table& Lines, int& ErrorCount,
                                const QString& KindName, DocumentKind Kind)
{
    const Check c{Kind, KindName, true};
    const Values h = rowOf(Header);
    Writer w;
    // A field that already holds the message is not written again (the
    // clearing step has emptied every one): a write through a cursor makes
    // the cursors read their row lists again, once per document.
    auto holds = [](const Values& row, const QString& message) {
        const QVariant v = row.value(QStringLiteral("valerror"));
        return !v.isNull() && v.toString() == message;
    };
    w.header = [&](const QString& message) {
        if (!holds(h, message)) setField(Header, QStringLiteral("valerror"), message);
    };
    w.line = [&](const Values& l, const QString& message) {
        if (holds(l, message)) return;
        // A line not found in Lines, or Lines being closed, is written by an update statement
        // instead.
        if (Lines.active() && Lines.locate(QStringLiteral("record"), l.value(QStringLiteral("record")))) {
            setField(Lines, QStringLiteral("valerror"), message);
        } else {
            updateValerror(kindOf(Kind).lines, message, l.value(QStringLiteral("record")));
        }
    };
    w.list = [](const QString& code, int record, const QString& ref, const QString& message) {
        // When the shared valerror table is open the row is appended through it, so it shows
        // without a refresh; otherwise AddValidationError inserts it.
        if (dtaMod && dtaMod->tblValerror.active()) {
            db::Table& t = dtaMod->tblValerror;
            t.append();
            t.fieldByName(QStringLiteral("trantype")).setAsString(code);
            t.fieldByName(QStringLiteral("tranrecno")).setAsInteger(record);
            t.fieldByName(QStringLiteral("ref")).setAsString(ref);
            t.fieldByName(QStringLiteral("errmsg")).setAsString(message);
            t.post();
        } else {
            AddValidationError(code, record, ref, message);
        }
    };
    validate(c, Parties, h, ErrorCount, w);
}

namespace {

// The checks of one GL transaction or expense payment and its lines (the
// number checks only when CheckNumber): writes each checked line's
// `valerror` and gives the header's finding.
GLTranRowCheck checkGLTranRow(const Values& h, const QString& TableName, bool CheckNumber)
{
    // Default-constructed: no message, no failing lines, totals not failed.
    GLTranRowCheck out;
    // The lines table is the header table's name followed by "2".
    const QString lineTable = TableName + QLatin1Char('2');
    const int record = integer(h, "record");
    const QString tranno = text(h, "tranno");
    QString message;
    QVector<Values> lines;
    // Header checks stop at the first failure, and lines are read only when all pass, so a failing
    // header leaves no lines to check.
    if (!h.value(QStringLiteral("trandate")).toDate().isValid()) {
        message = QStringLiteral("Date is blank");
    } else if (CheckNumber && tranno.trimmed().isEmpty()) {
        message = QStringLiteral("Transaction number is blank");
    } else if (CheckNumber && select(QStringLiteral("select count(tranno) as nCount from ") + TableName +
                                         QStringLiteral(" where tranno=:cTranno "),
                                     {{QStringLiteral("cTranno"), tranno}})
                                      .value(0)
                                      .value(QStringLiteral("ncount"))
                                      .toInt() > 1) {
        message = QStringLiteral("Duplicate transaction number found");
    } else if (blank(h, "desc")) {
        message = QStringLiteral("Description is blank");
    } else if (num(h, "amt") < 0) {
        message = QStringLiteral("Amount is negative");
    } else {
        lines = select(QStringLiteral("select * from ") + lineTable +
                           QStringLiteral(" where gltranrecno=:nRecord order by record"),
                       {{QStringLiteral("nRecord"), record}});
        if (lines.isEmpty()) message = QStringLiteral("No details found");
    }

    bool anyLineFailed = false;
    bool lastLineFailed = false;
    double debitSoFar = 0, creditSoFar = 0;
    double debits = 0, credits = 0;
    // The running sums include the current line; a control-account line needs its applications
    // checked only once some line so far carries a debit or credit.
    for (const Values& l : lines) {
        debitSoFar += num(l, "debit");
        creditSoFar += num(l, "credit");
        QString lm;
        const auto gl = integer(l, "glrecno") > 0 ? recordOf(QStringLiteral("glac"), l.value(QStringLiteral("glrecno")))
                                                  : std::nullopt;
        // After the checks above, at most one of the two tax fields is non-zero, so the larger is
        // that line's tax.
        const double taxAmount = std::max(num(l, "taxdebit"), num(l, "taxcredit"));
        if (integer(l, "glrecno") <= 0) {
            lm = QStringLiteral("GL code is not present");
        } else if (!gl) {
            lm = QStringLiteral("GL code is not valid");
        } else if (num(l, "debit") != 0 && num(l, "credit") != 0) {
            lm = QStringLiteral("Both debit and credit fields contain amounts");
        } else if (num(l, "debit") < 0) {
            lm = QStringLiteral("Debit field is negative");
        } else if (num(l, "credit") < 0) {
            lm = QStringLiteral("Credit field is negative");
        } else if (num(l, "taxdebit") != 0 && num(l, "taxcredit") != 0) {
            lm = QStringLiteral("Both tax debit and tax credit fields contain amounts");
        } else if (num(l, "taxdebit") < 0) {
            lm = QStringLiteral("Tax debit field is negative");
        } else if (num(l, "taxcredit") < 0) {
            lm = QStringLiteral("Tax credit field is negative");
        } else if (taxAmount > 0 && integer(l, "taxrecno") <= 0) {
            lm = QStringLiteral("Tax code is blank while GST amount is not zero");
        } else if (taxAmount > 0 && !recordOf(QStringLiteral("taxcode"), l.value(QStringLiteral("taxrecno")))) {
            lm = QStringLiteral("Tax code is not valid");
        } else {
            const QString type = gl->value(QStringLiteral("gltype")).toString();
            const bool dl = type == QLatin1String("DL");
            // A DL or CL line needs arpgl rows linking this transaction and line, each naming an
            // existing debtor or creditor.
            if ((dl || type == QLatin1String("CL")) && (debitSoFar > 0 || creditSoFar > 0)) {
                const QVector<Values> apps =
                    select(QStringLiteral("select * from arpgl where gltranrecno=:nGltranrecno and "
                                          "gltranrecno2=:nGltranrecno2 "),
                           {{QStringLiteral("nGltranrecno"), record},
                            {QStringLiteral("nGltranrecno2"), l.value(QStringLiteral("record"))}});
                if (apps.isEmpty()) {
                    lm = QStringLiteral("No invoice applications found for ") + type + QStringLiteral(" account");
                } else {
                    for (const Values& a : apps) {
                        if (!recordOf(dl ? QStringLiteral("ardata") : QStringLiteral("apdata"),
                                      a.value(QStringLiteral("arprecno")))) {
                            lm = (dl ? QStringLiteral("Debtor") : QStringLiteral("Creditor")) +
                                 QStringLiteral(" code not found");
                            break;
                        }
                    }
                    if (lm.isEmpty()) {
                        // The ledger debit posted for this transaction line must equal the line's
                        // net in absolute value: credit 250 against a ledger sum of 250 or -250
                        // passes, 200 fails. No ledger rows give a null sum, read as 0.
                        const QVector<Values> posted =
                            select(QStringLiteral("select sum(debit) as debit from ") +
                                       (dl ? QStringLiteral("arledger") : QStringLiteral("apledger")) +
                                       QStringLiteral(" where trantype='GLTRAN' and tranrecno=:nTranrecno and "
                                                      "tranrecno2=:nTranrecno2"),
                                   {{QStringLiteral("nTranrecno"), record},
                                    {QStringLiteral("nTranrecno2"), l.value(QStringLiteral("record"))}});
                        const double applied = posted.isEmpty() ? 0 : num(posted.first(), "debit");
                        if (std::fabs(R(num(l, "debit") - num(l, "credit"))) != std::fabs(R(applied))) {
                            lm = QStringLiteral("Invoice application(s) do not match");
                            // This failure also adds a valerror row at once, besides any row the
                            // caller adds for the transaction.
                            AddValidationError(QStringLiteral("GLTRAN"), record, tranno, lm);
                        }
                    }
                }
            }
        }
        // Every line's field is written, passing ones with an empty message, which clears an old
        // one.
        updateValerror(lineTable, lm, l.value(QStringLiteral("record")));
        // Only the last line's result is kept here: lines that fail, fail, then pass give "One or
        // more errors in details encountered", while a failing last line gives "Errors found in
        // body section".
        lastLineFailed = !lm.isEmpty();
        if (lastLineFailed) {
            ++out.failedLines;
            anyLineFailed = true;
        }
        // Debit lines carry their tax in taxdebit, credit lines in
        // taxcredit.
        const bool debitLine =
            num(l, "debit") > 0 || (num(l, "debit") == 0 && num(l, "credit") == 0 && flag(l, "isdebit"));
        // A line counts as a debit when its debit is positive, or when both amounts are zero and
        // isdebit is set; every other line counts as a credit.
        if (debitLine) {
            debits += num(l, "debit") + num(l, "taxdebit");
        } else {
            credits += num(l, "credit") + num(l, "taxcredit");
        }
    }
    if (anyLineFailed) {
        message = lastLineFailed ? QStringLiteral("Errors found in body section")
                                 : QStringLiteral("One or more errors in details encountered");
    } else if (message.isEmpty()) {
        // The totals are compared only when the header and every line passed. With amt 110, a
        // debit of 100 plus taxdebit 10, and a credit line of 110, both comparisons pass.
        if (R(num(h, "amt")) != R(debits)) {
            message = QStringLiteral("Header and detail amounts do not match");
            out.totalsFailed = true;
        } else if (R(debits) != R(credits)) {
            message = QStringLiteral("Debits and credits do not match");
            out.totalsFailed = true;
        }
    }
    out.message = message;
    return out;
}

}  // namespace

// A record not found gives a default result and writes nothing.
GLTranRowCheck CheckGLTransactionRow(const QString& TableName, int Record, bool CheckNumber)
{
    const QVector<Values> rows =
        select(QStringLiteral("select * from ") + TableName + QStringLiteral(" where record=:nRecord"),
               {{QStringLiteral("nRecord"), Record}});
    if (rows.isEmpty()) return {};
    return checkGLTranRow(rows.first(), TableName, CheckNumber);
}

int ValidateGLTransactions(int BatchRecNo, const ui::Progress& Progress, bool ShowProgress, const QString& TableName)
{
    // Throws db::Error when the query modules have not been created, before any row is read.
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    // The statement of the batch query, run by a query of this walk alone:
    // whoever stands on the shared one keeps its text, parameters and row.
    const db::Query& shared = dtaQry3->qryGltran;
    db::Query q(shared.databaseName(), shared.sqlText());
    // Both parameters of the shared statement take the same batch record.
    q.paramByName(QStringLiteral("nBatchrecno1")).setAsInteger(BatchRecNo);
    q.paramByName(QStringLiteral("nBatchrecno2")).setAsInteger(BatchRecNo);
    if (ShowProgress) Progress.step(QStringLiteral("Validating..."));
    q.open();
    int errors = 0;
    const int count = q.recordCount();
    int position = 0;
    // The progress position advances for every row, cancelled ones included.
    for (q.first(); !q.eof(); q.next()) {
        ++position;
        Progress.position(position, count);
        const Values h = rowOf(q);
        // Cancelled transactions are skipped and keep whatever valerror they had.
        if (flag(h, "cancelled")) continue;
        const int record = integer(h, "record");
        const QString tranno = text(h, "tranno");

        const GLTranRowCheck c = checkGLTranRow(h, TableName, true);
        // Each failing line adds one error; a failing transaction adds one more below.
        errors += c.failedLines;
        // The totals findings count once of their own and once more as a
        // failing transaction.
        if (c.totalsFailed) ++errors;
        const QString& message = c.message;
        // Written even when empty, which clears a message left by an earlier run.
        updateValerror(TableName, message, record);
        if (!message.isEmpty()) {
            ++errors;
            // Inserted directly with trantype GLTRAN; unlike AddValidationError, this does not
            // refresh the shared valerror table.
            cdata::execute(QStringLiteral("insert into valerror (trantype, tranrecno, ref, errmsg) values ('GLTRAN', "
                                          ":nTranrecno, :cRef, :cErrmsg)"),
                           {{QStringLiteral("nTranrecno"), record},
                            {QStringLiteral("cRef"), tranno},
                            {QStringLiteral("cErrmsg"), message}});
        }
    }
    q.close();
    if (ShowProgress) Progress.step(QStringLiteral("Completed"));
    // The progress ends full, even for a batch with no rows.
    Progress.position(count, count);
    return errors;
}
