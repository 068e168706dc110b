// The company and reference table definitions as data: table list, order,
// descriptions, table-level parameters, field and index layouts.

#include "database/companytabledefs.h"
#include "database/referencetables.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace {

struct FieldCase {
    const char* table;
    int position;  // 0-based place in the creation order
    const char* name;
    const char* type;
    const char* defaultText;  // nullptr: no default
};

// A sample from every group of tables (company tables and reference
// tables): name, type as written in the definitions, default text.
const FieldCase kFieldCases[] = {
    {"prefer", 0, "record", "AutoInc", nullptr},
    {"prefer", 1, "coname", "String(50)", nullptr},
    {"prefer", 14, "invprefix", "String(10)", "IV"},
    {"prefer", 60, "nextcdnno", "Integer", "1"},
    {"prefer", 61, "otlpad", "Integer", "5"},
    {"prefer", 65, "cdnlpad", "Integer", "5"},
    {"prefer", 68, "wcprefix", "String(10)", nullptr},
    {"prefer", 97, "currentyear", "Integer", "2013"},
    {"prefer", 107, "odmonth", "Integer", nullptr},
    {"prefer", 159, "irdadd3", "String(30)", "Tingkat 11, Blok 8A"},
    {"prefer", 213, "ask4date", "Boolean", "false"},
    {"prefer", 226, "gstrate", "BCD(2)", "6.00"},
    {"prefer", 237, "emailname", "String(50)", "username"},
    {"prefer", 242, "emailsubject", "String(80)", "Statement Of Accounts For [coname] For [daterange]"},
    {"prefer", 269, "saprefix", "String(10)", "SA"},
    {"prefer", 293, "csnretnprefix", "String(10)", nullptr},
    {"prefer", 294, "csnretnsuffix", "String(10)", "CSNR"},
    {"prefer", 316, "flatgstrate", "BCD(2)", "2.00"},
    {"prefer", 327, "rmdrefresh", "Integer", "0"},
    {"ardata", 0, "record", "AutoInc", nullptr},
    {"ardata", 1, "cwrecord", "String(75)", nullptr},
    {"ardata", 2, "arpcode", "String(10)", "New Code"},
    {"ardata", 11, "arpadd3", "String(50)", nullptr},
    {"ardata", 16, "arpterms", "Integer", "30"},
    {"ardata", 23, "arparearecno", "Integer", "-1"},
    {"ardata", 37, "arpcurrency", "String(4)", "MYR"},
    {"ardata", 38, "arpagebydays", "Boolean", "True"},
    {"apdata", 1, "arpcode", "String(10)", "New Code"},
    {"apdata", 31, "arpcurrency", "String(4)", "MYR"},
    {"arship", 2, "shipcode", "String(10)", "*NEW CODE"},
    {"arship", 5, "shipadd2", "String(50)", "*Change me 2"},
    {"arship", 8, "shiptel", "String(20)", nullptr},
    {"sp", 3, "commrate", "Float", "0"},
    {"cat", 1, "code", "String(15)", nullptr},
    {"race", 2, "name", "String(20)", nullptr},
    {"price", 6, "price", "Float", "1"},
    {"price", 8, "discprct", "Float", "0"},
    {"stokdat", 1, "code", "String(20)", "New Code"},
    {"stokdat", 19, "msrp", "BCD(2)", "1.00"},
    {"stokdat", 29, "currcost", "BCD(2)", "0"},
    {"stokdat", 45, "lot10", "BCD(4)", "0.0000"},
    {"stokdat", 46, "cost1", "BCD(4)", "0.0000"},
    {"stokdat", 60, "qtycount", "BCD(4)", "0.00"},
    {"stokdat", 66, "gibaseprice5", "BCD(4)", "0.00"},
    {"stokmove", 5, "desc", "String(50)", nullptr},
    {"stokmove", 21, "isincqty", "Boolean", "False"},
    {"stokmove", 29, "batchrecno", "Integer", "0"},
    {"stokbal", 25, "cclosestk24", "BCD(2)", "0.00"},
    {"stokbal", 75, "bclosestk24", "BCD(2)", "0.00"},
    {"stokadj2", 6, "isbycust", "Boolean", nullptr},
    {"stokadj2", 9, "iswriteoff", "Boolean", "True"},
    {"stokrct2", 6, "netamt", "BCD(2)", nullptr},
    {"colist", 1, "cocode", "String(4)", "NEW"},
    {"colist", 2, "yearend", "Integer", "2006"},
    {"colist", 5, "dirname", "String(150)", nullptr},
    {"colist", 10, "error", "Boolean", "False"},
    {"conames", 1, "coname", "String(200)", nullptr},
    {"mnmodcod", 4, "modaccess", "Integer", "9"},
    {"mnmodcod", 6, "modtype", "String(15)", "COMMON"},
    {"mnpsmain", 2, "password", "String(255)", nullptr},
    {"mnpsmain", 3, "access", "Integer", "3"},
    {"remind", 2, "desc", "String(100)", "*Change Me*"},
    {"remind", 9, "userrecno", "Integer", "-999"},
    {"repctrl", 8, "int4", "Integer", nullptr},
    {"repctrl", 11, "float1", "Float", "0.00"},
    {"repctrl", 36, "sstr24", "String(50)", nullptr},
    {"repctrl", 42, "prgmodule", "String(50)", nullptr},
    {"tfilelst", 0, "ipadd", "String(20)", nullptr},
    {"tfilelst", 1, "filename", "String(15)", nullptr},
    {"impubs", 4, "col4", "String(20)", nullptr},
    {"impcsn", 5, "imptype", "String(1)", nullptr},
    {"employee", 16, "erace", "String(2)", "07"},
    {"employee", 22, "ebasic", "BCD(4)", "1.00"},
    {"employee", 83, "eal12", "BCD(4)", "0.00"},
    {"employee", 107, "epaymode", "String(1)", "M"},
    {"employee", 109, "picname", "String(50)", nullptr},
    {"children", 4, "chtype", "String(3) upper case", "OWN"},
    {"eaben", 29, "amt1", "Float", "0"},
    {"payroll", 13, "changed", "Boolean", "True"},
    {"exclaim", 10, "paytype", "String(2)", "PV"},
    {"expay", 10, "entrytype", "String(1)", "N"},
    {"asset", 10, "pfrom", "String(50)", "*Someone*"},
    {"asset", 29, "trantype", "String(10)", "NONE"},
    {"asset", 32, "warranty", "Date", nullptr},
    {"assetcat", 4, "depnrate", "Float", "10"},
    {"cwbank", 3, "bankacno", "String(20)", "1-2345678-90"},
    {"cwbank", 5, "chqformat", "String(5) upper case", "BANK2"},
    {"cwlog", 7, "manual", "Boolean", nullptr},
    {"wcbill", 14, "ccardexpyear", "Integer", "2009"},
    {"wcbill2", 6, "qty", "Float", "0.00"},
    {"item2inv", 26, "dnote", "Boolean", "False"},
    {"item2inv", 27, "consol", "Boolean", "True"},
    {"sales", 15, "grossamt", "BCD(2)", "0"},
    {"sales", 19, "taxamt", "BCD(2)", "0.00"},
    {"sales", 42, "csarphp", "String(20)", nullptr},
    {"sales", 46, "sono", "String(20)", nullptr},
    {"salesdet", 23, "do4supp", "String(20)", nullptr},
    {"salesdet", 27, "fxamtexgst", "Float", "0.00000"},
    {"salesdet", 30, "csnsalerecno", "Integer", "0"},
    {"arcn", 32, "siguserrecno", "Integer", "0"},
    {"quote2", 2, "glrecno", "Integer", "-1"},
    {"quote2", 4, "invno", "String(20)", nullptr},
    {"arcninv", 3, "amt", "BCD(2)", "0.00"},
    {"arinv", 5, "amt", "Float", "0.00"},
    {"arinv", 13, "batchno", "Integer", "1"},
    {"order", 0, "record", "String(75)", nullptr},
    {"order", 4, "gross", "BCD(2)", "0.00"},
    {"orderdet", 1, "tranrecno", "String(75)", nullptr},
    {"orderdet", 5, "qty", "BCD(2)", "1.00"},
    {"apinv", 32, "porecno", "Integer", "0"},
    {"apinv", 33, "batchno", "Integer", "1"},
    {"apdn", 32, "attn", "String(60)", nullptr},
    {"apcninv", 5, "amt", "BCD(2)", "0.00"},
    {"apinv2", 27, "mancalc", "Boolean", "False"},
    {"consign", 44, "inuse", "Boolean", "False"},
    {"consign2", 24, "impdeclform", "String(20)", nullptr},
    {"consign2", 30, "qtyretn", "BCD(4)", "0.0000"},
    {"csnsale", 5, "invrecno", "Integer", "0"},
    {"csncrct", 8, "valerror", "String(50)", nullptr},
    {"csncsal2", 8, "invrecno", "Integer", "0"},
    {"arledger", 9, "left", "BCD(2)", "0"},
    {"arledger", 17, "batchno", "Integer", "0"},
    {"gledger", 7, "debit", "BCD(2)", "0"},
    {"gledger", 20, "batchrecno", "Integer", nullptr},
    {"gltran", 15, "batchrecno", "Integer", nullptr},
    {"gltran", 19, "defglrecno", "Integer", "0"},
    {"gltran2", 24, "isdebit", "Boolean", "False"},
    {"arpgl", 4, "invref", "String(20)", "New Invoice"},
    {"arpgl", 9, "test", "String(5)", nullptr},
    {"batch", 1, "batchid", "String(6)", "NEW"},
    {"gltype", 2, "desc", "String(30)", "*New type"},
    {"receipt", 4, "amt", "Float", "0"},
    {"payment2", 6, "netamt", "Float", "0"},
    {"gstsub", 5, "subtranno", "String(20)", "*CHANGE ME*"},
    {"gstsum", 2, "srate", "String(10)", "* 6%"},
    {"gstsum", 10, "erate", "String(10)", "~ Exempt"},
    {"glac", 5, "glcurr0", "BCD(2)", "0"},
    {"glac", 79, "glb24", "BCD(2)", "0"},
    {"glac", 84, "informat", "Boolean", "True"},
    {"glaccomp", 4, "glcurr", "Float", "0"},
    {"glaccomp", 83, "grprecno", "Integer", "-1"},
    {"finstmt", 18, "cpramt", "Float", "0.00"},
    {"bspl", 9, "col1form", "String(10)", "1MTDCY"},
    {"bspltemp", 14, "coltotal", "String(26)", nullptr},
    {"stmtage", 0, "arprecno", "Integer", nullptr},
    {"stmtage", 21, "ttl", "Float", "0.00"},
    {"xirrcomp", 14, "amt113", "BCD(2)", nullptr},
    {"xirrcomp", 15, "amt21", "BCD(2)", nullptr},
    {"xirrcomp", 41, "txn43", "BCD(2)", nullptr},
    {"xsecomp", 0, "record", "AutoInc", nullptr},
    {"xsecomp", 34, "txamt13", "BCD(2)", nullptr},
    {"xouttax", 1, "amt", "Float", nullptr},
    {"mdaccess", 4, "modaccess", "Integer", "9"},
    {"mdaccess", 6, "modtype", "String(15)", "A-COMMON"},
    {"mdaccess", 7, "proc", "Boolean", "True"},
    {"mdaccess", 8, "web", "Boolean", "False"},
    {"taxcode", 5, "rate", "BCD(2)", "0.00"},
    {"taxcode", 13, "isflatrate", "Boolean", "False"},
    {"taxanly", 7, "reptype", "String(2)", "OT"},
    {"replist", 4, "module", "String(5)", "GL"},
    {"country", 2, "code", "String(2)", nullptr},
    {"currency", 2, "code", "String(3)", nullptr},
};

