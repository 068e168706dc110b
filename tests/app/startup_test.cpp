// The program's start-up on a company folder.

#include "tests/app/appfixture.h"

#include "core/utils.h"
#include "database/companytabledefs.h"
#include "platform/db/schema.h"
#include "platform/db/scriptrun.h"
#include "platform/db/sql.h"
#include "services/opentables.h"
#include "tests/support/golden.h"
#include "tests/support/nativesql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// Each row as "a b c", the rows joined by ", "; a null as "null".
QString joinedRows(const db::Result& r)
{
    QStringList rows;
    for (const db::Row& row : r.rows) {
        QStringList values;
        for (const QVariant& v : row) values << (v.isNull() ? QStringLiteral("null") : v.toString());
        rows << values.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(", "));
}

class StartupTest : public AppFixture {
protected:
    QString marker() const { return QDir(company_).filePath(QStringLiteral("version.chk")); }
    QString markerText() const
    {
        QString t;
        LoadLineFile(marker(), t);
        return t;
    }
    StartupUi recording()
    {
        StartupUi ui;
        ui.createMainWindow = [this] { steps_ << QStringLiteral("main window"); };
        ui.showSplash = [this] { steps_ << QStringLiteral("splash"); };
        ui.splashStatus = [this](const QString& t) { steps_ << t; };
        return ui;
    }
    QStringList steps_;
};

TEST_F(StartupTest, ANewFolderIsSetUpAndMarkedAndTheNextStartSkipsIt)
{
    ASSERT_FALSE(QFile::exists(marker()));
    StartupResult r = start({}, recording());
    EXPECT_EQ(r.storedVersion, QStringLiteral("AlwaysCheck"));
    EXPECT_TRUE(r.setUpRan);
    EXPECT_TRUE(r.openResult);
    EXPECT_FALSE(r.terminate);
    EXPECT_EQ(markerText(), QStringLiteral("2023.1.03"));
    // Every table opens, with the default rows written once.
    EXPECT_TRUE(OpenTables(QStringLiteral("all"), true, false));
    OpenTables(QStringLiteral("all"), false, false);
    EXPECT_EQ(scalar("select count(*) from prefer").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from mnpsmain").toInt(), 1);
    EXPECT_GT(scalar("select count(*) from mnmodcod").toInt(), 100);  // merged from the program folder

    EXPECT_EQ(ProgramVersion, QStringLiteral("2023.1.03"));
    EXPECT_EQ(DataDir, QDir::currentPath());
    EXPECT_EQ(Settings[slot::CompanyFolder].toString(), DataDir);
    EXPECT_TRUE(AccessGranted);
    EXPECT_TRUE(StartupDone);
    for (int s = ScratchNameFirstSlot; s < ScratchNameFirstSlot + ScratchNameCount; ++s) {
        EXPECT_TRUE(Settings[s].toString().startsWith(QLatin1String("nc"))) << s;
    }
    EXPECT_EQ(db::Session::tablePassword(), TablePassword);
    EXPECT_TRUE(QFileInfo(r.privateDir).isDir());

    const QStringList expected = {QStringLiteral("main window"),         QStringLiteral("splash"),
                                  QStringLiteral("Creating Queries ..."), QStringLiteral("Creating Temporary Files ..."),
                                  QStringLiteral("Creating Common Data Module ..."),
                                  QStringLiteral("Opening Data Files ..."), QStringLiteral("Opening Report Files ..."),
                                  QStringLiteral("Initialising Data Files...")};
    QStringList seen;
    for (const QString& s : steps_) {
        if (expected.contains(s)) seen << s;
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();

    restart();
    steps_.clear();
    r = start({}, recording());
    EXPECT_EQ(r.storedVersion, QStringLiteral("2023.1.03"));
    EXPECT_FALSE(r.setUpRan);
    EXPECT_FALSE(steps_.contains(QStringLiteral("Opening Data Files ...")));
    EXPECT_TRUE(AccessGranted);
}

// What a first start makes: every table and index of both files of the
// company folder and of the program folder (as SQLite holds them, with their
// columns in order: name, type, not null, default, key), the program's
// catalogue entry of each table, the number of rows and the last automatic
// number of each, and the folders' files. Set against a copy
// checked in, so that a change to how the set-up runs (its transactions, its
// checks) is seen to make the same folder.
TEST_F(StartupTest, ANewFolderIsSetUpWithTheSameTablesRowsAndFiles)
{
    const StartupResult r = start({}, recording());
    ASSERT_TRUE(r.openResult);
    ProgramShutdown();
    QStringList lines;
    for (const auto& [label, folder] : {std::pair{QStringLiteral("company"), company_}, std::pair{QStringLiteral("program"), program_}}) {
        db::Database d(QStringLiteral("StartupFingerprint"), folder);
        for (const QString& schema : {QStringLiteral("main"), QStringLiteral("sec")}) {
            const db::Result objects =
                db::runSql(d, QStringLiteral("select type, name, sql from ") + schema + QStringLiteral(".sqlite_master order by type, name"));
            for (const db::Row& o : objects.rows) {
                const QString type = o[0].toString(), name = o[1].toString();
                QString line = label + QLatin1Char(' ') + schema + QLatin1Char(' ') + type + QLatin1Char(' ') + name + QStringLiteral(": ") +
                               o[2].toString();
                if (type == QLatin1String("table"))
                    line += QStringLiteral(" -- rows ") +
                            db::runSql(d, QStringLiteral("select count(*) from ") + schema + QStringLiteral(".\"") + name + QLatin1Char('"'))
                                .rows.first()[0]
                                .toString();
                // The columns (and an index's columns) in their order, as
                // SQLite reads them from the stored text.
                const QString head =
                    label + QLatin1Char(' ') + schema + QLatin1Char(' ') + type + QLatin1Char(' ') + name;
                if (type == QLatin1String("table")) {
                    lines << head + QStringLiteral(" columns: ") +
                                 joinedRows(testsupport::selectNative(
                                     d,
                                     QStringLiteral("select name, type, \"notnull\", dflt_value, pk, hidden from "
                                                    "pragma_table_xinfo(?, ?) order by cid"),
                                     {name, schema}));
                } else if (type == QLatin1String("index")) {
                    lines << head + QStringLiteral(" columns: ") +
                                 joinedRows(testsupport::selectNative(
                                     d,
                                     QStringLiteral("select cid, name, \"desc\", coll, key from pragma_index_xinfo(?, "
                                                    "?) order by seqno"),
                                     {name, schema}));
                }
                lines << line;
            }
            // The program's own record of each table (fields with type, size
            // and default, indexes, description), which the forms read.
            const db::Result catalog = testsupport::selectNative(
                d, QStringLiteral("select name from ") + schema +
                       QStringLiteral(".sqlite_master where type = 'table' and name = 'ledgro_catalog'"));
            if (catalog.rows.isEmpty()) continue;
            const db::Result entries = testsupport::selectNative(
                d, QStringLiteral("select name, description, locale, major, minor, encrypted, definition from ") +
                       schema + QStringLiteral(".ledgro_catalog order by name"));
            // The last automatic number of each table.
            const db::Result numbers =
                testsupport::selectNative(d, QStringLiteral("select name, seq from ") + schema +
                                                 QStringLiteral(".sqlite_sequence order by name"));
            for (const db::Row& n : numbers.rows) {
                lines << label + QLatin1Char(' ') + schema + QStringLiteral(" last number ") + n[0].toString() +
                             QStringLiteral(": ") + n[1].toString();
            }
            for (const db::Row& e : entries.rows) {
                QStringList values;
                for (int i = 1; i < e.size(); ++i) values << e[i].toString();
                lines << label + QLatin1Char(' ') + schema + QStringLiteral(" catalog ") + e[0].toString() +
                             QStringLiteral(": ") + values.join(QStringLiteral(" | "));
            }
        }
        for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name)) lines << label + QStringLiteral(" file ") + f;
    }
    // The workstation's scratch tables are named at random.
    lines.replaceInStrings(QRegularExpression(QStringLiteral("\\bnc[0-9a-f]{4}\\b")), QStringLiteral("nc<scratch>"));
    lines.sort();
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/app/newfolder.golden"), lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
}

