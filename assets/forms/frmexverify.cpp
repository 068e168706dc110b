/*
 * A dialog that lists expense claim lines for the current user to verify or approve, the mode
 * being chosen from the Tag. The lines are read once into rows_, and shown_ holds the indexes into
 * rows_ of the lines that pass the filter, so grid row n stands for rows_[shown_[n]]. refresh
 * rebuilds shown_ from the filter widgets. fill rebuilds the grid model from shown_. The act
 * methods change entries of rows_ in place through the expense-verify helpers and then call fill
 * again.
 */
#include "assets/forms/frmexverify.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Only this Tag gives Approve mode; any other Tag, including a wrong one, opens the dialog in
// Verify mode.
constexpr int ApproveTag = mod::ApproveExpenseClaims;

// Makes a Ver or Appv cell whose check state copies the row's flag. fill rebuilds every cell from
// rows_ after each action, so the cells always follow rows_.
QStandardItem* check(bool on)
{
    auto* item = new QStandardItem;
    item->setCheckable(true);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    item->setEditable(false);
    return item;
}
}  // namespace

TfrmExverify::TfrmExverify(int Tag, QWidget* parent)
    : ui::Dialog(parent), mode_(Tag == ApproveTag ? ExVerifyMode::Approve : ExVerifyMode::Verify)
{
    setObjectName(S("frmExverify"));
    setWindowTitle(mode_ == ExVerifyMode::Approve ? S("Approve Expense Claims") : S("Verify Expense Claims"));
    // Set once here from the mode and handed unchanged to every single-line step and every
    // All/None action.
    approver_ = ExApproverFlag(mode_);

    // fill must append its cells in this column order: date, number, description, amount, then the
    // verified and approved checks.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels(
        {S("Date"), S("Tran. No."), S("Expense Description"), S("Amount"), S("Ver"), S("Appv")});
    grdLines = new ui::Grid(this);
    grdLines->setObjectName(S("grdLines"));
    grdLines->setModel(model_);
    grdLines->setColumnWidth(0, 90);
    grdLines->setColumnWidth(1, 110);
    grdLines->setColumnWidth(2, 220);
    grdLines->setColumnWidth(3, 100);
    // Uses the same money pattern that fill uses to format the amount text, so the column and the
    // cells agree.
    grdLines->setFigureColumn(3, S("###,##0.00"));
    grdLines->setColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    grdLines->setMinimumHeight(180);
    lblEmployee = new QLabel(this);
    lblDetails = new QLabel(this);
    lblDetails->setWordWrap(true);
    lblCaution = new QLabel(S("<b><span style='color:red'>CAUTION:</span> Unverified AND unapproved claims will not be "
                              "paid!</b>"),
                            this);

    chkByName = new QCheckBox(S("By &Employee Name (F2)"), this);
    edtName = new QLineEdit(this);
    chkByGlname = new QCheckBox(S("By Ex&pense Description (F2)"), this);
    edtGlname = new QLineEdit(this);
    chkByDate = new QCheckBox(S("By &Date"), this);
    datDate1 = new ui::DateEdit(this);
    datDate2 = new ui::DateEdit(this);
    chkByStatus = new QCheckBox(S("By Stat&us"), this);
    chkVerified = new QCheckBox(S("Veri&fied"), this);
    chkApproved = new QCheckBox(S("Appr&oved"), this);
    auto* filters = new QGroupBox(S("Filter Control"), this);
    auto* g = new QGridLayout(filters);
    g->addWidget(chkByName, 0, 0);
    g->addWidget(edtName, 0, 1, 1, 3);
    g->addWidget(chkByGlname, 1, 0);
    g->addWidget(edtGlname, 1, 1, 1, 3);
    g->addWidget(chkByDate, 2, 0);
    auto* l1 = new QLabel(S("&Start Date:"), filters);
    l1->setBuddy(datDate1);
    auto* l2 = new QLabel(S("&End Date:"), filters);
    l2->setBuddy(datDate2);
    auto* dates = new QHBoxLayout;
    dates->addWidget(l1);
    dates->addWidget(datDate1);
    dates->addWidget(l2);
    dates->addWidget(datDate2);
    g->addLayout(dates, 2, 1, 1, 3);
    g->addWidget(chkByStatus, 3, 0);
    g->addWidget(chkVerified, 3, 1);
    g->addWidget(chkApproved, 3, 2);
    // Every filter input starts disabled, and only its "By ..." checkbox enables it. refresh still
    // reads all of them and passes the by-flags along with them.
    for (QWidget* w : std::initializer_list<QWidget*>{edtName, edtGlname, datDate1, datDate2, chkVerified, chkApproved})
        w->setEnabled(false);
    connect(chkByName, &QCheckBox::toggled, edtName, &QWidget::setEnabled);
    connect(chkByGlname, &QCheckBox::toggled, edtGlname, &QWidget::setEnabled);
    // Turning the date filter on fills only blank dates: the start gets ProgramDate and the end
    // gets the last day of that month, e.g. day 30 for a 30-day month. Dates already entered stay,
    // and turning the filter off keeps them.
    connect(chkByDate, &QCheckBox::toggled, this, [this](bool on) {
        datDate1->setEnabled(on);
        datDate2->setEnabled(on);
        if (on && datDate1->isBlank()) datDate1->setDate(ProgramDate);
        if (on && datDate2->isBlank()) datDate2->setDate(QDate(ProgramDate.year(), ProgramDate.month(), ProgramDate.daysInMonth()));
    });
    connect(chkByStatus, &QCheckBox::toggled, chkVerified, &QWidget::setEnabled);
    connect(chkByStatus, &QCheckBox::toggled, chkApproved, &QWidget::setEnabled);

    cmdVerify = new QPushButton(S("&Verify"), this);
    cmdApprove = new QPushButton(S("&Approve"), this);
    cmdAll = new QPushButton(S("&All"), this);
    cmdNone = new QPushButton(S("&None"), this);
    cmdRefresh = new QPushButton(S("Refres&h"), this);
    cmdClose = new QPushButton(S("Close"), this);
    // Only the button for the current mode is visible. Both call actOnCurrent, which acts
    // according to mode_.
    cmdVerify->setVisible(mode_ == ExVerifyMode::Verify);
    cmdApprove->setVisible(mode_ == ExVerifyMode::Approve);
    connect(cmdVerify, &QPushButton::clicked, this, [this] { actOnCurrent(); });
    connect(cmdApprove, &QPushButton::clicked, this, [this] { actOnCurrent(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { actOnAll(true); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { actOnAll(false); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { refresh(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The employee and details labels follow the highlighted row through shown_.
    connect(grdLines, &ui::Grid::currentRowChanged, this, [this] { showCurrent(); });

    auto* info = new QGridLayout;
    info->addWidget(new QLabel(S("Employee:"), this), 0, 0);
    info->addWidget(lblEmployee, 0, 1);
    info->addWidget(new QLabel(S("Expense Details:"), this), 1, 0);
    info->addWidget(lblDetails, 1, 1);
    info->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCaution);
    buttons->addStretch();
    for (QPushButton* b : {cmdVerify, cmdApprove, cmdNone, cmdAll, cmdRefresh, cmdClose}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdLines, 1);
    layout->addLayout(info);
    layout->addWidget(filters);
    layout->addLayout(buttons);

    // The user's lines are loaded once. refresh only re-filters this copy, and at the start every
    // line is shown.
    rows_ = ExVerifyList(CurrentUserRecNo);
    for (int i = 0; i < rows_.size(); ++i) shown_.append(i);
    fill();
}

void TfrmExverify::fill()
{
    // Clears and rebuilds every row from shown_, so the check cells show the flags as they now
    // stand in rows_.
    model_->removeRows(0, model_->rowCount());
    for (int i : shown_) {
        const ExVerifyRow& r = rows_[i];
        QList<QStandardItem*> row;
        row << new QStandardItem(r.trandate.toString(S("dd/MM/yyyy"))) << new QStandardItem(r.tranno)
            << new QStandardItem(r.glname) << new QStandardItem(FormatFloat(S("###,##0.00"), r.amt))
            << check(r.verified()) << check(r.approved());
        row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(row);
    }
    // With nothing listed, the action buttons are disabled and the caution is hidden. showCurrent
    // then clears both labels, because no valid row is current.
    const bool any = !shown_.isEmpty();
    for (QPushButton* b : {cmdVerify, cmdApprove, cmdAll, cmdNone}) b->setEnabled(any);
    lblCaution->setVisible(any);
    // Always moves to the first row. Callers that want to keep their position set it again after
    // fill.
    if (any) grdLines->setCurrentRow(0);
    showCurrent();
}

void TfrmExverify::showCurrent()
{
    const int row = grdLines->currentRow();
    // Guards against an empty grid or a row outside shown_, which leaves the labels blank.
    const bool valid = row >= 0 && row < shown_.size();
    lblEmployee->setText(valid ? rows_[shown_[row]].ename : QString());
    lblDetails->setText(valid ? rows_[shown_[row]].desc : QString());
}

void TfrmExverify::refresh()
{
    ExVerifyFilter f;
    f.byName = chkByName->isChecked();
    f.name = edtName->text();
    f.byGlname = chkByGlname->isChecked();
    f.glname = edtGlname->text();
    f.byDate = chkByDate->isChecked();
    f.start = datDate1->date();
    f.end = datDate2->date();
    f.byStatus = chkByStatus->isChecked();
    f.verified = chkVerified->isChecked();
    f.approved = chkApproved->isChecked();
    // Replaces only the index list. rows_ is left untouched, so lines hidden by the filter keep
    // any flags set on them earlier.
    shown_ = FilterExVerify(rows_, f);
    fill();
}

void TfrmExverify::actOnCurrent()
{
    const int row = grdLines->currentRow();
    // Without a valid current line, nothing happens.
    if (row < 0 || row >= shown_.size()) return;
    ExVerifyRow& line = rows_[shown_[row]];
    // ExVerifyOneStep decides from the mode, the line and approver_ whether the action is refused,
    // whether to ask first, and whether a verify goes along with it (withVerify).
    const ExVerifyStep step = ExVerifyOneStep(mode_, line, approver_);
    if (!step.refusal.isEmpty()) {
        ui::showWarning(step.refusal);
        return;
    }
    // The question defaults to No; declining leaves the line unchanged.
    if (!step.question.isEmpty() && !ui::askYesNo(step.question, false, S("Confirm"))) return;
    // Changes the line in place, recording the current user, today's date and the window title.
    ExVerifyOne(mode_, line, step.withVerify, CurrentUserRecNo, QDate::currentDate(), windowTitle());
    fill();
    // fill has moved the selection to row 0, so the row the user was on is restored.
    grdLines->setCurrentRow(row);
}

// Remembers the current row, because fill resets the selection to row 0.
void TfrmExverify::actOnAll(bool Set)
{
    const int row = grdLines->currentRow();
    // Sets (true) or revokes (false) across the lines listed in shown_ only.
    ExVerifyAll(mode_, rows_, shown_, Set, approver_, CurrentUserRecNo, QDate::currentDate(), windowTitle());
    fill();
    // The row is restored only while it is still inside the list; otherwise the selection stays at
    // row 0.
    if (row >= 0 && row < shown_.size()) grdLines->setCurrentRow(row);
}
