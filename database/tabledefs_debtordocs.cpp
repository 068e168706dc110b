// Debtors' documents: invoices, credit and debit notes with their invoice
// applications, invoices by GL account, quotations and sales orders. The
// document header, document line and invoice application layouts are defined
// here once; the creditors' documents and the consignments take their fields
// from them too.
// Tables: sales, salesdet, arcn, arcn2, arcninv, ardn, ardn2, ardninv, arinv, arinv2, quote,
// quote2, order, orderdet.

#include "database/companytabledefs.h"
#include "database/tabledefhelpers.h"

namespace tabledefs {

// The document header: every field of sales, in its order. The other header
// tables take a selection of these fields.
Fields documentHeaderLayout()
{
    using db::field;
    // Defaults are strings passed to db::field; fields given none, such as arprecno, date and the
    // csarp fields, take whatever db::field sets without one. Money fields are BCD(2) defaulting
    // to zero. ctrlrecno and userrecno default to -1, while most other record-number links
    // (payrecno, sprecno, arearecno, shiprecno, batchrecno, qtrecno, siguserrecno) default to 0. A
    // new link field therefore has to match whichever unset value its readers test for. An edit
    // here reaches sales whole and, through noteHeader, arcn, ardn and quote.
    return {
        field("record", "AutoInc"),
        field("arprecno", "Integer"),
        field("attn", "String(60)"),
        field("date", "Date"),
        field("invno", "String(20)"),
        field("cashsale", "Boolean", "False"),
        field("do4supp", "Boolean", "False"),
        field("payrecno", "Integer", "0"),
        field("payref", "String(20)"),
        field("pono", "String(30)"),
        field("othrref", "String(30)"),
        field("sprecno", "Integer", "0"),
        field("arearecno", "Integer", "0"),
        field("shiprecno", "Integer", "0"),
        field("ctrlrecno", "Integer", "-1"),
        field("grossamt", "BCD(2)", "0"),
        field("discamt", "BCD(2)", "0"),
        field("discprct", "BCD(2)", "0"),
        field("cdiscamt", "BCD(2)", "0"),
        field("taxamt", "BCD(2)", "0.00"),
        field("taxrecno", "Integer", "0"),
        field("htaxamt", "BCD(2)", "0.00"),
        field("netamt", "BCD(2)", "0"),
        field("remarks", "Memo"),
        field("invprinted", "Boolean", "False"),
        field("doprinted", "Boolean", "False"),
        field("locked", "Boolean", "False"),
        field("printed", "Boolean", "False"),
        field("payfor", "Memo"),
        field("cancelled", "Boolean", "False"),
        field("userrecno", "Integer", "-1"),
        field("valerror", "String(50)"),
        field("wrecno", "Integer"),
        field("batchrecno", "Integer", "0"),
        field("qtrecno", "Integer", "0"),
        field("qtno", "String(20)"),
        field("siguserrecno", "Integer", "0"),
        field("csarpname", "String(50)"),
        field("csarpadd1", "String(50)"),
        field("csarpadd2", "String(50)"),
        field("csarpadd3", "String(50)"),
        field("csarpcp", "String(50)"),
        field("csarphp", "String(20)"),
        field("roundamt", "BCD(2)", "0.00"),
        field("fromcsn", "Boolean", "False"),
        field("csncproc", "Boolean", "False"),
        field("sono", "String(20)"),
    };
}

// The document line: every field of salesdet, in its order. The other line
// tables take a selection of these fields.
Fields documentLineLayout()
{
    using db::field;
    // qty and unitp carry four decimals (BCD(4)), but grossamt, discamt, cdiscamt, taxamt and
    // total are BCD(2). For example, qty 1.5000 at unitp 3.3333 gives 4.99995, which has to be
    // brought to two places before it can be stored. fxamtexgst and fxamtgst are Float, not BCD.
    // do4supp is String(20) here but Boolean in the header layout, so readers must know which
    // layout a row comes from. Of the tables in this file, only salesdet takes the fields from
    // gltran4dep onward, except csnrecno, which arcn2 also names.
    return {
        field("record", "AutoInc"),
        field("salerecno", "Integer"),
        field("invno", "String(20)"),
        field("invdate", "Date"),
        field("glrecno", "Integer", "-1"),
        field("stkrecno", "Integer"),
        field("maindesc", "String(50)"),
        field("adddesc", "Memo"),
        field("qty", "BCD(4)", "0.0000"),
        field("unitp", "BCD(4)", "0.0000"),
        field("grossamt", "BCD(2)", "0.00"),
        field("discamt", "BCD(2)", "0.00"),
        field("discprct", "BCD(2)", "0.00"),
        field("cdiscamt", "BCD(2)", "0.00"),
        field("taxrecno", "Integer"),
        field("taxamt", "BCD(2)", "0.00"),
        field("total", "BCD(2)", "0.00"),
        field("remarks", "String(50)"),
        field("valerror", "String(50)"),
        field("wcrecno", "Integer"),
        field("wrecno", "Integer"),
        field("expdate", "Date"),
        field("gltran4dep", "String(20)"),
        field("do4supp", "String(20)"),
        field("impdeclform", "String(30)"),
        field("cntryrecno", "Integer", "0"),
        field("currecno", "Integer", "0"),
        field("fxamtexgst", "Float", "0.00000"),
        field("fxamtgst", "Float", "0.00000"),
        field("csnrecno", "Integer", "0"),
        field("csnsalerecno", "Integer", "0"),
    };
}

// The invoices a credit or debit note is set against.
Fields invoiceApplicationLayout()
{
    using db::field;
    // Both arcninv and ardninv use this layout unchanged. salerecno is its only record-number link
    // and defaults to -1, so a freshly inserted row refers to no sale until it is set. salerecno
    // is also indexed in both tables. invref starts as the text "New Invoice" rather than empty,
    // and amt and invamt are separate BCD(2) amounts, each starting at 0.00.
    return {
        field("record", "AutoInc"),
        field("salerecno", "Integer", "-1"),
        field("invref", "String(20)", "New Invoice"),
        field("amt", "BCD(2)", "0.00"),
        field("invdate", "Date"),
        field("invamt", "BCD(2)", "0.00"),
    };
}

}  // namespace tabledefs

