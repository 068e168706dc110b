// The job runner: hand-overs in order, one transaction per job (commit,
// rollback on any exception, the lock at the start), the window's runner on
// its worker thread.

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/sqlfunctions.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <stdexcept>

namespace {

// Each test gets a temporary folder holding a database named "JobData" with one table, jobrows,
// seeded with a single 1.00 row, plus a scripted prompter that records message boxes instead of
// showing them.
class JobRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called here and in TearDown so that no test starts or ends with sessions left open by
        // another.
        db::Session::closeAll();
        db::registerDialect();
        // The AutoInc record field keeps rows in insertion order, which amounts() sorts by; the
        // seeded 1.00 row is the baseline every rollback check returns to.
        db::TableDef def;
        def.name = "jobrows";
        def.fields << db::field("record", "AutoInc") << db::field("amount", "BCD(2)");
        def.indexes << db::primaryIndex("RecordID");
        db::createTable(database, def);
        db::insertRow(database, "jobrows", {{"amount", 1.0}});
        // The runner is pointed at the same database the jobs reach through
        // Database::named("JobData"), so its transaction covers their writes.
        options.databaseName = "JobData";
    }
    void TearDown() override { db::Session::closeAll(); }

    // Formats each amount with two decimals in insertion order, so 2.0 reads "2.00" and results
    // compare as fixed strings.
    QStringList amounts()
    {
        QStringList out;
        for (const auto& r : db::runSql(database, "select amount from jobrows order by record").rows) {
            out << QString::number(r[0].toDouble(), 'f', 2);
        }
        return out;
    }

    // A job that writes two rows and reports as a rebuild does; with Fail it
    // throws after the first row.
    ui::JobFunction job(bool fail)
    {
        // Fail is captured by value because the returned function is run after job() has returned.
        return [fail](ui::JobReport& r) {
            r.status("Preparing...");
            r.busy(true);
            r.log("Removing Posted Data...");
            // The job reaches the database by name because the lambda captures only fail, not the
            // fixture.
            db::runSql(db::Database::named("JobData"), "insert into jobrows (amount) values (2.00)");
            r.gauge(ui::GaugeCommand::Max, 2);
            r.gauge(ui::GaugeCommand::Progress, 1);
            r.done();
            r.log("Rebuilding...");
            // With Fail the 2.00 row is already written when this throws and the 3.00 row never
            // is, so a rollback must undo a write made inside the job.
            if (fail) throw std::runtime_error("Disk full");
            db::runSql(db::Database::named("JobData"), "insert into jobrows (amount) values (3.00)");
            r.gauge(ui::GaugeCommand::Done);
            r.done(" (Errors encountered)");
            r.busy(false);
            r.finish("Completed.");
        };
    }

    // Members initialise in declaration order, so tmp must come before database, which uses its
    // path. Likewise prompter must come before scope so it outlives the scope that installs it.
    testsupport::TempFolder tmp;
    db::Database database{"JobData", tmp.path()};
    ui::JobOptions options;
    ui::ScriptedPrompter prompter;
    ui::PrompterScope scope{&prompter};
};

