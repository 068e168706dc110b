#pragma once
// An item to invoice (`item2inv`): a line waiting to be invoiced to a debtor.

#include "documents/documentdata.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

struct ItemToInvoice {
    int record = 0;  // 0 while adding
    int arprecno = 0;
    QDate date;
    QString ref;
    bool invoiced = false;
    bool recurring = false;
    bool dnote = true;    // issue a delivery note
    bool consol = true;   // consolidate into one invoice
    DocLine line;
};

// The stored item of that record; an empty item when there is none.
ItemToInvoice ReadItemToInvoice(int Record);

// Writes the item (an insert while Record is 0, else an update of that
// record) and its user-log row in one transaction; Item.record receives the
// record; returned: empty, or the note of a commit that went in but is not
// yet safe on the disk. Engine errors reach the caller, with nothing written. A change
// with AsRead (the item's row as the window read it) writes only the fields
// that differ from it, held against it: a field another workstation changed
// too, or the item deleted meanwhile, is db::Error 8708.
QString SaveItemToInvoice(ItemToInvoice& Item, const QVariantMap& AsRead = {});
