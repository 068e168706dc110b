#pragma once
// The columns of a report sent to a sheet. Template::columnStops() gives
// every distinct left edge of a text on the column grid, the left margin
// first; a text falls in the column of the last stop at or left of its own
// edge, on the same grid, so a text whose position a sum of millimetres
// left a hair off (29.549999 for 29.55) still meets its own stop.

#include "platform/report/template.h"

#include <QVector>

namespace report {

// Whether `e` continues a heading laid out in pieces after `l` (texts of
// one band on one line, half a millimetre apart or less, neither a figure):
// the pieces share one cell and make no column of their own.
bool continuesPiece(const Element& l, const Element& e);
// A left edge (mm from the left margin) on the grid columns are told apart
// by, a tenth of a millimetre.
double columnGridPosition(double x);
// The column (from 0) among `stops` of a text whose left edge is `x` mm
// from the left margin.
int columnAt(const QVector<double>& stops, double x);

}  // namespace report
