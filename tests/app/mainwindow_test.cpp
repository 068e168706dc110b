// The main window offscreen: its first show, its items, and a picture of it
// at 1280 x 800 kept in the build folder for looking at.

#include "tests/app/appfixture.h"

#include "app/dispatch.h"
#include "app/forms/frmmain.h"
#include "app/forms/registerappforms.h"
#include "maintenance/backup.h"
#include "maintenance/forms/frmclosegl.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class MainWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        shotDir_ = QDir::currentPath();
        AppFixture::SetUp();
        RegisterProgramForms(ui::windowRegistry());
        StartupUi ui;
        ui.createMainWindow = [this] { main_ = new TfrmMain(); };
        start({}, ui);
    }
    void TearDown() override
    {
        delete main_;
        AppFixture::TearDown();
    }
    TfrmMain* main_ = nullptr;
    QString shotDir_;
};

TEST_F(MainWindowTest, FirstShowRendersAt1280x800)
{
    exec("update prefer set coname='Acme Trading Sdn Bhd', lastbackupdate=:d",
         {{"d", QDateTime(QDate::currentDate().addDays(-1), QTime(9, 5))}});
    ReportParams[1] = QStringLiteral("Acme Trading Sdn Bhd");
    const QDate today = QDate::currentDate();
    const struct {
        const char* desc;
        int days;
        bool archived;
    } rows[] = {{"Renew business licence", 20, false},
                {"Pay office rent", 3, false},
                {"Submit SST return", 0, false},
                {"Collect from Syarikat Maju", -4, false},
                {"Annual audit", -30, true}};
    for (const auto& r : rows) {
        exec("insert into remind (desc, expdate, grace, retain, amt, userrecno, foruserlist) "
             "values (:d, :x, 5, :a, 1250.50, 1, 'all')",
             {{"d", QString::fromLatin1(r.desc)}, {"x", today.addDays(r.days)}, {"a", r.archived}});
    }
    main_->resize(1280, 800);
    main_->show();
    main_->FormShow();
    QApplication::processEvents();

    EXPECT_EQ(main_->windowTitle(), QStringLiteral("VELTA Ledgro+ 2023.1.03 - ACME TRADING SDN BHD"));
    EXPECT_TRUE(main_->panelText(0).startsWith(QStringLiteral("Current Directory: ")));
    EXPECT_TRUE(main_->panelText(0).endsWith(QStringLiteral(". User: s")));
    EXPECT_EQ(main_->staBackup->text(), QStringLiteral("LAST BACKUP DONE: YESTERDAY AT 9:05AM"));
    EXPECT_EQ(main_->grdGrid->model()->rowCount(), 5);
    // Functions without their window are offered disabled; the frame's own work.
    EXPECT_FALSE(main_->action("mnuAssettran")->isEnabled());
    EXPECT_TRUE(main_->action("mnuAbout")->isEnabled());
    EXPECT_TRUE(main_->action("mnuExit")->isEnabled());
    EXPECT_TRUE(main_->action("mnuChqwriter")->isVisible());
    EXPECT_FALSE(main_->action("mnuClaims")->isVisible());

    const QString file = QDir(shotDir_).filePath(QStringLiteral("mainwindow.png"));
    ASSERT_TRUE(main_->grab().save(file));
    EXPECT_TRUE(QFileInfo(file).size() > 0);

    // Exit: the question, then the LOGOUT row.
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), QStringLiteral("LOGOUT"));
    // The window's place is kept for the next start.
    QSettings ini(QDir::current().filePath(QStringLiteral("tavin.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("frmMain/Width")).toInt(), 1280);
    EXPECT_EQ(ini.value(QStringLiteral("frmMain/Height")).toInt(), 800);
}

TEST_F(MainWindowTest, TheYearIsClosedFromTheHousekeepingMenuWithTheRebuildAfter)
{
    main_->show();
    main_->FormShow();
    QApplication::processEvents();
    QAction* item = main_->action("mnuClosegl");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Perform &Year-End Closing"));
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    const int year = scalar("select currentyear from prefer").toInt();
    // The right the supervisor grants in the users window first.
    exec("update mnpsmain set modules=:m where record=:r",
         {{"m",
           scalar("select modules from mnpsmain where record=:r", {{"r", CurrentUserRecNo}}).toString() + "_5000050_"},
          {"r", CurrentUserRecNo}});

    // The closing window itself, filled in as a user would; its backup and
    // the rebuild after it are answered.
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != QLatin1String("TfrmClosegl")) return ui::ModalOk;
        TfrmClosegl form(r.tag.value_or(0));
        form.show();
        form.edtYes->setText(QStringLiteral("YES"));
        form.cmdBackupClick();
        form.chkValidated->setChecked(true);
        form.chkKeep->setChecked(false);
        form.cmdOKClick();
        form.waitForJob();
        QApplication::processEvents();
        return ui::ModalOk;
    };
    prompter_.clear();
    requests_.clear();
    item->trigger();

    QStringList opened;
    for (const ui::WindowRequest& r : windows()) opened << r.formClass + ":" + QString::number(r.tag.value_or(0));
    EXPECT_EQ(opened, QStringList({"TfrmClosegl:0", "TfrmBackup:3000005", "TfrmRebuild:9999999"}));
    EXPECT_EQ(scalar("select currentyear from prefer").toInt(), year + 1);
    // The completion message, followed by what the new year needs.
    const QStringList done = prompter_.messages().filter(
        "Year-end closing completed. If you encounter any validation errors, they must be resolved and re-validated.\n\n"
        "The new fiscal year starts on ");
    EXPECT_EQ(done.size(), 1) << prompter_.messages().join("|").toStdString();
    EXPECT_EQ(Settings[slot::DialogResult].toInt(), 0);
}

