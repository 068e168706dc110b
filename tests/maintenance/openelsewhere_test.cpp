// A restore or a reset while another program has the company open: it is
// refused, naming that workstation, before anything changes. A program
// whose folder was restored under it anyway (its record lost) is told at
// its next save that the company must be opened again, and writes nothing
// into the replaced files. The other program is this test program run as a
// child (OpenCompanyChild.Run, skipped unless the parent names a company
// folder); it saves when its parent writes "save" and ends at "quit".

#include "maintenance/backup.h"
#include "maintenance/reset.h"
#include "platform/db/tablefiles.h"
#include "platform/db/workstations.h"
#include "platform/sys/ownfiles.h"
#include "services/saveoutcome.h"
#include "tests/support/companyfixture.h"
#include "tests/support/killedchild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

TEST(OpenCompanyChild, Run)
{
    if (testsupport::childCompany().isEmpty()) GTEST_SKIP() << "run by OpenElsewhere only";
    ui::ScriptedPrompter prompter;
    db::Session::setWorkstationName(QStringLiteral("ACCOUNTS-2"));
    testsupport::openChildCompany(prompter);
    // The company is open once its database is.
    std::printf("open %s\n", qPrintable(cdata::scalar(QStringLiteral("select coname from prefer")).toString()));
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        const SaveResult r = RunSave(QStringLiteral("child save"), [] {
            cdata::execute(QStringLiteral("insert into area (code, name) values ('CH', 'Child')"));
        });
        std::printf("%s\n", r.saved() ? "saved" : qPrintable(QStringLiteral("refused: ") + r.message));
        std::fflush(stdout);
    }
}

class OpenElsewhere : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        sql("insert into prefer (coname) values ('Alpha Ltd')");
    }
    void TearDown() override
    {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished(-1);
        }
        CompanyFixture::TearDown();
    }

    // The next line the child prints of its own (the test program's own
    // lines are passed over).
    QString childSays()
    {
        for (;;) {
            while (!child_.canReadLine()) {
                if (!child_.waitForReadyRead(-1)) return "(nothing) " + QString::fromUtf8(child_.readAllStandardError());
            }
            const QString line = QString::fromUtf8(child_.readLine()).trimmed();
            if (line.startsWith("open") || line == "saved" || line.startsWith("refused: ")) return line;
        }
    }
    void startOther()
    {
        testsupport::startChild(child_, "OpenCompanyChild.Run", DataDir, {}, temp_.path());
        ASSERT_TRUE(child_.waitForStarted(-1));
        ASSERT_EQ(childSays(), "open Alpha Ltd");
    }
    QString otherSaves()
    {
        child_.write("save\n");
        return childSays();
    }
    QStringList areas()
    {
        QStringList out;
        for (const auto& r : sql("select code from area order by code").rows) out << r.value(0).toString();
        return out;
    }
    QProcess child_;
};

TEST_F(OpenElsewhere, RestoreAndResetAreRefusedNamingTheWorkstationAndChangeNothing)
{
    const QString archive = temp_.sub("backups") + "/A.ZIP";
    ASSERT_TRUE(RunBackup(archive, "A.ZIP").ok);
    sql("insert into area (code, name) values ('ZZ', 'After the backup')");
    const QStringList before = areas();
    startOther();

    // The workstation is named with the user its program runs as.
    const QString refusal = "The data files cannot be %1 while the company is open on workstation ACCOUNTS-2 (user " +
                            sys::userName() + "). Please close the company there first; nothing was changed.";
    const RestoreOutcome r = RunRestore(archive, "A.ZIP");
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.error, refusal.arg("restored"));
    QString why;
    EXPECT_FALSE(RunReset(ResetOptions(), {}, &why));
    EXPECT_EQ(why, refusal.arg("reset"));
    EXPECT_EQ(areas(), before);
    EXPECT_EQ(count("userlog where action='RESTORE'"), 0);
    // The other program goes on saving as before.
    EXPECT_EQ(otherSaves(), "saved");

    // Once it has closed the company, the restore goes ahead; so it does
    // after a program that ended without closing (killed).
    child_.write("quit\n");
    ASSERT_TRUE(child_.waitForFinished(-1));
    EXPECT_EQ(db::otherWorkstations(DataDir), QStringList());
    startOther();
    child_.kill();
    ASSERT_TRUE(child_.waitForFinished(-1));
    const RestoreOutcome done = RunRestore(archive, "A.ZIP");
    ASSERT_FALSE(done.refused) << done.error.toStdString();
    EXPECT_FALSE(areas().contains("ZZ"));
    EXPECT_FALSE(areas().contains("CH"));
}

