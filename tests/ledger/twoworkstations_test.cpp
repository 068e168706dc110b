// Two workstations changing one GL transaction through its window: the
// header fields each changed are both kept, in either order, and so are lines
// changed on the other workstation while this one changed the header only;
// the same field or the lines changed by both, or the transaction deleted
// meanwhile, refuse the second save, and nothing of it is written. The other workstation is this test
// program run again (GLTwoWorkstationsChild.Run).

#include "tests/ledger/glfixture.h"

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "ledger/forms/frmgltranb.h"
#include "ledger/forms/frmgltrand.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/support/changedrecord.h"
#include "tests/support/twoworkstations.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The process-wide settings of the ledger tests' company, which a second
// workstation sets up for itself.
void ledgerSettings(int Batch)
{
    // Settings is process-wide, so the fixture's SetUp and the child's Run each call this with the
    // batch record they read from their own copy of the company.
    Settings[slot::LogUser] = true;
    Settings[slot::BatchesOn] = true;
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    Settings[slot::GstOn] = true;
    SetCurrentBatch(ReadBatch(Batch));
    ProgramDate = QDate(2024, 5, 10);
    // Every access check passes, and any window the code asks to open is answered with
    // ModalCancel, so nothing waits on a user.
    ui::setAccessCheck([](int) { return true; });
    ui::setWindowHook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
}

// The transaction's window, open for a change.
std::unique_ptr<TfrmGltrand> openTransaction(int Batch)
{
    // The query is closed before the new batch is bound to both parameters, and it is on its first
    // row before the window is built; SetUp saves one transaction in batch1, so that row is the
    // transaction.
    db::Query& list = dtaQry3->qryGltran;
    list.close();
    list.paramByName(QStringLiteral("nBatchrecno1")).setAsInteger(Batch);
    list.paramByName(QStringLiteral("nBatchrecno2")).setAsInteger(Batch);
    list.open();
    list.first();
    auto form = std::make_unique<TfrmGltrand>(mod::ChangeGLTransactions);
    form->show();
    return form;
}

// What a workstation types: "line" (two more lines, five each way, like the
// first two), else the payee.
void typeCase(TfrmGltrand& Form, const QString& Case)
{
    // Each added line copies one of the first two lines, keeping its side but with an amount of 5:
    // the 10/0 rent and 0/10 bank lines from SetUp give 5/0 and 0/5, so the transaction stays
    // balanced and its debit total goes from 10 to 15.
    if (Case == QLatin1String("line")) {
        QList<GLTranLine>& lines = Form.transactionLines();
        for (int i = 0; i < 2; ++i) {
            GLTranLine l = lines[i];
            // The copies get gltranrecno2 values of -1 and -2, so they differ from each other and
            // from the stored lines they were copied from.
            l.gltranrecno2 = -1 - i;
            l.debit = l.debit > 0 ? 5 : 0;
            l.credit = l.credit > 0 ? 5 : 0;
            l.desc = QStringLiteral("Added");
            lines << l;
        }
        // The list was changed directly rather than through the window's controls, so the window
        // is redrawn, its totals are recomputed and it is marked changed, as typing would do.
        Form.showLines();
        Form.recalcTotals();
        Form.setFieldsChanged(true);
    } else {
        Form.edtPayee->setText(Case);
    }
}

