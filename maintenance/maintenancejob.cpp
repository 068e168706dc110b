/*
 * Names this workstation, and uses that name to take the company folder's maintenance mark and to
 * word the refusal shown while other workstations have the folder open.
 */
#include "maintenance/maintenancejob.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/workstations.h"

QString ThisWorkstation()
{
    const QString name = Settings[slot::ComputerName].toString();
    // A name saved in the settings is used first; an empty one falls back to the system's computer
    // name.
    return name.isEmpty() ? GetComputerNameStr() : name;
}

std::unique_ptr<db::MaintenanceMark> MarkCompanyFolder(const QString& Job)
{
    return std::make_unique<db::MaintenanceMark>(DataDir, Job, ThisWorkstation());
}

QString OpenElsewhereRefusal(const QString& Action)
{
    const QStringList others = db::otherWorkstations(DataDir);
    // One other workstation gives "workstation A"; two give "workstations A, B".
    if (others.isEmpty()) return QString();
    return QStringLiteral("The data files cannot be %1 while the company is open on workstation%2 %3. "
                          "Please close the company there first; nothing was changed.")
        .arg(Action, others.size() == 1 ? QString() : QStringLiteral("s"), others.join(QStringLiteral(", ")));
}
