/*
 * Generates, numbers, deletes and cancels warranty claim invoices (wcbill heads, wcbill2 lines).
 * Generation reads the claims of unlocked warranties up to the end date. billingPass then decides
 * how much of each claim goes beyond its warranty period's quantity-cost limit, and the billed
 * claims, sorted by debtor, go to the shared generator, which writes one unnumbered invoice per
 * debtor and links each claim to it. Numbering gives each unassigned invoice the next INV number
 * used by neither warranty invoices nor sales, then posts it. Deletion and cancellation unpost a
 * posted invoice and free its claims (invrecno -1) so a later run can bill them again.
 */
#include "assets/claiminvoices.h"

#include "core/globals.h"
#include "core/literal.h"
#include "assets/claimdocuments.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/stockposting.h"

#include <QDateTime>
#include <QVector>

namespace {
// Whole cents as the money rounding gives them.
qint64 cents(double v) { return qRound64(RoundDecimals(2, v) * 100.0); }

// One claim joined with its warranty and item. billthisamt starts at 0, and billingPass sets it to
// the amount to invoice; only rows where it ends above 0 are billed.
struct ClaimRow {
    int warranty = 0;
    QString wno;
    int arprecno = 0;
    int wcrecno = 0;
    int stkrecno = 0;
    QString stkname;
    QString tranno;
    QDate trandate;
    double totalcost = 0.0;
    bool tobill = false;
    int invrecno = 0;
    QString extinvno;
    QString desc;
    double billthisamt = 0.0;
};

QVector<ClaimRow> claimRows(const QDate& EndDate)
{
    // Selects every warranty number from "!!" to "zz" and every claim dated 1980-01-01 to EndDate
    // on an unlocked warranty. The order (warranty, item, date, record) lets billingPass group
    // consecutive rows and build each group's running cost in date order.
    const db::Result q = cdata::select(
        S("select w.record, w.wno, w.arprecno, c.record as wcrecno, c.stkrecno as wcstkrecno, s.name as wcstkname, "
          "c.tranno, c.trandate, c.totalcost, c.tobill, c.invrecno, c.extinvno, c.\"desc\" from wclaims c join "
          "warranty w on (c.wrecno=w.record) left join stokdat s on (c.stkrecno=s.record) where w.wno between "
          ":cWno1 and :cWno2 and c.trandate between :dDate1 and :dDate2 and not w.locked order by w.wno, "
          "c.stkrecno, c.trandate, c.record"),
        {{S("cWno1"), S("!!")}, {S("cWno2"), S("zz")}, {S("dDate1"), QDate(1980, 1, 1)}, {S("dDate2"), EndDate}});
    QVector<ClaimRow> rows;
    for (int r = 0; r < q.rows.size(); ++r) {
        ClaimRow c;
        c.warranty = q.value(r, S("record")).toInt();
        c.wno = q.value(r, S("wno")).toString();
        c.arprecno = q.value(r, S("arprecno")).toInt();
        c.wcrecno = q.value(r, S("wcrecno")).toInt();
        c.stkrecno = q.value(r, S("wcstkrecno")).toInt();
        c.stkname = q.value(r, S("wcstkname")).toString();
        c.tranno = q.value(r, S("tranno")).toString();
        c.trandate = q.value(r, S("trandate")).toDate();
        c.totalcost = q.value(r, S("totalcost")).toDouble();
        c.tobill = q.value(r, S("tobill")).toBool();
        c.invrecno = q.value(r, S("invrecno")).toInt();
        c.extinvno = q.value(r, S("extinvno")).toString();
        c.desc = q.value(r, S("desc")).toString();
        rows.append(c);
    }
    return rows;
}

// Works through the rows in groups of one warranty and one item. running adds every claim's cost
// in the group, billable or not, so claims already invoiced or not to bill still use up the limit.
// billed adds only what this pass charges.
void billingPass(QVector<ClaimRow>& Rows, QStringList& Log)
{
    int i = 0;
    while (i < Rows.size()) {
        const int warranty = Rows[i].warranty, item = Rows[i].stkrecno;
        double running = 0.0, billed = 0.0;
        bool sought = false, found = false;
        double limit = 0.0;
        QDate limitEnd;
        for (; i < Rows.size() && Rows[i].warranty == warranty && Rows[i].stkrecno == item; ++i) {
            ClaimRow& c = Rows[i];
            if (!sought) {
                sought = true;
                const db::Result p = cdata::select(
                    S("select maxqty, unitcost, enddate from wperiod where wrecno=:nWrecno and stkrecno=:nStkrecno "
                      "order by record"),
                    {{S("nWrecno"), warranty}, {S("nStkrecno"), item}});
                found = !p.rows.isEmpty();
                if (found) {
                    // Only the first wperiod row by record sets the group's limit and end date,
                    // read once per group. The limit is maxqty × unitcost rounded, e.g. 4 × 25.00
                    // = 100.00.
                    limit = RoundScaled(2, RoundDecimals(2, p.value(0, S("maxqty")).toDouble() *
                                                                p.value(0, S("unitcost")).toDouble()));
                    limitEnd = p.value(0, S("enddate")).toDate();
                }
            }
            running += c.totalcost;
            // A claim is billable only when it is marked tobill, has no invoice (invrecno below 1,
            // which includes the -1 freeClaims writes) and has no external invoice number.
            const bool billable = c.tobill && c.invrecno < 1 && c.extinvno.trimmed().isEmpty();
            if (!billable) continue;
            // With no period for the item, the whole cost is billed.
            if (!found) {
                c.billthisamt = c.totalcost;
                Log << S("WClaim # ") + c.tranno + S(" billed in full.");
            } else if (c.trandate > limitEnd) {
                c.billthisamt = c.totalcost;
                billed += c.totalcost;
            } else if (cents(running) > cents(limit)) {
                const double excess = running - limit;
                if (cents(billed) < cents(excess)) {
                    // Never more than the claim's own cost: what was over the
                    // limit before this claim was charged (or covered) then.
                    c.billthisamt = RoundScaled(2, std::min(excess - billed, c.totalcost));
                    billed += c.billthisamt;
                    Log << S("WClaim # ") + c.tranno + S(" billed for amount exceeding limit.");
                }
            }
        }
    }
}

bool invoiceNumberTaken(const QString& Number)
{
    const QVariantMap p = {{S("cInvno"), Number}};
    // A candidate number is taken when any wcbill or sales row with record above 0 holds it, so
    // claim invoices and sales never share a number.
    const bool own = cdata::scalar(S("select record from wcbill where invno=:cInvno and record>0 "), p).toInt() > 0;
    const bool sister = cdata::scalar(S("select record from sales where invno=:cInvno and record>0 "), p).toInt() > 0;
    return own || sister;
}

void freeClaims(int Record)
{
    // Writing -1 passes billingPass's invrecno < 1 test, so freed claims can be billed again by a
    // later generation.
    cdata::execute(S("update wclaims set invrecno=-1 where invrecno=:nRecord"), {{S("nRecord"), Record}});
}
}  // namespace

