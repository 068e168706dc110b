/*
 * A list widget that shows a source model's rows flat, or under one group row per value of a
 * chosen column. GridGroupModel sits between the source and a QTreeView subclass and maps view
 * indexes to source rows and back; the delegate paints cells, the footer paints column summaries.
 * Callers give and get source row numbers, never view rows. Text columns give up width in
 * proportion when the viewport is too narrow, and figure columns keep the width of their widest
 * figure. When the source is a DatasetModel, the current row and the data set's record follow each
 * other, with flags that stop each move from echoing back.
 */
#include "platform/ui/widgets/grid.h"

#include "platform/db/datasetmodel.h"
#include "platform/db/decimal.h"
#include "platform/ui/widgets/figures.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Internal id of top-level indexes. When grouped, these are the group rows; their children carry
// their group's number as internal id instead, which can never reach this value.
constexpr quintptr kTop = std::numeric_limits<quintptr>::max();
// A role for which groupData answers true on group rows and nothing on data rows.
constexpr int kGroupRole = Qt::UserRole + 0x4701;
// A footer box's margins beside its text.
constexpr int kFooterMargins = 9;

// A cell's value as a number. A model may hand a figure as the text it
// shows ("1,234,560,000.00"), which, read as it is, would stop at the
// first comma.
double figureValue(const QVariant& value, bool* number)
{
    // Non-text values convert directly. Text is trimmed and its commas dropped, so
    // "1,234,560,000.00" becomes "1234560000.00" and reads as 1234560000; number comes back false
    // when the text still isn't a number.
    if (value.typeId() != QMetaType::QString) return value.toDouble(number);
    return value.toString().trimmed().remove(QLatin1Char(',')).toDouble(number);
}

// The visual index of a header's last shown section; -1 when none shows.
int lastVisibleIndex(const QHeaderView* h)
{
    // Walks visual positions from the right, mapping each to its logical section, because hiding
    // is set per logical section.
    for (int v = h->count() - 1; v >= 0; --v) {
        if (!h->isSectionHidden(h->logicalIndex(v))) return v;
    }
    return -1;
}

QFont gridFont(bool bold = false)
{
    // One face for cells, header, footer and group captions; bold is used for the header, group
    // captions and, when its style asks, the footer.
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    f.setBold(bold);
    return f;
}

bool lessThan(const QVariant& a, const QVariant& b)
{
    // A null sorts before anything that isn't null: lessThan(null, 5) is true and lessThan(5,
    // null) is false.
    if (a.isNull() != b.isNull()) return a.isNull();
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less) return true;
    if (o == QPartialOrdering::Greater || o == QPartialOrdering::Equivalent) return false;
    // Values QVariant can't order against each other fall back to comparing their text.
    return a.toString() < b.toString();
}

}  // namespace

// ---------------------------------------------------------------- group model

// The source rows as they are, or under a group row per value of one column.
class GridGroupModel : public QAbstractItemModel {
public:
    // value orders the groups, text is what the caption shows, and rows lists the source rows in
    // source order.
    struct Group {
        QVariant value;
        QString text;
        QList<int> rows;
    };

    // grid_ supplies the editable column, the footer sums shown on group rows and the cellEdited
    // signal.
    explicit GridGroupModel(Grid* grid) : QAbstractItemModel(grid), grid_(grid) {}

