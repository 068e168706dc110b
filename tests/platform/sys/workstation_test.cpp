/*
 * Checks the workstation queries against the running machine and a QTemporaryDir: the computer
 * name, the IPv4 address text, where the private and temporary folders live, and how a per-user
 * private folder is chosen and prepared. privateFolderIn is asked first for the name to use;
 * makePrivateFolder then creates or narrows that folder and must refuse a link, a plain file or
 * another user's folder under the name.
 */
#include "platform/sys/workstation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

TEST(Workstation, ComputerNameIsAtMostFifteenCharacters)
{
    const QString name = sys::computerName();
    EXPECT_FALSE(name.isEmpty());
    // At most 15 characters, no domain part after a dot, and the same text on a second call.
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
    EXPECT_EQ(name, sys::computerName());
}

TEST(Workstation, IpAddressIsDottedIPv4)
{
    const QString address = sys::ipAddress();
    const QStringList parts = address.split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 4) << address.toStdString();
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        EXPECT_TRUE(ok) << address.toStdString();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 255);
        // Each part must print back identically, so text with leading zeros such as 010 fails
        // although toInt accepts it.
        EXPECT_EQ(QString::number(value), part) << "no leading zeros: " << address.toStdString();
    }
    in_addr parsed{};
    // inet_pton returning 1 confirms the whole text is a valid dotted IPv4 address.
    EXPECT_EQ(inet_pton(AF_INET, address.toLatin1().constData(), &parsed), 1);
}

TEST(Workstation, PrivateFolderIsTempdirInTheSystemTemporaryFolder)
{
    // The private folder is tempdir inside QDir::tempPath(), and tempFolder is QDir::tempPath()
    // itself.
    EXPECT_EQ(sys::privateFolder(), QDir::tempPath() + QStringLiteral("/tempdir"));
    EXPECT_EQ(sys::tempFolder(), QDir::tempPath());
}

TEST(Workstation, AnotherUsersTempdirIsLeftToThemAndTheUsersOwnIsPrivate)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const uint me = ::getuid();
    const QString shared = base.filePath(QStringLiteral("tempdir"));
    // None yet, or one of this user's: the shared name.
    EXPECT_EQ(sys::privateFolderIn(base.path(), me), shared);
    ASSERT_TRUE(sys::makePrivateFolder(shared));
    // After makePrivateFolder, group and others may not read the folder and others may not write
    // it.
    EXPECT_EQ(QFileInfo(shared).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions{});
    EXPECT_EQ(sys::privateFolderIn(base.path(), me), shared);
    // Made first by someone else: the user's own beside it.
    const QString own = sys::privateFolderIn(base.path(), me + 1);
    EXPECT_EQ(own, shared + QLatin1Char('-') + QString::number(me + 1));
    EXPECT_TRUE(sys::makePrivateFolder(own));
    EXPECT_TRUE(QFileInfo(own).isDir());
}

// What another user plants in the shared temporary folder under the names
// of the private folder is never taken for it, nor changed through.
TEST(Workstation, APrivateFolderIsAFolderOfTheUsersOwnNeverALink)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const uint me = ::getuid();
    const QString shared = base.filePath(QStringLiteral("tempdir"));
    const QString own = shared + QLatin1Char('-') + QString::number(me);
    const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    // elsewhere gets mode 0755, so a chmod made through a link to it would show up as a lost
    // ReadOther.
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // True while nothing was created inside elsewhere and others can still read it, that is,
    // makePrivateFolder neither wrote through nor narrowed a link.
    const auto elsewhereUntouched = [&] {
        return QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) &&
               (QFileInfo(elsewhere).permissions() & QFile::ReadOther);
    };
    const struct {
        const char* name;
        std::function<bool(const QString&)> plant;
    } plants[] = {
        {"a link to a folder", [&](const QString& at) { return QFile::link(elsewhere, at); }},
        {"a link to nothing", [&](const QString& at) { return QFile::link(base.filePath(QStringLiteral("none")), at); }},
        {"a file", [&](const QString& at) {
             QFile f(at);
             return f.open(QIODevice::WriteOnly);
         }},
    };
    for (const auto& p : plants) {
        SCOPED_TRACE(p.name);
        // QFile::remove deletes a link itself and not its target, so each round starts with the
        // shared name free.
        QFile::remove(shared);
        ASSERT_TRUE(p.plant(shared));
        // Anything at the shared name that is not this user's folder makes privateFolderIn answer
        // with tempdir-<uid> instead.
        EXPECT_EQ(sys::privateFolderIn(base.path(), me), own);
        EXPECT_FALSE(sys::makePrivateFolder(shared));
        EXPECT_TRUE(elsewhereUntouched());
        // The user's own beside it, planted too: refused as well.
        QFile::remove(own);
        ASSERT_TRUE(p.plant(own));
        // The same kind of object planted at the user's own name is refused too.
        EXPECT_FALSE(sys::makePrivateFolder(own));
        EXPECT_TRUE(elsewhereUntouched());
        QFile::remove(own);
    }
    // An own folder an earlier start left open to others is narrowed.
    QFile::remove(shared);
    ASSERT_TRUE(QDir().mkdir(shared));
    // This user's existing folder with mode 0777 is still taken as the shared name, and
    // makePrivateFolder narrows it to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    EXPECT_EQ(sys::privateFolderIn(base.path(), me), shared);
    EXPECT_TRUE(sys::makePrivateFolder(shared));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Another user's folder under the name (only root can make one here).
    if (::geteuid() == 0) {
        // Handing the folder to another uid needs root; the shared name then belongs to someone
        // else and is refused.
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 54321, 54321), 0);
        EXPECT_EQ(sys::privateFolderIn(base.path(), me), own);
        EXPECT_FALSE(sys::makePrivateFolder(shared));
    }
}
