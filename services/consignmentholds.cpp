#include "services/consignmentholds.h"

#include "core/utils.h"
#include "services/companydata.h"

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
        text += QLatin1Char('\n') + h.debtor + QStringLiteral(", invoice ") + h.invno + QStringLiteral(" dated ") +
                DateToStr(h.date) + QStringLiteral(": creditor's consignment sale ") + h.sale;
    if (!Advice.isEmpty()) text += QLatin1Char('\n') + Advice;
    return text;
}
