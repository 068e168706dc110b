#pragma once
// The company list of the program folder (`colist`), the company names it
// links to (`cosele`) and the selection of the company folder to work in.
// The windows TfrmMaincomp, TfrmMaincompdet, TfrmCosele and TfrmCoseled show
// these routines; everything they change goes through here, each save and
// delete in one transaction on "MyData" (the program folder's tables are
// reached through its connection).
//
// The list is read through the shared queries qryColist, qryCosele,
// qryConames and qryPrefer, which the company list opens and closes
// together; the routines that change rows re-read qryColist (or qryCosele)
// afterwards, so that a grid over it shows the change.

#include "platform/db/commitsave.h"
#include "services/companyfolder.h"
#include "core/modulecodes.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Module codes of the company list and its forms.
constexpr int CompanyManageCode = mod::ManageCompanyData;
constexpr int CompanyListSelectCode = mod::SelectCompanyData;
constexpr int CompanyAddCode = mod::AddCompanyData;
constexpr int CompanyAddFromCode = mod::AddFromCompanyData;
constexpr int CompanyChangeCode = mod::ChangeCompanyData;
constexpr int CompanyDisplayCode = mod::DisplayCompanyData;
constexpr int CompanyDeleteCode = mod::DeleteCompanyData;
constexpr int CompanyNamesCode = mod::ManageCompanyNames;
constexpr int CompanyNameAddCode = mod::AddCompanyNames;
constexpr int CompanyNameChangeCode = mod::ChangeCompanyNames;
constexpr int CompanyNameDeleteCode = mod::DeleteCompanyNames;

// The widest company code the list keeps (`cocode` is String(4)).
constexpr int CompanyCodeLength = 4;

