#include "maintenance/clearsales.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"

ClearSalesOutcome ClearInvoiceData(const QDate& From, const QDate& To)
{
    ClearSalesOutcome out;
    try {
        db::Transaction t(cdata::database());
        // The ledger rows and stock movements stay, but the rebuild posts
        // from the invoices: one a numbered creditors' consignment sale
        // holds would give its goods back to stock while the receipt still
        // books them as sold.
        const QString range = QStringLiteral("s.\"date\" between :dDate1 and :dDate2");
        const QVariantMap dates{{QStringLiteral("dDate1"), From}, {QStringLiteral("dDate2"), To}};
        QString held = HeldInvoicesRefusal(InvoicesHeldByCreditorConsignmentSales(range, dates),
                                           QStringLiteral("Delete or cancel that consignment sale first, or choose other dates"));
        // Nor one whose creditors' consignment goods are not yet accounted:
        // only Extract and Assign account them, from the invoices.
        if (held.isEmpty())
            held = AwaitingInvoicesRefusal(InvoicesAwaitingCreditorConsignmentSales(range, dates),
                                           QStringLiteral("or choose other dates"));
        if (!held.isEmpty()) {
            out.refused = true;
            out.error = held;
            return out;
        }
        out.count = static_cast<int>(cdata::execute(QStringLiteral("delete from sales where date between :dDate1 and :dDate2 "),
                                                    {{QStringLiteral("dDate1"), From}, {QStringLiteral("dDate2"), To}}));
        cdata::execute(QStringLiteral("delete from salesdet where not salerecno in (select record from sales) "));
        out.notDurable = CommitSave(t);
        out.ok = true;
    } catch (const db::Error& e) {
        out.count = 0;
        out.error = e.message();
    }
    return out;
}

QString ClearedInvoicesMessage(int Count)
{
    return QString::number(Count) + QStringLiteral(" invoice record") + (Count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" cleared successfully");
}
