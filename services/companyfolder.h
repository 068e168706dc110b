#pragma once
// Company folders: verification (missing tables created, the structure
// upgraded when "version.chk" is missing or names another version, every
// table opened once) and the set-up behind the company list's select, add,
// add-as-a-copy and verify actions.

#include "core/modulecodes.h"

#include <QString>

#include <functional>

namespace db {
class Database;
}

// Module codes of the company-list actions (the mode of SetUpCompanyFolder).
constexpr int CompanySelectModule = mod::SelectCompanyData;
constexpr int CompanyAddModule = mod::AddCompanyData;
constexpr int CompanyCopyModule = mod::AddFromCompanyData;
constexpr int CompanyVerifyModule = mod::ChangeCompanyData;

// Brings the folder of Database up to date: the module catalogue copy is
// made again, missing company and reference tables are created, and when
// the folder's "version.chk" does not hold ProgramVersion the tables are
// checked and upgraded (CheckTableIntegrity, forced) and the marker is
// written; then every table is opened once with its default rows and closed
// again. "MyData" points at the folder meanwhile and goes back to its own
// folder afterwards, also after an error. While the company list's verify
// action runs (Settings[slot::ModeWord] "verifycompany") its status panel and gauge
// follow the steps. An upgrade error reaches the caller, the marker then not
// written. Database is disconnected at the end. Always true.
bool VerifyCompanyFolder(db::Database& Database);

// The window that runs SetUpCompanyFolder: its controls are disabled while
// the work runs (the window, its extra button and its cancel button), its
// status panel and gauge follow the steps, and it is repainted at the end
// when asked. Any of them may be left unset.
struct CompanyFolderUi {
    std::function<void(bool Enabled)> enable;
    std::function<void(const QString& Text)> status;
    std::function<void(int Percent)> gauge;
    std::function<void()> repaint;
};

// Prepares TargetDir for the company-list action ModuleCode: creates the
// folder when needed; for a copy (CompanyCopyModule) moves an existing
// TargetDir aside to TargetDir + ".o01" ... ".o10" (the first free name) and
// copies SourceDir's tables, report templates and images into it, the
// workstations' scratch tables left behind; for the other actions verifies
// the folder (VerifyCompanyFolder on "MyTempData", which is left pointing
// at TargetDir) and, for add and verify, copies the report templates of the
// current company folder that TargetDir lacks. Refused, with a warning for
// add, copy and verify when ShowMessages, when TargetDir is the current
// company folder. With ShowMessages the end is reported ("File copying
// completed successfully", "File verification did not complete", ...). A
// copy that fails removes its company entry CoRecNo from the program
// folder's company list and the new folder again. True when the work
// completed. An upgrade error reaches the caller.
// The set-up commits as it goes; a commit that went in but whose folder
// could not be synced after it does not break it off: the work goes on, the
// folders are synced once more at its end, and the engine's note for those
// still not on the disk is given in NotDurable (empty when all are), and
// said on the end message when ShowMessages.
bool SetUpCompanyFolder(int CoRecNo, const CompanyFolderUi& Ui, bool ShowMessages, bool Repaint,
                        const QString& SourceDir, const QString& TargetDir, int ModuleCode,
                        QString* NotDurable = nullptr);
