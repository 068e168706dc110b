// The reminder and category windows offscreen.

#include "tests/app/appfixture.h"
#include "core/modulecodes.h"
#include "tests/support/nativesql.h"

#include "app/forms/frmcategory.h"
#include "app/forms/frmcatdet.h"
#include "app/forms/frmremind.h"
#include "app/remindersedit.h"
#include "platform/db/database.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "tests/support/nolimit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Starts the application with the supervisor as the current user, adds a second user, ann, and
// creates a Taxes category for reminders to belong to.
class FrmRemindTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        // The current user's record becomes the owner of saved reminders and the first number in
        // their user lists.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='s'").toInt();
        exec("insert into mnpsmain (name, realname) values ('ann', 'Ann')");
        ann_ = scalar("select record from mnpsmain where name='ann'").toInt();
        // taxes_ keeps the new category's record for comparing with what reminders store.
        taxes_ = SaveCategory(0, "Taxes", "Adding Categories").record;
    }
    void shot(QWidget& w, const char* file)
    {
        w.show();
        ASSERT_TRUE(w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(file)));
    }
    int ann_ = 0;
    int taxes_ = 0;
};

TEST_F(FrmRemindTest, AddingRemindersKeepsTheLastDueDate)
{
    // A fixed program date makes the due date predictable: thirty days later lands on the 31st of
    // the same month.
    ProgramDate = QDate(2024, 3, 1);
    TfrmRemind f(mod::AddReminders);
    shot(f, "frmremind.png");
    EXPECT_EQ(f.windowTitle(), "Adding Reminders (Count: 1)");
    EXPECT_FALSE(f.dbNav->isVisible());
    f.cboGroup->setCurrentText("Taxes");
    f.edtDesc->setText("Quit rent");
    f.checkField(f.edtDesc);
    f.spnDays2exp->setValue(30);
    f.checkField(f.spnDays2exp);
    EXPECT_EQ(f.datExpdate->date(), QDate(2024, 3, 31));
    // A negative amount is put back to 0 by the field check.
    f.edtAmt->setValue(-5);
    f.checkField(f.edtAmt);
    EXPECT_EQ(f.edtAmt->value(), 0.0);
    // Only ann is listed, because the current user is not offered in the list.
    ASSERT_EQ(f.chkIncludedusers->count(), 1);
    f.setAllUsers(true);
    f.setFieldsChanged(true);
    ASSERT_TRUE(f.save());
    const ReminderData saved = ReadReminder(Settings[slot::SavedRecNo].toInt());
    EXPECT_EQ(saved.desc, "Quit rent");
    // No long description was typed, so it takes the short description.
    EXPECT_EQ(saved.longdesc, "Quit rent");
    EXPECT_EQ(saved.grprecno, taxes_);
    // The list holds the current user first, then the ticked ann, each number followed by a space.
    EXPECT_EQ(saved.foruserlist, QString::number(CurrentUserRecNo) + " " + QString::number(ann_) + " ");
    EXPECT_EQ(saved.userrecno, CurrentUserRecNo);
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    // After a save the form is ready for the next record. The count goes up and the due date
    // carries over, while the description resets.
    EXPECT_EQ(f.windowTitle(), "Adding Reminders (Count: 2)");
    EXPECT_EQ(f.datExpdate->date(), QDate(2024, 3, 31));
    EXPECT_EQ(f.edtDesc->text(), "*Change Me*");
}

TEST_F(FrmRemindTest, CategoryNotInListAddedThroughTheCategoryForm)
{
    TfrmRemind f(mod::AddReminders);
    // Each window request goes to this callback. It cancels any form other than the category
    // detail. For that one it builds the form with the request's tag, checks that the typed name
    // was carried over through NotInListValue, saves and reports OK.
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != "TfrmCatdet") return ui::ModalCancel;
        EXPECT_TRUE(OpenedFromForm);
        EXPECT_EQ(NotInListValue, "Licences");
        TfrmCatdet d(r.tag.value_or(0));
        EXPECT_EQ(d.edtName->text(), "Licences");
        EXPECT_TRUE(d.save());
        return ui::ModalOk;
    };
    f.cboGroup->setCurrentText("Licences");
    // Answering Yes to adding the missing category opens the detail form through the callback
    // above.
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(f.checkField(f.cboGroup));
    EXPECT_EQ(prompter_.messages().value(0), "Category not found. Do you wish to add it?");
    EXPECT_GT(CategoryRecordOf("Licences"), 0);

    SCOPED_TRACE("answered No: the typed text is refused");
    f.cboGroup->setCurrentText("Permits");
    // Answering No makes the check fail, and no category is created.
    prompter_.answer(ui::Button::No);
    EXPECT_FALSE(f.checkField(f.cboGroup));
    EXPECT_EQ(CategoryRecordOf("Permits"), 0);
}

