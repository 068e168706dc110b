/*
 * Builds the main window: menus and a ribbon generated from the shared menu item table, a
 * reminders side bar, a reminder grid with a banner stacked over it, a backup label and a status
 * bar. Every menu item, ribbon button and drop-down entry is kept by name in actions_, and buttons
 * also in buttons_, so the visibility and enabled rules and the clicks all go through that one
 * name. Clicks end in onItem, which hands the name to the dispatcher. Global hooks let other code
 * set the caption, status panels and visibility while the window lives, and the destructor clears
 * them. The reminder grid is filled from the shared reminder query on demand and by a timer.
 */
#include "app/forms/frmmain.h"

#include "app/dispatch.h"
#include "app/firstshow.h"
#include "app/forms/frmabout.h"
#include "app/reminders.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/ribbon.h"
#include "platform/ui/widgets/sidebar.h"
#include "platform/ui/widgets/skins.h"
#include "platform/ui/widgets/statusbar.h"
#include "platform/ui/widgets/windowgeometry.h"
#include "platform/ui/windowkit.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/scratchtables.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only when it still points at that instance.
TfrmMain* frmMain = nullptr;

namespace {

// The key is matched against the first part of an item's menu path in the table; the name becomes
// the menu action's object name and its actions_ key.
struct TopMenu {
    const char* key;      // the item table's menu name
    const char* caption;
    const char* name;     // component name
};
// The menu bar shows these in this order, left to right.
constexpr TopMenu kTopMenus[] = {
    {"File", "&File", "mnuFile"},
    {"GLedger", "&GLedger", "mnuGledger"},
    {"DLedger", "&DLedger", "mnuDledger"},
    {"Cledger", "&Cledger", "mnuCledger"},
    {"SLedger", "&SLedger", "mnuSledger"},
    {"GST", "GS&T", "mnuGst"},
    {"ChqWriter", "Chq&Writer", "mnuChqwriter"},
    {"x Employees", "x &Employees", "mnuMainemp"},
    {"x Claims", "x Clai&ms", "mnuClaims"},
    {"x Assets", "x &Assets", "mnuFar"},
    {"Housekeeping", "House&keeping", "mnuHousekeeping"},
    {"Security", "&Security", "mnuSecurity"},
    {"Help", "&Help", "mnuHelpmenu"},
};

struct RibbonButton {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};
// A captioned group of large buttons; each button name is looked up in the menu item table for its
// caption, drop-down kind and visibility.
struct RibbonBarDef {
    const char* caption;
    std::initializer_list<RibbonButton> buttons;
};

const RibbonBarDef kRibbon[] = {
    {"General",
     {{"spdGlcode", "Manage GL codes", QStyle::SP_FileDialogListView},
      {"spdGltran", "Manage GL transactions", QStyle::SP_FileDialogDetailedView},
      {"spdDrill", "Audit posted transactions", QStyle::SP_FileDialogContentsView}}},
    {"Debtors",
     {{"spdArdata", "Manage debtor codes", QStyle::SP_DirHomeIcon},
      {"spdQuote", "Manage quotations", QStyle::SP_FileIcon},
      {"spdSo", "Display open sales orders", QStyle::SP_FileDialogInfoView},
      {"spdItem2inv", "Manage items to invoice", QStyle::SP_ArrowForward},
      {"spdConsign", "Manage consignments for debtors", QStyle::SP_DriveNetIcon},
      {"spdArinv", "Manage debtor invoices", QStyle::SP_FileDialogNewFolder},
      {"spdArcn", "Manage debtor credit notes", QStyle::SP_ArrowLeft},
      {"spdArdn", "Manage debtor debit notes", QStyle::SP_ArrowRight}}},
    {"Creditors",
     {{"spdApdata", "Manage creditor codes", QStyle::SP_DirIcon},
      {"spdPorder", "Manage purchase orders", QStyle::SP_FileIcon},
      {"spdConsignc", "Manage creditor consignments", QStyle::SP_DriveNetIcon},
      {"spdApinv", "Manage creditor invoices", QStyle::SP_FileDialogNewFolder},
      {"spdApcn", "Manage creditor credit notes", QStyle::SP_ArrowLeft},
      {"spdApdn", "Manage creditor debit notes", QStyle::SP_ArrowRight}}},
    {"Stocks",
     {{"spdStock", "Manage stock codes", QStyle::SP_DriveHDIcon},
      {"spdStkadj", "Manage stock adjustments", QStyle::SP_BrowserReload}}},
    {"Miscellaneous",
     {{"spdPrefer", "Change preferences", QStyle::SP_FileDialogDetailedView},
      {"spdBackup", "Backup data files", QStyle::SP_DialogSaveButton},
      {"spdLogin", "Login new user", QStyle::SP_DialogYesButton},
      {"spdReminders", "Hide or show reminders", QStyle::SP_MessageBoxInformation},
      {"spdExit", "Exit program", QStyle::SP_DialogCloseButton}}},
};

// An empty string becomes a separator in the drop-down menu.
const QStringList kDebtorsDropDown = {QStringLiteral("spdCsndlv"), QStringLiteral("spdCsnsale"),
                                      QStringLiteral("spdCsnretn"), QString(), QStringLiteral("spdCsnstat")};
const QStringList kCreditorsDropDown = {QStringLiteral("mnuCsncrct"), QStringLiteral("mnuCsncsale"),
                                        QStringLiteral("mnuCsncretn"), QString(), QStringLiteral("mnuCsncstat")};

// The key names the column in code and in saved widths; the field is the query field read, which
// can differ in case (Daysleft).
struct Column {
    const char* key;
    const char* caption;
    const char* field;
};
const Column kColumns[] = {
    {"catname", "Category", "catname"},   {"desc", "Description", "desc"},    {"amt", "Amount", "amt"},
    {"expdate", "Due Date", "expdate"},   {"grace", "Grace Days", "grace"},   {"daysleft", "Days Left", "Daysleft"},
    {"retain", "Archived", "retain"},     {"createdby", "Created By", "createdby"},
};
// The index of the Archived column in kColumns; it is hidden in the grid and left out of saved
// widths.
constexpr int kRetainColumn = 6;
// The status bar's panels written by the program; the rest are the kit's.
constexpr int kTextPanels = 3;
// Data roles stored on each cell: the reminder's record number and its user's record number, which
// currentReminder reads back.
constexpr int RecordRole = Qt::UserRole + 1;
constexpr int UserRole = Qt::UserRole + 2;

QString str(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

// Builds all widgets, installs the hooks, applies the enabled rules and restores the saved
// geometry; the first-show work waits for showEvent.
TfrmMain::TfrmMain(QWidget* Parent) : QMainWindow(Parent)
{
    // FormCreate: nothing here touches data; the data modules do not exist
    // yet.
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProgramTitle);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);
    setMinimumSize(1100, 400);
    // The window is designed under the Snow Leopard skin; it is the one the
    // program starts with.
    if (ui::currentSkin().isEmpty()) ui::applySkin(ui::snowLeopardSkin());

