/*
 * Lists invoice rows with an editable consignment mark, then runs the consignment import on a job
 * runner and reports how it went. The constructor reads the next sale number and the rows, fills a
 * grid in which only the Type cells can be edited, and wires the runner's status, gauge and
 * finished signals to the status bar, the progress bar and jobFinished. cmdImportClick checks the
 * batch, asks for confirmation, disables the buttons and starts the job with marks() and the
 * starting number. jobFinished takes the shared outcome, shows its message, reads the next number
 * again and closes the dialog. leaving saves the marks as they stand in the grid.
 */
#include "maintenance/forms/frmimpcsn.h"

#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "platform/ui/widgets/figures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Column holding the mark. It is the only cell not built by fixedItem, so it is the only one the
// user can edit, and it is the cell that itemChanged normalises and marks() reads back.
constexpr int kTypeColumn = 4;

// Builds a cell that can be selected but not edited, for the columns shown only for reference.
QTableWidgetItem* fixedItem(const QString& Text, Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(Text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Align);
    return item;
}

}  // namespace

TfrmImpcsn::TfrmImpcsn(int, QWidget* parent) : ui::JobDialog(parent)
{
    setObjectName(QStringLiteral("frmImpcsn"));
    setWindowTitle(QStringLiteral("Import Consignments/Sales Data From Invoice Table"));
    grdGrid = new QTableWidget(0, 5, this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    grdGrid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Invoice No."), QStringLiteral("Debtor's Name"),
                                        QStringLiteral("Amount"), QStringLiteral("Type")});
    grdGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ui::fitFigureColumn(grdGrid, 3, QStringLiteral("#,0.00"));
    grdGrid->verticalHeader()->hide();
    spnNextcsnsno = new QSpinBox(this);
    spnNextcsnsno->setObjectName(QStringLiteral("spnNextcsnsno"));
    spnNextcsnsno->setRange(1, 999999999);
    auto* lblNext = new QLabel(QStringLiteral("Starting Consignment Sales N&umber:"), this);
    lblNext->setBuddy(spnNextcsnsno);
    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdImport, cmdCancel}) b->setAutoDefault(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setRange(0, 100);
    auto* row = new QHBoxLayout;
    row->addWidget(lblNext);
    row->addWidget(spnNextcsnsno);
    row->addStretch();
    row->addWidget(cmdImport);
    row->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(grdGrid);
    outer->addLayout(row);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);
    resize(720, 480);

    // The status text is swapped for a loading note while the rows are read, and put back once the
    // signals are connected.
    const QString before = StatusBar1->panelText(0);
    StatusBar1->setPanelText(0, QStringLiteral("Loading Data..."));
    spnNextcsnsno->setValue(NextConsignmentSaleNumber());
    // rows_ keeps the loaded rows in grid order; marks() pairs grid row i with rows_[i], so the
    // two must stay index-aligned.
    rows_ = LoadConsignmentMarks();
    grdGrid->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const CsnMark& m = rows_.at(i);
        grdGrid->setItem(i, 0, fixedItem(m.date.toString(QStringLiteral("dd/MM/yyyy"))));
        grdGrid->setItem(i, 1, fixedItem(m.invno));
        grdGrid->setItem(i, 2, fixedItem(m.arpname));
        grdGrid->setItem(i, 3, fixedItem(FormatFloat(QStringLiteral("#,0.00"), m.netamt), Qt::AlignRight | Qt::AlignVCenter));
        auto* type = new QTableWidgetItem(m.imptype);
        type->setTextAlignment(Qt::AlignCenter);
        grdGrid->setItem(i, kTypeColumn, type);
    }
    grdGrid->resizeColumnsToContents();
    // Each edit of a Type cell is rewritten to its normalised form. setText fires itemChanged
    // again, and the text != mark test stops that second pass once the text is already normalised.
    connect(grdGrid, &QTableWidget::itemChanged, this, [](QTableWidgetItem* Item) {
        if (Item->column() != kTypeColumn) return;
        const QString mark = NormaliseConsignmentMark(Item->text());
        if (Item->text() != mark) Item->setText(mark);
    });
    connect(cmdImport, &QPushButton::clicked, this, &TfrmImpcsn::cmdImportClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    ui::JobRunner* runner = jobRunner();
    connect(runner, &ui::JobRunner::status, this, [this](const QString& Text) { StatusBar1->setPanelText(0, Text); });
    // Max sets the bar's range and Progress sets its value; any other command fills the bar to its
    // maximum.
    connect(runner, &ui::JobRunner::gauge, this, [this](ui::GaugeCommand Command, int Value) {
        if (Command == ui::GaugeCommand::Max) {
            ProgressBar1->setRange(0, Value);
        } else if (Command == ui::GaugeCommand::Progress) {
            ProgressBar1->setValue(Value);
        } else {
            ProgressBar1->setValue(ProgressBar1->maximum());
        }
    });
    connect(runner, &ui::JobRunner::finished, this, &TfrmImpcsn::jobFinished);
    StatusBar1->setPanelText(0, before);
    grdGrid->setFocus();
}

