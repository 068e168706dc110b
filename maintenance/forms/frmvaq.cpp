/*
 * Keeps named ad-hoc query scripts in the vaqcmd table and runs them. A list on the left selects a
 * stored query, and a Details tab shows its name, script and export file. The window moves between
 * Browse, Adding and Changing modes: setMode enables controls, and mark/invalidFields hold
 * per-field validity, which gates Save. Scripts run on the window's own JobRunner; run disables
 * the window's enabled controls, and runEnded restores them and shows the outcome. A Results tab
 * fills on a real run, and those results can be exported. TfrmVaqhelp lists the vaqfld rows as
 * reference.
 */
#include "maintenance/forms/frmvaq.h"

#include "core/globals.h"
#include "maintenance/adhocquery.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/moduleaccess.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <utility>

namespace {

// Access codes passed to CheckModuleAccess. Each action handler returns without acting when its
// check fails.
constexpr int kAdd = 2009005, kChange = 2009010, kDelete = 2009015, kRun = 2009020, kExport = 2009025;
// Item data role holding the stored record number on each name cell of the list.
constexpr int kRecordRole = Qt::UserRole + 1;

// Buttons are not auto-default, so Enter inside the edit fields does not press one.
QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Formats a result cell for display: dates as day/month/four-digit year, booleans as "True" or
// "False", and everything else through toString.
QString cellText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

}  // namespace

