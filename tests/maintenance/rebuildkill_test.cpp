// A rebuild whose process is killed: the folder passes the integrity check
// and holds either the ledgers of before the rebuild or those after it.
// The test program runs itself as the child (RebuildChild.Run, skipped
// unless the parent names a company folder).

#include "tests/maintenance/rebuildfixture.h"

#include "platform/db/schema.h"
#include "tests/support/killedchild.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

TEST(RebuildChild, Run)
{
    if (testsupport::childCompany().isEmpty()) GTEST_SKIP() << "run by RebuildKill only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
    Settings[slot::GstOn] = false;
    // Rebuilds until it is killed: every moment falls inside some run.
    for (;;) {
        ui::SyncJobRunner runner;
        RebuildOptions o;
        runner.run(ui::JobOptions{}, [o](ui::JobReport& r) { RebuildLedgersJob(r, o); });
    }
}

class RebuildKill : public RebuildFixture {};

TEST_F(RebuildKill, LeavesTheStateBeforeOrAfter)
{
    addDocuments();
    Settings[slot::GstOn] = false;
    const QString start = temp_.sub(QStringLiteral("start"));
    testsupport::copyFolderFiles(DataDir, start);
    const QStringList before = ledgers();
    ASSERT_TRUE(rebuild().committed());
    const QStringList after = ledgers();
    ASSERT_NE(before, after);

    QRandomGenerator random(20241231);
    int sawBefore = 0, sawAfter = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString folder = temp_.sub(QStringLiteral("kill%1").arg(i));
        testsupport::copyFolderFiles(start, folder);
        QProcess child;
        testsupport::startChild(child, QStringLiteral("RebuildChild.Run"), folder);
        ASSERT_TRUE(child.waitForStarted(-1));
        QThread::msleep(static_cast<unsigned long>(random.bounded(0, 1200)));
        child.kill();
        child.waitForFinished(-1);

        db::Database data(QString(), folder);
        data.setPrivate(true);
        QString message;
        EXPECT_TRUE(db::integrityCheck(data, &message)) << message.toStdString();
        const QStringList now = ledgersOf(data);
        EXPECT_TRUE(now == before || now == after);
        sawBefore += now == before;
        sawAfter += now == after;
        data.disconnect();
    }
    // How the moments fell around the first commit (in the test's report).
    RecordProperty("before", sawBefore);
    RecordProperty("after", sawAfter);
}

}  // namespace