struct TableCount {
    const char* table;
    int fields;
    int indexes;
};

// Every company table in creation order with its numbers of fields and indexes.
const TableCount kTableCounts[] = {
    {"prefer", 328, 2},
    {"ardata", 39, 9},
    {"apdata", 32, 8},
    {"arship", 9, 4},
    {"area", 3, 4},
    {"arptype", 4, 4},
    {"sp", 4, 4},
    {"indcode", 3, 3},
    {"indtype", 3, 4},
    {"cctype", 3, 4},
    {"paytype", 4, 4},
    {"bankname", 3, 4},
    {"cat", 3, 4},
    {"race", 3, 3},
    {"price", 9, 7},
    {"stokdat", 67, 9},
    {"stokcat", 3, 4},
    {"stokmove", 30, 9},
    {"stokob", 10, 3},
    {"stokbal", 76, 2},
    {"stokadj", 13, 5},
    {"stokadj2", 14, 4},
    {"stokrct", 13, 4},
    {"stokrct2", 8, 4},
    {"colist", 12, 6},
    {"conames", 4, 2},
    {"cosele", 2, 3},
    {"mnmodcod", 7, 6},
    {"mnpsmain", 8, 3},
    {"userlog", 7, 5},
    {"remind", 16, 7},
    {"rmdcat", 2, 3},
    {"repctrl", 43, 3},
    {"repdate", 5, 4},
    {"defefile", 4, 3},
    {"tfilelst", 2, 2},
    {"valerror", 5, 2},
    {"vaqcmd", 4, 3},
    {"vaqfld", 5, 4},
    {"impgi", 11, 3},
    {"impubs", 9, 2},
    {"impcsn", 6, 1},
    {"employee", 110, 9},
    {"employer", 10, 3},
    {"children", 5, 3},
    {"leave", 6, 4},
    {"leaveemp", 4, 3},
    {"idcode", 12, 3},
    {"eaben", 37, 3},
    {"payroll", 14, 5},
    {"paymap", 3, 3},
    {"paymap2", 12, 3},
    {"exclaim", 13, 5},
    {"exclaim2", 14, 3},
    {"exlimit", 6, 3},
    {"expay", 16, 7},
    {"expay2", 8, 4},
    {"asset", 33, 8},
    {"assetcat", 15, 4},
    {"aledger", 16, 9},
    {"atrntype", 3, 4},
    {"cgacalc", 15, 3},
    {"cwbank", 9, 3},
    {"cwchq", 5, 3},
    {"cwlog", 10, 4},
    {"warranty", 15, 4},
    {"wperiod", 7, 3},
    {"wclaims", 19, 5},
    {"wcbill", 39, 5},
    {"wcbill2", 15, 4},
    {"item2inv", 28, 7},
    {"sales", 47, 9},
    {"salesdet", 31, 6},
    {"arcn", 33, 6},
    {"arcn2", 23, 6},
    {"arcninv", 6, 3},
    {"ardn", 33, 6},
    {"ardn2", 22, 5},
    {"ardninv", 6, 3},
    {"arinv", 14, 8},
    {"arinv2", 6, 4},
    {"quote", 33, 6},
    {"quote2", 22, 4},
    {"order", 14, 8},
    {"orderdet", 15, 4},
    {"apinv", 34, 8},
    {"apinv2", 28, 4},
    {"apcn", 31, 6},
    {"apcn2", 23, 5},
    {"apcninv", 6, 3},
    {"apdn", 33, 6},
    {"apdn2", 23, 5},
    {"apdninv", 6, 3},
    {"porder", 33, 6},
    {"porder2", 23, 4},
    {"consign", 45, 7},
    {"consign2", 31, 4},
    {"csnsale", 11, 5},
    {"csnsale2", 30, 5},
    {"csnretn", 11, 4},
    {"csnretn2", 30, 5},
    {"csncrct", 9, 4},
    {"csncrct2", 9, 5},
    {"csncret", 9, 4},
    {"csncret2", 7, 5},
    {"csncsal", 11, 5},
    {"csncsal2", 9, 5},
    {"arledger", 19, 10},
    {"apledger", 19, 10},
    {"gledger", 21, 7},
    {"gltran", 20, 11},
    {"gltran2", 25, 7},
    {"arpgl", 10, 5},
    {"batch", 12, 5},
    {"gltype", 5, 3},
    {"receipt", 16, 5},
    {"receipt2", 8, 3},
    {"payment", 16, 5},
    {"payment2", 8, 3},
    {"bdebts", 17, 4},
    {"gstsub", 8, 4},
    {"gstsum", 14, 3},
    {"glac", 85, 7},
    {"glaccomp", 84, 7},
    {"glformat", 6, 3},
    {"finstmt", 20, 3},
    {"bspl", 12, 4},
    {"bspltemp", 15, 2},
    {"stmtage", 22, 2},
    {"xirrcomp", 42, 1},
    {"xouttax", 2, 1},
    {"xsecomp", 35, 1}
};