TEST_F(JobRunnerTest, CommittedJobHandsOverInOrderAndKeepsItsWrites)
{
    // SyncJobRunner hands back the JobResult directly and records each report call as a
    // "kind:text" string.
    ui::SyncJobRunner runner;
    const ui::JobResult r = runner.run(options, job(false));
    EXPECT_EQ(r.end, ui::JobEnd::Committed);
    EXPECT_EQ(r.finishText, "Completed.");
    // The hand-overs follow the report calls one for one and in call order: gauge commands show as
    // max, prg or done, and done() with no text gives "done:".
    EXPECT_EQ(runner.handOvers(),
              (QStringList{"status:Preparing...", "busy:on", "log:Removing Posted Data...", "gauge:max:2", "gauge:prg:1",
                           "done:", "log:Rebuilding...", "gauge:done", "done: (Errors encountered)", "busy:off",
                           "finish:Completed."}));
    EXPECT_EQ(amounts(), (QStringList{"1.00", "2.00", "3.00"}));
    // The sync runner returns the finish text in the result rather than showing it, so a committed
    // job raises no message.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(JobRunnerTest, ExceptionRollsBackTheWholeJobAndBecomesItsFailure)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
        QString message;
    };
    // There are three ways a job can fail: its own exception, an engine error thrown directly, or
    // a statement that fails inside runSql. The last has no fixed text, so only a non-empty
    // message is checked.
    const Case cases[] = {
        {"own exception", [] { throw std::runtime_error("Disk full"); }, "Disk full"},
        {"engine error", [] { throw db::Error(db::ErrEngine, "no such table: nowhere"); }, "no such table: nowhere"},
        {"failed statement", [] { db::runSql(db::Database::named("JobData"), "insert into nowhere values (1)"); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        ui::SyncJobRunner runner;
        // The job empties the table and adds 9.00 before the fault. Without a rollback amounts()
        // would read "9.00"; with one it reads "1.00".
        const ui::JobResult r = runner.run(options, [&](ui::JobReport& rep) {
            rep.log("Removing Posted Data...");
            db::runSql(db::Database::named("JobData"), "delete from jobrows");
            db::runSql(db::Database::named("JobData"), "insert into jobrows (amount) values (9.00)");
            c.fault();
            rep.finish("Completed.");
        });
        EXPECT_EQ(r.end, ui::JobEnd::Failed);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_FALSE(r.message.isEmpty());
        // finish() is never reached, so there is no finish text.
        EXPECT_TRUE(r.finishText.isEmpty());
        // The log keeps the step that failed, without "Done".
        EXPECT_EQ(runner.handOvers(), QStringList{"log:Removing Posted Data..."});
        EXPECT_EQ(amounts(), QStringList{"1.00"});
        // The failure is shown exactly once, as an error box carrying the same text the result
        // returns.
        ASSERT_EQ(prompter.records().size(), 1);
        EXPECT_EQ(prompter.records()[0].message.kind, ui::MessageKind::Error);
        EXPECT_EQ(prompter.records()[0].message.text, r.message);
    }
}

TEST_F(JobRunnerTest, LockHeldByAnotherWorkstationStopsTheJobBeforeItRuns)
{
    // A second, private connection on the same folder keeps a write transaction open with an
    // uncommitted 5.00 row, so the runner cannot take its lock at the start.
    db::Database other{QString(), tmp.path()};
    other.setPrivate(true);
    db::Transaction hold(other);
    db::runSql(other, "insert into jobrows (amount) values (5.00)");

    // This keeps the runner's wait for the lock short, so the test gives up quickly.
    options.lockWaitMs = 200;
    bool ran = false;
    ui::SyncJobRunner runner;
    const ui::JobResult r = runner.run(options, [&](ui::JobReport&) { ran = true; });
    EXPECT_EQ(r.end, ui::JobEnd::Locked);
    EXPECT_FALSE(ran);
    EXPECT_EQ(r.message, "The table you are trying to access is currently locked. Please retry at a later time.");
    EXPECT_EQ(prompter.messages(), QStringList{r.message});
    // No hand-overs at all: the job body never ran.
    EXPECT_TRUE(runner.handOvers().isEmpty());

    // Committing after the runner gave up lands the 5.00 row, showing that the failed attempt left
    // the other connection's transaction intact.
    hold.commit();
    EXPECT_EQ(amounts(), (QStringList{"1.00", "5.00"}));
}

TEST_F(JobRunnerTest, WindowRunnerDeliversOnTheMainThreadAndShowsTheFinishAfterCommit)
{
    // The window's runner runs the job asynchronously and reports through signals. note() records
    // each one and whether it arrived on the main thread.
    ui::JobRunner runner;
    QStringList seen;
    const QThread* main = QThread::currentThread();
    bool allOnMain = true;
    auto note = [&](const QString& s) {
        allOnMain = allOnMain && QThread::currentThread() == main;
        seen << s;
    };
    QObject::connect(&runner, &ui::JobRunner::started, [&] { note("started"); });
    QObject::connect(&runner, &ui::JobRunner::status, [&](const QString& t) { note("status:" + t); });
    QObject::connect(&runner, &ui::JobRunner::logLine, [&](const QString& t) { note("log:" + t); });
    QObject::connect(&runner, &ui::JobRunner::lineDone, [&](const QString& t) { note("done:" + t); });
    QObject::connect(&runner, &ui::JobRunner::busy, [&](bool on) { note(on ? "busy:on" : "busy:off"); });
    QObject::connect(&runner, &ui::JobRunner::finishing, [&](const QString& t) {
        // The box comes after the window has restored itself.
        EXPECT_TRUE(prompter.messages().isEmpty());
        note("finishing:" + t);
    });
    QObject::connect(&runner, &ui::JobRunner::finished, [&](const ui::JobResult& r) {
        // A committed run prints as "1" and a failed run as "0".
        note(QString("finished:%1").arg(r.committed()));
    });

    ASSERT_TRUE(runner.start(options, job(false)));
    EXPECT_TRUE(runner.running());
    // A second start while a job is still running is refused: one job at a time.
    EXPECT_FALSE(runner.start(options, job(false)));
    runner.wait();
    EXPECT_FALSE(runner.running());
    // Gauge positions may be merged; the rest arrives one by one, in order.
    EXPECT_EQ(seen, (QStringList{"started", "status:Preparing...", "busy:on", "log:Removing Posted Data...", "done:",
                                 "log:Rebuilding...", "done: (Errors encountered)", "busy:off", "finishing:Completed.",
                                 "finished:1"}));
    EXPECT_TRUE(allOnMain);
    // Unlike the sync runner, the window's runner shows the finish text as a message.
    EXPECT_EQ(prompter.messages(), QStringList{"Completed."});
    EXPECT_EQ(amounts(), (QStringList{"1.00", "2.00", "3.00"}));

    // A failed run in the same runner: no finish, the error instead.
    seen.clear();
    prompter.clear();
    ASSERT_TRUE(runner.start(options, job(true)));
    while (runner.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(seen.first(), "started");
    EXPECT_EQ(seen.last(), "finished:0");
    EXPECT_FALSE(seen.contains("finishing:Completed."));
    EXPECT_EQ(prompter.messages(), QStringList{"Disk full"});
    // The first run left 1.00, 2.00, 3.00. The failing run wrote another 2.00 before throwing, and
    // its absence here shows it was rolled back.
    EXPECT_EQ(amounts(), (QStringList{"1.00", "2.00", "3.00"}));
}

// A job's steps all reach the window, in order, even when the job is done
// before the window takes any (wait() delivers them all at the end); a job
// that reports a status for every row of thousands reaches the window with a
// few of them, its last one among them.
TEST_F(JobRunnerTest, EveryStepReachesTheWindowInOrderAndARowByRowFloodDoesNot)
{
    // The first job sends four statuses and all must arrive in order. The second sends 5000 and
    // only a thinned-out few may arrive.
    ui::JobRunner runner;
    QStringList seen;
    QObject::connect(&runner, &ui::JobRunner::status, [&](const QString& t) { seen << t; });
    const QStringList steps{"Creating Company Data...", "Creating Purchases Data...", "Creating Supplies Data...",
                            "Creating GL Data..."};
    ASSERT_TRUE(runner.start(options, [&](ui::JobReport& r) {
        for (const QString& s : steps) r.status(s);
    }));
    runner.wait();
    EXPECT_EQ(seen, steps);

    seen.clear();
    ASSERT_TRUE(runner.start(options, [](ui::JobReport& r) {
        for (int i = 1; i <= 5000; ++i) r.status(QString("Processing Asset %1...").arg(i));
    }));
    runner.wait();
    ASSERT_FALSE(seen.isEmpty());
    // Under 100 of 5000 statuses arrive, yet the last must be among them.
    EXPECT_LT(seen.size(), 100);
    EXPECT_EQ(seen.last(), "Processing Asset 5000...");
    // mid(17) drops "Processing Asset " and chopped(3) drops "...", so "Processing Asset 42..."
    // gives 42; the delivered numbers must strictly increase.
    for (int i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1].mid(17).chopped(3).toInt(), seen[i].mid(17).chopped(3).toInt());
}

}  // namespace

