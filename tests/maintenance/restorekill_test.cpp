// A restore whose process is killed at every file operation it makes (each
// write while the archive is unpacked, each sync, rename and folder sync of
// the swap): the next opening leaves the folder wholly as it was or wholly
// as the archive holds it, passing the integrity check, with no staging
// folder left. The test program runs itself as the child (RestoreChild.Run,
// skipped unless the parent names a company folder).

#include "maintenance/backup.h"
#include "platform/db/schema.h"
#include "platform/sys/fileops.h"
#include "tests/support/companyfixture.h"
#include "tests/support/killedchild.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <csignal>

namespace {

const char* const kChildArchive = "LEDGRO_RESTORE_CHILD_ARCHIVE";
const char* const kChildKillAt = "LEDGRO_RESTORE_CHILD_KILL_AT";

using testsupport::readFile;
using testsupport::writeFile;

TEST(RestoreChild, Run)
{
    if (testsupport::childCompany().isEmpty()) GTEST_SKIP() << "run by RestoreKill only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    const int killAt = qEnvironmentVariableIntValue(kChildKillAt);
    int seen = 0;
    sys::setFileOpHook([&](sys::FileOp) {
        if (++seen == killAt) std::raise(SIGKILL);
    });
    RestoreOptions o;
    o.otherCompany = QStringLiteral("Archived Ltd");  // the states are told apart by the company's name
    const RestoreOutcome r = RunRestore(qEnvironmentVariable(kChildArchive), QStringLiteral("K.ZIP"), {}, o);
    EXPECT_FALSE(r.refused) << r.error.toStdString();
}

class RestoreKill : public CompanyFixture {
protected:
    // What tells the two states apart, from every kind of file archived.
    QStringList stateOf(const QString& Folder)
    {
        db::Database data(QString(), Folder);
        data.setPrivate(true);
        QString message;
        EXPECT_TRUE(db::integrityCheck(data, &message)) << message.toStdString();
        QStringList out;
        // prefer lies in secure.dat, area in tables.dat.
        out << db::runSql(data, "select coname from prefer").rows.value(0).value(0).toString();
        for (const auto& r : db::runSql(data, "select code, name from area order by code").rows)
            out << r.value(0).toString() + "=" + r.value(1).toString();
        data.disconnect();
        out << QString::fromUtf8(readFile(Folder + "/tavin.ini"));
        return out;
    }
};

TEST_F(RestoreKill, LeavesTheFolderAsItWasOrAsTheArchive)
{
    Settings[slot::LogUser] = true;
    sql("insert into prefer (coname) values ('Archived Ltd')");
    sql("insert into area (code, name) values ('N1', 'North')");
    writeFile(DataDir + "/tavin.ini", "[archived]\n");
    const QString archive = temp_.sub("backups") + "/K.ZIP";
    ASSERT_TRUE(RunBackup(archive, "K.ZIP").ok);
    const QStringList after = stateOf(DataDir);

    sql("update prefer set coname='Current Ltd'");
    sql("update area set name='Changed' where code='N1'");
    sql("insert into area (code, name) values ('S1', 'South')");
    writeFile(DataDir + "/tavin.ini", "[current]\n");
    const QStringList before = stateOf(DataDir);
    ASSERT_NE(before, after);
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    db::Session::closeAll();
    const QString start = temp_.sub("start");
    testsupport::copyFolderFiles(DataDir, start);

    int sawBefore = 0, sawAfter = 0;
    bool completed = false;
    for (int k = 1; k < 400 && !completed; ++k) {
        SCOPED_TRACE(k);
        const QString folder = temp_.sub(QStringLiteral("kill%1").arg(k));
        testsupport::copyFolderFiles(start, folder);
        QProcess child;
        // The backup window moves the current folder into company folders
        // that earlier tests removed.
        testsupport::startChild(
            child, QStringLiteral("RestoreChild.Run"), folder,
            {{QLatin1String(kChildArchive), archive}, {QLatin1String(kChildKillAt), QString::number(k)}}, temp_.path());
        ASSERT_TRUE(child.waitForStarted(-1));
        ASSERT_TRUE(child.waitForFinished(-1));
        completed = child.exitStatus() == QProcess::NormalExit;
        if (completed) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        }

        // The opening finishes or forgets what the kill interrupted.
        const QStringList now = stateOf(folder);
        EXPECT_TRUE(now == before || now == after) << now.join('|').toStdString();
        EXPECT_TRUE(QDir(folder).entryList({".restore*"}, QDir::Dirs | QDir::Hidden).isEmpty());
        sawBefore += now == before;
        sawAfter += now == after;
        QDir(folder).removeRecursively();
    }
    EXPECT_TRUE(completed) << "the restore never ran to its end";
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
    RecordProperty("before", sawBefore);
    RecordProperty("after", sawAfter);
}

}  // namespace