QString typeText(const db::FieldDef& f)
{
    QString t = db::fieldTypeName(f.type);
    if (f.type == db::FieldType::String || f.type == db::FieldType::BCD) t += QStringLiteral("(%1)").arg(f.size);
    if (f.upperCase) t += QStringLiteral(" upper case");
    return t;
}

const db::TableDef* findDef(const QString& name)
{
    if (const db::TableDef* d = FindCompanyTableDef(name)) return d;
    static const QVector<db::TableDef> refs = ReferenceTableDefs();
    for (const auto& r : refs) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

QString indexText(const db::IndexDef& i)
{
    QString s = i.primary ? QStringLiteral("PRIMARY") : i.name;
    s += QLatin1Char('(') + i.fields.join(QLatin1Char(';')) + QLatin1Char(')');
    if (i.unique) s += QStringLiteral(" unique");
    if (i.descending) s += QStringLiteral(" desc:") + i.descendingFields.join(QLatin1Char(';'));
    if (!i.compression.isEmpty() && i.compression != QLatin1String("none")) s += QLatin1Char(' ') + i.compression;
    return s;
}

QStringList indexTexts(const QString& table)
{
    QStringList l;
    for (const auto& i : findDef(table)->indexes) l << indexText(i);
    return l;
}

}  // namespace

