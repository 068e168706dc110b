// The structure upgrade: an older folder gains every column with its default
// and every index; a second run changes nothing; a fresh folder is left as it
// was made; columns are never narrowed; the program folder is upgraded too.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "core/dtaqry3.h"
#include "database/companytabledefs.h"
#include "database/referencetables.h"
#include "core/utils.h"
#include "platform/db/schema.h"

#include <QFile>
#include <QSet>

namespace {

QString describe(const db::FieldDef& f, bool withDefault = true)
{
    return f.name.toLower() + QLatin1Char(' ') + db::fieldTypeName(f.type) + QLatin1Char('(') + QString::number(f.size) +
           QLatin1Char(')') +
           (withDefault ? QStringLiteral(" default ") + (f.hasDefault() ? f.defaultValue : QStringLiteral("<none>"))
                        : QString());
}

QString describe(const db::IndexDef& i)
{
    return i.name.toLower() + QLatin1Char('(') + i.fields.join(QLatin1Char(',')).toLower() + QLatin1Char(')') +
           (i.primary ? QStringLiteral(" primary") : QString()) + (i.caseInsensitive ? QStringLiteral(" nocase") : QString());
}

// Every field and index of every table of the folder, as text.
// Without defaults: columns an older folder gains take the defaults the
// upgrade gives them, which may differ from a new table's.
QMap<QString, QStringList> layoutOf(db::Database& conn, bool withDefaults = true,
                                    const QSet<QString>& leaveOut = {})
{
    QMap<QString, QStringList> all;
    for (const QString& t : db::tableNames(conn)) {
        const db::TableDef def = db::readTableDef(conn, t);
        QStringList items;
        for (const db::FieldDef& f : def.fields) items << describe(f, withDefaults);
        for (const db::IndexDef& i : def.indexes) {
            if (!leaveOut.contains(t.toLower() + QLatin1Char('.') + i.name.toLower())) items << describe(i);
        }
        all.insert(t.toLower(), items);
    }
    return all;
}

QStringList differences(const QMap<QString, QStringList>& before, const QMap<QString, QStringList>& after)
{
    QStringList diff;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QStringList old = before.value(it.key());
        for (const QString& item : it.value()) {
            if (!old.contains(item)) diff << it.key() + QStringLiteral(": + ") + item;
        }
        for (const QString& item : old) {
            if (!it.value().contains(item)) diff << it.key() + QStringLiteral(": - ") + item;
        }
    }
    return diff;
}

class UpgradeTest : public CompanyFixture {
protected:
    QStringList runUpgrade()
    {
        QStringList shown;
        CompanyListStatusHook = [&](const QString& t) { shown << t; };
        EXPECT_TRUE(CheckTableIntegrity(false, false, true));
        CompanyListStatusHook = nullptr;
        return shown;
    }
};

}  // namespace

// A folder made by this version is made at the upgraded layout already: the
// upgrade finds nothing to change in it, neither in the company folder nor
// in the program folder (no column added, no table rebuilt, no index made),
// and the columns it alone adds to older folders are there from the start.
TEST_F(UpgradeTest, AFreshFolderIsAlreadyAtTheUpgradedLayout)
{
    db::Database prg(QString(), ProgramDir);
    const auto schemaVersions = [&] {
        QStringList v;
        for (db::Database* d : {&conn(), &prg}) {
            for (const char* schema : {"main", "sec"})
                v << db::runSql(*d, QStringLiteral("pragma %1.schema_version").arg(QLatin1String(schema)))
                         .rows.first()[0]
                         .toString();
        }
        return v;
    };
    const auto before = layoutOf(conn());
    const auto programBefore = layoutOf(prg);
    const QStringList versions = schemaVersions();
    for (const char* column :
         {"glac: bsplcol1 BCD(2) default 0.00", "glac: bsplcol2 BCD(2) default 0.00",
          "mdaccess: advonly Boolean(0) default False", "prefer: barcodetype String(10) default EAN13",
          "prefer: showreset Boolean(0) default True"}) {
        const QString table = QString::fromLatin1(column).section(QStringLiteral(": "), 0, 0);
        EXPECT_TRUE(before.value(table).contains(QString::fromLatin1(column).section(QStringLiteral(": "), 1)))
            << column;
    }
    runUpgrade();
    EXPECT_EQ(schemaVersions(), versions);
    QStringList diff = differences(before, layoutOf(conn())) + differences(programBefore, layoutOf(prg));
    EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
}

