#pragma once
// The grid styles the forms refer to by name (a background, a text colour
// and boldness; each in Verdana 8 point) and the look every grid takes from
// them: header, even and odd rows, selection, footer, group rows, group-by
// box, incremental search and the empty area.

#include <QColor>
#include <QString>
#include <QStringList>

namespace ui {

struct GridStyle {
    QColor background;  // invalid: not set (the row's own)
    QColor text;        // invalid: not set
    bool bold = false;
};

// The style of this name (case-sensitive, as the forms spell it); nullptr
// for a name that is none.
const GridStyle* gridStyle(const QString& name);
QStringList gridStyleNames();

// What each part of a grid is drawn with.
struct GridLook {
    static const GridStyle& background();  // cxStyle1: the empty area
    static const GridStyle& evenRow();     // cxStyleEven
    static const GridStyle& oddRow();      // cxStyleOdd
    static const GridStyle& inactive();    // cxStyle10: selection without focus
    static const GridStyle& search();      // cxStyle11: the text found by typing
    static const GridStyle& selection();   // cxStyle14
    static const GridStyle& footer();      // cxStyle6
    static const GridStyle& group();       // cxStyle7: group rows
    static const GridStyle& groupByBox();  // cxStyle8
    static const GridStyle& header();      // cxStyleHeader
    static const GridStyle& indicator();   // cxStyle12
};

}  // namespace ui
