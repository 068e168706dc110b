// Parties and their code lists: debtors, creditors, shipping addresses,
// locations, business and industry types, salesmen, payment and card types,
// banks, three unused code lists and special prices.
// Tables: ardata, apdata, arship, area, arptype, sp, indcode, indtype, cctype, paytype,
// bankname, cat, race, price.

#include "database/companytabledefs.h"
#include "database/tabledefhelpers.h"

namespace {

// Debtors and creditors: every field of ardata, in its order.
tabledefs::Fields partyLayout()
{
    using db::field;
    // apdata takes this layout without seven fields, so only ardata stores cwrecord,
    // arpstmtbydays, arpreminder, arpinvoice, arpodinv, arpocinv and arpagebydays. A field added
    // here reaches both tables unless it is also named in that exclusion list. New rows start with
    // the placeholder code and name, arpterms 30, arpcredit 0, arppriceno 0 and -1 in
    // arparearecno, arpdtyperecno and arpsprecno. arpcurrency is a four-character field with a
    // fixed default code.
    return {
        field("record", "AutoInc"),
        field("cwrecord", "String(75)"),
        field("arpcode", "String(10)", "New Code"),
        field("arpname", "String(50)", "New Name"),
        field("arpbrnno", "String(16)"),
        field("arpgstdate", "Date"),
        field("arpgstno", "String(16)"),
        field("arpsbappno", "String(15)"),
        field("arpsbappdate", "Date"),
        field("arpadd1", "String(50)"),
        field("arpadd2", "String(50)"),
        field("arpadd3", "String(50)"),
        field("arptel1", "String(20)"),
        field("arptel2", "String(20)"),
        field("arpfax", "String(20)"),
        field("arpcp", "String(50)"),
        field("arpterms", "Integer", "30"),
        field("arpcredit", "Integer", "0"),
        field("arpemail", "String(50)"),
        field("arpwebsite", "String(50)"),
        field("arpsp", "String(10)"),
        field("arpstmt", "Boolean", "True"),
        field("arprmd", "Boolean", "True"),
        field("arparearecno", "Integer", "-1"),
        field("arpdtyperecno", "Integer", "-1"),
        field("arpsprecno", "Integer", "-1"),
        field("arpstmtbyemail", "Boolean", "False"),
        field("arpremarks", "Memo"),
        field("arppostcode", "String(5)"),
        field("arpbdate", "Date"),
        field("arphp", "String(20)"),
        field("arppriceno", "Integer", "0"),
        field("arpstmtbydays", "Boolean", "True"),
        field("arpreminder", "Boolean", "True"),
        field("arpinvoice", "Boolean", "True"),
        field("arpodinv", "Boolean", "False"),
        field("arpocinv", "Boolean", "False"),
        field("arpcurrency", "String(4)", "MYR"),
        field("arpagebydays", "Boolean", "True"),
    };
}

}  // namespace

// Returns fourteen definitions. These are ardata and apdata, arship, ten code lists and price.
// Most code lists share the record, code and name shape and index both code and name; indcode and
// race index code only. Only ardata and apdata come from a shared layout; every other table spells
// out its fields inline.
QVector<db::TableDef> PartyTableDefs()
{
    using db::descendingIndex;
    using db::field;
    using db::index;
    using db::primaryIndex;
    using tabledefs::table;
    using tabledefs::without;
    // Built once. ardata takes it whole and apdata takes it through without, minus the named
    // fields, so the fields the two share are defined in one place.
    const tabledefs::Fields party = partyLayout();
    // ardata alone indexes cwrecord, because apdata lacks that field. arship's arprecno index also
    // covers shipcode, so one party's shipping addresses come out ordered by code. price's
    // arpstksp index runs arprecno;stkrecno;arpsprecno;startdate, so rows for one party and one
    // stock item are contiguous and ordered by arpsprecno, then start date. Field widths vary
    // between code lists: cat codes are String(15) and race names are String(20).
    return {
        table("ardata", "Debtors Data",
              party,
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arpcode"),
                  index("arpname"),
                  index("arpsp"),
                  index("arparearecno"),
                  index("arpdtyperecno"),
                  index("arpsprecno"),
                  index("cwrecord"),
              }),
        table("apdata", "Debtors Data",
              without(party, {"cwrecord", "arpstmtbydays", "arpreminder", "arpinvoice", "arpodinv", "arpocinv",
                              "arpagebydays"}),
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arpcode"),
                  index("arpname"),
                  index("arpsp"),
                  index("arparearecno"),
                  index("arpdtyperecno"),
                  index("arpsprecno"),
              }),
        table("arship", "",
              {
                  field("record", "AutoInc"),
                  field("arprecno", "Integer"),
                  field("shipcode", "String(10)", "*NEW CODE"),
                  field("shipdesc", "String(50)", "*New Description"),
                  field("shipadd1", "String(50)", "*Change me 1"),
                  field("shipadd2", "String(50)", "*Change me 2"),
                  field("shipadd3", "String(50)"),
                  field("shipcp", "String(50)"),
                  field("shiptel", "String(20)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno", "arprecno;shipcode"),
                  index("shipcode"),
              }),
        table("area", "Area Table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("arptype", "Industry Type Table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
                  field("indcoderecno", "Integer", "0"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("sp", "Salesperson Table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
                  field("commrate", "Float", "0"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("indcode", "",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
              }),
        table("indtype", "Industry Type Table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("cctype", "Credit card type table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("paytype", "Payment Type Table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
                  field("ccard", "Boolean", "False"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("bankname", "Bank name table",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("cat", "",
              {
                  field("record", "AutoInc"),
                  field("code", "String(15)"),
                  field("name", "String(50)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("name"),
              }),
        table("race", "",
              {
                  field("record", "AutoInc"),
                  field("code", "String(10)"),
                  field("name", "String(20)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
              }),
        table("price", "Customer/Stock Price Table",
              {
                  field("record", "AutoInc"),
                  field("arprecno", "Integer"),
                  field("stkrecno", "Integer"),
                  field("arpsprecno", "Integer"),
                  field("startdate", "Date"),
                  field("enddate", "Date"),
                  field("price", "Float", "1"),
                  field("discamt", "Float", "0"),
                  field("discprct", "Float", "0"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("stkrecno"),
                  index("startdate"),
                  index("arpsprecno"),
                  index("arpstksp", "arprecno;stkrecno;arpsprecno;startdate"),
              }),
    };
}
