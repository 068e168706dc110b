/*
 * Edits the opening invoices of an in-memory list, qryArob for debtors or qryApob for creditors as
 * list() picks, and weighs their total against the opening amount in the settings. Add, change and
 * display open the TfrmArpobdet window through detail(). Delete stays in this window through
 * deleteRow(). After each add, change or delete, controlCheck() sums the debit column again and
 * shows the result in the status bar's second panel. Any change to the lines also raises the
 * form-level changed flag.
 */
#include "masters/forms/frmarpob.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "masters/forms/formhelp.h"
#include "masters/glopening.h"
#include "masters/openinglists.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/statusbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These indices follow the order of the field names given to setDataSet below, so the two lists
// must change together.
enum Column { ColCode, ColName, ColInvref, ColDebit, ColTaxdebit };

}  // namespace

// debtors_ is true only for the debtors' tag; any other tag gives the creditors' list.
TfrmArpob::TfrmArpob(int Tag, QWidget* parent) : ui::Dialog(parent), debtors_(Tag == mod::ManageDebtorsOpeningBalances)
{
    setObjectName(QStringLiteral("frmArpob"));
    lines_ = ui::LineListEditor::fillWindow(this, cmdCancel_);
    // The control amount shows in the title, formatted like the amounts; for example 1234.5 shows
    // as "(1,234.50)".
    const double control = Settings[slot::OpeningAmount].toDouble();
    setWindowTitle((debtors_ ? QStringLiteral("Manage Debtors' Opening Balances")
                             : QStringLiteral("Manage Creditors' Opening Balances")) +
                   QStringLiteral(" (") + FormatFloat(QStringLiteral("#,0.00;-#,0.00"), control) + QStringLiteral(")"));

    db::Query& q = list();
    // findField returns null for a field the list lacks, and that field is then skipped.
    for (const char* f : {"debit", "taxdebit"}) {
        if (db::Field* field = q.findField(QLatin1String(f))) {
            field->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
            field->setEditFormat(QStringLiteral("#0.00;-#0.00"));
        }
    }
    if (db::Field* field = q.findField(QStringLiteral("trandate"))) field->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));

    const bool gst = Settings[slot::GstOn].toBool();
    lines_->setDataSet(&q,
               {QStringLiteral("arpcode"), QStringLiteral("arpname"), QStringLiteral("invref"), QStringLiteral("debit"),
                QStringLiteral("taxdebit")},
               {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Invoice No."),
                gst ? QStringLiteral("Amt. (inc. GST)") : QStringLiteral("Amount"), QStringLiteral("GST")});
    // The Debit column's footer carries the total that controlCheck() compares with the control
    // amount.
    grid()->setFooter(ColDebit, ui::Grid::Summary::Sum, QStringLiteral("#,0.00;-#,0.00"));
    grid()->setColumnWidth(ColCode, 90);
    grid()->setColumnWidth(ColName, 220);
    grid()->setColumnWidth(ColInvref, 110);
    if (!gst) grid()->setColumnHidden(ColTaxdebit, true);

    // Every row carries its party; the list's own rows have no ledger row
    // until the opening balances are saved, and may still be changed.
    lines_->setRowTest([this] {
        db::Query& l = list();
        return l.active() && !l.isEmpty() && l.fieldByName(QStringLiteral("arprecno")).asInteger() > 0;
    });
    // Debtors get the codes 1009020 (add), 1009025 (change), 1009030 (display) and 1009035
    // (delete). Creditors get 2001120, 2001125, 2001130 and 2001135.
    const int base = debtors_ ? 1009000 : 2001100;
    const int add = base + 20;
    lines_->setOperation(Operation::Add, add, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Change, add + 5, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Display, add + 10, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Delete, add + 15, [this](int) { deleteRow(); });
    lines_->button(Operation::Change)->setText(QStringLiteral("C&hange"));
    // The lines belong to the opening balances' second level: a line saved
    // or deleted here changes that level and the opening balances with it.
    lines_->setLevel(ui::FormLevel::Detail);
    // Every change to the lines marks the form level as changed, not only the detail level.
    connect(lines_, &ui::LineListEditor::linesChanged, this, [] { ui::changedFlag(ui::FormLevel::Form) = true; });

    // The custom menu offers grouping by a column; see gridMenu().
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, &TfrmArpob::gridMenu);

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);
    staControl = StatusBar1->addPanel(ui::StatusBar::Panel::Text, 120);
    StatusBar1->setPanelAlignment(staControl, Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setValue(0);
    lines_->gridColumn()->addWidget(StatusBar1);
    lines_->gridColumn()->addWidget(ProgressBar1);
    resize(700, 420);

    // The flag is saved and put back around the first check, so opening the window leaves
    // FieldsChanged as it found it.
    const bool changed = FieldsChanged;
    controlCheck();
    FieldsChanged = changed;
    grid()->setFocus();
}

