/*
 * Exercises the query window offscreen. The tests add, check and save a script in vaqcmd, run it
 * into the results grid and export it, and test scripts without keeping their changes. They also
 * cover duplicate names, the delete confirmation, stopping a long run and a full disk injected
 * through the fault layer. Runs happen on a worker, so each cmdRunClick() or cmdTestClick() is
 * followed by waitForRun() before results or messages are read. SetUp starts the workstation temp
 * files, makes ADMIN current and adds two area rows; log() reads back what each action wrote to
 * userlog.
 */
#include "maintenance/forms/frmvaq.h"
#include "services/scratchtables.h"
#include "tests/support/companyfixture.h"
#include "tests/support/faultvfs.h"
#include "tests/support/shots.h"
#include "platform/ui/widgets/statusbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <vector>

class FrmVaqTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        ASSERT_TRUE(ManageWorkstationTempFiles("start"));
        // An ADMIN user made current, so the userlog rows listed by log() belong to a known user.
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_2009005_2009010_2009015_2009020_2009025_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
        sql("insert into area (code, name) values ('PG', 'Penang')");
    }
    // Lists userlog as action|remarks in insert order. LOGIN rows are left out so that only the
    // window's own actions are compared.
    QStringList log()
    {
        QStringList out;
        for (const auto& r : sql("select action, remarks from userlog where action<>'LOGIN' order by record").rows)
            out << r.value(0).toString() + "|" + r.value(1).toString();
        return out;
    }
};

TEST_F(FrmVaqTest, AddSaveRunAndExport)
{
    TfrmVaq f;
    f.show();
    // Before Add, the window shows New Query with a default script, the name is read-only, and
    // neither Save nor Export is enabled.
    EXPECT_EQ(f.edtName->text(), "New Query");
    EXPECT_EQ(f.mmoScript->toPlainText(), "select * from glac");
    EXPECT_TRUE(f.edtName->isReadOnly());
    EXPECT_FALSE(f.cmdSave->isEnabled());
    EXPECT_FALSE(f.cmdExport->isEnabled());

    // Add proposes the first numbered New Query name with a script of its own, and Run stays off
    // while adding.
    f.cmdAddClick();
    EXPECT_EQ(f.lblMode->text(), "* Adding Query Details *");
    EXPECT_EQ(f.edtName->text(), "New Query 1");
    EXPECT_EQ(f.mmoScript->toPlainText(), "select glcode from glac");
    EXPECT_FALSE(f.cmdRun->isEnabled());
    f.edtName->setText("Areas");
    // checkScript() refuses an INTO table whose name does not start with zz: it sets a tooltip and
    // disables Save. The next script replaces it.
    f.mmoScript->setPlainText("select code, name from area into glac2");
    f.checkScript();
    EXPECT_EQ(f.mmoScript->toolTip(), "INTO file name must start with \"zz\" (without quotes)");
    EXPECT_FALSE(f.cmdSave->isEnabled());
    f.mmoScript->setPlainText("select code, name from area order by code");
    f.checkScript();
    // checkExport() reduces the path to an upper-case file name and turns .csv into .XLS. The
    // export itself later writes AREAS.XLSX in the folder of the typed path.
    f.edtExport->setText(temp_.path() + "/areas.csv");
    f.checkExport();
    EXPECT_EQ(f.edtExport->text(), "AREAS.XLS");
    f.edtExport->setText(temp_.path() + "/areas.xls");
    f.checkExport();
    f.cmdSaveClick();
    EXPECT_EQ(f.mode(), TfrmVaq::Mode::Browse);
    EXPECT_EQ(scalar("select script from vaqcmd where name='Areas'").toString(), "select code, name from area order by code");

    // The run switches to the results tab, index 1, fills one row per area with the column names
    // as headers, and enables Export.
    f.cmdRunClick();
    f.waitForRun();
    EXPECT_EQ(f.pgcMain->currentIndex(), 1);
    ASSERT_EQ(f.grdResults->rowCount(), 2);
    EXPECT_EQ(f.grdResults->horizontalHeaderItem(1)->text(), "name");
    EXPECT_EQ(f.grdResults->item(0, 1)->text(), "Kuala Lumpur");
    EXPECT_TRUE(f.cmdExport->isEnabled());
    testsupport::saveShot(&f, QCoreApplication::applicationDirPath() + "/frmvaq.png");
    f.cmdExportClick();
    EXPECT_EQ(prompter_.messages().last(), "Results successfully exported to " + temp_.path() + "/AREAS.XLSX");
    EXPECT_TRUE(QFile::exists(temp_.path() + "/AREAS.XLSX"));
    // Add, run and export each leave one userlog row with the query name; the export's remarks
    // also carry the path written.
    EXPECT_EQ(log(), QStringList({"ADD|Areas", "RUNSCRIPT|Areas", "EXPORT|Areas, " + temp_.path() + "/AREAS.XLSX"}));
}

