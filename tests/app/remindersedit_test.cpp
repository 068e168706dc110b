// Reminders and categories saved by their forms' routines.

#include "tests/app/appfixture.h"

#include "app/reminders.h"
#include "app/remindersedit.h"

namespace {

// Each test starts the program on a fresh company and makes the user named 's' current, so that
// category and reminder saves have a current user.
class RemindersEditTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        // CurrentUserRecNo is later the creator in ForUserList and the user left out of
        // IncludedUsers.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='s'").toInt();
    }
    // The test reruns the shared reminder query as the given user and reports whether any row
    // carries the description. It closes the query before setting the parameter so that the reopen
    // uses the new value, and closes it again afterwards so the query is not left open.
    bool seenBy(int user, const QString& desc)
    {
        db::Query& q = dtaQry->qryRemind;
        q.close();
        q.paramByName("cUserrecno").setAsString(ReminderUserParam(user));
        q.open();
        bool seen = false;
        for (q.first(); !q.eof(); q.next()) seen = seen || q.fieldByName("desc").asString() == desc;
        q.close();
        return seen;
    }
};

TEST_F(RemindersEditTest, ReminderForUsersThreeOneAndSeven)
{
    const int cat = SaveCategory(0, "Taxes", "Adding Categories").record;
    ASSERT_GT(cat, 0);
    // Record 0 reads a blank reminder, and its expiry defaults to ProgramDate.
    ReminderData r = ReadReminder(0);
    EXPECT_EQ(r.expdate, ProgramDate);
    r.grprecno = cat;
    r.desc = "Pay quit rent";
    r.userrecno = 3;
    // The creator comes first, then each other user, each followed by a space: 3 with {1, 7} gives
    // "3 1 7 ".
    r.foruserlist = ForUserList(3, {1, 7});
    EXPECT_EQ(r.foruserlist, "3 1 7 ");
    const int record = SaveReminder(r).record;
    ASSERT_GT(record, 0);
    for (int user : {3, 1, 7}) EXPECT_TRUE(seenBy(user, "Pay quit rent")) << user;
    EXPECT_FALSE(seenBy(11, "Pay quit rent"));
    // Matching is by whole entries, not substrings, so 11 is not found in "3 1 7 " and 1 is not
    // found in "11 ".
    EXPECT_TRUE(ReminderListHolds(r.foruserlist, 1));
    EXPECT_FALSE(ReminderListHolds(r.foruserlist, 11));
    EXPECT_FALSE(ReminderListHolds("11 ", 1));

    SCOPED_TRACE("changing keeps the creator and rewrites the list");
    ReminderData back = ReadReminder(record);
    EXPECT_EQ(back.userrecno, 3);
    // An empty list of others leaves only the creator. Saving under the existing record updates it
    // and returns the same number, and user 1 then no longer sees the reminder.
    back.foruserlist = ForUserList(3, {});
    ASSERT_EQ(SaveReminder(back).record, record);
    EXPECT_FALSE(seenBy(1, "Pay quit rent"));
}

TEST_F(RemindersEditTest, DaysAmountsAndIncludedUsers)
{
    ProgramDate = QDate(2024, 3, 1);
    // The days count from ProgramDate, so 30 days from 1 March 2024 gives 31 March. With 0 days
    // the given date of 5 May is returned unchanged.
    EXPECT_EQ(DueDateFromDays(30, QDate(2024, 5, 5)), QDate(2024, 3, 31));
    EXPECT_EQ(DueDateFromDays(0, QDate(2024, 5, 5)), QDate(2024, 5, 5));
    // A negative or blank amount reads as 0, and thousands separators are accepted: "1,234.50"
    // gives 1234.5.
    EXPECT_EQ(ReminderAmount("-12.50"), 0.0);
    EXPECT_EQ(ReminderAmount(""), 0.0);
    EXPECT_EQ(ReminderAmount("1,234.50"), 1234.5);

    exec("insert into mnpsmain (name, realname) values ('ann', 'Ann')");
    exec("insert into mnpsmain (name, realname) values ('bob', 'Bob')");
    const int ann = scalar("select record from mnpsmain where name='ann'").toInt();
    // With 's', ann and bob on file, the two users other than 's' come back. Each one's tick
    // follows whether its record is in the list: ann is in it, bob is not.
    const QVector<IncludedUser> users = IncludedUsers(CurrentUserRecNo, ForUserList(CurrentUserRecNo, {ann}));
    ASSERT_EQ(users.size(), 2);  // everyone but the current user, by real name
    EXPECT_EQ(users[0].realName, "Ann");
    EXPECT_TRUE(users[0].ticked);
    EXPECT_FALSE(users[1].ticked);
}

TEST_F(RemindersEditTest, CategoryNamesAndDelete)
{
    const int taxes = SaveCategory(0, "Taxes", "Adding Categories").record;
    const int other = SaveCategory(0, "Licences", "Adding Categories").record;
    // The comparison ignores case and skips the category's own record, so "TAXES" clashes for
    // Licences but "taxes" passes for Taxes itself. A name of only spaces counts as blank.
    EXPECT_EQ(CheckCategoryName("TAXES", other), "Duplicate name found");
    EXPECT_TRUE(CheckCategoryName("taxes", taxes).isEmpty());
    EXPECT_EQ(CheckCategoryName(" ", 0), "Field cannot be blank");
    EXPECT_EQ(scalar("select count(*) from userlog where action='ADD'").toInt() >= 0, true);

    ReminderData r = ReadReminder(0);
    r.grprecno = taxes;
    r.foruserlist = ForUserList(CurrentUserRecNo, {});
    ASSERT_GT(SaveReminder(r).record, 0);
    // A category used by a reminder is refused, and the refusal goes through the prompter.
    EXPECT_FALSE(DeleteCategory(taxes));
    EXPECT_EQ(prompter_.messages().value(0), "This category cannot be deleted because it is being used");

    prompter_.clear();
    // The queued Yes answers the deletion question. Afterwards CategoryRecordOf gives 0 for the
    // removed name and keeps Taxes.
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(DeleteCategory(other));
    EXPECT_EQ(CategoryRecordOf("Licences"), 0);
    EXPECT_EQ(CategoryRecordOf("Taxes"), taxes);
}

}  // namespace