// A program of a user who may read the company folder but not write in it
// (umask 022: the records' folder is another user's) keeps no record; its
// hold on the records' folder still refuses the restore.
TEST_F(OpenElsewhere, AProgramWithoutARecordStillRefusesTheRestore)
{
    const QString archive = temp_.sub("backups") + "/A.ZIP";
    ASSERT_TRUE(RunBackup(archive, "A.ZIP").ok);
    sql("insert into area (code, name) values ('ZZ', 'After the backup')");
    startOther();
    // As if it could not have written it.
    for (const QFileInfo& f : QDir(DataDir + "/.workstations").entryInfoList({"*.ws"}, QDir::Files | QDir::Hidden)) {
        if (f.fileName().contains("ACCOUNTS-2")) {
            ASSERT_TRUE(QFile::remove(f.filePath()));
        }
    }
    const RestoreOutcome r = RunRestore(archive, "A.ZIP");
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.error, "The data files cannot be restored while the company is open on workstation " + db::unrecordedWorkstation() +
                           ". Please close the company there first; nothing was changed.");
    EXPECT_TRUE(areas().contains("ZZ"));
    EXPECT_EQ(otherSaves(), "saved");
    // Gone, it refuses nothing.
    child_.write("quit\n");
    ASSERT_TRUE(child_.waitForFinished(-1));
    const RestoreOutcome done = RunRestore(archive, "A.ZIP");
    ASSERT_FALSE(done.refused) << done.error.toStdString();
    EXPECT_FALSE(areas().contains("ZZ"));
}

TEST_F(OpenElsewhere, AProgramWhoseFolderWasRestoredUnderItIsToldToOpenItAgain)
{
    const QString archive = temp_.sub("backups") + "/A.ZIP";
    sql("insert into area (code, name) values ('N1', 'North')");
    const QStringList archived = areas();
    ASSERT_TRUE(RunBackup(archive, "A.ZIP").ok);
    sql("insert into area (code, name) values ('ZZ', 'After the backup')");
    startOther();
    // Its record and its hold on the records' folder are lost (a folder on
    // a share that keeps no locks, say): the restore does not see it.
    ASSERT_TRUE(QDir(DataDir).rename(".workstations", ".workstations-lost"));
    ASSERT_TRUE(QDir(DataDir).mkdir(".workstations"));
    ASSERT_EQ(db::otherWorkstations(DataDir), QStringList());
    const RestoreOutcome r = RunRestore(archive, "A.ZIP");
    ASSERT_FALSE(r.refused) << r.error.toStdString();

    const QString reopen = "refused: The data files in " + db::canonicalFolder(DataDir) +
                           " were replaced (restored) on another workstation after this program opened them. "
                           "Nothing was saved: please open the company again.";
    EXPECT_EQ(otherSaves(), reopen);
    EXPECT_EQ(otherSaves(), reopen);
    // The restored books are whole, and nothing of the other program's
    // saves reached them.
    EXPECT_EQ(areas(), archived);
    EXPECT_EQ(db::checkTableFiles(DataDir), QString());
    child_.write("quit\n");
    ASSERT_TRUE(child_.waitForFinished(-1));
    EXPECT_EQ(child_.exitCode(), 0);
}

}  // namespace