    void setSource(QAbstractItemModel* source)
    {
        beginResetModel();
        // Drops every connection from the old source to this model before the new one is wired.
        if (source_) disconnect(source_, nullptr, this, nullptr);
        source_ = source;
        if (source_) {
            // Resets, layout changes, removals and column changes all rebuild the grouping from
            // scratch.
            auto reset = [this] { rebuild(); };
            connect(source_, &QAbstractItemModel::modelReset, this, reset);
            connect(source_, &QAbstractItemModel::layoutChanged, this, reset);
            // Rows a list reads as the grid scrolls come in as inserted rows:
            // without groups they are passed on as such, so that the view
            // keeps its place and current row.
            connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) {
                        // Only ungrouped rows map one to one onto source rows. When grouped,
                        // nothing is begun here and rowsInserted rebuilds instead.
                        if (column_ < 0) beginInsertRows(QModelIndex(), first, last);
                    });
            connect(source_, &QAbstractItemModel::rowsInserted, this, [this] {
                if (column_ < 0) endInsertRows();
                else rebuild();
            });
            connect(source_, &QAbstractItemModel::rowsRemoved, this, reset);
            connect(source_, &QAbstractItemModel::columnsInserted, this, reset);
            connect(source_, &QAbstractItemModel::columnsRemoved, this, reset);
            // Sections match the source's one for one, so header changes pass straight through.
            connect(source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
            connect(source_, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                        if (column_ < 0) {
                            // Ungrouped view indexes share the source's row and column numbers.
                            emit dataChanged(index(a.row(), a.column()), index(b.row(), b.column()), roles);
                            return;
                        }
                        // Only a change of the grouping column moves rows between
                        // groups; any other change (a tick in a check-box column)
                        // keeps the groups, their expansion and the current row.
                        if (a.column() <= column_ && column_ <= b.column()) {
                            rebuild();
                            return;
                        }
                        // Each changed source row is sent as a change of its own view row; rows
                        // found in no group are skipped.
                        for (int r = a.row(); r <= b.row(); ++r) {
                            const QModelIndex first = indexOfSource(r, a.column());
                            if (!first.isValid()) continue;
                            emit dataChanged(first, indexOfSource(r, b.column()), roles);
                            // The group row's sums under the columns changed.
                            const int g = first.parent().row();
                            emit dataChanged(index(g, a.column()), index(g, b.column()));
                        }
                    });
        }
        // Grouping is rebuilt inside the reset, so the view never sees the new source with the old
        // groups.
        regroup();
        endResetModel();
    }

    void setGroupColumn(int column)
    {
        beginResetModel();
        // A column of -1 shows the rows flat; regroup turns any column the source doesn't have
        // into -1 as well.
        column_ = column;
        regroup();
        endResetModel();
    }
    int groupColumn() const { return column_; }
    const QList<Group>& groups() const { return groups_; }

    void rebuild()
    {
        beginResetModel();
        regroup();
        endResetModel();
    }

    int sourceRow(const QModelIndex& index) const
    {
        // Ungrouped, the view row is the source row. Grouped, a group row gives -1, and a child
        // gives the entry at its row in its group's list. value() turns an out-of-range group or
        // row into -1.
        if (!index.isValid()) return -1;
        if (column_ < 0) return index.row();
        if (index.internalId() == kTop) return -1;
        return groups_.value(static_cast<int>(index.internalId())).rows.value(index.row(), -1);
    }

    QModelIndex indexOfSource(int row, int column) const
    {
        if (row < 0) return QModelIndex();
        if (column_ < 0) return index(row, column);
        // A linear search through every group's rows, so each call costs up to the number of rows;
        // a row in no group gives an invalid index.
        for (int g = 0; g < groups_.size(); ++g) {
            const int at = groups_[g].rows.indexOf(row);
            if (at >= 0) return createIndex(at, column, static_cast<quintptr>(g));
        }
        return QModelIndex();
    }

    // Ungrouped top-level indexes also carry kTop, so the grouping test must come first: without
    // it, every flat row would count as a group row.
    bool isGroupRow(const QModelIndex& index) const { return column_ >= 0 && index.isValid() && index.internalId() == kTop; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (row < 0 || column < 0 || column >= columnCount()) return QModelIndex();
        // Top-level indexes get kTop; children exist only under a group row, and carry that
        // group's row number as their internal id.
        if (!parent.isValid()) return createIndex(row, column, kTop);
        if (column_ >= 0 && parent.internalId() == kTop) return createIndex(row, column, static_cast<quintptr>(parent.row()));
        return QModelIndex();
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid() || child.internalId() == kTop) return QModelIndex();
        // A child's parent is its group row, found from the child's internal id and placed in
        // column 0.
        return createIndex(static_cast<int>(child.internalId()), 0, kTop);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (!source_) return 0;
        if (!parent.isValid()) return column_ < 0 ? source_->rowCount() : static_cast<int>(groups_.size());
        // Only column 0 of a group row has children, as a tree view expects; any other parent has
        // none.
        if (column_ >= 0 && parent.internalId() == kTop && parent.column() == 0) return groups_.value(parent.row()).rows.size();
        return 0;
    }

    int columnCount(const QModelIndex& = QModelIndex()) const override { return source_ ? source_->columnCount() : 0; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!source_ || !index.isValid()) return QVariant();
        if (isGroupRow(index)) return groupData(index, role);
        const int row = sourceRow(index);
        if (row < 0) return QVariant();
        return source_->data(source_->index(row, index.column()), role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Group rows have no source row behind them, so nothing can be written to them.
        if (!source_ || isGroupRow(index)) return false;
        const int row = sourceRow(index);
        // Text goes only into the editable column; check boxes toggle where
        // the model lets them.
        if (row < 0 || (role == Qt::EditRole && index.column() != grid_->editable_)) return false;
        // The row handed on is the source row, not the view row, so cellEdited can be matched
        // against the source.
        if (!source_->setData(source_->index(row, index.column()), value, role)) return false;
        if (index.column() == grid_->editable_) emit grid_->cellEdited(row, index.column());
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!source_ || !index.isValid()) return Qt::NoItemFlags;
        // Group rows can be selected and made current, but never edited or checked.
        if (isGroupRow(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        Qt::ItemFlags f = source_->flags(source_->index(sourceRow(index), index.column()));
        // Editing is allowed in one column only, whatever the source's own flags say.
        if (index.column() != grid_->editable_) f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return source_ ? source_->headerData(section, orientation, role) : QVariant();
    }

private:
    QVariant groupData(const QModelIndex& index, int role) const
    {
        // The view may still ask for a row of the groups before a reset.
        if (index.row() < 0 || index.row() >= groups_.size()) return QVariant();
        const Group& g = groups_.at(index.row());
        if (role == kGroupRole) return true;
        if (role != Qt::DisplayRole) return QVariant();
        if (index.column() == 0) {
            const QString header = source_->headerData(column_, Qt::Horizontal).toString();
            // Column 0 holds the caption, e.g. "Status: Open (3)" for three rows whose Status
            // shows Open; a group whose text is empty shows "(blank)".
            return QStringLiteral("%1: %2 (%3)").arg(header, g.text.isEmpty() ? QStringLiteral("(blank)") : g.text).arg(g.rows.size());
        }
        // Other columns show the summary of just this group's rows, which is empty for a column
        // with no footer summary.
        return grid_->footerTextFor(index.column(), g.rows);
    }

    void regroup()
    {
        groups_.clear();
        if (!source_ || column_ < 0 || column_ >= source_->columnCount()) {
            // In this branch the column always ends up -1, so the model falls back to the flat
            // rows.
            column_ = column_ >= 0 && source_ && column_ < source_->columnCount() ? column_ : -1;
            return;
        }
        const int n = source_->rowCount();
        QList<Group> found;
        QHash<QString, int> byKey;
        for (int r = 0; r < n; ++r) {
            const QModelIndex i = source_->index(r, column_);
            // The edit value decides the group and orders the groups; the display text only labels
            // the caption.
            QVariant v = source_->data(i, Qt::EditRole);
            QString text = source_->data(i, Qt::DisplayRole).toString();
            const QVariant check = source_->data(i, Qt::CheckStateRole);
            // A check-box column groups by its tick instead, captioned True or False.
            if (check.isValid()) {
                text = check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
                v = check.toInt() == Qt::Checked;
            }
            // All null values share the empty key and so form one group. The "v:" prefix keeps a
            // non-null value whose text is empty, such as "", from joining them: "" gets the key
            // "v:", while null gets the key "".
            const QString key = v.isNull() ? QString() : QStringLiteral("v:") + v.toString();
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                // Groups are first created in the order their values first appear, and their rows
                // keep source order.
                it = byKey.insert(key, static_cast<int>(found.size()));
                found.append({v, text, {}});
            }
            found[*it].rows.append(r);
        }
        // Nulls sort first; groups that compare equal keep their order of first appearance because
        // the sort is stable.
        std::stable_sort(found.begin(), found.end(), [](const Group& a, const Group& b) { return lessThan(a.value, b.value); });
        groups_ = found;
    }

    Grid* grid_;
    QPointer<QAbstractItemModel> source_;
    int column_ = -1;
    QList<Group> groups_;
};

// ---------------------------------------------------------------- view

