#include "app/remindersedit.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/moduleaccess.h"
#include "services/statements.h"

int CategoryBeingEdited = 0;

QString CheckCategoryName(const QString& Name, int EditedRecord)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    auto rows = svc::select(QStringLiteral("select record from rmdcat where lower(name)=lower(:cName) and record>0 "),
                            {{QStringLiteral("cName"), Name.trimmed()}});
    for (rows->first(); !rows->eof(); rows->next()) {
        if (rows->fieldByName(QStringLiteral("record")).asInteger() != EditedRecord) {
            return QStringLiteral("Duplicate name found");
        }
    }
    return QString();
}

int SaveCategory(int Record, const QString& Name, const QString& Caption)
{
    try {
        db::Transaction work(svc::dataDatabase());
        WriteUserLog(Caption, Record > 0 ? QStringLiteral("CHANGE") : QStringLiteral("ADD"), Name.trimmed());
        int record = Record;
        if (record > 0) {
            svc::execute(QStringLiteral("update rmdcat set name=:cName where record=:nRecord"),
                         {{QStringLiteral("cName"), Name.trimmed()}, {QStringLiteral("nRecord"), record}});
        } else {
            svc::execute(QStringLiteral("insert into rmdcat (name) values (:cName)"),
                         {{QStringLiteral("cName"), Name.trimmed()}});
            record = svc::scalar(QStringLiteral("select max(record) from rmdcat where name=:cName"),
                                 {{QStringLiteral("cName"), Name.trimmed()}})
                         .toInt();
        }
        work.commit();
        return record;
    } catch (const std::exception&) {
        ui::showWarning(QStringLiteral("The category could not be saved at this time. Please try again later."));
        return 0;
    }
}

bool DeleteCategory(int Record)
{
    if (Record <= 0) return false;
    if (!CheckModuleAccess(CategoryDeleteCode)) return false;
    const int used = svc::scalar(QStringLiteral("select count(record) as record from remind where grprecno=:nRecord"),
                                 {{QStringLiteral("nRecord"), Record}})
                         .toInt();
    if (used > 0) {
        ui::showWarning(QStringLiteral("This category cannot be deleted because it is being used"));
        return false;
    }
    ui::Message question;
    question.kind = ui::MessageKind::Confirmation;
    question.text = QStringLiteral("Are you sure you want to DELETE this category?");
    question.caption = QStringLiteral("Confirm");
    question.buttons = ui::Button::Yes | ui::Button::No;
    question.defaultButton = ui::Button::No;
    if (ui::prompter().message(question) != ui::Button::Yes) return false;
    try {
        db::Transaction work(svc::dataDatabase());
        const QString name = svc::scalar(QStringLiteral("select name from rmdcat where record=:nRecord"),
                                         {{QStringLiteral("nRecord"), Record}})
                                 .toString();
        WriteUserLog(QStringLiteral("Delete Reminder Category"), QStringLiteral("DELETE"), name);
        svc::execute(QStringLiteral("delete from rmdcat where record=:nRecord"), {{QStringLiteral("nRecord"), Record}});
        work.commit();
        return true;
    } catch (const std::exception&) {
        ui::showWarning(QStringLiteral("The category could not be deleted at this time. Please try again later."));
        return false;
    }
}

int CategoryRecordOf(const QString& Name)
{
    return svc::scalar(QStringLiteral("select record from rmdcat where name=:cName"), {{QStringLiteral("cName"), Name}})
        .toInt();
}

QString ForUserList(int SavingUser, const QList<int>& Ticked)
{
    QString list = QString::number(SavingUser) + QLatin1Char(' ');
    for (int u : Ticked) list += QString::number(u) + QLatin1Char(' ');
    return list;
}

bool ReminderListHolds(const QString& List, int User)
{
    if (List == QLatin1String("all")) return true;
    // The leading blank makes the match exact: " 1 " never finds " 11 ".
    return (QLatin1Char(' ') + List).contains(QLatin1Char(' ') + QString::number(User) + QLatin1Char(' '));
}

