/*
 * Runs the main window's first show and its exit against the company database, and drives the
 * window only through MainWindowHost. RunFirstShow suspends updates, loads the preferences into
 * Settings through RefreshMainWindow mode 1, dates the sample reminders and seeds an empty chart
 * of accounts. It then logs in, either automatically or through the company list and the module
 * access check, asks for the program date and finishes with RefreshMainWindow mode 2. Windows
 * opened along the way go through showBetweenTimer, which stops the reminder timer and starts it
 * again however the window returns. The close routines ask about exiting or a backup, then save
 * the grid layout and write the logout row.
 */
#include "app/firstshow.h"

#include "masters/taxcodes.h"

#include "app/reminders.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/gltypes.h"
#include "core/utils.h"
#include "platform/crash/crash.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/modulerights.h"
#include "services/scratchtables.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// One row of the starting chart: the GL code and name, the account type, the financial category
// and the value stored in finorder.
struct DefaultAccount {
    const char* glcode;
    const char* glname;
    const char* gltype;
    const char* fincategory;
    int finorder;
};

// The chart a new company starts with, in this order.
constexpr DefaultAccount kDefaultChart[] = {
    {"SALES", "Sales", "PL", "IN", 1},
    {"SALESRETN", "Sales Returns", "PL", "IN", 2},
    {"BCHARGE", "Bank Charges", "PL", "SM", 1},
    {"RCVBANK", "Receiving Bank", "BS", "CA", 1},
    {"PAYBANK", "Paying Bank", "BS", "CA", 2},
    {"CASH", "Cash In Hand", "BS", "CA", 3},
    {"PURCHASES", "Purchases", "PL", "CG", 1},
    {"PURRETN", "Purchases Returns", "PL", "CG", 2},
    {"DISCALL", "Discount Allowed", "PL", "SM", 2},
    {"DISCRCV", "Discount Received", "PL", "SM", 3},
    {"ROUNDADJ", "Rounding Adjustments", "PL", "SM", 3},
    {"DL", "Debtors' Control", "DL", "CA", 1},
    {"CL", "Creditors' Control", "CL", "CL", 1},
    {"PLAC", "Profit And Loss Account", "RE", "SF", 1},
};

// The preferences' default accounts and the codes looked up for each: the
// first code, else the second, else the chart's first row.
struct DefaultAccountField {
    // field is a column of prefer; first and second are glcode values tried in that order.
    const char* field;
    const char* first;
    const char* second;
};
// Several fields share one lookup pair. defdrctrl looks up DRCTRL, which kDefaultChart does not
// have, so glRecordOf returns 0 and the second code DL, the chart's Debtors' Control, is used
// instead.
constexpr DefaultAccountField kDefaultAccountFields[] = {
    {"defsales", "SALES", "07000"},          {"defsalesretn", "SALESRETN", "07000"},
    {"defbcharge", "BCHARGE", "10150"},      {"defrcvbank", "RCVBANK", "03100"},
    {"defpaybank", "PAYBANK", "03100"},      {"defpurchases", "PURCHASES", "09050"},
    {"defpurchasesretn", "PURRETN", "09050"}, {"defdiscallowed", "DISCALL", "10355"},
    {"defdiscrcv", "DISCRCV", "10360"},      {"defcashsale", "RCVBANK", "03100"},
    {"defcashpur", "PAYBANK", "03100"},      {"defdrctrl", "DRCTRL", "DL"},
    {"defroundingadj", "ROUNDADJ", "10365"}, {"defcrctrl", "CRCTRL", "CL"},
};

// The tables hold plain Latin-1 literals; this turns one into a QString for the query parameters
// and lookups.
QString text(const char* s)
{
    return QString::fromLatin1(s);
}

// Only the first "&&" is shown as "&".
QString undoubleFirstAmpersand(const QString& s)
{
    // Removing one character at the start of the first pair turns "A && B && C" into "A & B && C";
    // a string without "&&" comes back unchanged.
    QString r = s;
    const qsizetype at = r.indexOf(QLatin1String("&&"));
    if (at >= 0) r.remove(at, 1);
    return r;
}

// Record number of the GL account with this code, or 0 when no row matches and the scalar is null;
// callers treat 0 or less as not found.
int glRecordOf(const QString& code)
{
    const QVariant r = cdata::scalar(QStringLiteral("select record from glac where glcode=:cGlcode"),
                                     {{QStringLiteral("cGlcode"), code}});
    return r.isNull() ? 0 : r.toInt();
}

