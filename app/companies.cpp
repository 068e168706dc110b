/*
 * Manages the program's list of company entries (the colist table: code, year-end, folder and a
 * link to a name) and the separate table of company names (cosele), both kept as files in the
 * program folder. The list functions open the shared queries, link entries that have no name, and
 * put the colist cursor back on an entry after each reload. The entry functions validate input,
 * then write inside a transaction that is held against the row as the window read it; after that
 * they rename the folder or set it up, and remove a new entry again if its folder could not be
 * made ready. SelectCompany moves every company database to another folder and puts them all back
 * on the old folder if any step fails. Throughout, state is shared through Settings slots,
 * ReportParams[1] as the shown company name, DataDir, and the dtaQry3 and dtaTemp modules, which
 * must exist before most calls.
 */
#include "app/companies.h"

#include "app/firstshow.h"
#include "app/startplace.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/folderswap.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/formats.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Converts an ASCII field or parameter name to QString; every name passed in this file is a plain
// ASCII literal.
QString s(const char* text)
{
    return QString::fromLatin1(text);
}

// Returns the shared company-list query. It throws an engine error when the query module was never
// created, so each caller can use the reference without a null check.
db::Query& colist()
{
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    return dtaQry3->qryColist;
}

// Same guard as colist, for the shared company-names query.
db::Query& cosele()
{
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    return dtaQry3->qryCosele;
}

// Builds an entry from the current row of an open dataset. Text and number fields are read with
// fieldByName, but the three flags go through findField, so a dataset without defcompany, hide or
// error yields false for that flag.
CompanyEntry entryOf(const db::DataSet& q)
{
    CompanyEntry e;
    const auto text = [&](const char* f) { return q.fieldByName(s(f)).asString(); };
    const auto flag = [&](const char* f) {
        const db::Field* field = q.findField(s(f));
        return field && field->asBoolean();
    };
    e.record = q.fieldByName(s("record")).asInteger();
    e.cocode = text("cocode");
    e.yearend = q.fieldByName(s("yearend")).asInteger();
    e.corecno = q.fieldByName(s("corecno")).asInteger();
    e.coname = text("coname");
    e.dirname = text("dirname");
    e.altdirname = text("altdirname");
    e.remarks = text("remarks");
    e.defcompany = flag("defcompany");
    e.hide = flag("hide");
    e.error = flag("error");
    return e;
}

// Same mapping for row `row` of a detached select result; row must lie within r.rows.
CompanyEntry entryOf(const db::Result& r, int row)
{
    CompanyEntry e;
    const auto value = [&](const char* f) { return r.value(row, s(f)); };
    e.record = value("record").toInt();
    e.cocode = value("cocode").toString();
    e.yearend = value("yearend").toInt();
    e.corecno = value("corecno").toInt();
    e.coname = value("coname").toString();
    e.dirname = value("dirname").toString();
    e.altdirname = value("altdirname").toString();
    e.remarks = value("remarks").toString();
    e.defcompany = value("defcompany").toBool();
    e.hide = value("hide").toBool();
    e.error = value("error").toBool();
    return e;
}

// Puts the colist cursor on the entry with this record number. A record of zero or less, or one
// that is no longer in the list (for example, deleted elsewhere), leaves the cursor on the first
// row instead. Does nothing while the query is closed.
void standOn(int record)
{
    db::Query& q = colist();
    if (!q.active()) return;
    if (record <= 0 || !q.locate(s("record"), record)) q.first();
}

// Yes/No confirmation whose default is No, so an accidental Enter declines; every caller goes on
// only on an explicit Yes.
ui::Button ask(const QString& text)
{
    ui::Message m;
    m.kind = ui::MessageKind::Confirmation;
    m.caption = QStringLiteral("Confirm");
    m.text = text;
    m.buttons = ui::Button::Yes | ui::Button::No;
    m.defaultButton = ui::Button::No;
    return ui::prompter().message(m);
}

// The status and gauge callbacks are optional; an unset one is skipped, so these functions also
// run with no window attached.
void status(const CompanyFolderUi& ui, const QString& text)
{
    if (ui.status) ui.status(text);
}

void gauge(const CompanyFolderUi& ui, int percent)
{
    if (ui.gauge) ui.gauge(percent);
}

// The three connections that follow the company folder. SelectCompany moves them as a group, so
// none is left pointing at the old folder.
QList<db::Database*> companyDatabases()
{
    if (!dtaTemp) throw db::Error(db::ErrEngine, QStringLiteral("The databases have not been created"));
    return {&dtaTemp->dbaData, &dtaTemp->dbaTempdata, &dtaTemp->dbaMain};
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Modes that create a new colist row. When the folder set-up fails in these modes,
// SaveCompanyEntry deletes the row again.
bool isNewEntryMode(int mode)
{
    return mode == CompanyAddCode || mode == CompanyAddFromCode;
}

}  // namespace

// Builds a double-quoted path to a table file in the program folder, ready to be placed in SQL
// text as a table name. For example, "colist" with ProgramDir "/opt/app" gives
// "/opt/app/colist.dat" including the quotes, which keep spaces in the folder from splitting the
// name.
QString ProgramFolderTable(const QString& Table)
{
    return QLatin1Char('"') + ProgramDir + QLatin1Char('/') + Table + QStringLiteral(".dat\"");
}

