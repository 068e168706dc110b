// The batch manager and the batch form, offscreen.

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "ledger/forms/frmbatch.h"
#include "ledger/forms/frmbatchdet.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/moduleaccess.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/saveoutcomes.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Op = ui::BrowseForm::Operation;

// Sets up seven users, gives user 1 every batch right, fixes the program date at 10 May 2024 and
// installs a window hook, so the forms run offscreen without opening real windows.
class BatchForms : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Users 1 to 7 by record; the admin is the one logged in.
        sql("delete from mnpsmain");
        // Records 1 to 7 get the names U1 to U7 and the real names User 1 to User 7; the real
        // names are what the allowed-users list shows as item text.
        for (int i = 1; i <= 7; ++i) {
            sql("insert into mnpsmain (record, name, realname) values (:r, :n, :m)",
                {{"r", i}, {"n", QString("U%1").arg(i)}, {"m", QString("User %1").arg(i)}});
        }
        setRights(1, {});
        CurrentUserRecNo = 1;
        ProgramDate = QDate(2024, 5, 10);
        // Every batch from the fixture is handed to user 1, the logged-in user.
        sql("update batch set userrecno=1");
        // The hook logs each request as class:tag. A detail form is built and passed to
        // openDetail_ only when that callback is set; every other request is answered with
        // ModalCancel, so nothing else opens.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            if (r.formClass == "TfrmBatchdet" && openDetail_) {
                TfrmBatchdet form(r.tag.value_or(0));
                openDetail_(form);
                return ui::ModalOk;
            }
            return ui::ModalCancel;
        });
    }
    void TearDown() override
    {
        // Removes the hook before the fixture goes away, because the hook's lambda captures this.
        ui::setWindowHook(nullptr);
        GLFixture::TearDown();
    }

    // Stores the user's module list as the listed codes joined by underscores, with an underscore
    // at each end, leaving out the codes in without. The cached users query is refreshed when it
    // is open, so a form already shown picks up the new rights.
    void setRights(int user, QList<int> without)
    {
        QStringList codes;
        for (int c : {mod::AddBatches, mod::AddFromBatch, mod::ChangeBatches, mod::DisplayBatches, mod::DeleteBatches,
                      mod::LockBatches, mod::HideBatch, mod::PrintSummaryBatchList, 2008045}) {
            if (!without.contains(c)) codes << QString::number(c);
        }
        sql("update mnpsmain set modules=:m where record=:r", {{"m", "_" + codes.join("_") + "_"}, {"r", user}});
        if (dtaQry3->qryMnpsmain.active()) dtaQry3->qryMnpsmain.refresh();
    }

    // Reopens the shared batch query on module GT and moves it to record; the detail forms below
    // open on this current row.
    void positionOn(int record)
    {
        Settings[slot::ModeWord] = "GT";
        db::Query& q = dtaQry3->qryBatch;
        q.close();
        q.paramByName("cModule").setAsString("GT");
        q.open();
        q.locate("record", record);
    }

    QStringList opened_;
    std::function<void(TfrmBatchdet&)> openDetail_;
};

TEST_F(BatchForms, AddingCountsAndRefusesAnIdTakenInTheModule)
{
    positionOn(batch1);
    TfrmBatchdet form(mod::AddBatches);
    form.show();
    // The add defaults come from the program date: the batch spans the month containing 10 May
    // 2024, that is 1 to 31 May.
    EXPECT_EQ(form.windowTitle(), "Adding Batch (Count: 1)");
    EXPECT_EQ(form.edtDescription->text(), "*Change Me*");
    EXPECT_EQ(form.datStartdate->date(), QDate(2024, 5, 1));
    EXPECT_EQ(form.datEnddate->date(), QDate(2024, 5, 31));
    EXPECT_TRUE(form.chkRecurring->isVisible());

    // An ID already taken in GT is flagged in the edit's tooltip, and OK is disabled.
    form.edtBatchid->setText("1");
    EXPECT_FALSE(form.checkField(form.edtBatchid));
    EXPECT_EQ(form.edtBatchid->toolTip(), "Duplicate batch ID found");
    EXPECT_FALSE(form.cmdOK->isEnabled());
    // Each save keeps the form open for the next add and raises the count in the title by one. The
    // IDs carry a quote, so the save has to handle quoting.
    for (int n = 1; n <= 3; ++n) {
        form.edtBatchid->setText(QString("N'%1").arg(n));
        ASSERT_TRUE(form.checkField(form.edtBatchid));
        ASSERT_TRUE(form.save()) << n;
        EXPECT_EQ(form.windowTitle(), QString("Adding Batch (Count: %1)").arg(n + 1));
    }
    // The quote is doubled inside the SQL literal, so the LIKE matches IDs that start with N'.
    EXPECT_EQ(scalar("select count(*) from batch where batchid like 'N''%'").toInt(), 3);
    // The oldest log row took its module from the window title at the time of the first save.
    EXPECT_EQ(scalar("select module from userlog order by record limit 1").toString(), "Adding Batch (Count: 1)");
    // SavedRecNo is left on the last batch saved, N'3.
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), scalar("select record from batch where batchid=:b", {{"b", "N'3"}}).toInt());

    // The same ID in another module is free.
    Settings[slot::ModeWord] = "DI";
    TfrmBatchdet other(mod::AddBatches);
    other.show();
    // The recurring box is shown under GT but hidden under DI.
    EXPECT_FALSE(other.chkRecurring->isVisible());
    other.edtBatchid->setText("1");
    EXPECT_TRUE(other.checkField(other.edtBatchid));
}