// Looks for the file in the process's current directory, not in DataDir.
bool fileInCurrentFolder(const QString& name)
{
    return QFileInfo::exists(QDir::current().filePath(name));
}

// Opens a form with the reminder timer stopped. The guard's destructor starts the timer again, so
// it comes back on even if OpenWindow throws; result, when given, receives OpenWindow's return
// value.
void showBetweenTimer(MainWindowHost& host, const QString& formClass, std::optional<int> tag,
                      const QString& caption, int* result = nullptr)
{
    host.setReminderTimer(false);
    struct TimerOn {
        MainWindowHost& h;
        ~TimerOn() { h.setReminderTimer(true); }
    } timerOn{host};
    const int r = ui::OpenWindow(formClass, tag, caption);
    if (result) *result = r;
}

// Either hook may be unset and is then skipped, so this can run before the window installs them.
void setTitleAndCaption()
{
    if (SetApplicationTitleHook) SetApplicationTitleHook(ProgramTitle);
    if (SetMainCaptionHook) SetMainCaptionHook(MainWindowCaption());
}

}  // namespace

// Opens qryPrefer only when it was closed, and the guard closes it again on every return, so a
// caller that already had it open still finds it open. An empty table returns early and leaves
// Settings, SessionTempRecNo and the GL types untouched.
void LoadPreferences(int Mode)
{
    Q_UNUSED(Mode);  // both modes load the same values
    db::Query& prefer = dtaQry3->qryPrefer;
    const bool wasOpen = prefer.active();
    if (!wasOpen) prefer.open();
    struct CloseAgain {
        db::Query& q;
        bool was;
        ~CloseAgain()
        {
            if (!was) q.close();
        }
    } closeAgain{prefer, wasOpen};
    if (prefer.isEmpty()) return;
    const auto f = [&](const char* name) -> db::Field& { return prefer.fieldByName(QString::fromLatin1(name)); };

    Settings[slot::AskForDate] = f("ask4date").asBoolean();
    const int decimals = f("decplaces").asInteger();
    Settings[slot::PriceDecimals] = decimals;
    QString format;
    // The same format variable is reused for the quantity format, so each result is stored into
    // Settings before the next call fills it again.
    ApplyPriceFormat(decimals, format);
    Settings[slot::PriceFormat] = format;
    const int qtyDecimals = f("qtydecplaces").asInteger();
    Settings[slot::QuantityDecimals] = qtyDecimals;
    ApplyQuantityFormat(qtyDecimals, format);
    Settings[slot::QuantityFormat] = format;
    Settings[slot::LogUser] = f("loguser").asBoolean();
    Settings[slot::LogLines] = f("loglines").asInteger();
    Settings[slot::BarcodeType] = f("barcodetype").asString();
    Settings[slot::GstOn] = f("gstyes").asBoolean();
    Settings[slot::GstLockOn] = f("gstlock").asBoolean();
    Settings[slot::BatchesOn] = f("batches").asBoolean();
    Settings[slot::RoundingOn] = f("rounding").asBoolean();
    Settings[slot::AllowPrevYearUpdate] = f("allowprevyrupd").asBoolean();
    // Builds a day/month/year string: fiscalmonth1 4 and currentyear 2023 give "01/04/2023", the
    // first day of that month.
    Settings[slot::FiscalYearStart] = StrToDate(QStringLiteral("01/") + PadZeros(f("fiscalmonth1").asInteger(), 2) +
                                                QLatin1Char('/') + QString::number(f("currentyear").asInteger()));
    Settings[slot::ReminderRefresh] = f("rmdrefresh").asInteger();
    Settings[slot::ShowReset] = f("showreset").asBoolean();

    // Four random numbers from 0 to 19 one after another, negated: a record
    // number no saved row has.
    SessionTempRecNo = -RandomDottedString().remove(QLatin1Char('.')).toInt();
    EnsureGLTypeCodes();
}

// The outer trimmed drops the trailing space when the company name is empty, so the result ends in
// "-" after the title and version.
QString MainWindowCaption()
{
    return (ProgramTitle + QLatin1Char(' ') + ProgramVersion.trimmed() + QStringLiteral(" - ") +
            undoubleFirstAmpersand(AsciiUpper(ReportParams[1].toString())))
        .trimmed();
}

