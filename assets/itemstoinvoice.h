#pragma once
// Items to invoice (`item2inv`): the GST-lock refusals, the creation of one
// unnumbered invoice per debtor in the temporary batch, and the removal of
// the created invoices.

#include <QDate>
#include <QString>

// "Changes not allowed for GST locked transactions" / "Deletions not
// allowed for GST locked transactions" for an item dated on or before the
// GST-lock date while the lock is on; "" otherwise.
QString ItemChangeRefusal(const QDate& ItemDate);
QString ItemDeleteRefusal(const QDate& ItemDate);
// Deletes the item with its user-log row.
void DeleteItemToInvoice(int Record);

// Whether items remain that are not invoiced (after the GST-lock date while
// the lock is on).
bool HasItemsToInvoice();
// The record of the temporary "DI" batch "!!TEMP", made when missing.
int TemporaryInvoiceBatch();
// Removes the unnumbered invoices of the temporary batch, makes one invoice
// per debtor from every item and marks every item invoiced, in one
// transaction. Returns the number of invoices. While a numbered creditors'
// consignment sale holds one of those invoices, the run is refused with
// nothing written (SaveRefusal, naming the invoices).
int CreateInvoicesFromItems();
QString InvoicesCreatedText(int Count);

// Why Create (Remove false) or Remove may not go on: a numbered creditors'
// consignment sale has taken up goods of an invoice the run would delete
// (the invoices named, with what to do); empty when none has. Made from
// items, the invoices move nothing until they are posted, but the sale
// books the goods as sold on their receipt: deleted, the invoice would leave
// the receipt booking a sale that no longer exists; made again, its items
// would be invoiced twice and their goods sold again by the next extraction.
QString CreatedInvoicesHeldRefusal(bool Remove);

// Whether any invoice lies in a batch whose id begins "!!".
bool HasCreatedInvoices();
// Deletes those invoices with their lines and resets `invoiced` (only after
// the GST-lock date while the lock is on), in one transaction. Returns
// empty, or the note of a commit that went in but is not yet safe on the disk.
// Refused with nothing written (SaveRefusal) while a numbered creditors'
// consignment sale holds any of them.
QString RemoveCreatedInvoices();
