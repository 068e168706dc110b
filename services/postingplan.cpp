/*
 * Turns stored sales, purchase and consignment documents, their notes, GL transactions, claim
 * invoices, stock adjustments and opening stock into posting plans of GL rows, debtor or creditor
 * ledger rows and stock movements. It also reads the year-end closings and stock consolidations
 * into a ClosedYear and answers from it whether a date lies in a shut period. The Read functions
 * fetch rows through cdata, the Plan functions build the rows, ApplyClosedYear then drops or
 * redirects rows that fall in closed periods, and WritePostingPlan posts what is left. The
 * shut-period answers also depend on two Settings slots: whether earlier years may be changed, and
 * the GST lock date.
 */
#include "services/postingplan.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "services/companydata.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <cmath>

namespace {

// One document kind: its code, header table, lines table, the header column holding the document
// number, and the table the party's name is read from.
struct DocTables {
    const char* trantype;
    const char* header;
    const char* lines;
    const char* number;
    const char* party;
};

// Twelve kinds. The consignment movement kinds number by tranno rather than invno, and the
// creditor kinds (AP and creditor consignment) read the party name from apdata.
const DocTables kDocTables[] = {
    {"INV", "sales", "salesdet", "invno", "ardata"},        {"ARCN", "arcn", "arcn2", "invno", "ardata"},
    {"ARDN", "ardn", "ardn2", "invno", "ardata"},           {"APINV", "apinv", "apinv2", "invno", "apdata"},
    {"APCN", "apcn", "apcn2", "invno", "apdata"},           {"APDN", "apdn", "apdn2", "invno", "apdata"},
    {"CSN", "consign", "consign2", "invno", "ardata"},      {"CSNS", "csnsale", "csnsale2", "tranno", "ardata"},
    {"CSNR", "csnretn", "csnretn2", "tranno", "ardata"},    {"CSNCRCT", "csncrct", "csncrct2", "tranno", "apdata"},
    {"CSNCS", "csncsal", "csncsal2", "tranno", "apdata"},   {"CSNCR", "csncret", "csncret2", "tranno", "apdata"},
};

// A linear, case-sensitive search. An unknown code gives nullptr, which makes ReadStoredDocument
// return an empty document.
const DocTables* tablesOf(const QString& TranType)
{
    for (const DocTables& t : kDocTables) {
        if (TranType == QLatin1String(t.trantype)) return &t;
    }
    return nullptr;
}

// Exact comparison with no trimming, so " INV" matches nothing.
bool isOneOf(const QString& t, std::initializer_list<const char*> codes)
{
    for (const char* c : codes) {
        if (t == QLatin1String(c)) return true;
    }
    return false;
}

// The consignment kinds after the delivery: their headers carry no amounts,
// reference or batch.
bool isConsignmentMovementKind(const QString& t)
{
    return isOneOf(t, {"CSNS", "CSNR", "CSNCRCT", "CSNCS", "CSNCR"});
}

// The delivery CSN plus the movement kinds. PlanDocumentPosting writes no GL rows for any of them.
bool isConsignmentKind(const QString& t)
{
    return t == QLatin1String("CSN") || isConsignmentMovementKind(t);
}

// Reads a column of a row that the table may not have.
QVariant valueOf(const db::Result& r, int row, const char* column)
{
    // A column the table lacks gives an invalid QVariant, which converts to 0, false, an empty
    // text or an invalid date. For example, a header table without roundamt yields a rounding of
    // 0.
    const int i = r.columnIndex(QLatin1String(column));
    return i < 0 ? QVariant() : r.rows.at(row).value(i);
}

// Sums of amount and tax for one GL account. taxrecno is the tax code of the line that created the
// group.
struct Group {
    int glrecno = 0;
    int taxrecno = 0;
    double amount = 0;
    double tax = 0;
};

// Looks up by glrecno only. Two lines on account 5 with tax codes 1 and 2 therefore share one
// group tagged with code 1.
Group& groupOf(QVector<Group>& groups, int glrecno, int taxrecno)
{
    for (Group& g : groups) {
        if (g.glrecno == glrecno) return g;
    }
    groups.push_back({glrecno, taxrecno, 0, 0});
    return groups.back();
}

}  // namespace

// Gathers the latest valid closedate of glclose rows with keepdata set into keptUpTo and of the
// others into broughtForwardUpTo. The stock consolidation date starts from the brought-forward
// date and moves only to a later stkclose date. Rows with invalid dates are skipped.
ClosedYear ReadClosedYear()
{
    ClosedYear y;
    for (const db::Row& r : cdata::select(S("select closedate, keepdata from glclose")).rows) {
        const QDate d = r.value(0).toDate();
        if (!d.isValid()) continue;
        QDate& latest = r.value(1).toBool() ? y.keptUpTo : y.broughtForwardUpTo;
        if (!latest.isValid() || d > latest) latest = d;
    }
    y.stockConsolidatedUpTo = y.broughtForwardUpTo;
    for (const db::Row& r : cdata::select(S("select closedate from stkclose")).rows) {
        const QDate d = r.value(0).toDate();
        if (d.isValid() && (!y.stockConsolidatedUpTo.isValid() || d > y.stockConsolidatedUpTo))
            y.stockConsolidatedUpTo = d;
    }
    // Retained earnings and the P&L accounts are read only when a kept year exists, because
    // ApplyClosedYear uses them only for kept-year rows.
    if (!y.keptUpTo.isValid()) return y;
    // The lowest-numbered RE account; 0 when there is none, which makes ApplyClosedYear leave
    // accounts unchanged.
    y.retainedEarnings = cdata::scalar(S("select record from glac where gltype='RE' order by record")).toInt();
    for (const db::Row& r : cdata::select(S("select record from glac where gltype='PL'")).rows)
        y.profitAndLoss.insert(r.value(0).toInt());
    return y;
}

// Adds a row and never replaces one. ReadClosedYear takes the latest date of each kind, so earlier
// rows do not narrow the period.
void RecordYearEndClosing(const QDate& CloseDate, bool KeepData)
{
    cdata::insert(S("glclose"), {{S("closedate"), CloseDate}, {S("keepdata"), KeepData}});
}

void RecordStockConsolidation(const QDate& CloseDate)
{
    cdata::insert(S("stkclose"), {{S("closedate"), CloseDate}});
}

