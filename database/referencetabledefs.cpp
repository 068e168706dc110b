// Definitions of the six reference tables, in the order they are created:
// countries, currencies, the module catalogue, the report-template list, the
// tax analysis codes and the tax codes.

#include "database/referencetables.h"
#include "database/tabledefhelpers.h"

// Builds the six definitions afresh on each call. ReferenceTableDef scans this list for a name
// compared without regard to case, and CreateReferenceTable then asks ReferenceTableSeed for the
// rows by the found definition's name, so every table name here must also be one of the six names
// ReferenceTableSeed recognises, or creation throws ErrNoTable after the definition was found.
// Seed values are paired with seed field names by position and inserted under those names, so a
// field renamed here needs the same rename in that table's seed.
QVector<db::TableDef> ReferenceTableDefs()
{
    using db::field;
    using db::index;
    using db::primaryIndex;
    using tabledefs::table;
    // An index entry gives the index name first and, when the key differs, its key fields second,
    // separated by semicolons: index("modcode", "modcode;modcodesub") keys mdaccess on modcode and
    // then modcodesub, and index("type", "type;grp;sortorder") keys taxanly on type, group and
    // sort order. Country and currency have only a primary index on record; mdaccess has that plus
    // a plain index on record, while replist, taxanly and taxcode pass "RecordID" to primaryIndex
    // and index record separately. Only mdaccess passes options, turning on encryption while
    // locale 0 and user version 1.0 stay at their defaults.
    return {
        table("country", "Country table",
              {
                  field("record", "AutoInc"),
                  field("name", "String(50)"),
                  field("code", "String(2)"),
              },
              {
                  primaryIndex("record"),
                  index("name"),
                  index("code"),
              }),
        table("currency", "Currency table",
              {
                  field("record", "AutoInc"),
                  field("name", "String(50)"),
                  field("code", "String(3)"),
              },
              {
                  primaryIndex("record"),
                  index("name"),
                  index("code"),
              }),
        table("mdaccess", "Module Access",
              {
                  field("record", "AutoInc"),
                  field("modcode", "String(10)"),
                  field("modcodesub", "String(10)"),
                  field("moddesc", "String(70)"),
                  field("modaccess", "Integer", "9"),
                  field("module", "String(10)"),
                  field("modtype", "String(15)", "A-COMMON"),
                  field("proc", "Boolean", "True"),
                  field("web", "Boolean", "False"),
                  field("advonly", "Boolean", "False"),
              },
              {
                  primaryIndex("record"),
                  index("record"),
                  index("modcode", "modcode;modcodesub"),
                  index("module"),
              },
              {.encrypted = true}),
        table("replist", "",
              {
                  field("record", "AutoInc"),
                  field("repname", "String(15)"),
                  field("repdesc", "String(100)"),
                  field("rep3p", "Boolean", "False"),
                  field("module", "String(5)", "GL"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("rep3p", "rep3p;repname"),
                  index("repname"),
                  index("module"),
              }),
        table("taxanly", "",
              {
                  field("record", "AutoInc"),
                  field("type", "String(1)", "I"),
                  field("code", "String(10)", "NEW"),
                  field("desc", "String(100)", "*Change Me*"),
                  field("claimable", "Boolean", "True"),
                  field("sortorder", "String(10)", "01"),
                  field("grp", "String(2)", "A"),
                  field("reptype", "String(2)", "OT"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("type", "type;grp;sortorder"),
              }),
        table("taxcode", "",
              {
                  field("record", "AutoInc"),
                  field("type", "String(2)", "PS"),
                  field("suppexporder", "Integer", "1"),
                  field("code", "String(10)", "NEW"),
                  field("desc", "String(100)", "*Change Me*"),
                  field("rate", "BCD(2)", "0.00"),
                  field("anlyrecno", "Integer", "0"),
                  field("glrecno", "Integer", "0"),
                  field("showinhelp", "Boolean", "True"),
                  field("valerror", "String(70)"),
                  field("gst03mapexp", "String(10)"),
                  field("gst03maptax", "String(10)"),
                  field("claimable", "Boolean", "True"),
                  field("isflatrate", "Boolean", "False"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("code"),
                  index("type", "type;code"),
              }),
    };
}
