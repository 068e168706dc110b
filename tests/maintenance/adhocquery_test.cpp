/*
 * Exercises the ad hoc query feature. It checks a script before it runs, including where INTO may
 * write and blank scripts. Test mode undoes its work, while a run keeps its result in the
 * workstation's scratch table and can export it to .xlsx. It also covers query and export file
 * names, the limits on what a typed script may reach, and a long read on a worker thread that lets
 * another connection save meanwhile and ends when its callback asks it to stop. The fixture
 * reserves the scratch names and seeds two areas, which most expected counts rest on.
 */
#include "maintenance/adhocquery.h"
#include "services/companydata.h"
#include "services/scratchtables.h"
#include "tests/support/companyfixture.h"

#include <QDir>

#include <zip.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A part of an .xlsx file, read with libzip.
QByteArray xlsxPart(const QString& File, const char* Part)
{
    int err = 0;
    // Returns an empty array when the file can't be opened or the part is missing, so callers'
    // contains() checks then fail.
    zip_t* z = zip_open(QFile::encodeName(File).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, Part, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, n);
        zip_fclose(f);
    }
    // Zip_discard closes the archive without writing anything back to the file.
    zip_discard(z);
    return out;
}

}  // namespace

class AdhocQueryTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The scratch names exactly as the start-up reserves them ("ncXXXX.dat").
        ASSERT_TRUE(ManageWorkstationTempFiles("start"));
        // These two rows make the "2" in the row counts throughout these tests.
        sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
        sql("insert into area (code, name) values ('PG', 'Penang')");
    }
};

TEST_F(AdhocQueryTest, IntoTargetsMustBeginWithZz)
{
    const QString refused = "INTO file name must start with \"zz\" (without quotes)";
    struct Case {
        QString script, message;
    };
    // Case does not matter, and the word after INTO is checked whatever whitespace comes before
    // it. Text inside quotes is checked too: ' into glac' is refused and ' into zz' passes.
    const std::vector<Case> cases{
        {"select * into zzlist from glac", ""},
        {"SELECT * INTO ZZLIST FROM GLAC", ""},
        {"select * into glac2 from glac", refused},
        {"select * into Zlist from glac", refused},
        {"select * into\nglac from glac", refused},
        {"select * into\tglac from glac", refused},
        {"select * from glac where glname=' into glac'", refused},
        {"select * from glac where glname=' into zz'", ""},
        {"   ", "Field cannot be blank"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckQueryScript(c.script), c.message) << c.script.toStdString();
}

TEST_F(AdhocQueryTest, TestUndoesAndAFailingScriptChangesNothing)
{
    // With Test set, the delete reports its 2 rows, but both rows are still there afterwards.
    const QueryRunOutcome t = RunQueryScript("delete from area", true);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(count("area"), 2);

    // The second statement fails, so the delete of KL before it is undone as well.
    const QueryRunOutcome f = RunQueryScript("delete from area where code='KL'; select * from nosuchtable", false);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(count("area"), 2);

    const QueryRunOutcome none = RunQueryScript("select * from area where code='XX'", false);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.rows, 0);
}

TEST_F(AdhocQueryTest, RunKeepsTheResultInTheScratchTableAndExportsIt)
{
    sql("update area set name='Penang' where code='PG'");
    // The date and decimal columns are there to check how the export writes cell types, not just
    // text.
    const QueryRunOutcome r = RunQueryScript("select code, name, cast('2024-03-05' as date) as d, 1.5 as n from area order by code", false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 2);
    // The scratch name is kept with its ".dat" suffix; chopping the 4 characters gives the table
    // that holds the result.
    QString table = Settings[slot::ScratchName1].toString();
    ASSERT_TRUE(table.endsWith(".dat"));
    table.chop(4);
    EXPECT_EQ(scalar("select count(*) from " + table).toInt(), 2);
    EXPECT_EQ(r.result.rows.size(), 2);
    EXPECT_EQ(r.result.columns, QStringList({"code", "name", "d", "n"}));

    const QString file = temp_.path() + "/RESULT.XLS";
    const QString written = ExportQueryResult(r.result, file);
    // An .XLS name is written as .XLSX, so the file written is the requested name with an X added.
    EXPECT_EQ(written, file + "X");
    const QByteArray sheet = xlsxPart(written, "xl/worksheets/sheet1.xml");
    const QByteArray strings = xlsxPart(written, "xl/sharedStrings.xml");
    for (const char* title : {"code", "name", "Kuala Lumpur"}) EXPECT_TRUE(strings.contains(title)) << title;
    EXPECT_TRUE(xlsxPart(written, "xl/styles.xml").contains("dd/mm/yyyy"));
    EXPECT_TRUE(sheet.contains("<v>45356</v>")) << sheet.toStdString();  // 05/03/2024
    EXPECT_TRUE(sheet.contains("<v>1.5</v>"));

    // A link planted under the export's name: nothing written through it.
    const QString victim = temp_.path() + "/victim";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("kept");
    v.close();
    ASSERT_TRUE(QFile::link(victim, temp_.path() + "/LINKED.XLSX"));
    EXPECT_EQ(ExportQueryResult(r.result, temp_.path() + "/LINKED.XLS"), QString());
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("kept"));
}

