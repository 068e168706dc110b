/*
 * Turns pending item2inv rows into sales invoices and takes them back again.
 * CreateInvoicesFromItems works in one transaction. It finds or makes the temporary batch through
 * TemporaryInvoiceBatch and asks CreatedInvoicesHeldRefusal whether the earlier unnumbered
 * invoices may go. It then deletes them, writes one sales header per debtor with lines merged from
 * the items, and marks every item invoiced. RemoveCreatedInvoices deletes every invoice in a batch
 * whose id begins "!!" and clears the invoiced flag on items past the GST lock. The GST lock comes
 * from Settings through gstLocked and afterLock, which also gate changes and deletions of single
 * items.
 */
#include "assets/itemstoinvoice.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <QVector>

namespace {
// True only while the lock is on and Date falls on or before the lock date, so an item dated on
// the lock date itself counts as locked.
bool gstLocked(const QDate& Date)
{
    return Settings[slot::GstLockOn].toBool() && Date <= Settings[slot::GstLockDate].toDate();
}

// The lock's condition on item dates, with its parameter.
QString afterLock(QVariantMap& Params)
{
    // With the lock off nothing is added to Params, and the empty text tells callers to leave out
    // the joining "and" or "where".
    if (!Settings[slot::GstLockOn].toBool()) return QString();
    Params.insert(S("dLock"), Settings[slot::GstLockDate].toDate());
    // Strictly after the lock date, the complement of gstLocked, so items dated on the lock date
    // are excluded.
    return S("date>:dLock");
}

// One item2inv row as CreateInvoicesFromItems reads it. A row with consol true may merge with the
// rows that follow it when they have the same debtor, stock, tax and GL records.
struct Item {
    int arprecno = 0, stkrecno = 0, taxrecno = 0, glrecno = 0;
    QString maindesc, adddesc;
    double qty = 0, unitp = 0, grossamt = 0, discamt = 0, discprct = 0, cdiscamt = 0, taxamt = 0, total = 0;
    bool consol = true;
};

// An invoice line being built. The grouping keys and descriptions come from first, while gross,
// tax and total add up over the merged rows. qty stays 1 and unitp 0 unless a row with consol
// false sets them.
struct Line {
    Item first;
    double qty = 1, unitp = 0, discamt = 0, discprct = 0, cdiscamt = 0, gross = 0, tax = 0, total = 0;
};
}  // namespace

QString ItemChangeRefusal(const QDate& ItemDate)
{
    return gstLocked(ItemDate) ? S("Changes not allowed for GST locked transactions") : QString();
}

QString ItemDeleteRefusal(const QDate& ItemDate)
{
    return gstLocked(ItemDate) ? S("Deletions not allowed for GST locked transactions") : QString();
}

void DeleteItemToInvoice(int Record)
{
    // The ref is read before the delete so the user log can still name the row; the log row and
    // the delete commit together in tx.
    db::Transaction tx(cdata::database());
    const QString ref =
        cdata::scalar(S("select ref from item2inv where record=:nRecord"), {{S("nRecord"), Record}}).toString();
    WriteUserLog(S("Delete Item To Invoice"), S("DELETE"), ref);
    cdata::execute(S("delete from item2inv where record=:nRecord"), {{S("nRecord"), Record}});
    CommitSave(tx);
}

bool HasItemsToInvoice()
{
    QVariantMap p;
    // The scalar is the first matching row's record, so any pending item with a positive record
    // gives true. While the lock is on, items on or before the lock date do not count.
    const QString lock = afterLock(p);
    return cdata::scalar(S("select record from item2inv where not invoiced ") + (lock.isEmpty() ? QString() : S("and ") + lock) + S(" "), p)
               .toInt() > 0;
}

int TemporaryInvoiceBatch()
{
    const int found = cdata::scalar(S("select record from batch where module='DI' and batchid='!!TEMP'")).toInt();
    // An existing batch is reused, so every run shares the one temporary batch.
    if (found > 0) return found;
    // A new batch takes its period from the first prefer row's entry dates.
    const db::Result p = cdata::select(S("select entrydate1, entrydate2 from prefer"));
    return int(cdata::insert(S("batch"), {{S("module"), S("DI")},
                                          {S("batchid"), S("!!TEMP")},
                                          {S("userrecno"), CurrentUserRecNo},
                                          {S("startdate"), p.value(0, S("entrydate1"))},
                                          {S("enddate"), p.value(0, S("entrydate2"))},
                                          {S("description"), S("Temporary batch for created invoices")}}));
}