    // Both calls fill actions_, which updateEnabledItems reads, and the ribbon must exist before
    // it is added to the layout below.
    buildMenus();
    buildRibbon();

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ribbon);
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);
    buildSideBar();
    body->addWidget(sideBar);
    auto* gridArea = new QWidget(central);
    auto* gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    buildGrid();
    auto* stack = new QWidget(gridArea);
    // StackAll keeps the grid and the banner in the same place, so toggling the banner's
    // visibility shows it over the grid instead of replacing the grid.
    auto* stackLayout = new QStackedLayout(stack);
    stackLayout->setStackingMode(QStackedLayout::StackAll);
    pnlRmdgrid = new QLabel(stack);
    pnlRmdgrid->setObjectName(QStringLiteral("pnlRmdgrid"));
    pnlRmdgrid->setAlignment(Qt::AlignCenter);
    pnlRmdgrid->setAutoFillBackground(true);
    pnlRmdgrid->setStyleSheet(QStringLiteral("QLabel { background: #0080C0; }"));
    stackLayout->addWidget(grdGrid);
    stackLayout->addWidget(pnlRmdgrid);
    stackLayout->setCurrentWidget(grdGrid);
    // The banner lies over the grid, hidden until the Rmd button rolls it in.
    pnlRmdgrid->setVisible(false);
    gridLayout->addWidget(stack, 1);
    // showLastBackup rewrites this style sheet with the colour from the backup status.
    staBackup = new QLabel(QStringLiteral("Last Backup: Unknown"), gridArea);
    staBackup->setObjectName(QStringLiteral("staBackup"));
    staBackup->setAlignment(Qt::AlignCenter);
    staBackup->setAutoFillBackground(true);
    staBackup->setMinimumHeight(22);
    staBackup->setStyleSheet(QStringLiteral("QLabel { font-family: Verdana; font-weight: bold; color: black; "
                                            "background: #FF0000; border-top: 1px solid #808080; }"));
    gridLayout->addWidget(staBackup);
    body->addWidget(gridArea, 1);
    buildStatusBar();
    outer->addWidget(staBar);
    setCentralWidget(central);

    tmrTimer = new QTimer(this);
    tmrTimer->setObjectName(QStringLiteral("tmrTimer"));
    // This is 30 seconds until setReminderTimer reads the interval from the settings; the timer is
    // not started here, so nothing refreshes until setReminderTimer(true) is called.
    tmrTimer->setInterval(30000);
    connect(tmrTimer, &QTimer::timeout, this, [this] { refreshReminderGrid(false); });

    installHooks();
    updateEnabledItems();
    restoreGeometryFromIni();
    repaint();
}