// Opens the transaction from the GL transaction manager's list, as its
// Change does, and runs Use on the window the manager opened.
void changeFromManager(const std::function<void(TfrmGltrand&)>& Use)
{
    // The window is opened through the manager's Change button rather than built directly, so the
    // same path the user takes is exercised.
    TfrmGltranb manager(mod::ManageGLTransactions);
    manager.show();
    // Only TfrmGltrand requests get nullopt and go on to the registered factory; any other window
    // is still cancelled.
    ui::setWindowHook([](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass == QLatin1String("TfrmGltrand")) return std::nullopt;
        return ui::ModalCancel;
    });
    // The factory builds the window with the request's tag (0 when there is none) and runs Use
    // while the click is still in progress. It clears the changed flag before the window goes out
    // of scope and answers ModalCancel.
    ui::windowRegistry().add(QStringLiteral("TfrmGltrand"), [&Use](const ui::WindowRequest& r) {
        TfrmGltrand entry(r.tag.value_or(0));
        entry.show();
        Use(entry);
        entry.setFieldsChanged(false);
        return ui::ModalCancel;
    });
    manager.button(ui::BrowseForm::Operation::Change)->click();
    // The factory holds Use by reference, so it is removed, and the cancel-all hook restored,
    // before this function returns.
    ui::windowRegistry().clear();
    ui::setWindowHook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
}

// The second workstation is run by OtherWorkstationWindow as a separate process. It opens the
// child's company copy as ADMIN, types its case, signals ready, and waits for go so the parent
// decides whose save comes first. Then it saves and reports the result back.
TEST(GLTwoWorkstationsChild, Run)
{
    // The child finds its company directory through otherDir; when the test binary is run on its
    // own that is empty, and the test does nothing.
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    CurrentUserRecNo = cdata::scalar(QStringLiteral("select record from mnpsmain where name='ADMIN'")).toInt();
    const int batch = cdata::scalar(QStringLiteral("select record from batch where batchid='1'")).toInt();
    ledgerSettings(batch);
    const auto play = [&prompter](TfrmGltrand& form, const QString& Case) {
        typeCase(form, Case);
        // Typing happens before the wait, so when the parent calls go only the save is left, and
        // the two saves are ordered exactly as the test chooses.
        testsupport::readyThenWaitForGo();
        const bool saved = form.save();
        // The saved flag and any prompter messages are what the parent gets from finish().
        testsupport::reportSave(saved, prompter.messages());
        form.setFieldsChanged(false);
    };
    const QString kase = testsupport::otherCase();
    // Mid(8) drops the eight-character "manager/" prefix: "manager/Theirs" types the payee Theirs
    // in a window opened from the manager.
    if (kase.startsWith(QLatin1String("manager/"))) {
        changeFromManager([&](TfrmGltrand& form) { play(form, kase.mid(8)); });
    } else {
        std::unique_ptr<TfrmGltrand> form = openTransaction(batch);
        play(*form, kase);
    }
    ui::setWindowHook(nullptr);
    ui::setAccessCheck({});
}

class GLTwoWorkstations : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Sets the module list the windows are opened with; the user record this changes is the
        // one CurrentUserRecNo points at.
        sql("update mnpsmain set modules='_2008105_2008110_2008115_2008120_'");
        sql("update batch set userrecno=:u", {{"u", CurrentUserRecNo}});
        ledgerSettings(batch1);
        // One balanced journal, rent debit 10 against bank credit 10, is the transaction every
        // test changes; its record goes in record_ for header() and stored().
        GLTranSave s = journal({line(rent, 10, 0), line(bank, 0, 10)});
        const GLTranSaveResult r = SaveGLTransaction(s);
        ASSERT_TRUE(r.ok) << r.outcome.message.toStdString();
        record_ = r.record;
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        GLFixture::TearDown();
    }
    QString header(const char* field)
    {
        // The column name is put straight into the SQL, so callers pass literal column names of
        // gltran.
        return scalar(QStringLiteral("select %1 from gltran where record=:r").arg(QLatin1String(field)), {{"r", record_}})
            .toString();
    }
    // The transaction's lines and GL rows as stored.
    QString stored()
    {
        // Each row becomes "glrecno,debit,credit", and rows are joined with '|'. The gltran2 lines
        // come first, then the gledger rows, so any change to either shows as a different string.
        QStringList out;
        for (const char* s : {"select glrecno, debit, credit from gltran2 where gltranrecno=:r order by record",
                              "select glrecno, debit, credit from gledger where tranrecno=:r and trantype='GLTRAN' "
                              "order by record"}) {
            for (const db::Row& row : sql(QString::fromLatin1(s), {{"r", record_}}).rows) {
                QStringList v;
                for (const QVariant& x : row) v << x.toString();
                out << v.join(QLatin1Char(','));
            }
        }
        return out.join(QLatin1Char('|'));
    }
    int record_ = 0;
};