namespace {
// Claim invoices: one per debtor, a line per claim billed beyond its
// warranty's limits.
class ClaimInvoiceGenerator : public ClaimGenerator {
public:
    explicit ClaimInvoiceGenerator(const WcInvoiceGeneration& Options) : options_(Options) {}

    const Kind& kind() const override
    {
        // Finds the unnumbered invoices by invno=''. Claims are unlinked first, then lines are
        // deleted, then heads.
        static const Kind k{
            "update wclaims set invrecno=-1 where invrecno in (select record from wcbill where invno='') ",
            "Invoice number link with warranty claims table cleared.",
            "delete from wcbill2 where salerecno in (select record from wcbill where invno='') ",
            "delete from wcbill where invno='' ",
            "Previous generated invoices cleared.",
            "Creating invoices...",
            "invoice",
            ""};
        return k;
    }

    int collect(const ui::Progress& Progress, QStringList& Log) override
    {
        Progress.step(S("Processing..."));
        Progress.position(0, 100);
        Log << S("Processing...");
        QVector<ClaimRow> rows = claimRows(options_.enddate);
        billingPass(rows, Log);
        for (const ClaimRow& c : rows)
            if (c.billthisamt > 0) billed_.append(c);
        // A stable sort by debtor makes each debtor's claims consecutive, as the shared grouping
        // needs, while keeping the warranty, item and date order within each debtor.
        std::stable_sort(billed_.begin(), billed_.end(),
                         [](const ClaimRow& a, const ClaimRow& b) { return a.arprecno < b.arprecno; });
        // The first payment type by record and the default debtor control account go into every
        // invoice this run writes.
        paytype_ = cdata::scalar(S("select record from paytype order by record")).toInt();
        control_ = cdata::scalar(S("select defdrctrl from prefer")).toInt();
        // The gauge maximum is the number of claims read, billed or not.
        return int(rows.size());
    }