class GridView : public QTreeView {
public:
    explicit GridView(Grid* grid) : QTreeView(grid), grid_(grid) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter reports the current source row as activated, then is ignored, so it still travels
        // up to the parent widgets.
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = grid_->currentRow();
            if (row >= 0) emit grid_->rowActivated(row);
            event->ignore();
            return;
        }
        // Typing in the editable column edits the cell.
        const bool editing = grid_->editable_ >= 0 && currentIndex().column() == grid_->editable_;
        if (grid_->searchOn_ && !editing) {
            // Shift and keypad modifiers are allowed, so capitals and keypad digits still search.
            const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
            const QString text = event->text();
            // Backspace and Escape act on the search only while one is under way; otherwise they
            // get their usual handling.
            if (key == Qt::Key_Backspace && !grid_->search_.isEmpty()) {
                grid_->searchBack();
                return;
            }
            if (key == Qt::Key_Escape && !grid_->search_.isEmpty()) {
                grid_->clearSearch();
                return;
            }
            if (mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint()) {
                grid_->searchKey(text);
                return;
            }
        }
        if (key == Qt::Key_Escape) {
            // With no search to clear, Escape is left to the parent widgets instead of the view.
            event->ignore();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    // A group row opens and closes with a click on its mark or a double
    // click anywhere on it, as well as with the arrow keys.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The index is read before the base class acts on the press.
        const QModelIndex i = indexAt(event->position().toPoint());
        QTreeView::mousePressEvent(event);
        // A left click on a group row that lands within the indentation width from the row's left
        // edge toggles it.
        if (event->button() == Qt::LeftButton && grid_->group_->isGroupRow(i) &&
            event->position().toPoint().x() - visualRect(i).left() < indentation())
            setExpanded(i, !isExpanded(i));
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex group = indexAt(event->position().toPoint());
        // A double click on a group row toggles it and stops there, so it never counts as an
        // activation.
        if (event->button() == Qt::LeftButton && grid_->group_->isGroupRow(group)) {
            setExpanded(group, !isExpanded(group));
            return;
        }
        QTreeView::mouseDoubleClickEvent(event);
        // After the base class has handled the double click, a data row reports its source row as
        // activated.
        const QModelIndex i = indexAt(event->position().toPoint());
        const int row = grid_->sourceRowOf(i);
        if (row >= 0) emit grid_->rowActivated(row);
    }

    // The indentation of a group's rows in their own colour.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        // No branch lines are drawn; the indentation takes the row's own background, or the
        // selection colour when the row is selected.
        const int row = grid_->sourceRowOf(index);
        const bool selected = selectionModel()->isSelected(index);
        GridStyle look = grid_->rowStyle(row, index.row());
        if (selected) look = hasFocus() ? GridLook::selection() : GridLook::inactive();
        painter->fillRect(rect, look.background);
    }

    // A group row: the caption from the left edge across the columns up to
    // the first one with a sum, then the group's sums under their columns.
    void drawGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const GridStyle& look = GridLook::group();
        const QRect r = option.rect;
        // The group row counts as current only when the current index is itself a top-level index
        // on this row.
        const bool current = currentIndex().isValid() && currentIndex().row() == index.row() &&
                             !currentIndex().parent().isValid();
        painter->save();
        painter->fillRect(r, current ? GridLook::inactive().background : look.background);
        painter->setPen(QColor(0xC8, 0xC0, 0xA8));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // The expand mark.
        const int mark = indentation();
        QStyleOption branch;
        branch.rect = QRect(r.left(), r.top(), mark, r.height());
        branch.state = QStyle::State_Children | (isExpanded(index) ? QStyle::State_Open : QStyle::State_None);
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);
        painter->setFont(gridFont(true));
        painter->setPen(QColor(Qt::black));
        const QFontMetrics fm(painter->font());
        // The caption starts out spanning the row, and shrinks to end at the left of the first
        // shown column that has a sum.
        int captionEnd = r.right();
        QHeaderView* h = header();
        // Column 0 holds the caption, so sums start at column 1; hidden columns and empty sums are
        // skipped.
        for (int c = 1; c < h->count(); ++c) {
            const QString sum = model()->index(index.row(), c).data().toString();
            if (sum.isEmpty() || h->isSectionHidden(c)) continue;
            // The box comes from the header's current position and size, so each sum sits under
            // its column however far the view is scrolled.
            const QRect cell(h->sectionViewportPosition(c), r.top(), h->sectionSize(c), r.height());
            captionEnd = qMin(captionEnd, cell.left());
            // Only the part of the cell in view holds the sum, whole.
            QRect shown = cell.adjusted(4, 0, -4, 0);
            // Clipped to the viewport, so drawFigure shrinks a figure or shows marks rather than
            // letting the edge cut it.
            shown.setLeft(std::max(shown.left(), 0));
            shown.setRight(std::min(shown.right(), viewport()->width() - 1));
            if (shown.width() > 0) drawFigure(*painter, shown, Qt::AlignRight | Qt::AlignVCenter, sum);
        }
        // The caption starts 2 pixels past the mark and stops 4 pixels short of the first sum,
        // then is elided to fit.
        const QRect caption(r.left() + mark + 2, r.top(), captionEnd - r.left() - mark - 6, r.height());
        const QString text = model()->index(index.row(), 0).data().toString();
        painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, caption.width()));
        painter->restore();
    }

    // Typing is the grid's own search, not the view's.
    void keyboardSearch(const QString&) override {}

    // The viewport's size: the columns of text may give way, or take their
    // room back.
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class runs first, so the viewport already has its new width when the columns
        // are fitted.
        QTreeView::resizeEvent(event);
        grid_->fitColumnsToView();
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Group rows bypass the base class and its delegates entirely; drawGroupRow paints them
        // whole.
        if (grid_->group_->isGroupRow(index)) {
            drawGroupRow(painter, option, index);
            return;
        }
        QTreeView::drawRow(painter, option, index);
        // Grid lines between the rows.
        painter->save();
        painter->setPen(QColor(0xC8, 0xD4, 0xE3));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    Grid* grid_;
};

