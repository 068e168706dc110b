/*
 * Builds the common frame of a grid with a button column. LayOutGridWithButtons installs the outer
 * layout on owner with the grid in it and leaves the button column unattached for the caller.
 * MakeColumnButton makes that column's buttons.
 */
#include "platform/ui/widgets/gridbuttons.h"

#include "platform/ui/widgets/grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

GridWithButtons LayOutGridWithButtons(QWidget* owner, int margin)
{
    GridWithButtons g{};
    g.grid = new Grid(owner);
    g.grid->setObjectName(QStringLiteral("grdGrid"));
    g.outer = new QHBoxLayout(owner);
    g.outer->setContentsMargins(margin, margin, margin, margin);
    g.outer->setSpacing(8);
    g.gridColumn = new QVBoxLayout;
    g.gridColumn->addWidget(g.grid, 1);
    g.outer->addLayout(g.gridColumn, 1);
    // Left out of outer so the caller can fill it before adding it.
    g.buttonColumn = new QVBoxLayout;
    g.buttonColumn->setSpacing(4);
    return g;
}

QPushButton* MakeColumnButton(QWidget* owner, const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumWidth(92);
    return button;
}

}  // namespace ui