// TfrmArpobdet picks its list in the same way, so both windows work on the same rows.
db::Query& TfrmArpob::list() const { return debtors_ ? dtaQry->qryArob : dtaQry->qryApob; }

// The total is 0 when the list is not active. For example, a control of 500.00 against a total of
// 420.00 gives difference_ = 80.00. PartyControlStatus supplies the panel's text and colour.
void TfrmArpob::controlCheck()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double control = Settings[slot::OpeningAmount].toDouble();
    const double total = list().active() ? openinglist::sum(list(), QStringLiteral("debit")) : 0.0;
    difference_ = control - total;
    const PanelStatus status = PartyControlStatus(control, total);
    colour_ = status.colour;
    StatusBar1->setPanelText(staControl, status.text);
    StatusBar1->setPanelColors(staControl, masterforms::panelColour(status.colour), Qt::black);
    QApplication::restoreOverrideCursor();
}

QString TfrmArpob::controlText() const { return StatusBar1->panelText(staControl); }

// Only a change is checked against the closed periods; add and display go straight to the detail
// window.
void TfrmArpob::detail(int Code)
{
    // An opening invoice dated in a period the recorded closings shut is
    // neither changed nor removed; it may still be displayed.
    if (Code == lines_->moduleCode(Operation::Change)) {
        if (const QString why =
                OpeningRowRefusal(ClosedPeriodStep::Change, list().fieldByName(QStringLiteral("trandate")).asDate());
            !why.isEmpty()) {
            ui::showWarning(why);
            return;
        }
    }
    // The row number is taken before the detail window opens, because that window can move the
    // list's position.
    const int row = list().recNo();
    ui::OpenWindow(QStringLiteral("TfrmArpobdet"), Code);
    // After an add or a change the total is recomputed. After a display the former row is
    // restored, provided it is still within 1..recordCount.
    if (Code == lines_->moduleCode(Operation::Add) || Code == lines_->moduleCode(Operation::Change)) {
        controlCheck();
    } else if (row > 0 && row <= list().recordCount()) {
        list().setRecNo(row);
    }
}

// A row is refused on the same closed-period rule as a change. Otherwise the user must confirm
// before deleteRecord, and the total is then recomputed.
void TfrmArpob::deleteRow()
{
    if (const QString why =
            OpeningRowRefusal(ClosedPeriodStep::Delete, list().fieldByName(QStringLiteral("trandate")).asDate());
        !why.isEmpty()) {
        ui::showWarning(why);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to delete this opening balance transaction?"), false,
                      QStringLiteral("Confirm")))
        return;
    list().deleteRecord();
    controlCheck();
}

void TfrmArpob::gridMenu(const QPoint& At)
{
    QMenu menu(this);
    // Grouping by the column under the pointer, or back to the plain list.
    const int column = grid()->view()->header()->logicalIndexAt(At.x());
    // While the grid is grouped, only expand, collapse and ungroup are offered, whatever column is
    // under the pointer.
    if (grid()->groupColumn() >= 0) {
        menu.addAction(QStringLiteral("&Expand All"), grid(), &ui::Grid::expandAll);
        menu.addAction(QStringLiteral("&Collapse All"), grid(), &ui::Grid::collapseAll);
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Ungroup"), this, [this] { grid()->setGroupColumn(-1); });
    } else if (column >= 0) {
        menu.addAction(QStringLiteral("&Group by This Column"), this, [this, column] {
            grid()->setGroupColumn(column);
        });
    }
    // The menu appears only when it has entries, at the click point mapped from the viewport to
    // screen coordinates.
    if (!menu.isEmpty()) menu.exec(grid()->view()->viewport()->mapToGlobal(At));
}
