// The rebuild's document stages: debtors' and creditors' documents and
// consignments posted again, the open amounts per invoice, the stock
// adjustments, the opening stock and the cost replay.

#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/rebuild.h"
#include "maintenance/rebuild_p.h"
#include "maintenance/stockrefresh.h"
#include "services/arap_posting.h"
#include "services/gl_posting.h"
#include "services/stockposting.h"

#include <vector>

using namespace rebuild;

namespace {

enum class DocClass { Incoming, Outgoing, Consignment };

struct DocType {
    const char* header;
    const char* lines;
    const char* trantype;
    const char* logText;
    const char* number;
    const char* party;   // "ardata" or "apdata"
    const char* ledger;  // "ar", "ap" or "" (consignments)
    DocClass cls;
};

const DocType kDocTypes[] = {
    {"sales", "salesdet", "INV", "debtors' invoice data", "invno", "ardata", "ar", DocClass::Outgoing},
    {"arcn", "arcn2", "ARCN", "debtors' credit note data", "invno", "ardata", "ar", DocClass::Incoming},
    {"ardn", "ardn2", "ARDN", "debtors' debit note data", "invno", "ardata", "ar", DocClass::Outgoing},
    {"apinv", "apinv2", "APINV", "creditors' invoice data", "invno", "apdata", "ap", DocClass::Incoming},
    {"apcn", "apcn2", "APCN", "creditors' credit note data", "invno", "apdata", "ap", DocClass::Incoming},
    {"apdn", "apdn2", "APDN", "creditors' debit note data", "invno", "apdata", "ap", DocClass::Outgoing},
    {"consign", "consign2", "CSN", "debtors' consignment data", "invno", "ardata", "", DocClass::Consignment},
    {"csnsale", "csnsale2", "CSNS", "debtors' consignment sales data", "tranno", "ardata", "", DocClass::Consignment},
    {"csnretn", "csnretn2", "CSNR", "debtors' consignment return data", "tranno", "ardata", "", DocClass::Consignment},
    {"csncrct", "csncrct2", "CSNCRCT", "creditors' consignment receipt data", "tranno", "apdata", "", DocClass::Consignment},
    {"csncsal", "csncsal2", "CSNCS", "creditors' consignment sales data", "tranno", "apdata", "", DocClass::Consignment},
    {"csncret", "csncret2", "CSNCR", "creditors' consignment return data", "tranno", "apdata", "", DocClass::Consignment},
};

// The consignment quantities each kind adds to its delivery's lines.
QString consignmentQuantityUpdate(const QString& t)
{
    if (t == QLatin1String("CSNS"))
        return QStringLiteral("update consign2 set qtysold=qtysold+:nQty where salerecno=:nSalerecno and stkrecno=:nStkrecno ");
    if (t == QLatin1String("CSNR"))
        return QStringLiteral("update consign2 set qtyretn=qtyretn+:nQty where salerecno=:nSalerecno and stkrecno=:nStkrecno ");
    if (t == QLatin1String("CSNCS"))
        return QStringLiteral("update csncrct2 set qtysold=qtysold+:nQty where salerecno=:nSalerecno and stkrecno=:nStkrecno ");
    if (t == QLatin1String("CSNCR"))
        return QStringLiteral("update csncrct2 set qtyretn=qtyretn+:nQty where salerecno=:nSalerecno and stkrecno=:nStkrecno ");
    return QString();
}

// An account's sum within one document, in the order of first appearance.
struct AccountSum {
    int glrecno = 0;
    double amount = 0;
    double tax = 0;
    int taxrecno = 0;
};

AccountSum& sumFor(std::vector<AccountSum>& Sums, int Glrecno, bool& First)
{
    for (AccountSum& s : Sums) {
        if (s.glrecno == Glrecno) {
            First = false;
            return s;
        }
    }
    First = true;
    Sums.push_back(AccountSum{Glrecno, 0, 0, 0});
    return Sums.back();
}

void repostType(RebuildRun& Run, const DocType& T, const QVariantMap& Prefer, const QHash<int, QVariant>& TaxAccount)
{
    const QString trantype = QLatin1String(T.trantype);
    const QString header = QLatin1String(T.header);
    const QString linesTable = QLatin1String(T.lines);
    const bool consignment = T.cls == DocClass::Consignment;
    const bool incoming = T.cls == DocClass::Incoming;
    const bool note = trantype == QLatin1String("ARCN") || trantype == QLatin1String("ARDN") ||
                      trantype == QLatin1String("APCN") || trantype == QLatin1String("APDN");
    const bool noHeaderAmounts = trantype == QLatin1String("CSNS") || trantype == QLatin1String("CSNR") ||
                                 trantype == QLatin1String("CSNCRCT") || trantype == QLatin1String("CSNCS") ||
                                 trantype == QLatin1String("CSNCR");
    const bool postnetsales = Prefer.value(QStringLiteral("postnetsales")).toBool();
    const QHash<int, QVariant> partyName = recordMap(QLatin1String(T.party), QStringLiteral("arpname"));
    const QString qtyUpdate = consignmentQuantityUpdate(trantype);
    const int discountAccount = (trantype == QLatin1String("APINV") || trantype == QLatin1String("ARCN"))
                                    ? Prefer.value(QStringLiteral("defdiscrcv")).toInt()
                                    : Prefer.value(QStringLiteral("defdiscallowed")).toInt();

    Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from ") + header)));
    step(Run, QStringLiteral("Rebuilding") + QLatin1Char(' ') + QLatin1String(T.logText) + QStringLiteral("..."));
    RecordPages pages(QStringLiteral("select * from ") + header);
    int done = 0;
    while (pages.next()) {
        const db::Cursor& headers = pages.row();
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        const QString K = field(headers, QLatin1String(T.number)).toString();
        if (field(headers, QStringLiteral("cancelled")).toBool() || K.trimmed().isEmpty() || K == QLatin1String("!?")) continue;
        if ((trantype == QLatin1String("CSNS") || trantype == QLatin1String("CSNCS")) &&
            field(headers, QStringLiteral("invrecno"), 0).toInt() < 1) {
            continue;
        }
        const int H = field(headers, QStringLiteral("record")).toInt();
        const QDate date = field(headers, QStringLiteral("date")).toDate();
        const int arprecno = field(headers, QStringLiteral("arprecno")).toInt();
        const QString P = partyName.value(arprecno).toString();
        auto headerAmount = [&](const char* f) {
            return noHeaderAmounts ? 0.0 : field(headers, QLatin1String(f), 0.0).toDouble();
        };
        const QString R = noHeaderAmounts ? QString() : field(headers, QStringLiteral("othrref")).toString();
        const double D = headerAmount("discamt") + headerAmount("cdiscamt");
        const double N = headerAmount("netamt");
        const int B = noHeaderAmounts ? 0 : field(headers, QStringLiteral("batchrecno"), 0).toInt();
        const double taxamt = headerAmount("taxamt");
        const double htaxamt = headerAmount("htaxamt");
        const int htaxrecno = noHeaderAmounts ? 0 : field(headers, QStringLiteral("taxrecno"), 0).toInt();
        const double roundamt =
            (trantype == QLatin1String("INV") || trantype == QLatin1String("CSN")) ? headerAmount("roundamt") : 0.0;
        const bool cashsale = field(headers, QStringLiteral("cashsale"), false).toBool();
        const bool fromcsn = trantype == QLatin1String("INV") && field(headers, QStringLiteral("fromcsn"), false).toBool();
        Settings[slot::ReverseConsignmentSales] = fromcsn;
        const QString ledger = QLatin1String(T.ledger);

        if ((trantype == QLatin1String("INV") || trantype == QLatin1String("APINV")) && !cashsale) {
            const double sign = trantype == QLatin1String("INV") ? 1.0 : -1.0;
            PostArApLedgerEntry(ArApLedgerEntry{.arprecno = arprecno,
                                                .trandate = date,
                                                .invref = K,
                                                .ref = R,
                                                .debit = sign * N,
                                                .taxdebit = sign * (taxamt + htaxamt),
                                                .trantype = trantype,
                                                .tranrecno = H,
                                                .tranrecno2 = H,
                                                .batchrecno = B,
                                                .ledger = ledger});
        }

        std::vector<AccountSum> accounts, taxes;
        double E = 0;
        bool firstNoteRow = true;
        db::Cursor lines(cdata::database(),
                         QStringLiteral("select * from ") + linesTable + QStringLiteral(" where salerecno=:nH order by record"),
                         {{QStringLiteral("nH"), H}});
        while (lines.next()) {
            const int lineRecord = field(lines, QStringLiteral("record")).toInt();
            const int stkrecno = field(lines, QStringLiteral("stkrecno"), 0).toInt();
            const double qty = field(lines, QStringLiteral("qty"), 0.0).toDouble();
            const double unitp = consignment ? 0.0 : field(lines, QStringLiteral("unitp"), 0.0).toDouble();
            const double ldisc = consignment ? 0.0 : field(lines, QStringLiteral("cdiscamt"), 0.0).toDouble();
            const double ltax = consignment ? 0.0 : field(lines, QStringLiteral("taxamt"), 0.0).toDouble();
            const double total = consignment ? 0.0 : field(lines, QStringLiteral("total"), 0.0).toDouble();
            if (!consignment) {
                double amount = total - ltax;
                if (!postnetsales) {
                    E += ldisc;
                    amount = total + ldisc - ltax;
                }
                const int glrecno = field(lines, QStringLiteral("glrecno"), 0).toInt();
                const int taxrecno = field(lines, QStringLiteral("taxrecno"), 0).toInt();
                bool first = false;
                AccountSum& a = sumFor(accounts, glrecno, first);
                a.amount += amount;
                if (first) {
                    if (taxrecno >= 1) {
                        a.taxrecno = taxrecno;
                        a.tax = ltax;
                    }
                } else {
                    a.tax += ltax;
                }
                if (taxrecno >= 1) {
                    const int account = TaxAccount.contains(taxrecno) ? TaxAccount.value(taxrecno).toInt() : -1;
                    bool firstTax = false;
                    AccountSum& t = sumFor(taxes, account, firstTax);
                    if (firstTax) t.taxrecno = taxrecno;
                    t.amount += ltax;
                }
                if (field(lines, QStringLiteral("adddesc")).toString().isEmpty() && lines.columnIndex(QStringLiteral("adddesc")) >= 0) {
                    const QString main = field(lines, QStringLiteral("maindesc")).toString();
                    if (!main.isEmpty()) {
                        cdata::execute(QStringLiteral("update ") + linesTable +
                                           QStringLiteral(" set adddesc=:cDesc where record=:nRecord"),
                                       {{QStringLiteral("cDesc"), main}, {QStringLiteral("nRecord"), lineRecord}});
                    }
                }
            }
            if (trantype != QLatin1String("CSNS") && trantype != QLatin1String("CSNCS")) {
                if (fromcsn) {
                    QString ref = K;
                    const int csnsalerecno = field(lines, QStringLiteral("csnsalerecno"), 0).toInt();
                    if (csnsalerecno >= 1) {
                        const QString t = cdata::scalar(QStringLiteral("select tranno from csnsale where record in (select "
                                                                       "salerecno from csnsale2 where record=:nLine and "
                                                                       "stkrecno=:nStkrecno)"),
                                                        {{QStringLiteral("nLine"), csnsalerecno},
                                                         {QStringLiteral("nStkrecno"), stkrecno}})
                                              .toString();
                        if (!t.isEmpty()) ref = t;
                    }
                    PostStockMovement(StockMovement{.stkrecno = stkrecno,
                                                    .arprecno = arprecno,
                                                    .trandate = date,
                                                    .ref = ref,
                                                    .desc = P,
                                                    .qtyin = qty,
                                                    .trantype = QStringLiteral("CSNS"),
                                                    .tranrecno = H,
                                                    .tranrecno2 = lineRecord});
                }
                PostStockMovement(StockMovement{
                    .stkrecno = stkrecno,
                    .arprecno = arprecno,
                    .trandate = date,
                    .ref = K,
                    .desc = P,
                    .qtyin = qty,
                    .unitamt = unitp,
                    .discamt = ldisc,
                    .amtout = ltax,
                    .amtin = total,
                    .trantype = trantype,
                    .tranrecno = H,
                    .tranrecno2 = lineRecord,
                    .sellprice = trantype == QLatin1String("INV") ? RoundDecimals(2, RatioOrOne(total - ltax, qty)) : 0.0,
                    .batchrecno = B});
            }
            if (note) {
                const double amount = firstNoteRow ? total - D : total;
                firstNoteRow = false;
                const bool credits = trantype == QLatin1String("ARCN") || trantype == QLatin1String("APCN");
                PostArApLedgerEntry(ArApLedgerEntry{.arprecno = arprecno,
                                                    .trandate = date,
                                                    .invref = field(lines, QStringLiteral("invno")).toString(),
                                                    .ref = K,
                                                    .ckoref = R,
                                                    .debit = credits ? -amount : amount,
                                                    .trantype = trantype,
                                                    .tranrecno = H,
                                                    .tranrecno2 = 0,
                                                    .batchrecno = B,
                                                    .ledger = ledger});
            }
            if (!qtyUpdate.isEmpty()) {
                const int csnrecno = field(lines, QStringLiteral("csnrecno"), 0).toInt();
                if (csnrecno >= 1 && qty > 0) {
                    cdata::execute(qtyUpdate, {{QStringLiteral("nQty"), qty},
                                               {QStringLiteral("nSalerecno"), csnrecno},
                                               {QStringLiteral("nStkrecno"), stkrecno}});
                }
            }
        }
        if (consignment) continue;

        GLEntry base;
        base.trandate = date;
        base.tranno = K;
        base.addref = R;
        base.sdesc = P;
        base.trantype = trantype;
        base.tranrecno = H;
        base.tranrecno2 = 0;
        base.batchrecno = B;
        base.userrecno = CurrentUserRecNo;
        // Lines: debit for incoming documents, credit for outgoing ones.
        for (const AccountSum& a : accounts) {
            if (a.glrecno < 1 || a.amount == 0) continue;
            GLEntry e = base;
            e.glrecno = a.glrecno;
            e.debit = incoming ? a.amount : 0.0;
            e.credit = incoming ? 0.0 : a.amount;
            e.taxdebit = a.tax;
            e.taxrecno = a.taxrecno;
            PostGLEntry(e);
        }
        for (const AccountSum& t : taxes) {
            if (t.glrecno < 1 || t.amount == 0) continue;
            GLEntry e = base;
            e.glrecno = t.glrecno;
            const bool onDebit = (t.amount > 0) == incoming;
            e.debit = onDebit ? std::fabs(t.amount) : 0.0;
            e.credit = onDebit ? 0.0 : std::fabs(t.amount);
            e.taxdebit = e.debit;
            e.taxcredit = e.credit;
            e.taxrecno = t.taxrecno;
            PostGLEntry(e);
        }
        {
            GLEntry e = base;
            e.glrecno = field(headers, QStringLiteral("ctrlrecno"), 0).toInt();
            if (cashsale && trantype == QLatin1String("INV")) e.glrecno = Prefer.value(QStringLiteral("defcashsale")).toInt();
            if (cashsale && trantype == QLatin1String("APINV")) e.glrecno = Prefer.value(QStringLiteral("defcashpur")).toInt();
            e.debit = incoming ? 0.0 : N;
            e.credit = incoming ? N : 0.0;
            PostGLEntry(e);
        }
        if (D > 0 || E > 0) {
            GLEntry e = base;
            e.glrecno = discountAccount;
            e.debit = incoming ? 0.0 : D + E;
            e.credit = incoming ? D + E : 0.0;
            PostGLEntry(e);
        }
        if (roundamt != 0) {
            GLEntry e = base;
            e.glrecno = Prefer.value(QStringLiteral("defroundingadj")).toInt();
            e.debit = roundamt < 0 ? std::fabs(roundamt) : 0.0;
            e.credit = roundamt > 0 ? roundamt : 0.0;
            PostGLEntry(e);
        }
        if (htaxamt > 0) {
            GLEntry e = base;
            e.glrecno = TaxAccount.contains(htaxrecno) ? TaxAccount.value(htaxrecno).toInt() : -1;
            e.debit = incoming ? htaxamt : 0.0;
            e.credit = incoming ? 0.0 : htaxamt;
            e.taxdebit = htaxamt;
            e.taxrecno = htaxrecno;
            PostGLEntry(e);
        }
    }
    stepDone(Run);
    Run.Report.gauge(ui::GaugeCommand::Done);
}

QVariantMap preferences()
{
    const db::Result r = cdata::select(QStringLiteral("select * from prefer"));
    QVariantMap m;
    if (r.rows.isEmpty()) return m;
    for (int i = 0; i < r.columns.size(); ++i) m.insert(r.columns.at(i).toLower(), r.rows.first().value(i));
    return m;
}

}  // namespace

