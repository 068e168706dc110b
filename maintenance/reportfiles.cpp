/*
 * Keeps a company's report templates current by copying newer template files from a source folder
 * into a target folder. LoadReportFilePreferences supplies the folders and the skip list, and
 * RetrieveReportFiles lists the templates from replist.dat with a separator row. Each entry is
 * ticked unless its file name appears in the skip list. UpdateReportFiles copies the ticked
 * entries that are newer in the source and appends each outcome to the entry's text.
 * ReportSkipList turns the unticked entries back into a skip list, and SaveReportFilePreferences
 * stores it. Skip lists use the form "_NAME_NAME_", so a name is looked up wrapped in underscores.
 */
#include "maintenance/reportfiles.h"

#include "core/globals.h"
#include "services/companydata.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file of the folder whose name matches without case; empty when none.
QString findFile(const QString& Folder, const QString& Name)
{
    // An exact name is tried first; otherwise the first file in the listing, hidden files
    // included, whose name matches without case is returned.
    const QDir dir(Folder);
    if (dir.exists(Name)) return dir.filePath(Name);
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (f.compare(Name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    }
    return QString();
}

bool sameFolder(const QString& A, const QString& B)
{
    // Compares cleaned paths without case, so "C:/Rep/" and "c:/rep" count as one folder; relative
    // and absolute forms are not resolved to each other.
    return QDir::cleanPath(A).compare(QDir::cleanPath(B), Qt::CaseInsensitive) == 0;
}

// Copies Source over Target through a working file, keeping the source's
// file date; a failed copy leaves the target as it was.
bool copyTemplate(const QString& Source, const QString& Target)
{
    // The working file sits next to the target so that the final rename stays in one folder; a
    // leftover from an earlier run is removed first.
    const QString work = Target + QStringLiteral(".part");
    QFile::remove(work);
    if (!QFile::copy(Source, work)) {
        QFile::remove(work);
        return false;
    }
    QFile w(work);
    // If the file date cannot be set, the copy still goes ahead with the date it has.
    if (w.open(QIODevice::ReadWrite)) {
        w.setFileTime(QFileInfo(Source).lastModified(), QFileDevice::FileModificationTime);
        w.close();
    }
    // The target is removed first because QFile::rename does not overwrite an existing file; a
    // target that cannot be removed, such as an open one, fails the copy.
    if (QFile::exists(Target) && !QFile::remove(Target)) {
        QFile::remove(work);
        return false;
    }
    if (!QFile::rename(work, Target)) {
        QFile::remove(work);
        return false;
    }
    return true;
}

}  // namespace

QString ReportSeparatorText()
{
    return QStringLiteral("---") + QStringLiteral(" [If above formats are unique, they should not be selected] ---");
}

QString DefaultReportSkipList()
{
    // The default skip list in "_NAME_" form, naming the templates left unticked unless the user
    // changes the list.
    return QStringLiteral("_REPJV.RTM_REPPVR.RTM_REPRCT.RTM_REPINV.RTM_REPARCN.RTM_REPDSTMT.RTM_REPRMD.RTM_") + QStringLiteral("REPCSN.RTM_");
}

QVector<ReportFileEntry> RetrieveReportFiles(const QString& SkipList)
{
    // Only rows whose module text occurs in this underscore-joined list are read.
    const QString modules = QStringLiteral("_COM_") + QStringLiteral("_GL_") + QStringLiteral("_DL_") + QStringLiteral("_CL_") +
                            QStringLiteral("_SL_") + QStringLiteral("_CSN_") + QStringLiteral("_CSNC_");
    const QString path = QDir(ProgramDir).filePath(QStringLiteral("replist.dat"));
    // The rep3p rows sort first, so the separator falls between them and the rest.
    const db::Result r = cdata::select(QStringLiteral("select * from \"") + path +
                                           QStringLiteral("\" where repdesc<>'' and pos(module,:cModules)>0 order by rep3p desc, repname "),
                                       {{QStringLiteral("cModules"), modules}});
    QVector<ReportFileEntry> out;
    bool separated = false;
    for (int i = 0; i < r.rows.size(); ++i) {
        const bool rep3p = r.value(i, QStringLiteral("rep3p")).toBool();
        // The separator is added once, just before the first row that is not rep3p.
        if (!rep3p && !separated) {
            out.push_back({ReportSeparatorText(), true, false});
            separated = true;
        }
        ReportFileEntry e;
        e.text = r.value(i, QStringLiteral("repname")).toString().trimmed() + QLatin1Char(' ') + r.value(i, QStringLiteral("repdesc")).toString().trimmed();
        // For example, the text "REPINV.RTM (Invoice)" gives the name "REPINV.RTM", looked up as
        // "_REPINV.RTM_" without case.
        e.ticked = !SkipList.contains(QLatin1Char('_') + ReportEntryFileName(e.text) + QLatin1Char('_'), Qt::CaseInsensitive);
        out.push_back(e);
    }
    // When every row is rep3p, the separator still ends a list that is not empty; an empty list
    // stays empty.
    if (!separated && !out.isEmpty()) out.push_back({ReportSeparatorText(), true, false});
    return out;
}