// Copies the loaded rows and overwrites each imptype with the normalised text of that row's Type
// cell, so edits are taken from the grid, not from rows_.
QVector<CsnMark> TfrmImpcsn::marks() const
{
    QVector<CsnMark> out = rows_;
    for (int i = 0; i < out.size(); ++i) out[i].imptype = NormaliseConsignmentMark(grdGrid->item(i, kTypeColumn)->text());
    return out;
}

void TfrmImpcsn::cmdImportClick()
{
    // A click while a job is running is ignored.
    if (jobRunning()) return;
    // The starting number must pass PrepareConsignmentImport before confirmation is asked; on
    // failure nothing starts and the buttons stay enabled.
    if (!PrepareConsignmentImport(spnNextcsnsno->value())) {
        ui::showWarning(QStringLiteral("You must create a batch number for consignments first"));
        return;
    }
    ui::Message m;
    m.kind = ui::MessageKind::Warning;
    m.caption = QStringLiteral("Confirm");
    m.text = QStringLiteral("WARNING! Existing consignments and consignment sales data will be removed first. Proceed?");
    m.buttons = ui::Button::Yes | ui::Button::No;
    m.defaultButton = ui::Button::No;
    if (ui::prompter().message(m) != ui::Button::Yes) return;
    // The wait cursor and the disabled buttons stay until jobFinished restores them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cmdImport->setEnabled(false);
    cmdCancel->setEnabled(false);
    before_ = StatusBar1->panelText(0);
    // The import runs on the runner's worker, in the runner's transaction;
    // its steps and gauge come back to this window, its outcome when it ends.
    auto outcome = std::make_shared<CsnImportOutcome>();
    // The worker lambda writes the shared outcome, and outcome_ keeps it for jobFinished, which
    // moves it out so that each run's outcome is read once.
    outcome_ = outcome;
    // The marks and the starting number are copied into the lambda before the start, so the worker
    // never reads the widgets.
    const QVector<CsnMark> marked = marks();
    const int next = spnNextcsnsno->value();
    jobRunner()->start(ui::JobOptions(), [outcome, marked, next](ui::JobReport& Report) {
        *outcome = ImportConsignments(marked, next, {}, Report);
        // A Failed outcome is turned into a thrown db::Error that carries the outcome's error
        // text, and the runner deals with it.
        if (outcome->result == CsnImportOutcome::Failed) {
            throw db::Error(db::ErrEngine, QStringLiteral("The import could not be carried out (") + outcome->error + QStringLiteral(")"));
        }
    });
}

void TfrmImpcsn::jobFinished(const ui::JobResult& Result)
{
    // Guarded so that a finish without an override cursor restores nothing.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    const std::shared_ptr<CsnImportOutcome> o = std::move(outcome_);
    // Messages appear only for a committed run that has an outcome. In every case the window is
    // reset and then closed.
    if (Result.committed() && o) {
        // NoBatch can still arrive here even though cmdImportClick checked the batch before
        // starting.
        if (o->result == CsnImportOutcome::NoBatch) {
            ui::showWarning(QStringLiteral("You must create a batch number for consignments first"));
        } else if (o->errors > 0) {
            ui::showError(ConsignmentImportMessage(o->added, o->errors));
        } else {
            ui::showInformation(ConsignmentImportMessage(o->added, 0));
        }
    }
    // The next number is read again so that the box shows the number after the import.
    spnNextcsnsno->setValue(NextConsignmentSaleNumber());
    StatusBar1->setPanelText(0, before_);
    ProgressBar1->setValue(0);
    cmdImport->setEnabled(true);
    cmdCancel->setEnabled(true);
    // The dialog closes after every run, whether or not it committed.
    accept();
}

void TfrmImpcsn::leaving(int)
{
    // Painted at once: the save runs before the window goes.
    ui::ProgressView(StatusBar1, 0).step(QStringLiteral("Saving Changes..."));
    try {
        // A db::Error from the save is dropped, so leaving goes on.
        SaveConsignmentMarks(marks());
    } catch (const db::Error&) {
        // The marks are a convenience: the next opening starts without them.
    }
}
