/*
 * Copies report files from a source folder into a target folder. RetrieveReportFiles fills the
 * list using the saved skip list; the list holds separator rows that cannot be ticked, and its
 * ticks are read back as ReportFileEntry values in list order. Update checks both folders and
 * disables the window. It then hands a snapshot of the entries and the trimmed paths to the job
 * runner, with no transaction. updateEnded writes each entry's resulting text back into its row
 * and reports how many files were copied. On leaving, both folders and a skip list built from the
 * current ticks are saved.
 */
#include "maintenance/forms/frmupdreport.h"

#include "core/globals.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/statusbar.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item data flag marking a separator row. Selection, ticking and reading back all test it, so
// separators are never copied.
constexpr int kSeparatorRole = Qt::UserRole + 1;

// Buttons are not auto-default, so Enter in a folder box does not press the first button of the
// dialog.
QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The entries a run works through (their outcomes added by it) and how many
// files it copied.
struct TfrmUpdreport::UpdateRun {
    // Shared by the window and the worker through a shared_ptr. The worker writes it during the
    // run, and the window reads it only in updateEnded, after the runner has finished.
    QVector<ReportFileEntry> entries;
    int count = 0;
};

TfrmUpdreport::TfrmUpdreport(QWidget* parent) : ui::JobDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdreport"));
    setWindowTitle(QStringLiteral("Update Report Files"));
    auto* note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("mmoNote"));
    note->setReadOnly(true);
    note->setFocusPolicy(Qt::NoFocus);
    note->setPlainText(QStringLiteral("This module updates the report files in the target directory with the files from the \n"
                                      "source directory where the target files are missing or are older than the source files.\n"
                                      "\n"
                                      "You can choose to skip files to update by not selecting their \"Update\" boxes."));
    note->setFixedHeight(QFontMetrics(note->font()).lineSpacing() * 4 + 14);
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setMinimumHeight(220);
    edtSource = new QLineEdit(this);
    edtSource->setObjectName(QStringLiteral("edtSource"));
    edtTarget = new QLineEdit(this);
    edtTarget->setObjectName(QStringLiteral("edtTarget"));
    cmdSource = new QToolButton(this);
    cmdSource->setText(QStringLiteral("..."));
    cmdTarget = new QToolButton(this);
    cmdTarget->setText(QStringLiteral("..."));
    auto* form = new QFormLayout;
    auto* srcRow = new QHBoxLayout;
    srcRow->addWidget(edtSource);
    srcRow->addWidget(cmdSource);
    auto* tgtRow = new QHBoxLayout;
    tgtRow->addWidget(edtTarget);
    tgtRow->addWidget(cmdTarget);
    auto* lblSource = new QLabel(QStringLiteral("&Source:"), this);
    lblSource->setBuddy(edtSource);
    auto* lblTarget = new QLabel(QStringLiteral("&Target:"), this);
    lblTarget->setBuddy(edtTarget);
    form->addRow(lblSource, srcRow);
    form->addRow(lblTarget, tgtRow);
    cmdRetrieve = button(this, QStringLiteral("&Retrieve"), "cmdRetrieve");
    cmdAll = button(this, QStringLiteral("Sel. &All"), "cmdAll");
    cmdNone = button(this, QStringLiteral("Sel. None"), "cmdNone");
    cmdUpdate = button(this, QStringLiteral("&Update"), "cmdUpdate");
    cmdCancel = button(this, QStringLiteral("Cancel"), "cmdCancel");
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdRetrieve, cmdAll, cmdNone}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(note);
    outer->addWidget(lstFiles);
    outer->addLayout(form);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);
    resize(640, 520);

    // Folders and skip list come from the saved preferences before the first retrieve, so the skip
    // list can shape the ticks it shows.
    const ReportFilePreferences p = LoadReportFilePreferences();
    skipList_ = p.skipList;
    edtSource->setText(p.source);
    edtTarget->setText(p.target);
    for (QLineEdit* e : {edtSource, edtTarget}) e->installEventFilter(this);
    connect(cmdRetrieve, &QPushButton::clicked, this, &TfrmUpdreport::cmdRetrieveClick);
    connect(cmdAll, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(cmdUpdate, &QPushButton::clicked, this, &TfrmUpdreport::cmdUpdateClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSource, &QToolButton::clicked, this, [this] { browse(edtSource); });
    connect(cmdTarget, &QToolButton::clicked, this, [this] { browse(edtTarget); });
    // A separator's check state is forced back to unchecked if anything ticks it.
    connect(lstFiles, &QListWidget::itemChanged, this, [](QListWidgetItem* Item) {
        if (Item->data(kSeparatorRole).toBool() && Item->checkState() != Qt::Unchecked) Item->setCheckState(Qt::Unchecked);
    });
    ui::JobRunner* runner = jobRunner();
    // Only Progress commands move the bar; other gauge commands are ignored here.
    connect(runner, &ui::JobRunner::gauge, ProgressBar1, [this](ui::GaugeCommand Command, int Value) {
        if (Command == ui::GaugeCommand::Progress) ProgressBar1->setValue(Value);
    });
    connect(runner, &ui::JobRunner::finished, this, &TfrmUpdreport::updateEnded);
    // Fills the list and marks the folder boxes at once, so Update starts disabled unless both
    // saved folders pass their checks.
    cmdRetrieveClick();
    checkFolders();
    edtSource->setFocus();
}

