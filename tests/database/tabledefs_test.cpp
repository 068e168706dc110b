// Every table definition as the program creates it (company, reference and
// program-folder tables), compared with tests/database/tabledefs.golden, and
// the rules the definitions keep among themselves.
//
// After a meant change to a definition, rewrite the golden file and review
// its difference before committing:
//
//     cd build && LEDGRO_UPDATE_GOLDEN=1 ctest -R TableDefinitions

#include "database/companytabledefs.h"
#include "database/createprogramfoldertables.h"
#include "database/referencetables.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "tests/support/companyfolder.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

QString typeText(const db::FieldDef& f)
{
    QString t = db::fieldTypeName(f.type);
    if (f.type == db::FieldType::String || f.type == db::FieldType::BCD) t += QStringLiteral("(%1)").arg(f.size);
    if (f.upperCase) t += QStringLiteral(" upper case");
    return t;
}

// A text in double quotes, with its line breaks, tabs, quotes and other
// control characters escaped, so that each definition stays on its lines.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20) out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else out += c;
    }
    return out + QLatin1Char('"');
}

// One table: its parameters, then a line per field and per index, in order.
QString dumpTable(const db::TableDef& d)
{
    QString out = QStringLiteral("table %1 %2 locale %3 version %4.%5 %6\n")
                      .arg(d.name, quoted(d.description))
                      .arg(d.locale)
                      .arg(d.userMajorVersion)
                      .arg(d.userMinorVersion)
                      .arg(d.encrypted ? QStringLiteral("encrypted") : QStringLiteral("plain"));
    for (const db::FieldDef& f : d.fields) {
        QString line = QStringLiteral("  %1 %2").arg(f.name, db::fieldTypeName(f.type));
        if (f.size != 0) line += QStringLiteral("(%1)").arg(f.size);
        if (f.upperCase) line += QStringLiteral(" upper case");
        if (f.hasDefault()) line += QStringLiteral(" default ") + quoted(f.defaultValue);
        out += line + QLatin1Char('\n');
    }
    for (const db::IndexDef& i : d.indexes) {
        QString line = QStringLiteral("  index %1 (%2)")
                           .arg(i.name.isEmpty() ? QStringLiteral("-") : i.name, i.fields.join(QStringLiteral(", ")));
        if (i.primary) line += QStringLiteral(" primary");
        if (i.unique) line += QStringLiteral(" unique");
        if (i.descending) line += QStringLiteral(" descending (%1)").arg(i.descendingFields.join(QStringLiteral(", ")));
        if (i.caseInsensitive) line += QStringLiteral(" case-insensitive");
        if (!i.compression.isEmpty() && i.compression != QLatin1String("none")) {
            line += QStringLiteral(" compression ") + i.compression;
        }
        out += line + QLatin1Char('\n');
    }
    return out;
}