TEST_F(FrmVaqTest, TestChangesNothingAndErrorsAndEmptyResults)
{
    // A saved script that deletes: Test calls it valid, yet the area count stays 2 and the window
    // stays in Changing mode.
    sql("insert into vaqcmd (name, script, expfile) values ('Wipe', 'delete from area', 'VAQEXP.XLS')");
    TfrmVaq f;
    f.show();
    f.cmdChangeClick();
    f.cmdTestClick();
    f.waitForRun();
    EXPECT_EQ(prompter_.messages().last(), "The command script is valid");
    EXPECT_EQ(count("area"), 2);
    EXPECT_EQ(f.mode(), TfrmVaq::Mode::Changing);

    // The second statement fails and the generic message follows. The first statement's delete is
    // not kept either, as the count of 2 at the end shows.
    f.mmoScript->setPlainText("delete from area where code='KL'; select * from nosuchtable");
    f.cmdTestClick();
    f.waitForRun();
    EXPECT_EQ(prompter_.messages().last(), "Unable to perform the run request. Please re-check your command script.");
    // A saved select matching nothing gives the no-records message when run and leaves Export
    // disabled.
    f.mmoScript->setPlainText("select * from area where code='XX'");
    f.cmdSaveClick();
    f.cmdRunClick();
    f.waitForRun();
    EXPECT_EQ(prompter_.messages().last(), "No records found that match your criteria");
    EXPECT_FALSE(f.cmdExport->isEnabled());
    EXPECT_EQ(count("area"), 2);
}

TEST_F(FrmVaqTest, TenthNewQueryIsADuplicateAndDeleteAsks)
{
    // With New Query 1 to 10 already taken, Add proposes New Query 10 anyway, and the tooltip
    // flags it as a duplicate.
    for (int n = 1; n <= 10; ++n) sql("insert into vaqcmd (name, script) values (:n, 'select 1')", {{"n", QString("New Query %1").arg(n)}});
    TfrmVaq f;
    f.show();
    f.cmdAddClick();
    EXPECT_EQ(f.edtName->text(), "New Query 10");
    EXPECT_EQ(f.edtName->toolTip(), "Duplicate name found");
    EXPECT_FALSE(f.cmdSave->isEnabled());
    f.cmdCancelClick();
    // Delete asks first. Answered No, nothing goes; answered Yes, the current record goes. The
    // question is the last message recorded.
    prompter_.answer(ui::Button::No);
    f.cmdDeleteClick();
    EXPECT_EQ(count("vaqcmd"), 10);
    prompter_.answer(ui::Button::Yes);
    f.cmdDeleteClick();
    EXPECT_EQ(count("vaqcmd"), 9);
    EXPECT_EQ(prompter_.messages().last(), "Are you sure you want to DELETE this record?");
}

