#pragma once
// The figures of a window that do not show whole as a user sees them: a
// grid's figure cell shortened ("1,234,560,00…") or a footer drawn smaller
// or as marks, and a figure box (a document's totals) drawn so. Empty when
// every figure of the window shows whole.

#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

namespace testsupport {

inline QStringList figuresNotWhole(QWidget* Window)
{
    QStringList out;
    for (ui::Grid* grid : Window->findChildren<ui::Grid*>()) {
        if (!grid->isVisible()) continue;
        const QTreeView* view = grid->view();
        const QAbstractItemModel* m = view->model();
        const QFontMetrics fm(view->font());
        for (int c = 0; c < m->columnCount(); ++c) {
            if (view->isColumnHidden(c) || grid->figureColumnWidth(c) == 0) continue;
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex i = m->index(r, c);
                const QString text = m->data(i).toString();
                // The cell's text margins are 4 on either side.
                if (view->visualRect(i).width() - 8 < fm.horizontalAdvance(text)) out << caption + ": " + text;
            }
            if (grid->footerFit(c).shortened()) out << caption + " footer: " + grid->footerText(c);
        }
    }
    for (ui::NumberEdit* box : Window->findChildren<ui::NumberEdit*>()) {
        if (box->isVisible() && box->shownFigure().shortened()) out << box->objectName() + ": " + box->text();
    }
    return out;
}

}  // namespace testsupport
