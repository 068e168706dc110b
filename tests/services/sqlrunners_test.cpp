// The three shared statement runners and the lock-aware runner.

#include "services/sqlrunners.h"
#include "tests/support/companyfixture.h"

#include "core/dtaqry3.h"
#include "platform/db/query.h"
#include "platform/ui/windowkit.h"

namespace {

// Each test starts with three area rows, A1, B1 and C1, each named after its own code; the record
// counts, the first code A1 and the name looked up for B1 all rely on these rows.
class SqlRunnersTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        for (const char* code : {"A1", "B1", "C1"}) {
            sql("insert into area (code, name) values (:c, :c)", {{"c", QString::fromLatin1(code)}});
        }
    }
};

TEST_F(SqlRunnersTest, OpensOnlyTextsBeginningWithSelectAndABlank)
{
    struct Case {
        const char* text;
        bool opened;
    };
    // Only a text whose first six characters spell select in any case, followed by a plain space,
    // opens a result. A tab or newline after select, or a leading blank, sends the text down the
    // execute path instead, and WorkQuery1 is left inactive.
    for (const Case& c : {Case{"select code from area order by code", true},
                          Case{"SELECT code FROM area order by code", true}, Case{"Select\tcode from area", false},
                          Case{" select code from area", false}, Case{"select\ncode from area", false}}) {
        SCOPED_TRACE(c.text);
        RunSQL(QString::fromLatin1(c.text));
        // WorkQuery1 must exist after every RunSQL call, whether the text was opened or executed.
        ASSERT_TRUE(WorkQuery1);
        EXPECT_EQ(WorkQuery1->active(), c.opened);
        if (c.opened) {
            // The three fixture rows come back, and ordering by code puts A1 first.
            EXPECT_EQ(WorkQuery1->recordCount(), 3);
            EXPECT_EQ(WorkQuery1->fieldByName("code").asString(), QStringLiteral("A1"));
        }
    }
    // Executed texts do their work, two statements joined by "; " as well.
    RunSQL("update area set name='x' where code='A1'; delete from area where code='C1'");
    // An executed text leaves WorkQuery1 closed, even straight after a text that opened it.
    EXPECT_FALSE(WorkQuery1->active());
    EXPECT_EQ(scalar("select name from area where code='A1'").toString(), QStringLiteral("x"));
    // The delete took out C1, so 3 rows become 2.
    EXPECT_EQ(count("area"), 2);
}

TEST_F(SqlRunnersTest, EachRunnerKeepsItsOwnResult)
{
    // WorkQuery2 is moved to its second row, B1, before the other runners run, so the test can
    // show they do not disturb it.
    RunSQL2("select code from area order by code");
    WorkQuery2->next();
    RunSQL3("select count(*) as n from area");
    RunSQL("select code from area order by code desc");
    // The pointer is kept to show that RunSQL reuses one query object instead of making a new one.
    const std::shared_ptr<db::Query> first = WorkQuery1;
    RunSQL("select name from area where code=:cCode", {{"cCode", "B1"}});
    EXPECT_EQ(WorkQuery1, first);  // the same query object, with the new result
    // One field, not the code column of the earlier text, shows that the previous result and its
    // columns are gone.
    EXPECT_EQ(WorkQuery1->fieldCount(), 1);
    EXPECT_EQ(WorkQuery1->fieldByName("name").asString(), QStringLiteral("B1"));

    ASSERT_TRUE(WorkQuery2->active());
    EXPECT_EQ(WorkQuery2->fieldByName("code").asString(), QStringLiteral("B1"));  // still where it was left
    EXPECT_EQ(WorkQuery3->fieldByName("n").asInteger(), 3);
    EXPECT_EQ(WorkQuery1->databaseName(), QStringLiteral("MyData"));
}

TEST_F(SqlRunnersTest, ParametersCarryUserTextAndAreNotKeptFromTheLastRun)
{
    const QString typed = QStringLiteral("O'Brien'; delete from area; --");
    // The key is given with a leading colon and still binds. The quote, semicolon and comment
    // markers are stored as plain text and run nothing, so the table holds 3 + 1 = 4 rows.
    RunSQL("insert into area (code, name) values ('D1', :cName)", {{":cName", typed}});
    EXPECT_EQ(scalar("select name from area where code='D1'").toString(), typed);
    EXPECT_EQ(count("area"), 4);

    // A parameter the next text leaves unset is null, not the last value.
    RunSQL("update area set name=:cName where code='A1'");
    EXPECT_TRUE(scalar("select name from area where code='A1'").isNull());

    // A key that names no parameter of the text raises db::Error. A parameter the caller simply
    // leaves out becomes null instead, as the update above shows.
    EXPECT_THROW(RunSQL("select code from area where code=:cCode", {{"cCod", "A1"}}), db::Error);
    EXPECT_THROW(RunSQL("select nosuch from area"), db::Error);
}

TEST_F(SqlRunnersTest, LockHeldByAnotherUserIsWarnedOnceAndReportedAsFailure)
{
    ui::RecordingWindowKit kit;
    ui::WindowKitScope useKit(&kit);
    // A short busy timeout makes the blocked statements fail quickly rather than wait for the
    // other connection.
    conn().setBusyTimeout(50);
    db::Database other(QString(), DataDir);
    other.setPrivate(true);
    // The second, private connection writes inside an open transaction and holds the write lock
    // until held is reset.
    auto held = std::make_unique<db::Transaction>(other);
    db::runSql(other, "update area set name='theirs' where code='B1'");

    struct Case {
        const char* text;
        QVariantMap params;
        const char* warning;
    };
    // An update is reported as a locked record, and a create table as a locked table. Each gets
    // its own fixed warning text.
    const Case cases[] = {
        {"update area set name=:cName where code='A1'",
         {{"cName", "mine"}},
         "The record you are trying to access is currently locked. Please retry at a later time."},
        {"create table extra (code char(10))",
         {},
         "The table you are trying to access is currently locked. Please retry at a later time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The prompter is cleared for each case, so exactly one warning per blocked statement is
        // expected.
        prompter_.clear();
        // The cursor is set busy first, so the check below shows the runner puts it back to normal
        // even when it fails.
        kit.setBusyCursor(true);
        EXPECT_FALSE(ExecSQLWithLockMessages(QString::fromLatin1(c.text), c.params));
        EXPECT_EQ(prompter_.messages(), QStringList({QString::fromLatin1(c.warning)}));
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
        EXPECT_FALSE(kit.busyCursor());
    }
    // Destroying the open transaction rolls back the other connection's update and releases the
    // lock.
    held.reset();  // rolled back
    EXPECT_EQ(scalar("select name from area where code='A1'").toString(), QStringLiteral("A1"));
    // The blocked attempts left nothing behind: A1 keeps its name and no extra table was created.
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='extra'").toInt(), 0);

    // Other errors reach the caller, the cursor an arrow all the same.
    kit.setBusyCursor(true);
    prompter_.clear();
    // An error that is not a lock is thrown to the caller without a warning, but the cursor is
    // still reset.
    EXPECT_THROW(ExecSQLWithLockMessages("update nosuch set a=1"), db::Error);
    EXPECT_FALSE(kit.busyCursor());
    EXPECT_TRUE(prompter_.messages().isEmpty());

    // Unlocked, it runs and says so.
    EXPECT_TRUE(ExecSQLWithLockMessages("update area set name=:cName where code='A1'", {{"cName", "mine"}}));
    EXPECT_EQ(scalar("select name from area where code='A1'").toString(), QStringLiteral("mine"));
}

}  // namespace
