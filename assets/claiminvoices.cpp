#include "assets/claiminvoices.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/numbering.h"
#include "services/stockposting.h"

#include <QDateTime>
#include <QVector>

namespace {
// Whole cents as the money rounding gives them.
qint64 cents(double v) { return qRound64(RoundDecimals(2, v) * 100.0); }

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
                    limit = RoundScaled(2, RoundDecimals(2, p.value(0, S("maxqty")).toDouble() *
                                                                p.value(0, S("unitcost")).toDouble()));
                    limitEnd = p.value(0, S("enddate")).toDate();
                }
            }
            running += c.totalcost;
            const bool billable = c.tobill && c.invrecno < 1 && c.extinvno.trimmed().isEmpty();
            if (!billable) continue;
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
    const bool own = cdata::scalar(S("select record from wcbill where invno=:cInvno and record>0 "), p).toInt() > 0;
    const bool sister = cdata::scalar(S("select record from sales where invno=:cInvno and record>0 "), p).toInt() > 0;
    return own || sister;
}

void freeClaims(int Record)
{
    cdata::execute(S("update wclaims set invrecno=-1 where invrecno=:nRecord"), {{S("nRecord"), Record}});
}
}  // namespace

GenerationOutcome GenerateClaimInvoices(const WcInvoiceGeneration& Options)
{
    GenerationOutcome out;
    const auto progress = [&Options](const char* Status, int Position, int Maximum) {
        if (Options.progress) Options.progress(S(Status), Position, Maximum);
    };
    progress("Preparing...", 0, 100);
    db::Transaction tx(cdata::database());
    if (Options.clear) {
        progress("Removing...", 0, 100);
        cdata::execute(S("update wclaims set invrecno=-1 where invrecno in (select record from wcbill where invno='') "));
        out.log << S("Invoice number link with warranty claims table cleared.");
        cdata::execute(S("delete from wcbill2 where salerecno in (select record from wcbill where invno='') "));
        cdata::execute(S("delete from wcbill where invno='' "));
        out.log << S("Previous generated invoices cleared.");
    }
    progress("Processing...", 0, 100);
    out.log << S("Processing...");
    QVector<ClaimRow> rows = claimRows(Options.enddate);
    const int count = int(rows.size());
    billingPass(rows, out.log);
    progress("Creating...", 0, count);
    out.log << S("Creating invoices...");
    QVector<ClaimRow> billed;
    for (const ClaimRow& c : rows)
        if (c.billthisamt > 0) billed.append(c);
    std::stable_sort(billed.begin(), billed.end(),
                     [](const ClaimRow& a, const ClaimRow& b) { return a.arprecno < b.arprecno; });
    const int credit =
        cdata::scalar(S("select record from glac where glcode=:cCode"), {{S("cCode"), Options.glcode}}).toInt();
    const int paytype = cdata::scalar(S("select record from paytype order by record")).toInt();
    const int control = cdata::scalar(S("select defdrctrl from prefer")).toInt();
    int i = 0;
    while (i < billed.size()) {
        const int debtor = billed[i].arprecno;
        const db::Result d = cdata::select(S("select arpsprecno, arparearecno from ardata where record=:nRecord"),
                                           {{S("nRecord"), debtor}});
        const int invoice = int(cdata::insert(S("wcbill"), {{S("arprecno"), debtor},
                                                            {S("date"), Options.invdate},
                                                            {S("datetime"), QDateTime::currentDateTime()},
                                                            {S("payrecno"), paytype},
                                                            {S("sprecno"), d.value(0, S("arpsprecno")).toInt()},
                                                            {S("arearecno"), d.value(0, S("arparearecno")).toInt()},
                                                            {S("ctrlrecno"), control},
                                                            {S("wrecno"), billed[i].warranty}}));
        ++out.created;
        double total = 0.0;
        for (; i < billed.size() && billed[i].arprecno == debtor; ++i) {
            const ClaimRow& c = billed[i];
            cdata::insert(S("wcbill2"), {{S("salerecno"), invoice},
                                         {S("glrecno"), credit},
                                         {S("stkrecno"), c.stkrecno},
                                         {S("maindesc"), c.stkname},
                                         {S("adddesc"), S("Warranty # ") + c.wno + S(", Claim # ") + c.tranno +
                                                            S("\r\n") + c.desc},
                                         {S("qty"), 1.0},
                                         {S("unitp"), c.billthisamt},
                                         {S("total"), c.billthisamt}});
            total += c.billthisamt;
            cdata::execute(S("update wclaims set invrecno=:nInvoice where record=:nRecord"),
                           {{S("nInvoice"), invoice}, {S("nRecord"), c.wcrecno}});
            progress("Creating...", i + 1, count);
        }
        total = RoundScaled(2, total);
        cdata::update(S("wcbill"), invoice, {{S("grossamt"), total}, {S("netamt"), total}});
    }
    // Each billed claim was linked to its invoice as it was written.
    if (out.created > 0) progress("Updating...", count, count);
    tx.commit();
    progress("Completed", count, count);
    out.message = S("Generation process completed. ") + QString::number(out.created) + S(" invoice") +
                  (out.created == 1 ? QString() : S("s")) + S(" created.");
    out.log << out.message;
    return out;
}