TfrmMain::~TfrmMain()
{
    // Every hook set by installHooks captures this, so each is reset first to keep later callers
    // from reaching a window that is being destroyed.
    MainStatusTextHook = nullptr;
    SetMainStatusTextHook = nullptr;
    SetStatusPanelHook = nullptr;
    SetMainCaptionHook = nullptr;
    SetApplicationTitleHook = nullptr;
    MainWindowVisibleHook = nullptr;
    if (frmMain == this) frmMain = nullptr;
    // The main window is no kit dialog: its handlers are cut here, before
    // the widgets go.
    ui::detachHandlers(this);
}

// An item's menu path is "Top" or "Top > Sub"; a submenu is created on first use and cached under
// the full path, so items with the same path share it, and parts past the second are ignored.
void TfrmMain::buildMenus()
{
    QHash<QString, QMenu*> menus;
    for (const TopMenu& top : kTopMenus) {
        QMenu* m = menuBar()->addMenu(str(top.caption));
        m->menuAction()->setObjectName(str(top.name));
        actions_.insert(str(top.name), m->menuAction());
        menus.insert(str(top.key), m);
    }
    for (const MenuItemDef& item : MenuItems()) {
        const QStringList path = str(item.menu).split(QStringLiteral(" > "));
        QMenu* menu = menus.value(path.first());
        if (!menu) continue;  // the ribbon's own
        if (path.size() > 1) {
            const QString key = str(item.menu);
            QMenu* sub = menus.value(key);
            if (!sub) {
                sub = menu->addMenu(path.at(1));
                menus.insert(key, sub);
            }
            menu = sub;
        }
        QAction* a = menu->addAction(str(item.caption));
        a->setObjectName(str(item.name));
        a->setVisible(MenuItemVisible(item, false));
        if (QString::fromLatin1(item.name) == QLatin1String("mnuHelp")) a->setShortcut(Qt::Key_F1);
        const QString name = str(item.name);
        // The name is captured by value; every menu item, whatever its menu, ends in onItem.
        connect(a, &QAction::triggered, this, [this, name] { onItem(name); });
        actions_.insert(name, a);
    }
    // The hidden menus are hidden for every logged-in user; before any
    // login nothing of them is offered either.
    for (const QString& m : HiddenMenus()) actions_.value(m)->setVisible(false);
}