// ---------------------------------------------------------------- delegate

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(Grid* grid, GridGroupModel* model) : QStyledItemDelegate(grid), grid_(grid), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        // Fills opt.text and opt.state from the index, so the text below is the model's display
        // text.
        initStyleOption(&opt, index);
        const bool group = model_->isGroupRow(index);
        const bool selected = opt.state & QStyle::State_Selected;
        const bool focused = grid_->view_->hasFocus();
        GridStyle look;
        if (group) {
            look = GridLook::group();
            look.bold = true;
        } else {
            const int row = model_->sourceRow(index);
            // Stripes follow index.row(), the row within its parent, so when grouped the striping
            // starts over in each group.
            look = grid_->rowStyle(row, index.row());
        }
        // Selection replaces the background. The text colour is replaced only when the selection
        // style has one.
        if (selected && !group) {
            const GridStyle& sel = focused ? GridLook::selection() : GridLook::inactive();
            look.background = sel.background;
            if (sel.text.isValid()) look.text = sel.text;
        }
        const QRect r = opt.rect;
        painter->save();
        // Any row style without a background falls back to the odd-row colour.
        painter->fillRect(r, look.background.isValid() ? look.background : GridLook::oddRow().background);
        painter->setPen(QColor(0xC8, 0xD4, 0xE3));
        // The line on each cell's right edge draws the column lines.
        painter->drawLine(r.topRight(), r.bottomRight());

        const QVariant check = index.data(Qt::CheckStateRole);
        // A checkable cell with no text shows just a centred box and nothing else. A checkable
        // cell with text shows only the text.
        if (check.isValid() && index.data(Qt::DisplayRole).toString().isEmpty()) {
            QStyleOptionButton box;
            box.rect = checkRect(opt);
            box.state = QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
            painter->restore();
            return;
        }

        QFont f = gridFont(look.bold);
        painter->setFont(f);
        const QString text = opt.text;
        Qt::Alignment align = grid_->columnAlignment(index.column()) | Qt::AlignVCenter;
        // On group rows every column but the caption holds a sum, so it stands to the right.
        if (group && index.column() > 0) align = Qt::AlignRight | Qt::AlignVCenter;
        // A figure is drawn in the part of its cell that is in view (whole,
        // or shortened with "…" below): drawn in the whole cell, what the
        // grid's edge leaves of it would read as another figure.
        QRect shown = r;
        const int inView = grid_->view_->viewport()->width();
        // Only right-aligned and figure cells that cross the viewport's edge are clipped. Example:
        // a right-aligned figure whose cell starts 30 pixels left of the view is drawn in the
        // visible part, whole or elided, rather than losing its left digits.
        if ((r.left() < 0 || r.right() >= inView) && ((align & Qt::AlignRight) || grid_->isFigureColumn(index.column())))
            shown = r.intersected(QRect(0, r.top(), inView, r.height()));
        // 4 pixels of margin on each side.
        const QRect textRect = shown.adjusted(4, 0, -4, 0);
        // The part found by the incremental search.
        if (!group && !grid_->search_.isEmpty() && index.column() == grid_->searchColumn_ &&
            model_->sourceRow(index) == grid_->searchRow_ && text.startsWith(grid_->search_, Qt::CaseInsensitive)) {
            const QFontMetrics fm(f);
            const QString elided = fm.elidedText(text, Qt::ElideRight, textRect.width());
            // x0 is where the elided text starts under the cell's alignment. The highlight then
            // spans the matched prefix, measured in the cell's own text so its case can differ
            // from what was typed.
            const int x0 = (align & Qt::AlignRight) ? textRect.right() - fm.horizontalAdvance(elided) + 1
                          : (align & Qt::AlignHCenter) ? textRect.left() + (textRect.width() - fm.horizontalAdvance(elided)) / 2
                                                       : textRect.left();
            const int w = fm.horizontalAdvance(text.left(grid_->search_.size()));
            painter->fillRect(QRect(x0, r.top() + 1, w, r.height() - 2), GridLook::search().background);
        }
        painter->setPen(look.text.isValid() ? look.text : QColor(Qt::black));
        const QFontMetrics fm(f);
        painter->drawText(textRect, static_cast<int>(align), fm.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Rows are never shorter than the grid font's height plus 6, whatever the style suggests.
        s.setHeight(qMax(s.height(), QFontMetrics(gridFont()).height() + 6));
        return s;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // A check box toggles where it is drawn: in the middle of the cell.
        if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only a left-button release inside the drawn box toggles. checkRect is shared with
            // paint, so the hit area matches the picture.
            if (me->button() != Qt::LeftButton || !checkRect(option).contains(me->position().toPoint())) return false;
        } else if (event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) return false;
        } else {
            // Presses and double clicks on a checkable cell are swallowed, so they neither start
            // an edit nor toggle a second time; other events pass.
            return event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress;
        }
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The toggle goes through the model's setData with CheckStateRole, which GridGroupModel
        // passes to the source for data rows.
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Enter in a cell's editor commits the cell and goes no further: left
        // to travel up, it would press the window's default button too.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                // The value is committed before the editor closes; NoHint leaves the current cell
                // where it is.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QRect checkRect(const QStyleOptionViewItem& opt)
    {
        // A 13-pixel square centred in the cell, used both to paint the box and to hit-test
        // clicks.
        const int s = 13;
        return QRect(opt.rect.center().x() - s / 2, opt.rect.center().y() - s / 2, s, s);
    }

    Grid* grid_;
    GridGroupModel* model_;
};

// ---------------------------------------------------------------- footer

class GridFooter : public QWidget {
public:
    explicit GridFooter(Grid* grid) : QWidget(grid), grid_(grid)
    {
        setObjectName(QStringLiteral("gridFooter"));
        // Fixed to the bold grid font's height plus 8, leaving 2 pixels above and below the boxes
        // that cells() lays out.
        setFixedHeight(QFontMetrics(gridFont(true)).height() + 8);
    }

    struct Cell {
        int column;
        QRect box;     // the footer's box
        QString text;  // its whole text
        FigureFit fit;
    };

    // The footers as they are drawn: each under its column, grown to the
    // left over columns without a footer where its figure needs the room,
    // and only the part over the rows' view, where it can be seen.
    QVector<Cell> cells() const
    {
        QVector<Cell> out;
        QHeaderView* header = grid_->view_->header();
        // offset is the viewport's left edge in the footer's coordinates, so header positions,
        // which are viewport-relative, map onto the footer.
        const int offset = mapFrom(grid_, grid_->view_->viewport()->mapTo(grid_, QPoint(0, 0))).x();
        const int viewLeft = offset, viewRight = offset + grid_->view_->viewport()->width() - 1;
        const QFont font = gridFont(GridLook::footer().bold);
        const QFontMetricsF fm(font);
        // Whether a column has a footer comes only from its summary kind, not from whether its
        // text is empty.
        const auto hasFooter = [this](int c) { return grid_->summaries_.value(c, Grid::Summary::None) != Grid::Summary::None; };
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QString text = grid_->footerText(c);
            if (text.isEmpty() && !hasFooter(c)) continue;
            QRect box(offset + header->sectionViewportPosition(c), 2, header->sectionSize(c), height() - 4);
            // A column wholly outside the view gets no box at all.
            if (box.left() > viewRight || box.right() < viewLeft) continue;  // scrolled out of view
            box.setRight(std::min(box.right(), viewRight));
            // need is the text's width plus the 9 pixels textRect takes off the box.
            const int need = static_cast<int>(std::ceil(fm.horizontalAdvance(text))) + kTextMargins;
            if (need > box.width()) {
                int limit = box.left();
                // The constructor makes sections unmovable, so stepping down logical columns walks
                // left across the screen.
                for (int k = c - 1; k >= 0; --k) {
                    if (header->isSectionHidden(k)) continue;
                    // The box may grow over earlier columns without a footer, but never into one
                    // that has its own.
                    if (hasFooter(k)) break;
                    limit = offset + header->sectionViewportPosition(k);
                }
                // It grows only as far as the text needs. Example: a box from x 200 to 279 whose
                // text needs 120 asks to start at 160; with an earlier footer-less column starting
                // at 100 it starts at 160, but if that column had a footer it stays at 200 and
                // fitFigure shrinks the text or turns it into marks.
                box.setLeft(std::max(limit, box.right() + 1 - need));
            }
            box.setLeft(std::max(box.left(), viewLeft));
            // A box clipped to no more than its margins can't hold text, so it is dropped.
            if (box.width() <= kTextMargins) continue;
            out.append({c, box, text, fitFigure(text, font, textRect(box).width())});
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const GridStyle& look = GridLook::footer();
        p.fillRect(rect(), GridLook::background().background);
        for (const Cell& cell : cells()) {
            // Boxes are inset by a pixel on each side, so neighbouring footers stay apart.
            p.fillRect(cell.box.adjusted(1, 0, -1, 0), look.background);
            p.setPen(QColor(0x9C, 0x9C, 0x7A));
            p.drawRect(cell.box.adjusted(1, 0, -2, -1));
            p.setPen(look.text);
            p.setFont(cell.fit.font);
            // The fit's text and font are drawn: the figure, a smaller figure, or "#" marks.
            p.drawText(textRect(cell.box), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, cell.fit.text);
        }
    }

