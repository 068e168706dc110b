// The grid over a dataset model and the browse form, offscreen: check-box
// columns, exact footers, grouping, incremental search, the cursor kept in
// step, and the browse operations with their access checks.

#include "platform/db/datasetmodel.h"
#include "platform/db/sql.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/windowfit.h"
#include "tests/platform/ui/uifixture.h"
#include "tests/support/figureink.h"
#include "tests/support/figuresshown.h"
#include "tests/support/nolimit.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLayout>
#include <QSet>
#include <QStandardItemModel>
#include <QToolTip>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QStringList kFields{"code", "name", "area", "amount", "hide"};
const QStringList kHeaders{"Code", "Name", "Area", "Amount", "Hide"};
constexpr int kCode = 0, kName = 1, kArea = 2, kAmount = 3, kHide = 4;

class GridTest : public uitest::LinesFixture {
protected:
    void showGrid()
    {
        grid.setDataSet(query.get(), kFields, kHeaders);
        grid.resize(600, 300);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid, testsupport::kNoLimit));
        grid.view()->setFocus();
    }
    QString cell(int row, int column) const
    {
        const QAbstractItemModel* m = grid.view()->model();
        return m->data(m->index(row, column)).toString();
    }
    QImage cellImage(int row, int column)
    {
        const QAbstractItemModel* m = grid.view()->model();
        const QRect r = grid.view()->visualRect(m->index(row, column));
        return grid.view()->viewport()->grab(r).toImage();
    }

    ui::Grid grid;
};