// ---- the list -------------------------------------------------------------------

const QStringList& CompanyListQueries()
{
    // Built once on the first call and returned by reference; the list window opens and closes
    // these four queries as one set.
    static const QStringList names = {s("prefer"), s("colist"), s("conames"), s("cosele")};
    return names;
}

// Opens the list queries and repairs entries whose corecno is below 1 by linking them to a name.
// Returns false when colist or cosele could not be opened, and otherwise reports whether colist is
// still open at the end.
bool OpenCompanyList()
{
    OpenQueryList(CompanyListQueries(), true);
    db::Query& q = colist();
    if (!q.active() || !cosele().active()) return false;
    bool unlinked = false;
    // The scan stops at the first unlinked entry: one is enough to start the repair, and the
    // repair then fixes every unlinked entry with two statements.
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(s("corecno")).asInteger() < 1) {
            unlinked = true;
            break;
        }
    }
    if (unlinked) {
        // The statement names no order: the oldest name is as good as any.
        const QVariant first =
            cdata::scalar(QStringLiteral("select record from ") + ProgramFolderTable(s("cosele")) +
                        QStringLiteral(" order by record top 1"));
        if (!first.isNull()) {
            // An entry without a name takes the one it is linked to, so that
            // the list shows the name the entry form shows.
            const QString name = cdata::scalar(QStringLiteral("select coname from ") + ProgramFolderTable(s("cosele")) +
                                                   QStringLiteral(" where record=:nRecord"),
                                               {{s("nRecord"), first.toInt()}})
                                     .toString();
            // The name is copied before corecno is set, because the second update changes the very
            // condition (corecno<=0) that the first update selects on. Entries that already have a
            // name keep it and only receive the link.
            cdata::execute(
                QStringLiteral("update ") + ProgramFolderTable(s("colist")) +
                    QStringLiteral(" set coname=:cConame where corecno<=0 and (coname is null or coname='')"),
                {{s("cConame"), name}});
            cdata::execute(QStringLiteral("update ") + ProgramFolderTable(s("colist")) +
                             QStringLiteral(" set corecno=:nRecord where corecno<=0"),
                         {{s("nRecord"), first.toInt()}});
        }
        // The open query still holds the rows it read before the updates; closing and reopening it
        // shows the repaired values.
        q.close();
        OpenQueries(s("colist"), true);
    }
    // The cursor is left on the first row, whatever the scan or the repair did.
    q.first();
    return q.active();
}

void CloseCompanyList()
{
    OpenQueryList(CompanyListQueries(), false);
}

// Controls are disabled while the query closes and reopens, so bound widgets do not follow each
// intermediate move. The cursor then goes to Record, or to the first row when Record is zero or
// less or the entry is gone.
void ReloadCompanyList(int Record)
{
    db::Query& q = colist();
    q.disableControls();
    q.close();
    OpenQueries(s("colist"), true);
    standOn(Record);
    q.enableControls();
}

// Returns a default-constructed entry when the list is closed or empty; otherwise returns the
// entry under the cursor.
CompanyEntry CurrentCompanyEntry()
{
    db::Query& q = colist();
    if (!q.active() || q.isEmpty()) return {};
    return entryOf(q);
}

// Reads one entry straight from the table rather than from the open query, so it sees changes that
// other workstations have saved. When AsRead is given, it is refilled with every column of the
// row, keyed by lower-case column name; SaveCompanyEntry later compares against this map to detect
// concurrent changes. Returns false, leaving Entry and AsRead untouched, when the record no longer
// exists.
bool ReadCompanyEntry(int Record, CompanyEntry& Entry, QVariantMap* AsRead)
{
    const db::Result rows = cdata::select(QStringLiteral("select * from ") + ProgramFolderTable(s("colist")) +
                                QStringLiteral(" where record=:nRecord"),
                            {{s("nRecord"), Record}});
    if (rows.rows.isEmpty()) return false;
    Entry = entryOf(rows, 0);
    if (AsRead) {
        AsRead->clear();
        for (int c = 0; c < rows.columns.size(); ++c)
            AsRead->insert(rows.columns.at(c).toLower(), rows.rows.first().value(c));
    }
    return true;
}

// Puts colist on the entry whose main folder matches, case-insensitively, and tries the alternate
// folder only when no main folder matches. Returns false for an empty folder or a closed list.
bool LocateCompanyFolder(const QString& Folder)
{
    db::Query& q = colist();
    if (!q.active() || Folder.isEmpty()) return false;
    return q.locate(s("dirname"), Folder, db::LocateOption::CaseInsensitive) ||
           q.locate(s("altdirname"), Folder, db::LocateOption::CaseInsensitive);
}

// Compares two folders after trimming and canonicalising them, so different spellings of one
// folder match. A blank side never matches anything, not even another blank.
bool SameCompanyFolder(const QString& A, const QString& B)
{
    if (A.trimmed().isEmpty() || B.trimmed().isEmpty()) return false;
    return db::canonicalFolder(A.trimmed()) == db::canonicalFolder(B.trimmed());
}