    // A figure drawn smaller or as marks shows whole as the tool tip.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip) return QWidget::event(e);
        auto* help = static_cast<QHelpEvent*>(e);
        for (const Cell& cell : cells()) {
            if (cell.box.contains(help->pos()) && cell.fit.shortened()) {
                // The tip covers the box it belongs to, so it goes when the pointer leaves that
                // box.
                QToolTip::showText(help->globalPos(), cell.text, this, cell.box);
                return true;
            }
        }
        // A tool-tip event anywhere else hides any shown tip and is taken as handled.
        QToolTip::hideText();
        e->ignore();
        return true;
    }

private:
    static constexpr int kTextMargins = kFooterMargins;
    // 4 pixels on the left and 5 on the right, the 9 kTextMargins counts on.
    static QRect textRect(const QRect& box) { return box.adjusted(4, 0, -5, 0); }

    Grid* grid_;
};

// ---------------------------------------------------------------- grid

Grid::Grid(QWidget* parent) : QWidget(parent)
{
    // The view shows the group model, never the source itself.
    group_ = new GridGroupModel(this);
    view_ = new GridView(this);
    view_->setModel(group_);
    view_->setItemDelegate(new GridDelegate(this, group_));
    // Branch decoration stays off until a group column is set.
    view_->setRootIsDecorated(false);
    view_->setIndentation(14);
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing can be edited until setEditableColumn names a column.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // GridView toggles group rows on double click itself; letting the base class do it too would
    // toggle them twice.
    view_->setExpandsOnDoubleClick(false);
    view_->setFont(gridFont());
    view_->header()->setFont(gridFont(true));
    view_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->header()->setStretchLastSection(true);
    // Kept unmovable: the footer and the column fitting read logical order as screen order.
    view_->header()->setSectionsMovable(false);
    const GridStyle& h = GridLook::header();
    view_->header()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; font-weight: bold;"
                                                  " padding: 3px 4px; border: none; border-right: 1px solid #5E5E00;"
                                                  " border-bottom: 1px solid #5E5E00; }")
                                       .arg(h.background.name(), h.text.name()));
    view_->setStyleSheet(QStringLiteral("QTreeView { background-color: %1; border: 1px solid #7F9DB9; }")
                             .arg(GridLook::background().background.name()));
    footer_ = new GridFooter(this);
    // The footer shows only once setFooter gives some column a summary.
    footer_->hide();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(view_);
    lay->addWidget(footer_);

    // Footer boxes follow the header's sections, so they are repainted on every resize and
    // horizontal scroll.
    connect(view_->header(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    // The width each column was given, by the form or the user: what a
    // column of text takes back when the grid has the room. The stretched
    // last column's width is the room left, not one it was given.
    connect(view_->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        const QHeaderView* header = view_->header();
        // Resizes made by the grid's own fitting (fitting_ set) are not recorded, so a width
        // squeezed to fit the view never becomes the column's wanted width.
        if (fitting_ || (header->stretchLastSection() && header->visualIndex(column) == lastVisibleIndex(header))) return;
        wanted_.insert(column, size);
    });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    // After any reset of the group model, columns are refitted and the current row resynced.
    connect(group_, &QAbstractItemModel::modelReset, this, &Grid::sourceChanged);
    // Changed data may change the sums, so the footer is repainted.
    connect(group_, &QAbstractItemModel::dataChanged, this, [this] { footer_->update(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentChanged(current); });
    // A list that holds only some of its rows reads the rows after the last
    // one held when the grid is scrolled to its bottom, and the rows before
    // the first one at its top. The grid asks, not the view: a tree view
    // fetches whenever it lays its rows out, which would read the whole list
    // in the background.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = view_->verticalScrollBar();
        if (!ds_ || !ds_->active()) return;
        // The fetch is posted to run after the scroll has been handled, rather than inside the
        // scroll bar's signal.
        if (value == bar->maximum() && ds_->canFetchMore()) QTimer::singleShot(0, this, [this] { fetchRows(true); });
        else if (value == bar->minimum() && ds_->canFetchBefore()) QTimer::singleShot(0, this, [this] { fetchRows(false); });
    });
}

void Grid::fetchRows(bool after)
{
    // Rows are fetched only while the grid is ungrouped and the DatasetModel's sortColumn() is
    // below 0.
    if (!ds_ || !ds_->active() || group_->groupColumn() >= 0) return;
    auto* dm = datasetModel();
    if (!dm || dm->sortColumn() >= 0) return;
    if (after) {
        ds_->fetchMore();
        return;
    }
    if (!ds_->canFetchBefore()) return;
    // Remembers the source row showing at the viewport's top-left before earlier rows push it
    // down.
    const int top = sourceRowOf(view_->indexAt(QPoint(1, 1)));
    const int added = ds_->fetchBefore();
    // The rows shown stay where they were on the screen.
    if (added > 0 && top >= 0) view_->scrollTo(viewIndexOf(top + added, 0), QAbstractItemView::PositionAtTop);
}

Grid::~Grid()
{
    // Removes the listener from the data set, which could otherwise still call into this grid
    // after it is gone.
    detachDataSet();
}

