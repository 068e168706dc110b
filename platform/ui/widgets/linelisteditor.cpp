/*
 * Lays out a grid beside a column of operation buttons, and sends button callbacks, double clicks
 * and the Enter, Insert and Delete keys in the grid through run(). setOperation stores a module
 * code and a handler per operation in two hashes and shows that button; hideOperation removes both
 * and hides it. Lines are counted and located through the data set when one was given with
 * setDataSet, otherwise through the grid; setModel clears the data set so that the grid alone
 * answers. run() checks the line, the limit and access before the handler, then reports a change
 * it observed.
 */
#include "platform/ui/widgets/linelisteditor.h"

#include "platform/db/dataset.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include "platform/ui/widgets/gridbuttons.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ui {

namespace {

// Each operation's button caption, with the ampersand marking its mnemonic letter, and the
// button's object name.
constexpr OperationButton<LineListEditor::Operation> kButtons[] = {
    {LineListEditor::Operation::Add, "&Add", "cmdAdd"},
    {LineListEditor::Operation::Change, "&Change", "cmdChange"},
    {LineListEditor::Operation::Display, "&Display", "cmdDisplay"},
    {LineListEditor::Operation::Delete, "De&lete", "cmdDelete"},
};

}  // namespace

LineListEditor::LineListEditor(QWidget* parent) : QWidget(parent)
{
    const GridWithButtons frame = LayOutGridWithButtons(this, 0);
    grid_ = frame.grid;
    // The lines' figures show whole without scrolling: their descriptions
    // and codes narrow first.
    grid_->setTextGivesWay(true);
    gridColumn_ = frame.gridColumn;
    buttonColumn_ = frame.buttonColumn;
    QHBoxLayout* outer = frame.outer;
    AddOperationButtons(this, buttonColumn_, kButtons, buttons_, [this](Operation op) { run(op); });
    buttonColumn_->addStretch(1);
    outer->addLayout(buttonColumn_);
    // A double click on a line (Enter is taken in eventFilter).
    connect(grid_, &Grid::rowActivated, this, [this] { activated(); });
    grid_->view()->installEventFilter(this);
}

LineListEditor* LineListEditor::fillWindow(QDialog* window, QPushButton*& close)
{
    auto* outer = new QHBoxLayout(window);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* lines = new LineListEditor(window);
    outer->addWidget(lines);
    close = MakeColumnButton(window, QStringLiteral("Close"), QStringLiteral("cmdCancel"));
    lines->buttonColumn()->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::reject);
    return lines;
}

void LineListEditor::setDataSet(db::DataSet* lines, const QStringList& fields, const QStringList& headers)
{
    ds_ = lines;
    grid_->setDataSet(lines, fields, headers);
}

void LineListEditor::setModel(QAbstractItemModel* lines)
{
    ds_ = nullptr;
    grid_->setModel(lines);
}

// A second call for the same operation replaces its code and handler. While read-only, only
// Display becomes visible.
void LineListEditor::setOperation(Operation operation, int moduleCode, Handler handler)
{
    codes_.insert(operation, moduleCode);
    handlers_.insert(operation, std::move(handler));
    buttons_.value(operation)->setVisible(!readOnly_ || operation == Operation::Display);
}

void LineListEditor::hideOperation(Operation operation)
{
    handlers_.remove(operation);
    codes_.remove(operation);
    buttons_.value(operation)->hide();
}

// A button shows only when its operation is offered and, while read-only, only when it is Display.
// For example, read-only with Add and Display offered shows Display alone.
void LineListEditor::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.value()->setVisible(offers(it.key()) && (!readOnly || it.key() == Operation::Display));
}

void LineListEditor::setMaxLines(int count, const QString& message)
{
    maxLines_ = count;
    maxLinesMessage_ = message;
}

int LineListEditor::lineCount() const
{
    // An inactive data set counts as holding no lines.
    if (ds_) return ds_->active() ? ds_->recordCount() : 0;
    return grid_->rowCount();
}

int LineListEditor::currentLine() const
{
    if (ds_) return ds_->active() && !ds_->isEmpty() ? ds_->recNo() - 1 : -1;
    const int row = grid_->currentRow();
    // A grid row at or past the line count counts as no line.
    return row < lineCount() ? row : -1;
}

void LineListEditor::setCurrentLine(int line)
{
    if (ds_) {
        // On the data set path, a line out of range is ignored.
        if (ds_->active() && line >= 0 && line < ds_->recordCount()) ds_->setRecNo(line + 1);
        return;
    }
    grid_->setCurrentRow(line);
}

bool LineListEditor::hasCurrentLine() const
{
    // The owner's test replaces the default test entirely.
    if (rowTest_) return rowTest_();
    return currentLine() >= 0;
}

bool LineListEditor::run(Operation operation)
{
    const auto it = handlers_.constFind(operation);
    if (it == handlers_.constEnd()) return false;
    if (readOnly_ && operation != Operation::Display) return false;
    if (operation != Operation::Add && !hasCurrentLine()) return false;
    // With a limit of 10 and 10 lines, Add warns and stops. The limit is checked before access,
    // and it is the only refusal here that shows a message.
    if (operation == Operation::Add && maxLines_ > 0 && lineCount() >= maxLines_) {
        showWarning(maxLinesMessage_);
        return false;
    }
    const int code = codes_.value(operation);
    const bool allowed = access_ ? access_(code) : checkAccess(code);
    if (!allowed) return false;
    // A line form of the level below that saves reports it through the kit.
    bool saved = false;
    // The lambda holds saved by reference. It must be disconnected before this function returns,
    // or a later save would write to a dead local.
    const auto listening = connect(&formChanges(), &FormChanges::changed, this, [this, &saved](FormLevel at) {
        if (at == level_) saved = true;
    });
    const int before = lineCount();
    // A copy: the handler may replace the operations.
    const Handler handler = it.value();
    handler(code);
    disconnect(listening);
    // For example, with 3 lines before and 2 after a Delete, the counts differ. A Change that
    // saves a line keeps the count, but saved is then true.
    if (saved || lineCount() != before) {
        changedFlag(level_) = true;
        emit linesChanged();
    }
    // Puts the keyboard back on the grid, so that Enter, Insert and Delete keep working after the
    // handler's form closes.
    grid_->view()->setFocus();
    return true;
}

void LineListEditor::activated()
{
    // Change is preferred when it is offered and the editor is not read-only; otherwise Display
    // runs. Nothing runs when that operation is not offered or its button is disabled.
    const Operation op = offers(Operation::Change) && !readOnly_ ? Operation::Change : Operation::Display;
    if (offers(op) && buttons_.value(op)->isEnabled()) run(op);
}

bool LineListEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter is the editor's own: it reaches no button of the window.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            activated();
            return true;
        }
        if (key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Insert) {
                if (offers(Operation::Add) && buttons_.value(Operation::Add)->isEnabled()) run(Operation::Add);
                // The key is consumed even when Add is not offered, so the grid never receives it.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                if (offers(Operation::Delete) && buttons_.value(Operation::Delete)->isEnabled()) run(Operation::Delete);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
