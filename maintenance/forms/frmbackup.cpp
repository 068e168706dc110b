/*
 * Backs up the company data into a ZIP archive, or restores it from one, in a single dialog whose
 * mode is chosen by the Tag. The constructor builds the widgets, reads the backup folder and the
 * last archive from prefer, and wires the job runner's signals to the status list and the gauge.
 * The file name is checked when it loses the focus and again by Start. Start asks its
 * confirmations, locks the window, stores a shared Run in run_ and hands the job a lambda that
 * fills that Run. jobEnded takes run_ back, lists and shows the outcome, and unlocks the window.
 */
#include "maintenance/forms/frmbackup.h"

#include "core/globals.h"
#include "maintenance/backup.h"
#include "maintenance/forms/confirmedit.h"
#include "platform/db/database.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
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

// A Tag equal to this opens the window as a restore; any other Tag makes it a backup.
constexpr int kRestoreTag = 3000010;

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

const QString kBackupWarning = QStringLiteral("Make sure that no one else is using VELTA Ledgro+!");

}  // namespace

// The job's lambda fills this and jobEnded reads it. message and kind become the closing message
// box.
struct TfrmBackup::Run {
    bool completed = false;  // the archive was made, or the restore went through
    int count = 0;           // files archived or restored
    QString message;
    ui::MessageKind kind = ui::MessageKind::Information;
    QString archive;  // the archive's whole path
};

