#pragma once
// Module dispatch: every menu item, ribbon button and drop-down item of the
// main window with its module code, the window it opens and the Tag that
// window is given; the dispatch rule that every function goes through; the
// follow-up work after some windows; the menus for the logged-in user.

#include "app/mainhost.h"

#include <QString>
#include <QStringList>
#include <QVector>

// When an item is visible.
enum class Shown {
    Yes,            // always
    No,             // never (developer items, functions not offered)
    MenuHidden,     // its menu is hidden for every logged-in user
    WhenGst,        // while GST is on (Settings[slot::GstOn])
    WhenReset,      // while slot::ShowReset (`showreset`) is on
    UnlessNetwork,  // unless the company folder is a network folder (slot::NetworkFolder)
    WhenBatches,    // at start; after a settings refresh only with slot::BatchesOn
};

enum class TagKind { None, Code, Fixed };

// What choosing the item does beyond the dispatch rule.
enum class Action {
    Window,          // opens its window
    DocumentManager, // RE-code check, access, default GL codes, then the window
    GLTransactions,  // RE-code check, access, then the window
    Backup,          // OpenBackupForm
    Reset,           // Reset Data Files and its follow-up
    Preferences,     // RefreshAfterSettingsChange when saved
    Users,           // the menus for the user again
    Company,         // the company list, then RefreshAfterSettingsChange
    YearEnd,         // closing, then the rebuild
    BringForward,    // stock bring-forward, then the cost refresh
    ImportData,      // an import, then the current user read again and the rebuild
    ChangeProgramDate,  // the program-date window, no access check
    About,           // the about box, no access check
    Login,           // Login New User
    Exit,            // closes the main window
    Help,            // the help contents
    WebSite,         // the maker's web site
    WhatsNew,        // the maker's news page
    Snapshot,        // the snapshot program
    UpdateReplist,   // the report list refresh
    IncrementDates,  // the date increment
    Nothing,         // the error test: nothing
    BannerToggle,    // the backup banner in or out
    DropDown,        // drops down its consignment menu
    Click,           // clicks another item
};

struct MenuItemDef {
    const char* menu;     // "File", "GLedger > Print Reports", "ribbon", "ribbon drop-down"
    const char* name;     // component name, "mnuArinv"
    const char* caption;  // "Manage &Invoices"
    Shown shown;
    int code;             // module code of the access check; 0: none
    const char* opens;    // window class, "" when none
    TagKind tag;
    int fixedTag;         // with TagKind::Fixed
    Action action;
    const char* target;   // the item a Click item clicks
};

// Every item, in the order of the menus and the ribbon.
const QVector<MenuItemDef>& MenuItems();
// The item of a component name; nullptr when there is none.
const MenuItemDef* FindMenuItem(const QString& Name);

// Codes of the forms that items open with their window class: those whose
// window nobody has registered yet, sorted.
QStringList ItemsWithoutWindow();

// Whether choosing the item can do anything now: an item that opens a
// window is enabled only when that window is built (registered); a Click
// item follows its target.
bool MenuItemEnabled(const MenuItemDef& Item);

// Whether the item is visible for the logged-in user and the settings
// (slots 45, 46, 81, 129). AfterSettingsRefresh: the Batches item follows
// slot::BatchesOn.
bool MenuItemVisible(const MenuItemDef& Item, bool AfterSettingsRefresh = true);

// Top-level menus that are hidden for every logged-in user.
const QStringList& HiddenMenus();

// The dispatch rule for the item of Name. Dispatching an unknown name is a
// no-op, except that the debtors' document manager's handler treats an
// unlisted name as credit notes (1003000).
void DispatchMenuItem(const QString& Name, MainWindowHost& Host);
// The document-manager handler directly (an unlisted name opens credit
// notes).
void DispatchDocumentManager(const QString& Name, MainWindowHost& Host);

// The menus for the logged-in user (nothing while nobody is logged in):
// GST and its two verification reports by slot::GstOn, the banner text, the
// hidden menus and items, quotations and purchase orders by slots 127 and
// 126, the two Consign buttons shown.
void ApplyUserMenus(MainWindowHost& Host);

// Login New User: the old user stays when it fails; True when a new user
// is logged in.
bool LoginNewUser(MainWindowHost& Host);

// The help file, copied to the temporary folder first when the program
// runs from a network folder (a copy of the same size there is reused).
QString HelpFilePath();