TEST(CompanyTableDefs, HoldsThe132TablesInListOrder)
{
    const auto defs = CompanyTableDefs();
    ASSERT_EQ(defs.size(), 132);
    ASSERT_EQ(int(std::size(kTableCounts)), 132);
    int total = 0;
    for (int i = 0; i < defs.size(); ++i) {
        SCOPED_TRACE(defs[i].name.toStdString());
        EXPECT_EQ(defs[i].name, QString::fromLatin1(kTableCounts[i].table));
        EXPECT_EQ(defs[i].fields.size(), kTableCounts[i].fields);
        EXPECT_EQ(defs[i].indexes.size(), kTableCounts[i].indexes);
        EXPECT_NO_THROW(db::validateTableDef(defs[i]));
        total += defs[i].fields.size();
    }
    EXPECT_EQ(total, 2633);
    EXPECT_EQ(defs.first().name, QStringLiteral("prefer"));
    EXPECT_EQ(defs.last().name, QStringLiteral("xsecomp"));
}

TEST(CompanyTableDefs, FieldsMatchTheirDefinitions)
{
    for (const auto& c : kFieldCases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.name);
        const db::TableDef* def = findDef(QString::fromLatin1(c.table));
        ASSERT_NE(def, nullptr);
        ASSERT_LT(c.position, def->fields.size());
        const db::FieldDef& f = def->fields[c.position];
        EXPECT_EQ(f.name, QString::fromLatin1(c.name));
        EXPECT_EQ(typeText(f), QString::fromLatin1(c.type));
        if (c.defaultText) {
            EXPECT_TRUE(f.hasDefault());
            EXPECT_EQ(f.defaultValue, QString::fromLatin1(c.defaultText));
        } else {
            EXPECT_FALSE(f.hasDefault()) << f.defaultValue.toStdString();
        }
    }
}