void TfrmMain::buildRibbon()
{
    // One tab without a tab header, holding the bars of large buttons. Each
    // button carries an action of its name, so that the menus' rules
    // (visible, enabled) reach it the same way.
    auto* kitRibbon = new ui::Ribbon(this);
    kitRibbon->setObjectName(QStringLiteral("dxRibbon1"));
    kitRibbon->setTabHeadersVisible(false);
    for (const RibbonBarDef& barDef : kRibbon) {
        ui::RibbonBar* bar = kitRibbon->addBar(str(barDef.caption));
        for (const RibbonButton& b : barDef.buttons) {
            // A button with no entry in the table gets an empty caption and keeps its default
            // visibility.
            const MenuItemDef* item = FindMenuItem(str(b.name));
            const QString name = str(b.name);
            const QString caption = item ? str(item->caption) : QString();
            QToolButton* button = bar->addButton(name, caption, str(b.hint), style()->standardIcon(b.icon));
            // The action is parented to the button and stored in actions_ under the button's name,
            // so updateEnabledItems and setItemVisible reach it.
            auto* a = new QAction(button->icon(), caption, button);
            a->setObjectName(name);
            a->setToolTip(str(b.hint));
            button->setDefaultAction(a);
            if (item && item->action == Action::DropDown) {
                auto* drop = new QMenu(button);
                // Only spdConsign gets the debtors' entries; any other drop-down button gets the
                // creditors' entries.
                for (const QString& entry : name == QLatin1String("spdConsign") ? kDebtorsDropDown : kCreditorsDropDown) {
                    if (entry.isEmpty()) {
                        drop->addSeparator();
                        continue;
                    }
                    const MenuItemDef* sub = FindMenuItem(entry);
                    QAction* s = drop->addAction(sub ? str(sub->caption) : entry);
                    s->setObjectName(entry);
                    // Each entry is also kept in actions_, so the item rules reach it too.
                    connect(s, &QAction::triggered, this, [this, entry] { onItem(entry); });
                    actions_.insert(entry, s);
                }
                button->setMenu(drop);
                button->setPopupMode(QToolButton::InstantPopup);
            }
            if (item) button->setVisible(MenuItemVisible(*item, false));
            actions_.insert(name, a);
            buttons_.insert(name, button);
        }
    }
    // A button without a drop-down menu reports its name.
    connect(kitRibbon, &ui::Ribbon::buttonClicked, this, [this](const QString& name) { onItem(name); });
    ribbon = kitRibbon;
}

// Each side bar item carries a reminder action code, and a click runs that action against this
// window.
void TfrmMain::buildSideBar()
{
    auto* bar = new ui::SideBar(this);
    bar->addGroup(QStringLiteral("Reminders"));
    const struct {
        const char* caption;
        int code;
        QStyle::StandardPixmap icon;
    } items[] = {
        {"Add", ReminderAddCode, QStyle::SP_FileDialogNewFolder},
        {"Change", ReminderChangeCode, QStyle::SP_FileDialogDetailedView},
        {"Display", ReminderDisplayCode, QStyle::SP_FileDialogContentsView},
        {"Delete", ReminderDeleteCode, QStyle::SP_TrashIcon},
        {"Refresh", ReminderRefreshCode, QStyle::SP_BrowserReload},
        {"Categories", ReminderCategoriesCode, QStyle::SP_DirIcon},
    };
    for (const auto& it : items) bar->addItem(str(it.caption), it.code, style()->standardIcon(it.icon));
    connect(bar, &ui::SideBar::itemClicked, this, [this](int code) { RunReminderAction(code, *this); });
    sideBar = bar;
}

// The grid is read-only with single-row selection over a QStandardItemModel that has one column
// per kColumns entry; refreshReminderGrid fills it.
void TfrmMain::buildGrid()
{
    grdGrid = new QTableView(this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    model_ = new QStandardItemModel(0, static_cast<int>(std::size(kColumns)), grdGrid);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        model_->setHeaderData(c, Qt::Horizontal, str(kColumns[c].caption));
    }
    grdGrid->setModel(model_);
    grdGrid->setColumnHidden(kRetainColumn, true);
    grdGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows come in the query's order until the user sorts by a column.
    grdGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grdGrid->setSortingEnabled(true);
    grdGrid->verticalHeader()->hide();
    grdGrid->horizontalHeader()->setStretchLastSection(true);
    // Header clicks still sort, but no sort indicator is drawn.
    grdGrid->horizontalHeader()->setSortIndicatorShown(false);
    grdGrid->verticalHeader()->setDefaultSectionSize(20);
    // Widths follow kColumns order; 0 leaves the hidden Archived column at its default width.
    const int widths[] = {130, 360, 100, 100, 90, 90, 0, 160};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c) {
        if (widths[c] > 0) grdGrid->setColumnWidth(c, widths[c]);
    }
    connect(grdGrid, &QTableView::doubleClicked, this, [this] { RunReminderAction(ReminderChangeCode, *this); });
    grdGrid->installEventFilter(this);
}

