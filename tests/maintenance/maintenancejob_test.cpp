// A reset and a restore mark the company folder as under maintenance while
// they run: a save on another workstation meanwhile is refused at once with
// the job and the workstation named, a reset or restore is refused while
// another workstation holds the mark, and the mark is gone when the routine
// ends, whether it succeeded or failed. The other workstation is this test
// program run as a child (OtherWorkstationSave.Run, skipped unless the
// parent names a company folder).

#include "maintenance/backup.h"
#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "maintenance/yearend.h"
#include "platform/ui/jobrunner.h"
#include "maintenance/reset.h"
#include "platform/db/error.h"
#include "platform/db/lockwait.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const kChildFolder = "LEDGRO_MARK_CHILD_FOLDER";
const char* const kChildPassword = "LEDGRO_MARK_CHILD_PASSWORD";

// The child: one save on the folder; prints what refused it, and how many
// times it began to wait for a lock first (none when refused at once).
TEST(OtherWorkstationSave, Run)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty()) GTEST_SKIP() << "run by the marked-job tests only";
    db::Session::setTablePassword(qEnvironmentVariable(kChildPassword));
    db::Database d(QString(), folder);
    d.setPrivate(true);
    int waits = 0;
    db::LockWaitNotice notice([&] { ++waits; });
    try {
        db::Transaction t(d);
        std::printf("saved\n");
    } catch (const db::Error& e) {
        std::printf("refused after %d lock waits: %s\n", waits, e.message().toUtf8().constData());
    }
    std::fflush(stdout);
}

class MarkedJobs : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::ComputerName] = QStringLiteral("ACCOUNTS-1");
    }

    // What another workstation's save on the company folder meets now.
    QString otherSave()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildFolder), DataDir);
        env.insert(QLatin1String(kChildPassword), TablePassword);
        child.setProcessEnvironment(env);
        // The backup window moves the current folder into company folders
        // that earlier tests removed.
        child.setWorkingDirectory(temp_.path());
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OtherWorkstationSave.Run")});
        EXPECT_TRUE(child.waitForFinished(-1));
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n')) {
            if (line == "saved") return line;
            const QRegularExpression refused("^refused after (\\d+) lock waits: (.*)$");
            const auto m = refused.match(line);
            if (!m.hasMatch()) continue;
            EXPECT_EQ(m.captured(1).toInt(), 0) << "refused only after waiting for the lock";
            return m.captured(2);
        }
        return QStringLiteral("(no answer) ") + QString::fromUtf8(child.readAllStandardError());
    }

    bool marked() const { return QFile::exists(DataDir + "/maintain.lck"); }

    static QString refusal(const QString& Job)
    {
        return "The company is under maintenance: " + Job + " is running on workstation ACCOUNTS-1. Please try again when it has finished.";
    }
};

TEST_F(MarkedJobs, OtherWorkstationsAreRefusedDuringAResetAndTheMarkGoesAfter)
{
    // At the reset's first step, another workstation tries to save.
    struct FirstStep : ui::ProgressSink {
        std::function<void()> at;
        bool seen = false;
        void step(const QString&) override
        {
            if (!std::exchange(seen, true)) at();
        }
        void position(int, int) override {}
        void logLine(const QString&) override {}
    } p;
    QStringList seen;
    p.at = [&] { seen << otherSave(); };
    ASSERT_TRUE(RunReset(ResetOptions(), p));
    EXPECT_EQ(seen, QStringList{refusal("The reset of the data files")});
    EXPECT_FALSE(marked());
    EXPECT_EQ(otherSave(), "saved");

    // A reset that fails lets the mark go too.
    seen.clear();
    p.seen = false;
    native("CREATE TRIGGER fail_stock BEFORE DELETE ON stokmove BEGIN SELECT RAISE(ABORT, 'injected'); END");
    sql("insert into stokmove (stkrecno, qty) values (1, 5)");
    QString why;
    EXPECT_FALSE(RunReset(ResetOptions(), p, &why));
    EXPECT_EQ(why, "");
    EXPECT_EQ(seen, QStringList{refusal("The reset of the data files")});
    EXPECT_FALSE(marked());
}