TEST(CompanyTableDefs, DescriptionsAreWrittenExactly)
{
    const QList<QPair<const char*, const char*>> cases = {
        {"prefer", "Preferences"},       {"apdata", "Debtors Data"},        {"arship", ""},
        {"stokcat", "Salesperson Table"}, {"price", "Customer/Stock Price Table"},
        {"colist", "Company Table"},     {"conames", "Company Table"},      {"cosele", ""},
        {"idcode", "Income/Deduction Codes Definition"}, {"expay2", "Expenses Claims Payment Table"},
        {"wcbill", "Sales Table"},       {"item2inv", "Sales details table"}, {"apinv", "Sales Table"},
        {"arinv", "Debtors Invoice Header"}, {"order", ""},              {"csnsale", ""},
        {"apledger", "Debtors Ledger"},  {"payment", "Receipt Header"},   {"payment2", "Receipt Details Table"},
        {"gstsub", ""},                  {"glaccomp", "GL Codes"},          {"bspl", "Financial Statement Format"},
        {"bspltemp", "BSPL Table"},      {"xsecomp", ""},
    };
    for (const auto& [table, desc] : cases) {
        EXPECT_EQ(FindCompanyTableDef(QString::fromLatin1(table))->description, QString::fromLatin1(desc)) << table;
    }
}

TEST(CompanyTableDefs, TableLevelParameters)
{
    const QSet<QString> encrypted{"prefer", "conames", "mnmodcod", "mnpsmain"};
    const QSet<QString> uk{"receipt", "receipt2", "payment", "payment2"};
    for (const auto& def : CompanyTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_EQ(def.encrypted, encrypted.contains(def.name));
        EXPECT_EQ(def.locale, uk.contains(def.name) ? 2057 : 0);
        EXPECT_EQ(def.userMajorVersion, uk.contains(def.name) ? 0 : 1);
        EXPECT_EQ(def.userMinorVersion, 0);
    }
    for (const auto& def : ReferenceTableDefs()) {
        EXPECT_EQ(def.encrypted, def.name == QLatin1String("mdaccess")) << def.name.toStdString();
        EXPECT_EQ(def.locale, 0);
        EXPECT_EQ(def.userMajorVersion, 1);
    }
}