    int count() const override { return int(billed_.size()); }
    int party(int Claim) const override { return billed_[Claim].arprecno; }
    // Every billed claim gets a line, so every debtor in the list gets an invoice.
    bool writes(int) const override { return true; }

    int open(int Claim) override
    {
        const ClaimRow& c = billed_[Claim];
        // The debtor's salesperson and area are copied from its ardata row. No invno is given, so
        // the invoice stays unnumbered until AssignClaimInvoices.
        const db::Result d = cdata::select(S("select arpsprecno, arparearecno from ardata where record=:nRecord"),
                                           {{S("nRecord"), c.arprecno}});
        return int(cdata::insert(S("wcbill"), {{S("arprecno"), c.arprecno},
                                               {S("date"), options_.invdate},
                                               {S("datetime"), QDateTime::currentDateTime()},
                                               {S("payrecno"), paytype_},
                                               {S("sprecno"), d.value(0, S("arpsprecno")).toInt()},
                                               {S("arearecno"), d.value(0, S("arparearecno")).toInt()},
                                               {S("ctrlrecno"), control_},
                                               {S("wrecno"), c.warranty}}));
    }

    double line(int Document, int Claim, int CreditGl) override
    {
        const ClaimRow& c = billed_[Claim];
        // One line per claim, quantity 1 at the billed amount. The added description names the
        // warranty and claim, then the claim's description after a CRLF.
        cdata::insert(S("wcbill2"),
                      {{S("salerecno"), Document},
                       {S("glrecno"), CreditGl},
                       {S("stkrecno"), c.stkrecno},
                       {S("maindesc"), c.stkname},
                       {S("adddesc"), S("Warranty # ") + c.wno + S(", Claim # ") + c.tranno + S("\r\n") + c.desc},
                       {S("qty"), 1.0},
                       {S("unitp"), c.billthisamt},
                       {S("total"), c.billthisamt}});
        // Once linked, the claim fails billingPass's billable test in later runs until the invoice
        // is deleted, cancelled or cleared.
        cdata::execute(S("update wclaims set invrecno=:nInvoice where record=:nRecord"),
                       {{S("nInvoice"), Document}, {S("nRecord"), c.wcrecno}});
        return c.billthisamt;
    }

    void close(int Document, double Total, int) override
    {
        // Gross and net are both set to the rounded total; no discount is applied.
        cdata::update(S("wcbill"), Document, {{S("grossamt"), Total}, {S("netamt"), Total}});
    }

private:
    // Held by reference, so the generator must not outlive the options it was built from.
    const WcInvoiceGeneration& options_;
    QVector<ClaimRow> billed_;
    int paytype_ = 0, control_ = 0;
};
}  // namespace

GenerationOutcome GenerateClaimInvoices(const WcInvoiceGeneration& Options)
{
    // The invoice date is tested before the generator is built, so a refused date writes nothing.
    if (GenerationOutcome refused = RefusedGeneration(Options.invdate); refused.refused) return refused;
    ClaimInvoiceGenerator g(Options);
    return GenerateClaimDocuments(g, Options.clear, Options.glcode, Options.progress);
}

bool HasUnassignedClaimInvoices()
{
    return cdata::scalar(S("select count(*) from wcbill where not invnoassigned")).toInt() > 0;
}