// Every table stored in a folder, read back from the folder: in creation
// order, then any table no definition names, by name.
QString dumpFolder(const QString& folder)
{
    QStringList order;
    for (const db::TableDef& d : CompanyTableDefs()) order << d.name;
    for (const db::TableDef& d : ReferenceTableDefs()) order << d.name;
    db::Database database(QString(), folder);
    QStringList stored = db::tableNames(database);
    const auto rank = [&](const QString& name) {
        const qsizetype at = order.indexOf(name);
        return std::make_pair(at < 0 ? order.size() : at, name);
    };
    std::sort(stored.begin(), stored.end(), [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    QString out;
    for (const QString& name : stored) out += dumpTable(db::readTableDef(database, name));
    return out;
}

class TableDefinitions : public CompanyFolderFixture {};

}  // namespace

// A widened field, a changed default, an index or a table added or lost: any
// change to what a new company or program folder holds shows in this one
// comparison, line by line.
TEST_F(TableDefinitions, AsCreatedMatchTheGoldenDump)
{
    createAll();
    const QString program = temp_.sub(QStringLiteral("program"));
    CreateProgramFolderTables(program);
    const QString dump =
        QStringLiteral("# Every table of a new company folder and of a new program folder, read back from the\n"
                       "# folders: fields with type, size, default and upper case, indexes, encryption.\n"
                       "# Rewritten by: cd build && LEDGRO_UPDATE_GOLDEN=1 ctest -R TableDefinitions\n"
                       "\n# company folder\n") +
        dumpFolder(folder_) + QStringLiteral("\n# program folder\n") + dumpFolder(program);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/database/tabledefs.golden"), dump));
}

TEST(CompanyTableDefs, EveryDefinitionIsValidAndFoundByName)
{
    QSet<QString> names;
    for (const db::TableDef& def : CompanyTableDefs() + ReferenceTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_NO_THROW(db::validateTableDef(def));
        // Company and reference tables share a folder: one name, one table.
        EXPECT_FALSE(names.contains(def.name));
        names.insert(def.name);
    }
    for (const db::TableDef& def : CompanyTableDefs()) {
        EXPECT_EQ(FindCompanyTableDef(def.name.toUpper()), FindCompanyTableDef(def.name)) << def.name.toStdString();
        ASSERT_NE(FindCompanyTableDef(def.name), nullptr);
        EXPECT_EQ(FindCompanyTableDef(def.name)->name, def.name);
    }
    EXPECT_EQ(FindCompanyTableDef(QStringLiteral("nosuch")), nullptr);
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
            // Only the document headers' number index ignores case.
            EXPECT_EQ(i.caseInsensitive, i.name == QLatin1String("invnocase"));
            EXPECT_EQ(i.descending, def.name == QLatin1String("gstsub") && i.name == QLatin1String("taxdate2"));
        }
        EXPECT_EQ(hasRecordIndex, !noRecordIndex.contains(def.name));
    }
}

// Tables written from one layout keep the same fields in the same order, so
// that a field widened or added in one reaches its twins.
TEST(CompanyTableDefs, SharedLayoutsStayShared)
{
    auto names = [](const char* table) {
        QStringList l;
        for (const auto& f : FindCompanyTableDef(QString::fromLatin1(table))->fields) l << f.name;
        return l;
    };
    // apdata: the fields of ardata in the same order, less seven of them
    QStringList ar = names("ardata");
    for (const char* n : {"cwrecord", "arpstmtbydays", "arpreminder", "arpinvoice", "arpodinv", "arpocinv", "arpagebydays"}) {
        EXPECT_TRUE(ar.removeOne(QString::fromLatin1(n))) << n;
    }
    EXPECT_EQ(names("apdata"), ar);
    const QList<QPair<const char*, const char*>> twins = {
        {"arledger", "apledger"}, {"receipt", "payment"}, {"receipt2", "payment2"}, {"arcn", "quote"},
        {"ardn", "quote"},        {"apcn2", "apdn2"},     {"apdninv", "arcninv"},   {"csncret", "csncrct"},
        {"csnsale", "csncsal"},   {"csnretn", "csnsale"},
    };
    for (const auto& [a, b] : twins) EXPECT_EQ(names(a), names(b)) << a << " and " << b;
    // glaccomp: glac without informat and the two report columns
    QStringList gl = names("glac");
    for (const char* n : {"informat", "bsplcol1", "bsplcol2"}) EXPECT_TRUE(gl.removeOne(QString::fromLatin1(n))) << n;
    EXPECT_EQ(names("glaccomp"), gl);
}

// Every document counter of the preferences starts at 1 and every number is
// padded to five digits.
TEST(CompanyTableDefs, PreferenceCountersStartAtOneAndPadToFive)
{
    const db::TableDef* p = FindCompanyTableDef("prefer");
    ASSERT_NE(p, nullptr);
    int counters = 0;
    int pads = 0;
    for (const auto& f : p->fields) {
        if (f.name.endsWith(QLatin1String("lpad"))) {
            EXPECT_EQ(f.defaultValue, QStringLiteral("5")) << f.name.toStdString();
            ++pads;
        }
        if ((f.name.startsWith(QLatin1String("next")) && f.name.endsWith(QLatin1String("no"))) ||
            f.name == QLatin1String("ordnextno")) {
            EXPECT_EQ(f.defaultValue, QStringLiteral("1")) << f.name.toStdString();
            ++counters;
        }
    }
    EXPECT_GT(counters, 0);
    EXPECT_GT(pads, 0);
}
