/*
 * Imports codes from a set of CSV files that sit together in one folder. The folder box and four
 * file boxes (GL, debtors, creditors, stock) are checked when each loses focus, and Start is
 * enabled only while no box is marked invalid and the confirmation box reads exactly YES. Start
 * copies the trimmed names and the chosen import type into a job on the window's runner. The
 * runner's status, log and line-done signals feed the status bar and memo while the job runs. The
 * finishing and finished signals restore the cursor and re-enable the window, and leaving saves
 * the names only when all five pass.
 */
#include "maintenance/forms/frmimpubs.h"

#include "core/globals.h"
#include "maintenance/forms/confirmedit.h"
#include "maintenance/importubs.h"
#include "platform/db/error.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Module code that is both checked for access and passed when the backup window is opened.
constexpr int kBackupCode = 3000005;

// Makes a named line edit under parent; callers may re-parent it later, as happens to dirEdit.
QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

TfrmImpubs::TfrmImpubs(int, QWidget* parent) : ui::JobDialog(parent)
{
    setObjectName(QStringLiteral("frmImpubs"));
    setWindowTitle(QStringLiteral("Import Codes From UBS Accounting Program"));
    // dirEdit must exist before the note that takes it is built; it is moved into the Criteria
    // group further down.
    dirEdit = box(this, "dirEdit");
    auto* note = makeNote(this,
                          QStringLiteral("This module imports codes from the UBS Accounting program. These codes are contained within CSV files exported from \n"
                                         "your UBS program and should be placed together in the same directory. Existing codes will not be removed.\n"
                                         "\n"
                                         "WARNING: You should make a complete backup of your data files before you start the import."),
                          dirEdit, 4);
    auto* group = new QGroupBox(QStringLiteral("Criteria"), this);
    // Only rbOne is read when the import starts, so the first import type applies whenever the
    // second is not checked.
    rbSage = new QRadioButton(QStringLiteral("S&age UBS"), group);
    rbSage->setChecked(true);
    rbOne = new QRadioButton(QStringLiteral("UBS &One"), group);
    dirEdit->setParent(group);
    edtGlname = box(group, "edtGlname");
    edtDrname = box(group, "edtDrname");
    edtCrname = box(group, "edtCrname");
    edtStname = box(group, "edtStname");
    auto* types = new QHBoxLayout;
    types->addWidget(rbSage);
    types->addWidget(rbOne);
    types->addStretch();
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Import Type:"), types);
    auto* dirRow = new QHBoxLayout;
    // The folder chooser starts from the box's current text, and the box is checked again after
    // the chooser returns.
    ui::BrowseButton(
        dirEdit, [](const QString& current) { return ui::prompter().chooseFolder(QStringLiteral("Select Directory"), current); },
        [this] { checkField(dirEdit); }, dirRow);
    form->addRow(ui::BuddyLabel(group, QStringLiteral("S&ource Directory:"), dirEdit), dirRow);
    // One table drives the four file rows, so each row gets the same browse button, label and
    // check wiring.
    const struct {
        QLineEdit* box;
        const char *label, *caption;
    } files[] = {{edtGlname, "&GL File Name:", "Select GL File"},
                 {edtDrname, "&Debtor File Name:", "Select Debtor File"},
                 {edtCrname, "&Creditor File Name:", "Select Creditor File"},
                 {edtStname, "Stoc&k File Name:", "Select Stock File"}};
    for (const auto& f : files) {
        auto* row = new QHBoxLayout;
        QLineEdit* edit = f.box;
        const QString caption = QString::fromUtf8(f.caption);
        // The dialogs start in the source folder while it is valid.
        ui::BrowseButton(
            edit,
            [this, caption](const QString&) {
                // Example: an empty folder box, or one whose last check marked it invalid, opens
                // the file dialog in DataDir; a valid typed folder opens it there.
                const QString typed = dirEdit->text().trimmed();
                const QString folder = typed.isEmpty() || dirEdit->property("invalid").toBool() ? DataDir : typed;
                return ui::prompter().openFile(caption, folder, QStringLiteral("CSV files (*.csv)|*.CSV"));
            },
            [this, edit] { checkField(edit); }, row);
        form->addRow(ui::BuddyLabel(group, QString::fromUtf8(f.label), edit), row);
    }
    memStatus = new QPlainTextEdit(this);
    memStatus->setObjectName(QStringLiteral("memStatus"));
    memStatus->setReadOnly(true);
    memStatus->setFocusPolicy(Qt::NoFocus);
    memStatus->setFixedHeight(100);
    edtYes = new ConfirmEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);
    auto* lblYes = new QLabel(QStringLiteral("T&ype YES To Confirm:"), this);
    lblYes->setBuddy(edtYes);
    cmdBackup = new QPushButton(QStringLiteral("&Backup"), this);
    cmdOK = new QPushButton(QStringLiteral("&Start"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Stays disabled until updateStart finds every box valid and YES typed.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // With no auto-default button, pressing Enter in a box presses none of these buttons.
    for (QPushButton* b : {cmdBackup, cmdOK, cmdCancel}) b->setAutoDefault(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdBackup);
    row->addWidget(lblYes);
    row->addWidget(edtYes);
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(note);
    outer->addWidget(group);
    outer->addWidget(memStatus);
    outer->addLayout(row);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);

    // Saved names are loaded without being checked; their marks appear only after a focus change
    // or a Start click.
    const UbsSettings s = LoadUbsSettings(DataDir);
    dirEdit->setText(s.folder);
    edtGlname->setText(s.gl);
    edtDrname->setText(s.debtors);
    edtCrname->setText(s.creditors);
    edtStname->setText(s.stock);
    // All five boxes are filtered so that leaving any of them runs its check.
    for (QLineEdit* e : {dirEdit, edtGlname, edtDrname, edtCrname, edtStname}) e->installEventFilter(this);
    connect(edtYes, &QLineEdit::textChanged, this, &TfrmImpubs::updateStart);
    connect(cmdBackup, &QPushButton::clicked, this, &TfrmImpubs::cmdBackupClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmImpubs::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    ui::JobRunner* runner = jobRunner();
    connect(runner, &ui::JobRunner::status, this, [this](const QString& Text) { StatusBar1->setPanelText(0, Text); });
    connect(runner, &ui::JobRunner::logLine, memStatus, &QPlainTextEdit::appendPlainText);
    // Appends "Done" plus the suffix to the memo's last line by rewriting the whole text. For
    // example, a last line "Importing debtors... " becomes "Importing debtors... Done".
    connect(runner, &ui::JobRunner::lineDone, this, [this](const QString& Suffix) {
        QStringList lines = memStatus->toPlainText().split(QLatin1Char('\n'));
        lines.last() += QStringLiteral("Done") + Suffix;
        memStatus->setPlainText(lines.join(QLatin1Char('\n')));
    });
    // Before the closing message: the window as it is after an import.
    connect(runner, &ui::JobRunner::finishing, this, [this] {
        // The wait cursor is restored only if one is set, so finishing and jobFinished, which both
        // restore, never pop a cursor twice.
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        setEnabled(true);
        StatusBar1->setPanelText(0, QStringLiteral("Completed"));
    });
    connect(runner, &ui::JobRunner::finished, this, [this] { jobFinished(); });
    dirEdit->setFocus();
}

int TfrmImpubs::invalidFields() const
{
    // A box whose "invalid" property was never set reads as false and counts as valid. For
    // example, two marked boxes give 2, which keeps Start disabled.
    int n = 0;
    for (const QLineEdit* e : {dirEdit, edtGlname, edtDrname, edtCrname, edtStname}) n += e->property("invalid").toBool();
    return n;
}

// An empty reason from the check means the box is valid; any other text becomes its tooltip and
// marks it invalid.
void TfrmImpubs::checkField(QLineEdit* Edit)
{
    // Only the file-name part goes to capitals: folders keep their case.
    const QString t = Edit->text().trimmed();
    // Example: "c:/exp/gl.csv" splits after the last slash into "c:/exp/" and "GL.CSV". With no
    // slash the index is -1, so the whole name is uppercased. The folder box is not rewritten at
    // all.
    const qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
    if (Edit != dirEdit) Edit->setText(t.left(slash + 1) + t.mid(slash + 1).toUpper());
    // Each file is checked against the folder box's current text, so changing the folder needs the
    // file boxes checked again, as checkFields does.
    const QString reason = Edit == dirEdit ? CheckUbsFolder(Edit->text()) : CheckUbsFile(dirEdit->text(), Edit->text());
    Edit->setToolTip(reason);
    Edit->setProperty("invalid", !reason.isEmpty());
    ui::paintFieldMark(Edit, !reason.isEmpty());
    updateStart();
}

void TfrmImpubs::checkFields()
{
    // The folder is checked first, ahead of the four files that depend on it.
    for (QLineEdit* e : {dirEdit, edtGlname, edtDrname, edtCrname, edtStname}) checkField(e);
}

void TfrmImpubs::updateStart()
{
    // The comparison is case-sensitive, so "yes" does not enable Start.
    cmdOK->setEnabled(invalidFields() == 0 && edtYes->text() == QLatin1String("YES"));
}

bool TfrmImpubs::eventFilter(QObject* Watched, QEvent* Event)
{
    // Any watched line edit that loses focus is checked. The base filter still decides the event,
    // so it is not consumed here.
    if (Event->type() == QEvent::FocusOut) {
        if (auto* e = qobject_cast<QLineEdit*>(Watched)) checkField(e);
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmImpubs::cmdBackupClick()
{
    // Focus goes back to the folder box whether or not access was granted.
    if (CheckModuleAccess(kBackupCode)) ui::OpenWindow(QStringLiteral("TfrmBackup"), kBackupCode);
    dirEdit->setFocus();
}

void TfrmImpubs::cmdOKClick()
{
    // Every box is rechecked before the button state is trusted, and a running job blocks a second
    // start.
    checkFields();
    if (!cmdOK->isEnabled() || jobRunning()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window stays disabled until the runner's finishing signal re-enables it.
    setEnabled(false);
    StatusBar1->setPanelText(0, QStringLiteral("Preparing..."));
    memStatus->clear();
    // The names and the type are copied by value into the job, so the worker reads no widgets.
    const UbsSettings files{dirEdit->text().trimmed(), edtGlname->text().trimmed(), edtDrname->text().trimmed(), edtCrname->text().trimmed(),
                            edtStname->text().trimmed()};
    const bool one = rbOne->isChecked();
    // The import runs on the runner's worker, in the runner's transaction;
    // its steps, memo lines and messages come back to this window.
    ui::JobOptions options;
    jobRunner()->start(options, [files, one](ui::JobReport& Report) {
        const UbsImportOutcome o = ImportUbsFiles(files, one, Report);
        // A failed outcome is raised as a db::Error carrying the outcome's message, so it never
        // reaches the success message.
        if (!o.ok) throw db::Error(db::ErrEngine, o.error);
        Report.finish(QStringLiteral("Import completed successfully"));
    });
}

// Clearing the YES box sends textChanged to updateStart, so another run needs YES typed again.
void TfrmImpubs::jobFinished()
{
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    setEnabled(true);
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
    edtYes->clear();
    cmdCancel->setEnabled(true);
    dirEdit->setFocus();
}

// The current directory goes back to DataDir, and the names are saved only when none of the five
// boxes fails its check.
void TfrmImpubs::leaving(int)
{
    QDir::setCurrent(DataDir);
    checkFields();
    if (invalidFields() == 0) {
        SaveUbsSettings({dirEdit->text().trimmed(), edtGlname->text().trimmed(), edtDrname->text().trimmed(), edtCrname->text().trimmed(),
                         edtStname->text().trimmed()});
    }
}