namespace {

// The folder of an older version: every table without the columns the
// upgrade adds and without the indexes it creates, the module catalogue
// keyed on RecordID. Returns the indexes ("table.index") left out only
// because their columns are missing.
QSet<QString> createOlderFolder(const QString& folder)
{
    QSet<QString> leftOut;
    QMap<QString, QSet<QString>> added;
    QMap<QString, QSet<QString>> indexed;
    for (const UpgradeGroup& g : StructureUpgradeGroups()) {
        for (const UpgradeStatement& s : g.statements) {
            for (const UpgradeClause& c : s.clauses) {
                if (c.op == UpgradeClause::Add) added[s.table].insert(c.column.toLower());
            }
            for (const UpgradeIndex& i : s.indexes) indexed[s.table].insert(i.name.toLower());
        }
    }
    db::Database older(QString(), folder);
    QVector<db::TableDef> defs = CompanyTableDefs();
    defs << ReferenceTableDefs();
    for (db::TableDef def : defs) {
        if (db::tableExists(older, def.name)) continue;
        QVector<db::FieldDef> fields;
        for (const db::FieldDef& f : def.fields) {
            if (!added.value(def.name).contains(f.name.toLower())) fields << f;
        }
        def.fields = fields;
        QVector<db::IndexDef> indexes;
        for (db::IndexDef i : def.indexes) {
            if (def.name == QLatin1String("mdaccess") && i.primary) i.fields = QStringList{QStringLiteral("RecordID")};
            if (!i.primary && indexed.value(def.name).contains(i.name.toLower())) continue;
            bool ok = true;
            for (const QString& f : i.fields) {
                if (f.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) != 0 && def.fieldIndex(f) < 0) ok = false;
            }
            if (ok) {
                indexes << i;
            } else {
                leftOut.insert(def.name + QLatin1Char('.') + i.name.toLower());
            }
        }
        def.indexes = indexes;
        db::createTable(older, def);
    }
    return leftOut;
}

}  // namespace

TEST_F(UpgradeTest, AnOlderFolderGainsEveryColumnWithItsDefaultAndEveryIndex)
{
    // What this version's folders hold once upgraded.
    runUpgrade();
    const QString old = temp_.sub(QStringLiteral("old"));
    const QSet<QString> leftOut = createOlderFolder(old);
    const auto current = layoutOf(conn(), false, leftOut);
    dtaTemp->SetCompanyFolder(old);
    sql("insert into ardata (arpcode, arpname) values ('OLD1', 'Old Debtor')");
    sql("insert into gltype (typeno, srcdoc) values ('1', 'RT')");
    sql("insert into glac (glcode, glname) values ('1000', 'Cash')");
    sql("insert into prefer (coname) values ('Old Company')");
    sql("insert into arledger (arprecno, invref) values (1, 'IV1')");
    ASSERT_NE(layoutOf(conn(), false, leftOut), current);
    // The GL transaction manager pages a batch in date order over its own
    // index, which an existing company lacks until the upgrade.
    const QString batchDates = QStringLiteral("batchdate(batchrecno,trandate)");
    ASSERT_FALSE(layoutOf(conn()).value("gltran").contains(batchDates));

    const QStringList shown = runUpgrade();
    EXPECT_EQ(shown.first(), QStringLiteral("Checking Table Structure for PREFER.DAT ...."));
    EXPECT_TRUE(shown.contains(QStringLiteral("Updating index structures for ARLEDGER.DAT...")));
    const QStringList diff = differences(current, layoutOf(conn(), false, leftOut));
    EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
    const auto upgraded = layoutOf(conn());
    EXPECT_TRUE(upgraded.value("gltran").contains(batchDates));

    // Every column added has the upgrade's default.
    for (const UpgradeGroup& g : StructureUpgradeGroups()) {
        for (const UpgradeStatement& s : g.statements) {
            const db::TableDef def = db::readTableDef(conn(), s.table);
            for (const UpgradeClause& c : s.clauses) {
                if (c.op != UpgradeClause::Add) continue;
                const db::FieldDef* f = def.findField(c.column);
                ASSERT_NE(f, nullptr) << s.table.toStdString() << "." << c.column.toStdString();
                QString wanted = c.defaultValue;
                if (wanted.startsWith(QLatin1Char('\''))) wanted = wanted.mid(1, wanted.size() - 2);
                EXPECT_EQ(f->hasDefault() ? f->defaultValue : QString(), wanted)
                    << s.table.toStdString() << "." << c.column.toStdString();
            }
        }
    }

    // The rows there before read the new columns' defaults.
    EXPECT_EQ(scalar("select arpcurrency from ardata where arpcode='OLD1'").toString(), QStringLiteral("MYR"));
    EXPECT_EQ(scalar("select arpagebydays from ardata where arpcode='OLD1'").toInt(), 1);
    EXPECT_EQ(scalar("select shortcode from gltype").toString(), QStringLiteral("NA"));
    EXPECT_EQ(scalar("select bsplcol1 from glac").toDouble(), 0.0);
    EXPECT_EQ(scalar("select informat from glac").toInt(), 1);
    EXPECT_EQ(scalar("select barcodetype from prefer").toString(), QStringLiteral("EAN13"));
    EXPECT_EQ(scalar("select showreset from prefer").toInt(), 1);
    EXPECT_EQ(scalar("select gafversion from prefer").toString(), QStringLiteral("GAFv2.0"));
    EXPECT_EQ(scalar("select batchno from arledger").toInt(), -1);
    EXPECT_EQ(scalar("select invref from arledger").toString(), QStringLiteral("IV1"));

    // The preferences and the catalogue stay encrypted.
    EXPECT_EQ(db::schemaOf(db::Database::named(QStringLiteral("MyData")), QStringLiteral("prefer")), QStringLiteral("sec"));
    EXPECT_EQ(db::schemaOf(db::Database::named(QStringLiteral("MyData")), QStringLiteral("mdaccess")), QStringLiteral("sec"));

    // A second run changes nothing.
    const QStringList again = runUpgrade();
    EXPECT_FALSE(again.contains(QStringLiteral("Updating index structures for ARLEDGER.DAT...")));
    EXPECT_EQ(layoutOf(conn()), upgraded);
    EXPECT_EQ(scalar("select arpname from ardata where arpcode='OLD1'").toString(), QStringLiteral("Old Debtor"));
}