// One entry of the company list.
struct CompanyEntry {
    int record = 0;
    QString cocode;
    int yearend = 0;
    int corecno = 0;
    QString coname;
    QString dirname;
    QString altdirname;
    QString remarks;
    bool defcompany = false;
    bool hide = false;
    bool error = false;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// "\"" + ProgramDir + "/" + Table + ".dat\"": a program-folder table in a
// statement.
QString ProgramFolderTable(const QString& Table);

// ---- the list ----------------------------------------------------------------

// The four queries the list works with: "prefer", "colist", "conames",
// "cosele".
const QStringList& CompanyListQueries();

// Opens the four queries (an empty `colist` gets the entry "MAIN" of the
// open folder, an empty `cosele` the name "NEW COMPANY"), links every entry
// without a name (`corecno` below 1) to the name with the lowest record and
// stands on the first entry. True when the queries opened.
bool OpenCompanyList();
// Closes the four queries.
void CloseCompanyList();
// Re-reads qryColist and stands on Record (on the first row when it is
// gone or 0).
void ReloadCompanyList(int Record);

// The current row of qryColist (an empty entry when there is none).
CompanyEntry CurrentCompanyEntry();
// The entry of that record in `colist`; false when there is none. AsRead,
// when given, gets the row as select * gives it, for a save to be held
// against.
bool ReadCompanyEntry(int Record, CompanyEntry& Entry, QVariantMap* AsRead = nullptr);

// Moves qryColist to the entry whose `dirname` is Folder, letter case
// ignored, else to the one whose `altdirname` is; false when none is.
bool LocateCompanyFolder(const QString& Folder);

// Whether two folder paths name the same folder (paths keep their case).
bool SameCompanyFolder(const QString& A, const QString& B);

// How a selection ended.
enum class CompanySelection {
    Hidden,      // a hidden entry: refused with a warning
    SameFolder,  // the folder already open: the list closes with result 2
    NotSetUp,    // the folder could not be prepared: the list stays open
    Restored,    // switching or the login failed: the previous folder is back
    Selected,    // the new folder is open and the user logged in
};

// What a selection needs of the list's window: the progress of the folder
// set-up, and hiding the list around the login (false) and showing it again
// (true).
struct CompanySelectUi {
    CompanyFolderUi folder;
    std::function<void(bool Visible)> showList;
};

// Selects Entry: refuses a hidden entry, closes on the open folder,
// prepares the folder (missing folder and tables created), points
// "MyData", "MyTempData" and "MyMainData" and Settings[slot::CompanyFolder] at it,
// re-reads the four queries (slot::GstOn from its preferences), gives an empty
// chart the default accounts and dates the sample reminders as a start-up
// does, and asks for the login. On success the company name (ReportParams
// slot 1), DataDir, the preferences in Settings, the main caption and the
// status bar follow. When anything after the set-up
// fails, or the login is refused, the previous folder, slot::CompanyFolder, company
// name and caption are put back and the list stands on Entry again.
CompanySelection SelectCompany(const CompanyEntry& Entry, const CompanySelectUi& Ui = {});

// Delete: refused for the entry of the open folder ("Cannot delete record
// whose directory you are currently in"); then the access check 5000040 and
// the question. Only the `colist` row goes; its folder stays on disk. True
// when the entry was deleted.
bool DeleteCompanyEntry(const CompanyEntry& Entry);

// Hide: asks whether to hide the entry (or to remove its hidden status) and
// turns `hide` over, held against the status the question named (Entry as
// the list shows it): changed or deleted meanwhile on another workstation,
// it is refused with the engine's words and nothing is written. True when
// it changed.
bool ToggleCompanyHidden(const CompanyEntry& Entry);

// Verify: the folder of Entry is prepared as for a selection, with messages
// (the open folder itself is refused), its progress also in the list's
// status (Settings[slot::ModeWord] "verifycompany" meanwhile). The list stands on
// Entry again afterwards.
bool VerifyCompanyEntry(const CompanyEntry& Entry, const CompanyFolderUi& Ui = {});

// The close check of the manage mode: entries whose name link points to no
// name are linked to the name of their stored text when there is one, the
// `error` flags are set again, the list is re-read (standing on the entry
// that was current), and with entries still in error "Please correct the
// invalid company name(s) found" is shown. True when the list may close
// (no error, or developer mode).
bool CompanyListMayClose();

// Closing the list: with result 2 the list stands on the open folder's
// entry and, when its `dirname` or `altdirname` is DataDir exactly, that
// entry's name becomes the company name (ReportParams slot 1).
void CompanyListClosing(int ModalResult);

// ---- one entry --------------------------------------------------------------------

// The year end a new entry starts with: the program date's year + 1.
int DefaultCompanyYearEnd();
// The folder suggested for a code and year end: the open company folder +
// "/" + code + year.
QString SuggestedCompanyFolder(const QString& Code, int YearEnd);
// A new entry: code "NEW", YearEnd, the suggested folder, linked to the
// name NameRecord / Name.
CompanyEntry NewCompanyEntry(int YearEnd, int NameRecord, const QString& Name);
// The entry Add From suggests for Source: the same code and name, the next
// year end, and the folder and remarks with the source's year replaced by
// the new one.
CompanyEntry NextYearCompanyEntry(const CompanyEntry& Source);

// The checks of the entry form; each gives the reason the value fails, or
// an empty text. Mode is the form's Tag; Record the entry's own record (0
// for a new one).
QString CheckCompanyCode(const QString& Code);
QString CheckDuplicateCompanyEntry(int Mode, int Record, const QString& Code, int YearEnd, const QString& Dir);
// Dir is checked in this order: an absolute path, not the source folder
// (Add From), the duplicate test, and no other folder for the entry of the
// open company folder (StartingDir is the entry's folder when the form
// opened).
QString CheckCompanyDirectory(int Mode, int Record, const QString& Code, int YearEnd, const QString& Dir,
                              const QString& SourceDir, const QString& StartingDir);
QString CheckCompanyNameChoice(const QString& Name);

// The message of the directory rule.
QString CompanyDirectoryNotAbsoluteMessage();

// Saves Entry for the entry form's Mode (add, add from, change). The entry
// is written in one transaction with its user-log row (Module is the form's
// caption), then, for a change of folder, the folder is renamed (a folder
// of the new name already there is taken as it is; a failed rename keeps
// the old folder in the entry, warns, and fails the save), and then the
// folder is prepared (SetUpCompanyFolder with SourceDir for Add From). A
// new entry whose folder could not be prepared is removed again, so the
// list names no folder that was never made. Only the entry of the open
// company folder changes the company name of the program. Settings[slot::SavedRecNo]
// is the entry's record and slot::DataChanged True after a save. False after a
// failure (reported); Entry.record is set on success. A change with AsRead
// (the entry's row as the window read it, ReadCompanyEntry) writes only the
// fields that differ from it, held against it: a field another workstation
// changed meanwhile and changed here too, or the entry deleted meanwhile,
// is refused with the engine's words as an error, nothing written and no
// log row. Once the change is stored, *AsRead is the entry as stored (its
// folder written back when the rename failed), for a further save.
bool SaveCompanyEntry(int Mode, CompanyEntry& Entry, const QString& StartingDir, const QString& SourceDir,
                      const QString& Module, const CompanyFolderUi& Ui = {}, QVariantMap* AsRead = nullptr);

// ---- company names -----------------------------------------------------------------

// The name an entry in the name box stands for: "NAME REQUIRED" for an
// empty one.
QString CompanyNameOrRequired(const QString& Name);
// The name check: in Add any name already in `cosele` is a duplicate
// ("Duplicate company name found"); in Change one other than Record is
// ("Company name already entered"). Empty when the name may be saved.
QString CheckCompanyName(bool Adding, int Record, const QString& Name);
// Adds (Record 0) or renames the name; a rename reaches every entry linked
// to it, and no other. Settings[slot::DataChanged] becomes True first and slot::SavedRecNo the
// saved record. The saved record (with the note of a commit not yet safe on
// the disk), or record 0 after a failure (reported). A rename is held
// against AsRead (the name's row as the window read it): a rename saved
// meanwhile elsewhere, or the name deleted, is refused as the engine words
// it, nothing written.
SavedRecord SaveCompanyName(int Record, const QString& Name, const QVariantMap& AsRead = {});
// Delete, refused in this order: the only name, a name an entry links to,
// the access check 5000215, the question. True when deleted.
bool DeleteCompanyName(int Record, const QString& Name);