// Returns the fourteen table definitions of this file in one vector. sales and salesdet use the
// full layouts, and arcn, ardn and quote share noteHeader. Their line tables each pass their own
// name list to pick, arcninv and ardninv share the application layout, and arinv, arinv2, order
// and orderdet spell out their own fields inline.
QVector<db::TableDef> DebtorDocumentTableDefs()
{
    using db::descendingIndex;
    using db::field;
    using db::index;
    using db::primaryIndex;
    using tabledefs::pick;
    using tabledefs::table;
    // Each layout is built once and reused below. header goes whole into sales and, by selection,
    // into noteHeader, so a single change to documentHeaderLayout reaches all four header tables
    // here.
    const tabledefs::Fields header = tabledefs::documentHeaderLayout();
    // line goes whole into salesdet and into arcn2, ardn2 and quote2 only through their own pick
    // lists. A field added to documentLineLayout therefore reaches those three tables only once it
    // is named in their lists.
    const tabledefs::Fields line = tabledefs::documentLineLayout();
    // Shared as-is by arcninv and ardninv, so the two application tables always have identical
    // columns.
    const tabledefs::Fields application = tabledefs::invoiceApplicationLayout();
    // Credit notes, debit notes and quotations: no cash-sale, delivery-order,
    // quotation, cash-debtor, rounding, consignment or sales-order fields.
    const tabledefs::Fields noteHeader =
        pick(header, {"record", "arprecno", "attn", "date", "invno", "payrecno", "payref", "pono", "othrref", "sprecno",
                      "arearecno", "shiprecno", "ctrlrecno", "grossamt", "discamt", "discprct", "cdiscamt", "taxamt",
                      "taxrecno", "htaxamt", "netamt", "remarks", "invprinted", "doprinted", "locked", "printed",
                      "payfor", "cancelled", "userrecno", "valerror", "wrecno", "batchrecno", "siguserrecno"});
    // Most tables have a RecordID primary index and also index the AutoInc record field. order and
    // orderdet instead key on record itself, a String(75), and orderdet reaches its header through
    // tranrecno, also String(75), rather than an integer. Every header built from the shared
    // layout adds documentNumberIndex, but quote is given no batchListIndex. arinv indexes
    // arprecno and tranno together (arptranno) for lookups of one party's document number, and
    // arinv2 lines point at their header through the indexed tranrecno.
    return {
        table("sales", "Sales Table",
              header,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invno"),
                  tabledefs::documentNumberIndex(),
                  index("batchrecno"),
                  tabledefs::batchListIndex(),
                  index("qtrecno"),
                  index("fromcsn"),
                  index("csncproc"),
              }),
        table("salesdet", "Sales details table",
              line,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("csnrecno"),
                  index("csnsalerecno"),
              }),
        table("arcn", "Sales Table",
              noteHeader,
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
        table("arcn2", "Sales details table",
              pick(line, {"record", "salerecno", "invno", "invdate", "glrecno", "stkrecno", "maindesc", "adddesc",
                          "qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt", "total",
                          "remarks", "valerror", "wcrecno", "wrecno", "expdate", "csnrecno"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("invno"),
                  index("csnrecno"),
              }),
        table("arcninv", "Invoice Applications",
              application,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
              }),
        table("ardn", "Sales Table",
              noteHeader,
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
        table("ardn2", "Sales details table",
              pick(line, {"record", "salerecno", "invno", "invdate", "glrecno", "stkrecno", "maindesc", "adddesc",
                          "qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt", "total",
                          "remarks", "valerror", "wcrecno", "wrecno", "expdate"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("invno"),
              }),
        table("ardninv", "Invoice Applications",
              application,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
              }),
        table("arinv", "Debtors Invoice Header",
              {
                  field("record", "AutoInc"),
                  field("arprecno", "Integer", "-1"),
                  field("tranno", "String(20)"),
                  field("date", "Date"),
                  field("addref", "String(20)"),
                  field("amt", "Float", "0.00"),
                  field("ctrlrecno", "Integer", "-1"),
                  field("remarks", "Memo"),
                  field("userrecno", "Integer", "-1"),
                  field("locked", "Boolean", "False"),
                  field("cancelled", "Boolean", "False"),
                  field("printed", "Boolean", "False"),
                  field("valerror", "String(50)"),
                  field("batchno", "Integer", "1"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("date"),
                  index("arptranno", "arprecno;tranno"),
                  index("tranno"),
                  index("userrecno"),
                  index("arprecno"),
                  index("batchno"),
              }),
        table("arinv2", "Debtors Invoice Detail",
              {
                  field("record", "AutoInc"),
                  field("tranrecno", "Integer", "-1"),
                  field("glrecno", "Integer", "-1"),
                  field("amt", "Float", "0"),
                  field("desc", "String(50)"),
                  field("valerror", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("tranrecno"),
                  index("glrecno"),
              }),
        table("quote", "Sales Table",
              noteHeader,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invno"),
                  tabledefs::documentNumberIndex(),
                  index("batchrecno"),
              }),
        table("quote2", "Sales details table",
              // glrecno and stkrecno come before invno and invdate here.
              pick(line, {"record", "salerecno", "glrecno", "stkrecno", "invno", "invdate", "maindesc", "adddesc",
                          "qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt", "total",
                          "remarks", "valerror", "wcrecno", "wrecno", "expdate"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
              }),
        table("order", "",
              {
                  field("record", "String(75)"),
                  field("date", "Date"),
                  field("tranno", "String(20)"),
                  field("arprecno", "Integer"),
                  field("gross", "BCD(2)", "0.00"),
                  field("discamt", "BCD(2)", "0.00"),
                  field("taxamt", "BCD(2)", "0.00"),
                  field("roundadj", "BCD(2)", "0.00"),
                  field("net", "BCD(2)", "0.00"),
                  field("remarks", "Memo"),
                  field("userrecno", "Integer", "0"),
                  field("cancelled", "Boolean", "False"),
                  field("printed", "Boolean", "False"),
                  field("complete", "Boolean", "False"),
              },
              {
                  primaryIndex("record"),
                  index("record"),
                  index("date"),
                  index("tranno"),
                  index("arprecno"),
                  index("userrecno"),
                  index("cancelled"),
                  index("complete"),
              }),
        table("orderdet", "",
              {
                  field("record", "String(75)"),
                  field("tranrecno", "String(75)"),
                  field("stkrecno", "Integer"),
                  field("maindesc", "String(50)"),
                  field("adddesc", "Memo"),
                  field("qty", "BCD(2)", "1.00"),
                  field("unitp", "BCD(2)", "0.00"),
                  field("discprct", "BCD(2)", "0.00"),
                  field("discamt", "BCD(2)", "0.00"),
                  field("cdiscamt", "BCD(2)", "0.00"),
                  field("gross", "BCD(2)", "0.00"),
                  field("taxrecno", "Integer"),
                  field("taxamt", "BCD(2)", "0.00"),
                  field("net", "BCD(2)", "0.00"),
                  field("remarks", "Memo"),
              },
              {
                  primaryIndex("record"),
                  index("record"),
                  index("tranrecno"),
                  index("stkrecno"),
              }),
    };
}