namespace {
// Every code the cost refresh and the rebuild replay as a consignment
// movement: deliveries and their returns and sales, receipts from creditors
// and their returns, under either set of names the replays know.
const char* const kUnconsolidatedConsignment[] = {"CSN",   "CSNS",     "CSNR",    "CSNCRCT",
                                                  "CSNCS", "CSNCR",    "CSNCSALE", "CSNCRETN"};
}  // namespace

// The code is trimmed before the exact comparison, unlike isOneOf, so stored codes padded with
// blanks still match.
bool IsUnconsolidatedConsignmentCode(const QString& TranType)
{
    const QString t = TranType.trimmed();
    return std::any_of(std::begin(kUnconsolidatedConsignment), std::end(kUnconsolidatedConsignment),
                       [&t](const char* c) { return t == QLatin1String(c); });
}

// Produces 'CSN','CSNS',... with each code single-quoted, in the array's order, ready to sit
// inside parentheses in a query.
QString UnconsolidatedConsignmentCodesSql()
{
    QStringList codes;
    for (const char* c : kUnconsolidatedConsignment) codes << QLatin1Char('\'') + QLatin1String(c) + QLatin1Char('\'');
    return codes.join(QLatin1Char(','));
}

// Drops every movement that Closed reports as consolidated, except consignment movements, which
// stay so that they are replayed.
void ApplyStockConsolidation(QVector<StockMovement>& Moves, const ClosedYear& Closed)
{
    Moves.removeIf([&](const StockMovement& m) {
        return Closed.stockConsolidatedOn(m.trandate) && !IsUnconsolidatedConsignmentCode(m.trantype);
    });
}

// Rows on a brought-forward day are removed. Rows on a kept day against a P&L account are moved
// onto retained earnings, but only when such an account was found.
void ApplyClosedYear(QVector<GLEntry>& Rows, const ClosedYear& Closed)
{
    Rows.removeIf([&](const GLEntry& e) { return Closed.broughtForwardOn(e.trandate); });
    if (Closed.retainedEarnings <= 0) return;
    for (GLEntry& e : Rows) {
        if (Closed.keptOn(e.trandate) && Closed.profitAndLoss.contains(e.glrecno)) e.glrecno = Closed.retainedEarnings;
    }
}

namespace {

// The last day the books are shut to: a year brought forward is shut; a
// year kept is shut while changes to earlier years are off. Invalid when
// nothing is shut.
QDate shutUpTo(const ClosedYear& Closed)
{
    // Example: a brought-forward close at the end of year 1 and a kept close at the end of year 2.
    // With earlier-year changes off, the shut date is the end of year 2; with them on, it is the
    // end of year 1.
    QDate shut = Closed.broughtForwardUpTo;
    if (!Settings[slot::AllowPrevYearUpdate].toBool() && Closed.keptUpTo.isValid() &&
        (!shut.isValid() || Closed.keptUpTo > shut))
        shut = Closed.keptUpTo;
    return shut;
}

}  // namespace

namespace {

// The day after Shut when Date lies on or before it; invalid otherwise.
QDate dayAfterShut(const QDate& Date, const QDate& Shut)
{
    // A date on or before Shut gives Shut plus one day, the first open day. A later date, or no
    // shut date, gives an invalid date, meaning open.
    return Date.isValid() && Shut.isValid() && Date <= Shut ? Shut.addDays(1) : QDate();
}

QDate openDay(const QDate& Date, const ClosedYear& Closed) { return dayAfterShut(Date, shutUpTo(Closed)); }

// The same for the stock ledger, shut also up to its latest consolidation.
QDate stockOpenDay(const QDate& Date, const ClosedYear& Closed)
{
    // The stock ledger is shut to the later of the GL shut date and the latest stock
    // consolidation.
    QDate shut = shutUpTo(Closed);
    if (Closed.stockConsolidatedUpTo.isValid() && (!shut.isValid() || Closed.stockConsolidatedUpTo > shut))
        shut = Closed.stockConsolidatedUpTo;
    return dayAfterShut(Date, shut);
}

}  // namespace

// Callers treat an empty result as an open date.
QString StockClosedPeriodOpensOn(const QDate& Date, const ClosedYear& Closed)
{
    return DateToStr(stockOpenDay(Date, Closed));
}

// An invalid date returns before any table is read.
QString StockClosedPeriodOpensOn(const QDate& Date)
{
    return Date.isValid() ? StockClosedPeriodOpensOn(Date, ReadClosedYear()) : QString();
}

QDate StockClosedPeriodOpenDay(const QDate& Date, const ClosedYear& Closed) { return stockOpenDay(Date, Closed); }

QDate StockClosedPeriodOpenDay(const QDate& Date)
{
    return Date.isValid() ? stockOpenDay(Date, ReadClosedYear()) : QDate();
}

// An empty text means the date is allowed. Otherwise the text is the refusal, naming the first
// open day.
QString CheckStockClosedPeriod(const QDate& Date, const ClosedYear& Closed)
{
    const QString opens = StockClosedPeriodOpensOn(Date, Closed);
    return opens.isEmpty() ? QString() : S("Date cannot be earlier than ") + opens;
}

QString CheckStockClosedPeriod(const QDate& Date)
{
    return Date.isValid() ? CheckStockClosedPeriod(Date, ReadClosedYear()) : QString();
}

// True only for a move whose net quantity is non-zero after rounding to four decimals, whose code
// is not a consignment code, and whose item exists, has a code not starting with '!' and is not
// nonstock. Each call runs one stokdat query.
bool IsConsolidatedKindOfMove(const StockMovement& Move)
{
    if (RoundDecimals(4, Move.qtyin - Move.qtyout) == 0 || IsUnconsolidatedConsignmentCode(Move.trantype)) return false;
    const db::Result item = cdata::select(S("select code, nonstock from stokdat where record=:nRecord"),
                                          {{S("nRecord"), Move.stkrecno}});
    if (item.rows.isEmpty()) return false;
    return !item.rows.first().value(0).toString().startsWith(QLatin1Char('!')) && !item.rows.first().value(1).toBool();
}

namespace {

// Stops at the first consolidated-kind move, but may still query stokdat once per move before
// that.
bool anyConsolidatedKind(const QVector<StockMovement>& Moves)
{
    return std::any_of(Moves.begin(), Moves.end(), [](const StockMovement& m) { return IsConsolidatedKindOfMove(m); });
}

}  // namespace

