#include "platform/sys/workstation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <unistd.h>

TEST(Workstation, ComputerNameIsAtMostFifteenCharacters)
{
    const QString name = sys::computerName();
    EXPECT_FALSE(name.isEmpty());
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
        EXPECT_EQ(QString::number(value), part) << "no leading zeros: " << address.toStdString();
    }
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, address.toLatin1().constData(), &parsed), 1);
}

TEST(Workstation, PrivateFolderIsTempdirInTheSystemTemporaryFolder)
{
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
    EXPECT_EQ(QFileInfo(shared).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions{});
    EXPECT_EQ(sys::privateFolderIn(base.path(), me), shared);
    // Made first by someone else: the user's own beside it.
    const QString own = sys::privateFolderIn(base.path(), me + 1);
    EXPECT_EQ(own, shared + QLatin1Char('-') + QString::number(me + 1));
    EXPECT_TRUE(sys::makePrivateFolder(own));
    EXPECT_TRUE(QFileInfo(own).isDir());
}
