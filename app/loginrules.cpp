/*
 * Holds the logic behind the login and module access prompt, kept apart from its widgets. show
 * resets the prompt for one attempt, opens the user and module queries if they are closed, and
 * looks up the module's level and name. nameExit and passwordExit then check the two boxes in turn
 * and return which control comes next, each counting failures down from three. ok grants access
 * and, in login mode, makes the user current. close restores the override flag unless access was
 * granted and closes only the queries that show opened.
 */
#include "app/loginrules.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/formats.h"
#include "services/modulerights.h"
#include "services/passwords.h"

// Start comes first, then the count with the singular or plural: Left 1 gives "... You have 1 try
// left." and Left 2 gives "... You have 2 tries left."
QString TriesLeftText(const QString& Start, int Left)
{
    return Start + QStringLiteral(" You have ") + QString::number(Left) + QStringLiteral(" tr") +
           (Left == 1 ? QStringLiteral("y") : QStringLiteral("ies")) + QStringLiteral(" left.");
}

// The override flag is captured here and again in show, so close can put back the value from
// before the prompt.
AccessPrompt::AccessPrompt(int Tag) : tag_(Tag), overrideBefore_(CurrentUserOverride) {}

AccessPrompt::~AccessPrompt()
{
    // close guards itself with closed_, so an explicit close before destruction is not repeated.
    close();
}

void AccessPrompt::show()
{
    AccessGranted = false;
    closed_ = false;
    overrideBefore_ = CurrentUserOverride;
    db::Query& users = dtaQry3->qryMnpsmain;
    db::Query& modules = dtaQry3->qryMnmodcod;
    // Each query is opened only if it was closed, and the flag records that, so close leaves a
    // query that was already open untouched.
    openedUsers_ = !users.active();
    if (openedUsers_) users.open();
    openedModules_ = !modules.active();
    if (openedModules_) modules.open();

    nameTries_ = 3;
    passwordTries_ = 3;
    emptyCount_ = 0;
    // Both levels and the module name keep these starting values when the module is not found.
    moduleLevel_ = 9;
    userLevel_ = 9;
    storedPassword_.clear();
    moduleName_ = QStringLiteral("Unknown");

    // The module code as seven characters, padded with "0" on the right.
    QString code = QString::number(tag_);
    // Padding is on the right, so tag 42 becomes "4200000". A tag longer than seven digits is kept
    // whole, because leftJustified does not truncate by default.
    code = code.leftJustified(7, QLatin1Char('0'));
    if (modules.locate(QStringLiteral("module"), code)) {
        moduleLevel_ = modules.fieldByName(QStringLiteral("modaccess")).asInteger();
        moduleName_ = modules.fieldByName(QStringLiteral("moddesc")).asString().trimmed();
    }

    // Tag 0 is a plain login. Otherwise a non-empty caption setting wins over the module's own
    // name.
    if (tag_ == 0) {
        status_ = QStringLiteral("User Login");
    } else if (!Settings[slot::AccessCaption].toString().isEmpty()) {
        status_ = Settings[slot::AccessCaption].toString();
    } else {
        status_ = ProperCase(moduleName_);
    }

    // Both flags start false, so the two markField calls count as changes: both boxes are marked
    // empty and emptyCount_ ends at 2.
    nameEmpty_ = passwordEmpty_ = false;
    markField(QStringLiteral("edtName"), false);
    markField(QStringLiteral("edtPassword"), false);
    passwordEnabled_ = false;
}

void AccessPrompt::markField(const QString& Box, bool Filled)
{
    bool& empty = Box == QLatin1String("edtPassword") ? passwordEmpty_ : nameEmpty_;
    // A box already in the requested state changes nothing, so repeated calls never count a box
    // twice, and the count never drops below 0.
    if (empty == !Filled) return;
    if (!Filled) {
        empty = true;
        ++emptyCount_;
    } else {
        empty = false;
        if (emptyCount_ > 0) --emptyCount_;
    }
}