// The int argument is not used.
TfrmVaq::TfrmVaq(int, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmVaq"));
    setWindowTitle(QStringLiteral("Perform Ad-Hoc Query"));
    grdQueries = new QTableWidget(0, 1, this);
    grdQueries->setObjectName(QStringLiteral("grdQueries"));
    grdQueries->setHorizontalHeaderLabels({QStringLiteral("Name")});
    grdQueries->horizontalHeader()->setStretchLastSection(true);
    grdQueries->verticalHeader()->hide();
    grdQueries->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdQueries->setSelectionMode(QAbstractItemView::SingleSelection);
    grdQueries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQueries->setMinimumWidth(200);
    auto* lblQueries = new QLabel(QStringLiteral("&Queries:"), this);
    lblQueries->setBuddy(grdQueries);

    pgcMain = new QTabWidget(this);
    auto* details = new QWidget(pgcMain);
    edtName = new QLineEdit(details);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(50);
    mmoScript = new QPlainTextEdit(details);
    mmoScript->setObjectName(QStringLiteral("mmoScript"));
    mmoScript->setTabChangesFocus(true);
    edtExport = new QLineEdit(details);
    edtExport->setObjectName(QStringLiteral("edtExport"));
    cmdBrowse = new QToolButton(details);
    cmdBrowse->setText(QStringLiteral("..."));
    lblTab = new QLabel(QStringLiteral("(tab to exit)"), details);
    lblTab->setVisible(false);
    cmdTest = button(details, QStringLiteral("&Test Script"), "cmdTest");
    cmdSave = button(details, QStringLiteral("Sa&ve"), "cmdSave");
    cmdCancel = button(details, QStringLiteral("Cancel"), "cmdCancel");
    auto* form = new QFormLayout;
    auto* lblName = new QLabel(QStringLiteral("Query Na&me:"), details);
    lblName->setBuddy(edtName);
    form->addRow(lblName, edtName);
    auto* lblScript = new QLabel(QStringLiteral("C&ommand Script:"), details);
    lblScript->setBuddy(mmoScript);
    auto* scriptCol = new QVBoxLayout;
    scriptCol->addWidget(mmoScript);
    scriptCol->addWidget(lblTab);
    form->addRow(lblScript, scriptCol);
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(edtExport);
    exportRow->addWidget(cmdBrowse);
    auto* lblExport = new QLabel(QStringLiteral("Export File Na&me:"), details);
    lblExport->setBuddy(edtExport);
    form->addRow(lblExport, exportRow);
    auto* detailButtons = new QHBoxLayout;
    detailButtons->addWidget(cmdTest);
    detailButtons->addStretch();
    detailButtons->addWidget(cmdSave);
    detailButtons->addWidget(cmdCancel);
    auto* dl = new QVBoxLayout(details);
    dl->addLayout(form);
    dl->addLayout(detailButtons);
    pgcMain->addTab(details, QStringLiteral("&Details"));
    grdResults = new QTableWidget(pgcMain);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pgcMain->addTab(grdResults, QStringLiteral("Re&sults "));

    lblMode = new QLabel(this);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    lblMode->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    cmdAdd = button(this, QStringLiteral("&Add"), "cmdAdd");
    cmdChange = button(this, QStringLiteral("&Change"), "cmdChange");
    cmdDelete = button(this, QStringLiteral("De&lete"), "cmdDelete");
    cmdRun = button(this, QStringLiteral("&Run"), "cmdRun");
    cmdExport = button(this, QStringLiteral("&Export"), "cmdExport");
    cmdHelp = button(this, QStringLiteral("&Help"), "cmdHelp");
    cmdHelp->hide();
    cmdClose = button(this, QStringLiteral("Close"), "cmdClose");
    cmdStop = button(this, QStringLiteral("&Stop"), "cmdStop");
    cmdStop->hide();
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setRange(0, 100);

    auto* left = new QVBoxLayout;
    left->addWidget(lblQueries);
    left->addWidget(grdQueries);
    auto* right = new QVBoxLayout;
    right->addWidget(lblMode);
    right->addWidget(pgcMain);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete, cmdRun, cmdExport, cmdHelp}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);
    resize(860, 520);

    // The fields are filtered for focus and key handling: validation on leaving, the script hint,
    // bouncing read-only focus, and Delete and Escape keys.
    for (QWidget* w : {static_cast<QWidget*>(edtName), static_cast<QWidget*>(mmoScript), static_cast<QWidget*>(edtExport),
                       static_cast<QWidget*>(grdQueries)})
        w->installEventFilter(this);
    // Ignored while loading_ is set, so loadList and showCurrent can move the current cell without
    // re-entering selectQuery.
    connect(grdQueries, &QTableWidget::currentCellChanged, this, [this](int Row) {
        if (!loading_) selectQuery(Row);
    });
    connect(grdQueries, &QTableWidget::cellDoubleClicked, this, [this] { cmdChangeClick(); });
    connect(edtName, &QLineEdit::textEdited, this, [this] {
        FieldsChanged = true;
        checkName();
    });
    // textChanged also fires for setPlainText calls made in code, hence the mode and loading_
    // guards: only real edits count.
    connect(mmoScript, &QPlainTextEdit::textChanged, this, [this] {
        if (mode_ != Mode::Browse && !loading_) FieldsChanged = true;
    });
    // FieldsChanged is reached without capturing this, so it is not per-window state.
    connect(edtExport, &QLineEdit::textEdited, this, [] { FieldsChanged = true; });
    // A cancelled save dialog keeps the typed name. The working directory is put back to DataDir,
    // and the export name is rechecked either way.
    connect(cmdBrowse, &QToolButton::clicked, this, [this] {
        const QString chosen = ui::prompter().saveFile(QStringLiteral("Select Excel File"), edtExport->text(), QStringLiteral("Excel files (*.xls)"));
        if (!chosen.isEmpty()) {
            edtExport->setText(chosen);
            FieldsChanged = true;
        }
        QDir::setCurrent(DataDir);
        checkExport();
    });
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmVaq::cmdAddClick);
    connect(cmdChange, &QPushButton::clicked, this, &TfrmVaq::cmdChangeClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmVaq::cmdDeleteClick);
    connect(cmdRun, &QPushButton::clicked, this, &TfrmVaq::cmdRunClick);
    connect(cmdExport, &QPushButton::clicked, this, &TfrmVaq::cmdExportClick);
    connect(cmdTest, &QPushButton::clicked, this, &TfrmVaq::cmdTestClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmVaq::cmdSaveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmVaq::cmdCancelClick);
    connect(cmdClose, &QPushButton::clicked, this, &TfrmVaq::reject);
    connect(cmdStop, &QPushButton::clicked, this, &TfrmVaq::cmdStopClick);
    runner_ = new ui::JobRunner(this);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ui::OpenWindow(QStringLiteral("TfrmVaqhelp")); });

    // Starts with no pending edits, the first stored query selected and all fields read-only.
    FieldsChanged = false;
    loadList(0);
    setMode(Mode::Browse);
}

