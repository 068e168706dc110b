// What the opening of a folder does with what a restore left behind: a
// swap with a whole intent record is finished, one whose record was cut
// short is forgotten (nothing was swapped yet), staging folders go, and a
// restore still preparing in another process is left alone.

#include "platform/db/database.h"
#include "platform/db/folderswap.h"
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class FolderSwapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(QStringLiteral("Secret-Pass"));
        folder_ = tmp_.sub("company");
        writeFile(folder_ + "/tavin.ini", "[old]\n");
        writeFile(folder_ + "/logo.jpg", "old picture");
        ASSERT_TRUE(QDir().mkpath(db::swapNewFilesFolder(folder_)));
        ASSERT_TRUE(QDir().mkpath(db::swapStagingFolder(folder_) + "/old"));
        writeFile(db::swapNewFilesFolder(folder_) + "/tavin.ini", "[new]\n");
        writeFile(db::swapNewFilesFolder(folder_) + "/logo.jpg", "new picture");
    }
    void TearDown() override { db::Session::closeAll(); }

    // Opens the folder as the program does.
    void open()
    {
        db::Database d(QString(), folder_);
        d.setPrivate(true);
        d.connect();
        db::runSql(d, "select 1");
    }
    QStringList staging() const { return QDir(folder_).entryList({".restore*"}, QDir::Dirs | QDir::Hidden); }

    testsupport::TempFolder tmp_;
    QString folder_;
};

TEST_F(FolderSwapTest, TheOpeningFinishesOrForgetsAnInterruptedSwap)
{
    struct Case {
        const char* what;
        QByteArray intent;
        bool swapped;  // whether tavin.ini was already swapped in when it stopped
        QByteArray ini, logo;
    };
    const std::vector<Case> cases{
        {"whole record, nothing swapped yet", "swap 1\ntavin.ini\nlogo.jpg\nend\n", false, "[new]\n", "new picture"},
        {"whole record, one file swapped", "swap 1\ntavin.ini\nlogo.jpg\nend\n", true, "[new]\n", "new picture"},
        {"record cut short", "swap 1\ntavin.ini\nlogo", false, "[old]\n", "old picture"},
        {"no record", "", false, "[old]\n", "old picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (!c.intent.isEmpty()) writeFile(db::swapStagingFolder(folder_) + "/intent", c.intent);
        if (c.swapped) {
            ASSERT_TRUE(QFile::rename(folder_ + "/tavin.ini", db::swapStagingFolder(folder_) + "/old/tavin.ini"));
            ASSERT_TRUE(QFile::rename(db::swapNewFilesFolder(folder_) + "/tavin.ini", folder_ + "/tavin.ini"));
        }
        // A staging folder an earlier program left.
        ASSERT_TRUE(QDir().mkpath(folder_ + "/.restore-Ab12Cd"));
        writeFile(folder_ + "/.restore-Ab12Cd/tables.dat", "left over");
        open();
        EXPECT_EQ(readFile(folder_ + "/tavin.ini"), c.ini);
        EXPECT_EQ(readFile(folder_ + "/logo.jpg"), c.logo);
        EXPECT_TRUE(staging().isEmpty()) << staging().join(' ').toStdString();
        QDir(folder_).removeRecursively();
    }
}

TEST_F(FolderSwapTest, ARestoreStillPreparingElsewhereIsLeftAlone)
{
    {
        // Held as the restoring process holds it (a second descriptor of
        // the folder conflicts as another process would).
        db::SwapLock preparing(folder_, 0);
        ASSERT_TRUE(preparing.locked());
        open();
        EXPECT_EQ(readFile(db::swapNewFilesFolder(folder_) + "/tavin.ini"), "[new]\n");
        EXPECT_EQ(readFile(folder_ + "/tavin.ini"), "[old]\n");
    }
    open();
    EXPECT_TRUE(staging().isEmpty());
    EXPECT_EQ(readFile(folder_ + "/tavin.ini"), "[old]\n");
}

}  // namespace
