// The installed program: `cmake --install` of this build into a staging
// folder, then the installed program started as the desktop menu starts it,
// on a new user's empty home folder.

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

using testsupport::readFile;
using testsupport::TempFolder;

namespace {

// Every file and folder under Root with its size and time.
QMap<QString, QString> treeState(const QString& Root)
{
    QMap<QString, QString> state;
    QDirIterator it(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        state.insert(f.filePath(), QString::number(f.size()) + QLatin1Char(' ') +
                                       f.lastModified().toString(Qt::ISODateWithMs));
    }
    return state;
}

// The folders of the company list that are linked to a company name: the
// company list links its entries as it opens.
QStringList linkedCompanyFolders(const QString& ProgramTables)
{
    QStringList folders;
    if (!QFileInfo::exists(ProgramTables)) return folders;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ProgramTables.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select dirname from colist where corecno >= 1", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                folders << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return folders;
}

}  // namespace

TEST(InstalledProgram, FromTheMenuOnANewHomeItReachesTheCompanyListAndWritesNothingUnderItsPrefix)
{
    TempFolder root;
    const QString stage = root.sub(QStringLiteral("stage"));
    const QString home = root.sub(QStringLiteral("home"));
    const QString tmp = root.sub(QStringLiteral("tmp"));

    // Installed as a package installs it: prefix /usr, under DESTDIR.
    QProcess install;
    QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
    installEnv.insert(QStringLiteral("DESTDIR"), stage);
    install.setProcessEnvironment(installEnv);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(LEDGRO_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(LEDGRO_BUILD_DIR), QStringLiteral("--prefix"),
                   QStringLiteral("/usr")});
    ASSERT_TRUE(install.waitForFinished(-1));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString prefix = stage + QStringLiteral("/usr");
    for (const char* file : {"bin/ledgro", "share/applications/ledgro.desktop",
                             "share/icons/hicolor/scalable/apps/ledgro.svg", "share/ledgro/repInv.rtm",
                             "share/ledgro/chqbank.rtm", "share/doc/ledgro/copyright"}) {
        EXPECT_TRUE(QFileInfo::exists(prefix + QLatin1Char('/') + QLatin1String(file))) << file;
    }
    const QByteArray entry = readFile(prefix + QStringLiteral("/share/applications/ledgro.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=ledgro --desktop\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=ledgro\n"));
    const QMap<QString, QString> installed = treeState(stage);

    // A new user: nothing in the home folder, the desktop's folders in it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(home);
    program.start(prefix + QStringLiteral("/bin/ledgro"), {QStringLiteral("--desktop")});
    ASSERT_TRUE(program.waitForStarted(-1));

    const QString programFolder = home + QStringLiteral("/.local/share/ledgro");
    const QString company = home + QStringLiteral("/Documents/VELTA Ledgro+/MAIN");
    // The program waits in the company list for a choice, however long it
    // takes to get there; one that ends first fails the test.
    QStringList listed;
    while (program.state() == QProcess::Running) {
        listed = linkedCompanyFolders(programFolder + QStringLiteral("/tables.dat"));
        if (!listed.isEmpty()) break;
        program.waitForFinished(250);  // a poll, not a limit
    }
    const bool stillRunning = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(-1);
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(stillRunning) << "the program ended: " << output;
    ASSERT_EQ(listed, QStringList{company}) << output;

    // The new company under the documents folder, set up with the shipped
    // templates, remembered for the next start; the program folder in the
    // user's data folder with the shipped files.
    EXPECT_TRUE(QFileInfo::exists(company + QStringLiteral("/tables.dat")));
    EXPECT_TRUE(QFileInfo::exists(company + QStringLiteral("/repInv.rtm")));
    EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("/repInv.rtm")));
    EXPECT_EQ(QSettings(programFolder + QStringLiteral("/ledgro.ini"), QSettings::IniFormat)
                  .value(QStringLiteral("Start/LastCompany"))
                  .toString(),
              company);
    // The home folder itself is not taken as a company.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/tables.dat")));
    // Nothing was written under the prefix.
    EXPECT_EQ(treeState(stage), installed);
}

// Started where no display can be reached, the program says that it needs
// one and ends with an error, rather than aborting with Qt's own message.
TEST(InstalledProgram, WithoutADisplayItSaysSoAndEndsWithAnError)
{
    TempFolder root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("HOME"), root.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(root.path());
    program.start(QStringLiteral(LEDGRO_BUILD_DIR "/ledgro"), {});
    ASSERT_TRUE(program.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("VELTA Ledgro+ needs a graphical display"))) << output.toStdString();
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}