namespace {

// A routine that knows nothing of jobs: it reports through the progress it
// is given.
void countRows(const ui::Progress& progress, int rows)
{
    // The first position under a new maximum hands over "gauge:max" and then "gauge:prg". For
    // example, position(1,2) gives max:2 then prg:1, and position(2,2) gives only prg:2.
    progress.step("Counting...");
    for (int i = 1; i <= rows; ++i) progress.position(i, rows);
    progress.logLine("Counted");
}

}  // namespace

TEST_F(JobRunnerTest, RoutineProgressBecomesTheJobsHandOvers)
{
    ui::SyncJobRunner runner;
    // The JobReport is passed where a Progress is expected, so routines written against Progress
    // report into the job.
    const ui::JobResult r = runner.run(options, [](ui::JobReport& report) {
        countRows(report, 2);
        countRows(report, 1);  // a new maximum is handed over again
    });
    EXPECT_EQ(r.end, ui::JobEnd::Committed);
    EXPECT_EQ(runner.handOvers(),
              (QStringList{"status:Counting...", "gauge:max:2", "gauge:prg:1", "gauge:prg:2", "log:Counted",
                           "status:Counting...", "gauge:max:1", "gauge:prg:1", "log:Counted"}));
    // A headless caller leaves the progress empty.
    countRows(ui::Progress{}, 3);
}

