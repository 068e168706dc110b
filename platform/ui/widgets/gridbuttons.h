#pragma once
// A grid with a column of buttons beside it: the frame of the browse
// windows and of the line lists inside entry windows, built one way so the
// two look and behave alike.

#include <QHash>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

class QHBoxLayout;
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

// One button of an operation: its caption and object name.
template <typename Operation>
struct OperationButton {
    Operation operation;
    const char* text;
    const char* name;
};

// The operations' buttons, hidden until the owner offers them, added to the
// column in the order given; a click runs the operation.
template <typename Operation, std::size_t N, typename Run>
void AddOperationButtons(QWidget* owner, QVBoxLayout* column, const OperationButton<Operation> (&buttons)[N],
                         QHash<Operation, QPushButton*>& made, Run run)
{
    for (const auto& b : buttons) {
        QPushButton* button = MakeColumnButton(owner, QString::fromLatin1(b.text), QString::fromLatin1(b.name));
        button->hide();
        column->addWidget(button);
        made.insert(b.operation, button);
        const Operation op = b.operation;
        QObject::connect(button, &QPushButton::clicked, owner, [run, op] { run(op); });
    }
}

}  // namespace ui