void TfrmMain::buildStatusBar()
{
    // Panels: 0 folder and user, 1 program date, 2 free text, then the
    // keyboard's Caps Lock, Num Lock and Insert toggle, and the clock.
    staBar = new ui::StatusBar(this);
    staBar->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    staBar->addPanel(ui::StatusBar::Panel::Text, 90);
    staBar->addPanel(ui::StatusBar::Panel::Text, 150);
    staBar->addPanel(ui::StatusBar::Panel::CapsLock, 44);
    staBar->addPanel(ui::StatusBar::Panel::NumLock, 44);
    staBar->addPanel(ui::StatusBar::Panel::Insert, 44);
    staBar->addPanel(ui::StatusBar::Panel::Clock, 130);
    staBar->setPanelAlignment(1, Qt::AlignCenter);
    staBar->setPanelAlignment(2, Qt::AlignCenter);
}

// Every lambda here uses this, which stays valid only because the destructor resets each hook to
// null.
void TfrmMain::installHooks()
{
    SetApplicationTitleHook = [](const QString& title) { QCoreApplication::setApplicationName(title); };
    SetMainCaptionHook = [this](const QString& caption) { setWindowTitle(caption); };
    SetStatusPanelHook = [this](int panel, const QString& text, qint64 color) { setPanel(panel, text, color); };
    MainStatusTextHook = [this] { return panelText(0); };
    SetMainStatusTextHook = [this](const QString& text) {
        // -1 keeps the panel's colours; repaint draws the panel at once instead of waiting for the
        // event loop.
        setPanel(0, text, -1);
        staBar->panel(0)->repaint();
    };
    MainWindowVisibleHook = [this](bool visible) {
        if (visible) {
            show();
            raise();
            activateWindow();
        } else {
            hide();
        }
    };
}

// Any index outside the program's text panels gives an empty string.
QString TfrmMain::panelText(int Panel) const
{
    return Panel >= 0 && Panel < kTextPanels ? staBar->panelText(Panel) : QString();
}

// Out-of-range panels are ignored; a negative Color keeps the current colours, otherwise it is
// read as a QRgb value.
void TfrmMain::setPanel(int Panel, const QString& Text, qint64 Color)
{
    if (Panel < 0 || Panel >= kTextPanels) return;
    staBar->setPanelText(Panel, Text);
    if (Color >= 0) staBar->setPanelColors(Panel, QColor(QRgb(Color)));
}

// The enabled state is set for each table item on whatever action actions_ holds under its name,
// whether a menu, ribbon or drop-down action; names with no action are skipped.
void TfrmMain::updateEnabledItems()
{
    for (const MenuItemDef& item : MenuItems()) {
        if (QAction* a = actions_.value(str(item.name))) a->setEnabled(MenuItemEnabled(item));
    }
}

// Every delivery item, whether the ribbon entry spdCsndlv or any name beginning mnuCsndlvr, goes
// to the document manager under the single name mnuCsndlvr; all other names go to the dispatcher.
void TfrmMain::onItem(const QString& Name)
{
    if (Name == QLatin1String("spdCsndlv") || Name.startsWith(QLatin1String("mnuCsndlvr"))) {
        DispatchDocumentManager(QStringLiteral("mnuCsndlvr"), *this);
        return;
    }
    DispatchMenuItem(Name, *this);
}

// A show before StartupDone never starts the first-show work. The flag is tested again inside the
// timer because two shows can queue two calls.
void TfrmMain::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    if (firstShowPending_ && StartupDone) {
        // After the window is on screen: the first show opens modal windows.
        QTimer::singleShot(0, this, [this] {
            if (firstShowPending_) FormShow();
        });
    }
}

