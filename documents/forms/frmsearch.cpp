/*
 * Runs a transaction search by reference number inside one dialog. Enter in the reference box
 * calls search(), which reopens the dialog's own query with the text turned into a pattern for the
 * Tag's kind, binds the grid to that query the first time, and shows or hides the not-found label.
 * Enter on the grid, a row activation or the Select button calls select(), which copies the batch
 * ID and record of the query's current row into choice_ and accepts the dialog. The not-found
 * label also acts as state: while it shows, select() refuses.
 */
#include "documents/forms/frmsearch.h"

#include "core/qrydefs.h"
#include "documents/documentoperations.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/grid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmSearch::TfrmSearch(int Tag, QWidget* parent) : ui::Dialog(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search For Transaction"));
    results_.setDatabaseName(QueryModuleDatabase);
    // Column formats are applied again each time the query reports a reset while open, so each new
    // result set of search() gets them, not just the first one.
    results_.addListener([this](db::DataChange change, int) {
        if (change == db::DataChange::Reset && results_.active()) ApplyColumnFormats(results_);
    });

    auto* label = new QLabel(QStringLiteral("&Reference:"), this);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setMaxLength(20);
    label->setBuddy(edtSearch);
    lblNotFound = new QLabel(QStringLiteral("* Not Found *"), this);
    lblNotFound->setObjectName(QStringLiteral("lblNotFound"));
    lblNotFound->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblNotFound->hide();
    grdGrid = new ui::Grid(this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    cmdOK = new QPushButton(QStringLiteral("&Search"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    cmdOK->hide();
    cmdSelect = new QPushButton(QStringLiteral("Se&lect"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(edtSearch, 1);
    top->addWidget(lblNotFound);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(grdGrid, 1);
    outer->addLayout(buttons);

    connect(cmdSelect, &QPushButton::clicked, this, &TfrmSearch::select);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdGrid, &ui::Grid::rowActivated, this, [this] { select(); });
    // Enter is caught by this dialog's event filter on both widgets, so the same key searches in
    // the box and selects in the grid.
    edtSearch->installEventFilter(this);
    grdGrid->view()->installEventFilter(this);
    resize(480, 360);
    edtSearch->setFocus();
}

void TfrmSearch::search()
{
    const QString text = edtSearch->text();
    // With empty text nothing runs, and the previous results, label and Select button stay as they
    // were.
    if (text.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog is disabled and the wait cursor is set while the query opens; each of the two
    // exits below undoes both.
    setEnabled(false);
    db::Query& q = results_;
    // The query is reused for every search, so it is closed before its SQL text and parameter
    // change.
    q.close();
    q.setSqlText(TransactionSearchSql(tag_));
    q.paramByName(QStringLiteral("cSearch")).setAsString(TransactionSearchPattern(text));
    try {
        q.open();
    } catch (const db::Error& e) {
        setEnabled(true);
        QApplication::restoreOverrideCursor();
        ui::showError(e.message());
        return;
    }
    // The grid is bound only once; later searches reopen the same query, which the grid already
    // shows.
    if (grdGrid->datasetModel() == nullptr) {
        grdGrid->setDataSet(&q, {QStringLiteral("invno"), QStringLiteral("date"), QStringLiteral("batchid")},
                            {QStringLiteral("Tran. No."), QStringLiteral("Date"), QStringLiteral("Batch ID")});
        grdGrid->setColumnWidth(0, 150);
        grdGrid->setColumnWidth(1, 100);
    }
    const bool found = !q.isEmpty();
    lblNotFound->setVisible(!found);
    cmdSelect->setEnabled(found);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (found) {
        // Moving to the first match makes it the current row, so Enter on the newly focused grid
        // selects it at once.
        q.first();
        grdGrid->setFocus();
    } else {
        edtSearch->setFocus();
    }
}

void TfrmSearch::select()
{
    db::Query& q = results_;
    // Refuses when the last search found nothing, failed to open, returned no rows, or the current
    // row has no positive record; choice_ then keeps its previous values and focus goes back to
    // the box.
    if (!lblNotFound->isHidden() || !q.active() || q.isEmpty() || q.fieldByName(QStringLiteral("record")).asInteger() <= 0) {
        edtSearch->setFocus();
        return;
    }
    // Both values come from the query's current row, which moves with the grid's selection.
    choice_.batchid = q.fieldByName(QStringLiteral("batchid")).asString();
    choice_.record = static_cast<int>(q.fieldByName(QStringLiteral("record")).asInteger());
    accept();
}

bool TfrmSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == edtSearch && enter) {
            search();
            return true;
        }
        if (watched == grdGrid->view() && enter) {
            select();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