QString CheckReportSourceFolder(const QString& Source, const QString& Target)
{
    // Checks run in order and the first failure is returned; an empty string means the folder
    // passes. The sameness test applies only when a target has been given.
    if (Source.trimmed().isEmpty()) return QStringLiteral("Directory cannot be blank");
    if (!Target.trimmed().isEmpty() && sameFolder(Source, Target)) return QStringLiteral("Directory cannot be the same as the target directory");
    if (!QFileInfo(Source).isDir()) return QStringLiteral("Directory does not exist");
    // A folder counts as a report folder only if it has both of these two templates.
    if (findFile(Source, QStringLiteral("REPPVR.RTM")).isEmpty() || findFile(Source, QStringLiteral("REPARCN.RTM")).isEmpty())
        return QStringLiteral("Directory does not contain the report files");
    return QString();
}

QString CheckReportTargetFolder(const QString& Target, const QString& Source)
{
    if (Target.trimmed().isEmpty()) return QStringLiteral("Directory cannot be blank");
    if (sameFolder(Target, Source)) return QStringLiteral("Directory cannot be the same as the source directory");
    if (!QFileInfo(Target).isDir()) return QStringLiteral("Directory does not exist");
    return QString();
}

// Used both for skip list lookups and to find the files to copy.
QString ReportEntryFileName(const QString& Text)
{
    // Cut before the first "(" and trimmed: a trailing blank would be part
    // of the file name here.
    const qsizetype at = Text.indexOf(QLatin1Char('('));
    return (at < 0 ? Text : Text.left(at)).trimmed();
}

int UpdateReportFiles(QVector<ReportFileEntry>& Entries, const QString& Source, const QString& Target, const std::function<void(int)>& Progress)
{
    // Text from "(" onward is cut from every entry first, so outcomes from an earlier run do not
    // pile up.
    for (ReportFileEntry& e : Entries) {
        const qsizetype at = e.text.indexOf(QLatin1Char('('));
        if (!e.separator && at >= 0) e.text = e.text.left(at);
    }
    int count = 0;
    for (int i = 0; i < Entries.size(); ++i) {
        ReportFileEntry& e = Entries[i];
        // Progress receives the index of every entry, separators included.
        if (Progress) Progress(i);
        if (e.separator) continue;
        const QString name = ReportEntryFileName(e.text);
        QString outcome;
        if (!e.ticked) {
            outcome = QStringLiteral(" (Not Selected For Processing)");
        } else if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
                   name == QLatin1String("..")) {
            // The list names files of the folders, never a way out of them.
            outcome = QStringLiteral(" (Not Updated. Not A File Name)");
        } else {
            const QString source = findFile(Source, name);
            QString target = findFile(Target, name);
            if (source.isEmpty()) {
                outcome = QStringLiteral(" (Source File Not Found)");
            } else if (target.isEmpty() || QFileInfo(target).lastModified() < QFileInfo(source).lastModified()) {
                // A new target takes the source file's name, keeping its case.
                if (target.isEmpty()) target = QDir(Target).filePath(QFileInfo(source).fileName());
                if (copyTemplate(source, target)) {
                    outcome = QStringLiteral(" (*Updated)");
                    ++count;
                } else {
                    outcome = QStringLiteral(" (Not Updated. Target File May Be Opened)");
                }
            } else {
                outcome = QStringLiteral(" (Skipped. Source And Target Files Are The Same)");
            }
        }
        QString text = e.text + outcome;
        while (text.contains(QStringLiteral("  "))) text.replace(QStringLiteral("  "), QStringLiteral(" "));
        e.text = text;
    }
    return count;
}

// For example, 1 and 5 give "1 Out Of 5 File Updated", and 3 and 5 give "3 Out Of 5 Files
// Updated".
QString ReportUpdateMessage(int Count, int Total)
{
    return QString::number(Count) + QStringLiteral(" Out Of ") + QString::number(Total) + QStringLiteral(" File") +
           (Count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" Updated");
}

// For example, unticked A and B give "_A_B_"; when every entry is ticked the result is empty.
QString ReportSkipList(const QVector<ReportFileEntry>& Entries)
{
    QString s;
    for (const ReportFileEntry& e : Entries) {
        if (!e.separator && !e.ticked) s += QLatin1Char('_') + ReportEntryFileName(e.text);
    }
    return s.isEmpty() ? s : s + QLatin1Char('_');
}

ReportFilePreferences LoadReportFilePreferences()
{
    // The target stays empty when none is stored; the source falls back to the program folder, and
    // an empty skip list falls back to the default.
    ReportFilePreferences p;
    const db::Result r = cdata::select(QStringLiteral("select skiprep, updrepdir, srcrepdir from prefer "));
    if (!r.rows.isEmpty()) {
        p.skipList = r.rows.first().value(0).toString();
        p.target = r.rows.first().value(1).toString().trimmed();
        p.source = r.rows.first().value(2).toString().trimmed();
    }
    if (p.source.isEmpty()) p.source = ProgramDir;
    if (p.skipList.isEmpty()) p.skipList = DefaultReportSkipList();
    return p;
}

void SaveReportFilePreferences(const ReportFilePreferences& P)
{
    // With no where clause, the update writes to every row of prefer.
    cdata::execute(QStringLiteral("update prefer set skiprep=:cSkip, updrepdir=:cTarget, srcrepdir=:cSource"),
                   {{QStringLiteral("cSkip"), P.skipList}, {QStringLiteral("cTarget"), P.target}, {QStringLiteral("cSource"), P.source}});
}