// Switches the whole program to the entry's folder. The steps run in this order: refuse a hidden
// entry, return early when already in that folder, set up the folder, move the databases, reopen
// the queries, then check login access and load the folder's preferences. A failure after the
// databases have moved puts everything back on the old folder and returns Restored.
CompanySelection SelectCompany(const CompanyEntry& Entry, const CompanySelectUi& Ui)
{
    if (Entry.hide) {
        ui::showWarning(QStringLiteral("Hidden company data cannot be selected"));
        return CompanySelection::Hidden;
    }
    status(Ui.folder, QStringLiteral("Selecting..."));
    // Already in that folder: nothing has been moved and nothing needs undoing.
    if (SameCompanyFolder(DataDir, Entry.dirname)) return CompanySelection::SameFolder;
    // Opening the folder writes its default rows and the login row: a write
    // stored but not yet synced is done, and does not leave the folder
    // unopened; the note is said once the company is open.
    db::DeferredDurability durability;
    QString setUpNote;

    // ReportParams[1] holds the shown company name, and the set-up may replace it while it reads
    // the folder; every exit from this block puts it back.
    const QVariant oldName = ReportParams[1];
    try {
        // A restore of that folder that a crash interrupted is finished
        // before anything of it is read.
        db::finishInterruptedSwap(Entry.dirname);
        // A false result, or an exception, returns before anything has been moved, so the program
        // stays on its current folder unchanged.
        const bool ready = SetUpCompanyFolder(Entry.record, Ui.folder, false, true, QString(), Entry.dirname,
                                              CompanySelectModule, &setUpNote);
        ReportParams[1] = oldName;
        if (!ready) return CompanySelection::NotSetUp;
    } catch (const std::exception& e) {
        ReportParams[1] = oldName;
        ui::showError(errorText(e));
        return CompanySelection::NotSetUp;
    }

    status(Ui.folder, QStringLiteral("Verifying..."));
    svc::BusyCursor busy;
    // The old folder and slot are captured before anything changes; the restore path below uses
    // them.
    const QString oldFolder = dtaTemp->dbaData.directory();
    const QVariant oldSlot = Settings[slot::CompanyFolder];
    ReportParams[1] = Entry.coname;
    bool listHidden = false;
    bool selected = false;
    try {
        // Each connection is disconnected before its directory changes, and all of them are moved
        // before any connects again.
        for (db::Database* d : companyDatabases()) {
            d->disconnect();
            d->setDirectory(Entry.dirname);
        }
        Settings[slot::CompanyFolder] = Entry.dirname;
        // The engine's lock file in the new folder is passed to ClearStaleLockFile before any
        // connection opens on that folder.
        ClearStaleLockFile(QDir(Entry.dirname).filePath(QStringLiteral("dbisam.lck")));
        for (db::Database* d : companyDatabases()) d->connect();

        status(Ui.folder, QStringLiteral("Checking tables..."));
        gauge(Ui.folder, 25);
        // Closing and reopening the list queries makes them read through the connections that now
        // point at the new folder; processEvents lets the gauge repaint between the two steps.
        OpenQueryList(CompanyListQueries(), false);
        gauge(Ui.folder, 75);
        QCoreApplication::processEvents();
        OpenQueryList(CompanyListQueries(), true);
        db::Query& prefer = dtaQry3->qryPrefer;
        if (!prefer.active()) throw db::Error(db::ErrEngine, QStringLiteral("The preferences could not be read"));
        // The GST setting is taken from the new folder's preferences; an empty preference table
        // means off.
        Settings[slot::GstOn] = !prefer.isEmpty() && prefer.fieldByName(s("gstyes")).asBoolean();
        prefer.close();
        // The folder is made ready as a start-up on it makes it: the default
        // chart goes into an empty one (the seeded tax codes name its
        // accounts) and the sample reminders are dated.
        DateSampleReminders(QDate::currentDate());
        AddDefaultChart();
        DiscardKeyMessages();
        status(Ui.folder, QString());
        gauge(Ui.folder, 0);

        // listHidden records that the list was hidden here, so the restore path shows it again
        // only in that case.
        if (Ui.showList) Ui.showList(false);
        listHidden = true;
        // A user without login access leaves selected false, which leads to the same restore path
        // as an exception.
        if (CheckModuleAccess(LoginModuleCode, true)) {
            WriteUserLog(QStringLiteral("Login User"), QStringLiteral("LOGIN"), CurrentUserName);
            QString shown;
            SetCompanyName(DefaultIfEmpty(Entry.coname, QStringLiteral("CHANGE COMPANY NAME")), shown);
            DataDir = Entry.dirname;
            // Relative names the user types land in the company's folder.
            RestoreCurrentDir();
            // The new folder's preferences, not those of the folder left.
            LoadPreferences(1);
            Settings[slot::GstLockDate] = GetGSTLockDate();
            UpdateMainCaption(shown);
            UpdateStatusBar();
            ShowFolderAndUser(CurrentUserName);
            // A start from the desktop menu opens on it next time.
            RememberCompanyFolder(ProgramDir, DataDir);
            selected = true;
        }
    } catch (...) {
        selected = false;
    }
    if (selected) {
        // The set-up note and the durability note are combined, with empty ones dropped and
        // duplicates merged, so one message is shown once. Nothing is shown when both are empty.
        QStringList notes = {setUpNote, durability.finish()};
        notes.removeAll(QString());
        notes.removeDuplicates();
        if (!notes.isEmpty()) ui::showWarning(notes.join(QLatin1Char('\n')));
        return CompanySelection::Selected;
    }

    // Back to the folder that was open, as if nothing had been tried.
    Settings[slot::CompanyFolder] = oldSlot;
    // Each connection is restored in its own try, so one that fails does not keep the others on
    // the new folder.
    for (db::Database* d : companyDatabases()) {
        try {
            d->disconnect();
            d->setDirectory(oldFolder);
        } catch (...) {
        }
    }
    ReportParams[1] = oldName;
    if (SetMainCaptionHook) SetMainCaptionHook(MainWindowCaption());
    UpdateStatusBar();
    // The queries reopen on the old folder, with the cursor on the entry that was tried.
    OpenQueryList(CompanyListQueries(), true);
    standOn(Entry.record);
    if (listHidden && Ui.showList) Ui.showList(true);
    status(Ui.folder, QString());
    return CompanySelection::Restored;
}

