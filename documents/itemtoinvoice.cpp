/*
 * Maps one item2inv row onto an ItemToInvoice and its DocLine and back. ReadItemToInvoice copies
 * each column of the row with that record. SaveItemToInvoice writes the same columns, either
 * inserting a row or updating one, and logs the change in the same transaction.
 */
#include "documents/itemtoinvoice.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

ItemToInvoice ReadItemToInvoice(int Record)
{
    ItemToInvoice it;
    const db::Result r = cdata::select(QStringLiteral("select * from item2inv where record=:nRecord"), {{"nRecord", Record}});
    // With no row the item keeps record 0, so saving it as returned would insert a new row rather
    // than update one.
    if (r.rows.isEmpty()) return it;
    // Reads column f of the single row the query returned.
    auto v = [&](const char* f) { return r.value(0, QLatin1String(f)); };
    it.record = Record;
    it.arprecno = v("arprecno").toInt();
    it.date = v("date").toDate();
    it.ref = v("ref").toString();
    it.invoiced = v("invoiced").toBool();
    it.recurring = v("recurring").toBool();
    it.dnote = v("dnote").toBool();
    it.consol = v("consol").toBool();
    DocLine& l = it.line;
    // The line shares the item's record, since the line is stored in the same item2inv row.
    l.record = Record;
    l.glrecno = v("glrecno").toInt();
    l.stkrecno = v("stkrecno").toInt();
    l.maindesc = v("maindesc").toString();
    l.adddesc = v("adddesc").toString();
    l.qty = v("qty").toDouble();
    l.unitp = v("unitp").toDouble();
    l.grossamt = v("grossamt").toDouble();
    l.discamt = v("discamt").toDouble();
    l.discprct = v("discprct").toDouble();
    l.cdiscamt = v("cdiscamt").toDouble();
    l.taxrecno = v("taxrecno").toInt();
    l.taxamt = v("taxamt").toDouble();
    l.total = v("total").toDouble();
    l.valerror = v("valerror").toString();
    return it;
}

QString SaveItemToInvoice(ItemToInvoice& Item, const QVariantMap& AsRead)
{
    const DocLine& l = Item.line;
    const db::FieldValues values{
        {"arprecno", Item.arprecno}, {"date", Item.date},         {"ref", Item.ref},
        {"glrecno", l.glrecno},      {"stkrecno", l.stkrecno},    {"maindesc", l.maindesc},
        {"adddesc", l.adddesc},      {"qty", l.qty},              {"unitp", l.unitp},
        {"grossamt", l.grossamt},    {"discamt", l.discamt},      {"discprct", l.discprct},
        {"cdiscamt", l.cdiscamt},    {"taxrecno", l.taxrecno},    {"taxamt", l.taxamt},
        {"total", l.total},          {"valerror", l.valerror},    {"invoiced", Item.invoiced},
        {"recurring", Item.recurring}, {"dnote", Item.dnote},     {"consol", Item.consol},
    };
    db::Transaction tx(cdata::database());
    // Any record of 0 or below counts as new, so it is inserted and the record comes back from the
    // insert.
    const bool adding = Item.record <= 0;
    int record = Item.record;
    if (adding)
        record = static_cast<int>(cdata::insert(QStringLiteral("item2inv"), values));
    else if (!AsRead.isEmpty())
        cdata::updateChanged(QStringLiteral("item2inv"), record, AsRead, values, {QStringLiteral("valerror")});
    else
        cdata::update(QStringLiteral("item2inv"), record, values);
    // Written inside the transaction, so the user-log row rolls back with the item if the commit
    // fails.
    WriteUserLog(adding ? QStringLiteral("Add Items To Invoice") : QStringLiteral("Change Items To Invoice"),
                 adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), Item.ref);
    const QString notDurable = CommitSave(tx);
    // Set only after CommitSave returns, so an engine error leaves Item.record unchanged and a
    // retry of a new item still inserts.
    Item.record = record;
    return notDurable;
}