TEST(CompanyTableDefs, RowNumberConventionAndItsExceptions)
{
    const QSet<QString> noRecord{"stmtage", "xirrcomp", "xouttax", "tfilelst"};
    const QSet<QString> noRecordIndex{"impcsn", "xsecomp", "stmtage", "xirrcomp", "xouttax", "tfilelst"};
    const QSet<QString> textRecord{"order", "orderdet"};
    for (const auto& def : CompanyTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        const db::FieldDef* rec = def.findField(QStringLiteral("record"));
        if (noRecord.contains(def.name)) {
            EXPECT_EQ(rec, nullptr);
        } else {
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(def.fieldIndex(QStringLiteral("record")), 0);
            EXPECT_EQ(typeText(*rec), textRecord.contains(def.name) ? QStringLiteral("String(75)") : QStringLiteral("AutoInc"));
        }
        ASSERT_FALSE(def.indexes.isEmpty());
        const db::IndexDef& primary = def.indexes.first();
        EXPECT_TRUE(primary.primary);
        EXPECT_TRUE(primary.unique);
        EXPECT_TRUE(primary.name.isEmpty());
        bool hasRecordIndex = false;
        for (const auto& i : def.indexes) {
            if (i.name == QLatin1String("record")) hasRecordIndex = true;
            if (&i != &primary) {
                EXPECT_FALSE(i.primary);
                EXPECT_FALSE(i.unique);
            }
            EXPECT_FALSE(i.caseInsensitive);
            EXPECT_EQ(i.descending, def.name == QLatin1String("gstsub") && i.name == QLatin1String("taxdate2"));
        }
        EXPECT_EQ(hasRecordIndex, !noRecordIndex.contains(def.name));
    }
}

TEST(CompanyTableDefs, IndexesOfTheExceptions)
{
    EXPECT_EQ(indexTexts("prefer"), (QStringList{"PRIMARY(record) unique", "record(record)"}));
    EXPECT_EQ(indexTexts("stokdat"),
              (QStringList{"PRIMARY(record) unique", "record(record)", "code(code)", "name(name)", "taxrecno(taxrecno)",
                           "iscsnc(iscsnc)", "catrecno(catrecno)", "hide(hide)", "barcode(barcode)"}));
    EXPECT_EQ(indexTexts("order"), (QStringList{"PRIMARY(record) unique", "record(record)", "date(date)", "tranno(tranno)",
                                                "arprecno(arprecno)", "userrecno(userrecno)", "cancelled(cancelled)",
                                                "complete(complete)"}));
    EXPECT_EQ(indexTexts("orderdet"),
              (QStringList{"PRIMARY(record) unique", "record(record)", "tranrecno(tranrecno)", "stkrecno(stkrecno)"}));
    EXPECT_EQ(indexTexts("impcsn"), (QStringList{"PRIMARY(date;RecordID) unique full"}));
    EXPECT_EQ(indexTexts("xsecomp"), (QStringList{"PRIMARY(type;suppexporder;RecordID) unique full"}));
    EXPECT_EQ(indexTexts("stmtage"), (QStringList{"PRIMARY(RecordID) unique full", "arprecno(arprecno)"}));
    EXPECT_EQ(indexTexts("xirrcomp"), (QStringList{"PRIMARY(RecordID) unique full"}));
    EXPECT_EQ(indexTexts("xouttax"), (QStringList{"PRIMARY(RecordID) unique full"}));
    EXPECT_EQ(indexTexts("tfilelst"), (QStringList{"PRIMARY(RecordID) unique", "ipadd(ipadd)"}));
    EXPECT_EQ(indexTexts("gstsub"), (QStringList{"PRIMARY(RecordID) unique", "record(record)",
                                                 "taxdate2(taxdate2) desc:taxdate2", "taxdate1(taxdate1)"}));
    // record comes later in the list of these tables
    EXPECT_EQ(indexTexts("employee"), (QStringList{"PRIMARY(RecordID) unique", "eno(eno)", "ename(ename)", "ebdate(ebdate)",
                                                   "ejoin(ejoin)", "eleft(eleft)", "eoldicno(eoldicno)",
                                                   "enewicno(enewicno)", "record(record)"}));
    EXPECT_EQ(indexTexts("children"),
              (QStringList{"PRIMARY(RecordID) unique", "erecno(erecno;chname)", "record(record)"}));
    EXPECT_EQ(indexTexts("receipt"), (QStringList{"PRIMARY(RecordID) unique", "date(date)", "arprecno(arprecno)",
                                                  "record(record)", "tranno(tranno)"}));
    EXPECT_EQ(indexTexts("payment2"),
              (QStringList{"PRIMARY(RecordID) unique", "tranrecno(tranrecno)", "record(record)"}));
    // compound keys
    EXPECT_EQ(indexTexts("price").last(), QStringLiteral("arpstksp(arprecno;stkrecno;arpsprecno;startdate)"));
    EXPECT_EQ(indexTexts("stokmove").last(), QStringLiteral("trantyperecno(trantype;tranrecno;tranrecno2)"));
    EXPECT_EQ(indexTexts("arinv")[3], QStringLiteral("arptranno(arprecno;tranno)"));
    EXPECT_EQ(indexTexts("mnmodcod"), (QStringList{"PRIMARY(RecordID) unique", "record(record)", "modcode(modcode;modcodesub)",
                                                   "module(module)", "modtype(modtype;module)", "modorder(module)"}));
    EXPECT_EQ(indexTexts("glac"), (QStringList{"PRIMARY(RecordID) unique", "record(record)", "glcode(glcode)",
                                               "glname(glname)", "gltype(gltype)", "fincategory(fincategory;finorder)",
                                               "grprecno(grprecno)"}));
    EXPECT_EQ(indexTexts("glaccomp"), indexTexts("glac"));
    // reference tables
    EXPECT_EQ(indexTexts("mdaccess"), (QStringList{"PRIMARY(record) unique", "record(record)",
                                                   "modcode(modcode;modcodesub)", "module(module)"}));
    EXPECT_EQ(indexTexts("country"), (QStringList{"PRIMARY(record) unique", "name(name)", "code(code)"}));
    EXPECT_EQ(indexTexts("currency"), indexTexts("country"));
    EXPECT_EQ(indexTexts("replist"), (QStringList{"PRIMARY(RecordID) unique", "record(record)", "rep3p(rep3p;repname)",
                                                  "repname(repname)", "module(module)"}));
    EXPECT_EQ(indexTexts("taxcode"),
              (QStringList{"PRIMARY(RecordID) unique", "record(record)", "code(code)", "type(type;code)"}));
    EXPECT_EQ(indexTexts("taxanly"),
              (QStringList{"PRIMARY(RecordID) unique", "record(record)", "code(code)", "type(type;grp;sortorder)"}));
}