// Removes only the colist row. It is refused for a record of zero or less, for the folder now open
// (the data database's folder, or DataDir when the modules are missing), without module access, or
// without a Yes.
bool DeleteCompanyEntry(const CompanyEntry& Entry)
{
    if (Entry.record <= 0) return false;
    if (SameCompanyFolder(dtaTemp ? dtaTemp->dbaData.directory() : DataDir, Entry.dirname)) {
        ui::showWarning(QStringLiteral("Cannot delete record whose directory you are currently in"));
        return false;
    }
    if (!CheckModuleAccess(CompanyDeleteCode)) return false;
    if (ask(QStringLiteral("NOTE: The directory and its contents WILL NOT be deleted for safety reasons.\n"
                           "Are you sure you want to delete this record?")) != ui::Button::Yes) {
        return false;
    }
    svc::BusyCursor busy;
    // The row position is taken before the delete, so the cursor can land on the same position
    // afterwards, limited to the shorter list. For example, deleting row 5 of 5 leaves 4 rows with
    // the cursor on row 4.
    const int position = colist().active() ? colist().recNo() : 0;
    try {
        // The log row and the deletion are written in one transaction, committed by CommitSave.
        db::Transaction tx(cdata::database());
        WriteUserLog(QStringLiteral("Delete Company"), QStringLiteral("DELETE"),
                     Entry.cocode + QStringLiteral(", ") + QString::number(Entry.yearend) + QStringLiteral(", ") +
                         Entry.coname);
        cdata::execute(QStringLiteral("delete from ") + ProgramFolderTable(s("colist")) +
                         QStringLiteral(" where record=:nRecord"),
                     {{s("nRecord"), Entry.record}});
        CommitSave(tx);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("DeleteCompanyEntry"),
                        QStringLiteral("This record could not be deleted at this time. Please try again later."));
        return false;
    }
    // The folder and its files are never touched.
    ReloadCompanyList(0);
    db::Query& q = colist();
    if (q.active() && position > 0 && !q.isEmpty()) q.setRecNo(qMin(position, q.recordCount()));
    return true;
}

// Flips the hide flag after a question built from the current state; for a hidden entry it reads
// "This record is currently hidden. Do you wish to remove the hidden status?".
bool ToggleCompanyHidden(const CompanyEntry& Entry)
{
    if (Entry.record <= 0) return false;
    const bool hidden = Entry.hide;
    const QString question = QStringLiteral("This record is currently ") +
                             (hidden ? QStringLiteral("hidden") : QStringLiteral("not hidden")) +
                             QStringLiteral(". Do you wish to ") +
                             (hidden ? QStringLiteral("remove the hidden status") : QStringLiteral("hide it")) +
                             QLatin1Char('?');
    if (ask(question) != ui::Button::Yes) return false;
    try {
        db::Transaction tx(cdata::database());
        // Held against the status the question named: one another
        // workstation changed meanwhile, or the entry deleted, is refused
        // rather than written over or said as done.
        cdata::update(ProgramFolderTable(s("colist")), Entry.record, {{s("hide"), !hidden}}, {{s("hide"), hidden}});
        CommitSave(tx);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("ToggleCompanyHidden"),
                        QStringLiteral("This process cannot be carried out at this time. Please try again later."));
        return false;
    }
    // The reload keeps the cursor on the entry that was toggled.
    ReloadCompanyList(Entry.record);
    return true;
}

// Runs the folder set-up on the entry's folder while the ModeWord setting says "verifycompany";
// returns whether the set-up succeeded.
bool VerifyCompanyEntry(const CompanyEntry& Entry, const CompanyFolderUi& Ui)
{
    if (Entry.record <= 0) return false;
    Settings[slot::ModeWord] = QStringLiteral("verifycompany");
    // The guard's destructor clears ModeWord on every exit, including an exception that is not a
    // std::exception and so passes through the catch below.
    struct Clear {
        ~Clear() { Settings[slot::ModeWord] = QString(); }
    } clear;
    bool ok = false;
    const QVariant name = ReportParams[1];
    try {
        ok = SetUpCompanyFolder(Entry.record, Ui, true, true, QString(), Entry.dirname, CompanyChangeCode);
    } catch (const std::exception& e) {
        ui::showError(errorText(e));
    }
    // Opening another folder's tables names no company of the program.
    ReportParams[1] = name;
    // The cursor goes back to the verified entry only when the list is open.
    if (colist().active()) standOn(Entry.record);
    return ok;
}