TEST_F(GLTwoWorkstations, HeaderFieldsChangedByEachAreBothKeptInEitherOrder)
{
    // Four passes: the other workstation saves first or second, twice each, and each pass saves
    // over the previous pass's values.
    for (const bool otherFirst : {true, false}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(QStringLiteral("%1 first, round %2").arg(otherFirst ? "other" : "this").arg(round).toStdString());
            prompter_.clear();
            std::unique_ptr<TfrmGltrand> form = openTransaction(batch1);
            // The values differ from pass to pass, so a value left by an earlier pass cannot
            // satisfy this pass's checks.
            const QString addref = QStringLiteral("REF-%1%2").arg(otherFirst).arg(round);
            const QString payee = QStringLiteral("Payee %1%2").arg(otherFirst).arg(round);
            form->edtAddref->setText(addref);
            // The child types the payee while this window has changed only addref, so the two
            // saves touch different header fields.
            testsupport::OtherWorkstationWindow other(QStringLiteral("GLTwoWorkstationsChild.Run"), DataDir,
                                                      temp_.sub(QStringLiteral("other")), payee);
            // Ready means the child has opened the transaction and typed, so both windows now hold
            // the same loaded version.
            ASSERT_TRUE(other.ready());
            QStringList theirs;
            if (otherFirst) {
                other.go();
                theirs = other.finish();
            }
            // This save must succeed whether or not the child has already saved; its messages are
            // printed when it fails.
            EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            if (!otherFirst) {
                other.go();
                theirs = other.finish();
            }
            // Both fields are checked from the database after both saves, so neither save may
            // overwrite the other's field with its loaded value.
            EXPECT_EQ(theirs, QStringList{QStringLiteral("saved")});
            EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(header("addref"), addref);
            EXPECT_EQ(header("payee"), payee);
            form->setFieldsChanged(false);
        }
    }
}

