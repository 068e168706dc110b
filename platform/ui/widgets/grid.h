#pragma once
// The grid of the forms: a read-only table over an item model (a
// db::DatasetModel over a table or query, normally) drawn in the grid look
// of gridstyles.h, with
// - check boxes for Boolean columns, centred;
// - footers under chosen columns: the sum (exact: amounts are added in
//   whole ten-thousandths, so 0.10 + 0.20 - 0.30 is 0; a figure the model
//   hands as the text it shows, "1,234.56", counts as its number) or the
//   count of the rows, through a picture; a figure too wide for its column
//   takes the room of the columns to its left that have no footer, else is
//   drawn smaller or as "#" marks (figures.h), never cut;
// - grouping by one column: a group row for each value (in value order),
//   showing the value, the count of its rows and the footer sums of its rows
//   under their columns, with the rows of the group beneath it;
// - incremental search: typing in the grid moves to the first row (from the
//   top) whose text in the current column begins with what was typed (case
//   ignored) and highlights the part found; a character that would find
//   nothing is refused; Backspace takes one back; Esc or moving away ends
//   the search;
// - row styles: a hook names the style of a row (gridStyle());
// - over a dataset model the grid follows the dataset's cursor and moves it
//   to the row the user selects, so that a form reads the current row.
// - no cell can be edited, except in the one column a form makes editable:
//   there a click on the current cell or typing starts an edit, which goes
//   to the model (over a dataset: the row is edited and posted) and is
//   reported by cellEdited().
// - columns of figures (a dataset's BCD and Float fields shown through a
//   number picture, the summed columns, the ones a form names) are never
//   narrower than the widest figure they are meant to hold (figures.h) when
//   they first show and when a form sets their width; the user can still
//   narrow them.
// - in a grid whose text gives way (the entry grids' lines), the columns of
//   text narrow, down to their captions, where the grid is too narrow for
//   every column, so that the columns of figures keep their width and show
//   without scrolling; they take their own width back as the grid widens.
// - a figure whose column is partly scrolled out of view is drawn in the
//   part that shows: whole where it fits there, else shortened with "…".
//   Cut at the grid's edge, what is left of it would read as another figure
//   ("8" for 8.99).

#include "platform/ui/widgets/figures.h"
#include "platform/ui/widgets/gridstyles.h"

#include <QPointer>
#include <QTreeView>
#include <QWidget>

#include <functional>

namespace db {
class DataSet;
class DatasetModel;
}  // namespace db

namespace ui {

class GridFooter;
class GridGroupModel;
class GridView;

class Grid : public QWidget {
    Q_OBJECT
public:
    enum class Summary { None, Sum, Count };
    // The style of a source row: a name of gridStyle(), empty for the row's
    // own (even or odd).
    using RowStyle = std::function<QString(int row)>;

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // A model of rows and columns (not owned).
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return source_; }
    // A dataset model made and owned by the grid; fields and their captions
    // as db::DatasetModel::setColumns takes them.
    db::DatasetModel* setDataSet(db::DataSet* dataSet, const QStringList& fields = {}, const QStringList& headers = {});
    db::DatasetModel* datasetModel() const;

    QTreeView* view() const;
    // A column's width; never narrower than its caption, so that no header
    // is cut (columns the form sets no width for are widened alike).
    void setColumnWidth(int column, int width);
    void setColumnHidden(int column, bool hidden);
    // A column of figures shown through Picture, in a model that does not
    // say so itself: sized as the dataset's number fields are.
    void setFigureColumn(int column, const QString& picture);
    // The width a column of figures needs for the widest figure it is meant
    // to hold (and its footer's); 0 for a column of other things.
    int figureColumnWidth(int column) const;
    // Whether the columns of text give way to the figures when the grid is
    // too narrow for all its columns (off by default: a list scrolls).
    void setTextGivesWay(bool on);
    bool textGivesWay() const { return giveWay_; }
    // The width a column asks for: its own, or, for a column of text that
    // gives way, the one the form or the user gave it, whatever room it has
    // given up for now.
    int wantedColumnWidth(int column) const;
    // Alignment of a column's cells (numbers go right, dates centre).
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // A column's alignment: the one set, else right for numbers, left for
    // the rest.
    Qt::Alignment columnAlignment(int column) const;