// A backup made from any window that offers one (its Backup button) brings
// the status bar and the banner up to date as soon as the window closes,
// not at the next start.
TEST_F(MainWindowTest, ABackupFromAnyWindowBringsTheBannerUpToDate)
{
    main_->show();
    main_->FormShow();
    QApplication::processEvents();
    // Every window with a Backup button; the import from the earlier edition
    // (mnuImpqodata) shows none.
    const char* const items[] = {"mnuBfst", "mnuClosegl", "mnuRemcwlog", "mnuReset",    "mnuImpgi",
                                 "mnuImpubs", "mnuClearsales", "mnuDepn"};
    QString modules = scalar("select modules from mnpsmain where record=:r", {{"r", CurrentUserRecNo}}).toString() + "_3000005_";
    for (const char* name : items) modules += QString::number(FindMenuItem(QString::fromLatin1(name))->code) + "_";
    exec("update mnpsmain set modules=:m where record=:r", {{"m", modules}, {"r", CurrentUserRecNo}});
    const QString archive = temp_.sub("backups") + "/BANNER.ZIP";

    for (const char* name : items) {
        SCOPED_TRACE(name);
        const QString window = QString::fromLatin1(FindMenuItem(QString::fromLatin1(name))->opens);
        exec("update prefer set lastbackupdate=null");
        main_->showLastBackup();
        ASSERT_EQ(main_->staBackup->text(), QStringLiteral("LAST BACKUP DONE: UNKNOWN"));
        QStringList pressed;
        answer_ = [&](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass == QLatin1String("TfrmBackup")) {
                QFile::remove(archive);
                return RunBackup(archive, QStringLiteral("BANNER.ZIP")).ok ? ui::ModalOk : ui::ModalCancel;
            }
            if (r.formClass != window) return ui::ModalCancel;
            // The window itself, as the user has it: its Backup button
            // pressed, then the window closed.
            QTimer::singleShot(0, [&pressed] {
                auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!form) return;
                for (QPushButton* b : form->findChildren<QPushButton*>()) {
                    if (b->text() == QLatin1String("&Backup") && b->isVisible() && b->isEnabled()) {
                        b->click();
                        pressed << form->metaObject()->className();
                        break;
                    }
                }
                form->reject();
            });
            return std::nullopt;
        };
        DispatchMenuItem(QString::fromLatin1(name), *main_);
        answer_ = nullptr;
        EXPECT_EQ(pressed, QStringList{window});
        EXPECT_TRUE(main_->staBackup->text().startsWith(QStringLiteral("LAST BACKUP DONE: TODAY AT "))) << main_->staBackup->text().toStdString();
        EXPECT_TRUE(main_->pnlRmdgrid->text().contains(QStringLiteral(">TODAY AT "))) << main_->pnlRmdgrid->text().toStdString();
    }
}

}  // namespace