// Returns 0 when there is no current row, which setMode and the actions treat as no stored query.
qint64 TfrmVaq::currentRecord() const
{
    const QTableWidgetItem* item = grdQueries->item(grdQueries->currentRow(), 0);
    return item ? item->data(kRecordRole).toLongLong() : 0;
}

QString TfrmVaq::currentName() const
{
    const QTableWidgetItem* item = grdQueries->item(grdQueries->currentRow(), 0);
    return item ? item->text() : QString();
}

// Rebuilds the list and selects the row whose record equals Current. When nothing matches (0 after
// a delete, for example), at stays 0 and the first row is taken. An empty table leaves no current
// cell, and showCurrent then shows the default query.
void TfrmVaq::loadList(qint64 Current)
{
    loading_ = true;
    const db::Result r = cdata::select(QStringLiteral("select record, name from vaqcmd order by name"));
    grdQueries->setRowCount(static_cast<int>(r.rows.size()));
    int at = 0;
    for (int i = 0; i < r.rows.size(); ++i) {
        auto* item = new QTableWidgetItem(r.rows.at(i).value(1).toString());
        item->setData(kRecordRole, r.rows.at(i).value(0));
        grdQueries->setItem(i, 0, item);
        if (r.rows.at(i).value(0).toLongLong() == Current) at = i;
    }
    // setCurrentCell is made while loading_ is still set, so the list handler skips it;
    // showCurrent below does the one refresh.
    if (!r.rows.isEmpty()) grdQueries->setCurrentCell(at, 0);
    loading_ = false;
    showCurrent();
}

void TfrmVaq::selectQuery(int Row)
{
    if (Row >= 0 && Row < grdQueries->rowCount()) grdQueries->setCurrentCell(Row, 0);
    showCurrent();
}

// Fills the details from the stored row and keeps it in asRead_, which cmdSaveClick passes to
// updateChanged as the row the edit started from. A missing record or a row that no longer exists
// shows defaults instead. loading_ keeps these texts from counting as edits.
void TfrmVaq::showCurrent()
{
    loading_ = true;
    const qint64 rec = currentRecord();
    // What a change of the query is held against.
    asRead_ = rec > 0 ? cdata::readRow(QStringLiteral("vaqcmd"), rec) : QVariantMap();
    if (asRead_.isEmpty()) {
        edtName->setText(QStringLiteral("New Query"));
        mmoScript->setPlainText(QStringLiteral("select * from glac"));
        edtExport->setText(QStringLiteral("VAQEXP.XLS"));
    } else {
        edtName->setText(asRead_.value(QStringLiteral("name")).toString());
        mmoScript->setPlainText(asRead_.value(QStringLiteral("script")).toString());
        edtExport->setText(asRead_.value(QStringLiteral("expfile")).toString());
    }
    loading_ = false;
    // Any earlier result belongs to the previous query, so it is dropped and the Details tab is
    // shown.
    closeResult();
    pgcMain->setCurrentIndex(0);
}

void TfrmVaq::closeResult()
{
    // Emptying result_ is what keeps Export disabled until the next successful run.
    result_ = db::Result();
    grdResults->clear();
    grdResults->setRowCount(0);
    grdResults->setColumnCount(0);
    cmdExport->setEnabled(false);
}

// Browse enables the list and the list actions; Adding and Changing enable the editors, Test, Save
// and Cancel. Change and Delete also need a stored record, and Save needs no invalid field. For
// example, Adding with a blank export name gives one invalid field, so Save stays off.
void TfrmVaq::setMode(Mode M)
{
    mode_ = M;
    const bool browse = M == Mode::Browse;
    edtName->setReadOnly(browse);
    mmoScript->setReadOnly(browse);
    edtExport->setEnabled(!browse);
    cmdBrowse->setEnabled(!browse);
    cmdTest->setEnabled(!browse);
    cmdSave->setEnabled(!browse && invalidFields() == 0);
    cmdCancel->setEnabled(!browse);
    cmdRun->setEnabled(browse);
    cmdClose->setEnabled(browse);
    cmdAdd->setEnabled(browse);
    cmdChange->setEnabled(browse && currentRecord() > 0);
    cmdDelete->setEnabled(browse && currentRecord() > 0);
    grdQueries->setEnabled(browse);
    cmdExport->setEnabled(browse && !result_.rows.isEmpty());
    lblMode->setText(browse ? QString()
                            : (M == Mode::Adding ? QStringLiteral("* Adding") : QStringLiteral("* Changing")) + QStringLiteral(" Query Details *"));
}