TEST_F(BatchForms, TheOwnerIsAlwaysAllowedAndTicksAreKeptInListOrder)
{
    positionOn(batch1);
    TfrmBatchdet form(mod::ChangeBatches);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Changing Batch");
    EXPECT_TRUE(form.checkField(form.edtBatchid));  // its own ID
    // Owner only stores just the owner, user 1.
    form.radOwneronly->click();
    ASSERT_TRUE(form.save());
    EXPECT_EQ(ReadBatch(batch1).allowedusers, "_1_");

    positionOn(batch1);
    TfrmBatchdet again(mod::ChangeBatches);
    again.show();
    QListWidget* list = again.lstAllowedusers;
    // Only users 7 and 3 are ticked, and user 1 is left unticked. The stored list still comes out
    // as _1_3_7_: the owner is added, and the ticks follow list order.
    for (int i = 0; i < list->count(); ++i) {
        const int user = list->item(i)->data(Qt::UserRole).toInt();
        list->item(i)->setCheckState(user == 7 || user == 3 ? Qt::Checked : Qt::Unchecked);
    }
    ASSERT_TRUE(again.save());
    EXPECT_EQ(ReadBatch(batch1).allowedusers, "_1_3_7_");
}

TEST_F(BatchForms, AddFromCopiesTheBatchAndDisplayPagesThroughTheList)
{
    // The source batch is given every field the copy should carry, so each one can be checked on
    // the copy.
    sql("update batch set locked=True, recurring=True, allowedusers='_1_4_', description='Rent' where record=:b",
        {{"b", batch2}});
    positionOn(batch2);
    {
        TfrmBatchdet copy(mod::AddFromBatch);
        copy.show();
        EXPECT_EQ(copy.windowTitle(), "Adding Batch (From Batch ID 2)");
        EXPECT_EQ(copy.edtDescription->text(), "Rent");
        EXPECT_TRUE(copy.chkLocked->isChecked());
        EXPECT_TRUE(copy.chkRecurring->isChecked());
        QStringList ticked;
        for (int i = 0; i < copy.lstAllowedusers->count(); ++i)
            if (copy.lstAllowedusers->item(i)->checkState() == Qt::Checked) ticked << copy.lstAllowedusers->item(i)->text();
        // Allowed users appear as ticked items labelled by real name.
        EXPECT_EQ(ticked, QStringList({"User 1", "User 4"}));
        copy.edtBatchid->setText("3");
        ASSERT_TRUE(copy.save());
        // Add From closes after one save, unlike a plain add.
        EXPECT_FALSE(copy.isVisible());  // a copy is one batch
    }
    const BatchInfo made = FindBatch("GT", "3");
    EXPECT_EQ(made.allowedusers, "_1_4_");
    EXPECT_FALSE(made.hide);

    positionOn(batch1);
    // Display mode hides OK, relabels Cancel as Close, and moves through the positioned list with
    // the navigator.
    TfrmBatchdet show(mod::DisplayBatches);
    show.show();
    EXPECT_EQ(show.windowTitle(), "Displaying Batch");
    EXPECT_FALSE(show.cmdOK->isVisible());
    EXPECT_EQ(show.cmdCancel->text(), "Close");
    show.navigator->move(ui::RecordNavigator::Move::Next);
    EXPECT_EQ(show.edtBatchid->text(), "2");
    EXPECT_EQ(show.edtDescription->text(), "Rent");
}

TEST_F(BatchForms, AFailedSaveKeepsTheFormAndWritesNothing)
{
    positionOn(batch1);
    const int logs = count("userlog");
    const QStringList before = rowsText("select * from batch order by record");
    // The trigger aborts any update on batch, so the change's write fails inside the engine.
    native("create trigger fail_batch before update on batch begin select raise(abort, 'forced failure'); end;");
    TfrmBatchdet form(mod::ChangeBatches);
    form.show();
    form.edtDescription->setText("Other");
    EXPECT_FALSE(form.save());
    EXPECT_TRUE(form.isVisible());
    // The user sees the general message followed by the engine's own text, and the form stays
    // open.
    EXPECT_EQ(prompter_.messages(),
              QStringList{"This data could not be saved at this time. Please try again later.\nforced failure"});
    EXPECT_EQ(rowsText("select * from batch order by record"), before);
    EXPECT_EQ(count("userlog"), logs);
}

