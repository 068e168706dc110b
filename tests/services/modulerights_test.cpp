// The company's module list kept in step with the program folder's catalogue,
// and the stored form of user passwords.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

namespace {

class ModuleRightsTest : public CompanyFixture {
protected:
    QString catalogue() { return "\"" + ProgramDir + "/mdaccess.dat\""; }
};

TEST_F(ModuleRightsTest, MergeAddsNewCodesRemovesObsoleteOnesAndKeepsLevels)
{
    ASSERT_TRUE(OpenTables(QStringLiteral("mnmodcod"), true));
    const int inUse = scalar("select count(*) from " + catalogue() + " where proc").toInt();
    EXPECT_EQ(count("mnmodcod"), inUse);
    const QString kept = scalar("select module from mnmodcod order by record").toString();
    ASSERT_FALSE(kept.isEmpty());

    // The catalogue gains a code in use and one not in use, and renames a
    // kept code; the company has lowered that code's level and holds a code
    // the catalogue dropped.
    sql("insert into " + catalogue() +
        " (modcode, modcodesub, moddesc, modaccess, module, modtype, proc) values "
        "('99', '01', 'New function', 4, '9999991', 'A-COMMON', True), "
        "('99', '02', 'Unused function', 4, '9999992', 'A-COMMON', False)");
    sql("update " + catalogue() + " set moddesc='Renamed' where module=:m", {{"m", kept}});
    sql("update mnmodcod set modaccess=2 where module=:m", {{"m", kept}});
    sql("insert into mnmodcod (module, moddesc) values ('8888888', 'Dropped function')");
    const QString oldDesc = scalar("select moddesc from mnmodcod where module=:m", {{"m", kept}}).toString();

    dtaMod->tblMnmodcod.close();
    ASSERT_TRUE(OpenTables(QStringLiteral("mnmodcod"), true));
    EXPECT_EQ(scalar("select modaccess from mnmodcod where module='9999991'").toInt(), 4);
    EXPECT_EQ(scalar("select moddesc from mnmodcod where module='9999991'").toString(), QStringLiteral("New function"));
    EXPECT_EQ(scalar("select count(*) from mnmodcod where module in ('9999992', '8888888')").toInt(), 0);
    EXPECT_EQ(scalar("select modaccess from mnmodcod where module=:m", {{"m", kept}}).toInt(), 2);
    EXPECT_EQ(scalar("select moddesc from mnmodcod where module=:m", {{"m", kept}}).toString(), oldDesc);
    EXPECT_EQ(count("mnmodcod"), inUse + 1);
    EXPECT_EQ(dtaMod->tblMnmodcod.indexName(), QStringLiteral("module"));

    // A code the catalogue still holds, though no longer in use, stays.
    sql("update " + catalogue() + " set proc=False where module='9999991'");
    ASSERT_TRUE(OpenTables(QStringLiteral("mnmodcod"), true));
    EXPECT_EQ(scalar("select count(*) from mnmodcod where module='9999991'").toInt(), 1);
}

TEST_F(ModuleRightsTest, UsersExistingAreLeftAlone)
{
    sql("insert into mnpsmain (name, realname, access) values ('jo', 'Jo', 3)");
    ASSERT_TRUE(OpenTables(QStringLiteral("mnpsmain, batch"), true));
    EXPECT_EQ(count("mnpsmain"), 1);
    EXPECT_EQ(scalar("select count(*) from batch where userrecno=(select record from mnpsmain)").toInt(), 9);
}

TEST(UserPasswords, StoredSaltedAndCheckedExactly)
{
    const QString a = HashUserPassword(QStringLiteral("s"));
    const QString b = HashUserPassword(QStringLiteral("s"));
    EXPECT_NE(a, b);  // salted
    EXPECT_TRUE(a.startsWith(QStringLiteral("$scrypt$ln=15,r=8,p=1$")));
    EXPECT_LE(a.size(), 255);  // the width of the password field
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("s"), a));
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("s"), b));
    for (const char* wrong : {"S", "s ", "", "t"}) EXPECT_FALSE(CheckUserPassword(QString::fromLatin1(wrong), a));
    for (const char* stored : {"s", "", "$scrypt$ln=15,r=8,p=1$abc", "$scrypt$ln=99,r=8,p=1$YWJj$YWJj"}) {
        EXPECT_FALSE(CheckUserPassword(QStringLiteral("s"), QString::fromLatin1(stored)));
    }
}

// Only the cost the program writes is accepted: a stored text that names
// another (a huge one that cannot be computed, a slow one, a cheap one) or
// carries a salt or hash of another length is refused without an error.
TEST(UserPasswords, OnlyTheParametersTheProgramWritesAreAccepted)
{
    const QString good = HashUserPassword(QStringLiteral("s"));
    const QStringList parts = good.split(QLatin1Char('$'));  // "", "scrypt", cost, salt, hash
    ASSERT_EQ(parts.size(), 5);
    const QString salt = parts.at(3);
    const QString hash = parts.at(4);
    const QString shortSalt = QString::fromLatin1(QByteArray(16, 'x').toBase64(QByteArray::OmitTrailingEquals));
    const QStringList refused = {
        "$scrypt$ln=20,r=99,p=1$" + salt + "$" + hash,     "$scrypt$ln=18,r=8,p=4$" + salt + "$" + hash,
        "$scrypt$ln=10,r=8,p=1$" + salt + "$" + hash,      "$scrypt$ln=015,r=8,p=1$" + salt + "$" + hash,
        "$scrypt$ln=15,r=8,p=1$" + shortSalt + "$" + hash, "$scrypt$ln=15,r=8,p=1$" + salt + "$" + salt,
    };
    for (const QString& stored : refused) {
        bool ok = true;
        EXPECT_NO_THROW(ok = CheckUserPassword(QStringLiteral("s"), stored)) << stored.toStdString();
        EXPECT_FALSE(ok) << stored.toStdString();
    }
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("s"), "$scrypt$ln=15,r=8,p=1$" + salt + "$" + hash));
}

// The login rule against a hash and against a password stored as typed.
TEST(UserPasswords, MatchedByTheLoginRule)
{
    const QString hash = HashUserPassword(QStringLiteral("Open Sesame"));
    const struct {
        const char* typed;
        bool matches;
    } cases[] = {
        {"Open Sesame", true}, {"  Open Sesame ", true}, {"open sesame", false}, {"Open  Sesame", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(MatchesUserPassword(QString::fromLatin1(c.typed), hash), c.matches);
        EXPECT_EQ(MatchesUserPassword(QString::fromLatin1(c.typed), QStringLiteral(" Open Sesame  ")), c.matches);
    }
    EXPECT_TRUE(IsUserPasswordHash(hash));
    EXPECT_FALSE(IsUserPasswordHash(QStringLiteral("Open Sesame")));
}

}  // namespace
