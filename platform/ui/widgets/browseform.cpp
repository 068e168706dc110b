/*
 * Builds the browse dialog from the shared grid-and-button layout, with one button per operation
 * that shows once the operation is offered. Buttons, Enter or double clicks on a row, and the
 * Delete key all go through run(). run() checks that a handler exists, then that a row is current,
 * then access, and only then calls a copy of the handler. refreshTo re-reads the dataset and finds
 * the row again by its "record" field.
 */
#include "platform/ui/widgets/browseform.h"

#include "platform/db/dataset.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include "platform/ui/widgets/gridbuttons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// One entry per Operation, with its label and object name.
constexpr OperationButton<BrowseForm::Operation> kButtons[] = {
    {BrowseForm::Operation::Add, "&Add", "cmdAdd"},
    {BrowseForm::Operation::AddFrom, "Add &From", "cmdAddfrom"},
    {BrowseForm::Operation::Change, "&Change", "cmdChange"},
    {BrowseForm::Operation::Display, "&Display", "cmdDisplay"},
    {BrowseForm::Operation::Print, "&Print", "cmdPrint"},
    {BrowseForm::Operation::List, "Li&st", "cmdList"},
    {BrowseForm::Operation::Delete, "De&lete", "cmdDelete"},
};

}  // namespace

BrowseForm::BrowseForm(QWidget* parent) : Dialog(parent)
{
    const GridWithButtons frame = LayOutGridWithButtons(this, 8);
    grid_ = frame.grid;
    gridColumn_ = frame.gridColumn;
    buttonColumn_ = frame.buttonColumn;
    QHBoxLayout* outer = frame.outer;
    AddOperationButtons(this, buttonColumn_, kButtons, buttons_, [this](Operation op) { run(op); });
    buttonColumn_->addStretch(1);
    close_ = MakeColumnButton(this, QStringLiteral("Close"), QStringLiteral("cmdCancel"));
    buttonColumn_->addWidget(close_);
    outer->addLayout(buttonColumn_);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Change runs from the grid only when it is offered and its button is enabled, so a form that
    // disables the button also blocks this path.
    connect(grid_, &Grid::rowActivated, this, [this] {
        if (offers(Operation::Change) && button(Operation::Change)->isEnabled()) run(Operation::Change);
    });
}

void BrowseForm::setDataSet(db::DataSet* dataSet, const QStringList& fields, const QStringList& headers)
{
    ds_ = dataSet;
    grid_->setDataSet(dataSet, fields, headers);
}

void BrowseForm::setOperation(Operation operation, int moduleCode, Handler handler)
{
    codes_.insert(operation, moduleCode);
    handlers_.insert(operation, std::move(handler));
    // A second call for the same operation replaces both the code and the handler.
    buttons_.value(operation)->show();
}

void BrowseForm::hideOperation(Operation operation)
{
    handlers_.remove(operation);
    codes_.remove(operation);
    buttons_.value(operation)->hide();
}

qint64 BrowseForm::currentRecord() const
{
    if (!ds_ || !ds_->active() || ds_->isEmpty()) return 0;
    db::Field* f = ds_->findField(QStringLiteral("record"));
    return f ? f->asLargeInt() : 0;
}

bool BrowseForm::hasCurrentRow() const
{
    // A form's own test overrides both defaults; without a dataset, any current grid row counts.
    if (rowTest_) return rowTest_();
    if (!ds_) return grid_->currentRow() >= 0;
    if (!ds_->active() || ds_->isEmpty()) return false;
    // A dataset without a "record" field counts any row as current; with one, the value must be
    // above 0.
    return !ds_->findField(QStringLiteral("record")) || currentRecord() > 0;
}

bool BrowseForm::run(Operation operation)
{
    const auto it = handlers_.constFind(operation);
    if (it == handlers_.constEnd()) return false;
    // A missing row stops the run before the access check, so no refusal message is shown for it.
    if (operation != Operation::Add && !rowFree_.contains(operation) && !hasCurrentRow()) return false;
    const int code = codes_.value(operation);
    const bool allowed = access_ ? access_(code) : checkAccess(code);
    if (!allowed) return false;
    // A copy: the handler may replace the operations.
    const Handler handler = it.value();
    handler(code);
    grid_->view()->setFocus();
    return true;
}

void BrowseForm::refreshTo(qint64 record)
{
    if (!ds_ || !ds_->active()) return;
    const qint64 was = currentRecord();
    // Controls stay disabled through the refresh and locate, so the grid repaints once, at
    // enableControls.
    ds_->disableControls();
    ds_->refresh();
    const QString key = QStringLiteral("record");
    const bool hasRecord = ds_->findField(key) != nullptr;
    // Example: refreshTo(0) with record 42 current skips the first locate and goes back to 42.
    // refreshTo(57) when 57 is gone also goes back to 42. Without a "record" field nothing is
    // located.
    if (hasRecord && !(record > 0 && ds_->locate(key, record)) && was > 0) ds_->locate(key, was);
    ds_->enableControls();
}

void BrowseForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        // The key follows the same offered-and-enabled rule as the button and is consumed even
        // when nothing runs.
        if (offers(Operation::Delete) && button(Operation::Delete)->isEnabled()) run(Operation::Delete);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the grid runs Change (Grid::rowActivated); elsewhere it
        // presses nothing by default.
        return;
    default:
        break;
    }
    // Other keys go to QDialog, which closes the form on Esc.
    QDialog::keyPressEvent(event);
}

}  // namespace ui
