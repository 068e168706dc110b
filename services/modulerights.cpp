#include "services/modulerights.h"

#include "core/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "services/companydata.h"

#include <QStringList>

namespace {

// The supervisor's password as made for a company without users: the hash
// of SupervisorDefaultName, with the cost and form of every stored password,
// made once for the program rather than at every first start, where it cost
// a fifth of a second before the company list could show. The password is
// the one every copy starts with and tells the user, so a salt of its own
// would hide nothing; a password the user sets gets a fresh salt.
const QString kSupervisorDefaultHash = QStringLiteral(
    "$scrypt$ln=15,r=8,p=1$7ah0o5gSMFK2zTidaGK9mcA7osdapTMPL+OEF1k2dBg$"
    "T83vOa55wfDiXpnc2snctTx0c5DRy5iT3R7F93DqS+8JwP5Xp59h6gVDGgiHYPNUzUFUf1SziLPydJEIqV12jA");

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
    const QStringList script{
        QStringLiteral("select * into ") + quoted(scratch) + QStringLiteral(" from ") + catalogue +
            QStringLiteral(" where proc and not module in (select module from mnmodcod); "),
        QStringLiteral("insert into mnmodcod (modcode, modcodesub, moddesc, modaccess, module, modtype) "
                       "select modcode, modcodesub, moddesc, modaccess, module, modtype from ") +
            quoted(scratch) + QStringLiteral("; "),
        QStringLiteral("delete from mnmodcod where not module in (select module from ") + catalogue +
            QStringLiteral("); ")};
    cdata::execute(script.join(QLatin1Char('\n')));
}

void AddFirstUser(db::Table& Mnpsmain)
{
    if (!Mnpsmain.isEmpty()) return;
    const db::Result catalogue =
        cdata::select(QStringLiteral("select module from mdaccess where proc order by record"));
    QString modules;
    for (const db::Row& row : catalogue.rows) {
        modules += QLatin1Char('_') + row.value(0).toString() + QLatin1Char('_');
    }
    Mnpsmain.append();
    Mnpsmain.fieldByName(QStringLiteral("name")).setAsString(SupervisorDefaultName);
    Mnpsmain.fieldByName(QStringLiteral("password")).setAsString(kSupervisorDefaultHash);
    Mnpsmain.fieldByName(QStringLiteral("realname")).setAsString(QStringLiteral("Supervisor"));
    Mnpsmain.fieldByName(QStringLiteral("access")).setAsInteger(0);
    Mnpsmain.fieldByName(QStringLiteral("override")).setAsBoolean(true);
    Mnpsmain.fieldByName(QStringLiteral("modules")).setAsString(modules);
    Mnpsmain.post();
}