TEST_F(GLTwoWorkstations, ConflictsAreRefusedWithNothingWritten)
{
    struct Case {
        const char* name;
        QString message;
        const char* other;  // what the other workstation stores meanwhile
        bool typeLines;     // this window changes a line too
    };
    // Both windows see one changed-record refusal for a changed header or lines, and a separate
    // message when the row is gone.
    const QString changed = testsupport::changedRecordRefusal("GL transaction");
    const QString deleted = QStringLiteral("That record has been deleted or its ID changed");
    const Case cases[] = {
        {"the same header field", changed, "update gltran set addref='THEIRS'", false},
        {"the lines on both", changed, "update gltran2 set desc='Theirs' where record=(select min(record) from gltran2)",
         true},
        {"the transaction deleted", deleted, "delete from gltran", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<TfrmGltrand> form = openTransaction(batch1);
        form->edtAddref->setText(QStringLiteral("MINE"));
        // The line is changed directly in the window's list, and the other workstation's statement
        // changes the lowest gltran2 record, so both sides have touched the lines.
        if (c.typeLines) form->transactionLines()[1].desc = QStringLiteral("typed here");
        // The other workstation's change is made with plain SQL after this window has loaded the
        // transaction.
        sql(QString::fromLatin1(c.other));
        // The snapshots are taken after the other change, so the checks below show that nothing
        // from this refused save reached the lines, the GL rows or the header.
        const QString before = stored();
        const QString addrefBefore = header("addref");
        EXPECT_FALSE(form->save());
        EXPECT_EQ(prompter_.messages(), QStringList{c.message});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        // After a refusal the window stays open with what was typed, so the user loses no input.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->edtAddref->text(), QStringLiteral("MINE"));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(header("addref"), addrefBefore);
        form->setFieldsChanged(false);
        form.reset();
        // Clears the other case's addref so the next case starts from the same stored header.
        sql("update gltran set addref=''");
    }
}

// Through the GL transaction manager: a header field changed here and lines
// added there are both kept, whichever side adds the lines; the same field
// changed on both is refused with what to do, and the transaction opened
// again shows the other's value and saves.
TEST_F(GLTwoWorkstations, ThroughTheManagerLinesAndHeaderBothKeptSameFieldRefusedAndReopenedSaves)
{
    const auto lineCount = [this] {
        return scalar("select count(*) from gltran2 where gltranrecno=:r", {{"r", record_}}).toInt();
    };
    // In one pass this window adds lines and the child types the payee; in the other pass the
    // roles swap. Either way, lines and header are changed on different workstations.
    for (const bool lineHere : {true, false}) {
        SCOPED_TRACE(lineHere ? "the lines added here" : "the lines added there");
        const int before = lineCount();
        const QString payee = QStringLiteral("Payee %1").arg(lineHere);
        changeFromManager([&](TfrmGltrand& form) {
            typeCase(form, lineHere ? QStringLiteral("line") : payee);
            testsupport::OtherWorkstationWindow other(
                QStringLiteral("GLTwoWorkstationsChild.Run"), DataDir, temp_.sub(QStringLiteral("other")),
                QStringLiteral("manager/") + (lineHere ? payee : QStringLiteral("line")));
            ASSERT_TRUE(other.ready());
            other.go();
            // The child saves first, so this window's save is the one that has to merge with a
            // version it did not load.
            ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
            prompter_.clear();
            EXPECT_TRUE(form.save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
        });
        EXPECT_EQ(header("payee"), payee);
        EXPECT_EQ(lineCount(), before + 2);
        // The GL rows follow the lines as stored.
        EXPECT_EQ(scalar("select sum(debit) from gledger where tranrecno=:r and trantype='GLTRAN'", {{"r", record_}})
                      .toDouble(),
                  scalar("select sum(debit) from gltran2 where gltranrecno=:r", {{"r", record_}}).toDouble());
        // Each pass adds a 5/0 and a 0/5 line. The first pass starts with two lines and expects 10
        // + 5*1 = 15; the second starts with four lines and expects 10 + 5*2 = 20.
        EXPECT_EQ(scalar("select amt from gltran where record=:r", {{"r", record_}}).toDouble(), 10.0 + 5 * (before / 2));
    }

    // Both windows now change the payee. The child saves Theirs first, so this window's save of
    // Mine is refused and keeps Mine on screen.
    changeFromManager([&](TfrmGltrand& form) {
        form.edtPayee->setText(QStringLiteral("Mine"));
        testsupport::OtherWorkstationWindow other(QStringLiteral("GLTwoWorkstationsChild.Run"), DataDir,
                                                  temp_.sub(QStringLiteral("other")), QStringLiteral("manager/Theirs"));
        ASSERT_TRUE(other.ready());
        other.go();
        ASSERT_EQ(other.finish(), QStringList{QStringLiteral("saved")});
        prompter_.clear();
        EXPECT_FALSE(form.save());
        EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal("GL transaction")});
        EXPECT_EQ(form.edtPayee->text(), QStringLiteral("Mine"));
    });
    EXPECT_EQ(header("payee"), QStringLiteral("Theirs"));
    // Reopened from the manager, the window loads Theirs, and the save of Mine now succeeds
    // because it is based on the current version.
    changeFromManager([&](TfrmGltrand& form) {
        EXPECT_EQ(form.edtPayee->text(), QStringLiteral("Theirs"));
        form.edtPayee->setText(QStringLiteral("Mine"));
        prompter_.clear();
        EXPECT_TRUE(form.save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(header("payee"), QStringLiteral("Mine"));
}

}  // namespace
