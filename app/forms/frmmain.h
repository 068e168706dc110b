#pragma once
// TfrmMain: the program's main window. A menu bar, the ribbon of large
// buttons, the side bar with the reminder actions, the reminder grid, the
// backup status bar and the status bar. Every function opens through
// module dispatch; the first show and the exit follow the frame's
// routines, to which the window lends itself as MainWindowHost.
//
// The ribbon, the side bar, the status bar (with the keyboard and clock
// panels), the skins and the window placement kept in "tavin.ini" are the
// widget kit's.

#include "app/mainhost.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>

class QAction;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;
namespace ui {
class StatusBar;
}

class TfrmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* Parent = nullptr);
    ~TfrmMain() override;

    // The first show's work; run once, when the window is first shown (the
    // start-up's message loop), or directly by a caller that shows the
    // window itself.
    void FormShow();
    bool firstShowPending() const { return firstShowPending_; }

    // MainWindowHost
    void setReminderTimer(bool On) override;
    void refreshReminderGrid(bool Reset) override;
    ReminderRow currentReminder() override;
    std::optional<ReminderRow> nextReminder() override;
    void reminderGridLayout(const QString& Mode) override;
    void closeReminderQuery() override;
    void showLastBackup() override;
    void showBackupBanner() override;
    void setItemVisible(const QString& Name, bool Visible) override;
    void applyUserMenus() override;
    void suspendUpdates(bool On) override;
    void repaint() override;
    void closeSplash() override;
    void pressExit() override;
    void terminate() override;
    void showWait(bool On) override;
    void toggleBanner() override;

    // The widgets by component name ("mnuArinv", "spdArinv"), for the
    // dispatch and the tests.
    QAction* action(const QString& Name) const { return actions_.value(Name); }
    QTableView* grdGrid = nullptr;
    QLabel* staBackup = nullptr;
    QLabel* pnlRmdgrid = nullptr;
    ui::StatusBar* staBar = nullptr;
    QWidget* sideBar = nullptr;
    QWidget* ribbon = nullptr;
    QTimer* tmrTimer = nullptr;
    // Status panel texts: 0 folder and user, 1 program date, 2 free text.
    QString panelText(int Panel) const;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildMenus();
    void buildRibbon();
    void buildSideBar();
    void buildStatusBar();
    void buildGrid();
    void installHooks();
    void updateEnabledItems();
    void onItem(const QString& Name);
    void setPanel(int Panel, const QString& Text, qint64 Color);
    void restoreGeometryFromIni();
    void saveGeometryToIni();

    QHash<QString, QAction*> actions_;
    QHash<QString, QToolButton*> buttons_;
    QStandardItemModel* model_ = nullptr;
    bool firstShowPending_ = true;
    bool activatedOnce_ = false;
    bool bannerShown_ = false;  // the Rmd toggle
    bool closing_ = false;
    QString lastBackupColor_;
    QString lastBackupText_;
    quintptr wait_ = 0;
};

extern TfrmMain* frmMain;