// An empty Reason clears the mark. The "invalid" property is what invalidFields counts, so Save is
// re-evaluated after every mark.
void TfrmVaq::mark(QWidget* Field, const QString& Reason)
{
    Field->setToolTip(Reason);
    Field->setProperty("invalid", !Reason.isEmpty());
    ui::paintFieldMark(Field, !Reason.isEmpty());
    cmdSave->setEnabled(mode_ != Mode::Browse && invalidFields() == 0);
}

int TfrmVaq::invalidFields() const
{
    int n = 0;
    // Each field adds 1 when marked invalid, so the result runs from 0 to 3.
    for (const QWidget* w : {static_cast<const QWidget*>(edtName), static_cast<const QWidget*>(mmoScript), static_cast<const QWidget*>(edtExport)})
        n += w->property("invalid").toBool();
    return n;
}

void TfrmVaq::checkName()
{
    // Passes 0 while adding and the current record while changing, so mode_ must already be set
    // when this runs.
    mark(edtName, CheckQueryName(edtName->text(), mode_ == Mode::Adding ? 0 : currentRecord()));
}

void TfrmVaq::checkScript()
{
    const QString trimmed = mmoScript->toPlainText().trimmed();
    // Writes back the trimmed script only when it differs, for example when the script has
    // trailing blank lines. loading_ keeps that rewrite from counting as an edit.
    if (trimmed != mmoScript->toPlainText()) {
        loading_ = true;
        mmoScript->setPlainText(trimmed);
        loading_ = false;
    }
    mark(mmoScript, CheckQueryScript(trimmed));
}

void TfrmVaq::checkExport()
{
    // A blank name is marked and left as typed. Otherwise the normalised name replaces the text
    // before the mark is cleared.
    if (edtExport->text().trimmed().isEmpty()) {
        mark(edtExport, QStringLiteral("Field cannot be blank"));
        return;
    }
    edtExport->setText(NormaliseExportFileName(edtExport->text()));
    mark(edtExport, QString());
}