TEST_F(GridTest, BooleanColumnsAreDrawnAsCheckBoxes)
{
    showGrid();
    const QAbstractItemModel* m = grid.view()->model();
    EXPECT_EQ(m->data(m->index(1, kHide), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(m->index(0, kHide), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(cell(1, kHide).isEmpty()) << "no True/False text";
    grid.setCurrentRow(3);  // away from the rows compared
    // Both draw a box (more than the cell's colour and its grid line); rows
    // 0, 2 and 4 share the even-row colour, and only the ticked box differs.
    const QImage unticked = cellImage(0, kHide);
    QSet<QRgb> colours;
    for (int y = 0; y < unticked.height(); ++y) {
        for (int x = 0; x < unticked.width(); ++x) colours.insert(unticked.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 2);
    EXPECT_EQ(unticked, cellImage(2, kHide));
    EXPECT_NE(unticked, cellImage(4, kHide));
}

TEST_F(GridTest, NoColumnIsNarrowerThanItsCaption)
{
    grid.setDataSet(query.get(), kFields, {"Code", "Name", "Area", "Amt. (inc. GST)", "Hide"});
    QHeaderView* h = grid.view()->header();
    h->setStretchLastSection(false);
    grid.setColumnWidth(kAmount, 20);
    grid.setColumnWidth(kCode, 150);
    EXPECT_GE(h->sectionSize(kAmount), QFontMetrics(h->font()).horizontalAdvance("Amt. (inc. GST)"));
    EXPECT_EQ(h->sectionSize(kCode), 150) << "a wider column keeps its width";
    for (int c = 0; c < h->count(); ++c) EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << kHeaders[c].toStdString();
    EXPECT_EQ(grid.columnAlignment(kAmount), Qt::AlignRight) << "a number field stands right";
    EXPECT_EQ(grid.columnAlignment(kName), Qt::AlignLeft);
}

TEST_F(GridTest, FootersSumExactlyAndCount)
{
    showGrid();
    grid.setFooter(kAmount, ui::Grid::Summary::Sum);
    grid.setFooter(kCode, ui::Grid::Summary::Count);
    EXPECT_TRUE(grid.footerVisible());
    EXPECT_EQ(grid.footerText(kAmount), "1,334.55");
    EXPECT_EQ(grid.footerText(kCode), "5");
    EXPECT_EQ(grid.footerText(kName), "");
    // 0.10 + 0.20 - 0.30 is 0, not a floating remainder.
    EXPECT_EQ(grid.columnSum(kAmount, {0, 1, 2}), 0.0);

    // Ten rows of 0.10 sum to 1 exactly (adding doubles gives 0.9999999999999999).
    for (int i = 0; i < 10; ++i) {
        query->append();
        query->fieldByName("code").setAsString(QString("Z%1").arg(i));
        query->fieldByName("amount").setAsFloat(0.10);
        query->post();
    }
    QList<int> tens;
    for (int r = 5; r < 15; ++r) tens << r;
    EXPECT_EQ(grid.columnSum(kAmount, tens), 1.0);
    EXPECT_EQ(grid.footerText(kCode), "15") << "the footer follows the rows";
    grid.setFooter(kAmount, ui::Grid::Summary::Sum, "#,0.00 ;(#,0.00)");
    EXPECT_EQ(grid.footerText(kAmount), "1,335.55 ");
}

// A total too wide for its column takes the room of the columns to its
// left that have no footer; where a neighbour has a footer of its own, it
// is drawn smaller or as marks, with the whole figure as tool tip. Never is
// it cut on its left, where what is left reads as a smaller figure
// (1,234,560,042.66 as 34,560,042.66). Group rows hold their sums alike.
TEST_F(GridTest, AFigureTooWideForItsFooterOrGroupRowIsNeverCut)
{
    query->append();
    query->fieldByName("code").setAsString("E6");
    query->fieldByName("area").setAsString("KL");
    query->fieldByName("amount").setAsFloat(1234558708.11);
    query->post();
    grid.setFooter(kAmount, ui::Grid::Summary::Sum);
    showGrid();
    ASSERT_EQ(grid.footerText(kAmount), "1,234,560,042.66");
    QHeaderView* h = grid.view()->header();
    QWidget* footer = grid.layout()->itemAt(1)->widget();
    const int offset = footer->mapFrom(&grid, grid.view()->viewport()->mapTo(&grid, QPoint(0, 0))).x();
    // The footer's navy text on its pale yellow, from the left edge of the
    // room it may take to the right edge of its column.
    const auto navy = [](QRgb p) { return qRed(p) == qGreen(p) && qBlue(p) > qRed(p) + 8; };
    const auto footerInk = [&](bool neighbour) {
        QApplication::processEvents();
        const int left = neighbour ? offset + h->sectionViewportPosition(kAmount) : 0;
        const int right = offset + h->sectionViewportPosition(kAmount) + h->sectionSize(kAmount);
        return testsupport::inkColumns(footer->grab(QRect(left, 0, right - left, footer->height())).toImage(), navy);
    };
    const struct {
        const char* what;
        bool neighbourFooter;
        int width;
    } cases[] = {{"room to its left", false, 60}, {"a neighbour's footer beside it", true, 60}, {"hardly any room", true, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid.setFooter(kArea, c.neighbourFooter ? ui::Grid::Summary::Count : ui::Grid::Summary::None);
        h->resizeSection(kAmount, 400);
        const QImage whole = footerInk(c.neighbourFooter);
        h->resizeSection(kAmount, c.width);
        const QImage shown = footerInk(c.neighbourFooter);
        ASSERT_FALSE(shown.isNull()) << "something is shown";
        EXPECT_FALSE(testsupport::isCutOnTheLeft(shown, whole));
        if (!c.neighbourFooter) {
            EXPECT_EQ(shown, whole) << "grown to the left, the figure shows whole in its own font";
            continue;
        }
        EXPECT_NE(shown, whole);
        const QPoint at(offset + h->sectionViewportPosition(kAmount) + c.width / 2, footer->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, footer->mapToGlobal(at));
        QApplication::sendEvent(footer, &help);
        EXPECT_EQ(QToolTip::text(), "1,234,560,042.66");
        QToolTip::hideText();
    }

    // The group of KL sums 0.10 - 0.30 + 1,234,558,708.11 under the column.
    grid.setFooter(kArea, ui::Grid::Summary::None);
    grid.setGroupColumn(kArea);
    grid.setCurrentRow(0);
    const QAbstractItemModel* m = grid.view()->model();
    ASSERT_EQ(m->data(m->index(1, kAmount)).toString(), "1,234,558,707.91");
    const auto black = [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; };
    const auto groupInk = [&] {
        QApplication::processEvents();
        return testsupport::inkColumns(grid.view()->viewport()->grab(grid.view()->visualRect(m->index(1, kAmount))).toImage(), black);
    };
    h->resizeSection(kAmount, 400);
    const QImage whole = groupInk();
    h->resizeSection(kAmount, 60);
    const QImage shown = groupInk();
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(testsupport::isCutOnTheLeft(shown, whole));
}

// A column of figures partly out of the grid's view, cut by its right edge
// or scrolled past its left one, draws its figure in the part that shows:
// whole where it fits there, else visibly shortened. Drawn across the whole
// cell, 8.99 read "8" and 1,234,560,000.00 read "1,234,560,000" or
// "234,560,000.00".
TEST_F(GridTest, AFigureColumnCutAtTheGridsEdgeNeverShowsPartOfAFigure)
{
    const QString big = "1,234,560,000.00";
    QStandardItemModel lines(2, 3);
    lines.setHorizontalHeaderLabels({"Amount", "Description", "Total"});
    const QStringList rows[] = {{big, "Big Machine", big}, {"8.99", "Bolt", "8.99"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) lines.setItem(r, c, new QStandardItem(rows[r][c]));
    }
    ui::Grid g;
    g.setModel(&lines);
    g.view()->header()->setStretchLastSection(false);
    g.setColumnWidth(1, 400);
    for (int c : {0, 2}) {
        g.setFigureColumn(c, "#,0.00;-#,0.00");
        g.setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    QTreeView* view = g.view();
    QHeaderView* h = view->header();
    const int frame = 2 * view->frameWidth();
    g.resize(h->length() + frame + 40, 200);
    g.show();
    view->clearSelection();
    view->setCurrentIndex(QModelIndex());
    const auto black = [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; };
    // The ink of the part of a cell in view.
    const auto ink = [&](int row, int column) {
        QApplication::processEvents();
        const QRect shown = view->visualRect(view->model()->index(row, column)).intersected(view->viewport()->rect());
        return shown.isEmpty() ? QImage() : testsupport::inkColumns(view->viewport()->grab(shown).toImage(), black);
    };
    QImage whole[2][3];
    for (int r = 0; r < 2; ++r) {
        for (int c : {0, 2}) whole[r][c] = ink(r, c);
    }
    ASSERT_FALSE(whole[0][2].isNull());

    // 40 pixels of Total in view, then 40 of Amount, the grid scrolled to
    // its right end.
    g.resize(h->sectionViewportPosition(2) + frame + 40, 200);
    const struct {
        const char* what;
        int column;
        bool scrolled;
    } cases[] = {{"cut on its right", 2, false}, {"cut on its left", 0, true}};
    const QFontMetrics fm(view->font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::processEvents();
        view->horizontalScrollBar()->setValue(c.scrolled ? view->horizontalScrollBar()->maximum() : 0);
        QApplication::processEvents();
        const QRect cell = view->visualRect(view->model()->index(0, c.column));
        const int inView = cell.intersected(view->viewport()->rect()).width();
        ASSERT_LT(inView, cell.width());
        ASSERT_GT(inView, fm.horizontalAdvance("8.99") + 8);
        ASSERT_LT(inView, fm.horizontalAdvance(big) + 8);
        EXPECT_EQ(ink(1, c.column), whole[1][c.column]) << "8.99 shows whole";
        const QImage shown = ink(0, c.column);
        ASSERT_FALSE(shown.isNull());
        EXPECT_FALSE(testsupport::isCutOnTheRight(shown, whole[0][c.column]));
        EXPECT_FALSE(testsupport::isCutOnTheLeft(shown, whole[0][c.column]));
    }
}

// In a grid whose text gives way, the columns of text narrow, never below
// their captions, so that the columns of figures show without scrolling;
// given room again, they take back the width they were given, and the
// window fitting asks for that room.
TEST_F(GridTest, ColumnsOfTextGiveWayToTheFigures)
{
    QStandardItemModel lines(2, 4);
    lines.setHorizontalHeaderLabels({"Code", "Description", "Quantity", "Total"});
    const QStringList rows[] = {{"ITEM1", "Big Machine", "1.0000", "8.99"},
                                {"ITEM2", "Bolt", "1,000,000.0000", "1,234,560,000.00"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) lines.setItem(r, c, new QStandardItem(rows[r][c]));
    }
    QDialog window;
    auto* g = new ui::Grid;
    (new QVBoxLayout(&window))->addWidget(g);
    g->setTextGivesWay(true);
    g->setModel(&lines);
    g->setColumnWidth(0, 80);
    g->setColumnWidth(1, 300);
    g->setFigureColumn(2, "#,0.0000;-#,0.0000");
    g->setFigureColumn(3, "#,0.00;-#,0.00");
    QHeaderView* h = g->view()->header();
    window.resize(760, 300);
    window.show();
    const auto at = [&](int width) {
        window.resize(width, 300);
        QApplication::processEvents();
        QApplication::processEvents();
        return testsupport::figureColumnsCut(&window);
    };
    ASSERT_EQ(at(760), QStringList());
    const int quantity = h->sectionSize(2);
    ASSERT_EQ(h->sectionSize(1), 300);

    EXPECT_EQ(at(460), QStringList());
    EXPECT_LT(h->sectionSize(1), 300);
    for (int c : {0, 1}) EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << "caption " << c << " whole";
    EXPECT_EQ(h->sectionSize(2), quantity) << "the figures keep their width";
    EXPECT_GT(ui::fittingWidth(&window), window.width()) << "the window asks for the text's room";

    at(200);  // too narrow even for the captions: the grid scrolls
    for (int c : {0, 1}) EXPECT_EQ(h->sectionSize(c), h->sectionSizeHint(c));

    EXPECT_EQ(at(760), QStringList());
    EXPECT_EQ(h->sectionSize(0), 80);
    EXPECT_EQ(h->sectionSize(1), 300);
}

// A model may hand its figures as the text it shows: the footer sums the
// figures, not what reads as a number before the first comma.
TEST_F(GridTest, AFooterSumsFiguresHandedAsTheirText)
{
    QStandardItemModel lines(3, 1);
    const char* figures[] = {"1,234,560,000.00", "8.99", "-1,000.50"};
    for (int r = 0; r < 3; ++r) lines.setItem(r, 0, new QStandardItem(figures[r]));
    ui::Grid g;
    g.setModel(&lines);
    g.setFooter(0, ui::Grid::Summary::Sum);
    EXPECT_EQ(g.footerText(0), "1,234,559,008.49");
}

// Columns of figures hold the widest figure they are meant to,
// 9,999,999,999.99 for amounts and 9,999,999.9999 for quantities, whatever
// width the form gave them; the user can still narrow one, and a reload
// keeps that.
TEST_F(GridTest, FigureColumnsHoldTheWidestFigureTheyAreMeantTo)
{
    query->append();
    query->fieldByName("code").setAsString("F7");
    query->fieldByName("amount").setAsFloat(-9999999999.99);
    query->post();
    showGrid();
    QHeaderView* h = grid.view()->header();
    h->setStretchLastSection(false);
    grid.setColumnWidth(kAmount, 40);
    grid.setColumnWidth(kName, 40);
    EXPECT_EQ(h->sectionSize(kName), h->sectionSizeHint(kName)) << "a column of text keeps the form's width, or its caption's";

    QStandardItemModel units(1, 2);
    units.setItem(0, 0, new QStandardItem("Widget"));
    units.setItem(0, 1, new QStandardItem("-9,999,999.9999"));
    ui::Grid other;
    other.setModel(&units);
    other.setFigureColumn(1, "#,0.0000;-#,0.0000");
    other.setColumnWidth(1, 40);
    other.view()->header()->setStretchLastSection(false);
    other.resize(600, 200);
    other.show();

    const QFontMetrics fm(grid.view()->font());
    const struct {
        ui::Grid* grid;
        int row, column;
        const char* text;
    } cases[] = {{&grid, 5, kAmount, "-9,999,999,999.99"}, {&other, 0, 1, "-9,999,999.9999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QApplication::processEvents();
        const QAbstractItemModel* m = c.grid->view()->model();
        const QModelIndex i = m->index(c.row, c.column);
        ASSERT_EQ(m->data(i).toString(), c.text);
        // The cell's text margins are 4 on either side.
        EXPECT_GE(c.grid->view()->visualRect(i).width() - 8, fm.horizontalAdvance(c.text));
    }

    const int fitted = h->sectionSize(kAmount);
    h->resizeSection(kAmount, 50);
    query->refresh();
    QApplication::processEvents();
    EXPECT_LT(h->sectionSize(kAmount), fitted) << "the user's narrower column stays";
}

TEST_F(GridTest, IncrementalSearchMovesToTheFirstMatch)
{
    showGrid();
    grid.setCurrentRow(4);
    grid.view()->setCurrentIndex(grid.view()->model()->index(4, kName));
    QTest::keyClicks(grid.view(), "b");
    EXPECT_EQ(grid.currentRow(), 1) << "from the top, in the current column";
    EXPECT_EQ(query->fieldByName("code").asString(), "B2") << "the dataset follows";
    QTest::keyClicks(grid.view(), "e");
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.searchText(), "be");
    QTest::keyClicks(grid.view(), "x");
    EXPECT_EQ(grid.currentRow(), 2) << "a key that finds nothing is refused";
    EXPECT_EQ(grid.searchText(), "be");
    QTest::keyClick(grid.view(), Qt::Key_Backspace);
    EXPECT_EQ(grid.searchText(), "b");
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_TRUE(grid.searchText().isEmpty()) << "moving ends the search";
    EXPECT_EQ(grid.currentRow(), 2);

    grid.view()->setCurrentIndex(grid.view()->model()->index(0, kCode));
    QTest::keyClicks(grid.view(), "c4");
    EXPECT_EQ(grid.currentRow(), 3);

    // The grid follows the dataset's own moves too.
    query->first();
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST_F(GridTest, GroupingShowsAGroupRowWithItsSums)
{
    showGrid();
    grid.setFooter(kAmount, ui::Grid::Summary::Sum);
    grid.setGroupColumn(kArea);
    const QAbstractItemModel* m = grid.view()->model();
    ASSERT_EQ(m->rowCount(), 3);
    QStringList groups;
    for (int g = 0; g < 3; ++g) groups << m->data(m->index(g, 0)).toString();
    EXPECT_EQ(groups, QStringList({"Area: JB (1)", "Area: KL (2)", "Area: PG (2)"}));
    const QModelIndex kl = m->index(1, 0);
    EXPECT_EQ(m->data(m->index(1, kAmount)).toString(), "-0.20");
    ASSERT_EQ(m->rowCount(kl), 2);
    EXPECT_EQ(m->data(m->index(1, kName, kl)).toString(), "Berjaya Stationery");
    EXPECT_EQ(grid.footerText(kAmount), "1,334.55") << "the footer still sums every row";

    query->locate("code", "D5");
    EXPECT_EQ(grid.currentRow(), 4);
    grid.view()->setCurrentIndex(m->index(0, kCode, m->index(0, 0)));
    EXPECT_EQ(query->fieldByName("code").asString(), "C4");

    // A group opens and closes with a double click on it or a click on its mark.
    QTreeView* view = grid.view();
    const QRect klRow = view->visualRect(kl);
    ASSERT_TRUE(view->isExpanded(kl));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, klRow.center());
    EXPECT_FALSE(view->isExpanded(kl));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(klRow.left() + 3, klRow.center().y()));
    EXPECT_TRUE(view->isExpanded(kl));

    grid.setGroupColumn(-1);
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(grid.currentRow(), 3);
}

TEST_F(GridTest, RowStylesByName)
{
    showGrid();
    grid.setRowStyle([this](int row) {
        return grid.view()->model()->data(grid.view()->model()->index(row, kHide), Qt::CheckStateRole).toInt() == Qt::Checked
                   ? QStringLiteral("YellowOnBlack")
                   : QString();
    });
    EXPECT_EQ(grid.rowStyle(1, 1).background, QColor(Qt::yellow));
    EXPECT_EQ(grid.rowStyle(0, 0).background, QColor(0xD9, 0xEA, 0xF7)) << "even rows";
    EXPECT_EQ(grid.rowStyle(2, 1).background, QColor(Qt::white)) << "odd rows";
    ASSERT_NE(ui::gridStyle("cxStyleOddBold"), nullptr);
    EXPECT_TRUE(ui::gridStyle("cxStyleOddBold")->bold);
    EXPECT_EQ(ui::gridStyleNames().size(), 30);
    EXPECT_EQ(ui::gridStyle("NoSuchStyle"), nullptr);
}

// ---------------------------------------------------------------- browse form

class BrowseTest : public uitest::LinesFixture {
protected:
    void SetUp() override
    {
        LinesFixture::SetUp();
        ui::setAccessCheck([this](int code) {
            checked << code;
            return code != refused;
        });
        form.setDataSet(query.get(), {"code", "name"}, {"Code", "Name"});
        form.setWindowTitle("Manage Salesmen");
        using Op = ui::BrowseForm::Operation;
        for (auto [op, code] : {std::pair{Op::Add, 1000105}, {Op::Change, 1000110}, {Op::Display, 1000115}, {Op::Delete, 1000120}}) {
            form.setOperation(op, code, [this](int c) { ran << c; });
        }
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kNoLimit));
    }
    void TearDown() override
    {
        ui::setAccessCheck({});
        LinesFixture::TearDown();
    }

    ui::BrowseForm form;
    QList<int> checked;
    QList<int> ran;
    int refused = 0;
};

TEST_F(BrowseTest, OperationsCheckAccessBeforeTheyRun)
{
    using Op = ui::BrowseForm::Operation;
    EXPECT_TRUE(form.button(Op::Add)->isVisible());
    EXPECT_FALSE(form.button(Op::AddFrom)->isVisible()) << "not offered";
    EXPECT_FALSE(form.button(Op::Print)->isVisible());
    EXPECT_EQ(form.button(Op::Delete)->text(), "De&lete");

    form.button(Op::Change)->click();
    refused = 1000120;
    form.button(Op::Delete)->click();
    EXPECT_EQ(checked, QList<int>({1000110, 1000120}));
    EXPECT_EQ(ran, QList<int>({1000110})) << "a refused code runs nothing";
    EXPECT_FALSE(form.run(Op::Print));

    // Keys of the grid: Enter and a double click change, Delete deletes.
    refused = 0;
    ran.clear();
    form.grid()->view()->setFocus();
    QTest::keyClick(form.grid()->view(), Qt::Key_Return);
    QTest::keyClick(form.grid()->view(), Qt::Key_Delete);
    EXPECT_EQ(ran, QList<int>({1000110, 1000120}));
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(form.grid()->view(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BrowseTest, OnlyAddWorksWithoutARow)
{
    using Op = ui::BrowseForm::Operation;
    query->setFilter("code = 'none'");
    query->setFiltered(true);
    EXPECT_FALSE(form.hasCurrentRow());
    for (Op op : {Op::Change, Op::Display, Op::Delete}) EXPECT_FALSE(form.run(op));
    EXPECT_TRUE(form.run(Op::Add));
    EXPECT_EQ(checked, QList<int>({1000105})) << "no check for an operation without its row";
}

TEST_F(BrowseTest, RefreshMovesToTheSavedRowOrBack)
{
    query->locate("code", "B3");
    db::insertRow(database, "lines", db::FieldValues{{"code", "B4"}, {"name", "Baru Enterprise"}});
    const qint64 added = db::runSql(database, "select record from lines where code = 'B4'").value(0, "record").toLongLong();
    form.refreshTo(added);
    EXPECT_EQ(query->fieldByName("code").asString(), "B4");
    EXPECT_EQ(form.grid()->rowCount(), 6);
    EXPECT_EQ(form.grid()->currentRow(), 3);
    query->locate("code", "C4");
    form.refreshTo(0);
    EXPECT_EQ(query->fieldByName("code").asString(), "C4") << "nothing saved: back to the row that was current";
}

}  // namespace
