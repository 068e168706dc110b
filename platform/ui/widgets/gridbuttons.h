#pragma once
// A grid with a column of buttons beside it: the frame of the browse
// windows and of the line lists inside entry windows, built one way so the
// two look and behave alike.

#include <QString>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ui {

class Grid;

struct GridWithButtons {
    Grid* grid;
    QHBoxLayout* outer;
    QVBoxLayout* gridColumn;
    QVBoxLayout* buttonColumn;
};

// Lays out a grid named "grdGrid" on the left of an empty button column
// (its layout set on owner, with the given margins). The caller adds its
// buttons, then the column's stretch and the column itself to outer.
GridWithButtons LayOutGridWithButtons(QWidget* owner, int margin);

// A button of such a column: never the default button (Enter belongs to the
// grid), and as wide as its neighbours.
QPushButton* MakeColumnButton(QWidget* owner, const QString& text, const QString& name);

}  // namespace ui