// The stricter stock date applies only when the date lies in a consolidated stock period and at
// least one move would have been consolidated. Otherwise the general ledger's rule decides.
QString SourceClosedPeriodOpensOn(const QDate& Date, const QVector<StockMovement>& Moves, const ClosedYear& Closed)
{
    if (!Date.isValid()) return QString();
    // The items are read only where a consolidation could shut the date.
    if (!Closed.stockConsolidatedOn(Date) || !anyConsolidatedKind(Moves)) return ClosedPeriodOpensOn(Date, Closed);
    return StockClosedPeriodOpensOn(Date, Closed);
}

QString CheckSourceClosedPeriod(const QDate& Date, const QVector<StockMovement>& Moves, const ClosedYear& Closed)
{
    const QString opens = SourceClosedPeriodOpensOn(Date, Moves, Closed);
    return opens.isEmpty() ? QString() : S("Date cannot be earlier than ") + opens;
}

QString ClosedPeriodOpensOn(const QDate& Date, const ClosedYear& Closed) { return DateToStr(openDay(Date, Closed)); }

QDate ClosedPeriodOpenDay(const QDate& Date, const ClosedYear& Closed) { return openDay(Date, Closed); }

QDate ClosedPeriodOpenDay(const QDate& Date) { return Date.isValid() ? openDay(Date, ReadClosedYear()) : QDate(); }

QString ClosedPeriodOpensOn(const QDate& Date)
{
    return Date.isValid() ? ClosedPeriodOpensOn(Date, ReadClosedYear()) : QString();
}

// The default "Changes" also covers a Step value outside the switch.
QString ClosedPeriodRefusal(ClosedPeriodStep Step, const QString& OpensOn)
{
    const char* what = "Changes";
    switch (Step) {
        case ClosedPeriodStep::Change: what = "Changes"; break;
        case ClosedPeriodStep::Cancel: what = "Cancellation status changes"; break;
        case ClosedPeriodStep::Delete: what = "Deletions"; break;
        case ClosedPeriodStep::Lock: what = "Lock status changes"; break;
    }
    return QLatin1String(what) + S(" not allowed for transactions with dates earlier than ") + OpensOn;
}

QString CheckClosedPeriod(const QDate& Date, const ClosedYear& Closed)
{
    const QString opens = ClosedPeriodOpensOn(Date, Closed);
    return opens.isEmpty() ? QString() : S("Date cannot be earlier than ") + opens;
}

QString CheckClosedPeriod(const QDate& Date) { return Date.isValid() ? CheckClosedPeriod(Date, ReadClosedYear()) : QString(); }

// The GST lock is checked first: a date on or before the lock date is refused even if the books
// are open there.
QString CheckGeneratedDocumentDate(const QDate& Date)
{
    const QDate lock = Settings[slot::GstLockDate].toDate();
    if (Settings[slot::GstLockOn].toBool() && lock.isValid() && !(Date > lock))
        return S("Date must be after the last GST ending tax period of ") + DateToStr(lock);
    return CheckClosedPeriod(Date);
}

// Filters all three lists of the plan; only the GL rows can also be redirected to retained
// earnings.
void ApplyClosedYear(PostingPlan& Plan, const ClosedYear& Closed)
{
    ApplyClosedYear(Plan.gl, Closed);
    Plan.party.removeIf([&](const ArApLedgerEntry& e) { return Closed.broughtForwardOn(e.trandate); });
    ApplyStockConsolidation(Plan.stock, Closed);
}

// Only the first prefer row is read, and the default accounts stay at their initial values when
// the table is empty. taxAccount maps a taxcode record to its GL account.
DocumentPostingContext ReadDocumentPostingContext()
{
    DocumentPostingContext c;
    const db::Result p = cdata::select(
        S("select postnetsales, defdiscrcv, defdiscallowed, defroundingadj, defcashsale, defcashpur from prefer"));
    if (!p.rows.isEmpty()) {
        c.postnetsales = p.value(0, S("postnetsales")).toBool();
        c.defdiscrcv = p.value(0, S("defdiscrcv")).toInt();
        c.defdiscallowed = p.value(0, S("defdiscallowed")).toInt();
        c.defroundingadj = p.value(0, S("defroundingadj")).toInt();
        c.defcashsale = p.value(0, S("defcashsale")).toInt();
        c.defcashpur = p.value(0, S("defcashpur")).toInt();
    }
    const db::Result t = cdata::select(S("select record, glrecno from taxcode"));
    for (const db::Row& row : t.rows) c.taxAccount.insert(row.value(0).toInt(), row.value(1).toInt());
    c.closed = ReadClosedYear();
    return c;
}

