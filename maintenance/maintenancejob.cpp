#include "maintenance/maintenancejob.h"

#include "core/globals.h"
#include "core/utils.h"

QString ThisWorkstation()
{
    const QString name = Settings[slot::ComputerName].toString();
    return name.isEmpty() ? GetComputerNameStr() : name;
}

std::unique_ptr<db::MaintenanceMark> MarkCompanyFolder(const QString& Job)
{
    return std::make_unique<db::MaintenanceMark>(DataDir, Job, ThisWorkstation());
}
