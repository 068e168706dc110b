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

// A window's failure text stays the first line whatever stopped the save; the
// second says why. A refusal's own words and a row changed elsewhere stand
// alone: they are the reason already.
TEST(SaveMessageText, TheWindowsTextThenTheCauseOnASecondLine)
{
    const QString text = QStringLiteral("This record could not be saved at this time. Please try again later.");
    const struct {
        SaveOutcome outcome;
        QString message;
        QString shown;
    } cases[] = {
        {SaveOutcome::Failed, QStringLiteral("disk I/O error"), text + QStringLiteral("\ndisk I/O error")},
        {SaveOutcome::Locked, QStringLiteral("The table you are trying to access is currently locked."),
         text + QStringLiteral("\nThe table you are trying to access is currently locked.")},
        {SaveOutcome::Maintenance, ForeignMaintenanceMark::refusal(), text + QLatin1Char('\n') + ForeignMaintenanceMark::refusal()},
        {SaveOutcome::Failed, QString(), text},
        {SaveOutcome::Refused, QStringLiteral("Duplicate code"), QStringLiteral("Duplicate code")},
        {SaveOutcome::Refused, QString(), text},
        {SaveOutcome::Changed, QStringLiteral("That record has been deleted or its ID changed"),
         QStringLiteral("That record has been deleted or its ID changed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(SaveMessage(SaveResult{c.outcome, c.message}, text), c.shown);
    }
}

}  // namespace