// Runs before the list window closes. It links each entry whose corecno points at no name to the
// name with the same text, then recomputes the error flag of every entry. Returns true when every
// entry is linked. On remaining errors, or when the work fails, it returns DeveloperMode, so the
// window can close with errors only in developer mode.
bool CompanyListMayClose()
{
    const int current = CurrentCompanyEntry().record;
    const QString list = ProgramFolderTable(s("colist"));
    const QString names = ProgramFolderTable(s("cosele"));
    int errors = 0;
    try {
        db::Transaction tx(cdata::database());
        const db::Result unlinked = cdata::select(QStringLiteral("select * from ") + list +
                                    QStringLiteral(" where not corecno in (select record from ") + names +
                                    QLatin1Char(')'));
        QStringList seen;
        // Each distinct unlinked name is looked up once, and all entries that carry it are linked
        // in one update. A name with no match in cosele gives a record of 0, stays unlinked and is
        // counted below.
        for (int row = 0; row < unlinked.rows.size(); ++row) {
            const QString name = unlinked.value(row, s("coname")).toString();
            if (seen.contains(name)) continue;
            seen << name;
            const int record = cdata::scalar(QStringLiteral("select record from ") + names +
                                               QStringLiteral(" where coname=:cConame"),
                                           {{s("cConame"), name}})
                                   .toInt();
            if (record > 0) {
                cdata::execute(QStringLiteral("update ") + list + QStringLiteral(" set corecno=:nRecord where coname=:cConame"),
                             {{s("nRecord"), record}, {s("cConame"), name}});
            }
        }
        // Every flag is cleared first and then set again, so an entry fixed since the last check
        // loses its flag.
        cdata::execute(QStringLiteral("update ") + list + QStringLiteral(" set error=False"));
        cdata::execute(QStringLiteral("update ") + list +
                     QStringLiteral(" set error=True where not corecno in (select record from ") + names +
                     QLatin1Char(')'));
        errors = cdata::scalar(QStringLiteral("select count(record) from ") + list + QStringLiteral(" where error"))
                     .toInt();
        CommitSave(tx);
    } catch (const std::exception& e) {
        ui::showError(errorText(e));
        return DeveloperMode;
    }
    ReloadCompanyList(current);
    // The message is made plural for more than one error: one gives "name found", three give
    // "names found".
    if (errors > 0) {
        ui::showError(QStringLiteral("Please correct the invalid company name") +
                      (errors == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found"));
        return DeveloperMode;
    }
    return true;
}

// Acts only for ModalResult 2 with an open list. If an entry's folder or alternate folder equals
// DataDir exactly, its name becomes the shown company name; locate matches case-insensitively, but
// this final check does not.
void CompanyListClosing(int ModalResult)
{
    if (ModalResult != 2 || !dtaQry3 || !colist().active()) return;
    if (!LocateCompanyFolder(DataDir)) return;
    const CompanyEntry e = CurrentCompanyEntry();
    if (e.dirname == DataDir || e.altdirname == DataDir) ReportParams[1] = e.coname;
}

// ---- one entry ------------------------------------------------------------------------

int DefaultCompanyYearEnd()
{
    // One year past the year of the program date.
    return ProgramDate.year() + 1;
}

// The folder is built from DataDir, the code and the year-end; for example, "/data", "ABC" and 12
// give "/data/ABC12".
QString SuggestedCompanyFolder(const QString& Code, int YearEnd)
{
    return DataDir + QLatin1Char('/') + Code + QString::number(YearEnd);
}

// A new entry has code "NEW", no record number yet, and a suggested folder under DataDir.
CompanyEntry NewCompanyEntry(int YearEnd, int NameRecord, const QString& Name)
{
    CompanyEntry e;
    e.cocode = QStringLiteral("NEW");
    e.yearend = YearEnd;
    e.corecno = NameRecord;
    e.coname = Name;
    e.dirname = SuggestedCompanyFolder(e.cocode, YearEnd);
    return e;
}

// Copies the code and the name link, adds one to the year-end, and replaces every occurrence of
// the old year digits in the folder and the remarks. For example, year-end 12 turns "/x12/ABC12"
// into "/x13/ABC13".
CompanyEntry NextYearCompanyEntry(const CompanyEntry& Source)
{
    CompanyEntry e;
    e.cocode = Source.cocode;
    e.corecno = Source.corecno;
    e.coname = Source.coname;
    e.yearend = Source.yearend + 1;
    const QString from = QString::number(Source.yearend);
    const QString to = QString::number(e.yearend);
    e.dirname = QString(Source.dirname).replace(from, to);
    e.remarks = QString(Source.remarks).replace(from, to);
    // A folder whose name holds no year would stay the source's own folder,
    // which can never be the target: the next year goes into the sub-folder
    // named after the code and the year, as a new entry's does.
    if (SameCompanyFolder(e.dirname, Source.dirname)) e.dirname = SuggestedCompanyFolder(e.cocode, e.yearend);
    return e;
}

// Only the length is checked; an empty code passes.
QString CheckCompanyCode(const QString& Code)
{
    if (Code.size() > CompanyCodeLength) {
        return QStringLiteral("Code cannot be longer than %1 characters").arg(CompanyCodeLength);
    }
    return QString();
}

// In any mode other than change, any row with the same code and year-end is a duplicate. In change
// mode, a row counts only if it is another record with the same pair that also uses the same
// folder, so the entry's own row never blocks it.
QString CheckDuplicateCompanyEntry(int Mode, int Record, const QString& Code, int YearEnd, const QString& Dir)
{
    const db::Result rows = cdata::select(QStringLiteral("select * from ") + ProgramFolderTable(s("colist")) +
                                QStringLiteral(" where cocode=:cCocode and yearend=:nYearend"),
                            {{s("cCocode"), Code}, {s("nYearend"), YearEnd}});
    if (rows.rows.isEmpty()) return QString();
    if (Mode != CompanyChangeCode) return QStringLiteral("Duplicate code and year-end combination found");
    for (int row = 0; row < rows.rows.size(); ++row) {
        if (rows.value(row, s("record")).toInt() != Record &&
            SameCompanyFolder(rows.value(row, s("dirname")).toString(), Dir)) {
            return QStringLiteral("Duplicate code, year-end and directory combination found");
        }
    }
    return QString();
}

QString CompanyDirectoryNotAbsoluteMessage()
{
    return QStringLiteral("Directory must be an absolute path beginning with /");
}

// Runs the checks in order (absolute path, differs from the source folder, duplicates, no rename
// from inside the folder) and returns the first failing message; an empty string means every check
// passed.
QString CheckCompanyDirectory(int Mode, int Record, const QString& Code, int YearEnd, const QString& Dir,
                              const QString& SourceDir, const QString& StartingDir)
{
    if (Dir.trimmed().isEmpty() || !QDir::isAbsolutePath(Dir.trimmed())) return CompanyDirectoryNotAbsoluteMessage();
    if (!SourceDir.isEmpty() && SameCompanyFolder(Dir, SourceDir)) {
        return QStringLiteral("Source and target directory names cannot be the same");
    }
    const QString duplicate = CheckDuplicateCompanyEntry(Mode, Record, Code, YearEnd, Dir);
    if (!duplicate.isEmpty()) return duplicate;
    // Only a change renames a folder; an addition makes a new one, whatever
    // folder it first suggested.
    if (Mode == CompanyChangeCode && !SameCompanyFolder(Dir, StartingDir) && SameCompanyFolder(StartingDir, DataDir)) {
        return QStringLiteral("The directory name cannot be changed if you are running within it");
    }
    return QString();
}

QString CheckCompanyNameChoice(const QString& Name)
{
    return Name.trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
}

// Saves an entry, renames its folder on a change, sets the folder up, and removes a new entry
// again if the set-up fails; the list is reopened at the end. On true, Entry holds the stored
// values and record number. It returns false for a refused or failed write, a failed rename, or a
// new entry whose set-up failed.
bool SaveCompanyEntry(int Mode, CompanyEntry& Entry, const QString& StartingDir, const QString& SourceDir,
                      const QString& Module, const CompanyFolderUi& Ui, QVariantMap* AsRead)
{
    const bool change = Mode == CompanyChangeCode;
    // Only the entry of the folder that is open names the program's
    // company; another entry's name never reaches the caption or reports.
    const bool openCompany = change && SameCompanyFolder(StartingDir, DataDir);
    const QVariant previousName = ReportParams[1];
    QString name;
    // SetCompanyName returns the name to store in name and can set ReportParams[1]; that value is
    // put back unless this is the open company's entry.
    SetCompanyName(Entry.coname, name);
    if (!openCompany) ReportParams[1] = previousName;

    // The folders are stored trimmed, and Entry itself is changed only after the write has
    // committed.
    CompanyEntry saved = Entry;
    saved.coname = name;
    saved.dirname = Entry.dirname.trimmed();
    saved.altdirname = Entry.altdirname.trimmed();
    const QString list = ProgramFolderTable(s("colist"));
    // Additions carry record 0 until the insert, so the duplicate check below excludes no row for
    // them.
    int record = change ? Entry.record : 0;
    QString notDurable;
    try {
        db::Transaction tx(cdata::database());
        // Checked again under the write lock: another workstation may have
        // entered the same code and year-end since the fields were left.
        if (const QString why = CheckDuplicateCompanyEntry(Mode, record, saved.cocode, saved.yearend, saved.dirname);
            !why.isEmpty()) {
            ReportParams[1] = previousName;
            ui::showWarning(why);
            return false;
        }
        WriteUserLog(Module, change ? QStringLiteral("CHANGE") : QStringLiteral("ADD"),
                     saved.cocode + QStringLiteral(", ") + QString::number(saved.yearend) + QStringLiteral(", ") +
                         name);
        QVariantMap params = {{s("cCocode"), saved.cocode},   {s("nYearend"), saved.yearend},
                              {s("nCorecno"), saved.corecno}, {s("cConame"), saved.coname},
                              {s("cDirname"), saved.dirname}, {s("cAltdirname"), saved.altdirname},
                              {s("cRemarks"), saved.remarks}, {s("lDefcompany"), saved.defcompany},
                              {s("lHide"), saved.hide}};
        if (change) {
            // Held against the entry as the window read it: a field another
            // workstation changed meanwhile and changed here too, or the
            // entry deleted meanwhile, is refused (with the log row) rather
            // than written over or said as saved. The error flag is cleared
            // whatever it was.
            const db::FieldValues values{{s("cocode"), saved.cocode},   {s("yearend"), saved.yearend},
                                         {s("corecno"), saved.corecno}, {s("coname"), saved.coname},
                                         {s("dirname"), saved.dirname}, {s("altdirname"), saved.altdirname},
                                         {s("remarks"), saved.remarks}, {s("defcompany"), saved.defcompany},
                                         {s("hide"), saved.hide},       {s("error"), false}};
            // With a non-empty AsRead, updateChanged compares against that map and leaves the
            // error column out of the comparison; without it, the row is simply overwritten.
            if (AsRead && !AsRead->isEmpty())
                cdata::updateChanged(list, record, *AsRead, values, {s("error")});
            else
                cdata::update(list, record, values);
        } else {
            cdata::execute(QStringLiteral("insert into ") + list +
                             QStringLiteral(" (cocode, yearend, corecno, coname, dirname, altdirname, remarks, "
                                            "defcompany, hide) values (:cCocode, :nYearend, :nCorecno, :cConame, "
                                            ":cDirname, :cAltdirname, :cRemarks, :lDefcompany, :lHide)"),
                         params);
            // Additions refuse any existing row with the same code and year-end inside this
            // transaction, so the new row is the only one with that pair and max(record) is its
            // number.
            record = cdata::scalar(QStringLiteral("select max(record) from ") + list +
                                 QStringLiteral(" where cocode=:cCocode and yearend=:nYearend"),
                                 {{s("cCocode"), saved.cocode}, {s("nYearend"), saved.yearend}})
                         .toInt();
        }
        notDurable = CommitSave(tx);
    } catch (...) {
        ReportParams[1] = previousName;
        ShowSaveFailure(std::current_exception(), QStringLiteral("SaveCompanyEntry"),
                        QStringLiteral("This data could not be saved at this time. Please try again later."));
        return false;
    }
    Settings[slot::SavedRecNo] = record;
    Entry = saved;
    Entry.record = record;
    Entry.notDurable = notDurable;

    // The list queries are closed (cosele stays open) while the folder is renamed and set up; all
    // four reopen at the end.
    OpenQueryList({s("prefer"), s("colist"), s("conames")}, false);
    bool failed = false;
    // The rename happens only when the folder changed, the old folder exists and the new one does
    // not. Otherwise nothing on disk moves, and the set-up works on the folder as named.
    if (change && !SameCompanyFolder(saved.dirname, StartingDir) && QFileInfo::exists(StartingDir) &&
        !QFileInfo::exists(saved.dirname)) {
        if (!QDir().rename(StartingDir, saved.dirname)) {
            // The entry keeps the folder it has on disk, unless another
            // workstation has named another one since.
            try {
                cdata::update(list, record, {{s("dirname"), StartingDir}}, {{s("dirname"), saved.dirname}});
            } catch (...) {
            }
            Entry.dirname = StartingDir;
            ui::showWarning(QStringLiteral("Directory ") + StartingDir + QStringLiteral(" could not be renamed to ") +
                            saved.dirname);
            failed = true;
        }
    }
    // AsRead is refreshed from the stored row, so a further save from the same window compares
    // against what was just written. It is cleared when the row has vanished.
    if (change && AsRead) {
        CompanyEntry stored;
        if (!ReadCompanyEntry(record, stored, AsRead)) AsRead->clear();
    }
    if (!failed) {
        // Whether the folder existed is recorded before the set-up, so the undo below deletes only
        // a folder that this call created.
        const bool existed = QFileInfo::exists(saved.dirname);
        const QVariant companyName = ReportParams[1];
        bool setUp = false;
        try {
            // The folder's own note (a set-up step stored but not synced) is
            // said on the set-up's end message; the entry's on the window's.
            setUp = SetUpCompanyFolder(record, Ui, true, false, Mode == CompanyAddFromCode ? SourceDir : QString(),
                                       saved.dirname, Mode);
        } catch (const std::exception& e) {
            ui::showError(errorText(e));
        }
        // Preparing the entry's folder reads that folder's preferences; the
        // open company keeps its own name.
        ReportParams[1] = companyName;
        // A changed entry keeps its row even when the set-up fails; only new entries are removed.
        if (!setUp && isNewEntryMode(Mode)) {
            // A new entry names a folder that is ready, or none at all.
            try {
                cdata::execute(QStringLiteral("delete from ") + list + QStringLiteral(" where record=:nRecord"),
                             {{s("nRecord"), record}});
            } catch (...) {
            }
            if (!existed && QFileInfo::exists(saved.dirname)) {
                DeleteDirTree(saved.dirname);
                // The connections made to the removed folder let go of its
                // files, so that the next try makes them afresh rather than
                // taking them for files replaced behind the program.
                db::Session::reopenFolder(saved.dirname);
            }
            // A record of 0 tells the caller that the new row is gone; with that record, standOn
            // below lands on the first row.
            Settings[slot::SavedRecNo] = 0;
            Entry.record = 0;
            failed = true;
        }
    }
    OpenQueryList(CompanyListQueries(), true);
    standOn(Entry.record);
    Settings[slot::DataChanged] = true;
    return !failed;
}

// ---- company names ------------------------------------------------------------------

QString CompanyNameOrRequired(const QString& Name)
{
    // Gives the placeholder "NAME REQUIRED" for a blank or whitespace-only name, and the name
    // unchanged otherwise.
    return Name.trimmed().isEmpty() ? QStringLiteral("NAME REQUIRED") : Name;
}

// Matches the name text exactly. When adding, any match is a duplicate; when changing, the name is
// accepted only if the first matching row is the record being changed.
QString CheckCompanyName(bool Adding, int Record, const QString& Name)
{
    const db::Result rows = cdata::select(QStringLiteral("select record from ") + ProgramFolderTable(s("cosele")) +
                                QStringLiteral(" where coname=:cConame"),
                            {{s("cConame"), Name}});
    if (rows.rows.isEmpty()) return QString();
    if (Adding) return QStringLiteral("Duplicate company name found");
    if (rows.value(0, s("record")).toInt() == Record) return QString();
    return QStringLiteral("Company name already entered");
}

// Adds a name when Record is zero or less, and renames otherwise. Returns the record number and
// the durability note, or a default SavedRecord when refused or failed. DataChanged is set before
// the attempt, so a refused save also marks data as changed.
SavedRecord SaveCompanyName(int Record, const QString& Name, const QVariantMap& AsRead)
{
    Settings[slot::DataChanged] = true;
    const bool adding = Record <= 0;
    const QString names = ProgramFolderTable(s("cosele"));
    int record = Record;
    QString notDurable;
    try {
        db::Transaction tx(cdata::database());
        // Checked again under the write lock: another workstation may have
        // entered the same name since the field was left.
        if (const QString why = CheckCompanyName(adding, Record, Name); !why.isEmpty()) {
            ui::showWarning(why);
            return {};
        }
        if (adding) {
            cdata::execute(QStringLiteral("insert into ") + names + QStringLiteral(" (coname) values (:cConame)"),
                         {{s("cConame"), Name}});
            // The check above refuses any row with this name inside the transaction, so the new
            // row is the only match and max(record) is its number.
            record = cdata::scalar(QStringLiteral("select max(record) from ") + names +
                                     QStringLiteral(" where coname=:cConame"),
                                 {{s("cConame"), Name}})
                         .toInt();
        } else {
            // Held against the name as the window read it: a rename saved
            // meanwhile elsewhere, or the name deleted, is refused.
            const db::FieldValues values{{s("coname"), Name}};
            if (!AsRead.isEmpty())
                cdata::updateChanged(names, Record, AsRead, values);
            else
                cdata::update(names, Record, values);
            // Every entry linked to the name shows the new name; entries
            // that only carry the old text are not linked and stay.
            cdata::execute(QStringLiteral("update ") + ProgramFolderTable(s("colist")) +
                             QStringLiteral(" set coname=:cConame where corecno=:nRecord"),
                         {{s("cConame"), Name}, {s("nRecord"), Record}});
        }
        WriteUserLog((adding ? QStringLiteral("Add") : QStringLiteral("Change")) + QStringLiteral(" Company Name"),
                     adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), Name);
        notDurable = CommitSave(tx);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("SaveCompanyName"),
                        QStringLiteral("This record could not be saved at this time. Please try again later."));
        return {};
    }
    Settings[slot::SavedRecNo] = record;
    // The open names query is refreshed and its cursor is placed on the saved row.
    if (dtaQry3 && cosele().active()) {
        db::Query& q = cosele();
        q.disableControls();
        q.close();
        OpenQueries(s("cosele"), true);
        q.locate(s("record"), record);
        q.enableControls();
    }
    return {record, notDurable};
}