// Rewrites expdate on every remind row flagged isdemo, relative to Today. For "due 7" the text
// after "due" is trimmed and parsed, giving Today plus 7 days; "past 3" gives Today minus 3. A
// number that does not parse reads as 0 through toInt, so "due" alone dates the reminder today.
// Any other dodemo value leaves the row as it is.
void DateSampleReminders(const QDate& Today)
{
    const db::Result rows = cdata::select(QStringLiteral("select * from remind where isdemo "));
    for (int row = 0; row < rows.rows.size(); ++row) {
        const int record = rows.value(row, QStringLiteral("record")).toInt();
        const QString demo = rows.value(row, QStringLiteral("dodemo")).toString();
        QDate date;
        if (demo.startsWith(QLatin1String("due"))) {
            date = Today.addDays(demo.mid(3).trimmed().toInt());
        } else if (demo.startsWith(QLatin1String("past"))) {
            date = Today.addDays(-demo.mid(4).trimmed().toInt());
        } else if (demo == QLatin1String("today")) {
            date = Today;
        } else if (demo == QLatin1String("arc")) {
            // An "arc" row keeps its date and is only marked retain.
            cdata::execute(QStringLiteral("update remind set retain=True where record=:nRecord "),
                           {{QStringLiteral("nRecord"), record}});
            continue;
        } else {
            continue;
        }
        cdata::execute(QStringLiteral("update remind set expdate=:dExpdate where record=:nRecord "),
                       {{QStringLiteral("dExpdate"), date}, {QStringLiteral("nRecord"), record}});
    }
}

bool AddDefaultChart()
{
    // Any existing glac row makes the whole routine do nothing, so calling it on every first show
    // seeds only a company whose chart is empty.
    if (cdata::scalar(QStringLiteral("select count(glcode) as nCount from glac ")).toInt() != 0) return false;

    // All the inserts and preference updates share this transaction, which CommitSave commits at
    // the end.
    db::Transaction tx(cdata::database());
    for (const DefaultAccount& a : kDefaultChart) {
        cdata::execute(QStringLiteral("insert into glac (glcode, glname, gltype, fincategory, finorder) values "
                                      "(:cGlcode, :cGlname, :cGltype, :cFincategory, :nFinorder) "),
                       {{QStringLiteral("cGlcode"), text(a.glcode)},
                        {QStringLiteral("cGlname"), text(a.glname)},
                        {QStringLiteral("cGltype"), text(a.gltype)},
                        {QStringLiteral("cFincategory"), text(a.fincategory)},
                        {QStringLiteral("nFinorder"), a.finorder}});
    }
    // Read after the inserts, so the fallback record is a row of the new chart.
    const QVariant firstRow = cdata::scalar(QStringLiteral("select record from glac order by record top 1"));
    for (const DefaultAccountField& d : kDefaultAccountFields) {
        const QString field = text(d.field);
        // Field names come from the table above, never from the user.
        const QVariant current = cdata::scalar(QStringLiteral("select ") + field + QStringLiteral(" from prefer"));
        // A preference that already points at record 1 or above is kept; null, 0 or a negative
        // value is filled.
        if (!current.isNull() && current.toInt() >= 1) continue;
        int record = glRecordOf(text(d.first));
        if (record <= 0) record = glRecordOf(text(d.second));
        if (record <= 0) record = firstRow.toInt();
        cdata::execute(QStringLiteral("update prefer set ") + field + QStringLiteral("=:nRecord"),
                       {{QStringLiteral("nRecord"), record}});
    }
    CommitSave(tx);
    return true;
}

// In a build without the developer markers this always returns false, so autoLogin never runs
// there. DataDir is lowercased first, so "/CERT" matches as well.
bool AutoLoginMode()
{
#ifdef LEDGRO_DEVELOPER_MARKERS
    return DeveloperMode || fileInCurrentFolder(QStringLiteral("testimp")) ||
           DataDir.toLower().contains(QLatin1String("/cert"));
#else
    return false;
#endif
}

// Any "//" in DataDir counts, such as a path starting with "//server/share".
bool NetworkFolder()
{
    return DataDir.contains(QLatin1String("//")) || fileInCurrentFolder(QStringLiteral("testnet"));
}