bool TfrmVaq::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusIn) {
        // The "(tab to exit)" hint appears only while the script is editable; Tab leaves the
        // script because tab-changes-focus is on.
        if (Watched == mmoScript) lblTab->setVisible(mode_ != Mode::Browse);
        // A read-only field hands the focus back to the list.
        if (mode_ == Mode::Browse && (Watched == edtName || Watched == mmoScript)) QMetaObject::invokeMethod(grdQueries, "setFocus", Qt::QueuedConnection);
    } else if (Event->type() == QEvent::FocusOut && mode_ != Mode::Browse) {
        if (Watched == edtName) checkName();
        if (Watched == mmoScript) {
            lblTab->setVisible(false);
            checkScript();
        }
        if (Watched == edtExport) checkExport();
    } else if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Delete on the list is consumed here. cmdDeleteClick itself refuses outside Browse or
        // without a stored record.
        if (Watched == grdQueries && key->key() == Qt::Key_Delete) {
            cmdDeleteClick();
            return true;
        }
        // Escape in an edit mode discards the edit through cmdCancelClick instead of closing the
        // window.
        if (mode_ != Mode::Browse && key->key() == Qt::Key_Escape) {
            cmdCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmVaq::cmdAddClick()
{
    if (mode_ != Mode::Browse || !CheckModuleAccess(kAdd)) return;
    closeResult();
    pgcMain->setCurrentIndex(0);
    // Defaults are written under loading_, and mode_ is set to Adding before the checks so that
    // checkName passes 0. FieldsChanged is reset after the checks, so untouched defaults do not
    // prompt on close.
    loading_ = true;
    edtName->setText(NextNewQueryName());
    mmoScript->setPlainText(QStringLiteral("select glcode from glac"));
    edtExport->setText(QStringLiteral("VAQEXP.XLS"));
    loading_ = false;
    setMode(Mode::Adding);
    checkName();
    checkScript();
    checkExport();
    FieldsChanged = false;
    edtName->setFocus();
}

void TfrmVaq::cmdChangeClick()
{
    if (mode_ != Mode::Browse || currentRecord() <= 0 || !CheckModuleAccess(kChange)) return;
    pgcMain->setCurrentIndex(0);
    // The mode is set first, so checkName passes the current record; the fields keep the values
    // showCurrent loaded.
    setMode(Mode::Changing);
    checkName();
    checkScript();
    checkExport();
    FieldsChanged = false;
    edtName->setFocus();
}

void TfrmVaq::cmdSaveClick()
{
    if (mode_ == Mode::Browse) return;
    // All three fields are checked again, because one may not have lost focus since its last edit.
    checkName();
    checkScript();
    checkExport();
    if (invalidFields() > 0) return;
    const bool adding = mode_ == Mode::Adding;
    db::FieldValues values{{QStringLiteral("name"), edtName->text().trimmed()},
                           {QStringLiteral("script"), mmoScript->toPlainText()},
                           {QStringLiteral("expfile"), edtExport->text().trimmed()}};
    qint64 rec = currentRecord();
    QString notDurable;
    try {
        // The insert or update and the user log share one transaction. Any db::Error leaves the
        // window in its edit mode with the typed values kept.
        db::Transaction t(cdata::database());
        if (adding) {
            // The new record number returned by the insert is used to reselect the saved query
            // below.
            rec = cdata::insert(QStringLiteral("vaqcmd"), values);
        } else {
            // Given asRead_, the row as showCurrent read it, and the new values.
            cdata::updateChanged(QStringLiteral("vaqcmd"), rec, asRead_, values);
        }
        WriteUserLog((adding ? QStringLiteral("Add") : QStringLiteral("Change")) + QStringLiteral(" Script"),
                     adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), edtName->text().trimmed());
        // CommitSave returns text that ShowSaved is given after the list is reloaded.
        notDurable = CommitSave(t);
    } catch (const db::Error&) {
        // Another workstation's change to the same field, or the query
        // deleted meanwhile, is said as such; what was typed stays.
        // A lock or maintenance job elsewhere is a warning; anything else is
        // this window's error, with its cause.
        ShowSaveFailure(std::current_exception(), QStringLiteral("SaveQuery"),
                        QStringLiteral("This record could not be saved at this time. Please try again later."), true);
        return;
    }
    FieldsChanged = false;
    // loadList(rec) reselects the saved row, including a newly inserted one. Its showCurrent then
    // refreshes asRead_ from the stored row.
    mode_ = Mode::Browse;
    loadList(rec);
    setMode(Mode::Browse);
    grdQueries->setFocus();
    ShowSaved(notDurable);
}

void TfrmVaq::cmdCancelClick()
{
    // Marks are cleared while still in the edit mode. showCurrent then re-reads the stored row, so
    // every edit is dropped.
    for (QWidget* w : {static_cast<QWidget*>(edtName), static_cast<QWidget*>(mmoScript), static_cast<QWidget*>(edtExport)}) mark(w, QString());
    FieldsChanged = false;
    mode_ = Mode::Browse;
    showCurrent();
    setMode(Mode::Browse);
    grdQueries->setFocus();
}

// Shared between the window and the worker. stop is atomic because the window thread sets it while
// the worker polls it, and outcome is written by the worker and read only in runEnded.
struct TfrmVaq::Run {
    std::atomic<bool> stop{false};
    QueryRunOutcome outcome;
};

bool TfrmVaq::running() const
{
    return runner_->running();
}

void TfrmVaq::waitForRun()
{
    // Blocks the calling thread until the runner's current job, if any, has ended.
    runner_->wait();
}

void TfrmVaq::cmdStopClick()
{
    // Only raises the flag; the run ends when RunQueryScript sees it, and runEnded then reports
    // "Stopped".
    if (!run_) return;
    run_->stop = true;
    StatusBar1->setPanelText(0, QStringLiteral("Stopping..."));
}

