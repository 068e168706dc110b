#include "app/users.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/passwords.h"
#include "services/statements.h"

#include <QFileInfo>

int UserBeingEdited = 0;

QString CheckUserName(const QString& Name, int EditedRecord)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    auto rows = svc::select(QStringLiteral("select record from mnpsmain where lower(name)=:cName and record>0 "),
                            {{QStringLiteral("cName"), Name.trimmed().toLower()}});
    for (rows->first(); !rows->eof(); rows->next()) {
        if (rows->fieldByName(QStringLiteral("record")).asInteger() != EditedRecord) {
            return QStringLiteral("User name already entered");
        }
    }
    return QString();
}

QString CheckExistingPassword(const QString& Typed, const QString& StoredHash, bool Reset)
{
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
    return Verify == New ? QString() : QStringLiteral("The verify password does not match the new password");
}

QString NormaliseSignatureFile(const QString& Text, QString& Reason)
{
    Reason.clear();
    QString path = Text.trimmed();
    if (path.isEmpty()) return path;
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QStringLiteral(".jpg");
    if (!QFileInfo(path).isFile()) Reason = QStringLiteral("File not found");
    return path;
}

int SaveUser(const UserDetails& User)
{
    try {
        db::Transaction work(svc::dataDatabase());
        QVariantMap p{{QStringLiteral("cName"), User.name.trimmed()},
                      {QStringLiteral("lOverride"), User.override},
                      {QStringLiteral("cRealname"), User.realName},
                      {QStringLiteral("cSigfile"), User.sigFile}};
        if (User.changePassword) p.insert(QStringLiteral("cPassword"), HashUserPassword(User.password.trimmed()));
        int record = User.record;
        if (record <= 0) {
            if (!User.changePassword) p.insert(QStringLiteral("cPassword"), HashUserPassword(QString()));
            svc::execute(QStringLiteral("insert into mnpsmain (name, password, override, realname, sigfile) values "
                                        "(:cName, :cPassword, :lOverride, :cRealname, :cSigfile) "),
                         p);
            record = svc::scalar(QStringLiteral("select max(record) from mnpsmain where name=:cName"),
                                 {{QStringLiteral("cName"), User.name.trimmed()}})
                         .toInt();
        } else {
            p.insert(QStringLiteral("nRecord"), record);
            const QString password = User.changePassword ? QStringLiteral("password=:cPassword, ") : QString();
            svc::execute(QStringLiteral("update mnpsmain set name=:cName, ") + password +
                             QStringLiteral("override=:lOverride, realname=:cRealname, sigfile=:cSigfile "
                                            "where record=:nRecord"),
                         p);
        }
        if (record <= 0) throw std::runtime_error("user row not found after saving");
        work.commit();
        return record;
    } catch (const std::exception&) {
        ui::showWarning(
            QStringLiteral("This user's security details could not be saved at this time. Please try again later."));
        return 0;
    }
}

bool DeleteUser(int Record)
{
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
    question.defaultButton = ui::Button::No;
    if (ui::prompter().message(question) != ui::Button::Yes) return false;
    try {
        db::Transaction work(svc::dataDatabase());
        const QString name = svc::scalar(QStringLiteral("select name from mnpsmain where record=:nRecord"),
                                         {{QStringLiteral("nRecord"), Record}})
                                 .toString();
        WriteUserLog(QStringLiteral("Delete User"), QStringLiteral("DELETE"), name);
        svc::execute(QStringLiteral("delete from mnpsmain where record=:nRecord"),
                     {{QStringLiteral("nRecord"), Record}});
        work.commit();
        return true;
    } catch (const std::exception&) {
        ui::showWarning(QStringLiteral("This user cannot be deleted at this time. Please try again later."));
        return false;
    }
}