namespace {

// The developer and test log-in: the supervisor (else the first user)
// without a prompt.
void autoLogin()
{
    // Falls back to the first user when no one has the name SupervisorDefaultName. With no users
    // at all, the current-user globals keep their earlier values, but the program date is still
    // set and the login row still written.
    db::Query& users = dtaQry3->qryMnpsmain;
    const bool wasOpen = users.active();
    if (!wasOpen) users.open();
    if (!users.locate(QStringLiteral("name"), SupervisorDefaultName)) users.first();
    if (!users.isEmpty()) {
        CurrentUserName = users.fieldByName(QStringLiteral("name")).asString();
        CurrentUserRecNo = users.fieldByName(QStringLiteral("record")).asInteger();
        CurrentUserAccess = users.fieldByName(QStringLiteral("access")).asInteger();
        CurrentUserOverride = users.fieldByName(QStringLiteral("override")).asBoolean();
    }
    if (!wasOpen) users.close();
    // The automatic log-in skips AskProgramDate, so the program date becomes today here.
    ProgramDate = QDate::currentDate();
    WriteUserLog(QStringLiteral("Login User"), QStringLiteral("LOGIN"), CurrentUserName);
}

}  // namespace

// Updates stay suspended while the preferences load and the reminders and chart are written.
// resume.done() lifts the suspension once the splash closes; the destructor covers an early exit,
// and done() ignores a second call.
void RunFirstShow(MainWindowHost& Host)
{
    // Once, after the table module exists and before the window is used:
    // the GST-lock date and the crash reporter's texts.
    Settings[slot::GstLockDate] = GetGSTLockDate();
    crash::setTitleBar(ProgramTitle.trimmed());
    crash::setMailSubject(ProgramTitle.trimmed() + QStringLiteral(" - Error Report"));

    Host.suspendUpdates(true);
    struct Resume {
        MainWindowHost& h;
        bool on = true;
        void done()
        {
            if (on) h.suspendUpdates(false);
            on = false;
        }
        ~Resume() { done(); }
    } resume{Host};

    RefreshMainWindow(1, Host);
    // These three are switched on here, whatever the preferences row holds.
    Settings[slot::PurchaseOrdersOn] = true;
    Settings[slot::QuotationsOn] = true;
    Settings[slot::SalesOrdersOn] = true;

    DateSampleReminders(QDate::currentDate());
    // Kept until the end, where it decides whether the tax-code notice is shown.
    const bool newCompany = AddDefaultChart();

    Host.closeSplash();
    resume.done();

    if (AutoLoginMode()) {
        autoLogin();
    } else {
        const bool network = NetworkFolder();
        Settings[slot::NetworkFolder] = network;
        // On a network folder the company menu is hidden and the company list is skipped.
        if (network) Host.setItemVisible(QStringLiteral("mnuCompany"), false);

        // The company list, when it is built and the folder is local;
        // otherwise it counts as closed without a selection.
        int result = 2;
        if (!network && ui::windowRegistry().has(QStringLiteral("TfrmMaincomp"))) {
            showBetweenTimer(Host, QStringLiteral("TfrmMaincomp"), CompanySelectCode, QString(), &result);
        }
        // A result of 2, whether from the list or from the default, runs the module access check
        // for the login. Any other result from the company list skips both the check and the login
        // row.
        if (result == 2) {
            if (CheckModuleAccess(LoginModuleCode, true, QString())) {
                WriteUserLog(QStringLiteral("Login User"), QStringLiteral("LOGIN"), CurrentUserName);
            }
        }
        UpdateMainCaption(ReportParams[1].toString());
        UpdateStatusBar();
        ShowFolderAndUser(CurrentUserName);
        // With Check set, this calls Host.terminate() when access was refused, and the return
        // below stops the rest of the first show.
        AskProgramDate(true, Host);
        if (!AccessGranted) return;  // the program ends
    }

    // Runs after either log-in branch, once a user has been set.
    RefreshMainWindow(2, Host);
    Host.reminderGridLayout(QStringLiteral("restore"));
    UpdateStatusBar();
    Host.showBackupBanner();
    Host.showLastBackup();
    // A new company's first screen says what its set-up still lacks, before
    // a validation reports it as an error.
    if (newCompany) {
        const QString notice = TaxCodesWithoutGLCodeNotice();
        if (!notice.isEmpty()) ui::showInformation(notice);
    }
    // In the automatic log-in path no form went through showBetweenTimer, so this is where the
    // timer starts.
    Host.setReminderTimer(true);
}

// Any Mode other than 1 or 2 skips both branches and only refreshes the title and caption.
void RefreshMainWindow(int Mode, MainWindowHost& Host)
{
    if (Mode == 1) {
        Host.showLastBackup();
        LoadPreferences(1);
        Host.setItemVisible(QStringLiteral("mnuReset"), Settings[slot::ShowReset].toBool());
    } else if (Mode == 2) {
        Host.applyUserMenus();
        UpdateStatusBar();
    }
    setTitleAndCaption();
}

