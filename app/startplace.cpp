#include "app/startplace.h"

#include "platform/sys/fileops.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>
#include <utility>
#include <vector>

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

namespace {

// The program folder keeps, for each file it took from the shipped ones, the
// hash of the shipped file last handled: a copy that still holds it is the
// program's, any other is the user's.
const QString kShippedGroup = QStringLiteral("Shipped");

QByteArray fileHash(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result().toHex();
}

// The copies of one call, each written under a temporary name beside the
// file it becomes and put in place only once every one of them is on the
// disk: a copy under its own name is never cut short by a crash, and the
// copies are synced together, where one by one each waited for a disk
// commit of its own (most of the first start's wait for its company list).
class Copies {
public:
    ~Copies()
    {
        for (const auto& [part, target] : pending_) QFile::remove(part);
    }

    bool add(const QString& From, const QString& To)
    {
        QFile in(From);
        if (!in.open(QIODevice::ReadOnly)) return false;
        const QByteArray data = in.readAll();
        if (in.error() != QFileDevice::NoError) return false;
        const QString part = To + QStringLiteral(".part");
        QFile out(part);
        pending_.emplace_back(part, To);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // Shipped files may be read-only; the copy is the user's.
        return out.write(data) == data.size() && out.flush() &&
               out.setPermissions(in.permissions() | QFileDevice::WriteOwner);
    }

    bool place()
    {
        QStringList parts;
        for (const auto& [part, target] : pending_) parts << part;
        if (!sys::syncFiles(parts)) return false;
        while (!pending_.empty()) {
            if (!sys::renameFile(pending_.back().first, pending_.back().second)) return false;
            pending_.pop_back();
        }
        return true;
    }

private:
    std::vector<std::pair<QString, QString>> pending_;
};

}  // namespace

QString ShippedBesideName(const QString& FileName)
{
    return FileName + QStringLiteral(".new");
}

int CopyShippedFiles(const QString& From, const QString& To, const QStringList& Masks, bool Update,
                     QStringList* KeptChanged)
{
    int copied = 0;
    Copies copies;
    // What the record takes, written once the copies are in place.
    QList<std::pair<QString, QString>> recordNow;
    QStringList kept;
    // Only a folder kept up to date records what it took.
    std::optional<QSettings> record;
    if (Update) {
        record.emplace(settingsFile(To), QSettings::IniFormat);
        record->beginGroup(kShippedGroup);
    }
    const QFileInfoList files = QDir(From).entryInfoList(Masks, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& source : files) {
        const QString name = source.fileName();
        const QString target = QDir(To).filePath(name);
        if (!QFileInfo::exists(target)) {
            if (!copies.add(source.filePath(), target)) return -1;
            if (record) recordNow.append({name, QString::fromLatin1(fileHash(source.filePath()))});
            ++copied;
            continue;
        }
        if (!record) continue;
        const QByteArray shipped = fileHash(source.filePath());
        const QByteArray recorded = record->value(name).toString().toLatin1();
        if (shipped.isEmpty() || shipped == recorded) continue;  // nothing new shipped
        const QByteArray current = fileHash(target);
        if (current == shipped) {
            // The copy already holds what ships now.
        } else if (!recorded.isEmpty() && current == recorded) {
            // The copy is as it was shipped: the newer one replaces it.
            if (!copies.add(source.filePath(), target)) return -1;
            ++copied;
        } else {
            // The user changed the copy (or it was made before copies were
            // recorded): it stays, and the shipped file goes beside it.
            if (!copies.add(source.filePath(), QDir(To).filePath(ShippedBesideName(name)))) return -1;
            kept << name;
        }
        recordNow.append({name, QString::fromLatin1(shipped)});
    }
    if (!copies.place()) return -1;
    if (KeptChanged) *KeptChanged << kept;
    if (record) {
        for (const auto& [name, hash] : recordNow) record->setValue(name, hash);
        record->endGroup();
        record->sync();
        if (record->status() != QSettings::NoError) return -1;
    }
    return copied;
}

QString KeptChangedNotice(const QString& ProgramFolder, const QStringList& Kept)
{
    if (Kept.isEmpty()) return {};
    QStringList beside;
    for (const QString& name : Kept) beside << name + QStringLiteral(" (new: ") + ShippedBesideName(name) + QLatin1Char(')');
    return QStringLiteral("This version ships newer copies of files you changed in the program folder ") +
           QDir::toNativeSeparators(ProgramFolder) +
           QStringLiteral(". Your files are kept; each newer file is beside yours under the name shown, to compare "
                          "or to use in their place:\n") +
           beside.join(QLatin1Char('\n'));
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
        if (CopyShippedFiles(shippedFrom, place.programFolder, ShippedFileMasks(), true, &place.keptChanged) < 0) {
            place.error = QStringLiteral("The program's files could not be copied into ") +
                          QDir::toNativeSeparators(place.programFolder) + QLatin1Char('.');
            return place;
        }
    }

    // The company folder. An installed copy started in a folder that holds
    // no company (a terminal in the home folder) opens as from the menu,
    // rather than making that folder a company.
    if (!place.fromMenu && isInstalledCopy(Folders) &&
        !QFileInfo::exists(QDir(Folders.current).filePath(QStringLiteral("tables.dat"))))
        place.fromMenu = true;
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