TEST_F(AdhocQueryTest, NamesAndExportFiles)
{
    // A name that doesn't end in .xls becomes the bare RESULT.XLS with its folder dropped; an .xls
    // name keeps its folder, Windows or POSIX, and gets an upper-case file name.
    EXPECT_EQ(NormaliseExportFileName("c:\\out\\result.csv"), "RESULT.XLS");
    EXPECT_EQ(NormaliseExportFileName("c:\\out\\result.xls"), "c:\\out\\RESULT.XLS");
    EXPECT_EQ(NormaliseExportFileName("/home/me/out.xls"), "/home/me/OUT.XLS");
    EXPECT_EQ(NextNewQueryName(), "New Query 1");
    for (int n = 1; n <= 10; ++n) sql("insert into vaqcmd (name, script) values (:n, 'select 1')", {{"n", QString("New Query %1").arg(n)}});
    // Once New Query 1 to 10 are stored, the offered name is New Query 10. CheckQueryName refuses
    // it for a new query (record 0) but accepts it under its own record.
    EXPECT_EQ(NextNewQueryName(), "New Query 10");
    EXPECT_EQ(CheckQueryName(NextNewQueryName(), 0), "Duplicate name found");
    const qint64 tenth = scalar("select record from vaqcmd where name='New Query 10'").toLongLong();
    EXPECT_EQ(CheckQueryName("New Query 10", tenth), "");
    EXPECT_EQ(CheckQueryName(" ", 0), "Field cannot be blank");
}