TEST(CompanyTableDefs, SharedLayoutsAreExpandedAsWritten)
{
    auto names = [](const char* table) {
        QStringList l;
        for (const auto& f : FindCompanyTableDef(QString::fromLatin1(table))->fields) l << f.name;
        return l;
    };
    // apdata: the fields of ardata in the same order, less seven of them
    QStringList ar = names("ardata");
    for (const char* n : {"cwrecord", "arpstmtbydays", "arpreminder", "arpinvoice", "arpodinv", "arpocinv", "arpagebydays"}) {
        ar.removeOne(QString::fromLatin1(n));
    }
    EXPECT_EQ(names("apdata"), ar);
    // arledger and apledger; receipt and payment; receipt2 and payment2
    EXPECT_EQ(names("arledger"), names("apledger"));
    EXPECT_EQ(names("receipt"), names("payment"));
    EXPECT_EQ(names("receipt2"), names("payment2"));
    // arcn, ardn and quote share one subset of the header layout
    EXPECT_EQ(names("arcn"), names("quote"));
    EXPECT_EQ(names("ardn"), names("quote"));
    EXPECT_EQ(names("apcn2"), names("apdn2"));
    // apcninv keeps invdate and invamt before amt; apdninv has the order of arcninv
    EXPECT_EQ(names("apcninv"), (QStringList{"record", "salerecno", "invref", "invdate", "invamt", "amt"}));
    EXPECT_EQ(names("apdninv"), names("arcninv"));
    // the header amounts default to "0", the line amounts to "0.00"
    EXPECT_EQ(FindCompanyTableDef("porder")->findField("grossamt")->defaultValue, QStringLiteral("0"));
    EXPECT_EQ(FindCompanyTableDef("porder2")->findField("grossamt")->defaultValue, QStringLiteral("0.00"));
    // taxrecno: header Integer "0", line Integer without default
    EXPECT_EQ(FindCompanyTableDef("apdn")->findField("taxrecno")->defaultValue, QStringLiteral("0"));
    EXPECT_FALSE(FindCompanyTableDef("apdn2")->findField("taxrecno")->hasDefault());
    // do4supp: a flag on headers, a document number on lines
    EXPECT_EQ(FindCompanyTableDef("consign")->findField("do4supp")->type, db::FieldType::Boolean);
    EXPECT_EQ(FindCompanyTableDef("consign2")->findField("do4supp")->type, db::FieldType::String);
    // impdeclform is String(20) on the consignment lines, String(30) elsewhere
    EXPECT_EQ(FindCompanyTableDef("csnretn2")->findField("impdeclform")->size, 20);
    EXPECT_EQ(FindCompanyTableDef("apinv2")->findField("impdeclform")->size, 30);
    // csncrct and csncret: the consignment header layout without invno and invrecno
    EXPECT_EQ(names("csncrct"), (QStringList{"record", "arprecno", "date", "tranno", "locked", "cancelled", "printed",
                                             "remarks", "valerror"}));
    EXPECT_EQ(names("csncret"), names("csncrct"));
    EXPECT_EQ(names("csnsale"), names("csncsal"));
    EXPECT_EQ(names("csnretn"), names("csnsale"));
    // glaccomp: glac without informat, period fields Float "0"
    QStringList gl = names("glac");
    gl.removeOne(QStringLiteral("informat"));
    EXPECT_EQ(names("glaccomp"), gl);
    EXPECT_EQ(names("glac").size(), 85);
    for (const auto& f : FindCompanyTableDef("glaccomp")->fields) {
        if (f.name.startsWith(QLatin1String("glcurr")) || f.name.startsWith(QLatin1String("glast")) ||
            f.name.startsWith(QLatin1String("glb"))) {
            EXPECT_EQ(f.type, db::FieldType::Float) << f.name.toStdString();
            EXPECT_EQ(f.defaultValue, QStringLiteral("0"));
        }
    }
}