// The flag is cleared only after RunFirstShow returns, so an exception leaves the work pending for
// the next show.
void TfrmMain::FormShow()
{
    if (!firstShowPending_) return;
    RunFirstShow(*this);
    updateEnabledItems();
    firstShowPending_ = false;
}

// Once closing_ is set, here or by terminate, a close is accepted without asking. Otherwise
// MainWindowCloseQuery may refuse; on consent the geometry is saved and MainWindowClose runs
// before the timer stops.
void TfrmMain::closeEvent(QCloseEvent* Event)
{
    if (closing_) {
        Event->accept();
        return;
    }
    if (!MainWindowCloseQuery(*this)) {
        Event->ignore();
        return;
    }
    saveGeometryToIni();
    MainWindowClose(*this);
    closing_ = true;
    tmrTimer->stop();
    Event->accept();
}

// Shift+F2 works in either developer mode; Esc exits only in DeveloperMode, through pressExit, so
// the normal close query still applies.
void TfrmMain::keyPressEvent(QKeyEvent* Event)
{
    const bool shift = Event->modifiers() & Qt::ShiftModifier;
    if ((DeveloperMode || DeveloperParentMode) && shift && Event->key() == Qt::Key_F2) {
        // The developer's skin key: switches between the two skins.
        ui::applySkin(ui::currentSkin() == ui::notesLeatherSkin() ? ui::snowLeopardSkin() : ui::notesLeatherSkin());
        return;
    }
    if (DeveloperMode && Event->key() == Qt::Key_Escape && !shift) {
        pressExit();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter changes the reminder, Insert adds one, Delete deletes it.
    if (Watched == grdGrid && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        const int code = key == Qt::Key_Return || key == Qt::Key_Enter ? ReminderChangeCode
                         : key == Qt::Key_Insert                       ? ReminderAddCode
                         : key == Qt::Key_Delete                       ? ReminderDeleteCode
                                                                       : 0;
        // Any other key gives 0 and passes on to the grid untouched.
        if (code) {
            RunReminderAction(code, *this);
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// The interval is the ReminderRefresh setting in seconds; for example, 60 gives 60000 ms. Turning
// the timer on also refreshes once immediately, while turning it off only stops it and keeps the
// old interval.
void TfrmMain::setReminderTimer(bool On)
{
    if (On) tmrTimer->setInterval(Settings[slot::ReminderRefresh].toInt() * 1000);
    // An interval of 0 never refreshes by itself.
    if (On && tmrTimer->interval() > 0) {
        tmrTimer->start();
    } else {
        tmrTimer->stop();
    }
    if (On) refreshReminderGrid(false);
}

// Does nothing until the query modules exist and a user is logged in. The Restore guard re-enables
// the side bar and grid, focuses the grid and clears the busy cursor even when the query throws.
void TfrmMain::refreshReminderGrid(bool Reset)
{
    if (!dtaQry || CurrentUserRecNo <= 0) return;
    ui::windowKit().setBusyCursor(true);
    sideBar->setEnabled(false);
    grdGrid->setEnabled(false);
    struct Restore {
        TfrmMain* w;
        ~Restore()
        {
            w->sideBar->setEnabled(true);
            w->grdGrid->setEnabled(true);
            w->grdGrid->setFocus();
            ui::windowKit().setBusyCursor(false);
        }
    } restore{this};

    // Reset drops the user's sort, so the rows come back in the query's order.
    if (Reset) grdGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    db::Query& q = dtaQry->qryRemind;
    q.close();
    // The user is bound as a text parameter built by ReminderUserParam, not written into the
    // statement.
    q.paramByName(QStringLiteral("cUserrecno")).setAsString(ReminderUserParam(CurrentUserRecNo));
    q.open();

    const bool sorting = grdGrid->isSortingEnabled();
    grdGrid->setSortingEnabled(false);
    model_->removeRows(0, model_->rowCount());
    // The reminder whose record number is in SavedRecNo is selected again; a value of 0 or less
    // selects nothing.
    const int current = Settings[slot::SavedRecNo].toInt();
    int currentRow = -1;
    for (q.first(); !q.eof(); q.next()) {
        QList<QStandardItem*> row;
        // A null grace shows as blank rather than 0.
        const QString grace = q.fieldByName(QStringLiteral("grace")).isNull()
                                  ? QString()
                                  : QString::number(q.fieldByName(QStringLiteral("grace")).asInteger());
        const QString daysLeft = q.fieldByName(QStringLiteral("Daysleft")).asString();
        const QString archived =
            q.fieldByName(QStringLiteral("retain")).asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
        // Without the template module, or with no matching style, the row keeps the default
        // colours and font.
        const GridStyle* style = dtaTemp ? dtaTemp->FindStyle(ReminderRowStyle(grace, daysLeft, archived)) : nullptr;
        for (const Column& c : kColumns) {
            const db::Field& f = q.fieldByName(str(c.field));
            QString text = f.displayText();
            // Due dates are formatted dd/MM/yyyy regardless of the field's display text; a null
            // date keeps the display text.
            if (QString::fromLatin1(c.key) == QLatin1String("expdate") && !f.isNull()) {
                text = f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
            } else if (QString::fromLatin1(c.key) == QLatin1String("retain")) {
                text = archived;
            }
            auto* cell = new QStandardItem(text);
            const QString key = QString::fromLatin1(c.key);
            if (key == QLatin1String("amt") || key == QLatin1String("grace") || key == QLatin1String("daysleft")) {
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (style) {
                if (style->color) cell->setBackground(QColor(QRgb(*style->color)));
                if (style->textColor) cell->setForeground(QColor(QRgb(*style->textColor)));
                QFont font = this->font();
                font.setBold(style->bold);
                cell->setFont(font);
            }
            // Every cell carries both record numbers.
            cell->setData(q.fieldByName(QStringLiteral("record")).asInteger(), RecordRole);
            cell->setData(q.fieldByName(QStringLiteral("userrecno")).asInteger(), UserRole);
            row << cell;
        }
        // The row count before appendRow is the new row's index; for example, with 3 rows already
        // present the match becomes row 3.
        if (row.first()->data(RecordRole).toInt() == current && current > 0) currentRow = model_->rowCount();
        model_->appendRow(row);
    }
    grdGrid->setSortingEnabled(sorting);
    if (currentRow >= 0) grdGrid->selectRow(currentRow);
}

// Reads the record numbers from column 0 and the description from column 1 of the current row;
// with no current index it returns a default ReminderRow.
ReminderRow TfrmMain::currentReminder()
{
    const QModelIndex i = grdGrid->currentIndex();
    if (!i.isValid()) return {};
    const QModelIndex first = model_->index(i.row(), 0);
    return {first.data(RecordRole).toInt(), first.data(UserRole).toInt(), model_->index(i.row(), 1).data().toString()};
}

// Moves the selection down one row and returns that row; on the last row, or with no current row,
// the selection stays where it is and nullopt is returned.
std::optional<ReminderRow> TfrmMain::nextReminder()
{
    const QModelIndex i = grdGrid->currentIndex();
    if (!i.isValid() || i.row() + 1 >= model_->rowCount()) return std::nullopt;
    grdGrid->selectRow(i.row() + 1);
    return currentReminder();
}

// Collects the current widths keyed by column key, skipping Archived. "save" stores them; any
// other Mode passes them to RestoreReminderColumnWidths and applies only the keys that come back.
void TfrmMain::reminderGridLayout(const QString& Mode)
{
    QMap<QString, int> widths;
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        if (c != kRetainColumn) widths.insert(str(kColumns[c].key), grdGrid->columnWidth(c));
    }
    if (Mode == QLatin1String("save")) {
        SaveReminderColumnWidths(widths);
        return;
    }
    const QMap<QString, int> restored = RestoreReminderColumnWidths(widths);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        const QString key = str(kColumns[c].key);
        if (restored.contains(key)) grdGrid->setColumnWidth(c, restored.value(key));
    }
}

void TfrmMain::closeReminderQuery()
{
    if (dtaQry) dtaQry->qryRemind.close();
}

// The status colour and text are kept in members so showBackupBanner can rebuild the banner later.
// The panel colour is written as six zero-padded hex digits, so 255 becomes #0000FF.
void TfrmMain::showLastBackup()
{
    const BackupStatus s = ReadBackupStatus();
    lastBackupColor_ = s.colorText;
    lastBackupText_ = s.status;
    staBackup->setText(s.panelText());
    staBackup->setStyleSheet(QStringLiteral("QLabel { font-family: Verdana; font-weight: bold; color: black; "
                                            "background: #%1; border-top: 1px solid #808080; }")
                                 .arg(s.panelColor, 6, 16, QLatin1Char('0')));
    // The banner says the same: a backup made since must not leave it behind.
    showBackupBanner();
}

// Uses only what showLastBackup last stored and does not read the backup status itself.
void TfrmMain::showBackupBanner()
{
    BackupStatus s;
    s.colorText = lastBackupColor_;
    s.status = lastBackupText_;
    pnlRmdgrid->setText(BackupBannerHtml(s));
}

// A name may belong to a ribbon button, an action or both; unknown names are ignored.
void TfrmMain::setItemVisible(const QString& Name, bool Visible)
{
    if (QToolButton* b = buttons_.value(Name)) b->setVisible(Visible);
    if (QAction* a = actions_.value(Name)) a->setVisible(Visible);
}

void TfrmMain::applyUserMenus()
{
    ApplyUserMenus(*this);
}

// While On is true, the window is not repainted; false lets painting resume.
void TfrmMain::suspendUpdates(bool On)
{
    setUpdatesEnabled(!On);
}

void TfrmMain::repaint()
{
    QMainWindow::repaint();
}

// Only a splash with tag 0 is closed; deleteLater frees it after pending events, while the global
// is cleared at once.
void TfrmMain::closeSplash()
{
    if (frmAbout && frmAbout->tag() == 0) {
        frmAbout->hide();
        frmAbout->deleteLater();
        frmAbout = nullptr;
    }
}

// Goes through closeEvent, so the close query can still refuse.
void TfrmMain::pressExit()
{
    close();
}

// Setting closing_ first makes the deferred close skip the close query, the geometry save and
// MainWindowClose. The zero-delay timer lets the current handler return before the window closes
// and the application quits.
void TfrmMain::terminate()
{
    // The program ends without a question; the workstation's scratch
    // tables are dropped.
    closing_ = true;
    tmrTimer->stop();
    ManageWorkstationTempFiles(QStringLiteral("end"));
    QTimer::singleShot(0, this, [this] {
        close();
        QCoreApplication::quit();
    });
}

// wait_ holds the kit's handle between the On and Off calls; Off closes that handle and resets it
// to 0.
void TfrmMain::showWait(bool On)
{
    if (On) {
        wait_ = ui::windowKit().showWaitMessage(QStringLiteral("Please wait..."));
    } else {
        ui::windowKit().closeWaitMessage(wait_);
        wait_ = 0;
    }
}

// The banner's visibility is set from bannerShown_ before the flag flips, so the flag after a call
// is the opposite of what is on screen. A call with the flag true shows and raises the banner and
// hides the side bar; the next call reverses both.
void TfrmMain::toggleBanner()
{
    ui::windowKit().setBusyCursor(true);
    pnlRmdgrid->setVisible(bannerShown_);
    if (bannerShown_) pnlRmdgrid->raise();
    sideBar->setVisible(!bannerShown_);
    bannerShown_ = !bannerShown_;
    ui::windowKit().setBusyCursor(false);
}

// Saved geometry wins. Otherwise 1180×700 is shrunk to the available screen and grown to the
// minimum size, then centred; on a 1024×768 screen that gives 1024×700, widened to 1100×700.
// Without a primary screen, a 1280×800 area is assumed.
void TfrmMain::restoreGeometryFromIni()
{
    if (ui::restoreWindowGeometry(this, ui::mainWindowSettingsFile(), ui::mainWindowSection())) return;
    // Nothing kept yet: the design size, centred.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 800);
    const QSize size = QSize(1180, 700).boundedTo(screen.size()).expandedTo(minimumSize());
    resize(size);
    move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Called only on a close the user agreed to; terminate skips it.
void TfrmMain::saveGeometryToIni()
{
    ui::saveWindowGeometry(this, ui::mainWindowSettingsFile(), ui::mainWindowSection());
}