// A redefinition never cuts a column the folder holds wider: the program
// folder's company names stay 200 characters long.
TEST_F(UpgradeTest, AColumnIsNeverNarrowed)
{
    const QString name = QString(150, QLatin1Char('N'));
    db::Database prg(QString(), ProgramDir);
    db::runSql(prg, QStringLiteral("insert into conames (coname) values (:c)"), {{QStringLiteral("c"), name}});
    runUpgrade();
    EXPECT_EQ(db::readTableDef(prg, QStringLiteral("conames")).findField(QStringLiteral("coname"))->size, 200);
    EXPECT_EQ(db::runSql(prg, QStringLiteral("select coname from conames")).rows.first().value(0).toString(), name);
}

// Fields an older folder holds narrower than the program writes are widened,
// the rows kept.
TEST_F(UpgradeTest, NarrowerFieldsOfAnOlderFolderAreWidened)
{
    sql("alter table userlog redefine action varchar(10)");
    sql("alter table stokmove redefine trantype varchar(10)");
    sql("insert into userlog (action) values ('LOGIN')");
    sql("insert into stokmove (trantype) values ('STADJ')");
    ASSERT_EQ(db::readTableDef(conn(), QStringLiteral("userlog")).findField(QStringLiteral("action"))->size, 10);
    runUpgrade();
    EXPECT_EQ(db::readTableDef(conn(), QStringLiteral("userlog")).findField(QStringLiteral("action"))->size, 20);
    EXPECT_EQ(db::readTableDef(conn(), QStringLiteral("stokmove")).findField(QStringLiteral("trantype"))->size, 12);
    EXPECT_EQ(scalar("select action from userlog").toString(), QStringLiteral("LOGIN"));
    EXPECT_EQ(scalar("select trantype from stokmove").toString(), QStringLiteral("STADJ"));
    sql("insert into userlog (action) values ('CLEAR CLAIMS')");
    EXPECT_EQ(scalar("select count(*) from userlog where action='CLEAR CLAIMS'").toInt(), 1);
}

// A user-log module of an older folder is widened to take a window's whole
// caption, and the rows it held keep their text.
TEST_F(UpgradeTest, TheUserLogModuleOfAnOlderFolderIsWidened)
{
    sql("alter table userlog redefine module varchar(30)");
    sql("insert into userlog (module, action) values ('Manage Opening Stock', 'OBSTOCK')");
    runUpgrade();
    EXPECT_EQ(db::readTableDef(conn(), QStringLiteral("userlog")).findField(QStringLiteral("module"))->size, 80);
    EXPECT_EQ(scalar("select module from userlog").toString(), QStringLiteral("Manage Opening Stock"));
    const QString caption = QStringLiteral("Manage General Ledger, Debtors' and Creditors' Opening Balances");
    sql("insert into userlog (module, action) values (:m, 'UPDATE')", {{"m", caption}});
    EXPECT_EQ(scalar("select module from userlog where action='UPDATE'").toString(), caption);
}