// A long query runs while the window stays alive; Stop ends it, the window
// comes back as it was and nothing is said but the status.
TEST_F(FrmVaqTest, StopEndsALongQuery)
{
    // The recursive query has no end condition, so it runs until stopped.
    sql("insert into vaqcmd (name, script) values ('Endless', "
        "'with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from n')");
    TfrmVaq f;
    f.show();
    ASSERT_TRUE(f.cmdRun->isEnabled());
    prompter_.clear();
    f.cmdRunClick();
    // While running, Run and Close are off, Stop is shown, and reject() leaves the window open.
    EXPECT_TRUE(f.running());
    EXPECT_FALSE(f.cmdRun->isEnabled());
    EXPECT_FALSE(f.cmdClose->isEnabled());
    EXPECT_TRUE(f.cmdStop->isVisibleTo(&f));
    EXPECT_TRUE(f.cmdStop->isEnabled());
    f.reject();
    EXPECT_TRUE(f.isVisible());
    // After Stop and waitForRun(), the status reads Stopped, the buttons come back, Stop is hidden
    // and the grid is empty.
    f.cmdStopClick();
    f.waitForRun();
    EXPECT_FALSE(f.running());
    EXPECT_EQ(f.StatusBar1->panelText(0), "Stopped");
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join("\n").toStdString();
    EXPECT_TRUE(f.cmdRun->isEnabled());
    EXPECT_TRUE(f.cmdClose->isEnabled());
    EXPECT_FALSE(f.cmdStop->isVisibleTo(&f));
    EXPECT_EQ(f.grdResults->rowCount(), 0);
}

// A disk too full to hold what a run writes is said as such, whether the
// run reads (its copy of the tables finds no room either, and it reads the
// tables themselves) or writes; nothing of it is kept, and once there is
// room again the same run goes through.
TEST_F(FrmVaqTest, AFullDiskIsSaidAsSuch)
{
    const QString full = "There is not enough free space on the disk to hold the result of the run. Free some space and run it again.";
    sql("insert into vaqcmd (name, script) values ('Areas', 'select code, name from area order by code')");
    // Reads the area rows as code=name, to compare the table before and after each failing run.
    const auto areas = [this] {
        QStringList out;
        for (const auto& r : sql("select code, name from area order by code").rows) out << r.value(0).toString() + "=" + r.value(1).toString();
        return out;
    };
    const QStringList before = areas();
    TfrmVaq f;
    f.show();
    struct Case {
        const char* what;
        QString script;  // typed and saved first; empty: the saved query
        bool test;
        QString afterwards;  // what the run says once there is room
    };
    // The test case is never saved, so its delete is never kept. The third case is saved, and its
    // update goes through once there is room, which the check after the loop reads.
    const std::vector<Case> cases{
        {"run of a read", "", false, "Completed"},
        {"test of a script that writes", "delete from area where code='KL'", true, "The command script is valid"},
        {"run of a script that writes", "update area set name='Johor Bahru' where code='KL'", false, "Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.script.isEmpty()) {
            f.cmdChangeClick();
            f.mmoScript->setPlainText(c.script);
            f.checkScript();
            if (!c.test) f.cmdSaveClick();
        }
        prompter_.clear();
        // Faults are armed only around the first attempt of each case; injected is read before
        // disarm() and must be above zero, so the message comes from a raised fault.
        testsupport::g_faults.arm(1, 0, true);
        c.test ? f.cmdTestClick() : f.cmdRunClick();
        f.waitForRun();
        const int injected = testsupport::g_faults.injected;
        testsupport::g_faults.disarm();
        EXPECT_GT(injected, 0);
        // The full-disk message is the only one, the status is Error, and the area rows are
        // unchanged.
        EXPECT_EQ(prompter_.messages(), QStringList({full}));
        EXPECT_EQ(f.StatusBar1->panelText(0), "Error");
        EXPECT_EQ(areas(), before);

        // The same action with room again: no full-disk message, then the valid-script message for
        // a test or a Completed status for a run.
        prompter_.clear();
        c.test ? f.cmdTestClick() : f.cmdRunClick();
        f.waitForRun();
        EXPECT_FALSE(prompter_.messages().contains(full)) << prompter_.messages().join("\n").toStdString();
        if (c.test)
            EXPECT_EQ(prompter_.messages().value(0), c.afterwards);
        else
            EXPECT_EQ(f.StatusBar1->panelText(0), c.afterwards);
    }
    // Only the saved update of the third case is kept.
    EXPECT_EQ(scalar("select name from area where code='KL'").toString(), "Johor Bahru");
}