QString CreatedInvoicesHeldRefusal(bool Remove)
{
    // Create deletes the unnumbered invoices of the temporary batch; Remove
    // every invoice of a batch whose id begins "!!".
    const QString created =
        Remove ? S("s.batchrecno in (select record from batch where substr(batchid,1,2)='!!')")
               : S("s.batchrecno in (select record from batch where module='DI' and batchid='!!TEMP') and s.invno='!?'");
    return HeldInvoicesRefusal(InvoicesHeldByCreditorConsignmentSales(created),
                               S("Post the created invoices, or delete or cancel that consignment sale, first"));
}

int CreateInvoicesFromItems()
{
    db::Transaction tx(cdata::database());
    // The batch is found or made inside tx, so a newly made batch commits together with the
    // invoices.
    const int batch = TemporaryInvoiceBatch();
    // The check runs before anything is deleted, so a refusal leaves the earlier created invoices
    // in place.
    if (const QString held = CreatedInvoicesHeldRefusal(false); !held.isEmpty()) throw SaveRefusal(held);
    // Lines go before headers because the salesdet delete finds its rows through sales rows that
    // must still exist. Only the unnumbered "!?" invoices of this batch are removed; numbered ones
    // stay.
    cdata::execute(S("delete from salesdet where salerecno in (select record from sales where batchrecno=:nBatch and "
                     "invno='!?'); delete from sales where batchrecno=:nBatch and invno='!?'; "),
                   {{S("nBatch"), batch}});
    // Ordering by arprecno first keeps each debtor's items contiguous, which the invoice loop
    // relies on. The later keys put rows with equal stock, tax and GL records side by side so they
    // can merge. Every item is read, invoiced or not.
    const db::Result q = cdata::select(
        S("select * from item2inv order by arprecno, recurring, consol, stkrecno, taxrecno, glrecno, record"));
    QVector<Item> items;
    for (int r = 0; r < q.rows.size(); ++r) {
        Item i;
        i.arprecno = q.value(r, S("arprecno")).toInt();
        i.stkrecno = q.value(r, S("stkrecno")).toInt();
        i.taxrecno = q.value(r, S("taxrecno")).toInt();
        i.glrecno = q.value(r, S("glrecno")).toInt();
        i.maindesc = q.value(r, S("maindesc")).toString();
        i.adddesc = q.value(r, S("adddesc")).toString();
        i.qty = q.value(r, S("qty")).toDouble();
        i.unitp = q.value(r, S("unitp")).toDouble();
        i.grossamt = q.value(r, S("grossamt")).toDouble();
        i.discamt = q.value(r, S("discamt")).toDouble();
        i.discprct = q.value(r, S("discprct")).toDouble();
        i.cdiscamt = q.value(r, S("cdiscamt")).toDouble();
        i.taxamt = q.value(r, S("taxamt")).toDouble();
        i.total = q.value(r, S("total")).toDouble();
        i.consol = q.value(r, S("consol")).toBool();
        items.append(i);
    }
    // The control record is the prefer default and the pay type is the first paytype record by
    // record order; every invoice of the run uses both.
    const int control = cdata::scalar(S("select defdrctrl from prefer")).toInt();
    const int paytype = cdata::scalar(S("select record from paytype order by record")).toInt();
    int invoices = 0;
    int i = 0;
    // Each pass writes one invoice for the run of items sharing the current arprecno and leaves i
    // on the next debtor's first item.
    while (i < items.size()) {
        const int debtor = items[i].arprecno;
        const db::Result d = cdata::select(S("select arpsprecno, arparearecno from ardata where record=:nRecord"),
                                           {{S("nRecord"), debtor}});
        // "!?" marks the invoice as unnumbered, which is how the next run or RemoveCreatedInvoices
        // finds it. Salesperson and area come from the debtor's ardata row.
        const int invoice = int(cdata::insert(S("sales"), {{S("invno"), S("!?")},
                                                           {S("date"), ProgramDate},
                                                           {S("arprecno"), debtor},
                                                           {S("userrecno"), CurrentUserRecNo},
                                                           {S("batchrecno"), batch},
                                                           {S("ctrlrecno"), control},
                                                           {S("payrecno"), paytype},
                                                           {S("sprecno"), d.value(0, S("arpsprecno")).toInt()},
                                                           {S("arearecno"), d.value(0, S("arparearecno")).toInt()}}));
        ++invoices;
        double gross = 0, tax = 0, total = 0;
        while (i < items.size() && items[i].arprecno == debtor) {
            Line line;
            line.first = items[i];
            bool more = true;
            while (more) {
                const Item& row = items[i];
                // Gross is taken net of cdiscamt, while cdiscamt itself keeps only the last merged
                // row's value. A row with consol false brings its own quantity, price and
                // discounts.
                line.gross += row.grossamt - row.cdiscamt;
                line.tax += row.taxamt;
                line.total += row.total;
                line.cdiscamt = row.cdiscamt;
                if (!row.consol) {
                    line.qty = row.qty;
                    line.unitp = row.unitp;
                    line.discprct = row.discprct;
                    line.discamt = row.discamt;
                }
                ++i;
                // Merging continues only after a consol row, and only into the next item of the
                // same debtor with the same stock, tax and GL records. A row with consol false
                // therefore always ends its line.
                more = row.consol && i < items.size() && items[i].arprecno == debtor &&
                       items[i].stkrecno == line.first.stkrecno && items[i].taxrecno == line.first.taxrecno &&
                       items[i].glrecno == line.first.glrecno;
            }
            cdata::insert(S("salesdet"), {{S("salerecno"), invoice},
                                          {S("glrecno"), line.first.glrecno},
                                          {S("stkrecno"), line.first.stkrecno},
                                          {S("maindesc"), line.first.maindesc},
                                          {S("adddesc"), line.first.adddesc},
                                          {S("qty"), line.qty},
                                          {S("unitp"), line.unitp > 0 ? line.unitp : RoundScaled(2, line.gross)},
                                          {S("grossamt"), RoundScaled(2, line.gross)},
                                          {S("discamt"), line.discamt},
                                          {S("discprct"), line.discprct},
                                          {S("cdiscamt"), line.cdiscamt},
                                          {S("taxrecno"), line.first.taxrecno},
                                          {S("taxamt"), RoundScaled(2, line.tax)},
                                          {S("total"), RoundScaled(2, line.total)}});
            // Invoice totals add the unrounded line sums and are rounded once, so they can differ
            // by a cent from the sum of the rounded lines.
            gross += line.gross;
            tax += line.tax;
            total += line.total;
        }
        // The header's totals are written after its lines because they are only known then.
        cdata::update(S("sales"), invoice,
                      {{S("grossamt"), RoundScaled(2, gross)}, {S("taxamt"), RoundScaled(2, tax)}, {S("netamt"), RoundScaled(2, total)}});
    }
    // Marks every item invoiced, including those dated on or before the GST lock date.
    cdata::execute(S("update item2inv set invoiced=True"));
    WriteUserLog(S("Create Invoices From items To Invoice"), S("CREATE"), QString());
    CommitSave(tx);
    return invoices;
}