// Passwords an earlier program stored as typed (in a column ten characters
// wide) are stored hashed, trimmed as the login compares them, in a column
// widened to take the hash; a second run leaves the hashes alone.
TEST_F(UpgradeTest, PasswordsStoredAsTypedAreHashed)
{
    sql("delete from mnpsmain");
    sql("alter table mnpsmain redefine password varchar(10)");
    sql("insert into mnpsmain (name, password) values ('ann', ' Secret '), ('bob', '')");
    runUpgrade();
    EXPECT_EQ(db::readTableDef(conn(), QStringLiteral("mnpsmain")).findField(QStringLiteral("password"))->size, 255);
    const auto stored = [this](const char* name) {
        return scalar("select password from mnpsmain where name=:n", {{"n", name}}).toString();
    };
    const QString ann = stored("ann");
    const QString bob = stored("bob");
    EXPECT_TRUE(CheckUserPassword("Secret", ann)) << ann.toStdString();
    EXPECT_TRUE(CheckUserPassword("", bob)) << bob.toStdString();
    runUpgrade();
    EXPECT_EQ(stored("ann"), ann);
    EXPECT_EQ(stored("bob"), bob);
}

// The asset transaction types: a folder without them gets the six the asset
// ledger gives meaning to; one that has some keeps its rows as they are (a
// name of its own, a type of its own) and gets only those it lacks; a second
// run adds nothing.
TEST_F(UpgradeTest, TheAssetTransactionTypesAFolderLacksAreAdded)
{
    const auto types = [this] {
        QStringList out;
        for (const auto& row : db::runSql(conn(), QStringLiteral("select code, name from atrntype order by record")).rows)
            out << row[0].toString() + QLatin1Char('=') + row[1].toString();
        return out;
    };
    runUpgrade();
    EXPECT_EQ(types(), QStringList({"DEPN=Depreciation/amortisation", "NEW=Purchase of a new asset",
                                    "ADD=Addition to cost", "REVALUE=Revaluation", "SALE=Disposal by sale",
                                    "SCRAP=Scrapped (written off)"}));

    sql("delete from atrntype");
    sql("insert into atrntype (code, name) values ('sale', 'Sold to a buyer')");
    sql("insert into atrntype (code, name) values ('LEASE', 'Leased out')");
    runUpgrade();
    runUpgrade();
    EXPECT_EQ(types(), QStringList({"sale=Sold to a buyer", "LEASE=Leased out", "DEPN=Depreciation/amortisation",
                                    "NEW=Purchase of a new asset", "ADD=Addition to cost", "REVALUE=Revaluation",
                                    "SCRAP=Scrapped (written off)"}));
}

// A program folder of an older version gets its company list's columns, so
// that the company list opens.
TEST_F(UpgradeTest, TheProgramFolderIsUpgradedToo)
{
    db::Database prg(QString(), ProgramDir);
    db::runSql(prg, QStringLiteral("alter table colist drop conamex"));
    EXPECT_FALSE(OpenQueries(QStringLiteral("colist"), true));
    runUpgrade();
    EXPECT_TRUE(db::readTableDef(prg, QStringLiteral("colist")).findField(QStringLiteral("conamex")));
    EXPECT_TRUE(db::readTableDef(prg, QStringLiteral("mdaccess")).findField(QStringLiteral("advonly")));
    EXPECT_TRUE(OpenQueries(QStringLiteral("colist"), true));
    EXPECT_TRUE(dtaQry3->qryColist.active());
}

// The upgrade runs when the folder's marker names another version, or when
// it is forced; a marker of this version with blanks around it counts as
// equal.
TEST_F(UpgradeTest, TheMarkerDecidesUnlessForced)
{
    ProgramVersion = QStringLiteral("2023.1.03");
    struct Case {
        const char* marker;  // nullptr: no file
        bool force;
        bool runs;
    };
    for (const Case& c : {Case{nullptr, false, true}, Case{"2023.1.02", false, true}, Case{" 2023.1.03  ", false, false},
                          Case{"2023.1.03", true, true}}) {
        SCOPED_TRACE(c.marker ? c.marker : "none");
        const QString file = DataDir + QStringLiteral("/version.chk");
        QFile::remove(file);
        if (c.marker) SaveLineFile(file, QString::fromLatin1(c.marker));
        QStringList shown;
        SplashHooks.status = [&](const QString& t) { shown << t; };
        EXPECT_TRUE(CheckTableIntegrity(true, false, c.force));
        SplashHooks = {};
        EXPECT_EQ(shown.contains(QStringLiteral("Checking Table Structure for PREFER.DAT ....")), c.runs);
        EXPECT_EQ(shown.first(), QStringLiteral("Checking Table Integrity ...."));
        EXPECT_TRUE(shown.contains(QStringLiteral("Checking Table Integrity for ARDATA.DAT ...")));
    }
}
