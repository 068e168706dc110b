/*
 * Lists one party's open invoices so a payment can be applied to them. The constructor builds
 * scratch selection tables, reads the invoices into rows_ with progress shown, and mirrors rows_
 * into a QStandardItemModel. rows_ and selected_ hold the state: each action (tick, typed amount,
 * select all, add, auto apply) changes them through the shared invoice-application functions, then
 * refill() rewrites the model and showTotals() the labels. save() appends one record per ticked
 * invoice to list_ and accepts; the destructor drops the scratch tables.
 */
#include "documents/forms/frmseleinv.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/forms/frmseleinvadd.h"
#include "documents/forms/openhanded.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {
// ColPay is the only editable column, and ColSelected holds a check state instead of text.
enum Column { ColInvref, ColDate, ColBal, ColPay, ColSelected };
// One pattern is shared by the balance and pay cells and both total labels, so all of them show
// the same decimals.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
}  // namespace

TfrmSeleinv::TfrmSeleinv(int Tag, QWidget* parent) : TfrmSeleinv(Tag, own_, ApplicationScope{}, parent) {}

TfrmSeleinv::TfrmSeleinv(int Tag, db::DataSet& List, const ApplicationScope& Scope, QWidget* parent)
    : ui::Dialog(parent), list_(List), scope_(Scope), party_(Tag), debtors_(Scope.debtors)
{
    // Comparing addresses tells which constructor ran; a list handed in by a caller is used as it
    // stands.
    if (&List == &own_) OpenApplicationList(own_, debtors_);
    setObjectName(S("frmSeleinv"));
    // A party that is not found (record 0) gives "Unknown", which shows in the title and is
    // written into every saved application.
    const ApplicationParty p = ApplicationPartyOfRecord(debtors_, party_);
    partyName_ = p.record > 0 ? p.name : S("Unknown");
    setWindowTitle(S("Select ") + S("Unpaid ") + S("Invoices For ") + partyName_);

    grdInvoice = new ui::Grid(this);
    model_ = new QStandardItemModel(0, 5, this);
    model_->setHorizontalHeaderLabels({S("Invoice No."), S("Inv. Date"), S("Balance"), S("Pay This"), S("Selected")});
    grdInvoice->setModel(model_);
    grdInvoice->setTextGivesWay(true);
    grdInvoice->setEditableColumn(ColPay);
    grdInvoice->setColumnWidth(ColInvref, 130);
    grdInvoice->setColumnWidth(ColDate, 90);
    grdInvoice->setColumnWidth(ColBal, 110);
    grdInvoice->setColumnWidth(ColPay, 110);
    for (int c : {ColBal, ColPay}) grdInvoice->setFigureColumn(c, kMoney);
    grdInvoice->setColumnAlignment(ColBal, Qt::AlignRight | Qt::AlignVCenter);
    grdInvoice->setColumnAlignment(ColPay, Qt::AlignRight | Qt::AlignVCenter);
    // Only edits in the pay column act; typeAmount rewrites the row from rows_, so the cell ends
    // up showing the amount TypeInvoiceAmount kept.
    connect(grdInvoice, &ui::Grid::cellEdited, this, [this](int row, int column) {
        if (column == ColPay) typeAmount(row, model_->data(model_->index(row, ColPay)).toString());
    });
    // A click on the Selected cell toggles the current row's tick; the bounds check stops a click
    // that has no current row.
    connect(grdInvoice->view(), &QTreeView::clicked, this, [this](const QModelIndex& i) {
        const int row = grdInvoice->currentRow();
        if (i.column() == ColSelected && row >= 0 && row < rows_.size()) tick(row, !rows_[row].selected);
    });

    lblUnapplied = new QLabel(this);
    lblSelected = new QLabel(this);
    lblUnapplied->setMinimumWidth(110);
    lblSelected->setMinimumWidth(110);
    cmdSelectAll = new QPushButton(S("Se&lect All"), this);
    cmdAdd = new QPushButton(S("&Add"), this);
    cmdAuto = new QPushButton(S("Auto Appl&y"), this);
    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);
    // selectAll_ starts true and SelectAllInvoices stores its opposite after each use, so the
    // button alternates between selecting and unselecting.
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { SelectAllInvoices(selectAll_); });
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmSeleinv::addInvoices);
    connect(cmdAuto, &QPushButton::clicked, this, &TfrmSeleinv::autoApply);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmSeleinv::save);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmSeleinv::reject);

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);
    Gauge = new QProgressBar(this);
    Gauge->setTextVisible(false);
    Gauge->setMaximumHeight(10);

    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(S("Unapplied:"), this));
    totals->addWidget(lblUnapplied);
    totals->addSpacing(20);
    totals->addWidget(new QLabel(S("Selected:"), this));
    totals->addWidget(lblSelected);
    totals->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdSelectAll, cmdAdd, cmdAuto, cmdOK, cmdCancel}) buttons->addWidget(b);
    buttons->addStretch();
    auto* body = new QGridLayout;
    body->addWidget(grdInvoice, 0, 0);
    body->addLayout(buttons, 0, 1);
    body->addLayout(totals, 1, 0);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addWidget(StatusBar1);
    outer->addWidget(Gauge);

    ui::ProgressView progress(StatusBar1, 0, Gauge);
    // The tables must exist before BuildOpenInvoiceSelection fills them, and tables_ is kept so
    // the destructor can drop them.
    tables_ = WorkstationSelectionTables();
    rows_ = BuildOpenInvoiceSelection(party_, debtors_, tables_, progress);
    progress.clear();
    refill();
    showTotals();
    resize(640, 420);
    grdInvoice->setFocus();
}