TfrmBackup::TfrmBackup(int Tag, QWidget* parent) : ui::JobDialog(parent), restore_(Tag == kRestoreTag)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(restore_ ? QStringLiteral("Restore Data Files") : QStringLiteral("Backup Data Files"));

    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // The backup note has explicit line breaks, so makeNote widens it to keep those lines. The
    // restore note is running text and is set to wrap at the note's width.
    const QString note =
        restore_ ? QStringLiteral("This module restores your data from the source file of your choice. Do not use this module unless you are sure "
                                  "that you really want to replace your existing data files. You may perform the restore process if your files "
                                  "are damaged, for example.")
                 : QStringLiteral("This module backs up your data files to the destination file of your choice. To ensure\n"
                                  "currency of data, it is recommended that daily backups be carried out on alternate\n"
                                  "sets of rewritable CD/DVDs, removable hard disks or USB drives.");
    mmoNote = makeNote(this, note, edtFile, 3);
    if (restore_) {
        mmoNote->setStyleSheet(QStringLiteral("QPlainTextEdit { background: yellow; color: black; }"));
        mmoNote->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    lstStatus = new QListWidget(this);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setFocusPolicy(Qt::NoFocus);
    lstStatus->setMinimumHeight(140);
    edtDir = new QLineEdit(this);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    edtDir->setReadOnly(true);
    edtDir->setFocusPolicy(Qt::NoFocus);
    cmdBrowse = new QToolButton(this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setText(QStringLiteral("..."));
    cmdBrowse->setFocusPolicy(Qt::NoFocus);
    lblWarning = new QLabel(restore_ ? QStringLiteral("* WARNING * Do not interrupt the restore process!") : kBackupWarning, this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setAlignment(Qt::AlignCenter);
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);
    lblYes = new QLabel(QStringLiteral("Type &YES to Confirm the Restore Process:"), this);
    edtYes = new ConfirmEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);
    lblYes->setBuddy(edtYes);
    cmdStart = new QPushButton(QStringLiteral("&Start"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setAutoDefault(false);
    cmdStart->setDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Backup Directory:"), edtDir);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile);
    fileRow->addWidget(cmdBrowse);
    auto* lblFile = new QLabel(QStringLiteral("&Backup File Name:"), this);
    lblFile->setBuddy(edtFile);
    form->addRow(lblFile, fileRow);
    auto* yesRow = new QHBoxLayout;
    yesRow->addWidget(lblYes);
    yesRow->addWidget(edtYes);
    yesRow->addStretch();
    yesRow->addWidget(cmdStart);
    yesRow->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(mmoNote);
    outer->addWidget(lstStatus);
    outer->addLayout(form);
    outer->addWidget(lblWarning);
    outer->addLayout(yesRow);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);
    resize(620, 460);

    // Set-up: the backup folder and, for a restore, the last archive.
    const db::Result p = cdata::select(QStringLiteral("select backupdir, lastbackup from prefer"));
    // With no prefer row the folder is BackupFolder of an empty name, and the file name starts
    // empty. An empty name, for either mode, gets the dated default name.
    const QString dir = p.rows.isEmpty() ? QString() : p.rows.first().value(0).toString().trimmed();
    folder_ = BackupFolder(dir);
    edtDir->setText(folder_);
    if (restore_ && !p.rows.isEmpty()) edtFile->setText(p.rows.first().value(1).toString().trimmed());
    if (edtFile->text().trimmed().isEmpty()) edtFile->setText(DefaultBackupFileName(QDateTime::currentDateTime()));
    // A backup needs no typed confirmation, so the hidden field is given YES and updateStart
    // enables Start. A restore starts with the field empty and Start disabled.
    if (restore_) {
        edtYes->clear();
    } else {
        Settings[slot::BackupThisRun] = false;
        lblYes->hide();
        edtYes->hide();
        edtYes->setText(QStringLiteral("YES"));
    }
    updateStart();

    ui::JobRunner* runner = jobRunner();
    connect(runner, &ui::JobRunner::logLine, this, [this](const QString& Line) {
        // Each log line starts a new stage or file, so the gauge goes back to 0 for it.
        lstStatus->addItem(Line);
        lstStatus->scrollToBottom();
        ProgressBar1->setValue(0);
    });
    connect(runner, &ui::JobRunner::lineDone, this, [this](const QString& Suffix) {
        // item() returns null for row -1, so a lineDone on an empty list is dropped. Otherwise
        // "Done" and the suffix are appended to the latest line.
        if (QListWidgetItem* last = lstStatus->item(lstStatus->count() - 1)) last->setText(last->text() + QStringLiteral("Done") + Suffix);
    });
    connect(runner, &ui::JobRunner::gauge, this, [this](ui::GaugeCommand Command, int Value) {
        // The maximum is always 100: the percentage of the current file.
        if (Command == ui::GaugeCommand::Progress) ProgressBar1->setValue(Value);
        if (Command == ui::GaugeCommand::Done) ProgressBar1->setValue(ProgressBar1->maximum());
    });
    connect(runner, &ui::JobRunner::finished, this, &TfrmBackup::jobEnded);

    // The filter runs the file-name rules when the field loses the focus.
    edtFile->installEventFilter(this);
    connect(edtYes, &QLineEdit::textChanged, this, &TfrmBackup::updateStart);
    connect(cmdStart, &QPushButton::clicked, this, &TfrmBackup::cmdStartClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBrowse, &QToolButton::clicked, this, &TfrmBackup::cmdBrowseClick);
    edtFile->setFocus();
}

TfrmBackup::~TfrmBackup()
{
    // Leaving the window always puts the current directory back to DataDir.
    QDir::setCurrent(DataDir);
}

void TfrmBackup::updateStart()
{
    // Only the exact text YES enables Start. Because of ConfirmEdit's upper-casing, typing "yes"
    // counts too.
    cmdStart->setEnabled(edtYes->text() == QLatin1String("YES"));
}

QString TfrmBackup::statusText() const
{
    return StatusBar1->panelText(0);
}

void TfrmBackup::setStatus(const QString& Text)
{
    StatusBar1->setPanelText(0, Text);
}

bool TfrmBackup::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtFile && Event->type() == QEvent::FocusOut) {
        // Leaving for the browse button or Cancel is no reason to complain.
        QWidget* next = QApplication::focusWidget();
        // focusWidget here is the widget taking the focus. The check is skipped while the dialog
        // is hidden, so hiding it raises no warning.
        if (next != cmdCancel && next != cmdBrowse && isVisible()) edtFileExit();
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TfrmBackup::edtFileExit()
{
    if (browsed_) {
        // After a browse the current directory is set back to DataDir, and this happens once per
        // browse.
        QDir::setCurrent(DataDir);
        browsed_ = false;
    }
    const BackupNameCheck c = CheckBackupFileName(edtFile->text(), folder_, restore_, QDateTime::currentDateTime());
    // The name as CheckBackupFileName returns it is written back whether it passes or not, so the
    // warning refers to what the field now shows.
    edtFile->setText(c.name);
    if (!c.warning.isEmpty()) {
        ui::showWarning(c.warning);
        edtFile->setFocus();
        return false;
    }
    return true;
}

void TfrmBackup::cmdBrowseClick()
{
    // A save dialog starts at the full path of the current name, while an open dialog starts in
    // the backup folder. browsed_ is set even when the dialog is cancelled.
    const QString start = BackupArchivePath(edtFile->text().trimmed(), folder_);
    const QString filter = QStringLiteral("Compressed files (*.zip)");
    const QString chosen = restore_ ? ui::prompter().openFile(QStringLiteral("Select Backup File Name"), folder_, filter)
                                    : ui::prompter().saveFile(QStringLiteral("Select Backup File Name"), start, filter);
    browsed_ = true;
    if (!chosen.isEmpty()) edtFile->setText(chosen);
    edtFile->setFocus();
}

void TfrmBackup::cmdStartClick()
{
    // Guards a call made while Start is disabled. The file-name rules then run again, since the
    // name must pass before any job starts.
    if (!cmdStart->isEnabled()) return;
    if (!edtFileExit()) return;
    const QString name = edtFile->text();
    const QString archive = BackupArchivePath(name, folder_);
    // Only a backup asks before overwriting an existing archive. No is the default, and refusing
    // returns the focus to the file name.
    if (!restore_ && QFileInfo::exists(archive)) {
        ui::Message m;
        m.kind = ui::MessageKind::Confirmation;
        m.caption = QStringLiteral("Confirmation");
        m.text = QStringLiteral("File ") + name + QStringLiteral(" exists. Overwrite?");
        m.buttons = ui::Button::Yes | ui::Button::No;
        m.defaultButton = ui::Button::No;
        if (ui::prompter().message(m) != ui::Button::Yes) {
            edtFile->setFocus();
            return;
        }
    }
    // Another company's archive replaces these books only when the user
    // says so, for that company.
    QString otherCompany;
    if (restore_) {
        // An empty question means there is nothing to confirm. otherCompany is filled through the
        // pointer and goes to the restore's options.
        const QString question = OtherCompanyQuestion(archive, name, &otherCompany);
        if (!question.isEmpty()) {
            ui::Message m;
            m.kind = ui::MessageKind::Confirmation;
            m.caption = QStringLiteral("Confirmation");
            m.text = question;
            m.buttons = ui::Button::Yes | ui::Button::No;
            m.defaultButton = ui::Button::No;
            if (ui::prompter().message(m) != ui::Button::Yes) {
                edtFile->setFocus();
                return;
            }
        }
    }
    const QString word = restore_ ? QStringLiteral("Restore") : QStringLiteral("Backup");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lstStatus->clear();
    lstStatus->addItem(word + QStringLiteral(" Started At ") + stamp());
    edtYes->setEnabled(false);
    cmdStart->setEnabled(false);
    cmdCancel->setEnabled(false);
    setStatus(restore_ ? QStringLiteral("Restoring Data Files") : QStringLiteral("Backing Up Data Files"));
    lblWarning->setText(QStringLiteral("* WARNING * Do not interrupt the ") + word.toLower() + QStringLiteral(" process!"));
    // The whole dialog stays disabled until jobEnded re-enables it.
    setEnabled(false);

    // The job's outcome, as the window tells it when the job has ended.
    auto run = std::make_shared<Run>();
    run->archive = archive;
    run_ = run;
    ui::JobOptions o;
    o.transaction = false;
    if (restore_) {
        // The main thread lets go of the folder's files before they are
        // replaced, and opens the restored ones at its next use after.
        const QString company = DataDir;
        o.before = [company] { db::Session::reopenFolder(company); };
        o.after = [company] { db::Session::reopenFolder(company); };
    }
    const bool restore = restore_;
    jobRunner()->start(o, [run, restore, archive, name, otherCompany](ui::JobReport& Report) {
        // Each stage and file a line of the status list, done when it ends;
        // the percentage of the current file on the gauge.
        if (restore) {
            RestoreOptions options;
            options.otherCompany = otherCompany;
            const RestoreOutcome r = RunRestore(archive, name, Report, options);
            // A refused restore leaves completed false, so the list reads Not Completed while its
            // error is still shown.
            if (r.refused) {
                run->message = r.error;
                run->kind = ui::MessageKind::Error;
                return;
            }
            run->completed = true;
            run->count = r.restored;
            run->message = RestoreMessage(r);
            // Files left unrestored make the outcome an error. A warning is appended to the
            // message, and it raises the kind only from Information, so an error stays an error.
            if (r.notRestored > 0) run->kind = ui::MessageKind::Error;
            if (!r.warning.isEmpty()) {
                run->message += QLatin1Char('\n') + r.warning;
                if (run->kind == ui::MessageKind::Information) run->kind = ui::MessageKind::Warning;
            }
            return;
        }
        const BackupOutcome b = RunBackup(archive, name, Report);
        // A failed backup leaves completed false. A warning on a good one always gives Warning,
        // since the kind is still Information at that point.
        if (!b.ok) {
            run->message = b.error;
            run->kind = ui::MessageKind::Error;
            return;
        }
        run->completed = true;
        run->count = b.count;
        run->message = BackupMessage(b.count);
        if (!b.warning.isEmpty()) {
            run->message += QLatin1Char('\n') + b.warning;
            run->kind = ui::MessageKind::Warning;
        }
    });
}

void TfrmBackup::jobEnded(const ui::JobResult& Result)
{
    // Moving run_ out empties it, so a second finished signal finds no Run and shows no message.
    const std::shared_ptr<Run> run = std::move(run_);
    const QString word = restore_ ? QStringLiteral("Restore") : QStringLiteral("Backup");
    // A job that failed outside the routines (they report their own
    // failures) has had its message shown by the runner.
    const bool ended = Result.committed() && run;
    // ended needs a committed result and a Run, and completed also needs the routine's own
    // success. A refused restore is therefore ended but not completed: Not Completed is listed and
    // its error is shown.
    const bool completed = ended && run->completed;
    if (completed) {
        setStatus(word + QStringLiteral(" Completed"));
        // Where the archive is, whatever the name typed was relative to.
        if (!restore_) lstStatus->addItem(QStringLiteral("Backup File: ") + run->archive);
        lstStatus->addItem(QString::number(run->count) + QStringLiteral(" Files Processed."));
        lstStatus->addItem(word + QStringLiteral(" Completed At ") + stamp());
    } else {
        lstStatus->addItem(word + QStringLiteral(" Not Completed At ") + stamp());
    }
    lstStatus->scrollToBottom();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (ended) {
        ui::Message m;
        m.kind = run->kind;
        m.text = run->message;
        ui::prompter().message(m);
    }

    ProgressBar1->setValue(0);
    setStatus(QStringLiteral("Ready"));
    edtFile->setEnabled(true);
    edtYes->setEnabled(true);
    // A restore needs YES to be typed again; clearing the field leaves Start disabled through
    // updateStart.
    if (restore_) edtYes->clear();
    cmdCancel->setEnabled(true);
    updateStart();
    lblWarning->setText(restore_ ? QStringLiteral("* WARNING * Do not interrupt the restore process!") : kBackupWarning);
    // A backup opened from another window, with OpenedFromForm set as the clear-invoices window
    // does, closes itself on success. In every other case Cancel becomes Close and keeps the
    // window open.
    if (!restore_ && completed && OpenedFromForm) {
        accept();
        return;
    }
    cmdCancel->setText(QStringLiteral("Close"));
    cmdCancel->setFocus();
}
