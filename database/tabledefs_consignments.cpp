// Consignments: debtors' deliveries, sales and returns; creditors' receipts,
// sales and returns. Deliveries take their fields from the document header and
// line layouts of the debtors' documents; the other headers share a
// consignment header layout, and the creditors' lines a line layout of their own.
// Tables: consign, consign2, csnsale, csnsale2, csnretn, csnretn2, csncrct, csncrct2, csncret,
// csncret2, csncsal, csncsal2.

#include "database/companytabledefs.h"
#include "database/tabledefhelpers.h"

namespace {

// Headers of the consignments other than the deliveries: every field of
// csnsale, in its order.
tabledefs::Fields consignmentHeaderLayout()
{
    using db::field;
    // A field added or moved here changes csnsale, csnretn and csncsal, and also csncrct and
    // csncret, which take this list less invno and invrecno. Removing or renaming invno or
    // invrecno would make that without call in ConsignmentTableDefs throw ErrBadDefinition, since
    // without checks every name it is given before filtering.
    return {
        field("record", "AutoInc"),
        field("arprecno", "Integer", "0"),
        field("date", "Date"),
        field("tranno", "String(20)"),
        field("invno", "String(20)"),
        field("invrecno", "Integer", "0"),
        field("locked", "Boolean", "False"),
        field("cancelled", "Boolean", "False"),
        field("printed", "Boolean", "False"),
        field("remarks", "Memo"),
        field("valerror", "String(50)"),
    };
}

// Lines of the creditors' consignments: the fields of csncrct2, csncsal2 and
// csncret2 together; each takes a selection.
tabledefs::Fields creditorConsignmentLineLayout()
{
    using db::field;
    // No single table uses every field: csncrct2 takes all but invno and invrecno, csncret2 also
    // leaves out qtysold and qtyretn, and csncsal2 leaves out qtysold and qtyretn but keeps invno
    // and invrecno. Renaming a field here breaks each pick that names it, which throws
    // ErrBadDefinition when the definitions are built.
    return {
        field("record", "AutoInc"),
        field("salerecno", "Integer"),
        field("stkrecno", "Integer"),
        field("maindesc", "String(50)"),
        field("qty", "BCD(4)", "0.0000"),
        field("qtysold", "BCD(4)", "0.0000"),
        field("qtyretn", "BCD(4)", "0.0000"),
        field("valerror", "String(50)"),
        field("csnrecno", "Integer", "0"),
        field("invno", "String(20)"),
        field("invrecno", "Integer", "0"),
    };
}

}  // namespace