// Returns a document with an empty trantype when the kind is unknown or the header row is missing;
// callers test trantype for this.
StoredDocument ReadStoredDocument(const QString& TranType, int Record)
{
    StoredDocument d;
    const DocTables* t = tablesOf(TranType);
    if (!t) return d;
    const QVariantMap rec{{S("nRecord"), Record}};
    const db::Result h = cdata::select(S("select * from %1 where record=:nRecord").arg(QLatin1String(t->header)), rec);
    if (h.rows.isEmpty()) return d;
    d.trantype = TranType;
    d.record = Record;
    d.number = valueOf(h, 0, t->number).toString();
    d.date = valueOf(h, 0, "date").toDate();
    d.arprecno = valueOf(h, 0, "arprecno").toInt();
    // Read from the kind's party table by the header's arprecno.
    d.partyName = cdata::scalar(S("select arpname from %1 where record=:nRecord").arg(QLatin1String(t->party)),
                                {{S("nRecord"), d.arprecno}})
                      .toString();
    d.cashsale = valueOf(h, 0, "cashsale").toBool();
    d.do4supp = valueOf(h, 0, "do4supp").toBool();
    d.userrecno = valueOf(h, 0, "userrecno").toInt();
    // Only an invoice can come from a consignment; the flag is false for every other kind.
    d.fromcsn = TranType == QLatin1String("INV") && valueOf(h, 0, "fromcsn").toBool();
    // Headers of movement kinds hold no amounts, reference or batch, so those fields keep their
    // zero values.
    if (!isConsignmentMovementKind(TranType)) {
        d.othrref = valueOf(h, 0, "othrref").toString();
        d.ctrlrecno = valueOf(h, 0, "ctrlrecno").toInt();
        d.discamt = valueOf(h, 0, "discamt").toDouble();
        d.cdiscamt = valueOf(h, 0, "cdiscamt").toDouble();
        d.netamt = valueOf(h, 0, "netamt").toDouble();
        d.taxamt = valueOf(h, 0, "taxamt").toDouble();
        d.htaxamt = valueOf(h, 0, "htaxamt").toDouble();
        d.taxrecno = valueOf(h, 0, "taxrecno").toInt();
        if (TranType == QLatin1String("INV") || TranType == QLatin1String("CSN"))
            d.roundamt = valueOf(h, 0, "roundamt").toDouble();
        d.batchrecno = valueOf(h, 0, "batchrecno").toInt();
    }
    // Lines are linked by salerecno and ordered by record, so the plan's rows follow the order of
    // entry.
    const db::Result l = cdata::select(
        S("select * from %1 where salerecno=:nRecord order by record").arg(QLatin1String(t->lines)), rec);
    for (int i = 0; i < l.rows.size(); ++i) {
        StoredDocLine line;
        line.record = valueOf(l, i, "record").toInt();
        line.stkrecno = valueOf(l, i, "stkrecno").toInt();
        line.glrecno = valueOf(l, i, "glrecno").toInt();
        line.taxrecno = valueOf(l, i, "taxrecno").toInt();
        line.qty = valueOf(l, i, "qty").toDouble();
        line.unitp = valueOf(l, i, "unitp").toDouble();
        line.discamt = valueOf(l, i, "discamt").toDouble();
        line.cdiscamt = valueOf(l, i, "cdiscamt").toDouble();
        line.taxamt = valueOf(l, i, "taxamt").toDouble();
        line.total = valueOf(l, i, "total").toDouble();
        line.expdate = valueOf(l, i, "expdate").toDate();
        line.invno = valueOf(l, i, "invno").toString();
        line.do4supp = valueOf(l, i, "do4supp").toString();
        const int csnsalerecno = valueOf(l, i, "csnsalerecno").toInt();
        // The number of the consignment sale that holds a line with this line's csnsalerecno and
        // the same item. It becomes the reference of the extra CSNS movement.
        if (d.fromcsn && csnsalerecno >= 1) {
            line.csnSaleNo = cdata::scalar(S("select tranno from csnsale where record in (select salerecno from csnsale2 "
                                             "where record=:nLine and stkrecno=:nStkrecno)"),
                                           {{S("nLine"), csnsalerecno}, {S("nStkrecno"), line.stkrecno}})
                                 .toString();
        }
        d.lines.append(line);
    }
    return d;
}