void RefreshAfterSettingsChange(MainWindowHost& Host)
{
    // Handles pending events before the wait indicator appears; the guard hides the indicator
    // again on every exit.
    QCoreApplication::processEvents();
    Host.showWait(true);
    struct CloseWait {
        MainWindowHost& h;
        ~CloseWait() { h.showWait(false); }
    } closeWait{Host};
    // Only the batches and GST flags are read again from prefer; slot::ShowReset, used below,
    // still holds the value LoadPreferences last loaded.
    Settings[slot::BatchesOn] = cdata::scalar(QStringLiteral("select batches from prefer")).toBool();
    Settings[slot::GstOn] = cdata::scalar(QStringLiteral("select gstyes from prefer")).toBool();
    setTitleAndCaption();
    Host.setItemVisible(QStringLiteral("mnuBatch"), Settings[slot::BatchesOn].toBool());
    Host.setItemVisible(QStringLiteral("mnuGst"), Settings[slot::GstOn].toBool());
    Host.setItemVisible(QStringLiteral("mnuReset"), Settings[slot::ShowReset].toBool());
    UpdateStatusBar();
    Host.showBackupBanner();
    Host.setReminderTimer(true);
}

// Without Check and without access, it returns quietly. The date window opens once: AskForDate is
// cleared afterwards, so later calls do nothing until LoadPreferences sets it again. When the
// window class is not registered, the flag stays set.
void AskProgramDate(bool Check, MainWindowHost& Host)
{
    if (Check && !AccessGranted) {
        Host.terminate();
        return;
    }
    if (!AccessGranted || !Settings[slot::AskForDate].toBool()) return;
    if (!ui::windowRegistry().has(QStringLiteral("TfrmChgdate"))) return;
    showBetweenTimer(Host, QStringLiteral("TfrmChgdate"), 1, QStringLiteral("Select Program Date"));
    Settings[slot::AskForDate] = false;
}

bool MainWindowCloseQuery(MainWindowHost& Host)
{
    // Automatic log-ins and ExitWithoutAsking close without any question.
    if (AutoLoginMode() || ExitWithoutAsking) return true;
    const bool backupOnExit = cdata::scalar(QStringLiteral("select backuponexit from prefer")).toBool();
    ui::Message question;
    question.kind = ui::MessageKind::Confirmation;
    question.caption = QStringLiteral("Confirm");
    question.defaultButton = ui::Button::No;
    // The backup question only where a backup can be made.
    if (backupOnExit && ui::windowRegistry().has(QStringLiteral("TfrmBackup"))) {
        question.text = QStringLiteral("Do you wish to perform a data BACKUP now?");
        question.buttons = ui::Button::Yes | ui::Button::No | ui::Button::Cancel;
        const ui::Button answer = ui::prompter().message(question);
        // Cancel keeps the window open; Yes runs the backup first, subject to its access check,
        // and then closes; No closes at once.
        if (answer == ui::Button::Cancel) return false;
        if (answer == ui::Button::Yes) OpenBackupForm(BackupCode, Host);
        return true;
    }
    // No is the default button, so Enter declines the exit.
    question.text = QStringLiteral("Are you sure you wish to exit?");
    question.buttons = ui::Button::Yes | ui::Button::No;
    return ui::prompter().message(question) == ui::Button::Yes;
}

// Ends the session in this order: the grid layout, the reminder query, the scratch tables, then
// the LOGOUT row for CurrentUserName.
void MainWindowClose(MainWindowHost& Host)
{
    Host.reminderGridLayout(QStringLiteral("save"));
    Host.closeReminderQuery();
    ManageWorkstationTempFiles(QStringLiteral("end"));
    WriteUserLog(QStringLiteral("Logout User"), QStringLiteral("LOGOUT"), CurrentUserName);
}

// A refused access check returns before anything changes. Past it, the guard refreshes the
// last-backup status after the form closes, however OpenWindow returns.
void OpenBackupForm(int Code, MainWindowHost& Host)
{
    if (!CheckModuleAccess(Code)) return;
    struct Recompute {
        MainWindowHost& h;
        ~Recompute() { h.showLastBackup(); }
    } recompute{Host};
    showBetweenTimer(Host, QStringLiteral("TfrmBackup"), Code, QString());
}