void TfrmUpdreport::showEntries(const QVector<ReportFileEntry>& Entries)
{
    lstFiles->clear();
    for (const ReportFileEntry& e : Entries) {
        auto* item = new QListWidgetItem(e.text, lstFiles);
        item->setData(kSeparatorRole, e.separator);
        // Separators get only ItemIsEnabled, so they can be neither ticked nor selected. File rows
        // are ticked when the entry says so.
        item->setFlags(e.separator ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable));
        item->setCheckState(e.ticked && !e.separator ? Qt::Checked : Qt::Unchecked);
    }
}

// Reads the rows back in list order. That order is what lets updateEnded match each entry to the
// row at the same index.
QVector<ReportFileEntry> TfrmUpdreport::entries() const
{
    QVector<ReportFileEntry> out;
    for (int i = 0; i < lstFiles->count(); ++i) {
        const QListWidgetItem* item = lstFiles->item(i);
        out.push_back({item->text(), item->data(kSeparatorRole).toBool(), item->checkState() == Qt::Checked});
    }
    return out;
}

void TfrmUpdreport::cmdRetrieveClick()
{
    StatusBar1->setPanelText(0, QStringLiteral("Retrieving..."));
    showEntries(RetrieveReportFiles(skipList_));
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
}

void TfrmUpdreport::selectAll(bool Ticked)
{
    StatusBar1->setPanelText(0, QStringLiteral("Selecting ") + (Ticked ? QStringLiteral("All") : QStringLiteral("None")) + QStringLiteral("..."));
    for (int i = 0; i < lstFiles->count(); ++i) {
        QListWidgetItem* item = lstFiles->item(i);
        if (!item->data(kSeparatorRole).toBool()) item->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
    }
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
}

void TfrmUpdreport::checkFolders()
{
    // Each check is given both folders and returns an empty string when its folder is acceptable,
    // or else the reason. The reason becomes the box's tooltip and mark, and Update is enabled
    // only when both are empty.
    const QString source = CheckReportSourceFolder(edtSource->text().trimmed(), edtTarget->text().trimmed());
    const QString target = CheckReportTargetFolder(edtTarget->text().trimmed(), edtSource->text().trimmed());
    edtSource->setToolTip(source);
    edtTarget->setToolTip(target);
    ui::paintFieldMark(edtSource, !source.isEmpty());
    ui::paintFieldMark(edtTarget, !target.isEmpty());
    cmdUpdate->setEnabled(source.isEmpty() && target.isEmpty());
}

bool TfrmUpdreport::eventFilter(QObject* Watched, QEvent* Event)
{
    // Leaving either folder box re-runs both checks, since each check also looks at the other
    // folder.
    if ((Watched == edtSource || Watched == edtTarget) && Event->type() == QEvent::FocusOut) checkFolders();
    return QDialog::eventFilter(Watched, Event);
}

void TfrmUpdreport::browse(QLineEdit* Edit)
{
    // An empty choice (the chooser closed) keeps the typed folder. The working directory is then
    // put back to DataDir.
    const QString chosen = ui::prompter().chooseFolder(QStringLiteral("Select Directory"), Edit->text());
    if (!chosen.isEmpty()) Edit->setText(chosen);
    QDir::setCurrent(DataDir);
    checkFolders();
}

void TfrmUpdreport::cmdUpdateClick()
{
    // Checks again first, so Update acts on the folders as they stand now and returns without
    // starting when either is rejected.
    checkFolders();
    if (!cmdUpdate->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The whole window is disabled until updateEnded, so the list and the folders cannot change
    // while the worker reads the snapshot.
    setEnabled(false);
    StatusBar1->setPanelText(0, QStringLiteral("Resetting..."));
    auto run = std::make_shared<UpdateRun>();
    run->entries = entries();
    update_ = run;
    StatusBar1->setPanelText(0, QStringLiteral("Processing..."));
    // The bar runs from 0 to the entry count. The callback reports Index + 1, so finishing entry 0
    // of 10 shows 1 of 10.
    ProgressBar1->setRange(0, static_cast<int>(run->entries.size()));
    // Only files are copied: no transaction of the runner's.
    ui::JobOptions o;
    o.transaction = false;
    // The folders are trimmed and captured by value now, so edits made after the start do not
    // reach the run.
    jobRunner()->start(o, [run, source = edtSource->text().trimmed(), target = edtTarget->text().trimmed()](ui::JobReport& Report) {
        const int total = static_cast<int>(run->entries.size());
        run->count = UpdateReportFiles(run->entries, source, target, [&](int Index) { Report.position(Index + 1, total); });
    });
}

void TfrmUpdreport::updateEnded(const ui::JobResult& Result)
{
    // update_ is moved out, so it is empty again whatever the result.
    const std::shared_ptr<UpdateRun> run = std::move(update_);
    // A failure outside the copies (each reports its own) has had its
    // message shown by the runner.
    if (Result.committed() && run) {
        // Rows take the texts the copy wrote into its entries, index by index, stopping at the
        // shorter of the two lists.
        for (int i = 0; i < run->entries.size() && i < lstFiles->count(); ++i) lstFiles->item(i)->setText(run->entries.at(i).text);
    }
    StatusBar1->setPanelText(0, QStringLiteral("Completed"));
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // The count message is shown only after a committed run; a failed run leaves the rows as they
    // were.
    if (Result.committed() && run) ui::showInformation(ReportUpdateMessage(run->count, static_cast<int>(run->entries.size())));
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
    ProgressBar1->setValue(0);
    lstFiles->setFocus();
}

void TfrmUpdreport::leaving(int)
{
    ReportFilePreferences p;
    // The skip list is derived from the current ticks, so a file left unticked is remembered for
    // the next retrieve.
    p.skipList = ReportSkipList(entries());
    p.target = edtTarget->text().trimmed();
    p.source = edtSource->text().trimmed();
    SaveReportFilePreferences(p);
}
