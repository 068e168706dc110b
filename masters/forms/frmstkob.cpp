#include "masters/forms/frmstkob.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "masters/stockopening.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/savenotice.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

db::Query& list() { return dtaQry3->qryStokob; }

const QStringList kQueries = {QStringLiteral("prefer"), QStringLiteral("stokob")};

}  // namespace

TfrmStkob::TfrmStkob(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmStkob"));
    lines_ = ui::LineListEditor::fillWindow(this, cmdCancel_);
    setWindowTitle(QStringLiteral("Manage Opening Stock Balances"));
    // The list is read afresh each time the window opens.
    OpenQueryList(kQueries, false);
    OpenQueryList(kQueries, true);
    db::Query& q = list();
    asRead_ = ReadStockOpeningBalances(q);
    for (const char* f : {"qty", "unitamt", "netamt"}) {
        if (db::Field* field = q.findField(QLatin1String(f))) {
            field->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
            field->setEditFormat(QStringLiteral("#0.00;-#0.00"));
        }
    }
    for (const char* f : {"trandate", "expdate"}) {
        if (db::Field* field = q.findField(QLatin1String(f))) field->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }

    lines_->setDataSet(&q,
               {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("ref"), QStringLiteral("qty"),
                QStringLiteral("unitamt"), QStringLiteral("netamt")},
               {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Ref. No."), QStringLiteral("Quantity"),
                QStringLiteral("Unit Amt."), QStringLiteral("Net. Amt.")});
    grid()->setFooter(5, ui::Grid::Summary::Sum, QStringLiteral("#,0.00;-#,0.00"));
    grid()->setColumnWidth(0, 90);
    grid()->setColumnWidth(1, 200);
    grid()->setColumnWidth(2, 90);

    // Rows added since the window opened have no record yet but are rows
    // all the same: every row names its item.
    lines_->setRowTest([] {
        db::Query& l = list();
        return l.active() && !l.isEmpty() && l.fieldByName(QStringLiteral("stkrecno")).asInteger() > 0;
    });
    lines_->setOperation(Operation::Add, mod::AddOpeningStockBalances, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Change, mod::ChangeOpeningStockBalances, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Display, mod::DisplayOpeningStockBalances, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Delete, mod::DeleteOpeningStockBalances, [this](int) { deleteRow(); });
    lines_->button(Operation::Change)->setText(QStringLiteral("C&hange"));

    cmdSave = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    lines_->buttonColumn()->insertWidget(lines_->buttonColumn()->count() - 1, cmdSave);
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveClick(); });

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setValue(0);
    lines_->gridColumn()->addWidget(StatusBar1);
    lines_->gridColumn()->addWidget(ProgressBar1);
    // The line that says why Save is unavailable, as on every form; the
    // opening stock list may always be saved, so it stays empty, its room
    // kept.
    lines_->gridColumn()->addWidget(ui::SaveNoticeLine::create(this));
    resize(720, 440);

    FieldsChanged = false;
    grid()->setFocus();
}

TfrmStkob::~TfrmStkob()
{
    // Closing the list drops whatever was not saved.
    OpenQueryList(kQueries, false);
}

namespace {

// True, after the warning that says why, when the current row may not take
// Step: it is dated in a period the stock ledger is shut to (the recorded
// closings, or a stock consolidation, perhaps one made since the window
// read the list). It may still be displayed.
bool refusedInClosedPeriod(ClosedPeriodStep Step)
{
    const QString why = StockOpeningRowRefusal(Step, list().fieldByName(QStringLiteral("trandate")).asDate());
    if (why.isEmpty()) return false;
    ui::showWarning(why);
    return true;
}

}  // namespace

void TfrmStkob::detail(int Code)
{
    if (Code == mod::ChangeOpeningStockBalances && refusedInClosedPeriod(ClosedPeriodStep::Change)) return;
    ui::OpenWindow(QStringLiteral("TfrmStkobdet"), Code);
}

void TfrmStkob::deleteRow()
{
    if (refusedInClosedPeriod(ClosedPeriodStep::Delete)) return;
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete this opening balance?"), false,
                      QStringLiteral("Confirm")))
        return;
    list().deleteRecord();
}

bool TfrmStkob::saveClick()
{
    setEnabled(false);
    cmdSave->setEnabled(false);
    cmdCancel_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::ProgressView progress(StatusBar1, 0, ProgressBar1);
    const SaveResult result = SaveStockOpeningBalances(list(), asRead_, progress);
    QApplication::restoreOverrideCursor();
    StatusBar1->setPanelText(0, QString());
    ProgressBar1->setValue(0);
    setEnabled(true);
    cmdSave->setEnabled(true);
    cmdCancel_->setEnabled(true);
    if (!result.saved()) {
        ShowSaveResult(result, QStringLiteral("The opening balances could not be saved at this time. Please try again later."));
        grid()->setFocus();
        return false;
    }
    FieldsChanged = false;
    ShowSaved(result.message);
    accept();
    return true;
}

void TfrmStkob::reject()
{
    if (FieldsChanged &&
        !ui::askYesNo(QStringLiteral("One or more records were updated. Are you sure you want to discard these changes?"),
                      false, QStringLiteral("Confirm")))
        return;
    QDialog::reject();
}
