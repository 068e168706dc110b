// The workstation's ten scratch-table names.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "platform/sys/workstation.h"
#include "platform/ui/windowkit.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Checks ManageWorkstationTempFiles. On "start" it reserves scratch-table names for this
// workstation's address in tfilelst and copies them into the Settings slots that begin at
// ScratchNameFirstSlot. On "end" it drops the scratch tables and keeps the reservations. The
// helpers read back those slots, read this address's reserved names in insertion order, and test
// whether a scratch name's table exists by dropping its last four characters and lower-casing the
// rest.
class ScratchTablesTest : public CompanyFixture {
protected:
    QStringList slotNames()
    {
        QStringList names;
        for (int i = ScratchNameFirstSlot; i < ScratchNameFirstSlot + ScratchNameCount; ++i) {
            names << Settings[i].toString();
        }
        return names;
    }
    QStringList reserved()
    {
        QStringList names;
        for (const db::Row& r :
             sql("select filename from tfilelst where ipadd=:a order by rowid", {{"a", sys::ipAddress()}}).rows) {
            names << r.value(0).toString();
        }
        return names;
    }
    bool tableExists(const QString& scratchName)
    {
        QString base = scratchName;
        base.chop(4);
        return db::tableExists(conn(), base.toLower());
    }
};

TEST_F(ScratchTablesTest, ReservedOnceReusedAndDroppedAtEnd)
{
    // Another workstation's names are never handed out again.
    sql("insert into tfilelst (ipadd, filename) values ('10.9.9.9', 'ncFFFF.dat')");

    ui::RecordingWindowKit kit;
    ui::WindowKitScope useKit(&kit);
    kit.setBusyCursor(true);
    // start returns with the busy cursor off, even though it was turned on before the call.
    ASSERT_TRUE(ManageWorkstationTempFiles(QStringLiteral("start")));
    EXPECT_FALSE(kit.busyCursor());
    const QStringList names = reserved();
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(slotNames(), names);
    // Each name is "nc", four upper-case hex digits and ".dat". All ten are distinct, and none is
    // a name already held by another address.
    static const QRegularExpression form(QStringLiteral("^nc[0-9A-F]{4}\\.dat$"));
    for (const QString& n : names) EXPECT_TRUE(form.match(n).hasMatch()) << n.toStdString();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 10);
    EXPECT_FALSE(names.contains(QStringLiteral("ncFFFF.dat")));

    // The catalogue merge leaves its rows in the first scratch table.
    ASSERT_TRUE(OpenTables(QStringLiteral("mnmodcod"), true));
    EXPECT_TRUE(tableExists(names.first()));

    // With the slots cleared, a second start hands back the same reserved names in the same order
    // rather than reserving new ones.
    for (int i = ScratchNameFirstSlot; i < ScratchNameFirstSlot + ScratchNameCount; ++i) Settings[i] = QString();
    ASSERT_TRUE(ManageWorkstationTempFiles(QStringLiteral("start")));
    EXPECT_EQ(reserved(), names);
    EXPECT_EQ(slotNames(), names);

    dtaMod->CloseAll();
    ASSERT_TRUE(ManageWorkstationTempFiles(QStringLiteral("end")));
    EXPECT_FALSE(tableExists(names.first()));
    EXPECT_EQ(reserved(), names);  // kept for the next start
    // Eleven rows: the ten kept for this workstation plus the one held by the other address.
    EXPECT_EQ(count("tfilelst"), 11);
}

TEST_F(ScratchTablesTest, TopsUpAnInterruptedReservation)
{
    ASSERT_TRUE(ManageWorkstationTempFiles(QStringLiteral("start")));
    const QStringList first = reserved();
    // Deleting the last three names stands for an interrupted reservation; the next start keeps
    // the first seven in order and tops the list back up to ten.
    sql("delete from tfilelst where filename in (:a, :b, :c)", {{"a", first[7]}, {"b", first[8]}, {"c", first[9]}});

    ASSERT_TRUE(ManageWorkstationTempFiles(QStringLiteral("start")));
    const QStringList now = reserved();
    ASSERT_EQ(now.size(), 10);
    EXPECT_EQ(now.mid(0, 7), first.mid(0, 7));
    EXPECT_EQ(slotNames(), now);
}

TEST_F(ScratchTablesTest, OtherActionsOnlyCount)
{
    ui::RecordingWindowKit kit;
    ui::WindowKitScope useKit(&kit);
    for (const char* action : {"Start", "stop", ""}) {
        SCOPED_TRACE(action);
        kit.clear();
        // Each of these actions, including the capitalised "Start", returns false, reserves
        // nothing and leaves the slots empty.
        EXPECT_FALSE(ManageWorkstationTempFiles(QString::fromLatin1(action)));
        // The hourglass while it counts, the normal cursor afterwards.
        ASSERT_EQ(kit.calls().size(), 2);
        // The first recorded call switches the busy cursor on with value 1, and the second
        // switches it back off.
        EXPECT_EQ(kit.calls().at(0).value, 1);
        EXPECT_FALSE(kit.busyCursor());
    }
    EXPECT_EQ(count("tfilelst"), 0);
    EXPECT_TRUE(Settings[ScratchNameFirstSlot].toString().isEmpty());
}

}  // namespace