// Builds the rows for one stored document from its header and line amounts. Consignment kinds and
// delivery orders for future supply get party and stock rows only, and every plan passes through
// ApplyClosedYear before it is returned.
PostingPlan PlanDocumentPosting(const StoredDocument& d, const DocumentPostingContext& c)
{
    PostingPlan plan;
    // An invoice of items still to be invoiced ("!?") posts when it gets its
    // number, not before.
    if (d.number == QLatin1String("!?")) return plan;
    const QString& t = d.trantype;
    const bool consignment = isConsignmentKind(t);
    // Creditors' invoices and both credit notes credit the party; the other
    // kinds debit it.
    const bool creditParty = isOneOf(t, {"APINV", "ARCN", "APCN"});
    const bool note = isOneOf(t, {"ARCN", "ARDN", "APCN", "APDN"});
    const bool creditNote = t == QLatin1String("ARCN") || t == QLatin1String("APCN");
    const QString ledger = isOneOf(t, {"APINV", "APCN", "APDN"}) ? S("ap") : S("ar");
    // A delivery order for future supply moves the stock only: it stays out
    // of the GL and the debtors' ledger.
    const bool future = t == QLatin1String("INV") && d.do4supp;
    // The header's amounts: net, the lines' tax, its own tax, both its
    // discounts together and the rounding.
    const double net = d.netamt, lineTax = d.taxamt, headerTax = d.htaxamt, discount = d.discamt + d.cdiscamt,
                 rounding = d.roundamt;
    // The rows are the user's who saved the document, whoever posts them
    // again.
    const int user = d.userrecno > 0 ? d.userrecno : c.userrecno;

    // Invoices from or to a non-cash party get one party row for the whole document. Example: an
    // APINV with net 100, line tax 5 and header tax 2 gives debit -100 and taxdebit -7. Notes get
    // one row per line instead.
    if ((t == QLatin1String("INV") || t == QLatin1String("APINV")) && !d.cashsale && !future) {
        const double sign = creditParty ? -1.0 : 1.0;
        plan.party.append({.arprecno = d.arprecno,
                           .trandate = d.date,
                           .invref = d.number,
                           .ref = d.othrref,
                           .debit = sign * net,
                           .taxdebit = sign * RoundDecimals(2, lineTax + headerTax),
                           .trantype = t,
                           .tranrecno = d.record,
                           .tranrecno2 = d.record,
                           .batchrecno = d.batchrecno,
                           .ledger = ledger,
                           .userrecno = user});
    }

    QVector<Group> glGroups, taxGroups;
    double lineDiscounts = 0;
    bool firstPartyRow = true;
    for (const StoredDocLine& l : d.lines) {
        if (!consignment) {
            // The line's amount without its tax. When net sales are not posted, the cash discount
            // is added back here and posted once on the discount account. Example: total 107, tax
            // 7, cash discount 5 gives 105 on the line's account and 5 towards the discount.
            double amount = l.total - l.taxamt;
            if (!c.postnetsales) {
                amount += l.cdiscamt;
                lineDiscounts += l.cdiscamt;
            }
            Group& g = groupOf(glGroups, l.glrecno, l.taxrecno);
            g.amount += amount;
            g.tax += l.taxamt;
            // Tax groups are keyed by the tax code's GL account, so codes sharing an account are
            // posted as one row.
            if (l.taxrecno > 0) groupOf(taxGroups, c.taxAccount.value(l.taxrecno), l.taxrecno).tax += l.taxamt;
        }
        if (note) {
            // The first row carries the header discount and the header tax,
            // so that the party rows add up to the control row.
            const double amt = RoundDecimals(2, l.total - (firstPartyRow ? discount - headerTax : 0.0));
            firstPartyRow = false;
            plan.party.append({.arprecno = d.arprecno,
                               .trandate = d.date,
                               .invref = l.invno,
                               .ref = d.number,
                               .ckoref = d.othrref,
                               .debit = creditNote ? -amt : amt,
                               .trantype = t,
                               .tranrecno = d.record,
                               .tranrecno2 = 0,
                               .batchrecno = d.batchrecno,
                               .ledger = ledger,
                               .userrecno = user});
        }
        // A consignment sale moves its goods when it is invoiced, through
        // the invoice; a line delivered earlier moved them then. A line of
        // a consignment return or receipt left without quantity (all its
        // cancellation leaves, which removed its movements) moves nothing.
        const bool emptied = isConsignmentMovementKind(t) && l.qty == 0;
        // CSNS and CSNCS lines move no stock here, nor does a line with a do4supp text.
        if (t != QLatin1String("CSNS") && t != QLatin1String("CSNCS") && l.do4supp.isEmpty() && !emptied) {
            const bool priced = t == QLatin1String("INV") || t == QLatin1String("CSN");
            // An invoice from a consignment first records the consignment sale (CSNS) with the
            // same quantity, referenced by the sale's number when it was found.
            if (d.fromcsn) {
                plan.stock.append({.stkrecno = l.stkrecno,
                                   .arprecno = d.arprecno,
                                   .trandate = d.date,
                                   .ref = l.csnSaleNo.isEmpty() ? d.number : l.csnSaleNo,
                                   .desc = d.partyName,
                                   .qtyin = l.qty,
                                   .trantype = S("CSNS"),
                                   .tranrecno = d.record,
                                   .tranrecno2 = l.record});
            }
            // qtyin holds the line quantity for every kind, and the trantype decides the
            // direction. amtin is the total including tax and amtout the tax. The selling price is
            // the net per unit, rounded to 2 decimals, for INV and CSN only.
            plan.stock.append({.stkrecno = l.stkrecno,
                               .arprecno = d.arprecno,
                               .trandate = d.date,
                               .expdate = l.expdate,
                               .ref = d.number,
                               .desc = d.partyName,
                               .qtyout = 0,
                               .qtyin = l.qty,
                               .unitamt = l.unitp,
                               .discamt = l.discamt + l.cdiscamt,
                               .amtout = l.taxamt,
                               .amtin = l.total,
                               .trantype = t,
                               .tranrecno = d.record,
                               .tranrecno2 = l.record,
                               .ob = false,
                               .sellprice = priced ? RoundDecimals(2, RatioOrOne(l.total - l.taxamt, l.qty)) : 0.0,
                               .batchrecno = d.batchrecno});
        }
    }
    // Consignments and future-supply orders stop here, with no GL rows.
    if (consignment || future) {
        ApplyClosedYear(plan, c.closed);
        return plan;
    }

    // Every GL row of the document gets two-decimal amounts and the header's date, number,
    // reference, party name, batch and user.
    auto post = [&](int glrecno, double debit, double credit, double taxdebit, int taxrecno, int tranrecno2) {
        plan.gl.append({.glrecno = glrecno,
                        .trandate = d.date,
                        .tranno = d.number,
                        .addref = d.othrref,
                        .sdesc = d.partyName,
                        .debit = RoundDecimals(2, debit),
                        .credit = RoundDecimals(2, credit),
                        .taxdebit = RoundDecimals(2, taxdebit),
                        .taxrecno = taxrecno,
                        .trantype = t,
                        .tranrecno = d.record,
                        .tranrecno2 = tranrecno2,
                        .batchrecno = d.batchrecno,
                        .userrecno = user});
    };
    // Amounts and tax on the debit side for a credit-party kind, on the
    // credit side for a debit-party kind; the control account and the
    // discount take the other side. The rows of the lines and their tax
    // carry no line; the document's own rows carry its record.
    for (const Group& g : glGroups) {
        // Accounts of 0 or below and amounts that round to 0 are skipped. Example: a sales invoice
        // grouping 200 on account 12 credits account 12 with 200.
        const double a = RoundDecimals(2, g.amount);
        if (g.glrecno <= 0 || a == 0) continue;
        post(g.glrecno, creditParty ? a : 0, creditParty ? 0 : a, g.tax, g.taxrecno, 0);
    }
    for (const Group& g : taxGroups) {
        const double a = RoundDecimals(2, g.tax);
        if (g.glrecno <= 0 || a == 0) continue;
        // Positive tax goes on the side the lines take, negative tax on the other side. Example:
        // on an INV, tax -5 gives a debit of 5 while taxdebit keeps -5.
        const bool onDebit = (a > 0) == creditParty;
        post(g.glrecno, onDebit ? std::abs(a) : 0, onDebit ? 0 : std::abs(a), a, g.taxrecno, 0);
    }
    // Cash invoices post against the default cash account instead of the header's control account.
    // Any other kind keeps the header's account.
    int control = d.ctrlrecno;
    if (d.cashsale && t == QLatin1String("INV")) control = c.defcashsale;
    if (d.cashsale && t == QLatin1String("APINV")) control = c.defcashpur;
    post(control, creditParty ? 0 : net, creditParty ? net : 0, headerTax, d.taxrecno, d.record);
    // APINV and ARCN use the discount-received account, every other kind the discount-allowed one.
    // The row takes the control account's side and sums the header discounts with the line cash
    // discounts added back above.
    if (discount > 0 || lineDiscounts > 0) {
        const double disc = RoundDecimals(2, discount + lineDiscounts);
        const int account = (t == QLatin1String("APINV") || t == QLatin1String("ARCN")) ? c.defdiscrcv : c.defdiscallowed;
        post(account, creditParty ? 0 : disc, creditParty ? disc : 0, headerTax, d.taxrecno, d.record);
    }
    // A negative rounding is debited and a positive one credited, each by its absolute value.
    if (rounding != 0)
        post(c.defroundingadj, rounding < 0 ? -rounding : 0, rounding > 0 ? rounding : 0, headerTax, d.taxrecno,
             d.record);
    // Only positive header tax is posted, on the tax code's account, which is 0 when the code has
    // no entry in the map.
    if (headerTax > 0)
        post(c.taxAccount.value(d.taxrecno), creditParty ? headerTax : 0, creditParty ? 0 : headerTax, headerTax,
             d.taxrecno, d.record);
    ApplyClosedYear(plan, c.closed);
    return plan;
}