TEST_F(StartupTest, FrInAnyCaseForcesTheSetUpAndWritesTheMarkerAgain)
{
    start();
    restart();
    SaveLineFile(marker(), QStringLiteral("2023.1.03"));
    const StartupResult r = start({QStringLiteral("/FR")});
    EXPECT_TRUE(r.fullSetup);
    EXPECT_TRUE(r.setUpRan);
    EXPECT_EQ(markerText(), QStringLiteral("2023.1.03"));

    restart();
    const StartupResult other = start({QStringLiteral("/fx"), QStringLiteral("fr")});
    EXPECT_FALSE(other.fullSetup);
    EXPECT_FALSE(other.setUpRan);
}

TEST_F(StartupTest, AnotherVersionsMarkerRunsTheSetUp)
{
    start();
    restart();
    SaveLineFile(marker(), QStringLiteral("2022.1.01"));
    const StartupResult r = start({}, recording());
    EXPECT_TRUE(r.setUpRan);
    EXPECT_FALSE(r.fullSetup);
    EXPECT_EQ(markerText(), QStringLiteral("2023.1.03"));
    // Every table was there before this start: each is checked.
    for (const char* t : {"PREFER", "GLAC", "ARDATA", "MDACCESS", "COUNTRY"})
        EXPECT_TRUE(steps_.contains(QStringLiteral("Checking Table Integrity for %1.DAT ...").arg(QLatin1String(t))))
            << t;
}