TEST_F(MarkedJobs, OtherWorkstationsAreRefusedDuringARestoreAndTheMarkGoesAfter)
{
    const QString archive = temp_.sub("backups") + "/M.ZIP";
    ASSERT_TRUE(RunBackup(archive, "M.ZIP").ok);
    QStringList seen;
    RestoreOptions o;
    o.writing = [&](const QString&) {
        if (seen.isEmpty()) seen << otherSave();
    };
    const RestoreOutcome r = RunRestore(archive, "M.ZIP", {}, o);
    ASSERT_FALSE(r.refused) << r.error.toStdString();
    EXPECT_EQ(seen, QStringList{refusal("The restore of the data files")});
    EXPECT_FALSE(marked());
    EXPECT_EQ(otherSave(), "saved");

    // A restore that fails lets the mark go too.
    seen.clear();
    o.writing = [&](const QString& File) {
        if (seen.isEmpty()) seen << otherSave();
        throw db::Error(db::ErrEngine, "injected at " + File);
    };
    EXPECT_TRUE(RunRestore(archive, "M.ZIP", {}, o).refused);
    EXPECT_EQ(seen, QStringList{refusal("The restore of the data files")});
    EXPECT_FALSE(marked());
}

// The jobs that rewrite the books take the mark themselves, so a job run
// without its window (headless, as here) refuses other workstations' saves
// at once too, each time, and lets the mark go when it ends.
TEST_F(MarkedJobs, JobsRunWithoutTheirWindowsMarkTheFolderThemselves)
{
    Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
    sql("update prefer set fiscalmonth1=1, currentyear=2024");
    // The job's report, with a save tried on another workstation at each of
    // its first two status texts.
    struct Hooked : ui::JobReport {
        ui::JobReport& to;
        std::function<void()> at;
        int seen = 0;
        Hooked(ui::JobReport& To, std::function<void()> At) : to(To), at(std::move(At)) {}
        void status(const QString& t) override
        {
            if (++seen <= 2) at();
            to.status(t);
        }
        void log(const QString& l) override { to.log(l); }
        void done(const QString& s) override { to.done(s); }
        void gauge(ui::GaugeCommand c, int v) override { to.gauge(c, v); }
        void busy(bool on) override { to.busy(on); }
        void finish(const QString& t) override { to.finish(t); }
    };
    struct Job {
        const char* name;
        std::function<void(ui::JobReport&)> run;
    };
    const std::vector<Job> jobs{
        {"The ledger rebuild", [](ui::JobReport& r) { RebuildLedgersJob(r, RebuildOptions{}); }},
        {"The stock cost refresh", [](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); }},
        {"The stock bring-forward", [](ui::JobReport& r) { StockBringForwardJob(r, QDate(2024, 6, 30), "Stock Bring-Forward"); }},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        QStringList seen;
        ui::SyncJobRunner runner;
        const ui::JobResult r = runner.run(ui::JobOptions{}, [&](ui::JobReport& Report) {
            Hooked hooked(Report, [&] { seen << otherSave(); });
            job.run(hooked);
        });
        EXPECT_TRUE(r.committed()) << r.message.toStdString();
        EXPECT_EQ(seen, QStringList({refusal(job.name), refusal(job.name)}));
        EXPECT_FALSE(marked());
        EXPECT_EQ(otherSave(), "saved");
    }
}

// While another workstation holds the mark, a reset and a restore are
// refused at once with its job and workstation named, and change nothing.
TEST_F(MarkedJobs, AResetOrRestoreIsRefusedWhileAnotherWorkstationHoldsTheMark)
{
    const QString archive = temp_.sub("backups") + "/H.ZIP";
    ASSERT_TRUE(RunBackup(archive, "H.ZIP").ok);
    sql("insert into area (code, name) values ('ZZ', 'Zone')");
    const QByteArray markFile = QFile::encodeName(DataDir + "/maintain.lck");
    const int other = ::open(markFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
    ASSERT_EQ(::write(other, content.constData(), content.size()), content.size());
    const QString expected =
        "The company is under maintenance: The ledger rebuild is running on workstation ACCOUNTS-2. Please try again when it has finished.";

    QString why;
    EXPECT_FALSE(RunReset(ResetOptions(), {}, &why));
    EXPECT_EQ(why, expected);
    const RestoreOutcome r = RunRestore(archive, "H.ZIP");
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.error, expected);
    ::close(other);
    EXPECT_EQ(count("area where code='ZZ'"), 1);
}

}  // namespace