TEST_F(FrmRemindTest, FailedSaveIsReportedAndTheFocusReturnsToTheCategory)
{
    TfrmRemind f(mod::AddReminders);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kNoLimit));
    f.cboGroup->setCurrentText("Taxes");
    f.edtDesc->setText("Quit rent");
    f.edtDesc->setFocus();
    f.setFieldsChanged(true);
    // The trigger aborts every insert into remind with its own message, which save must show after
    // a newline.
    testsupport::execNative("MyData",
        "create trigger failremind before insert on remind begin select raise(abort, 'disk full'); end");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(prompter_.messages(),
              QStringList({"The reminder could not be saved at this time. Please try again later.\ndisk full"}));
    QWidget* focus = QApplication::focusWidget();
    // The combo box may be editable, in which case the focus sits on its child line edit.
    EXPECT_TRUE(focus == f.cboGroup || f.cboGroup->isAncestorOf(focus));
    // Still the same record, with what was typed, ready for another try.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Adding Reminders (Count: 1)");
    EXPECT_EQ(f.edtDesc->text(), "Quit rent");
    EXPECT_TRUE(f.fieldsChanged());
    EXPECT_EQ(scalar("select count(*) from remind").toInt(), 0);

    // With the trigger gone, the same untouched form saves on the next try.
    testsupport::execNative("MyData", "drop trigger failremind");
    EXPECT_TRUE(f.save());
    EXPECT_EQ(scalar("select count(*) from remind").toInt(), 1);
}

TEST_F(FrmRemindTest, DisplayModeStepsThroughTheUsersReminders)
{
    const QString me = QString::number(CurrentUserRecNo) + " ";
    // ReadReminder(0) gives a blank record that the lambda fills in before saving it as new.
    auto add = [&](const char* desc, QDate due, bool archived, const QString& list) {
        ReminderData r = ReadReminder(0);
        r.grprecno = taxes_;
        r.desc = desc;
        r.expdate = due;
        r.retain = archived;
        r.userrecno = CurrentUserRecNo;
        r.foruserlist = list;
        return SaveReminder(r).record;
    };
    const int may = add("May", QDate(2024, 5, 1), false, me);
    add("April", QDate(2024, 4, 1), false, me + QString::number(ann_) + " ");
    add("Archived", QDate(2024, 3, 1), true, me);
    add("Others", QDate(2024, 2, 1), false, QString::number(ann_) + " ");
    // The user's number with a digit after it is another user's number.
    add("Lookalike", QDate(2024, 1, 1), false, QString::number(CurrentUserRecNo) + "1 ");

    // SavedRecNo chooses the reminder the display opens on.
    Settings[slot::SavedRecNo] = may;
    TfrmRemind f(mod::DisplayReminders);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Displaying Reminders");
    EXPECT_TRUE(f.dbNav->isVisible());
    EXPECT_FALSE(f.cmdOK->isVisible());
    EXPECT_EQ(f.cmdCancel->text(), "Close");
    EXPECT_FALSE(f.cmdAll->isEnabled());
    EXPECT_FALSE(f.chkIncludedusers->isEnabled());
    EXPECT_EQ(f.edtDesc->text(), "May");

    const QList<QAbstractButton*> nav = f.dbNav->findChildren<QAbstractButton*>();
    ASSERT_EQ(nav.size(), 4);  // first, prior, next, last
    // ann is the only other user, so item 0 is her tick.
    auto annTicked = [&] { return f.chkIncludedusers->item(0)->checkState() == Qt::Checked; };
    struct Step {
        int button;
        const char* desc;
        bool annTicked;
    } steps[] = {
        {2, "Archived", false},  // archived ones come after the others
        {2, "Archived", false},  // the last stays the last
        {0, "April", true},      {2, "May", false}, {1, "April", true}, {3, "Archived", false},
    };
    for (const Step& s : steps) {
        nav[s.button]->click();
        EXPECT_EQ(f.edtDesc->text(), s.desc) << s.button;
        EXPECT_EQ(annTicked(), s.annTicked) << s.desc;
        // Each move also updates SavedRecNo to the reminder shown.
        EXPECT_EQ(ReadReminder(Settings[slot::SavedRecNo].toInt()).desc, s.desc);
    }
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

TEST_F(FrmRemindTest, CategoryListAndDetail)
{
    // A reminder in Taxes makes that category in use, so it cannot be deleted.
    ReminderData r = ReadReminder(0);
    r.grprecno = taxes_;
    r.foruserlist = "1 ";
    SaveReminder(r);
    const int spare = SaveCategory(0, "Spare", "Adding Categories").record;

    TfrmCategory list;
    shot(list, "frmcategory.png");
    EXPECT_EQ(list.grdCategory->rowCount(), 2);
    list.reload(taxes_);
    list.cmdDelete->click();
    EXPECT_EQ(prompter_.messages().value(0), "This category cannot be deleted because it is being used");

    // The detail form reads which category to load from CategoryBeingEdited, so it is set before
    // construction.
    CategoryBeingEdited = spare;
    TfrmCatdet d(CategoryChangeCode);
    shot(d, "frmcatdet.png");
    EXPECT_EQ(d.windowTitle(), "Changing Categories");
    // TAXES differs from Taxes only in case and is still refused as a duplicate.
    d.edtName->setText("TAXES");
    EXPECT_FALSE(d.checkField(d.edtName));
    EXPECT_EQ(d.edtName->toolTip(), "Duplicate name found");
    d.edtName->setText("Spare parts");
    ASSERT_TRUE(d.save());
    // Renaming keeps the category's record.
    EXPECT_EQ(CategoryRecordOf("Spare parts"), spare);
}

}  // namespace