// The closings are cleared so that every movement comes back, including those of consolidated
// periods.
QVector<StockMovement> DocumentStockMoves(const StoredDocument& Document, const DocumentPostingContext& Context)
{
    DocumentPostingContext open = Context;
    open.closed = ClosedYear();
    return PlanDocumentPosting(Document, open).stock;
}

QVector<StockMovement> StoredSourceStockMoves(const QString& TranType, int Record)
{
    // Stock adjustments have their own reader; an unknown kind or a missing record gives no moves.
    if (TranType == QLatin1String("STADJ")) return PlanStockAdjustment(Record, ClosedYear());
    const StoredDocument stored = ReadStoredDocument(TranType, Record);
    if (stored.trantype.isEmpty()) return {};
    return DocumentStockMoves(stored, ReadDocumentPostingContext());
}

QString StoredSourceClosedPeriodOpensOn(const QString& TranType, int Record, const QDate& Date, const ClosedYear& Closed)
{
    // The stored source is read only when the date lies in a consolidated stock period; otherwise
    // the GL rule answers at once.
    if (!Closed.stockConsolidatedOn(Date)) return ClosedPeriodOpensOn(Date, Closed);
    return SourceClosedPeriodOpensOn(Date, StoredSourceStockMoves(TranType, Record), Closed);
}

// The line text, cut to 50 characters, or the header text uncut when the line is blank. Line
// breaks become "; " and a trailing ";" is dropped. Example: "Rent\r\nDeposit\n" gives "Rent;
// Deposit".
QString GLTranShortText(const QString& LineDesc, const QString& HeaderDesc)
{
    QString s = LineDesc.trimmed().isEmpty() ? HeaderDesc : LineDesc.left(50);
    s.replace(S("\r\n"), S("; "));
    s.replace(QLatin1Char('\n'), S("; "));
    s.replace(QLatin1Char('\r'), S("; "));
    s = s.trimmed();
    if (s.endsWith(QLatin1Char(';'))) s.chop(1);
    return s;
}

QVector<GLEntry> PlanGLTranLine(const StoredGLTranHeader& h, const StoredGLTranLine& l, int TaxAccount,
                                const ClosedYear& Closed)
{
    QVector<GLEntry> rows;
    // A negative tax code is no tax code: the line carries no tax.
    const int taxrecno = l.taxrecno < 0 ? 0 : l.taxrecno;
    // With a negative code the tax debit is zero, but the tax credit is still copied, rounded.
    const double tax = l.taxrecno < 0 ? 0.0 : RoundDecimals(2, l.taxdebit);
    // e is filled once and reused, so the tax row repeats every field of the line row except its
    // account and amounts.
    GLEntry e;
    e.trandate = h.trandate;
    e.tranno = h.tranno;
    e.addref = h.addref;
    e.desc = l.desc.trimmed().isEmpty() ? h.desc : l.desc;
    e.sdesc = GLTranShortText(l.desc, h.desc);
    e.taxdebit = tax;
    e.taxcredit = RoundDecimals(2, l.taxcredit);
    e.taxrecno = taxrecno;
    e.trantype = S("GLTRAN");
    e.tranrecno = h.record;
    e.tranrecno2 = l.record;
    e.batchrecno = h.batchrecno;
    e.userrecno = h.userrecno;
    const double debit = RoundDecimals(2, l.debit);
    const double credit = RoundDecimals(2, l.credit);
    // A row whose account is missing is still written, for the validation
    // to report.
    if (debit != 0 || credit != 0) {
        e.glrecno = l.glrecno;
        e.debit = debit;
        e.credit = credit;
        rows.append(e);
    }
    // A tax row is written only when the line has a tax code, the code maps to an account and the
    // rounded tax is not 0. Example: debit 100, tax 7 gives debit 100 on the line's account and
    // debit 7 on the tax account.
    if (taxrecno > 0 && TaxAccount > 0 && tax != 0) {
        // The tax goes with the line's side; a line without amounts goes by
        // its debit mark.
        const bool debitSide = debit > 0 || (debit == 0 && credit == 0 && l.isdebit);
        e.glrecno = TaxAccount;
        e.debit = debitSide ? tax : 0.0;
        e.credit = debitSide ? 0.0 : tax;
        rows.append(e);
    }
    ApplyClosedYear(rows, Closed);
    return rows;
}

// Lists the debtor or creditor applications of one GL transaction line from arpgl, in record
// order, as party ledger rows. There are none when the date is brought forward.
QVector<ArApLedgerEntry> PlanGLTranApplications(const StoredGLTranHeader& h, int LineRecord, const ClosedYear& Closed)
{
    QVector<ArApLedgerEntry> rows;
    if (Closed.broughtForwardOn(h.trandate)) return rows;
    // Only applications whose party still exists in the ledger given by the debtor flag are read.
    const db::Result apps = cdata::select(
        S("select a.arprecno, a.invref, a.amt, a.debtor from arpgl a where a.gltranrecno=:nH and a.gltranrecno2=:nL and "
          "((a.debtor and a.arprecno in (select record from ardata)) or (not a.debtor and a.arprecno in (select record "
          "from apdata))) order by a.record"),
        {{S("nH"), h.record}, {S("nL"), LineRecord}});
    for (const db::Row& a : apps.rows) {
        rows.append({.arprecno = a.value(0).toInt(),
                     .trandate = h.trandate,
                     .invref = a.value(1).toString(),
                     .ref = h.tranno,
                     .ckoref = h.addref,
                     .debit = RoundDecimals(2, a.value(2).toDouble()),
                     .trantype = S("GLTRAN"),
                     .tranrecno = h.record,
                     .tranrecno2 = LineRecord,
                     .batchrecno = h.batchrecno,
                     .ledger = a.value(3).toBool() ? S("ar") : S("ap"),
                     .userrecno = h.userrecno});
    }
    return rows;
}