void RepostDocuments(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblGledger"), QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    const QVariantMap prefer = preferences();
    const QHash<int, QVariant> taxAccount = recordMap(QStringLiteral("taxcode"), QStringLiteral("glrecno"));
    for (const DocType& t : kDocTypes) repostType(Run, t, prefer, taxAccount);
    stock.writeBack();
}

void UpdateInvoiceBalances(RebuildRun& Run)
{
    for (const QString& side : {QStringLiteral("ar"), QStringLiteral("ap")}) {
        db::Cursor groups(cdata::database(),
                          QStringLiteral("select arprecno, invref, sum(debit) as nDebit, sum(\"left\") as nLeft from ") + side +
                              QStringLiteral("ledger group by arprecno, invref order by arprecno, invref "));
        step(Run, QStringLiteral("Performing balance updates for ") +
                      (side == QLatin1String("ar") ? QStringLiteral("debtor") : QStringLiteral("creditor")) +
                      QStringLiteral("s'..."));
        int done = 0;
        while (groups.next()) {
            Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
            if (RoundDecimals(2, groups.value(3).toDouble()) != RoundDecimals(2, groups.value(2).toDouble())) {
                RecalcInvoiceBalance(groups.value(0).toInt(), groups.value(1).toString(), side);
            }
        }
        Run.Report.gauge(ui::GaugeCommand::Done);
        stepDone(Run);
    }
}

