/*
 * Builds the printable rows of payment, petty-cash, journal and receipt vouchers from GL
 * transactions, and marks those transactions printed. The kind gives a document code, and that
 * code gives the GL type number the rows are filtered on. VoucherRange turns blank criteria into
 * an open number range and a date window, and params binds them so that BuildVoucherData and
 * MarkVouchersPrinted read the same range. BuildVoucherData drops and refills the workstation's
 * scratch table, writes the amount in words once per distinct amount, and only then reopens the
 * caller's Query on that table.
 */
#include "reports/vouchers.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "services/companydata.h"

QString VoucherDocumentCode(VoucherKind Kind)
{
    switch (Kind) {
    case VoucherKind::Payment: return QStringLiteral("PV");
    case VoucherKind::PettyCash: return QStringLiteral("PC");
    case VoucherKind::Receipt: return QStringLiteral("RT");
    case VoucherKind::Journal: return QStringLiteral("JV");
    }
    // Reached only for a value outside the four enumerators, which then gets an empty code.
    return {};
}

QString VoucherTemplate(VoucherKind Kind)
{
    if (Kind == VoucherKind::Receipt) return QStringLiteral("repRct.rtm");
    if (Kind == VoucherKind::Journal) return QStringLiteral("repJv.rtm");
    // Payment, PettyCash and any other value share the payment voucher template.
    return QStringLiteral("repPvr.rtm");
}

QString VoucherDefaultFile(VoucherKind Kind)
{
    switch (Kind) {
    case VoucherKind::Payment: return QStringLiteral("PVR.PDF");
    case VoucherKind::PettyCash: return QStringLiteral("PCVR.PDF");
    case VoucherKind::Receipt: return QStringLiteral("RCT.PDF");
    case VoucherKind::Journal: return QStringLiteral("JVR.PDF");
    }
    return {};
}

QString VoucherTypeNumber(VoucherKind Kind)
{
    const QVariant v = cdata::scalar(QStringLiteral("select typeno from gltype where srcdoc=:c"), {{QStringLiteral("c"), VoucherDocumentCode(Kind)}});
    // A missing row or an empty typeno gives "z", so the trantype filter selects nothing instead
    // of every type.
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("z");
}

void VoucherRange(const VoucherCriteria& c, QString& From, QString& To, QDate& Date1, QDate& Date2)
{
    // Whitespace-only bounds are widened to "!!" and "zz". Example: start "PV010" and end blank
    // gives PV010 to zz, with dates from 1980 to 2999.
    From = c.start.trimmed().isEmpty() ? QStringLiteral("!!") : c.start;
    To = c.end.trimmed().isEmpty() ? QStringLiteral("zz") : c.end;
    // The dialog dates narrow the run only when no transaction number is given. A number range is
    // taken across all dates.
    if (c.start.trimmed().isEmpty() && c.end.trimmed().isEmpty()) {
        Date1 = c.date1;
        Date2 = c.date2;
    } else {
        Date1 = QDate(1980, 1, 1);
        Date2 = QDate(2999, 12, 31);
    }
}

namespace {

// The batch number is bound whether or not the batch clause appears in the SQL text.
QVariantMap params(const VoucherCriteria& c)
{
    QString from, to;
    QDate d1, d2;
    VoucherRange(c, from, to, d1, d2);
    return {{QStringLiteral("cTranno1"), from},     {QStringLiteral("cTranno2"), to},
            {QStringLiteral("dDate1"), d1},         {QStringLiteral("dDate2"), d2},
            {QStringLiteral("cTrantype"), VoucherTypeNumber(c.kind)}, {QStringLiteral("nBatchrecno"), c.batchRecNo}};
}

// Name and address come from the debtors' table when the applied row is a debtor's, else from the
// creditors' table. Both tables are joined on the same arprecno.
const char* kParty =
    " if(c.debtor, e.arpname, f.arpname) as arpname, if(c.debtor, e.arpadd1, f.arpadd1) as arpadd1, "
    "if(c.debtor, e.arpadd2, f.arpadd2) as arpadd2, if(c.debtor, e.arpadd3, f.arpadd3) as arpadd3";
// Starts the where clause; every fragment appended after it begins with "and".
const char* kRange = " where (tranno between :cTranno1 and :cTranno2) and (trandate between :dDate1 and :dDate2) and (trantype=:cTrantype) ";

}  // namespace

