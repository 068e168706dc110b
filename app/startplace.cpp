#include "app/startplace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The program folder's own settings file of this start.
QString settingsFile(const QString& ProgramFolder)
{
    return QDir(ProgramFolder).filePath(QStringLiteral("ledgro.ini"));
}

const QString kLastCompanyKey = QStringLiteral("Start/LastCompany");

bool isInstalledCopy(const StartFolders& Folders)
{
    return !Folders.installedFiles.isEmpty() && QFileInfo(Folders.installedFiles).isDir();
}

bool makeFolder(const QString& Folder, QString& Error)
{
    if (QFileInfo(Folder).isDir() || QDir().mkpath(Folder)) return true;
    Error = QStringLiteral("The folder ") + QDir::toNativeSeparators(Folder) + QStringLiteral(" could not be created.");
    return false;
}

}  // namespace

const QStringList& ShippedFileMasks()
{
    static const QStringList masks = {QStringLiteral("*.rtm"), QStringLiteral("*.chm")};
    return masks;
}

StartFolders CurrentStartFolders(const QString& ProgramFileFolder)
{
    StartFolders f;
    f.programFile = QDir::cleanPath(ProgramFileFolder);
#ifdef LEDGRO_INSTALLED_FILES
    f.installedFiles = QDir::cleanPath(QDir(f.programFile).filePath(QStringLiteral(LEDGRO_INSTALLED_FILES)));
#endif
    f.userData = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                     .filePath(QStringLiteral("ledgro"));
    f.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    f.current = QDir::currentPath();
    return f;
}

QString FirstCompanyFolder(const QString& Documents)
{
    return QDir(Documents).filePath(QStringLiteral("VELTA Ledgro+/MAIN"));
}

QString LastCompanyFolder(const QString& ProgramFolder)
{
    if (!QFileInfo::exists(settingsFile(ProgramFolder))) return {};
    QSettings settings(settingsFile(ProgramFolder), QSettings::IniFormat);
    return settings.value(kLastCompanyKey).toString();
}

void RememberCompanyFolder(const QString& ProgramFolder, const QString& Folder)
{
    if (ProgramFolder.isEmpty() || Folder.isEmpty()) return;
    QSettings settings(settingsFile(ProgramFolder), QSettings::IniFormat);
    settings.setValue(kLastCompanyKey, QDir::cleanPath(Folder));
}

int CopyShippedFiles(const QString& From, const QString& To, const QStringList& Masks, bool ReplaceOlder)
{
    int copied = 0;
    const QFileInfoList files = QDir(From).entryInfoList(Masks, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& source : files) {
        const QString target = QDir(To).filePath(source.fileName());
        const QFileInfo existing(target);
        if (existing.exists()) {
            if (!ReplaceOlder || existing.lastModified() >= source.lastModified()) continue;
            if (!QFile::remove(target)) return -1;
        }
        if (!QFile::copy(source.filePath(), target)) return -1;
        // Shipped files may be read-only; the copy is the user's. It carries
        // its source's time, so that only a newer shipped file replaces it
        // and a copy changed since is left alone.
        QFile copy(target);
        copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner);
        if (copy.open(QIODevice::ReadWrite)) {
            copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        }
        ++copied;
    }
    return copied;
}

StartPlace PrepareStartPlace(const QStringList& Arguments, const StartFolders& Folders)
{
    StartPlace place;
    for (const QString& arg : Arguments.mid(1)) {
        if (arg.toLower() == DesktopStartSwitch) place.fromMenu = true;
    }

    // The program folder.
    QString shippedFrom;
    if (isInstalledCopy(Folders)) {
        place.programFolder = Folders.userData;
        shippedFrom = Folders.installedFiles;
    } else if (QFileInfo(Folders.programFile).isWritable()) {
        place.programFolder = Folders.programFile;
    } else {
        place.programFolder = Folders.userData;
        shippedFrom = Folders.programFile;
    }
    if (!shippedFrom.isEmpty()) {
        if (!makeFolder(place.programFolder, place.error)) return place;
        if (CopyShippedFiles(shippedFrom, place.programFolder, ShippedFileMasks(), true) < 0) {
            place.error = QStringLiteral("The program's files could not be copied into ") +
                          QDir::toNativeSeparators(place.programFolder) + QLatin1Char('.');
            return place;
        }
    }

    // The company folder.
    if (!place.fromMenu) {
        place.companyFolder = Folders.current;
        return place;
    }
    const QString last = LastCompanyFolder(place.programFolder);
    place.companyFolder = !last.isEmpty() && QFileInfo(last).isDir() ? last : FirstCompanyFolder(Folders.documents);
    const bool isNew = !QFileInfo::exists(QDir(place.companyFolder).filePath(QStringLiteral("tables.dat")));
    if (!makeFolder(place.companyFolder, place.error)) return place;
    if (isNew && CopyShippedFiles(place.programFolder, place.companyFolder, {QStringLiteral("*.rtm")}, false) < 0) {
        place.error = QStringLiteral("The report templates could not be copied into ") +
                      QDir::toNativeSeparators(place.companyFolder) + QLatin1Char('.');
        return place;
    }
    RememberCompanyFolder(place.programFolder, place.companyFolder);
    return place;
}
