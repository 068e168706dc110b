#pragma once
// The mark a company folder carries while a job that rewrites it wholesale
// (rebuild, year-end closing) runs: other workstations are refused at once,
// with the job and the workstation named, rather than waiting on the write
// lock until their save times out. The mark is a file in the folder that its
// holder keeps locked, written whole and locked before it takes its name, so
// that it is never seen without its job and workstation; a mark whose holder
// is gone (the program ended or crashed) is removed by the next look at it,
// and a mark being made whose maker died by the next mark.

#include <QString>

namespace db {

class MaintenanceMark {
public:
    // Marks the folder for Job, run on Workstation. Throws db::Error
    // (ErrMaintenance, the refusal text) when another holds the mark.
    MaintenanceMark(const QString& Folder, const QString& Job, const QString& Workstation);
    ~MaintenanceMark();
    MaintenanceMark(const MaintenanceMark&) = delete;
    MaintenanceMark& operator=(const MaintenanceMark&) = delete;

private:
    QString folder_;
    QString path_;
    int fd_ = -1;
};

// Empty when nobody or this program holds the folder's mark; otherwise the
// refusal naming the job and its workstation. Removes a mark whose holder is
// gone.
QString maintenanceRefusal(const QString& Folder);

}  // namespace db