QVector<IncludedUser> IncludedUsers(int CurrentUser, const QString& List)
{
    QVector<IncludedUser> users;
    auto rows = svc::select(QStringLiteral("select record, realname from mnpsmain where record<>:nUserrecno"
                                           " order by realname"),
                            {{QStringLiteral("nUserrecno"), CurrentUser}});
    for (rows->first(); !rows->eof(); rows->next()) {
        IncludedUser u;
        u.record = rows->fieldByName(QStringLiteral("record")).asInteger();
        u.realName = rows->fieldByName(QStringLiteral("realname")).asString();
        u.ticked = List != QLatin1String("all") && ReminderListHolds(List, u.record);
        users << u;
    }
    return users;
}

ReminderData ReadReminder(int Record)
{
    ReminderData r;
    r.expdate = ProgramDate;
    r.userrecno = CurrentUserRecNo;
    if (Record <= 0) return r;
    auto row = svc::select(QStringLiteral("select * from remind where record=:nRecord"),
                           {{QStringLiteral("nRecord"), Record}});
    if (row->isEmpty()) return r;
    const auto f = [&](const char* n) { return row->fieldByName(QString::fromLatin1(n)); };
    r.record = Record;
    r.grprecno = f("grprecno").asInteger();
    r.desc = f("desc").asString();
    r.expdate = f("expdate").asDate();
    r.grace = f("grace").asInteger();
    r.retain = f("retain").asBoolean();
    r.longdesc = f("longdesc").asString();
    r.amt = f("amt").asFloat();
    r.userrecno = f("userrecno").asInteger();
    r.foruserlist = f("foruserlist").asString();
    return r;
}

QDate DueDateFromDays(int Days, const QDate& Current)
{
    return Days > 0 ? ProgramDate.addDays(Days) : Current;
}

double ReminderAmount(const QString& Text)
{
    const double a = ParseAmount(Text);
    return a < 0 ? 0.0 : a;
}

int SaveReminder(const ReminderData& R)
{
    QVariantMap p{{QStringLiteral("nGrprecno"), R.grprecno},
                  {QStringLiteral("cDesc"), R.desc},
                  {QStringLiteral("dExpdate"), R.expdate},
                  {QStringLiteral("nGrace"), R.grace},
                  {QStringLiteral("lRetain"), R.retain},
                  {QStringLiteral("cLongdesc"), R.longdesc},
                  {QStringLiteral("nAmt"), R.amt},
                  {QStringLiteral("cForuserlist"), R.foruserlist},
                  {QStringLiteral("nUserrecno"), R.userrecno}};
    try {
        db::Transaction work(svc::dataDatabase());
        int record = R.record;
        if (record > 0) {
            p.remove(QStringLiteral("nUserrecno"));  // the creator stays
            p.insert(QStringLiteral("nRecord"), record);
            svc::execute(QStringLiteral("update remind set grprecno=:nGrprecno, desc=:cDesc, expdate=:dExpdate, "
                                        "grace=:nGrace, retain=:lRetain, longdesc=:cLongdesc, amt=:nAmt, "
                                        "foruserlist=:cForuserlist where record=:nRecord"),
                         p);
        } else {
            svc::execute(QStringLiteral("insert into remind (grprecno, desc, expdate, grace, retain, longdesc, amt, "
                                        "userrecno, foruserrecno, foruserlist) values (:nGrprecno, :cDesc, "
                                        ":dExpdate, :nGrace, :lRetain, :cLongdesc, :nAmt, :nUserrecno, :nUserrecno, "
                                        ":cForuserlist)"),
                         p);
            record = svc::scalar(QStringLiteral("select max(record) from remind")).toInt();
        }
        work.commit();
        return record;
    } catch (const std::exception&) {
        ui::showWarning(QStringLiteral("The reminder could not be saved at this time. Please try again later."));
        return 0;
    }
}
