#include "services/consignmentholds.h"

#include "core/utils.h"
#include "services/companydata.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// The invoice's debtor and date as a refusal names them:
// "debtor, invoice number dated dd/mm/yyyy".
QString invoiceNamed(const QString& Debtor, const QString& Number, const QDate& Date)
{
    return Debtor + QStringLiteral(", invoice ") + Number + QStringLiteral(" dated ") + DateToStr(Date);
}

}  // namespace

QString CreditorConsignmentSaleOfInvoice(int Record)
{
    return cdata::scalar(QStringLiteral("select b.tranno from csncsal2 a join csncsal b on (a.salerecno=b.record) "
                                        "where a.invrecno=:nRecord and trim(coalesce(b.tranno,''))<>'' and "
                                        "not coalesce(b.cancelled,False) order by b.tranno"),
                         {{QStringLiteral("nRecord"), Record}})
        .toString()
        .trimmed();
}

QVector<HeldInvoice> InvoicesHeldByCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params)
{
    const db::Result r = cdata::select(
        QStringLiteral("select s.record, s.invno, s.\"date\", d.arpname, min(b.tranno) from sales s "
                       "join csncsal2 a on (a.invrecno=s.record) join csncsal b on (a.salerecno=b.record) "
                       "left join ardata d on (s.arprecno=d.record) "
                       "where trim(coalesce(b.tranno,''))<>'' and not coalesce(b.cancelled,False) and (") +
            Condition +
            QStringLiteral(") group by s.record, s.invno, s.\"date\", d.arpname order by s.\"date\", s.record"),
        Params);
    QVector<HeldInvoice> out;
    out.reserve(r.rows.size());
    for (const db::Row& row : r.rows)
        out.append({row.value(0).toInt(), row.value(1).toString().trimmed(), row.value(2).toDate(),
                    row.value(3).toString().trimmed(), row.value(4).toString().trimmed()});
    return out;
}

QString HeldInvoicesRefusal(const QVector<HeldInvoice>& Held, const QString& Advice)
{
    if (Held.isEmpty()) return QString();
    QString text = QStringLiteral("This invoice number is currently in use by another module and cannot be deleted");
    for (const HeldInvoice& h : Held)
        text += QLatin1Char('\n') + invoiceNamed(h.debtor, h.invno, h.date) + QStringLiteral(": creditor's consignment sale ") +
                h.sale;
    if (!Advice.isEmpty()) text += QLatin1Char('\n') + Advice;
    return text;
}

QDate FirstOpenConsignmentReceiptDate()
{
    const QVariant v = cdata::scalar(
        QStringLiteral("select min(a.date) as firstdate from csncrct a left join csncrct2 b on (a.record=b.salerecno) "
                       "where b.qty-b.qtysold-b.qtyretn>0.00 "));
    const QDate first = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!first.isValid() || first < QDate(1900, 1, 1)) return QDate();
    return first;
}

QString CreditorConsignmentInvoiceLinesSql(const QString& Into)
{
    return QStringLiteral("select a.record, a.date, a.invno, b.record as linerec, b.stkrecno, b.maindesc, b.qty, c.code ") +
           (Into.isEmpty() ? QString() : QStringLiteral("into ") + Into) +
           QStringLiteral(" from sales a left join salesdet b on (a.record=b.salerecno) left join stokdat c on "
                          "(b.stkrecno=c.record) where not a.csncproc and not a.fromcsn and a.date>=:dDate and c.iscsnc "
                          "order by b.stkrecno, a.date, a.record, b.record ");
}

QVector<CreditorConsignmentAllocation> AllocateCreditorConsignmentSales(const db::Result& Lines)
{
    QVector<CreditorConsignmentAllocation> out;
    const auto text = [&](int row, const char* column) { return Lines.value(row, QLatin1String(column)); };
    int row = 0;
    while (row < Lines.rows.size()) {
        const int stk = text(row, "stkrecno").toInt();
        // The stock's open receipt lines, in order of entry; each gives at
        // most its balance and keeps what is left for the next invoice line.
        const db::Result open = cdata::select(
            QStringLiteral("select a.record, a.arprecno, b.qty-b.qtysold-b.qtyretn as qtybal from csncrct a left join "
                           "csncrct2 b on (a.record=b.salerecno) where b.stkrecno=:nStkrecno and "
                           "b.qty-b.qtysold-b.qtyretn>0.00 order by b.record "),
            {{QStringLiteral("nStkrecno"), stk}});
        QVector<double> balance;
        for (int o = 0; o < open.rows.size(); ++o) balance.append(open.value(o, QStringLiteral("qtybal")).toDouble());
        int next = 0;
        for (; row < Lines.rows.size() && text(row, "stkrecno").toInt() == stk; ++row) {
            double toAllocate = RoundDecimals(4, text(row, "qty").toDouble());
            while (toAllocate > 0 && next < balance.size()) {
                const double take = RoundDecimals(4, std::min(balance[next], toAllocate));
                out.append({row, open.value(next, QStringLiteral("arprecno")).toInt(),
                            open.value(next, QStringLiteral("record")).toInt(), stk, text(row, "maindesc").toString(), take,
                            text(row, "record").toInt(), text(row, "invno").toString()});
                balance[next] = RoundDecimals(4, balance[next] - take);
                toAllocate = RoundDecimals(4, toAllocate - take);
                if (balance[next] <= 0) ++next;
            }
        }
    }
    return out;
}