QString InvoicesCreatedText(int Count)
{
    // A count of 1 gives "1 invoice created successfully"; any other count, 0 included, takes the
    // plural.
    return QString::number(Count) + S(" invoice") + (Count == 1 ? QString() : S("s")) + S(" created successfully");
}

bool HasCreatedInvoices()
{
    // Counts every invoice in any "!!" batch, whether numbered or not.
    return cdata::scalar(S("select count(record) as nCount from sales where batchrecno in (select record from batch "
                           "where substr(batchid,1,2)='!!')"))
               .toInt() > 0;
}

QString RemoveCreatedInvoices()
{
    db::Transaction tx(cdata::database());
    // Subquery text reused for both deletes. Lines must go first because the subquery finds the
    // invoices through sales rows that the second delete removes.
    const QString created = S("(select record from sales where batchrecno in (select record from batch where "
                              "substr(batchid,1,2)='!!'))");
    if (const QString held = CreatedInvoicesHeldRefusal(true); !held.isEmpty()) throw SaveRefusal(held);
    cdata::execute(S("delete from salesdet where salerecno in ") + created);
    cdata::execute(S("delete from sales where record in ") + created);
    QVariantMap p;
    const QString lock = afterLock(p);
    // While the lock is on, only items dated after the lock date become pending again; with it
    // off, every item does.
    cdata::execute(S("update item2inv set invoiced=False ") + (lock.isEmpty() ? QString() : S("where ") + lock), p);
    WriteUserLog(S("Remove Unposted Created Invoices"), S("REMOVE"), QString());
    return CommitSave(tx);
}
