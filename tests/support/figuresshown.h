#pragma once
// The figures of a window that do not show whole as a user sees them: a
// grid's figure cell shortened ("1,234,560,00…") or a footer drawn smaller
// or as marks, and a figure box (a document's totals) drawn so. Empty when
// every figure of the window shows whole.

#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSize>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

namespace testsupport {

// Runs Visit(grid, column, caption) on each shown column of figures of the
// window's shown grids.
template <typename Visit>
void forEachFigureColumn(QWidget* Window, Visit visit)
{
    for (ui::Grid* grid : Window->findChildren<ui::Grid*>()) {
        if (!grid->isVisible()) continue;
        const QTreeView* view = grid->view();
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (view->isColumnHidden(c) || grid->figureColumnWidth(c) == 0) continue;
            visit(grid, c, view->model()->headerData(c, Qt::Horizontal).toString());
        }
    }
}

inline QStringList figuresNotWhole(QWidget* Window)
{
    QStringList out;
    forEachFigureColumn(Window, [&](ui::Grid* grid, int c, const QString& caption) {
        const QTreeView* view = grid->view();
        const QAbstractItemModel* m = view->model();
        const QFontMetrics fm(view->font());
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const QString text = m->data(i).toString();
            // The cell's text margins are 4 on either side.
            if (view->visualRect(i).width() - 8 < fm.horizontalAdvance(text)) out << caption + ": " + text;
        }
        if (grid->footerFit(c).shortened()) out << caption + " footer: " + grid->footerText(c);
    });
    for (ui::NumberEdit* box : Window->findChildren<ui::NumberEdit*>()) {
        if (box->isVisible() && box->shownFigure().shortened()) out << box->objectName() + ": " + box->text();
    }
    return out;
}

// The columns of figures of a window's grids that the grid's edge cuts: not
// wholly in view, so that what shows of a figure before the user scrolls
// may read as another ("8" for 8.99). Empty when every one shows whole.
inline QStringList figureColumnsCut(QWidget* Window)
{
    QStringList out;
    forEachFigureColumn(Window, [&](ui::Grid* grid, int c, const QString& caption) {
        const QHeaderView* h = grid->view()->header();
        const int left = h->sectionViewportPosition(c);
        if (left < 0 || left + h->sectionSize(c) > grid->view()->viewport()->width()) out << caption;
    });
    return out;
}

// The room of a window maximized on a screen of 1366 x 768 under openbox,
// whose title bar takes 19 rows.
inline constexpr QSize kMaximizedAt1366{1366, 749};

// The columns of figures cut at their grid's edge in a shown window at its
// own size and maximized at 1366 x 768, each named with the size
// ("1366x749: Total"); the window is left maximized.
inline QStringList figureColumnsCutAtBothSizes(QWidget* Window)
{
    QStringList out;
    for (const QSize size : {Window->size(), kMaximizedAt1366}) {
        Window->resize(size);
        // The layouts and the grid's stretched last column follow in posted
        // events.
        QApplication::processEvents();
        QApplication::processEvents();
        for (const QString& column : figureColumnsCut(Window))
            out << QStringLiteral("%1x%2: %3").arg(Window->width()).arg(Window->height()).arg(column);
    }
    return out;
}

}  // namespace testsupport