// Deletes a name. It is refused for a record of zero or less, when the table holds one name or
// fewer, when the name is in use, without module access, or without a Yes; the count and in-use
// checks run outside the transaction.
bool DeleteCompanyName(int Record, const QString& Name)
{
    if (Record <= 0) return false;
    const QString names = ProgramFolderTable(s("cosele"));
    if (cdata::scalar(QStringLiteral("select count(record) from ") + names).toInt() <= 1) {
        ui::showWarning(QStringLiteral("Deletion is not allowed if there is only one company name present"));
        return false;
    }
    if (IsRecordInUse(Record, s("cosele"))) {
        ui::showWarning(QStringLiteral("This company name cannot be deleted currently because it is being used"));
        return false;
    }
    if (!CheckModuleAccess(CompanyNameDeleteCode)) return false;
    if (ask(QStringLiteral("Are you sure you want to delete this company name?")) != ui::Button::Yes) return false;
    svc::BusyCursor busy;
    try {
        db::Transaction tx(cdata::database());
        WriteUserLog(QStringLiteral("Delete COMPANY NAME"), QStringLiteral("DELETE"), Name);
        cdata::execute(QStringLiteral("delete from ") + names + QStringLiteral(" where record=:nRecord"),
                     {{s("nRecord"), Record}});
        CommitSave(tx);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("DeleteCompanyName"),
                        QStringLiteral("This record cannot be deleted at this time. Please try again later."));
        return false;
    }
    Settings[slot::DataChanged] = true;
    // The cursor keeps its row position, limited to the shorter list, as in DeleteCompanyEntry.
    if (dtaQry3 && cosele().active()) {
        db::Query& q = cosele();
        const int position = q.recNo();
        q.close();
        OpenQueries(s("cosele"), true);
        if (!q.isEmpty() && position > 0) q.setRecNo(qMin(position, q.recordCount()));
    }
    return true;
}
