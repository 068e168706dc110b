#pragma once
// Update of report files: templates of the program folder's report list
// copied from a source folder into a target folder where the target is
// missing or older. File names are matched without case.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct ReportFileEntry {
    QString text;  // repname + " " + repdesc (+ the outcome after a run)
    bool separator = false;
    bool ticked = true;
};

// "---" + " [If above formats are unique, they should not be selected] ---".
QString ReportSeparatorText();
// The skip list used while the preferences hold none.
QString DefaultReportSkipList();

// The templates on offer, the document formats users adapt first, then the
// separator, then the others; an entry named in the skip list is unticked.
QVector<ReportFileEntry> RetrieveReportFiles(const QString& SkipList);

// The check of a folder box: empty when it passes.
QString CheckReportSourceFolder(const QString& Source, const QString& Target);
QString CheckReportTargetFolder(const QString& Target, const QString& Source);

// The file name an entry stands for: its text before the first "(", trimmed.
QString ReportEntryFileName(const QString& Text);

// Runs the update over the entries (outcomes appended to their texts); the
// number of files copied.
int UpdateReportFiles(QVector<ReportFileEntry>& Entries, const QString& Source, const QString& Target,
                      const std::function<void(int Index)>& Progress = {});
// n + " Out Of " + total + " File(s) Updated".
QString ReportUpdateMessage(int Count, int Total);

// "_" + each unticked entry's file name + "_" ... (empty when none).
QString ReportSkipList(const QVector<ReportFileEntry>& Entries);
// The preferences' skip list and folders: read, and written on closing.
struct ReportFilePreferences {
    QString skipList, target, source;
};
ReportFilePreferences LoadReportFilePreferences();
void SaveReportFilePreferences(const ReportFilePreferences& P);