TfrmSeleinv::~TfrmSeleinv()
{
    // A destructor must not throw, so a failed drop is ignored.
    try {
        DropSelectionTables(tables_);
    } catch (...) {
        // The in-memory tables go with the connection anyway.
    }
}

void TfrmSeleinv::refill()
{
    // Rewriting cells can lose the current row, so it is saved here and restored below if it is
    // still in range.
    const int keep = grdInvoice->currentRow();
    // The row count is matched to rows_ before any cell is written, so rows added elsewhere get
    // cells.
    model_->setRowCount(static_cast<int>(rows_.size()));
    {
        // The cells are written quietly (a written amount is no typed one);
        // the view is told once afterwards, or it would go on showing the
        // old amounts and ticks until a row is clicked.
        const QSignalBlocker block(model_);
        for (int r = 0; r < rows_.size(); ++r) {
            const OpenInvoice& i = rows_[r];
            model_->setData(model_->index(r, ColInvref), i.invref);
            model_->setData(model_->index(r, ColDate),
                            i.trandate.isValid() ? i.trandate.toString(S("dd/MM/yyyy")) : QString());
            model_->setData(model_->index(r, ColBal), FormatFloat(kMoney, i.bal));
            model_->setData(model_->index(r, ColPay), FormatFloat(kMoney, i.pay));
            model_->setData(model_->index(r, ColSelected), i.selected ? Qt::Checked : Qt::Unchecked,
                            Qt::CheckStateRole);
        }
    }
    // One dataChanged covering every row and all five columns replaces the per-cell signals
    // blocked above; with no rows there is no valid range, so it is skipped.
    if (!rows_.isEmpty())
        emit model_->dataChanged(model_->index(0, 0), model_->index(static_cast<int>(rows_.size()) - 1, ColSelected));
    if (keep >= 0 && keep < rows_.size()) grdInvoice->setCurrentRow(keep);
}

void TfrmSeleinv::showTotals()
{
    lblUnapplied->setText(FormatFloat(kMoney, scope_.ApplyRemaining));
    lblSelected->setText(FormatFloat(kMoney, selected_));
}

void TfrmSeleinv::tick(int Row, bool Tick)
{
    // TickInvoice updates the row and the running total together; changed_ makes reject() ask
    // before discarding.
    TickInvoice(rows_, Row, Tick, selected_);
    changed_ = true;
    refill();
    showTotals();
}