TEST_F(BatchForms, ASaveStoppedByAnotherWorkstationSaysWhyAsAWarning)
{
    positionOn(batch1);
    const QStringList before = rowsText("select * from batch order by record");
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        if (c.outcome == SaveOutcome::Failed) continue;  // the failure's own message, above
        SCOPED_TRACE(c.name);
        // Messages are cleared on each pass, so each case's single warning is counted on its own.
        prompter_.clear();
        TfrmBatchdet form(mod::ChangeBatches);
        form.show();
        form.edtDescription->setText("Other");
        {
            // Writes to batch are blocked only while this scope lasts.
            testsupport::StoppedSaves stop(c, DataDir, conn(), "batch");
            EXPECT_FALSE(form.save());
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(prompter_.messages(),
                  QStringList{"This data could not be saved at this time. Please try again later.\n" + c.message});
        ASSERT_EQ(prompter_.records().size(), 1);
        // Every stop case other than the engine failure is shown as a warning.
        EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(rowsText("select * from batch order by record"), before);
    }
}

TEST_F(BatchForms, ManagerDeleteLockHideAndColours)
{
    // Adds a DN batch that a consign row uses, then withholds the right to delete.
    const int dn = addBatch("D1", false, "DN");
    sql("update batch set userrecno=1");
    sql("insert into consign (batchrecno) values (:b)", {{"b", dn}});
    setRights(1, {mod::DeleteBatches});
    TfrmBatch form;
    form.show();
    form.cboModule->setCurrentIndex(4);  // DN
    // DN shows no List or Merge button but keeps Summary.
    EXPECT_FALSE(form.button(Op::List)->isVisible());
    EXPECT_FALSE(form.cmdMerge->isVisible());
    EXPECT_TRUE(form.cmdSummary->isVisible());
    form.button(Op::Delete)->click();
    // The in-use test comes before the right to delete.
    EXPECT_EQ(prompter_.messages(), QStringList{"Batch ID cannot be deleted because it is being used"});
    // Nothing was deleted: batch1, batch2 and the DN batch remain.
    EXPECT_EQ(count("batch"), 3);

    form.cboModule->setCurrentIndex(0);  // GT again
    EXPECT_TRUE(form.button(Op::List)->isVisible());
    EXPECT_TRUE(form.cmdMerge->isVisible());
    prompter_.clear();
    setRights(1, {});
    form.batchList()->locate("record", batch2);
    // Yes is queued before each click, for any question that click asks.
    prompter_.answer(ui::Button::Yes);
    form.cmdLock->click();
    EXPECT_TRUE(ReadBatch(batch2).locked);
    prompter_.answer(ui::Button::Yes);
    form.cmdHide->click();
    EXPECT_TRUE(ReadBatch(batch2).hide);
    // batch2, now both locked and hidden, draws orange; the row for batch1 does not.
    EXPECT_EQ(form.grid()->rowStyle(1, 1).background, QColor(255, 118, 53));  // locked and hidden: orange
    EXPECT_NE(form.grid()->rowStyle(0, 0).background, QColor(255, 118, 53));

    // A failed write leaves the list showing what is stored.
    native("create trigger fail_lock before update on batch begin select raise(abort, 'forced failure'); end;");
    // This click would unlock batch2. The failed update leaves the list still showing it locked.
    form.batchList()->locate("record", batch2);
    prompter_.answer(ui::Button::Yes);
    form.cmdLock->click();
    EXPECT_TRUE(form.batchList()->fieldByName("locked").asBoolean());
    native("drop trigger fail_lock");

    form.batchList()->locate("record", batch1);
    prompter_.answer(ui::Button::Yes);
    form.button(Op::Delete)->click();
    // ReadBatch gives record 0 for a batch that has been deleted.
    EXPECT_FALSE(ReadBatch(batch1).record);
    EXPECT_EQ(scalar("select action from userlog order by record desc").toString(), "DELETE");
    // Only batch2 remains in the GT list.
    EXPECT_EQ(form.batchList()->recordCount(), 1);
    // Events are processed so that each form is painted before its shot is saved.
    QApplication::processEvents();
    testsupport::saveShot(&form, "batch-manager.png");
    TfrmBatchdet detail(mod::ChangeBatches);
    detail.show();
    QApplication::processEvents();
    testsupport::saveShot(&detail, "batch-detail.png");
}

