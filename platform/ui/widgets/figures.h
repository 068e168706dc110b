#pragma once
// Figures (amounts, quantities, counts) in the room a window gives them.
//
// A figure cut at an edge reads as another figure: 1,234,560,042.66 cut on
// its left reads 34,560,042.66. So a figure that does not fit its room is
// never cut: it is drawn in a smaller font, down to half its own size, and
// where even that is too wide it shows as "#" marks, as the printed reports
// do; the widget then offers the whole figure as its tool tip.
//
// Room: the columns and boxes of figures are sized for the widest figure
// they are meant to hold, with its sign: 9,999,999.9999 for quantities and
// unit amounts (more than two decimals) and 9,999,999,999.99 for amounts
// (two decimals or fewer), more than an entry's 999,999,999.99 since a line
// of a million units at over a thousand each already comes to more than
// 1,000,000,000.00; a total has room for the largest amount the program
// stores, 999,999,999,999.99.

#include <QFont>
#include <QString>
#include <Qt>

class QFontMetrics;
class QPainter;
class QRect;
class QTableView;

namespace ui {

// The largest amount the program stores: the room of a total.
constexpr double WidestTotal = 999999999999.99;

// The widest figure an entry of `decimals` decimals is meant to hold.
double widestEntry(int decimals);

// The decimals a number picture shows ("#,0.00;-#,0.00": 2, "#,0": 0); -1
// for a picture that shows no number (empty, a date's, text alone).
int pictureDecimals(const QString& picture);

// The width, in a font, of the widest text of Picture for figures up to
// Widest of either sign (a sign or brackets take room too); Widest 0 takes
// widestEntry() of the picture's decimals. 0 for a picture that shows no
// number.
int widestFigureWidth(const QFontMetrics& metrics, const QString& picture, double widest = 0);

// Widens a column of figures of a plain table (a QTableWidget) to the
// widest figure of Picture in the table's font, with the cell's margins,
// and keeps the table's texts on one line: a figure wrapped at a comma reads
// as two. The user can still narrow the column.
void fitFigureColumn(QTableView* table, int column, const QString& picture);

// How a figure is shown in a room `width` pixels wide.
struct FigureFit {
    QString text;      // what is drawn: the figure, or "#" marks
    QFont font;        // the font it is drawn in
    bool marks = false;
    bool smaller = false;  // drawn in a smaller font than its own
    // Anything but the figure in its own font: the whole figure then needs
    // a tool tip.
    bool shortened() const { return marks || smaller; }
};
FigureFit fitFigure(const QString& text, const QFont& font, int width);

// Draws a figure in Rect, aligned as asked, in the painter's font or as
// much smaller as it must be (or as marks); returns how it was drawn.
FigureFit drawFigure(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text);

}  // namespace ui
