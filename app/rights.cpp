#include "app/rights.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kOfferedGroups = QStringLiteral("A-B-C-O-G-D-N-H-F-L-M-");

QString token(const QString& code)
{
    return QLatin1Char('_') + code + QLatin1Char('_');
}

}  // namespace

QVector<OfferedModule> OfferedModules()
{
    QVector<OfferedModule> rows;
    const db::Result q =
        cdata::select(QStringLiteral("select modtype, module, moddesc from mdaccess where proc "
                                     "order by modtype, module"));
    for (int row = 0; row < q.rows.size(); ++row) {
        OfferedModule m;
        m.modtype = q.value(row, QStringLiteral("modtype")).toString();
        m.module = q.value(row, QStringLiteral("module")).toString().trimmed();
        m.moddesc = q.value(row, QStringLiteral("moddesc")).toString();
        const QString group = m.modtype.left(2);
        if (group.size() < 2 || !kOfferedGroups.contains(group)) continue;
        if (m.module == QLatin1String("5000095")) continue;
        rows << m;
    }
    return rows;
}

void TickModules(QVector<OfferedModule>& Rows, const QString& Rights)
{
    for (OfferedModule& m : Rows) m.allow = Rights.contains(token(m.module));
}

void SetAllAllow(QVector<OfferedModule>& Rows, bool Allow)
{
    for (OfferedModule& m : Rows) m.allow = Allow;
}

QString BuildRightsString(const QVector<OfferedModule>& Rows, const QString& OldRights)
{
    QString out;
    QSet<QString> offered;
    for (const OfferedModule& m : Rows) {
        offered.insert(m.module);
        if (m.allow) out += token(m.module);
    }
    static const QRegularExpression code(QStringLiteral("_(\\d+)_"));
    for (auto it = code.globalMatch(OldRights); it.hasNext();) {
        const QString c = it.next().captured(1);
        if (!offered.contains(c) && !out.contains(token(c))) out += token(c);
    }
    return out;
}

bool CloneRights(QVector<OfferedModule>& Rows, const QString& OtherName, const QString& EditedName)
{
    if (OtherName.isEmpty()) return false;
    if (OtherName == EditedName) {
        ui::showError(QStringLiteral("Cannot clone the same user"));
        return false;
    }
    const QVariant rights = cdata::scalar(QStringLiteral("select modules from mnpsmain where name=:cName"),
                                          {{QStringLiteral("cName"), OtherName}});
    if (rights.isNull() && !cdata::scalar(QStringLiteral("select count(*) from mnpsmain where name=:cName"),
                                          {{QStringLiteral("cName"), OtherName}})
                                .toInt()) {
        return false;
    }
    TickModules(Rows, rights.toString());
    return true;
}

bool SaveUserRights(int UserRecord, const QString& RealName, const QString& Rights)
{
    try {
        db::Transaction work(cdata::database());
        WriteUserLog(QStringLiteral("Manage Module Access"), QStringLiteral("CHANGE"), RealName);
        cdata::execute(QStringLiteral("update mnpsmain set modules=:cModules where record=:nRecord"),
                       {{QStringLiteral("cModules"), Rights}, {QStringLiteral("nRecord"), UserRecord}});
        work.commit();
        return true;
    } catch (const std::exception&) {
        ui::showWarning(QStringLiteral("The records could not be saved at this time. Please try again later."));
        return false;
    }
}
