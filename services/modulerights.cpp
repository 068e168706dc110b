#include "services/modulerights.h"

#include "core/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/sql.h"
#include "platform/db/table.h"
#include "services/passwords.h"

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

void MergeModuleCatalogue()
{
    QString scratch = Settings[ScratchNameFirstSlot].toString();
    if (scratch.isEmpty()) scratch = QStringLiteral("\\memory\\mnmodcodmerge");
    const QString catalogue = quoted(ProgramDir + QStringLiteral("/mdaccess.dat"));
    db::Query q(QStringLiteral("MyData"));
    q.sql().add(QStringLiteral("select * into ") + quoted(scratch) + QStringLiteral(" from ") + catalogue +
                QStringLiteral(" where proc and not module in (select module from mnmodcod); "));
    q.sql().add(QStringLiteral("insert into mnmodcod (modcode, modcodesub, moddesc, modaccess, module, modtype) "
                               "select modcode, modcodesub, moddesc, modaccess, module, modtype from ") +
                quoted(scratch) + QStringLiteral("; "));
    q.sql().add(QStringLiteral("delete from mnmodcod where not module in (select module from ") + catalogue +
                QStringLiteral("); "));
    q.execSql();
}

void AddFirstUser(db::Table& Mnpsmain)
{
    if (!Mnpsmain.isEmpty()) return;
    db::Database& data = db::Database::named(QStringLiteral("MyData"));
    const db::Result catalogue =
        db::runSql(data, QStringLiteral("select module from mdaccess where proc order by record"));
    QString modules;
    for (const db::Row& row : catalogue.rows) {
        modules += QLatin1Char('_') + row.value(0).toString() + QLatin1Char('_');
    }
    Mnpsmain.append();
    Mnpsmain.fieldByName(QStringLiteral("name")).setAsString(SupervisorDefaultName);
    Mnpsmain.fieldByName(QStringLiteral("password")).setAsString(HashUserPassword(SupervisorDefaultName));
    Mnpsmain.fieldByName(QStringLiteral("realname")).setAsString(QStringLiteral("Supervisor"));
    Mnpsmain.fieldByName(QStringLiteral("access")).setAsInteger(0);
    Mnpsmain.fieldByName(QStringLiteral("override")).setAsBoolean(true);
    Mnpsmain.fieldByName(QStringLiteral("modules")).setAsString(modules);
    Mnpsmain.post();
}