void Grid::setModel(QAbstractItemModel* model)
{
    // The old data set's listener goes before the model is swapped, so it can't move the new grid.
    detachDataSet();
    source_ = model;
    group_->setSource(model);
    if (auto* dm = qobject_cast<db::DatasetModel*>(model)) {
        attachDataSet(dm->dataSet());
        // A DatasetModel set after setEditableColumn still gets the editable column.
        if (editable_ >= 0) dm->setEditableColumn(editable_);
    }
    sourceChanged();
}

db::DatasetModel* Grid::setDataSet(db::DataSet* dataSet, const QStringList& fields, const QStringList& headers)
{
    auto* m = new db::DatasetModel(dataSet, this);
    if (!fields.isEmpty()) m->setColumns(fields, headers);
    setModel(m);
    // Only models this method creates are tracked in owned_; the one it replaces is deleted later,
    // once the view has moved to the new model.
    if (owned_) owned_->deleteLater();
    owned_ = m;
    return m;
}

void Grid::setEditableColumn(int column)
{
    editable_ = column;
    if (db::DatasetModel* dm = datasetModel()) dm->setEditableColumn(column);
    // With an editable column, any typed key, the edit key or a click on the selected cell opens
    // the editor; -1 turns editing off.
    view_->setEditTriggers(column >= 0 ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
}

db::DatasetModel* Grid::datasetModel() const
{
    return qobject_cast<db::DatasetModel*>(source_.data());
}

QTreeView* Grid::view() const
{
    return view_;
}

void Grid::setColumnWidth(int column, int width)
{
    view_->setColumnWidth(column, width);
    // The width asked for is then raised where needed to the caption's hint and to the widest
    // figure; always bypasses the fitted cache so the figure check runs again after this explicit
    // resize.
    fitColumnToCaption(column);
    fitColumnToFigures(column, true);
    fitColumnsToView();
}

void Grid::setFigureColumn(int column, const QString& picture)
{
    figurePictures_.insert(column, picture);
    fitColumnToFigures(column);
    fitColumnsToView();
}

void Grid::setTextGivesWay(bool on)
{
    // Turned off, the columns return to their wanted widths even if the view can't show them all.
    giveWay_ = on;
    if (on) {
        fitColumnsToView();
        return;
    }
    // Every column of text at its own width again.
    QHeaderView* h = view_->header();
    // The rollback clears fitting_ when the block ends, so these resizes aren't recorded as wanted
    // widths.
    const QScopedValueRollback<bool> fitting(fitting_, true);
    for (auto it = wanted_.cbegin(); it != wanted_.cend(); ++it) {
        if (it.key() < h->count() && !isFigureColumn(it.key())) h->resizeSection(it.key(), it.value());
    }
}

int Grid::wantedColumnWidth(int column) const
{
    const int size = view_->header()->sectionSize(column);
    // While text gives way, a text column's wanted width is what it was last given, falling back
    // to its current size; otherwise the current size.
    return giveWay_ && !isFigureColumn(column) ? wanted_.value(column, size) : size;
}

int Grid::leastTextWidth(int column) const
{
    // The header's hint covers the caption. A column with a summary also needs room for its footer
    // text and its margins.
    int least = view_->header()->sectionSizeHint(column);
    if (summaries_.value(column, Summary::None) != Summary::None) {
        const QFontMetrics fm(gridFont(GridLook::footer().bold));
        least = std::max(least, fm.horizontalAdvance(footerText(column)) + kFooterMargins);
    }
    return least;
}

void Grid::fitColumnsToView()
{
    // Runs only while text gives way, not from inside its own resizes (which raise sectionResized
    // again), and only once the view is shown.
    if (!giveWay_ || fitting_ || !view_->isVisible()) return;
    QHeaderView* h = view_->header();
    const int lastShown = lastVisibleIndex(h);
    const int last = lastShown < 0 ? -1 : h->logicalIndex(lastShown);
    struct Text {
        int column, wanted, least;
    };
    QVector<Text> texts;
    int fixed = 0, wanted = 0, slack = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c)) continue;
        if (c == last && h->stretchLastSection()) {
            // The stretched last column is as wide as the room left, which
            // has to hold its figures or its caption.
            fixed += std::max(figureColumnWidth(c), leastTextWidth(c));
        } else if (isFigureColumn(c)) {
            fixed += h->sectionSize(c);
        } else {
            const int w = wantedColumnWidth(c);
            // least never exceeds the wanted width, so a column wanted narrower than its caption
            // is never widened by this.
            const int least = std::min(w, leastTextWidth(c));
            texts.append({c, w, least});
            wanted += w;
            slack += w - least;
        }
    }
    // What the columns of text give up, each in proportion to what it can.
    const int give = std::clamp(fixed + wanted - view_->viewport()->width(), 0, slack);
    int left = give;
    const QScopedValueRollback<bool> fitting(fitting_, true);
    for (const Text& t : texts) {
        // Example: a viewport of 600 with 300 fixed, and text columns wanting 200 (least 100) and
        // 200 (least 150): slack is 150 and give is 100. The shares are 66 and 33, giving widths
        // of 134 and 167, with 1 pixel left over.
        const int share = slack > 0 ? static_cast<int>(static_cast<qint64>(give) * (t.wanted - t.least) / slack) : 0;
        left -= share;
        h->resizeSection(t.column, t.wanted - share);
    }
    // What rounding left over, from the first columns that can still give.
    for (const Text& t : texts) {
        if (left <= 0) break;
        const int more = std::min(left, h->sectionSize(t.column) - t.least);
        if (more > 0) h->resizeSection(t.column, h->sectionSize(t.column) - more);
        left -= std::max(more, 0);
    }
}

QString Grid::figurePicture(int column) const
{
    // A picture set by setFigureColumn comes first.
    const auto named = figurePictures_.constFind(column);
    if (named != figurePictures_.constEnd()) return named.value();
    auto* dm = datasetModel();
    if (!dm || !dm->dataSet()) return QString();
    const db::Field* f = dm->dataSet()->findField(dm->columnFields().value(column));
    // Only BCD and Float fields have pictures; any other column gets an empty one.
    if (!f || (f->dataType() != db::FieldType::BCD && f->dataType() != db::FieldType::Float)) return QString();
    if (pictureDecimals(f->displayFormat()) >= 0) return f->displayFormat();
    // A field whose display format shows no number falls back to amountPicture of its size when
    // BCD, and to no picture when Float.
    return f->dataType() == db::FieldType::BCD ? db::amountPicture(f->size()) : QString();
}