    // The one column whose cells can be edited; -1 (the default) for none.
    void setEditableColumn(int column);
    int editableColumn() const { return editable_; }

    // ---- rows
    int rowCount() const;
    // The current source row; -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    void setRowStyle(RowStyle style);
    // The style a source row is drawn with (its own even/odd one when the
    // hook names none).
    GridStyle rowStyle(int row, int visualPosition) const;

    // ---- footers
    void setFooter(int column, Summary summary, const QString& picture = QStringLiteral("#,0.00;-#,0.00"));
    // A count footer worded by Text from the number of rows ("3 items").
    void setCountFooter(int column, std::function<QString(int count)> Text);
    bool footerVisible() const;
    // The footer's text under a column; empty when it has none.
    QString footerText(int column) const;
    // How the footer under a column is drawn (in a smaller font or as marks
    // where its column and the free room to its left are too narrow).
    FigureFit footerFit(int column) const;
    // The footer text of a column over some source rows (a group's).
    QString footerTextFor(int column, const QList<int>& rows) const;
    // The exact sum of a column over rows (all rows when none given).
    double columnSum(int column, const QList<int>& rows = {}) const;

    // ---- grouping
    void setGroupColumn(int column);  // -1: no grouping
    int groupColumn() const;
    // Expands or collapses every group.
    void expandAll();
    void collapseAll();

    // ---- incremental search
    void setIncrementalSearch(bool on);
    bool incrementalSearch() const { return searchOn_; }
    const QString& searchText() const { return search_; }
    // Searches from the top in a column; true (and the row made current)
    // when a row matches.
    bool search(const QString& text, int column);
    void clearSearch();

signals:
    void currentRowChanged(int row);
    // Enter or a double click on a row.
    void rowActivated(int row);
    // A cell of the editable column took an edit.
    void cellEdited(int row, int column);

private:
    friend class GridView;
    friend class GridDelegate;
    friend class GridFooter;
    friend class GridGroupModel;
    void sourceChanged();
    void fitColumnToCaption(int column);
    // Narrows the columns of text, or gives them their width back, for the
    // room the grid has (when its text gives way).
    void fitColumnsToView();
    // The narrowest a column of text gives way to: its caption, and its
    // footer.
    int leastTextWidth(int column) const;
    bool isFigureColumn(int column) const { return figureColumnWidth(column) > 0; }
    // Widens a column of figures once for what it holds (again when that
    // changes, or when Always).
    void fitColumnToFigures(int column, bool always = false);
    QString figurePicture(int column) const;
    QString countText(int column, int count) const;
    void currentChanged(const QModelIndex& current);
    void followDataSet();
    int sourceRowOf(const QModelIndex& index) const;
    QModelIndex viewIndexOf(int row, int column) const;
    bool searchKey(const QString& text);
    void searchBack();
    void fetchRows(bool after);
    void attachDataSet(db::DataSet* ds);
    void detachDataSet();

    QPointer<QAbstractItemModel> source_;
    db::DatasetModel* owned_ = nullptr;
    GridGroupModel* group_ = nullptr;
    GridView* view_ = nullptr;
    GridFooter* footer_ = nullptr;
    RowStyle rowStyle_;
    QHash<int, Summary> summaries_;
    QHash<int, QString> pictures_;
    QHash<int, std::function<QString(int)>> countTexts_;
    QHash<int, Qt::Alignment> alignments_;
    QHash<int, QString> figurePictures_;  // the columns a form named
    QHash<int, QString> figuresFitted_;   // what each column was last widened for
    QHash<int, int> wanted_;              // the width each column was given
    bool giveWay_ = false;
    bool fitting_ = false;                // fitColumnsToView is sizing the columns
    int editable_ = -1;
    bool searchOn_ = true;
    QString search_;
    int searchColumn_ = -1;
    int searchRow_ = -1;
    bool searching_ = false;    // the search is moving the grid
    bool fromDataSet_ = false;  // the grid follows the dataset's cursor
    bool fromGrid_ = false;     // the dataset follows the grid
    db::DataSet* ds_ = nullptr;
    int listener_ = 0;
};

}  // namespace ui
