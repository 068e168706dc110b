/*
 * Checks, saves and deletes the company's users in mnpsmain without any window. Each Check
 * function returns an empty string when the value passes, else the message to show, so a window
 * can run them per field and SaveUser can run the name check again. SaveUser rechecks the name,
 * builds the field list, inserts or updates and commits inside one db::Transaction; any exception
 * becomes an empty SavedRecord after its message. DeleteUser makes its refusals and asks its
 * question before opening the transaction that writes the log row and deletes.
 */
#include "app/users.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "platform/db/error.h"
#include "services/passwords.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QFileInfo>

int UserBeingEdited = 0;

QString CheckUserName(const QString& Name, int EditedRecord)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    // Both sides are trimmed and lower-cased, so " Bob" and "bob" clash; rows with record 0 or
    // below are never matched.
    const db::Result rows =
        cdata::select(QStringLiteral("select record from mnpsmain where lower(name)=:cName and record>0 "),
                      {{QStringLiteral("cName"), Name.trimmed().toLower()}});
    // Any match with another record is a duplicate; while adding, EditedRecord 0 differs from
    // every stored positive record, so every match counts.
    for (int row = 0; row < rows.rows.size(); ++row) {
        if (rows.value(row, QStringLiteral("record")).toInt() != EditedRecord) {
            return QStringLiteral("User name already entered");
        }
    }
    return QString();
}

QString CheckExistingPassword(const QString& Typed, const QString& StoredHash, bool Reset)
{
    // Reset skips every check, even a blank entry.
    if (Reset) return QString();
    if (Typed.isEmpty()) return QStringLiteral("Field cannot be blank");
    return MatchesUserPassword(Typed, StoredHash) ? QString() : QStringLiteral("Existing password is not valid");
}

QString CheckNewPassword(const QString& New)
{
    return New.isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
}

QString CheckVerifyPassword(const QString& New, const QString& Verify)
{
    if (Verify.isEmpty()) return QStringLiteral("Field cannot be blank");
    // Compared exactly, untrimmed and case-sensitive: "pass " and "pass" differ here, though
    // SaveUser stores the trimmed text.
    return Verify == New ? QString() : QStringLiteral("The verify password does not match the new password");
}

QString NormaliseSignatureFile(const QString& Text, QString& Reason)
{
    Reason.clear();
    QString path = Text.trimmed();
    if (path.isEmpty()) return path;
    // Only the file-name part is tested for a dot, so a dot in a folder does not count:
    // "/sig.d/john" becomes "/sig.d/john.jpg".
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QStringLiteral(".jpg");
    // The path is still returned with the reason set, so the caller decides whether a missing file
    // blocks the save.
    if (!QFileInfo(path).isFile()) Reason = QStringLiteral("File not found");
    return path;
}

SavedRecord SaveUser(const UserDetails& User, const QVariantMap& AsRead)
{
    try {
        db::Transaction work(cdata::database());
        // Checked again under the write lock: another workstation may have
        // taken the name since the field was left.
        if (const QString why = CheckUserName(User.name, User.record); !why.isEmpty()) {
            ui::showWarning(why);
            // This return skips CommitSave, so the commit is never reached.
            return {};
        }
        // The password is written only when it is set or changed. A user
        // deleted meanwhile is not saved (db::Error), never reported saved.
        db::FieldValues values{{QStringLiteral("name"), User.name.trimmed()}};
        // A new user always gets a password column: the hash of the trimmed password when
        // changePassword is set, else the hash of an empty text.
        if (User.changePassword || User.record <= 0) {
            values.append({QStringLiteral("password"),
                           HashUserPassword(User.changePassword ? User.password.trimmed() : QString())});
        }
        values.append({QStringLiteral("override"), User.override});
        values.append({QStringLiteral("realname"), User.realName});
        values.append({QStringLiteral("sigfile"), User.sigFile});
        int record = User.record;
        // An insert returns the new record; with AsRead only fields that differ from the row as
        // read are written, otherwise every field in values is.
        if (record <= 0)
            record = static_cast<int>(cdata::insert(QStringLiteral("mnpsmain"), values));
        else if (!AsRead.isEmpty())
            cdata::updateChanged(QStringLiteral("mnpsmain"), record, AsRead, values);
        else
            cdata::update(QStringLiteral("mnpsmain"), record, values);
        // A non-positive record is turned into an exception so it takes the failure path below
        // instead of being returned as a saved record 0.
        if (record <= 0) throw std::runtime_error("user row not found after saving");
        return {record, CommitSave(work)};
    } catch (const std::exception&) {
        const QString failed =
            QStringLiteral("This user's security details could not be saved at this time. Please try again later.");
        const SaveResult r = SaveResultOf(std::current_exception(), QStringLiteral("SaveUser"));
        // Another workstation changed a field changed here too, or deleted
        // the user: said as such (an error), and the window keeps what was
        // typed; anything else is a warning with its cause.
        ShowSaveResult(r, failed);
        return {};
    }
}

bool DeleteUser(int Record)
{
    // The refusals run in order of cost (record, in-use check, module access) before the question,
    // so the user is never asked to confirm a delete that would be refused.
    if (Record <= 0) return false;
    if (IsRecordInUse(Record, QStringLiteral("user"))) {
        ui::showWarning(QStringLiteral("This user cannot be deleted because it is being used"));
        return false;
    }
    if (!CheckModuleAccess(UserDeleteCode)) return false;
    ui::Message question;
    question.kind = ui::MessageKind::Confirmation;
    question.text = QStringLiteral("Are you sure you want to delete this user?");
    question.caption = QStringLiteral("Confirm");
    question.buttons = ui::Button::Yes | ui::Button::No;
    // No is the default, so pressing Enter keeps the user.
    question.defaultButton = ui::Button::No;
    if (ui::prompter().message(question) != ui::Button::Yes) return false;
    try {
        db::Transaction work(cdata::database());
        // The name is read before the row is deleted, since the log row needs it and the row is
        // gone afterwards.
        const QString name = cdata::scalar(QStringLiteral("select name from mnpsmain where record=:nRecord"),
                                           {{QStringLiteral("nRecord"), Record}})
                                 .toString();
        WriteUserLog(QStringLiteral("Delete User"), QStringLiteral("DELETE"), name);
        cdata::execute(QStringLiteral("delete from mnpsmain where record=:nRecord"),
                       {{QStringLiteral("nRecord"), Record}});
        CommitSave(work);
        return true;
    } catch (const std::exception&) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("DeleteUser"),
                        QStringLiteral("This user cannot be deleted at this time. Please try again later."));
        return false;
    }
}