AssignOutcome AssignClaimInvoices(const ui::Progress& Progress)
{
    ClaimAssignment a;
    a.unassignedSql =
        "select w.record, w.\"date\" as docdate, a.arpname as party, w.netamt as amt from wcbill w left join ardata a "
        "on (w.arprecno=a.record) where not w.invnoassigned order by w.record";
    a.noneMessage = "No unassigned warranty claim invoices available";
    a.documentNoun = "warranty claim invoice";
    a.numberNoun = "warranty claim invoice number";
    a.assign = [](int Record) {
        QString number;
        // Draws INV numbers until one is free in both wcbill and sales; a number a sale already
        // holds is skipped, not reused.
        do {
            NextDocumentNumber(S("INV"), number);
        } while (invoiceNumberTaken(number));
        // The number and invnoassigned are written and the invoice is posted inside the
        // transaction AssignClaimDocuments opened for this record.
        cdata::update(S("wcbill"), Record, {{S("invno"), number}, {S("invnoassigned"), true}});
        PostClaimInvoice(Record);
    };
    // Numbered, the invoice's lines move stock on its date, which a stock
    // consolidation shuts to them.
    a.shut = [](int Record, const QDate& Date) {
        const ClosedYear closed = ReadClosedYear();
        // Only a date the stock consolidation covers needs the stock test. Each line then becomes
        // a WCINV movement of its qty as qtyin on the invoice's date.
        if (!closed.stockConsolidatedOn(Date)) return QString();
        QVector<StockMovement> moves;
        for (const db::Row& l : cdata::select(S("select stkrecno, qty from wcbill2 where salerecno=:nRecord"),
                                              {{S("nRecord"), Record}})
                                    .rows)
            moves.append({.stkrecno = l.value(0).toInt(), .trandate = Date, .qtyin = l.value(1).toDouble(),
                          .trantype = S("WCINV")});
        return CheckSourceClosedPeriod(Date, moves, closed);
    };
    return AssignClaimDocuments(a, Progress);
}

QString DeleteClaimInvoice(int Record)
{
    db::Transaction tx(cdata::database());
    cdata::requireRow(S("wcbill"), Record);
    // The refusal is computed again inside the transaction from the row as stored now. Returning
    // here skips CommitSave.
    if (const QString why = ClaimDocClosedPeriodRefusal(ClaimDocKind::Invoice, ClaimDocOperation::Delete,
                                                        ReadClaimDoc(ClaimDocKind::Invoice, Record));
        !why.isEmpty())
        return why;
    const QString invno =
        cdata::scalar(S("select invno from wcbill where record=:nRecord"), {{S("nRecord"), Record}}).toString();
    // Only a numbered invoice was posted, so only then are its postings removed.
    if (!invno.trimmed().isEmpty()) RemoveClaimInvoicePostings(Record);
    cdata::execute(S("delete from wcbill2 where salerecno=:nTranrecno; "), {{S("nTranrecno"), Record}});
    cdata::execute(S("delete from wcbill where record=:nRecord"), {{S("nRecord"), Record}});
    // After the invoice is gone, its claims get invrecno -1 so a later generation can bill them
    // again.
    freeClaims(Record);
    CommitSave(tx);
    return QString();
}

QString CancelClaimInvoice(int Record)
{
    db::Transaction tx(cdata::database());
    cdata::requireRow(S("wcbill"), Record);
    if (const QString why = ClaimDocClosedPeriodRefusal(ClaimDocKind::Invoice, ClaimDocOperation::Cancel,
                                                        ReadClaimDoc(ClaimDocKind::Invoice, Record));
        !why.isEmpty())
        return why;
    // Removing the cancelled status only clears the flag. The invoice stays zeroed and locked, and
    // nothing is posted again.
    if (cdata::scalar(S("select cancelled from wcbill where record=:nRecord"), {{S("nRecord"), Record}}).toBool()) {
        cdata::update(S("wcbill"), Record, {{S("cancelled"), false}});
    } else {
        // Stock, GL and debtor-ledger entries under WCINV and this record are reversed only when
        // the invoice has lines.
        if (cdata::scalar(S("select count(*) from wcbill2 where salerecno=:nRecord"), {{S("nRecord"), Record}}).toInt() > 0) {
            ReverseStockMovements(S("WCINV"), Record, false);
            ReverseGLEntries(S("WCINV"), Record, false);
            ReverseArApLedgerEntries({S("WCINV"), Record, Record, true});
        }
        cdata::execute(S("update wcbill2 set qty=0.00, grossamt=0.00, discamt=0.00, discprct=0.00, cdiscamt=0.00, "
                         "total=0.00 where salerecno=:nRecord "),
                       {{S("nRecord"), Record}});
        // The head is zeroed, its printed flags are cleared, and it is marked cancelled and
        // locked. Because ClaimDocCancelRefusal refuses locked documents, it must be unlocked
        // before its cancelled status can be removed.
        cdata::execute(S("update wcbill set grossamt=0.00, discamt=0.00, discprct=0.00, cdiscamt=0.00, netamt=0.00, "
                         "invprinted=False, doprinted=False, printed=False, cancelled=True, locked=True where "
                         "record=:nRecord "),
                       {{S("nRecord"), Record}});
        // The invoice's claims are freed so a later generation can bill them again.
        freeClaims(Record);
    }
    CommitSave(tx);
    return QString();
}