void TfrmSeleinv::typeAmount(int Row, const QString& Text)
{
    TypeInvoiceAmount(rows_, Row, ParseAmount(Text), selected_);
    changed_ = true;
    refill();
    showTotals();
}

void TfrmSeleinv::SelectAllInvoices(bool Select)
{
    ::SelectAllInvoices(rows_, Select, selected_);
    if (!rows_.isEmpty()) {
        FieldsChanged = true;
        changed_ = true;
    }
    selectAll_ = !Select;
    cmdSelectAll->setText(selectAll_ ? S("Se&lect All") : S("&Un-Select All"));
    refill();
    showTotals();
}

void TfrmSeleinv::SumSelected()
{
    // The total is recounted from every row instead of adjusted, because rows may have been added
    // without passing through tick().
    selected_ = ::SumSelected(rows_);
    refill();
    showTotals();
}

void TfrmSeleinv::addInvoices()
{
    const int before = static_cast<int>(rows_.size());
    // The add dialog is handed this form, and the row count before and after shows whether it
    // added invoices; SumSelected then recounts and redraws.
    OpenHanded(S("TfrmSeleinvadd"), party_, [this] { return std::make_unique<TfrmSeleinvadd>(party_, this, this); });
    if (rows_.size() != before) changed_ = true;
    SumSelected();
}

void TfrmSeleinv::autoApply()
{
    // Nothing is left to apply once rounded to two decimals (for example 0.004 rounds to 0.00), so
    // the walk is skipped with no warning.
    if (RoundDecimals(2, scope_.ApplyRemaining) == 0.0) return;
    ui::ProgressView(StatusBar1, 0).step(S("Auto applying..."));  // painted at once: the walk runs on this thread
    // AutoApplyInvoices reports whether it applied anything; the grid and totals are redrawn in
    // both cases before the warning.
    const bool any = AutoApplyInvoices(rows_, scope_.ApplyRemaining, debtors_, selected_);
    StatusBar1->setPanelText(0, QString());
    refill();
    showTotals();
    if (!any) {
        ui::showWarning(S("No invoices suitable for auto application available"));
        return;
    }
    FieldsChanged = true;
    changed_ = true;
}

bool TfrmSeleinv::save()
{
    db::DataSet& list = list_;
    StatusBar1->setPanelText(0, S("Saving..."));
    // The gauge counts every row, ticked or not, because the loop walks all of them.
    Gauge->setMaximum(static_cast<int>(rows_.size()));
    int appended = 0;
    const int line = scope_.line;
    for (int r = 0; r < rows_.size(); ++r) {
        Gauge->setValue(r + 1);
        const OpenInvoice& i = rows_[r];
        // Each ticked row becomes one posted record: the invoice balance goes into invamt, the
        // chosen pay into amt, and the scope's line into gltranrecno2.
        if (!i.selected) continue;
        list.append();
        list.fieldByName(S("arprecno")).setAsInteger(i.arprecno);
        list.fieldByName(S("arpname")).setAsString(partyName_);
        list.fieldByName(S("invref")).setAsString(i.invref);
        list.fieldByName(S("invdate")).setAsDate(i.trandate);
        list.fieldByName(S("invamt")).setAsFloat(i.bal);
        list.fieldByName(S("amt")).setAsFloat(i.pay);
        list.fieldByName(S("gltranrecno2")).setAsInteger(line);
        list.post();
        ++appended;
    }
    // With nothing ticked no record is added and FieldsChanged stays unset, but the dialog still
    // accepts.
    if (appended > 0) FieldsChanged = true;
    StatusBar1->setPanelText(0, QString());
    // Once set, a later reject() no longer asks about discarding changes.
    saving_ = true;
    accept();
    return true;
}

void TfrmSeleinv::reject()
{
    // Asks only when something changed outside a save; answering No keeps the dialog open.
    if (!saving_ && changed_ &&
        !ui::askYesNo(S("Changes were made to the invoice application table. Are you sure you want to exit and discard "
                        "the changes?"),
                      false, S("Confirm")))
        return;
    QDialog::reject();
}