// Reads a gltran or expay transaction and plans its GL rows line by line. A cancelled or
// unnumbered transaction gives no rows.
QVector<GLEntry> PlanStoredGLTransaction(const QString& Table, int Record, const DocumentPostingContext& c)
{
    QVector<GLEntry> rows;
    // Expense payments keep lines in expay2, have no batch, take their debit mark from a positive
    // debit and are written as EXPAY.
    const bool expense = Table == QLatin1String("expay");
    const QVariantMap rec{{S("nRecord"), Record}};
    const db::Result h = cdata::select(S("select * from %1 where record=:nRecord").arg(Table), rec);
    if (h.rows.isEmpty() || h.value(0, S("cancelled")).toBool()) return rows;
    const QString tranno = h.value(0, S("tranno")).toString();
    if (tranno.trimmed().isEmpty()) return rows;
    const int user = h.value(0, S("userrecno")).toInt();
    const StoredGLTranHeader header{.record = Record,
                                    .trandate = h.value(0, S("trandate")).toDate(),
                                    .tranno = tranno,
                                    .addref = h.value(0, S("addref")).toString(),
                                    .desc = h.value(0, S("desc")).toString(),
                                    .userrecno = user > 0 ? user : c.userrecno,
                                    .batchrecno = expense ? 0 : valueOf(h, 0, "batchrecno").toInt()};
    const db::Result l = cdata::select(S("select * from %1 where gltranrecno=:nRecord order by record")
                                           .arg(expense ? S("expay2") : S("gltran2")),
                                       rec);
    for (int i = 0; i < l.rows.size(); ++i) {
        const double debit = valueOf(l, i, "debit").toDouble();
        StoredGLTranLine line{.record = valueOf(l, i, "record").toInt(),
                              .glrecno = valueOf(l, i, "glrecno").toInt(),
                              .desc = valueOf(l, i, "desc").toString(),
                              .debit = debit,
                              .credit = valueOf(l, i, "credit").toDouble(),
                              .taxdebit = valueOf(l, i, "taxdebit").toDouble(),
                              .taxcredit = valueOf(l, i, "taxcredit").toDouble(),
                              .taxrecno = valueOf(l, i, "taxrecno").toInt(),
                              .isdebit = expense ? debit > 0 : valueOf(l, i, "isdebit").toBool()};
        // Tax codes of 0 or below, and codes missing from the map, give tax account 0, so no tax
        // row is written.
        const int taxAccount = line.taxrecno > 0 ? c.taxAccount.value(line.taxrecno) : 0;
        for (GLEntry e : PlanGLTranLine(header, line, taxAccount, c.closed)) {
            if (expense) e.trantype = S("EXPAY");
            rows.append(e);
        }
    }
    return rows;
}

// Rewrites the GL rows of one GL transaction while keeping their cleared marks. The marks must be
// read before the delete, which removes them.
void RepostGLTransaction(int Record)
{
    const QVariantMap rec{{S("nRecord"), Record}};
    const QString ofTran = S(" where trantype='GLTRAN' and tranrecno=:nRecord");
    const db::Result marks = cdata::select(
        S("select tranrecno2, glrecno, debit, credit, cleardate from gledger") + ofTran + S(" and cleared"), rec);
    cdata::execute(S("delete from gledger") + ofTran, rec);
    const DocumentPostingContext context = ReadDocumentPostingContext();
    // Uses the context's user when the transaction stores none.
    for (const GLEntry& e : PlanStoredGLTransaction(S("gltran"), Record, context)) PostGLEntry(e);
    // A mark goes back onto each new row with the same line and account whose debit and credit lie
    // within 0.005 of the old ones. A row whose amounts changed loses its mark.
    for (const db::Row& m : marks.rows) {
        const QDate cleardate = m.value(4).toDate();
        cdata::execute(S("update gledger set cleared=True, cleardate=:dCleardate") + ofTran +
                           S(" and tranrecno2=:nTranrecno2 and glrecno=:nGlrecno and abs(debit-:nDebit)<0.005 and "
                             "abs(credit-:nCredit)<0.005"),
                       {{S("nRecord"), Record},
                        {S("dCleardate"), cleardate.isValid() ? QVariant(cleardate) : QVariant()},
                        {S("nTranrecno2"), m.value(0)},
                        {S("nGlrecno"), m.value(1)},
                        {S("nDebit"), m.value(2).toDouble()},
                        {S("nCredit"), m.value(3).toDouble()}});
    }
    // The party ledgers and the aledger rows are not reposted; only their reference is set to the
    // header's current addref.
    const QVariantMap reference{{S("nRecord"), Record},
                                {S("cAddref"), cdata::scalar(S("select addref from gltran where record=:nRecord"), rec)
                                                   .toString()}};
    for (const char* ledger : {"arledger", "apledger"})
        cdata::execute(S("update %1 set ckoref=:cAddref").arg(QLatin1String(ledger)) + ofTran, reference);
    cdata::execute(S("update aledger set addref=:cAddref") + ofTran, reference);
}

// Plans a claim invoice from wcbill: the lines' accounts are credited with their totals, and the
// control account is debited with net less cash discount. Example: net 500 and cash discount 20
// give a party row of 480, a control debit of 480 and a discount-allowed debit of 20.
PostingPlan PlanClaimInvoice(int Record, const DocumentPostingContext& c)
{
    PostingPlan plan;
    const QVariantMap rec{{S("nRecord"), Record}};
    const db::Result h = cdata::select(S("select * from wcbill where record=:nRecord"), rec);
    // Cancelled, unnumbered or lineless claims give an empty plan.
    if (h.rows.isEmpty() || h.value(0, S("cancelled")).toBool()) return plan;
    const QString invno = h.value(0, S("invno")).toString();
    if (invno.trimmed().isEmpty()) return plan;
    const db::Result lines = cdata::select(S("select * from wcbill2 where salerecno=:nRecord order by record"), rec);
    if (lines.rows.isEmpty()) return plan;
    const int debtor = h.value(0, S("arprecno")).toInt();
    const QDate date = h.value(0, S("date")).toDate();
    const QString othrref = h.value(0, S("othrref")).toString();
    const double cdisc = RoundScaled(2, h.value(0, S("cdiscamt")).toDouble());
    const double owed = RoundScaled(2, h.value(0, S("netamt")).toDouble() - cdisc);
    const int stored = h.value(0, S("userrecno")).toInt();
    const int user = stored > 0 ? stored : c.userrecno;
    const QString arpname =
        cdata::scalar(S("select arpname from ardata where record=:nRecord"), {{S("nRecord"), debtor}}).toString();

    // What the control account is debited with, so that the debtors' ledger
    // agrees with it.
    plan.party.append({.arprecno = debtor,
                       .trandate = date,
                       .invref = invno,
                       .ref = othrref,
                       .debit = owed,
                       .trantype = S("WCINV"),
                       .tranrecno = Record,
                       .tranrecno2 = Record,
                       .batchrecno = -1,
                       .ledger = S("ar"),
                       .userrecno = user});
    // A template row; every line row and the control row start as copies of it.
    GLEntry gl;
    gl.trandate = date;
    gl.tranno = invno;
    gl.addref = othrref;
    gl.sdesc = arpname;
    gl.trantype = S("WCINV");
    gl.tranrecno = Record;
    gl.userrecno = user;
    for (int i = 0; i < lines.rows.size(); ++i) {
        const int line = lines.value(i, S("record")).toInt();
        // The movement type lowers the quantity on hand.
        plan.stock.append({.stkrecno = lines.value(i, S("stkrecno")).toInt(),
                           .arprecno = debtor,
                           .trandate = date,
                           .ref = invno,
                           .desc = arpname,
                           .qtyin = lines.value(i, S("qty")).toDouble(),
                           .trantype = S("WCINV"),
                           .tranrecno = Record,
                           .tranrecno2 = line});
        GLEntry row = gl;
        row.glrecno = lines.value(i, S("glrecno")).toInt();
        row.credit = RoundScaled(2, lines.value(i, S("total")).toDouble());
        row.tranrecno2 = line;
        plan.gl.append(row);
    }
    GLEntry ctrl = gl;
    ctrl.glrecno = h.value(0, S("ctrlrecno")).toInt();
    ctrl.debit = owed;
    ctrl.tranrecno2 = Record;
    plan.gl.append(ctrl);
    if (cdisc > 0) {
        // Copies the control row, so it keeps tranrecno2 = Record and only its account and debit
        // change.
        GLEntry disc = ctrl;
        disc.glrecno = c.defdiscallowed;
        disc.debit = cdisc;
        plan.gl.append(disc);
    }
    ApplyClosedYear(plan, c.closed);
    return plan;
}