QVector<CreditorConsignmentAllocation> PlanCreditorConsignmentSales()
{
    const QDate first = FirstOpenConsignmentReceiptDate();
    if (!first.isValid()) return {};
    return AllocateCreditorConsignmentSales(
        cdata::select(CreditorConsignmentInvoiceLinesSql(), {{QStringLiteral("dDate"), first}}));
}

namespace {

// One invoice's allocations, comparable: "stock receipt quantity", sorted.
using InvoiceAllocations = QMap<int, QStringList>;

QString allocationKey(int Stock, int Receipt, double Qty)
{
    return QStringLiteral("%1 %2 %3").arg(Stock).arg(Receipt).arg(RoundDecimals(4, Qty), 0, 'f', 4);
}

}  // namespace

QString StaleCreditorConsignmentExtractionRefusal()
{
    InvoiceAllocations extracted, now;
    QMap<int, QString> numbers;
    for (const db::Row& r : cdata::select(QStringLiteral("select a.invrecno, a.invno, a.stkrecno, a.csnrecno, a.qty from "
                                                         "csncsal2 a join csncsal b on (a.salerecno=b.record) where "
                                                         "trim(coalesce(b.tranno,''))='' and a.invrecno>0 "
                                                         "order by a.record"))
                                .rows) {
        const int invoice = r.value(0).toInt();
        extracted[invoice] << allocationKey(r.value(2).toInt(), r.value(3).toInt(), r.value(4).toDouble());
        numbers.insert(invoice, r.value(1).toString().trimmed());
    }
    if (extracted.isEmpty()) return QString();
    for (const CreditorConsignmentAllocation& a : PlanCreditorConsignmentSales())
        if (extracted.contains(a.invrecno)) now[a.invrecno] << allocationKey(a.stkrecno, a.receipt, a.qty);
    QStringList stale;
    for (auto it = extracted.begin(); it != extracted.end(); ++it) {
        QStringList was = it.value(), is = now.value(it.key());
        was.sort();
        is.sort();
        if (was == is) continue;
        const db::Result invoice =
            cdata::select(QStringLiteral("select s.invno, s.\"date\", s.cancelled, d.arpname from sales s left join ardata d "
                                         "on (s.arprecno=d.record) where s.record=:nRecord"),
                          {{QStringLiteral("nRecord"), it.key()}});
        if (invoice.rows.isEmpty()) {
            stale << QStringLiteral("invoice ") + numbers.value(it.key()) + QStringLiteral(": deleted since the extraction");
            continue;
        }
        const db::Row& s = invoice.rows.first();
        stale << invoiceNamed(s.value(3).toString().trimmed(), s.value(0).toString().trimmed(), s.value(1).toDate()) +
                     (s.value(2).toBool() ? QStringLiteral(": cancelled since the extraction")
                                          : QStringLiteral(": changed since the extraction"));
    }
    if (stale.isEmpty()) return QString();
    return QStringLiteral("The creditors' consignment sales extracted no longer agree with their invoices:\n") +
           stale.join(QLatin1Char('\n')) + QStringLiteral("\nRun Extract again, then Assign");
}

QVector<HeldInvoice> InvoicesAwaitingCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params)
{
    QSet<int> extracted, toExtract;
    for (const db::Row& r : cdata::select(QStringLiteral("select a.invrecno from csncsal2 a join csncsal b on "
                                                         "(a.salerecno=b.record) where trim(coalesce(b.tranno,''))=''"))
                                .rows)
        extracted.insert(r.value(0).toInt());
    for (const CreditorConsignmentAllocation& a : PlanCreditorConsignmentSales()) toExtract.insert(a.invrecno);
    QVector<HeldInvoice> out;
    if (extracted.isEmpty() && toExtract.isEmpty()) return out;
    const db::Result r = cdata::select(QStringLiteral("select s.record, s.invno, s.\"date\", d.arpname from sales s left join "
                                                      "ardata d on (s.arprecno=d.record) where (") +
                                           Condition + QStringLiteral(") order by s.\"date\", s.record"),
                                       Params);
    for (const db::Row& row : r.rows) {
        const int record = row.value(0).toInt();
        if (!extracted.contains(record) && !toExtract.contains(record)) continue;
        HeldInvoice h{record, row.value(1).toString().trimmed(), row.value(2).toDate(), row.value(3).toString().trimmed(),
                      QString()};
        h.extracted = extracted.contains(record);
        out.append(h);
    }
    return out;
}

QString AwaitingInvoicesRefusal(const QVector<HeldInvoice>& Awaiting, const QString& Advice)
{
    if (Awaiting.isEmpty()) return QString();
    QString text = QStringLiteral("These invoices sold creditors' consignment goods not yet accounted to their creditors "
                                  "and cannot be removed:");
    for (const HeldInvoice& h : Awaiting)
        text += QLatin1Char('\n') + invoiceNamed(h.debtor, h.invno, h.date) +
                (h.extracted ? QStringLiteral(": extracted, not yet numbered") : QStringLiteral(": not yet extracted"));
    text += QStringLiteral("\nRun Extract and Assign in Manage Creditor Consignment Sales first");
    if (!Advice.isEmpty()) text += QStringLiteral(", ") + Advice;
    return text;
}