int Grid::figureColumnWidth(int column) const
{
    // The cell's margins and line, and the footer box's.
    const int cells = widestFigureWidth(QFontMetrics(gridFont()), figurePicture(column));
    // A column with no picture needs no width for figures.
    const int need = cells > 0 ? cells + 9 : 0;
    if (summaries_.value(column, Summary::None) != Summary::Sum) return need;
    const int footer = widestFigureWidth(QFontMetrics(gridFont(GridLook::footer().bold)), pictures_.value(column));
    // A Sum footer also needs room for its widest footer figure, in the footer's font, with its
    // own margins.
    return std::max(need, footer > 0 ? footer + 10 : 0);
}

void Grid::fitColumnToFigures(int column, bool always)
{
    QHeaderView* h = view_->header();
    if (column < 0 || column >= h->count() || h->isSectionHidden(column)) return;
    // The key is the cell picture and, for a Sum footer, the footer picture, e.g. "#,0.00|#,0.00".
    // Refitting is skipped while neither has changed.
    const QString fittedFor = figurePicture(column) + QLatin1Char('|') +
                              (summaries_.value(column, Summary::None) == Summary::Sum ? pictures_.value(column) : QString());
    if (!always && figuresFitted_.value(column) == fittedFor) return;
    figuresFitted_.insert(column, fittedFor);
    const int need = figureColumnWidth(column);
    // Columns are only widened here, never narrowed.
    if (h->sectionSize(column) < need) h->resizeSection(column, need);
}

void Grid::fitColumnToCaption(int column)
{
    QHeaderView* h = view_->header();
    // Hidden columns are skipped; showing them later fits them then.
    if (column < 0 || column >= h->count() || h->isSectionHidden(column)) return;
    const int need = h->sectionSizeHint(column);
    if (h->sectionSize(column) < need) h->resizeSection(column, need);
}

void Grid::setColumnHidden(int column, bool hidden)
{
    view_->setColumnHidden(column, hidden);
    // A column shown again is fitted to its figures, which was skipped while it was hidden.
    if (!hidden) fitColumnToFigures(column);
    fitColumnsToView();
    footer_->update();
}

void Grid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    alignments_.insert(column, alignment);
    view_->viewport()->update();
}

Qt::Alignment Grid::columnAlignment(int column) const
{
    const auto it = alignments_.constFind(column);
    if (it != alignments_.constEnd()) return it.value();
    // Numbers stand to the right unless the form says otherwise.
    if (auto* dm = datasetModel(); dm && dm->dataSet()) {
        if (db::Field* f = dm->dataSet()->findField(dm->columnFields().value(column))) {
            switch (f->dataType()) {
            case db::FieldType::Integer:
            case db::FieldType::SmallInt:
            case db::FieldType::LargeInt:
            case db::FieldType::Float:
            case db::FieldType::BCD:
                return Qt::AlignRight;
            default:
                break;
            }
        }
    }
    return Qt::AlignLeft;
}

int Grid::rowCount() const
{
    // Counts source rows; group rows are not included.
    return source_ ? source_->rowCount() : 0;
}

int Grid::sourceRowOf(const QModelIndex& index) const
{
    return group_->sourceRow(index);
}

QModelIndex Grid::viewIndexOf(int row, int column) const
{
    return group_->indexOfSource(row, column);
}

int Grid::currentRow() const
{
    return sourceRowOf(view_->currentIndex());
}

void Grid::setCurrentRow(int row)
{
    // Keeps the current column, or column 0 when there is none; a row the model can't show leaves
    // the current row as it is.
    const int column = qMax(0, view_->currentIndex().column());
    const QModelIndex i = viewIndexOf(row, column);
    if (!i.isValid()) return;
    view_->setCurrentIndex(i);
    view_->scrollTo(i);
}

void Grid::setRowStyle(RowStyle style)
{
    rowStyle_ = std::move(style);
    view_->viewport()->update();
}

GridStyle Grid::rowStyle(int row, int visualPosition) const
{
    // Stripes by position: 0, 2, 4… take the even-row look.
    GridStyle base = visualPosition % 2 == 0 ? GridLook::evenRow() : GridLook::oddRow();
    if (rowStyle_ && row >= 0) {
        // The callback's style replaces the background and text colour only where it sets them,
        // but its bold always replaces the stripe's.
        if (const GridStyle* s = gridStyle(rowStyle_(row))) {
            if (s->background.isValid()) base.background = s->background;
            if (s->text.isValid()) base.text = s->text;
            base.bold = s->bold;
        }
    }
    return base;
}

void Grid::setFooter(int column, Summary summary, const QString& picture)
{
    if (summary == Summary::None) {
        summaries_.remove(column);
    } else {
        summaries_.insert(column, summary);
    }
    // The picture is stored even when the summary is removed.
    pictures_.insert(column, picture);
    fitColumnToFigures(column);
    fitColumnsToView();
    // The footer shows while any column still has a summary.
    footer_->setVisible(!summaries_.isEmpty());
    footer_->update();
    // Group rows show the same summaries, so they are repainted.
    if (group_->groupColumn() >= 0) view_->viewport()->update();
}

void Grid::setCountFooter(int column, std::function<QString(int count)> Text)
{
    countTexts_.insert(column, std::move(Text));
    setFooter(column, Summary::Count);
}

QString Grid::countText(int column, int count) const
{
    const auto it = countTexts_.constFind(column);
    // With no text function, or an empty one, the count shows as a plain number.
    return it != countTexts_.constEnd() && *it ? (*it)(count) : QString::number(count);
}

bool Grid::footerVisible() const
{
    return !summaries_.isEmpty();
}

double Grid::columnSum(int column, const QList<int>& rows) const
{
    if (!source_) return 0;
    // An empty list means all source rows.
    QList<int> which = rows;
    if (rows.isEmpty()) {
        for (int r = 0; r < source_->rowCount(); ++r) which << r;
    }
    std::int64_t units = 0;
    double plain = 0;
    // While every value converts through db::amountUnits, the sum is kept as integer units, which
    // don't drift as doubles do. Once one value doesn't convert, the double sum, kept alongside
    // all along, is returned.
    bool exact = true;
    for (int r : which) {
        const QVariant v = source_->data(source_->index(r, column), Qt::EditRole);
        // Null cells and text that isn't a number are skipped, not counted as zero.
        if (v.isNull() || !v.isValid()) continue;
        bool number = false;
        const double d = figureValue(v, &number);
        if (!number) continue;
        plain += d;
        std::int64_t u = 0;
        if (exact && db::isUnitAmount(d) && db::amountUnits(d, &u)) {
            units += u;
        } else {
            exact = false;
        }
    }
    return exact ? db::unitsToDouble(units) : plain;
}