// The set-up neither checks nor upgrades the tables it has just made; a
// table that was in the folder before (here one of an older version's
// layout) is checked and upgraded as ever.
TEST_F(StartupTest, TheSetUpChecksAndUpgradesOnlyTheTablesThatWereThereBefore)
{
    {
        db::TableDef older = *FindCompanyTableDef(QStringLiteral("ardata"));
        older.fields.removeAt(older.fieldIndex(QStringLiteral("cwrecord")));
        older.indexes.erase(
            std::remove_if(older.indexes.begin(), older.indexes.end(),
                           [](const db::IndexDef& i) { return i.fields.contains(QStringLiteral("cwrecord")); }),
            older.indexes.end());
        db::Database folder(QString(), company_);
        ASSERT_TRUE(db::createTable(folder, older));
    }
    db::Session::closeAll();
    const StartupResult r = start({}, recording());
    ASSERT_TRUE(r.openResult);
    EXPECT_EQ(steps_.filter(QStringLiteral("Checking Table Integrity for ")),
              QStringList({QStringLiteral("Checking Table Integrity for ARDATA.DAT ...")}));
    EXPECT_TRUE(steps_.filter(QStringLiteral("Repairing")).isEmpty());
    EXPECT_TRUE(steps_.contains(QStringLiteral("Checking Table Structure for ARDATA.DAT ....")));
    EXPECT_FALSE(steps_.contains(QStringLiteral("Checking Table Structure for PREFER.DAT ....")));
    const db::TableDef upgraded = db::readTableDef(dtaTemp->dbaData, QStringLiteral("ardata"));
    EXPECT_NE(upgraded.findField(QStringLiteral("cwrecord")), nullptr);
    EXPECT_TRUE(std::any_of(upgraded.indexes.begin(), upgraded.indexes.end(),
                            [](const db::IndexDef& i) { return i.fields == QStringList{QStringLiteral("cwrecord")}; }));
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
}

TEST_F(StartupTest, ARestoreCutShortIsFinishedBeforeTheMarkerIsRead)
{
    start();
    restart();
    // Killed in the middle of its swap: the marker moved aside, the
    // restored one not yet in its place.
    const QString stage = QDir(company_).filePath(QStringLiteral(".restore-stage"));
    ASSERT_TRUE(QDir().mkpath(stage + QStringLiteral("/new")));
    ASSERT_TRUE(QDir().mkpath(stage + QStringLiteral("/old")));
    ASSERT_TRUE(QFile::rename(marker(), stage + QStringLiteral("/old/version.chk")));
    SaveLineFile(stage + QStringLiteral("/new/version.chk"), QStringLiteral("2023.1.03"));
    SaveLineFile(stage + QStringLiteral("/intent"), QStringLiteral("swap 1\nversion.chk\nend"));

    const StartupResult r = start();
    EXPECT_EQ(r.storedVersion, QStringLiteral("2023.1.03"));
    EXPECT_FALSE(r.setUpRan);
    EXPECT_FALSE(QFileInfo::exists(stage));
}

// A copy of the company's tables that a program killed during a read left
// in the private folder goes at the next start; the copy of a program that
// still reads stays.
TEST_F(StartupTest, TheStartRemovesLeftoverReadCopiesAndKeepsLiveOnes)
{
    // The private folder under a temporary folder of the test's own.
    struct TempDirVariable {
        QByteArray saved = qgetenv("TMPDIR");
        bool had = qEnvironmentVariableIsSet("TMPDIR");
        ~TempDirVariable() { had ? qputenv("TMPDIR", saved) : qunsetenv("TMPDIR"); }
    } tempDirVariable;
    qputenv("TMPDIR", QFile::encodeName(temp_.sub(QStringLiteral("tmp"))));
    StartupResult r = start();
    ASSERT_TRUE(r.openResult);
    ASSERT_TRUE(r.privateDir.startsWith(temp_.path())) << r.privateDir.toStdString();

    // A read still running holds its copy; a killed one's copy is its
    // files, their lock held by nobody.
    std::optional<db::ReadSnapshot> live(std::in_place, cdata::database());
    const QString liveCopy = live->database().directory();
    ASSERT_TRUE(liveCopy.startsWith(r.privateDir));
    const QString leftover = QDir(r.privateDir).filePath(QStringLiteral("readcopy-Killed"));
    ASSERT_TRUE(QDir().mkpath(leftover));
    const QStringList files = QDir(liveCopy).entryList(QDir::Files);
    ASSERT_TRUE(files.contains(QStringLiteral("tables.dat"))) << files.join(' ').toStdString();
    for (const QString& f : files) ASSERT_TRUE(QFile::copy(QDir(liveCopy).filePath(f), QDir(leftover).filePath(f))) << f.toStdString();

    restart();
    r = start();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(QDir(liveCopy).entryList(QDir::Files).join(' ').toStdString(), files.join(' ').toStdString());
    EXPECT_GT(db::runSql(live->database(), QStringLiteral("select count(*) from mnpsmain")).rows.value(0).value(0).toInt(), 0);
    live.reset();
    EXPECT_FALSE(QFileInfo::exists(liveCopy));
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
}

TEST_F(StartupTest, TheCompanyNameComesFromThePreferences)
{
    start();
    exec("update prefer set coname=:c", {{"c", "Acme && Sons Sdn Bhd"}});
    restart();
    start();
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("Acme && Sons Sdn Bhd"));
}

}  // namespace