void RepostStockAdjustments(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from stokadj"))));
    step(Run, QStringLiteral("Rebuilding") + QStringLiteral(" stock adjustment data..."));
    db::Cursor headers(cdata::database(),
                       QStringLiteral("select record, \"date\", cancelled, tranno, \"desc\", batchrecno from stokadj order by record"));
    int done = 0;
    while (headers.next()) {
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        if (headers.value(2).toBool()) continue;
        const int H = headers.value(0).toInt();
        db::Cursor lines(cdata::database(),
                         QStringLiteral("select record, stkrecno, qty, expdate, unitamt, netamt, isbycust, istosupp, isissue, "
                                        "isincqty, isdecqty from stokadj2 where tranrecno=:nH order by record"),
                         {{QStringLiteral("nH"), H}});
        while (lines.next()) {
            QString type = QStringLiteral("STADJWOFF");
            if (lines.value(6).toBool()) {
                type = QStringLiteral("STADJCUST");
            } else if (lines.value(7).toBool()) {
                type = QStringLiteral("STADJSUPP");
            } else if (lines.value(8).toBool()) {
                type = QStringLiteral("STADJISSUE");
            } else if (lines.value(9).toBool()) {
                type = QStringLiteral("STADJINCQTY");
            } else if (lines.value(10).toBool()) {
                type = QStringLiteral("STADJDECQTY");
            }
            const bool inc = type == QLatin1String("STADJINCQTY");
            PostStockMovement(StockMovement{.stkrecno = lines.value(1).toInt(),
                                            .arprecno = 0,
                                            .trandate = headers.value(1).toDate(),
                                            .expdate = lines.value(3).toDate(),
                                            .ref = headers.value(3).toString(),
                                            .desc = headers.value(4).toString(),
                                            .qtyin = lines.value(2).toDouble(),
                                            .unitamt = inc ? lines.value(4).toDouble() : 0.0,
                                            .amtin = inc ? lines.value(5).toDouble() : 0.0,
                                            .trantype = type,
                                            .tranrecno = H,
                                            .tranrecno2 = lines.value(0).toInt(),
                                            .batchrecno = headers.value(5).toInt()});
        }
    }
    stock.writeBack();
    stepDone(Run);
    Run.Report.gauge(ui::GaugeCommand::Done);
}

