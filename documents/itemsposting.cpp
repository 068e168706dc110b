#include "documents/itemsposting.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"


namespace {

bool numberTaken(const QString& Number)
{
    const QVariantMap p{{QStringLiteral("cInvno"), Number}};
    // A cash sale posts no ledger row: the invoices themselves are asked too.
    return cdata::scalar(QStringLiteral("select record from arledger where invref=:cInvno and record>0 "), p).isValid() ||
           cdata::scalar(QStringLiteral("select record from sales where invno=:cInvno"), p).isValid();
}

void postInvoice(const db::Result& Head, int Index, int Batch)
{
    auto h = [&](const char* f) { return Head.value(Index, QLatin1String(f)); };
    const int record = h("record").toInt();
    const db::Result lines = cdata::select(QStringLiteral("select * from salesdet where salerecno=:nSalerecno "),
                                           {{QStringLiteral("nSalerecno"), record}});
    if (lines.rows.isEmpty()) return;

    QString number;
    do {
        NextDocumentNumber(QStringLiteral("INV"), number);
    } while (numberTaken(number));
    // Numbered and in its batch, the invoice posts what any saved invoice
    // posts, as the ledger rebuild posts it again.
    cdata::execute(QStringLiteral("update sales set invno=:cInvno, batchrecno=:nBatch where record=:nRecord"),
                   {{QStringLiteral("cInvno"), number}, {QStringLiteral("nBatch"), Batch}, {QStringLiteral("nRecord"), record}});
    // A creditors' consignment sale extracted while the invoice waited names
    // it by its number as well as its record (the creditor's statement of
    // sales prints it): the number it now has, not "!?".
    cdata::execute(QStringLiteral("update csncsal2 set invno=:cInvno where invrecno=:nRecord"),
                   {{QStringLiteral("cInvno"), number}, {QStringLiteral("nRecord"), record}});
    // The lines decide what the invoice comes to: a header whose amounts
    // disagree with them (imported or damaged) is set to their figures
    // first, so that the party and control rows agree with the sales rows,
    // and a rebuild posts the same again.
    double total = 0, tax = 0;
    for (const db::Row& l : lines.rows) {
        total += l.value(lines.columnIndex(QStringLiteral("total"))).toDouble();
        tax += l.value(lines.columnIndex(QStringLiteral("taxamt"))).toDouble();
    }
    const double net = RoundDecimals(2, total - h("discamt").toDouble() - h("cdiscamt").toDouble() +
                                            h("htaxamt").toDouble() + h("roundamt").toDouble());
    cdata::execute(QStringLiteral("update sales set netamt=:nNet, taxamt=:nTax where record=:nRecord"),
                   {{QStringLiteral("nNet"), net}, {QStringLiteral("nTax"), RoundDecimals(2, tax)}, {QStringLiteral("nRecord"), record}});
    DocumentPostingContext context = ReadDocumentPostingContext();
    context.userrecno = CurrentUserRecNo;
    const PostingPlan plan = PlanDocumentPosting(ReadStoredDocument(QStringLiteral("INV"), record), context);
    WritePostingPlan(plan);
    if (!plan.stock.isEmpty()) MarkStockCostsStale();
}

}  // namespace

ItemsPostingResult PostItemsToInvoice(int TempBatchRecNo, int TargetBatchRecNo, const QString& Caption,
                                      const ui::Progress& Progress, SaveResult* Outcome)
{
    ItemsPostingResult result;
    int count = 0;
    Progress.step(QStringLiteral("Posting..."));
    const SaveResult outcome = RunSave(QStringLiteral("PostItemsToInvoice"), [&] {
        const db::Result head = cdata::select(QStringLiteral("select * from sales where batchrecno=:nBatch order by date, record"),
                                              {{QStringLiteral("nBatch"), TempBatchRecNo}});
        count = static_cast<int>(head.rows.size());
        // Numbered now, an invoice would post on its own date: into a closed
        // year or a GST-locked period that date refuses the whole posting,
        // which moves every invoice of the batch at once.
        // Its lines move stock on that date too, which a stock
        // consolidation shuts to them.
        QStringList refused;
        const ClosedYear closed = ReadClosedYear();
        for (int i = 0; i < count; ++i) {
            const QDate date = head.value(i, QStringLiteral("date")).toDate();
            QString why = CheckGeneratedDocumentDate(date);
            if (why.isEmpty() && closed.stockConsolidatedOn(date)) {
                StoredDocument numbered = ReadStoredDocument(QStringLiteral("INV"), head.value(i, QStringLiteral("record")).toInt());
                numbered.number.clear();  // as it will be posted: no longer "!?"
                why = CheckSourceClosedPeriod(date, DocumentStockMoves(numbered, DocumentPostingContext{}), closed);
            }
            if (!why.isEmpty()) {
                refused << cdata::scalar(QStringLiteral("select arpname from ardata where record=:nRecord"),
                                         {{QStringLiteral("nRecord"), head.value(i, QStringLiteral("arprecno"))}})
                                   .toString()
                                   .trimmed() +
                               QStringLiteral(", ") + DateToStr(date) + QStringLiteral(": ") + why;
            }
        }
        if (!refused.isEmpty())
            return QStringLiteral("Nothing was posted. These invoices are dated where nothing may be posted:\n") +
                   refused.join(QLatin1Char('\n'));
        for (int i = 0; i < count; ++i) {
            Progress.position(i + 1, count);
            postInvoice(head, i, TargetBatchRecNo);
        }
        Progress.step(QStringLiteral("Updating..."));
        cdata::execute(QStringLiteral("update sales set batchrecno=:nTarget where batchrecno=:nTemp; "
                                      "delete from item2inv where not recurring; update item2inv set invoiced=False; "),
                       {{QStringLiteral("nTarget"), TargetBatchRecNo}, {QStringLiteral("nTemp"), TempBatchRecNo}});
        WriteUserLog(Caption + QStringLiteral(": Post Items To Invoice"), QStringLiteral("POST"), QString());
        return QString();
    });
    if (Outcome) *Outcome = outcome;
    if (!outcome.saved()) {
        result.error = outcome.message;
        return result;
    }
    result.posted = true;
    result.invoices = count;
    Progress.step(QStringLiteral("Completed"));
    Progress.position(count, count);
    return result;
}

QString ItemsPostedMessage(int Invoices)
{
    return QString::number(Invoices) + QStringLiteral(" invoice") + (Invoices == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" posted successfully");
}