bool HasUnassignedClaimInvoices()
{
    return cdata::scalar(S("select count(*) from wcbill where not invnoassigned")).toInt() > 0;
}

AssignOutcome AssignClaimInvoices(const GenerationProgress& Progress)
{
    AssignOutcome out;
    const db::Result todo = cdata::select(S("select record from wcbill where not invnoassigned order by record"));
    if (todo.rows.isEmpty()) {
        out.message = S("No unassigned warranty claim invoices available");
        return out;
    }
    const auto progress = [&Progress](const char* Status, int Position, int Maximum) {
        if (Progress) Progress(S(Status), Position, Maximum);
    };
    const int count = int(todo.rows.size());
    progress("Assigning...", 0, count);
    for (int r = 0; r < todo.rows.size(); ++r) {
        const int record = todo.value(r, S("record")).toInt();
        db::Transaction tx(cdata::database());
        QString number;
        do {
            NextDocumentNumber(S("INV"), number);
        } while (invoiceNumberTaken(number));
        cdata::update(S("wcbill"), record, {{S("invno"), number}, {S("invnoassigned"), true}});
        PostClaimInvoice(record);
        tx.commit();
        ++out.assigned;
        progress("Assigning...", out.assigned, count);
    }
    progress("Completed", count, count);
    out.message = QString::number(out.assigned) + S(" warranty claim invoice number") +
                  (out.assigned == 1 ? QString() : S("s")) + S(" assigned successfully");
    return out;
}

void DeleteClaimInvoice(int Record)
{
    db::Transaction tx(cdata::database());
    const QString invno =
        cdata::scalar(S("select invno from wcbill where record=:nRecord"), {{S("nRecord"), Record}}).toString();
    if (!invno.trimmed().isEmpty()) RemoveClaimInvoicePostings(Record);
    cdata::execute(S("delete from wcbill2 where salerecno=:nTranrecno; "), {{S("nTranrecno"), Record}});
    cdata::execute(S("delete from wcbill where record=:nRecord"), {{S("nRecord"), Record}});
    freeClaims(Record);
    tx.commit();
}

void CancelClaimInvoice(int Record)
{
    db::Transaction tx(cdata::database());
    if (cdata::scalar(S("select cancelled from wcbill where record=:nRecord"), {{S("nRecord"), Record}}).toBool()) {
        cdata::update(S("wcbill"), Record, {{S("cancelled"), false}});
    } else {
        if (cdata::scalar(S("select count(*) from wcbill2 where salerecno=:nRecord"), {{S("nRecord"), Record}}).toInt() > 0) {
            ReverseStockMovements(S("WCINV"), Record, false);
            ReverseGLEntries(S("WCINV"), Record, false);
            ReverseArApLedgerEntries({S("WCINV"), Record, Record, true});
        }
        cdata::execute(S("update wcbill2 set qty=0.00, grossamt=0.00, discamt=0.00, discprct=0.00, cdiscamt=0.00, "
                         "total=0.00 where salerecno=:nRecord "),
                       {{S("nRecord"), Record}});
        cdata::execute(S("update wcbill set grossamt=0.00, discamt=0.00, discprct=0.00, cdiscamt=0.00, netamt=0.00, "
                         "invprinted=False, doprinted=False, printed=False, cancelled=True, locked=True where "
                         "record=:nRecord "),
                       {{S("nRecord"), Record}});
        freeClaims(Record);
    }
    tx.commit();
}