void RepostOpeningStock(RebuildRun& Run)
{
    PostingByStatements tables({QStringLiteral("tblStokdat"), QStringLiteral("tblStokmove")});
    StockPostingRun stock;
    step(Run, QStringLiteral("Rebuilding") + QStringLiteral(" opening stock balances..."));
    db::Cursor rows(cdata::database(),
                    QStringLiteral("select stkrecno, trandate, expdate, ref, \"desc\", qty, unitamt, netamt from stokob order by record"));
    while (rows.next()) {
        PostStockMovement(StockMovement{.stkrecno = rows.value(0).toInt(),
                                        .arprecno = 0,
                                        .trandate = rows.value(1).toDate(),
                                        .expdate = rows.value(2).toDate(),
                                        .ref = rows.value(3).toString(),
                                        .desc = rows.value(4).toString(),
                                        .qtyin = rows.value(5).toDouble(),
                                        .unitamt = rows.value(6).toDouble(),
                                        .amtin = rows.value(7).toDouble(),
                                        .trantype = QStringLiteral("STOB"),
                                        .tranrecno = -1,
                                        .tranrecno2 = -1,
                                        .ob = true});
    }
    stock.writeBack();
    stepDone(Run);
}

void RefreshStockCostsForRebuild(RebuildRun& Run)
{
    step(Run, QStringLiteral("Refreshing stock costs..."));
    StockReplayOptions o;
    o.Rebuild = true;
    ReplayStockCosts(Run.Report, o);
    stepDone(Run);
}