TEST_F(JobRunnerTest, JobWithoutTransactionKeepsWhatItCommittedItselfAndReportsItsFailure)
{
    // Without a runner transaction the job's own transaction is the outer one, so its commit
    // survives a later throw.
    options.transaction = false;
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "succeeding");
        prompter.clear();
        bool nested = true;
        ui::SyncJobRunner runner;
        const ui::JobResult r = runner.run(options, [&](ui::JobReport& rep) {
            db::Transaction own(db::Database::named("JobData"));
            nested = own.nested();
            db::runSql(db::Database::named("JobData"), "insert into jobrows (amount) values (2.00)");
            own.commit();
            if (fail) throw db::Error(db::ErrEngine, "The archive is damaged");
            rep.finish("Restored.");
        });
        // The job's own transaction is an outer one: nothing of the runner's
        // is around it.
        EXPECT_FALSE(nested);
        if (fail) {
            EXPECT_EQ(r.end, ui::JobEnd::Failed);
            EXPECT_EQ(r.message, "The archive is damaged");
            EXPECT_EQ(prompter.messages(), QStringList{"The archive is damaged"});
            // The succeeding pass left 1.00 and 2.00. The failing pass committed another 2.00
            // before throwing, so three rows remain and none is rolled back.
            EXPECT_EQ(amounts(), (QStringList{"1.00", "2.00", "2.00"}));
        } else {
            EXPECT_EQ(r.end, ui::JobEnd::Committed);
            EXPECT_EQ(r.finishText, "Restored.");
            EXPECT_TRUE(prompter.messages().isEmpty());
            EXPECT_EQ(amounts(), (QStringList{"1.00", "2.00"}));
        }
    }
}

TEST_F(JobRunnerTest, MainThreadStepsRunOnTheMainThreadAroundTheWorker)
{
    const QThread* main = QThread::currentThread();
    QStringList order;
    QMutex mutex;
    // The mutex guards order because note() is called from both the main and the worker thread.
    auto note = [&](const QString& step, bool onMain) {
        QMutexLocker lock(&mutex);
        order << QString("%1:%2").arg(step, onMain ? "main" : "worker");
    };
    options.transaction = false;
    options.before = [&] { note("before", QThread::currentThread() == main); };
    options.after = [&] { note("after", QThread::currentThread() == main); };
    auto job = [&](ui::JobReport& rep) {
        note("job", QThread::currentThread() == main);
        rep.finish("Done.");
    };
    const QStringList expected{"before:main", "job:worker", "after:main"};

    // Even the sync runner runs the job body off the main thread, between the before and after
    // steps run on it.
    ui::SyncJobRunner sync;
    EXPECT_TRUE(sync.run(options, job).committed());
    EXPECT_EQ(order, expected);

    // The window's runner: the after step comes before the finish message.
    order.clear();
    prompter.clear();
    ui::JobRunner runner;
    QObject::connect(&runner, &ui::JobRunner::finishing, [&] { note("finishing", QThread::currentThread() == main); });
    ASSERT_TRUE(runner.start(options, job));
    runner.wait();
    // The after step runs before finishing is emitted.
    EXPECT_EQ(order, (QStringList{"before:main", "job:worker", "after:main", "finishing:main"}));

    // A failing before step: no worker, no after step, its text the failure.
    order.clear();
    prompter.clear();
    // This before step records itself and then throws, so the job never reaches the worker.
    options.before = [&] {
        note("before", true);
        throw std::runtime_error("The tables cannot be closed");
    };
    ui::JobResult ended;
    // Connected before start() because, when the before step throws, finished is emitted during
    // start() itself.
    QObject::connect(&runner, &ui::JobRunner::finished, [&](const ui::JobResult& r) { ended = r; });
    ASSERT_TRUE(runner.start(options, job));
    // start() still returns true, but the runner is already idle when it returns.
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(ended.end, ui::JobEnd::Failed);
    EXPECT_EQ(ended.message, "The tables cannot be closed");
    EXPECT_EQ(order, QStringList{"before:main"});
    EXPECT_EQ(prompter.messages(), QStringList{"The tables cannot be closed"});
}
