#pragma once
// Which programs have a company folder open. Each program that has the
// folder open as its company keeps a record of its own in the folder's
// hidden ".workstations" sub-folder, naming its workstation, and holds the
// record's file locked for as long as it has the folder open; a program that
// ends however it ends lets the lock go. A routine that replaces or empties
// the folder's files wholesale (a restore, a reset) asks for the others
// first and refuses while there are any: their open files would otherwise
// be left behind, no longer the company's.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

// This program's record in Folder, for the life of the object. Records of
// one program in one folder are counted: the file stays while any is held.
// A folder where no record can be made (read-only, or a link in the
// record's place) is not marked, and the sink below is told so, once a
// run for each folder.
class WorkstationRecord {
public:
    explicit WorkstationRecord(const QString& Folder);
    ~WorkstationRecord();
    WorkstationRecord(const WorkstationRecord&) = delete;
    WorkstationRecord& operator=(const WorkstationRecord&) = delete;

private:
    QString folder_;
};

// Where the program tells the user that it could not keep its record in a
// folder (the reason names the folder's permissions); without a sink it is
// written to the program's warnings.
void setRecordProblemSink(std::function<void(const QString&)> Sink);

// The workstations of the other programs that have Folder open, each named
// with the user it runs as ("ACCOUNTS-2 (user alice)"; a name once however
// many programs it runs), sorted. Records whose program
// is gone are removed on the way. A program that could make no record but
// holds the records' folder (a user who may read the folder but not write
// in it) is said as unrecordedWorkstation().
QStringList otherWorkstations(const QString& Folder);
QString unrecordedWorkstation();

}  // namespace db
