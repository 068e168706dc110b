// Creditors' documents: invoices, credit and debit notes with their invoice
// applications, and purchase orders. They take their fields from the document
// header, document line and invoice application layouts of the debtors'
// documents.
// Tables: apinv, apinv2, apcn, apcn2, apcninv, apdn, apdn2, apdninv, porder, porder2.

#include "database/companytabledefs.h"
#include "database/tabledefhelpers.h"

// Builds the ten creditors' document definitions from the three shared debtors' layouts, so a
// change to documentHeaderLayout, documentLineLayout or invoiceApplicationLayout reaches these
// tables too, and a field those layouts drop or rename makes the matching pick throw
// ErrBadDefinition when the list is built. Nothing here redefines a picked field, so apinv2 keeps
// impdeclform at the width the line layout gives it, not the 20 characters the consignment lines
// are changed to.
QVector<db::TableDef> CreditorDocumentTableDefs()
{
    using db::descendingIndex;
    using db::field;
    using db::index;
    using db::primaryIndex;
    using tabledefs::pick;
    using tabledefs::plus;
    using tabledefs::table;
    // Used for apinv, apcn, apdn and porder; each picks its own subset, and the order of each name
    // list, not the layout's, is that table's column order.
    const tabledefs::Fields header = tabledefs::documentHeaderLayout();
    // apinv2 and porder2 pick from it directly, apcn2 and apdn2 through noteLine.
    const tabledefs::Fields line = tabledefs::documentLineLayout();
    // apdninv takes this layout whole, every field of arcninv, while apcninv picks only six of
    // them.
    const tabledefs::Fields application = tabledefs::invoiceApplicationLayout();
    // Gross amount of a line entered by hand; every creditors' line table ends with it.
    const db::FieldDef mancalc = field("mancalc", "Boolean", "False");
    // Lines of credit and debit notes.
    const tabledefs::Fields noteLine =
        pick(line, {"record", "salerecno", "invno", "invdate", "glrecno", "stkrecno", "maindesc", "adddesc", "qty",
                    "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt", "total", "remarks",
                    "valerror", "wcrecno", "wrecno", "expdate"});
    // apinv alone adds porecno and batchno after its picked fields and indexes both. apcn and apdn
    // differ only in apdn's trailing siguserrecno and attn, which puts attn last there but third
    // in porder. apcn2 and apdn2 have identical fields and, unlike the invoice and order lines,
    // also index invno. porder has the case-insensitive number index but not batchListIndex,
    // though it keeps batchrecno and indexes it.
    return {
        table("apinv", "Sales Table",
              plus(pick(header, {"record", "arprecno", "date", "invno", "cashsale", "payrecno", "payref", "pono",
                                 "othrref", "sprecno", "arearecno", "shiprecno", "ctrlrecno", "grossamt", "discamt",
                                 "discprct", "cdiscamt", "taxamt", "taxrecno", "htaxamt", "netamt", "remarks",
                                 "invprinted", "doprinted", "locked", "printed", "payfor", "cancelled", "userrecno",
                                 "valerror", "wrecno", "batchrecno"}),
                   {
                       field("porecno", "Integer", "0"),
                       field("batchno", "Integer", "1"),
                   }),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invno"),
                  tabledefs::documentNumberIndex(),
                  index("batchrecno"),
                  tabledefs::batchListIndex(),
                  index("porecno"),
                  index("batchno"),
              }),
        table("apinv2", "Sales details table",
              plus(pick(line, {"record", "salerecno", "invno", "invdate", "glrecno", "stkrecno", "maindesc", "adddesc",
                               "qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt",
                               "total", "remarks", "valerror", "wcrecno", "wrecno", "expdate", "impdeclform",
                               "cntryrecno", "currecno", "fxamtexgst", "fxamtgst"}),
                   {mancalc}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
              }),
        table("apcn", "Sales Table",
              pick(header, {"record", "arprecno", "date", "invno", "payrecno", "payref", "pono", "othrref", "sprecno",
                            "arearecno", "shiprecno", "ctrlrecno", "grossamt", "discamt", "discprct", "cdiscamt",
                            "taxamt", "taxrecno", "htaxamt", "netamt", "remarks", "invprinted", "doprinted", "locked",
                            "printed", "payfor", "cancelled", "userrecno", "valerror", "wrecno", "batchrecno"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invno"),
                  tabledefs::documentNumberIndex(),
                  index("batchrecno"),
                  tabledefs::batchListIndex(),
              }),
        table("apcn2", "Sales details table",
              plus(noteLine, {mancalc}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("invno"),
              }),
        table("apcninv", "Invoice Applications",
              pick(application, {"record", "salerecno", "invref", "invdate", "invamt", "amt"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
              }),
        table("apdn", "Sales Table",
              pick(header, {"record", "arprecno", "date", "invno", "payrecno", "payref", "pono", "othrref", "sprecno",
                            "arearecno", "shiprecno", "ctrlrecno", "grossamt", "discamt", "discprct", "cdiscamt",
                            "taxamt", "taxrecno", "htaxamt", "netamt", "remarks", "invprinted", "doprinted", "locked",
                            "printed", "payfor", "cancelled", "userrecno", "valerror", "wrecno", "batchrecno",
                            "siguserrecno", "attn"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invno"),
                  tabledefs::documentNumberIndex(),
                  index("batchrecno"),
                  tabledefs::batchListIndex(),
              }),
        table("apdn2", "Sales details table",
              plus(noteLine, {mancalc}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("invno"),
              }),
        table("apdninv", "Invoice Applications",
              application,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
              }),
        table("porder", "Sales Table",
              pick(header, {"record", "arprecno", "attn", "date", "invno", "payrecno", "payref", "pono", "othrref",
                            "sprecno", "arearecno", "shiprecno", "ctrlrecno", "grossamt", "discamt", "discprct",
                            "cdiscamt", "taxamt", "taxrecno", "htaxamt", "netamt", "remarks", "invprinted", "doprinted",
                            "locked", "printed", "payfor", "cancelled", "userrecno", "valerror", "wrecno", "batchrecno",
                            "siguserrecno"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invno"),
                  tabledefs::documentNumberIndex(),
                  index("batchrecno"),
              }),
        table("porder2", "Sales details table",
              // glrecno and stkrecno come before invno and invdate here.
              plus(pick(line, {"record", "salerecno", "glrecno", "stkrecno", "invno", "invdate", "maindesc", "adddesc",
                               "qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt",
                               "total", "remarks", "valerror", "wcrecno", "wrecno", "expdate"}),
                   {mancalc}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
              }),
    };
}
