// Files, folders and the machine (the routines that need neither the dataset
// layer nor a window): report-template file resolution, one-line files, file and folder routines,
// the stale-lock check and the machine facts.

#include "core/globals.h"
#include "core/utils.h"
#include "platform/sys/files.h"
#include "platform/sys/workstation.h"
#include "platform/ui/prompter.h"
#include "platform/ui/windowkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

namespace {

// Both slash kinds count, so a path written in either style splits at the same place.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Position of the last folder separator ("/" or "\"), -1 when none.
qsizetype lastSeparator(const QString& path)
{
    // Scans from the end, so the first hit is the last separator; for example "a/b\c.txt" gives 3.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i))) {
            return i;
        }
    }
    return -1;
}

bool isFile(const QString& path)
{
    // A folder of that name does not count, so callers that go on to open or read the path get a
    // plain file or nothing.
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

}  // namespace

// ---------------------------------------------------------------------------
// Report templates
// ---------------------------------------------------------------------------

QString ReportTemplatePath(const QString& FileName)
{
    // A bare name with no separator is looked up in DataDir, and a name with any separator is used
    // as given. When that exact path is not a file, the folder is listed and the first entry whose
    // name matches without regard to case is returned. For example, "REPORT.TPL" finds
    // "report.tpl" on a case-sensitive file system. With no match, the built path comes back
    // unchanged, and the caller handles the not-found case.
    QString path;
    if (lastSeparator(FileName) < 0) {
        path = DataDir + QLatin1Char('/') + FileName;
    } else {
        path = FileName;
    }
    // An empty FileName returns at once as DataDir followed by "/", without listing any folder.
    if (FileName.isEmpty() || isFile(path)) {
        return path;
    }
    const qsizetype sep = lastSeparator(path);
    const QString folder = sep >= 0 ? path.left(sep) : QStringLiteral(".");
    const QString name = path.mid(sep + 1);
    // A separator at position 0, as in "/report.tpl", leaves an empty folder, which here stands
    // for the root.
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    // Sorting by name, with hidden and system files included, makes the pick the same each time
    // when several names differ only in case.
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (QString::compare(entry, name, Qt::CaseInsensitive) == 0) {
            // Keeps the folder part as built, with its separator, and swaps in the on-disk
            // spelling of the name.
            return path.left(sep + 1) + entry;
        }
    }
    return path;
}

bool CheckReportTemplate(const QString& FileName, bool Load, QString& Path)
{
    // Path is filled in before any check, so the caller has it even when the result is false.
    Path = ReportTemplatePath(FileName);
    // Without Load only the resolved path is wanted, and existence is not tested.
    if (!Load) {
        return true;
    }
    if (isFile(Path)) {
        return true;
    }
    ui::showError(QStringLiteral("Report file ") + AsciiUpper(Path) + QStringLiteral(" not found"));
    return false;
}

// ---------------------------------------------------------------------------
// One-line files
// ---------------------------------------------------------------------------

bool SaveLineFile(const QString& FileName, const QString& Text)
{
    sys::writeLineFile(FileName, Text);  // a file error (sys::FileError) goes to the caller
    // Success is judged only by the file existing afterwards, so a file that was already there
    // also counts as saved.
    return QFileInfo::exists(FileName);
}

void LoadLineFile(const QString& FileName, QString& Text)
{
    // "AlwaysCheck" is the result when no file is read, and the same text is handed to
    // sys::readLineFile as its second argument.
    Text = QStringLiteral("AlwaysCheck");
    if (isFile(FileName)) {  // a folder of that name holds no line to read
        Text = sys::readLineFile(FileName, Text);
    }
}

// ---------------------------------------------------------------------------
// Files and folders
// ---------------------------------------------------------------------------

QString StripFileExt(const QString& Name)
{
    // The result is in ASCII upper case in every case, including when there is no extension to
    // strip.
    const QString upper = AsciiUpper(Name);
    const qsizetype dot = upper.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder, so "dir.x/file" is returned whole as
    // "DIR.X/FILE".
    if (dot < 0 || dot < lastSeparator(upper)) {
        return upper;
    }
    const QString ext = upper.mid(dot);
    QString r = upper;
    // For example, "c:/data/report.txt" becomes "C:/DATA/REPORT.TXT", ext is ".TXT", and the
    // result is "C:/DATA/REPORT".
    r.remove(ext, Qt::CaseInsensitive);
    return r;
}

bool FileExistsUnquoted(const QString& Name)
{
    QString n = Name;
    // Quotes anywhere are dropped, so a quoted path with blanks is tested without them; a text of
    // only quotes becomes empty and gives false.
    n.remove(QLatin1Char('"'));
    return !n.isEmpty() && isFile(n);
}

bool IsFileCreatable(const QString& FileName)
{
    if (FileName.isEmpty()) {
        return false;
    }
    // An existing file counts as creatable without being opened.
    if (isFile(FileName)) {
        return true;
    }
    QFile f(FileName);
    // NewOnly fails if the file exists by the time of the open, so a file that appears after the
    // check above is never truncated.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    f.close();
    // The probe file is removed so the test leaves nothing behind.
    f.remove();
    return true;
}

void DeleteFilesInDir(const QString& Dir, const QString& Mask, bool Recursive)
{
    // An empty folder name means the current directory.
    sys::deleteByMask(Dir.isEmpty() ? QStringLiteral(".") : Dir, Mask, Recursive);
}