TEST(CompanyTableDefs, PreferenceNumberingRuns)
{
    const db::TableDef* p = FindCompanyTableDef("prefer");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fields.size(), 328);
    // first run: the quirky order around cdn and ot
    const QStringList expected{"cdnprefix", "cdnsuffix", "nextcdnno", "otlpad", "otprefix", "otsuffix", "nextotno",
                               "cdnlpad", "nextwcno", "wclpad", "wcprefix", "wcsuffix", "exlpad", "exprefix",
                               "exsuffix", "nextexno"};
    const int at = p->fieldIndex("cdnprefix");
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(p->fields[at + i].name, expected[i]);
    // every counter starts at 1 and every width is 5
    for (const auto& f : p->fields) {
        if (f.name.endsWith(QLatin1String("lpad"))) {
            EXPECT_EQ(f.defaultValue, QStringLiteral("5")) << f.name.toStdString();
        }
        if ((f.name.startsWith(QLatin1String("next")) && f.name.endsWith(QLatin1String("no"))) || f.name == QLatin1String("ordnextno")) {
            EXPECT_EQ(f.defaultValue, QStringLiteral("1")) << f.name.toStdString();
        }
    }
    EXPECT_EQ(p->findField("csnprefix")->defaultValue, QStringLiteral("CSND"));
    EXPECT_EQ(p->findField("csncretnprefix")->defaultValue, QStringLiteral("CSNCR"));
    EXPECT_EQ(p->findField("csncsaleprefix")->defaultValue, QStringLiteral("CSNCS"));
    EXPECT_EQ(p->findField("grnprefix")->defaultValue, QStringLiteral("GRN"));
    EXPECT_FALSE(p->findField("wcprefix")->hasDefault());
    EXPECT_FALSE(p->findField("exprefix")->hasDefault());
    EXPECT_FALSE(p->findField("ordprefix")->hasDefault());
    EXPECT_FALSE(p->findField("barcodetype"));  // added by the structure upgrade, not here
    // the e-mail placeholders
    EXPECT_EQ(p->findField("emailpass")->defaultValue.size(), 8);
    EXPECT_TRUE(p->findField("emailfrom")->defaultValue.contains('<'));
    EXPECT_TRUE(p->findField("emailto")->defaultValue.endsWith('>'));
    EXPECT_FALSE(p->findField("emailsvr")->defaultValue.isEmpty());
}

TEST(CompanyTableDefs, UpperCaseFields)
{
    QStringList upper;
    for (const auto& def : CompanyTableDefs()) {
        for (const auto& f : def.fields) {
            if (f.upperCase) upper << def.name + QLatin1Char('.') + f.name;
        }
    }
    // colist.dirname is not among them: paths keep their case (design decision)
    EXPECT_EQ(upper, (QStringList{"children.chtype", "cwbank.chqformat"}));
}

TEST(CompanyTableDefs, BooleansWithoutDefault)
{
    QStringList found;
    for (const auto& def : CompanyTableDefs() + ReferenceTableDefs()) {
        for (const auto& f : def.fields) {
            if (f.type == db::FieldType::Boolean && !f.hasDefault()) found << def.name + QLatin1Char('.') + f.name;
        }
    }
    EXPECT_EQ(found, (QStringList{"stokadj2.isbycust", "stokadj2.istosupp", "stokadj2.isissue", "cwlog.manual"}));
}