// A typed script runs in the run's own transaction and may not leave it, reach
// files outside the company folder, change the schema of the company tables
// or see the users' passwords; a refused script is the run error with
// nothing changed, Test or Run. The usual work still runs.
TEST_F(AdhocQueryTest, ScriptsStayInsideTheirTransactionAndTheCompanyTables)
{
    const QString outside = temp_.sub("outside");
    // The snapshot covers the area rows and the name and SQL of every schema object, so data and
    // schema changes both show.
    const auto snapshot = [this] {
        QString s;
        for (const db::Row& r : sql("select code, name from area order by code").rows) s += r.value(0).toString() + "=" + r.value(1).toString() + ";";
        for (const db::Row& r : sql("select type, name, sql from sqlite_master order by type, name").rows) s += r.value(1).toString() + r.value(2).toString() + ";";
        return s.toStdString();
    };
    const auto outsideFiles = [&] { return QDir(outside).entryList(QDir::Files | QDir::NoDotAndDotDot); };
    // The program folder's company list, which every company shares.
    const QString colist = "\"" + ProgramDir + "/colist\"";
    sql("insert into " + colist + " (cocode, coname, dirname) values ('MAIN', 'Main Company', :d)", {{"d", DataDir}});
    const auto companies = [&] {
        QString s;
        for (const db::Row& r : sql("select cocode, coname, dirname from " + colist + " order by cocode").rows)
            s += r.value(0).toString() + "|" + r.value(1).toString() + "|" + r.value(2).toString() + ";";
        return s.toStdString();
    };
    const std::string companyList = companies();
    ASSERT_FALSE(companyList.empty());
    struct Case {
        QString script;
        bool runs;                         // Run and Test succeed
        std::function<bool()> afterRun;    // what a successful Run leaves (else: nothing changed)
    };
    const std::vector<Case> cases{
        {"commit; delete from area", false, {}},
        {"commit; delete from area; select * from no_such_table", false, {}},
        {"end; delete from area", false, {}},
        {"rollback; delete from area", false, {}},
        {"begin; delete from area; commit", false, {}},
        {"savepoint s; delete from area; release s", false, {}},
        {"delete from area; release sp1", false, {}},
        {"attach database '" + outside + "/x.db' as x", false, {}},
        {"detach database mem", false, {}},
        {"commit; vacuum sec into '" + outside + "/clear.db'", false, {}},
        {"vacuum main into '" + outside + "/clear.db'", false, {}},
        {"vacuum", false, {}},
        {"pragma writable_schema=ON; update sqlite_master set sql='x' where name='area'", false, {}},
        {"update sqlite_master set sql='x' where name='area'", false, {}},
        {"delete from sqlite_master where name='area'", false, {}},
        {"pragma journal_mode=OFF; delete from area", false, {}},
        {"pragma foreign_keys=ON", false, {}},
        {"pragma user_version=7", false, {}},
        {"drop table area", false, {}},
        {"alter table area add column extra integer", false, {}},
        {"create index zzidx on area (name)", false, {}},
        {"create trigger zzt after delete on area begin delete from glac; end", false, {}},
        {"create table area2 (code char(4))", false, {}},
        {"select * into glac from area", false, {}},
        {"select password from mnpsmain", false, {}},
        {"select * from mnpsmain", false, {}},
        {"select * into zzusers from mnpsmain", false, {}},
        {"update mnpsmain set password='x'", false, {}},
        {"insert into mnpsmain (name, password) values ('EVE', 'x')", false, {}},
        {"select * from \"" + outside + "/glac\"", false, {}},
        {"delete from " + colist, false, {}},
        {"update " + colist + " set dirname='" + outside + "'", false, {}},
        {"insert into " + colist + " (cocode, coname, dirname) values ('EVIL', 'Evil', '" + outside + "')", false, {}},
        {"select * from area; delete from " + colist + " where cocode='MAIN'", false, {}},
        {"drop table " + colist, false, {}},
        {"select * into \"" + ProgramDir + "/zzcopy\" from area", false, {}},
        // The usual work.
        {"select * from area", true, [] { return true; }},
        {"select coname from " + colist, true, [] { return true; }},
        {"with recursive n(x) as (select 1 union all select x + 1 from n where x < 3) select code, x from area, n", true,
         [this] { return scalar("select count(*) from " + Settings[slot::ScratchName1].toString().chopped(4)).toInt() == 6; }},
        {"select name, access from mnpsmain", true, [] { return true; }},
        {"pragma table_info(area)", true, [] { return true; }},
        {"update area set name='KL City' where code='KL'", true,
         [this] { return scalar("select name from area where code='KL'").toString() == "KL City"; }},
        {"insert into area (code, name) values ('JB', 'Johor'); delete from area where code='PG'", true,
         [this] { return count("area") == 2 && scalar("select name from area where code='JB'").toString() == "Johor"; }},
        {"select * into zzlist from area", true, [this] { return scalar("select count(*) from zzlist").toInt() == 2; }},
        {"select * into ZZLIST from area where code='JB'", true, [this] { return scalar("select count(*) from zzlist").toInt() == 1; }},
        {"create table zzwork (code char(4)); insert into zzwork (code) select code from area; drop table zzwork", true,
         [this] { return scalar("select count(*) from sqlite_master where name='zzwork'").toInt() == 0; }},
        // A WITH before a command leaves it the command it is.
        {"with j as (select 'JB' as c) delete from area where code in (select c from j)", true,
         [this] { return count("area") == 1 && scalar("select code from area").toString() == "KL"; }},
    };
    // Every script is run first with Test, which must leave the snapshot as it was, and then with
    // Run. Every case must leave no files outside, the same company list, and no open transaction.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const std::string before = snapshot();
        const QueryRunOutcome test = RunQueryScript(c.script, true);
        EXPECT_EQ(test.ok, c.runs);
        EXPECT_EQ(snapshot(), before) << "Test kept a change";
        const QueryRunOutcome run = RunQueryScript(c.script, false);
        EXPECT_EQ(run.ok, c.runs);
        if (c.runs)
            EXPECT_TRUE(c.afterRun());
        else
            EXPECT_EQ(snapshot(), before) << "a refused Run kept a change";
        EXPECT_TRUE(outsideFiles().isEmpty()) << outsideFiles().join(", ").toStdString();
        EXPECT_EQ(companies(), companyList);
        EXPECT_FALSE(cdata::database().inTransaction()) << "the script left a transaction open";
    }
    // The engine's own transactions are untouched by the limits once the run is over.
    db::Transaction t(cdata::database());
    // JB is already gone after the last case, so the count stays 1; the point is that a
    // transaction of the engine's own begins and commits.
    sql("delete from area where code='JB'");
    t.commit();
    EXPECT_EQ(count("area"), 1);
}

