// Readers standing open between a user's actions hold no lock on the
// folder: while a list is scrolled half-way, a cursor is read in part or a
// query stands open, another workstation saves without waiting on them, and
// the reader then goes on as it would have.

#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "tests/support/otherworkstation.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRows = 100000;

// Item I (1-based) has code "C" + (I * 7919 mod kRows) in six digits, so the
// code order is not the RecordID order.
QString codeOf(int record)
{
    return QStringLiteral("C%1").arg(static_cast<qint64>(record) * 7919 % kRows, 6, 10, QLatin1Char('0'));
}

class OpenReaders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One folder of 100,000 items for the suite: each test only reads it.
        folder_ = new testsupport::TempFolder;
        db::Database data(QString(), folder_->path());
        db::TableDef def;
        def.name = QStringLiteral("items");
        def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                   << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
                   << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"));
        def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"));
        db::createTable(data, def);
        data.connection().exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO items (code, amount) SELECT 'C' || substr('00000' || (i * 7919 % %1), -6, 6), i FROM n")
                                   .arg(kRows));
        db::Session::closeAll();
    }
    static void TearDownTestSuite()
    {
        db::Session::closeAll();
        delete folder_;
        folder_ = nullptr;
    }
    void TearDown() override { db::Session::closeAll(); }

    static QString folder() { return folder_->path(); }

    static testsupport::TempFolder* folder_;
};

testsupport::TempFolder* OpenReaders::folder_ = nullptr;

TEST_F(OpenReaders, AListScrolledHalfWayLetsAnotherWorkstationSave)
{
    struct Case {
        const char* what;
        QString index;
        int recNo;
    };
    const Case cases[] = {
        {"by code (rows read by their RecordIDs)", QStringLiteral("code"), kRows / 2},
        {"by RecordID (rows read as a range)", QString(), kRows / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::Table items(folder(), QStringLiteral("items"));
        items.setIndexName(c.index);
        items.open();
        db::DatasetModel grid(&items);
        items.setRecNo(c.recNo);
        // The rows the grid shows around the current one.
        for (int row = c.recNo - 20; row < c.recNo + 20; ++row) grid.data(grid.index(row, 1));
        const QString code = items.fieldByName(QStringLiteral("code")).asString();

        testsupport::OtherWorkstation other(folder());
        EXPECT_NO_THROW(other.saveDocuments(50));

        // The list goes on from where it stood.
        EXPECT_EQ(items.fieldByName(QStringLiteral("code")).asString(), code);
        EXPECT_EQ(items.recNo(), c.recNo);
        items.next();
        EXPECT_EQ(items.recNo(), c.recNo + 1);
        EXPECT_EQ(items.recordCount(), kRows);
        const QString expected = c.index.isEmpty() ? codeOf(c.recNo + 1) : QStringLiteral("C%1").arg(c.recNo, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(items.fieldByName(QStringLiteral("code")).asString(), expected);
    }
}

TEST_F(OpenReaders, ACursorReadInPartLetsAnotherWorkstationSaveAndGivesTheRowsItStartedWith)
{
    db::Database data(QString(), folder());
    db::Cursor cursor(data, QStringLiteral("select record, code, amount from items where record <= 20000 order by record"));
    for (int i = 1; i <= 100; ++i) {
        ASSERT_TRUE(cursor.next());
        ASSERT_EQ(cursor.value(0).toInt(), i);
    }

    testsupport::OtherWorkstation other(folder());
    EXPECT_NO_THROW(other.saveDocuments(50));
    // A change committed meanwhile is not mixed into the rows still to come:
    // the cursor gives one view of the files, as it was when it began.
    db::Database second(QString(), folder());
    second.setPrivate(true);
    second.setBusyTimeout(testsupport::OtherWorkstation::kWaitMs);
    EXPECT_NO_THROW(db::runSql(second, QStringLiteral("update items set amount = 0 where record > 100")));

    int expected = 101;
    bool inOrder = true;
    while (cursor.next()) {
        inOrder = inOrder && cursor.value(0).toInt() == expected && cursor.value(QStringLiteral("amount")).toDouble() == expected &&
                  cursor.value(1).toString() == codeOf(expected);
        ++expected;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, 20001);
    EXPECT_FALSE(cursor.next());
    db::runSql(second, QStringLiteral("update items set amount = record"));
}

TEST_F(OpenReaders, AnOpenQueryAndAClosedCursorHoldNoLock)
{
    db::Database data(QString(), folder());
    db::Query query(folder(), QStringLiteral("select * from items where record <= 20000 order by code"));
    query.open();
    query.moveBy(10000);
    db::Cursor closed(data, QStringLiteral("select * from items"));
    ASSERT_TRUE(closed.next());
    closed.close();
    EXPECT_FALSE(closed.next());

    testsupport::OtherWorkstation other(folder());
    const int before = other.documents();
    EXPECT_NO_THROW(other.saveDocuments(50));
    EXPECT_EQ(other.documents(), before + 50);
    EXPECT_EQ(query.recNo(), 10001);
}

TEST_F(OpenReaders, AWriteTransactionOfTheReaderStillHoldsItsLocks)
{
    // The locks a save of this workstation holds are the save's own: the
    // other workstation waits for them and, past its wait, fails.
    db::Database data(QString(), folder());
    testsupport::OtherWorkstation other(folder());
    {
        db::Transaction tx(data);
        db::runSql(data, QStringLiteral("update items set amount = amount where record = 1"));
        EXPECT_THROW(other.saveDocuments(1), db::Error);
    }  // rolled back
    EXPECT_NO_THROW(other.saveDocuments(1));
}

}  // namespace
