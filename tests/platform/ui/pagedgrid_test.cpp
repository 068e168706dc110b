// The grid over a list read a page at a time, offscreen: it reads on as it
// is scrolled either way and keeps its place, follows the list's jumps, and
// keeps its check boxes, row styles and incremental search on the rows read.

#include "platform/db/datasetmodel.h"
#include "platform/db/pagedlist.h"
#include "platform/db/sql.h"
#include "platform/ui/widgets/grid.h"
#include "tests/platform/ui/uifixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/otherworkstation.h"
#include "tests/support/settle.h"

#include <QScrollBar>
#include <QTest>
#include <QTreeView>

namespace {

constexpr int kRows = 1000;
constexpr int kPage = 50;
constexpr int kCode = 0, kName = 1, kHide = 2;

class PagedGridTest : public uitest::LinesFixture {
protected:
    void SetUp() override
    {
        LinesFixture::SetUp();
        query.reset();
        db::runSql(database, QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO lines (code, name, hide, amount) "
            "SELECT 'K' || substr('0000' || i, -4, 4), 'Item ' || i, i % 3 = 0, i FROM n")
                                       .arg(kRows));
        list = std::make_unique<db::PagedList>(tmp.path(), QStringLiteral("select * from lines"));
        list->setOrder(QStringLiteral("code"));
        list->setUpdateTable(QStringLiteral("lines"));
        list->setPageSize(kPage);
        list->open();
        grid.setDataSet(list.get(), {"code", "name", "hide"}, {"Code", "Name", "Hide"});
        grid.resize(500, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, testsupport::kNoLimit));
        grid.view()->setFocus();
    }
    void TearDown() override
    {
        grid.setModel(nullptr);
        list.reset();
        LinesFixture::TearDown();
    }
    QString cell(int row, int column) const
    {
        const QAbstractItemModel* m = grid.view()->model();
        return m->data(m->index(row, column)).toString();
    }
    // Scrolls to the last row held and waits until the grid has done what
    // that starts (read on, laid the rows read out).
    void scrollToBottom()
    {
        QScrollBar* bar = grid.view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(testsupport::settle(&grid));
    }
    QString topCode() const
    {
        const QModelIndex i = grid.view()->indexAt(QPoint(1, 1));
        return grid.view()->model()->data(grid.view()->model()->index(i.row(), kCode)).toString();
    }

    std::unique_ptr<db::PagedList> list;
    ui::Grid grid;
};

TEST_F(PagedGridTest, ReadsOnAsItScrollsDownAndKeepsTheCurrentRow)
{
    ASSERT_TRUE(testsupport::settle(&grid));  // a view left alone reads nothing more
    EXPECT_EQ(grid.rowCount(), kPage);  // the five rows the fixture made come first ("A1".."D5")
    grid.setCurrentRow(10);
    const QString current = list->fieldByName("code").asString();
    scrollToBottom();
    EXPECT_EQ(grid.rowCount(), 2 * kPage);
    EXPECT_EQ(grid.currentRow(), 10);
    EXPECT_EQ(list->fieldByName("code").asString(), current);
    for (int i = 0; i < 3; ++i) scrollToBottom();
    EXPECT_EQ(grid.rowCount(), 5 * kPage);

    // The cursor moving past the rows held reads on too, and the grid
    // follows it.
    list->last();
    EXPECT_EQ(list->fieldByName("code").asString(), "K1000");
    EXPECT_EQ(cell(grid.currentRow(), kCode), "K1000");
    EXPECT_LE(grid.rowCount(), kPage);
}

TEST_F(PagedGridTest, AJumpShowsTheRowsAroundItAndScrollingUpReadsTheRowsBefore)
{
    ASSERT_TRUE(list->locate("code", "K0700"));
    EXPECT_EQ(cell(grid.currentRow(), kCode), "K0700");
    EXPECT_EQ(grid.rowCount(), kPage / 2 + kPage);  // some rows before it, a page from it
    const QString first = cell(0, kCode);
    EXPECT_EQ(first, "K0675");

    grid.view()->scrollToTop();
    ASSERT_TRUE(testsupport::settle(&grid));
    EXPECT_EQ(grid.rowCount(), kPage / 2 + kPage + kPage);
    EXPECT_EQ(cell(0, kCode), "K0625");
    EXPECT_EQ(topCode(), first) << "the rows shown stay on the screen";
    EXPECT_EQ(list->fieldByName("code").asString(), "K0700") << "the current row stays";
    EXPECT_EQ(cell(grid.currentRow(), kCode), "K0700");
}

TEST_F(PagedGridTest, AGridScrolledDownLetsAnotherWorkstationSave)
{
    for (int i = 0; i < 3; ++i) scrollToBottom();
    ASSERT_TRUE(list->locate("code", "K0500"));
    grid.view()->scrollToTop();
    ASSERT_TRUE(testsupport::settle(&grid));
    testsupport::OtherWorkstation other(tmp.path());
    EXPECT_NO_THROW(other.saveDocuments(50));
    EXPECT_EQ(list->fieldByName("code").asString(), "K0500");
    EXPECT_EQ(cell(grid.currentRow(), kCode), "K0500");
}

TEST_F(PagedGridTest, CheckBoxesStylesAndSearchWorkOnTheRowsRead)
{
    const QAbstractItemModel* m = grid.view()->model();
    grid.setRowStyle([m](int row) {
        return m->data(m->index(row, kHide), Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("YellowOnBlack") : QString();
    });
    scrollToBottom();
    // Row 59 is "K0055" (the fixture's five rows first): 55 is no multiple of
    // three, 57 is.
    ASSERT_EQ(cell(59, kCode), "K0055");
    EXPECT_EQ(m->data(m->index(59, kHide), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m->data(m->index(61, kHide), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid.rowStyle(61, 61).background, QColor(Qt::yellow));

    grid.view()->setCurrentIndex(m->index(0, kCode));
    QTest::keyClicks(grid.view(), "k009");
    EXPECT_EQ(cell(grid.currentRow(), kCode), "K0090");
    EXPECT_EQ(list->fieldByName("code").asString(), "K0090") << "the list follows";
    QTest::keyClicks(grid.view(), "9");
    EXPECT_EQ(grid.searchText(), "k009") << "K0099 is not read yet: the key is refused";
}

}  // namespace