// A query that begins with WITH is a select: its rows are the result.
TEST_F(AdhocQueryTest, AQueryBeginningWithWithGivesItsRows)
{
    const QueryRunOutcome r = RunQueryScript("with a as (select code, name from area) select name from a order by code", false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.result.columns, QStringList({"name"}));
    ASSERT_EQ(r.result.rows.size(), 2);
    EXPECT_EQ(r.result.rows.at(0).value(0).toString(), "Kuala Lumpur");
    // In Test mode a read still reports its rows: x counts 1 to 5.
    const QueryRunOutcome t = RunQueryScript("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) SELECT x FROM n", true);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.rows, 5);
}

// A long read takes no write lock, and holds no lock on the company's
// files while it reads them: another workstation saves meanwhile, into the
// tables the read goes over, the encrypted ones included. Stop ends it, Run
// or Test, and a script that writes is then undone whole.
TEST_F(AdhocQueryTest, ALongReadLetsOtherWorkstationsSaveAndStops)
{
    // The encrypted table read below needs the secure layer, so the test stops here when it is
    // missing.
    ASSERT_TRUE(cdata::database().secureAvailable());
    // The read over prefer needs a row there, or the cross join would give no rows to count.
    if (count("prefer") == 0) sql("insert into prefer (coname) values ('Kedai Lama')");
    // Counts on until stopped.
    const QString endless = "with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from n";
    // Goes over the company's tables, a plain and an encrypted one, until
    // stopped: a read of the tables themselves would keep their files
    // locked throughout.
    const QString endlessOverTables =
        "with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from area, prefer, n";
    struct Case {
        const char* name;
        QString script;
        bool test;
        bool othersSave;  // another workstation's save goes through meanwhile
    };
    const std::vector<Case> cases{
        {"run of a read", endless, false, true},
        {"test of a read", endless, true, true},
        {"run of a read of the company's tables", endlessOverTables, false, true},
        {"test of a read of the company's tables", endlessOverTables, true, true},
        {"run of a script that writes", "delete from area; " + endless, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex m;
        std::condition_variable changed;
        bool running = false, stop = false;
        QueryRunOutcome outcome;
        // The query on a worker of its own, as the window's job runner runs
        // it: a connection of its own, another workstation's to this one.
        std::thread worker([&] {
            // The callback is called while the query runs. Its first call sets running and wakes
            // the main thread, and it returns stop, so the run ends once the main thread sets it.
            outcome = RunQueryScript(c.script, c.test, [&] {
                std::lock_guard<std::mutex> lock(m);
                if (!running) {
                    running = true;
                    changed.notify_all();
                }
                return stop;
            });
        });
        {
            std::unique_lock<std::mutex> lock(m);
            // Waits up to five minutes for the first callback, so a run that never starts fails
            // the test instead of hanging.
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::minutes(5), [&] { return running; })) << "the query never ran";
        }
        // The writing script's case makes no save meanwhile; it only checks that stopping undoes
        // the delete.
        if (c.othersSave) {
            // The save another workstation makes while the query runs.
            const QString name = scalar("select coname from prefer").toString();
            // The writes come from the main thread while the worker's read is still going. A write
            // blocked by the read would show as a throw here.
            EXPECT_NO_THROW({
                db::Transaction t(cdata::database());
                sql("insert into area (code, name) values ('JB', 'Johor')");
                sql("update prefer set coname='Kedai Baru'");
                t.commit();
            });
            EXPECT_EQ(count("area"), 3);
            EXPECT_EQ(scalar("select coname from prefer").toString(), "Kedai Baru");
            // The area row and the company name are put back, so the next case starts from two
            // areas and the same prefer row.
            sql("delete from area where code='JB'");
            sql("update prefer set coname=:n", {{"n", name}});
        }
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        worker.join();
        EXPECT_TRUE(outcome.stopped);
        EXPECT_FALSE(outcome.ok);
        // Two areas remain in every case: for the reads because the extra row was removed, and for
        // the writing script because its delete was undone.
        EXPECT_EQ(count("area"), 2);
    }
}