// The script runs on the job runner's worker (its own connection), so that
// a long one leaves the window alive and can be stopped; the window's
// other controls wait meanwhile.
void TfrmVaq::run(bool Test)
{
    const QString script = mmoScript->toPlainText();
    // A blank or whitespace-only script, or a run already going, does nothing.
    if (script.trimmed().isEmpty() || running()) return;
    if (!CheckModuleAccess(kRun)) return;
    StatusBar1->setPanelText(0, QStringLiteral("Verifying..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disables every enabled direct child except Stop and remembers exactly those. Controls
    // already disabled by the mode are therefore not re-enabled afterwards.
    disabled_.clear();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == cmdStop || !w->isEnabled()) continue;
        w->setEnabled(false);
        disabled_ << w;
    }
    cmdStop->show();
    cmdStop->setEnabled(true);
    auto job = std::make_shared<Run>();
    run_ = job;
    ui::JobOptions options;
    // The routine takes the write lock itself, and only for a script that
    // writes.
    options.transaction = false;
    // Single-shot, so each run's handler is disconnected after its own finished signal and carries
    // that run's Test flag.
    connect(runner_, &ui::JobRunner::finished, this, [this, Test] { runEnded(Test); }, Qt::SingleShotConnection);
    // The job captures its own shared_ptr, so the outcome and the stop flag outlive the clearing
    // of run_.
    runner_->start(options, [job, script, Test](ui::JobReport&) {
        job->outcome = RunQueryScript(script, Test, [job] { return job->stop.load(); });
    });
}

void TfrmVaq::runEnded(bool Test)
{
    // run_ is taken and cleared, so Stop has nothing to act on once the run has ended.
    const std::shared_ptr<Run> job = std::exchange(run_, nullptr);
    QApplication::restoreOverrideCursor();
    cmdStop->hide();
    // QPointer skips any remembered control deleted meanwhile; the list is emptied by the
    // exchange.
    for (const QPointer<QWidget>& w : std::exchange(disabled_, {})) {
        if (w) w->setEnabled(true);
    }
    // Results are cleared before the outcome is read, so a stopped or failed run leaves no results
    // either.
    closeResult();
    if (!job) return;
    const QueryRunOutcome& o = job->outcome;
    if (o.stopped) {
        StatusBar1->setPanelText(0, QStringLiteral("Stopped"));
        return;
    }
    if (!o.ok) {
        StatusBar1->setPanelText(0, QStringLiteral("Error"));
        // A full disk is no fault of the script: said as what it is.
        ui::showError(o.diskFull ? QStringLiteral("There is not enough free space on the disk to hold the result of the run. "
                                                  "Free some space and run it again.")
                                 : QStringLiteral("Unable to perform the run request. Please re-check your command script."));
        return;
    }
    StatusBar1->setPanelText(0, QStringLiteral("Completed"));
    // What the script wrote is stored: a second run would write it again.
    ShowSaved(o.notDurable);
    // Zero rows gives a warning, and a test never fills the grid. A real run with rows fills the
    // grid from o.result, with integer and double cells right-aligned, and switches to Results.
    if (o.rows == 0) {
        ui::showWarning(QStringLiteral("No records found that match your criteria"));
    } else if (!Test) {
        result_ = o.result;
        grdResults->setColumnCount(static_cast<int>(result_.columns.size()));
        grdResults->setHorizontalHeaderLabels(result_.columns);
        grdResults->setRowCount(static_cast<int>(result_.rows.size()));
        for (int r = 0; r < result_.rows.size(); ++r) {
            for (int c = 0; c < result_.columns.size(); ++c) {
                const QVariant v = result_.rows.at(r).value(c);
                auto* item = new QTableWidgetItem(cellText(v));
                const auto type = v.typeId();
                if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grdResults->setItem(r, c, item);
            }
        }
        grdResults->resizeColumnsToContents();
        pgcMain->setCurrentIndex(1);
        cmdExport->setEnabled(mode_ == Mode::Browse && !result_.rows.isEmpty());
    }
    // A test that did not fail or stop is reported valid, even after the no-records warning, and
    // keeps Export off.
    if (Test) {
        ui::showInformation(QStringLiteral("The command script is valid"));
        cmdExport->setEnabled(false);
        edtName->setFocus();
    } else {
        // Logged under the name of the current list row.
        WriteUserLog(QStringLiteral("Run Script"), QStringLiteral("RUNSCRIPT"), currentName());
    }
}

