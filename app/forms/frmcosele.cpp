/*
 * Browses the company names in dtaQry3's qryCosele. Add and Change open TfrmCoseled with the add
 * or change code as its Tag. When it returns, the grid moves to any record the window left in
 * SavedRecNo. Delete passes the current row's record and name to DeleteCompanyName. After each of
 * these, UpdateButtons sets the buttons from the record count. On closing, any edit left open on
 * the shared query is cancelled.
 */
#include "app/forms/frmcosele.h"

#include "app/companies.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

namespace {

// names() gives null when dtaQry3 does not exist, and every caller checks for that.
db::Query* names()
{
    return dtaQry3 ? &dtaQry3->qryCosele : nullptr;
}

}  // namespace

TfrmCosele::TfrmCosele(QWidget* Parent) : ui::BrowseForm(Parent)
{
    setObjectName(QStringLiteral("frmCosele"));
    setWindowTitle(QStringLiteral("Manage Company Names"));
    resize(520, 400);
    // Add and Change are not checked (their codes are the name form's
    // Tags); Delete runs its own check after its refusals.
    setAccessCheck([](int) { return true; });
    setOperation(Operation::Add, CompanyNameAddCode, [this](int) { cmdAddClick(false); });
    setOperation(Operation::Change, CompanyNameChangeCode, [this](int) { cmdAddClick(true); });
    setOperation(Operation::Delete, CompanyNameDeleteCode, [this](int) { cmdDeleteClick(); });
    grid()->setObjectName(QStringLiteral("grdGrid"));
    grid()->setIncrementalSearch(true);
    grid()->view()->installEventFilter(this);
    // Without the query the grid gets no data set, and UpdateButtons counts 0 names.
    if (names()) setDataSet(names(), {QStringLiteral("coname")}, {QStringLiteral("Company Name")});
}

void TfrmCosele::showEvent(QShowEvent* Event)
{
    ui::BrowseForm::showEvent(Event);
    // The buttons and focus are set only on the first show.
    if (shown_) return;
    shown_ = true;
    UpdateButtons();
    grid()->view()->setFocus();
}

void TfrmCosele::UpdateButtons()
{
    // A missing or inactive query counts as 0 names, so both buttons are disabled. With 1 name,
    // Change is enabled and Delete is not.
    const int count = names() && names()->active() ? names()->recordCount() : 0;
    button(Operation::Change)->setEnabled(count >= 1);
    button(Operation::Delete)->setEnabled(count > 1);
}

void TfrmCosele::cmdAddClick(bool Change)
{
    if (Change && currentRecord() <= 0) return;
    // A name window closed without saving leaves 0 here, so no refresh follows.
    Settings[slot::SavedRecNo] = 0;
    ui::OpenWindow(QStringLiteral("TfrmCoseled"), Change ? CompanyNameChangeCode : CompanyNameAddCode);
    const int saved = Settings[slot::SavedRecNo].toInt();
    if (saved > 0) refreshTo(saved);
    UpdateButtons();
    grid()->view()->setFocus();
}

void TfrmCosele::cmdDeleteClick()
{
    db::Query* q = names();
    // An inactive or empty query passes nothing to DeleteCompanyName, but the buttons and focus
    // are still reset.
    if (q && q->active() && !q->isEmpty()) {
        const int record = q->fieldByName(QStringLiteral("record")).asInteger();
        DeleteCompanyName(record, q->fieldByName(QStringLiteral("coname")).asString());
    }
    UpdateButtons();
    grid()->view()->setFocus();
}

bool TfrmCosele::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == grid()->view() && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
        cmdDeleteClick();
        // Returning true keeps the key from the grid view.
        return true;
    }
    return ui::BrowseForm::eventFilter(Watched, Event);
}

void TfrmCosele::done(int Result)
{
    db::Query* q = names();
    // An insert or edit still open on the shared query is cancelled, so the query is back in
    // Browse state for its other users.
    if (q && q->active() && q->state() != db::DataSetState::Browse) q->cancel();
    ui::BrowseForm::done(Result);
}