TEST_F(BatchForms, ButtonOrderAndListOnAnEmptyModule)
{
    TfrmBatch form;
    form.show();
    // Collects the captions of the buttons in the button column that would be visible on the form,
    // in layout order.
    const auto shownButtons = [&form] {
        QStringList texts;
        for (int i = 0; i < form.buttonColumn()->count(); ++i) {
            auto* b = qobject_cast<QPushButton*>(form.buttonColumn()->itemAt(i)->widget());
            if (b && b->isVisibleTo(&form)) texts << b->text();
        }
        return texts;
    };
    EXPECT_EQ(shownButtons(), QStringList({"&Add", "Add &From", "&Change", "&Display", "De&lete", "Li&st", "S&ummary",
                                           "Loc&k", "&Hide", "&Merge", "Close"}));
    // Switching to DN drops List and Merge and keeps the other buttons in the same order.
    form.cboModule->setCurrentIndex(form.cboModule->findData("DN"));
    EXPECT_EQ(shownButtons(), QStringList({"&Add", "Add &From", "&Change", "&Display", "De&lete", "S&ummary", "Loc&k",
                                           "&Hide", "Close"}));

    // A module without batches still lists (an empty batch), with no owner test.
    ui::windowRegistry().add("TfrmReports", [](const ui::WindowRequest&) { return ui::ModalOk; });
    QStringList seen;
    // The report window is registered to return ModalOk. This hook replaces the fixture's hook and
    // also records BatchId and BatchRecNo at the moment the list form is requested.
    ui::setWindowHook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
        seen << Settings[slot::BatchId].toString() + "/" + Settings[slot::BatchRecNo].toString();
        return ui::ModalOk;
    });
    // Appends 2002235 to user 1's codes; the stored string already ends in an underscore, so the
    // list stays delimited.
    sql("update mnpsmain set modules=modules || '2002235_' where record=1");
    dtaQry3->qryMnpsmain.refresh();
    form.cboModule->setCurrentIndex(form.cboModule->findData("CD"));
    ASSERT_EQ(form.batchList()->recordCount(), 0);
    form.button(Op::List)->click();
    ui::windowRegistry().clear();
    EXPECT_EQ(opened_, QStringList({"TfrmReports:2002235"}));
    // With no batch in CD, List still runs, with an empty BatchId and BatchRecNo 0, and raises no
    // message.
    EXPECT_EQ(seen, QStringList({"/0"}));
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

TEST_F(BatchForms, MergeModeMergesTheBatchCheckedOnEntry)
{
    // A recurring batch R, owned by user 1, holding one balanced journal.
    const int recurring = addBatch("R");
    sql("update batch set recurring=True, userrecno=1 where record=:r", {{"r", recurring}});
    GLTranSave s = journal({line(rent, 10, 0), line(bank, 0, 10)});
    s.header.batchrecno = recurring;
    ASSERT_TRUE(SaveGLTransaction(s).ok);

    TfrmBatch form;
    form.show();
    form.batchList()->locate("record", recurring);
    prompter_.answer(ui::Button::Yes);
    form.cmdMerge->click();
    ASSERT_TRUE(form.mergeMode());
    EXPECT_EQ(form.closeButton()->text(), "Cancel");
    // In merge mode the close button reads Cancel and Add is disabled. The start button stays off
    // while the target is blank.
    EXPECT_FALSE(form.button(Op::Add)->isEnabled());
    EXPECT_EQ(form.edtTarget->toolTip(), "Batch ID cannot be blank");
    EXPECT_FALSE(form.cmdStartMerge->isEnabled());
    form.edtTarget->setText("R");
    // Emitting editingFinished runs the target check the way leaving the edit would; setText alone
    // does not emit it.
    emit form.edtTarget->editingFinished();
    EXPECT_EQ(form.edtTarget->toolTip(), "The target batch ID cannot be the same as the source batch ID");
    form.edtTarget->setText("2");
    emit form.edtTarget->editingFinished();
    ASSERT_TRUE(form.cmdStartMerge->isEnabled());
    form.datTrandate->setDate(QDate(2024, 5, 31));
    form.batchList()->locate("record", batch1);  // the source stays the one checked
    form.cmdStartMerge->click();
    // One journal merged, reported in the singular.
    EXPECT_EQ(prompter_.messages().last(), "1 transaction merged successfully");
    EXPECT_FALSE(form.mergeMode());
    // The journal copy is in batch2, and batch1, the row positioned when the merge started,
    // received none.
    EXPECT_EQ(scalar("select count(*) from gltran where batchrecno=:b", {{"b", batch2}}).toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from gltran where batchrecno=:b", {{"b", batch1}}).toInt(), 0);
}

}  // namespace