bool DeleteDirTree(const QString& Dir)
{
    if (Dir.isEmpty()) {
        // An empty name has nothing to delete and is reported as success.
        return true;
    }
    QDir dir(Dir);
    if (dir.exists()) {
        dir.removeRecursively();
    }
    // Success means the path is gone afterwards. A partial removal gives false, and so does a
    // plain file of that name, which is never removed.
    return !QFileInfo::exists(Dir);
}

QString MakeTempFileName(const QString& Dir, const QString& Prefix, bool NameOnly)
{
    QString folder = Dir.isEmpty() ? QStringLiteral(".") : Dir;
    // Trailing separators are trimmed, but a lone "/" is kept as the root.
    while (folder.size() > 1 && isSeparator(folder.back())) {
        folder.chop(1);
    }
    // Only the first three characters of Prefix are used, and the extension is always ".tmp".
    const QString path = sys::tempFileName(folder, Prefix.left(3), QStringLiteral(".tmp"));
    if (path.isEmpty() || !NameOnly) {
        return path;
    }
    // An empty path from sys::tempFileName is passed back as is; otherwise NameOnly keeps the text
    // after the last separator.
    return path.mid(lastSeparator(path) + 1);
}

QDateTime GetFileDate(const QString& Path)
{
    const qsizetype sep = lastSeparator(Path);
    // With no separator the folder is ".", with a separator at 0 it is the root, and otherwise it
    // is the text before the separator.
    const QString folder = sep < 0 ? QStringLiteral(".") : (sep == 0 ? QStringLiteral("/") : Path.left(sep));
    const QString mask = Path.mid(sep + 1);
    // A path that ends in a separator has no name part and gives an invalid date.
    if (mask.isEmpty()) {
        return QDateTime();
    }
    QFileInfo found;
    // Without "*" or "?" the path is taken directly, and a folder of that name is refused.
    if (!mask.contains(QLatin1Char('*')) && !mask.contains(QLatin1Char('?'))) {
        found = QFileInfo(Path);
        if (!found.exists() || found.isDir()) {
            return QDateTime();
        }
    } else {
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        bool any = false;
        for (const QFileInfo& fi : files) {
            // With wildcards, the first file in name order that sys::maskMatches accepts supplies
            // the date.
            if (sys::maskMatches(fi.fileName(), mask)) {
                found = fi;
                any = true;
                break;
            }
        }
        if (!any) {
            return QDateTime();
        }
    }
    QDateTime t = found.lastModified();
    // The packed file date holds even seconds and no milliseconds.
    const QTime tm = t.time();
    // For example, 10:15:37.480 becomes 10:15:36.000.
    t.setTime(QTime(tm.hour(), tm.minute(), tm.second() - tm.second() % 2));
    return t;
}

bool IsDriveNotReady(int Drive)
{
    // Only drive number 0 is tested, through the volume holding the current directory; any other
    // number is reported as not ready.
    if (Drive != 0) {
        return true;
    }
    const QStorageInfo storage(QDir::currentPath());
    return !(storage.isValid() && storage.isReady());
}

QString GetVolumeLabel(const QString& Drive)
{
    if (Drive.isEmpty()) {
        return QString();
    }
    const QStorageInfo storage(Drive);
    // An invalid or unready volume gives an empty label, just as an empty Drive does.
    if (!storage.isValid() || !storage.isReady()) {
        return QString();
    }
    return storage.name();
}

void RestoreCurrentDir()
{
    if (DataDir.isEmpty()) {
        return;
    }
    // Canonical paths are compared so that two spellings of the same folder do not cause a change
    // of folder.
    if (QDir::current().canonicalPath() != QDir(DataDir).canonicalPath()) {
        QDir::setCurrent(DataDir);
    }
}

QString CompanyFilePath(const QString& Typed)
{
    QString name = Typed.trimmed();
    if (name.isEmpty()) return name;
    // Backslashes become slashes so a Windows-style name resolves on every platform.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = DataDir.isEmpty() ? QDir::currentPath() : QDir(DataDir).absolutePath();
    // Relative names resolve against DataDir, or the current folder when DataDir is unset, while
    // absolute names stay as they are. cleanPath folds "." and ".." away, so "..\co\a.dat" with
    // DataDir "/srv/data" gives "/srv/co/a.dat".
    return QDir::cleanPath(QDir(base).absoluteFilePath(name));
}

void ClearStaleLockFile(const QString& LockFile)
{
    const QFileInfo fi(LockFile);
    if (!fi.exists() || fi.isDir()) {
        return;
    }
    // Dates are compared as DateToStr text, so a lock last written on any other day counts as
    // stale, and one written today is kept.
    if (DateToStr(fi.lastModified().date()) != DateToStr(QDate::currentDate())) {
        QFile::remove(LockFile);  // a file in use stays; nothing is reported
    }
}

// ---------------------------------------------------------------------------
// Machine and programs
// ---------------------------------------------------------------------------

QString GetComputerNameStr()
{
    return sys::computerName();
}

QString GetLocalIpAddress()
{
    return sys::ipAddress();
}

void OpenInBrowser(const QString& Url)
{
    ui::windowKit().openUrl(Url);
}

void StartProgram(const QString& Path)
{
    // An empty path and a failed detached start give the same warning; the program is started with
    // no arguments.
    if (Path.isEmpty() || !QProcess::startDetached(Path, {})) {
        ui::showWarning(QStringLiteral("Unable to start program"));
    }
}

int CenterOffset(int Outer, int Inner)
{
    // Each half is truncated on its own. For example, Outer 7 and Inner 3 give 3 - 1 = 2, and
    // Outer 101 and Inner 50 give 50 - 25 = 25.
    return Outer / 2 - Inner / 2;
}