// Builds all twelve consignment definitions on each call from four sources: the debtors' header
// and line layouts and the two layouts above. pick, without and withChanged each build a new list
// of copied field definitions, so the local lists below can be shared between tables without one
// table's list affecting another's.
QVector<db::TableDef> ConsignmentTableDefs()
{
    using db::descendingIndex;
    using db::field;
    using db::index;
    using db::primaryIndex;
    using tabledefs::pick;
    using tabledefs::plus;
    using tabledefs::table;
    using tabledefs::without;
    // Only consign picks from it; every other consignment header comes from
    // consignmentHeaderLayout.
    const tabledefs::Fields header = tabledefs::documentHeaderLayout();
    // The debtors' consignment lines keep the import declaration form number in 20 characters.
    const tabledefs::Fields line =
        tabledefs::withChanged(tabledefs::documentLineLayout(), field("impdeclform", "String(20)"));
    // csnsale, csnretn and csncsal take it whole, so their fields are identical; csnsale and
    // csncsal also index invrecno, csnretn does not.
    const tabledefs::Fields consignmentHeader = consignmentHeaderLayout();
    // Only the creditors' line tables pick from this; the debtors' consignment lines pick from
    // line.
    const tabledefs::Fields creditorLine = creditorConsignmentLineLayout();
    // Lines of debtors' consignment sales and returns.
    const tabledefs::Fields soldLine =
        pick(line, {"record", "salerecno", "invno", "invdate", "glrecno", "stkrecno", "maindesc", "adddesc", "qty",
                    "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt", "total", "remarks",
                    "valerror", "wcrecno", "wrecno", "expdate", "gltran4dep", "do4supp", "impdeclform", "cntryrecno",
                    "currecno", "fxamtexgst", "fxamtgst", "csnrecno"});
    // Creditors' consignment receipts and returns: no invoice.
    const tabledefs::Fields receiptHeader = without(consignmentHeader, {"invno", "invrecno"});
    // Because line carries the widened impdeclform, consign2, csnsale2 and csnretn2 all hold it in
    // 20 characters, and since pick follows the order of the names given, each name list fixes its
    // table's column order. consign2 is soldLine without csnrecno but with qtysold and qtyretn
    // appended, and unlike the other line tables it has no csnrecno index. Only consign adds a
    // field beyond its layout (inuse) and only it gets documentNumberIndex and batchListIndex, so
    // only consign headers can be looked up by number regardless of case or listed by batch in
    // date order.
    return {
        table("consign", "Sales Table",
              plus(pick(header, {"record", "arprecno", "attn", "date", "invno", "cashsale", "do4supp", "payrecno",
                                 "payref", "pono", "othrref", "sprecno", "arearecno", "shiprecno", "ctrlrecno",
                                 "grossamt", "discamt", "discprct", "cdiscamt", "taxamt", "taxrecno", "htaxamt",
                                 "netamt", "remarks", "invprinted", "doprinted", "locked", "printed", "payfor",
                                 "cancelled", "userrecno", "valerror", "wrecno", "batchrecno", "qtrecno", "qtno",
                                 "siguserrecno", "csarpname", "csarpadd1", "csarpadd2", "csarpadd3", "csarpcp",
                                 "csarphp", "roundamt"}),
                   {field("inuse", "Boolean", "False")}),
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
              }),
        table("consign2", "Sales details table",
              plus(pick(line, {"record", "salerecno", "invno", "invdate", "glrecno", "stkrecno", "maindesc", "adddesc",
                               "qty", "unitp", "grossamt", "discamt", "discprct", "cdiscamt", "taxrecno", "taxamt",
                               "total", "remarks", "valerror", "wcrecno", "wrecno", "expdate", "gltran4dep", "do4supp",
                               "impdeclform", "cntryrecno", "currecno", "fxamtexgst", "fxamtgst"}),
                   {
                       field("qtysold", "BCD(4)", "0.0000"),
                       field("qtyretn", "BCD(4)", "0.0000"),
                   }),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
              }),
        table("csnsale", "",
              consignmentHeader,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invrecno"),
              }),
        table("csnsale2", "",
              soldLine,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("csnrecno"),
              }),
        table("csnretn", "",
              consignmentHeader,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
              }),
        table("csnretn2", "",
              soldLine,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("csnrecno"),
              }),
        table("csncrct", "",
              receiptHeader,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
              }),
        table("csncrct2", "",
              pick(creditorLine, {"record", "salerecno", "stkrecno", "maindesc", "qty", "qtysold", "qtyretn",
                                  "valerror", "csnrecno"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("csnrecno"),
              }),
        table("csncret", "",
              receiptHeader,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
              }),
        table("csncret2", "",
              pick(creditorLine, {"record", "salerecno", "stkrecno", "maindesc", "qty", "valerror", "csnrecno"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("csnrecno"),
              }),
        table("csncsal", "",
              consignmentHeader,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("date"),
                  index("invrecno"),
              }),
        table("csncsal2", "",
              pick(creditorLine, {"record", "salerecno", "stkrecno", "maindesc", "qty", "valerror", "csnrecno", "invno",
                                  "invrecno"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("salerecno"),
                  index("stkrecno"),
                  index("csnrecno"),
              }),
    };
}
