// How a save ends: committed, refused, locked by another workstation, the
// folder under maintenance, or failed; only a failure reaches the diagnostics
// log, and nothing of a save that did not go through is left written.

#include "services/saveoutcome.h"
#include "tests/support/companyfixture.h"
#include "tests/support/saveoutcomes.h"

namespace {

using namespace testsupport;

class SaveOutcomeTest : public CompanyFixture {};

TEST_F(SaveOutcomeTest, EachEndIsToldApartAndOnlyFailuresAreLogged)
{
    DiagnosticsLog log(DataDir);
    std::vector<SaveStop> cases = saveStops();
    cases.insert(cases.begin(), SaveStop{"refused", SaveOutcome::Refused, QStringLiteral("Duplicate code")});
    for (const SaveStop& c : cases) {
        SCOPED_TRACE(c.name);
        sql("insert into area (code, name) values ('A1', 'first')");
        SaveResult r;
        {
            StoppedSaves stop(c, DataDir, conn(), QStringLiteral("area"), {QStringLiteral("update")});
            r = RunSave(QStringLiteral("SaveArea"), [&]() -> QString {
                cdata::execute(QStringLiteral("insert into area (code, name) values ('B1', 'second')"));
                cdata::execute(QStringLiteral("update area set name='changed' where code='A1'"));
                return c.outcome == SaveOutcome::Refused ? c.message : QString();
            });
        }
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.message.contains(c.message)) << r.message.toStdString();
        EXPECT_FALSE(r.saved());
        EXPECT_EQ(count("area"), 1);
        EXPECT_EQ(scalar("select name from area").toString(), QStringLiteral("first"));
        sql("delete from area");
    }
    // One entry, the failure's, naming the routine, the cause and the user.
    EXPECT_EQ(log.entries(), 1);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("SaveArea")));
    EXPECT_TRUE(text.contains(QStringLiteral("injected engine failure")));
    EXPECT_TRUE(text.contains(CurrentUserName));
    EXPECT_TRUE(text.contains(QStringLiteral("backtrace:")));

    const SaveResult saved = RunSave(QStringLiteral("SaveArea"), [] {
        cdata::execute(QStringLiteral("insert into area (code, name) values ('C1', 'third')"));
    });
    EXPECT_TRUE(saved.saved());
    EXPECT_TRUE(saved.message.isEmpty());
    EXPECT_EQ(count("area"), 1);
    EXPECT_EQ(log.entries(), 1);
}

}  // namespace
