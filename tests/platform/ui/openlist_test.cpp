// A browse window left standing open on a long list holds no lock on the
// folder: another workstation saves while it shows rows half-way down.

#include "platform/db/sql.h"
#include "platform/db/table.h"
#include "platform/ui/widgets/browseform.h"
#include "tests/platform/ui/uifixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/otherworkstation.h"

#include <QTest>

namespace {

class OpenListTest : public uitest::LinesFixture {};

TEST_F(OpenListTest, ABrowseWindowScrolledHalfWayLetsAnotherWorkstationSave)
{
    constexpr int kRows = 100000;
    db::runSql(database, QStringLiteral("delete from lines"));
    db::runSql(database, QStringLiteral(
                             "insert into lines (code, name, area, amount) "
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                             "select 'C' || i, 'Name ' || substr('00000' || (i * 7919 % %1), -6, 6), 'KL', i from n")
                             .arg(kRows));
    db::Table table(tmp.path(), QStringLiteral("lines"));
    table.setIndexFieldNames(QStringLiteral("name"));
    table.open();
    ui::BrowseForm form;
    form.setDataSet(&table, {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("amount")},
                    {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Amount")});
    form.resize(700, 400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    form.grid()->setCurrentRow(kRows / 2);
    // The grid paints the rows around it (now, not when the event loop
    // gets to it): what it reads for them is read before the other saves.
    form.grid()->view()->viewport()->repaint();
    EXPECT_EQ(table.recNo(), kRows / 2 + 1);
    EXPECT_EQ(table.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Name 050000"));

    testsupport::OtherWorkstation other(tmp.path());
    EXPECT_NO_THROW(other.saveDocuments(50));

    // The window goes on where it stood.
    form.grid()->setCurrentRow(kRows / 2 + 1);
    EXPECT_EQ(table.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Name 050001"));
}

}  // namespace