QString Grid::footerTextFor(int column, const QList<int>& rows) const
{
    const Summary s = summaries_.value(column, Summary::None);
    // A group with no rows shows nothing, so the all-rows case of columnSum is never reached from
    // here.
    if (s == Summary::None || !source_ || rows.isEmpty()) return QString();
    if (s == Summary::Count) return countText(column, static_cast<int>(rows.size()));
    return db::formatPicture(pictures_.value(column), columnSum(column, rows));
}

FigureFit Grid::footerFit(int column) const
{
    // The cells are laid out again on each call. A column whose footer isn't drawn gets a default
    // fit, which is not shortened.
    for (const GridFooter::Cell& cell : footer_->cells()) {
        if (cell.column == column) return cell.fit;
    }
    return {};
}

QString Grid::footerText(int column) const
{
    const Summary s = summaries_.value(column, Summary::None);
    if (s == Summary::None || !source_) return QString();
    // The grand total counts every source row and formats its sum even when there are no rows.
    if (s == Summary::Count) return countText(column, source_->rowCount());
    return db::formatPicture(pictures_.value(column), columnSum(column));
}

void Grid::setGroupColumn(int column)
{
    // The current source row is taken before the reset and set again after it, so regrouping keeps
    // the cursor on the same record.
    const int row = currentRow();
    group_->setGroupColumn(column);
    view_->setRootIsDecorated(column >= 0);
    // Every group starts expanded, so all rows stay in view.
    if (column >= 0) view_->expandAll();
    if (row >= 0) setCurrentRow(row);
}

int Grid::groupColumn() const
{
    return group_->groupColumn();
}

void Grid::expandAll()
{
    view_->expandAll();
}

void Grid::collapseAll()
{
    view_->collapseAll();
}

void Grid::setIncrementalSearch(bool on)
{
    searchOn_ = on;
    if (!on) clearSearch();
}

bool Grid::search(const QString& text, int column)
{
    if (!source_ || column < 0) return false;
    const int n = source_->rowCount();
    // In the order the rows are shown.
    QList<int> order;
    if (group_->groupColumn() < 0) {
        for (int r = 0; r < n; ++r) order << r;
    } else {
        // Grouped, rows are searched group by group in the order shown; collapsed groups are
        // searched too.
        for (const auto& g : group_->groups()) order << g.rows;
    }
    for (int r : order) {
        const QString cell = source_->data(source_->index(r, column), Qt::DisplayRole).toString();
        if (cell.startsWith(text, Qt::CaseInsensitive)) {
            // searching_ tells currentChanged that this move comes from the search, so the search
            // isn't cleared by it.
            searching_ = true;
            const QModelIndex i = viewIndexOf(r, column);
            view_->setCurrentIndex(i);
            view_->scrollTo(i);
            searching_ = false;
            // The search state is set only on a match; a miss leaves the last match and its
            // highlight as they were.
            search_ = text;
            searchColumn_ = column;
            searchRow_ = r;
            view_->viewport()->update();
            return true;
        }
    }
    return false;
}

bool Grid::searchKey(const QString& text)
{
    int column = view_->currentIndex().column();
    // With no current cell, the search runs in the first shown column.
    if (column < 0) {
        for (int c = 0; c < group_->columnCount(); ++c) {
            if (!view_->isColumnHidden(c)) {
                column = c;
                break;
            }
        }
    }
    // Changing column starts a new search rather than extending the old text.
    if (!search_.isEmpty() && column != searchColumn_) search_.clear();
    // Each key extends the text and searches again from the first row. If "ABC" finds nothing, the
    // search stays "AB" and the grid beeps.
    if (search(search_ + text, column)) return true;
    QApplication::beep();
    return false;
}

void Grid::searchBack()
{
    const QString shorter = search_.left(search_.size() - 1);
    if (shorter.isEmpty()) {
        clearSearch();
        return;
    }
    // The shorter text is searched from the top again, so the cursor can move back to an earlier
    // row.
    search(shorter, searchColumn_);
}

void Grid::clearSearch()
{
    search_.clear();
    searchRow_ = -1;
    view_->viewport()->update();
}

void Grid::sourceChanged()
{
    // Refits every column; the fitted cache skips columns whose pictures haven't changed.
    for (int c = 0; c < view_->header()->count(); ++c) {
        fitColumnToCaption(c);
        fitColumnToFigures(c);
    }
    fitColumnsToView();
    footer_->update();
    if (group_->groupColumn() >= 0) view_->expandAll();
    // The rows may have moved, so any search match is dropped.
    search_.clear();
    searchRow_ = -1;
    followDataSet();
}

void Grid::currentChanged(const QModelIndex& current)
{
    const int row = sourceRowOf(current);
    if (!searching_) {
        // Any move the search didn't make ends the search.
        search_.clear();
        searchRow_ = -1;
    }
    // fromDataSet_ stops a move that came from the data set being sent back to it.
    if (ds_ && row >= 0 && !fromDataSet_) {
        if (auto* dm = datasetModel()) {
            const int position = dm->positionOfRow(row);
            // fromGrid_ makes followDataSet ignore the data set's notice of this very move.
            fromGrid_ = true;
            // setRecNo is given the model's position plus 1; nothing is sent when the data set is
            // already there.
            if (position >= 0 && ds_->active() && ds_->position() != position) ds_->setRecNo(position + 1);
            fromGrid_ = false;
        }
    }
    // Sent on every move, with -1 for a group row.
    emit currentRowChanged(row);
}

void Grid::followDataSet()
{
    auto* dm = datasetModel();
    // Nothing to follow without a data set and a DatasetModel, or while the grid itself is moving
    // the record.
    if (!ds_ || !dm || !ds_->active() || fromGrid_) return;
    const int position = ds_->position();
    const int row = position < 0 ? -1 : dm->rowOfPosition(position);
    // A record with no row in the model, or the row already current, leaves the grid alone.
    if (row < 0 || row == currentRow()) return;
    fromDataSet_ = true;
    setCurrentRow(row);
    fromDataSet_ = false;
}

void Grid::attachDataSet(db::DataSet* ds)
{
    ds_ = ds;
    if (!ds_) return;
    // The listener id is kept so detachDataSet can remove it.
    listener_ = ds_->addListener([this](db::DataChange change, int) {
        if (change == db::DataChange::Destroyed) {
            // A destroyed data set is simply forgotten: there is nothing left to remove the
            // listener from.
            ds_ = nullptr;
            listener_ = 0;
            return;
        }
        if (change == db::DataChange::Scrolled) followDataSet();
    });
}

void Grid::detachDataSet()
{
    // Removed only while both are set, since after Destroyed both are already cleared.
    if (ds_ && listener_) ds_->removeListener(listener_);
    ds_ = nullptr;
    listener_ = 0;
}

}  // namespace ui