BranchResult BuildVoucherData(const VoucherCriteria& c, db::Query& Query)
{
    // Double-quoted because the table name comes from settings and is spliced into each statement.
    const QString work = QLatin1Char('"') + Settings[slot::ScratchName1].toString() + QLatin1Char('"');
    const QString batch = c.batchesOn ? QStringLiteral("and (batchrecno=:nBatchrecno) ") : QString();
    QString select;
    switch (c.kind) {
    // Journal: one row per GL line, with account, tax code and line debit and credit. Its payamt
    // is the line's credit.
    case VoucherKind::Journal:
        select = QStringLiteral(
                     "select a.trandate, a.tranno, a.addref, a.payee, a.desc, a.amt, d.glcode, d.glname, b.debit, b.credit, b.taxdebit, "
                     "g.code as taxcode, b.isdebit, c.invref, c.invdate, c.invamt, c.amt as amtapplied, c.debtor, "
                     "cast('' as varchar(300)) as amtinwords, b.record as linerecord,") +
                 QLatin1String(kParty) +
                 QStringLiteral(", b.credit as payamt into ") + work +
                 QStringLiteral(" from gltran a left join gltran2 b on (a.record=b.gltranrecno) left join arpgl c on (a.record=c.gltranrecno) "
                                "left join glac d on (b.glrecno=d.record) left join ardata e on (c.arprecno=e.record) "
                                "left join apdata f on (c.arprecno=f.record) left join taxcode g on (b.taxrecno=g.record)") +
                 QLatin1String(kRange) + batch + QStringLiteral("and not a.cancelled order by a.tranno, b.record ");
        break;
    // Receipt: no GL lines are joined, so there is one row per applied invoice, with the applied
    // amount negated. Because c.debtor sits in the where clause, a receipt with no debtor invoice
    // applied yields no row.
    case VoucherKind::Receipt:
        select = QStringLiteral("select a.trandate, a.tranno, a.addref, a.payee, a.desc, a.amt, a.amt as payamt, c.invref, c.invdate, "
                                "c.invamt, -c.amt as amtapplied, c.debtor, cast('' as varchar(300)) as amtinwords,") +
                 QLatin1String(kParty) + QStringLiteral(" into ") + work +
                 QStringLiteral(" from gltran a left join arpgl c on (a.record=c.gltranrecno) left join ardata e on (c.arprecno=e.record) "
                                "left join apdata f on (c.arprecno=f.record)") +
                 QLatin1String(kRange) + batch + QStringLiteral(" and not a.cancelled and c.debtor order by a.tranno ");
        break;
    // Payment and petty cash: only lines with pvcprint set are kept. That is why the empty-result
    // message mentions PVC.
    default:
        select = QStringLiteral("select a.trandate, a.tranno, a.addref, a.payee, a.desc, a.amt, cast('' as char(20)) as glcode, "
                                "cast('' as char(50)) as glname, 0.00 as debit, b.credit, b.credit as payamt, c.invref, c.invdate, "
                                "c.invamt, c.amt as amtapplied, c.debtor, cast('' as varchar(300)) as amtinwords, b.record as linerecord,") +
                 QLatin1String(kParty) + QStringLiteral(" into ") + work +
                 QStringLiteral(" from gltran a left join gltran2 b on (a.record=b.gltranrecno) left join arpgl c on (a.record=c.gltranrecno) "
                                "left join ardata e on (c.arprecno=e.record) left join apdata f on (c.arprecno=f.record)") +
                 QLatin1String(kRange) + batch + QStringLiteral(" and b.pvcprint and not a.cancelled order by a.tranno ");
        break;
    }
    // The select creates the table with "into", so any copy left from an earlier run must be
    // dropped first.
    cdata::execute(QStringLiteral("drop table if exists ") + work);
    cdata::execute(select, params(c));
    // The amount in words is that of the voucher's total (the transaction's
    // amount its footer prints), on every row of it: the footer shows the
    // words of whichever row comes last, and a line's own amount is only
    // part of the voucher. Once per amount.
    const db::Result amounts = cdata::select(QStringLiteral("select distinct amt from ") + work);
    // Vouchers with equal totals share one update. Example: totals 150.00, 150.00 and 80.00 give
    // two updates.
    for (const db::Row& r : amounts.rows) {
        const QVariant amount = r.value(0);
        // A null amount could never match amt=:p anyway.
        if (amount.isNull()) continue;
        cdata::execute(QStringLiteral("update ") + work + QStringLiteral(" set amtinwords=:w where amt=:p"),
                       {{QStringLiteral("w"), QStringLiteral("Ringgit Malaysia ") + AmountInWords(QStringLiteral("eng"), amount.toDouble())},
                        {QStringLiteral("p"), amount}});
    }
    // Closed before the SQL text changes, because the select reads a table rebuilt since the last
    // open.
    Query.close();
    Query.setSqlText(QStringLiteral("select * from ") + work +
                     (c.kind == VoucherKind::Receipt ? QStringLiteral(" order by tranno") : QStringLiteral(" order by tranno, linerecord")));
    Query.open();
    if (Query.isEmpty()) {
        QString msg = QStringLiteral("No data available within criteria selected");
        if (c.kind == VoucherKind::Payment || c.kind == VoucherKind::PettyCash) msg += QStringLiteral(" or PVC not checked");
        return {false, msg};
    }
    return {true, {}};
}

void MarkVouchersPrinted(const VoucherCriteria& c)
{
    // Uses the same params as the select, but with neither the cancelled nor the pvcprint filter.
    // This update therefore also covers transactions that produced no voucher row.
    cdata::execute(QStringLiteral("update gltran set printed=True where tranno between :cTranno1 and :cTranno2 and trandate between :dDate1 "
                                  "and :dDate2 and trantype=:cTrantype ") +
                       (c.batchesOn ? QStringLiteral(" and batchrecno=:nBatchrecno") : QString()),
                   params(c));
}