void TfrmVaq::cmdDeleteClick()
{
    if (mode_ != Mode::Browse || currentRecord() <= 0 || !CheckModuleAccess(kDelete)) return;
    ui::Message m;
    m.kind = ui::MessageKind::Confirmation;
    m.caption = QStringLiteral("Confirm");
    m.text = QStringLiteral("Are you sure you want to DELETE this record?");
    m.buttons = ui::Button::Yes | ui::Button::No;
    m.defaultButton = ui::Button::No;
    // No is the default, so Enter does not delete.
    if (ui::prompter().message(m) != ui::Button::Yes) return;
    const QString name = currentName();
    // The log entry is written before the delete, using the name read first; the reload then
    // selects the first row.
    WriteUserLog(QStringLiteral("Delete Script"), QStringLiteral("DELETE"), name);
    cdata::execute(QStringLiteral("delete from vaqcmd where record=:nRecord"), {{QStringLiteral("nRecord"), currentRecord()}});
    loadList(0);
    setMode(Mode::Browse);
}

void TfrmVaq::cmdExportClick()
{
    if (result_.rows.isEmpty() || !CheckModuleAccess(kExport)) return;
    const QString typed = edtExport->text().trimmed();
    if (typed.isEmpty()) {
        ui::showWarning(QStringLiteral("Export file name not specified"));
        return;
    }
    // Backslashes become slashes, and a relative name is resolved against DataDir: "VAQEXP.XLS"
    // becomes DataDir/VAQEXP.XLS.
    QString path = QString(typed).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative()) path = QDir(DataDir).filePath(path);
    const QString written = ExportQueryResult(result_, path);
    // Success needs a non-empty returned path to a file that exists. Either failing gives the
    // error message.
    if (!written.isEmpty() && QFileInfo::exists(written)) {
        WriteUserLog(QStringLiteral("Export Script Results"), QStringLiteral("EXPORT"), currentName() + QStringLiteral(", ") + written);
        const qsizetype slash = written.lastIndexOf(QLatin1Char('/'));
        // Only the part after the last slash is uppercased: "/x/out/vaqexp.xls" is shown as
        // "/x/out/VAQEXP.XLS". With no slash, slash is -1, and the whole name is uppercased.
        ui::showInformation(QStringLiteral("Results successfully exported to ") + written.left(slash + 1) + written.mid(slash + 1).toUpper());
    } else {
        ui::showError(QStringLiteral("The export could not be carried out"));
    }
}

void TfrmVaq::reject()
{
    // Not while a script runs: Stop ends it first.
    if (running()) return;
    // Asks only when valid fields were edited. With any field still invalid, or with nothing
    // edited, the window closes without asking.
    if (mode_ != Mode::Browse && FieldsChanged && invalidFields() == 0) {
        ui::Message m;
        m.kind = ui::MessageKind::Confirmation;
        m.caption = QStringLiteral("Confirm");
        m.text = QStringLiteral("One or more fields have been updated. Are you sure you want to discard these changes?");
        m.buttons = ui::Button::Yes | ui::Button::No;
        m.defaultButton = ui::Button::No;
        if (ui::prompter().message(m) != ui::Button::Yes) return;
    }
    FieldsChanged = false;
    closeResult();
    QDialog::reject();
}

// Reads the vaqfld rows once, at construction, into three read-only columns ordered by
// description.
TfrmVaqhelp::TfrmVaqhelp(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmVaqhelp"));
    setWindowTitle(QStringLiteral("Help For Query Fields And Tables"));
    auto* note = new QLabel(QStringLiteral("Conditions compare a field with a value: text values go in apostrophes ('KL'), "
                                           "numbers without them (100.50)."),
                            this);
    note->setWordWrap(true);
    grdFields = new QTableWidget(0, 3, this);
    grdFields->setObjectName(QStringLiteral("grdFields"));
    grdFields->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Field Name"), QStringLiteral("Examples")});
    grdFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFields->verticalHeader()->hide();
    grdFields->horizontalHeader()->setStretchLastSection(true);
    const db::Result r = cdata::select(QStringLiteral("select desc, fieldname, param from vaqfld order by desc"));
    grdFields->setRowCount(static_cast<int>(r.rows.size()));
    for (int i = 0; i < r.rows.size(); ++i)
        for (int c = 0; c < 3; ++c) grdFields->setItem(i, c, new QTableWidgetItem(r.rows.at(i).value(c).toString()));
    grdFields->resizeColumnsToContents();
    auto* close = button(this, QStringLiteral("Close"), "cmdClose");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(note);
    outer->addWidget(grdFields);
    outer->addLayout(buttons);
    resize(560, 400);
}