AccessPrompt::Next AccessPrompt::nameExit(const QString& Name)
{
    passwordAccepted_ = false;
    passwordEnabled_ = false;
    markField(QStringLiteral("edtName"), !Name.isEmpty());
    if (Name.isEmpty()) return Next::NameBox;

    // Users added or changed meanwhile count.
    db::Query& users = dtaQry3->qryMnpsmain;
    users.close();
    users.open();
    // The name is lower-cased and searched case-insensitively, so "ABC" and "abc" find the same
    // row.
    if (users.locate(QStringLiteral("name"), Name.toLower(), db::LocateOption::CaseInsensitive)) {
        userLevel_ = users.fieldByName(QStringLiteral("access")).asInteger();
        userRecord_ = users.fieldByName(QStringLiteral("record")).asInteger();
        storedPassword_ = users.fieldByName(QStringLiteral("password")).asString();
        // The user's override is applied as soon as the name is found, before any password. close
        // undoes it if access is not granted.
        CurrentUserOverride = users.fieldByName(QStringLiteral("override")).asBoolean();
        // A user whose access value is above the module's level is sent back to the name box
        // without using a try.
        if (userLevel_ > moduleLevel_) {
            ui::showInformation(QStringLiteral("Access to this module not allowed"));
            return Next::NameBox;
        }
        passwordEnabled_ = true;
        return Next::PasswordBox;
    }
    // Each unknown name uses a try: starting from 3, the third failure leaves 0 and the prompt
    // closes with access refused.
    --nameTries_;
    ui::showWarning(TriesLeftText(QStringLiteral("Name is not valid."), nameTries_));
    if (nameTries_ > 0) return Next::NameBox;
    AccessGranted = false;
    return Next::Close;
}

AccessPrompt::Next AccessPrompt::passwordExit(const QString& Password)
{
    passwordCleared_ = false;
    passwordAccepted_ = false;
    markField(QStringLiteral("edtPassword"), !Password.isEmpty());
    if (Password.isEmpty()) return Next::PasswordBox;
    // Blanks around the typed password do not count; letter case does.
    if (passwordEnabled_ && CheckLoginPassword(userRecord_, Password, storedPassword_)) {
        passwordAccepted_ = true;
        return Next::OkButton;
    }
    --passwordTries_;
    ui::showWarning(TriesLeftText(QStringLiteral("Password is not correct."), passwordTries_));
    // passwordCleared_ tells the caller to empty the box, and the box is counted as empty again.
    passwordCleared_ = true;
    markField(QStringLiteral("edtPassword"), false);
    if (passwordTries_ > 0) return Next::PasswordBox;
    AccessGranted = false;
    return Next::Close;
}

bool AccessPrompt::ok(const QString& TypedName)
{
    // OK needs a password accepted since the last exit from either box, because nameExit and
    // passwordExit both clear that flag first.
    if (!passwordAccepted_ || !okEnabled()) return false;
    AccessGranted = true;
    // Only in login mode does the accepted user become the current user; a module check only sets
    // AccessGranted.
    if (AccessLoginMode) {
        CurrentUserName = TypedName;
        CurrentUserRecNo = userRecord_;
        CurrentUserAccess = userLevel_;
        UpdateStatusBar();
    }
    return true;
}

void AccessPrompt::hint()
{
    ui::showInformation(QStringLiteral("As long as they have not been changed, the user name and the password are "
                                       "both \"") +
                        SupervisorDefaultName + QStringLiteral("\" (type it without the quotation marks)."));
}

void AccessPrompt::close()
{
    if (closed_) return;
    closed_ = true;
    // Without a grant, the override flag set from the user's row in nameExit is undone.
    if (!AccessGranted) CurrentUserOverride = overrideBefore_;
    // With no dtaQry3, only the flag is restored and the queries are not touched.
    if (!dtaQry3) return;
    if (openedUsers_) dtaQry3->qryMnpsmain.close();
    if (openedModules_) dtaQry3->qryMnmodcod.close();
}