// Plans the movements of a stock adjustment from stokadj. A cancelled adjustment, or one dated in
// a consolidated stock period, gives none.
QVector<StockMovement> PlanStockAdjustment(int Record, const ClosedYear& Closed)
{
    QVector<StockMovement> rows;
    const QVariantMap rec{{S("nRecord"), Record}};
    const db::Result h = cdata::select(
        S("select \"date\", cancelled, tranno, \"desc\", batchrecno from stokadj where record=:nRecord"), rec);
    if (h.rows.isEmpty() || h.value(0, S("cancelled")).toBool()) return rows;
    const QDate date = h.value(0, S("date")).toDate();
    if (Closed.stockConsolidatedOn(date)) return rows;
    const db::Result l = cdata::select(S("select record, stkrecno, qty, expdate, unitamt, netamt, isbycust, istosupp, "
                                         "isissue, isincqty, isdecqty from stokadj2 where tranrecno=:nRecord order by "
                                         "record"),
                                       rec);
    const struct {
        const char* flag;
        const char* type;
    } kinds[] = {{"isbycust", "STADJCUST"},
                 {"istosupp", "STADJSUPP"},
                 {"isissue", "STADJISSUE"},
                 {"isincqty", "STADJINCQTY"},
                 {"isdecqty", "STADJDECQTY"}};
    // The first set flag, in the table's order, names the type. A line with no flag set is a
    // write-off (STADJWOFF).
    for (int i = 0; i < l.rows.size(); ++i) {
        QString type = S("STADJWOFF");
        for (const auto& k : kinds) {
            if (l.value(i, QLatin1String(k.flag)).toBool()) {
                type = QLatin1String(k.type);
                break;
            }
        }
        // Only quantity increases carry a unit cost and amount; every other type moves quantity
        // alone.
        const bool increase = type == QLatin1String("STADJINCQTY");
        rows.append({.stkrecno = l.value(i, S("stkrecno")).toInt(),
                     .arprecno = 0,
                     .trandate = date,
                     .expdate = l.value(i, S("expdate")).toDate(),
                     .ref = h.value(0, S("tranno")).toString(),
                     .desc = h.value(0, S("desc")).toString(),
                     .qtyin = l.value(i, S("qty")).toDouble(),
                     .unitamt = increase ? l.value(i, S("unitamt")).toDouble() : 0.0,
                     .amtin = increase ? l.value(i, S("netamt")).toDouble() : 0.0,
                     .trantype = type,
                     .tranrecno = Record,
                     .tranrecno2 = l.value(i, S("record")).toInt(),
                     .batchrecno = h.value(0, S("batchrecno")).toInt()});
    }
    return rows;
}

// Opening stock has no party or source record (all -1) and is marked ob.
StockMovement PlanOpeningStock(const StoredOpeningStock& r)
{
    return {.stkrecno = r.stkrecno,
            .arprecno = -1,
            .trandate = r.trandate,
            .expdate = r.expdate,
            .ref = r.ref,
            .desc = r.desc,
            .qtyin = r.qty,
            .unitamt = r.unitamt,
            .amtin = r.netamt,
            .trantype = S("STOB"),
            .tranrecno = -1,
            .tranrecno2 = -1,
            .ob = true};
}

// Plans every stokob row, in record order, with no closed-period filter.
QVector<StockMovement> PlanStoredOpeningStock()
{
    const db::Result rows = cdata::select(QStringLiteral(
        "select stkrecno, trandate, expdate, ref, \"desc\", qty, unitamt, netamt from stokob order by record"));
    QVector<StockMovement> plan;
    plan.reserve(rows.rows.size());
    for (const db::Row& r : rows.rows) {
        plan.append(PlanOpeningStock({.stkrecno = r.value(0).toInt(),
                                      .trandate = r.value(1).toDate(),
                                      .expdate = r.value(2).toDate(),
                                      .ref = r.value(3).toString(),
                                      .desc = r.value(4).toString(),
                                      .qty = r.value(5).toDouble(),
                                      .unitamt = r.value(6).toDouble(),
                                      .netamt = r.value(7).toDouble()}));
    }
    return plan;
}

// Posts the party rows first, then the stock movements, then the GL rows, each list in its own
// order.
void WritePostingPlan(const PostingPlan& Plan)
{
    for (const ArApLedgerEntry& e : Plan.party) PostArApLedgerEntry(e);
    for (const StockMovement& m : Plan.stock) PostStockMovement(m);
    for (const GLEntry& e : Plan.gl) PostGLEntry(e);
}
