/*
 * Resets the chosen groups of codes after a backup and a typed confirmation number. Start is
 * enabled only while the typed text equals the number drawn at construction, at least one option
 * is ticked and the backup slot is set. The job runs without the runner's transaction. Before it,
 * the tables and company query open on the main thread are closed, and they are reopened after it.
 * A shared Run carries that list, the result and any refusal between those steps. Log lines
 * advance the status and progress bars, and gauge positions tick the completion boxes. jobEnded
 * then either accepts after success or clears the ticks and warns.
 */
#include "maintenance/forms/frmreset.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "maintenance/forms/confirmedit.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Module code that is both checked for access and passed when the backup window is opened.
constexpr int kBackupCode = 3000005;

// Every option starts ticked, so all groups are chosen until the user unticks some.
QCheckBox* option(QWidget* parent, const QString& text, const char* name)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(true);
    return c;
}

// Completion ticks start unchecked. Their group is disabled, so only the gauge sets them.
QCheckBox* progressTick(QWidget* parent, const QString& text, const char* name)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The module's cursors and queries open on the main thread that the reset
// opens itself.
struct HeldOpen {
    QVector<db::Table*> tables;
    bool companies = false;  // the company list's query
};

// Active tables are collected before any is closed, so the list holds exactly those to reopen. A
// missing dtaMod or dtaQry3 is skipped, and the company query counts only if it exists and is
// active.
HeldOpen closeHeldOpen()
{
    HeldOpen held;
    if (dtaMod) {
        for (const TdtaMod::Entry& e : dtaMod->Tables()) {
            if (e.table && e.table->active()) held.tables << e.table;
        }
    }
    for (db::Table* t : held.tables) t->close();
    if (dtaQry3) {
        db::Query* q = dtaQry3->FindQuery(QStringLiteral("qrycosele"));
        held.companies = q && q->active();
        if (held.companies) OpenQueries(QStringLiteral("cosele"), false);
    }
    return held;
}

// Only what closeHeldOpen recorded is reopened; tables that were already closed stay closed.
void reopen(const HeldOpen& Held)
{
    for (db::Table* t : Held.tables) t->open();
    if (Held.companies) OpenQueries(QStringLiteral("cosele"), true);
}

}  // namespace

// Shared by the before and after hooks, the job and jobEnded. ok stays false unless RunReset
// returns true, and refusal holds the reason RunReset gives.
struct TfrmReset::Run {
    HeldOpen held;
    bool ok = false;
    QString refusal;
};

TfrmReset::TfrmReset(QWidget* parent) : ui::JobDialog(parent)
{
    setObjectName(QStringLiteral("frmReset"));
    setWindowTitle(QStringLiteral("Reset Data Files"));
    auto* banner = new QLabel(QStringLiteral("W A R N I N G"), this);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("QLabel { background: black; color: yellow; font-weight: bold; padding: 4px; }"));
    edtNumber = new ConfirmEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // At most six characters can be typed, and only an exact match with number_ enables Start.
    edtNumber->setMaxLength(6);
    edtNumber->setMaximumWidth(90);
    auto* note = makeNote(this,
                          QStringLiteral("This module resets all data files associated with the selections you make and prepares them for new\n"
                                         "data entries. Make sure that no one else is using VELTA Ledgro+ and this is what you want to do as\n"
                                         "this is NOT REVERSIBLE! At least one selection must be made and a backup is required.\n"
                                         "\n"
                                         "Once the process is completed, VELTA Ledgro+ will close."),
                          edtNumber, 5);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    chkGlcode = option(options, QStringLiteral("Reset &GL Codes/Type"), "chkGlcode");
    chkArcode = option(options, QStringLiteral("Reset &Debtor Codes"), "chkArcode");
    chkApcode = option(options, QStringLiteral("Reset &Creditor Codes"), "chkApcode");
    chkStkcode = option(options, QStringLiteral("Reset S&tock Codes"), "chkStkcode");
    chkMisc = option(options, QStringLiteral("Reset &Locations, Industry Codes, etc."), "chkMisc");
    auto* ol = new QVBoxLayout(options);
    for (QCheckBox* c : {chkGlcode, chkArcode, chkApcode, chkStkcode, chkMisc}) ol->addWidget(c);

    auto* progress = new QGroupBox(QStringLiteral("Reset Completion Status"), this);
    progress->setEnabled(false);
    chkDoneGl = progressTick(progress, QStringLiteral("General Ledger"), "chkDoneGl");
    chkDoneAr = progressTick(progress, QStringLiteral("Debtors' Ledger"), "chkDoneAr");
    chkDoneAp = progressTick(progress, QStringLiteral("Creditors' Ledger"), "chkDoneAp");
    chkDoneStock = progressTick(progress, QStringLiteral("Stock Ledger"), "chkDoneStock");
    chkDoneMisc = progressTick(progress, QStringLiteral("Miscellaneous"), "chkDoneMisc");
    auto* pl = new QVBoxLayout(progress);
    for (QCheckBox* c : {chkDoneGl, chkDoneAr, chkDoneAp, chkDoneStock, chkDoneMisc}) pl->addWidget(c);

    lblConfirm = new QLabel(this);
    lblConfirm->setObjectName(QStringLiteral("lblConfirm"));
    lblConfirm->setBuddy(edtNumber);
    cmdBackup = new QPushButton(QStringLiteral("&Backup"), this);
    cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    QFont bold = cmdBackup->font();
    bold.setBold(true);
    cmdBackup->setFont(bold);
    cmdStart = new QPushButton(QStringLiteral("&Start"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdBackup, cmdStart, cmdCancel}) b->setAutoDefault(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QString());
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    // Each log line adds one. For example, after three steps the bar stands at 3 of 6; jobEnded
    // sets it back to 0.
    ProgressBar1->setRange(0, 6);
    ProgressBar1->setValue(0);

    auto* groups = new QHBoxLayout;
    groups->addWidget(options);
    groups->addWidget(progress);
    auto* confirm = new QHBoxLayout;
    confirm->addWidget(lblConfirm);
    confirm->addWidget(edtNumber);
    confirm->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBackup);
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(banner);
    outer->addWidget(note);
    outer->addLayout(groups);
    outer->addLayout(confirm);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);

    // Set-up: no backup yet from this window, a new number, nothing changed.
    Settings[slot::BackupThisRun] = false;
    // A new number is drawn each time the window is built, so a number from an earlier window no
    // longer matches.
    number_ = DrawResetNumber();
    lblConfirm->setText(QStringLiteral("Type The Number <span style=\"color:red; font-weight:bold\">") + number_ +
                        QStringLiteral("</span> To Confirm:"));
    Settings[slot::DataChanged] = false;

    ui::JobRunner* runner = jobRunner();
    connect(runner, &ui::JobRunner::logLine, this, [this](const QString& Step) {
        StatusBar1->setPanelText(0, Step);
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    });
    // Done counts the groups finished. For example, Done = 2 ticks General Ledger and Debtors'
    // Ledger, and any value above five is capped by the list size.
    connect(runner, &ui::JobRunner::gauge, this, [this](ui::GaugeCommand Command, int Done) {
        if (Command != ui::GaugeCommand::Progress) return;
        const QList<QCheckBox*> ticks{chkDoneGl, chkDoneAr, chkDoneAp, chkDoneStock, chkDoneMisc};
        for (int g = 0; g < Done && g < ticks.size(); ++g) ticks.at(g)->setChecked(true);
    });
    connect(runner, &ui::JobRunner::finished, this, &TfrmReset::jobEnded);

    // Miscellaneous is allowed only with debtor codes: unticking debtors also unticks and disables
    // it.
    connect(chkArcode, &QCheckBox::toggled, this, [this](bool On) {
        if (!On) chkMisc->setChecked(false);
        chkMisc->setEnabled(On);
        updateStart();
    });
    for (QCheckBox* c : {chkGlcode, chkApcode, chkStkcode, chkMisc}) connect(c, &QCheckBox::toggled, this, &TfrmReset::updateStart);
    connect(edtNumber, &QLineEdit::textChanged, this, &TfrmReset::updateStart);
    connect(cmdBackup, &QPushButton::clicked, this, &TfrmReset::cmdBackupClick);
    connect(cmdStart, &QPushButton::clicked, this, &TfrmReset::cmdStartClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateStart();
    chkGlcode->setFocus();
}

ResetOptions TfrmReset::options() const
{
    ResetOptions o;
    o.glCodes = chkGlcode->isChecked();
    o.arCodes = chkArcode->isChecked();
    o.apCodes = chkApcode->isChecked();
    o.stockCodes = chkStkcode->isChecked();
    o.misc = chkMisc->isChecked();
    return o;
}

void TfrmReset::updateStart()
{
    // Example: the right number and two options ticked still leave Start disabled until the backup
    // slot is true.
    cmdStart->setEnabled(edtNumber->text() == number_ && options().any() && Settings[slot::BackupThisRun].toBool());
}

void TfrmReset::cmdBackupClick()
{
    // The slot is read right after the backup window call. When it is set, the button loses its
    // bold, and updateStart may then enable Start.
    if (CheckModuleAccess(kBackupCode)) {
        ui::OpenWindow(QStringLiteral("TfrmBackup"), kBackupCode);
        if (Settings[slot::BackupThisRun].toBool()) {
            QFont f = cmdBackup->font();
            f.setBold(false);
            cmdBackup->setFont(f);
        }
        updateStart();
    }
    edtNumber->setFocus();
}

void TfrmReset::cmdStartClick()
{
    // The conditions are evaluated again, so a stale enabled state cannot start a reset.
    updateStart();
    if (!cmdStart->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusBar1->setPanelText(0, QStringLiteral("Preparing Files..."));
    cmdStart->setEnabled(false);
    cmdCancel->setEnabled(false);
    setEnabled(false);

    // run_ keeps the Run for jobEnded, and each lambda holds its own copy, so it lives until every
    // step has used it.
    auto run = std::make_shared<Run>();
    run_ = run;
    ui::JobOptions o;
    // The reset holds its own transaction; the default rows go in through
    // the module's cursors, which the job opens on its own connection. Those
    // the main thread has open are closed first and opened again after.
    o.transaction = false;
    o.before = [run] { run->held = closeHeldOpen(); };
    o.after = [run] { reopen(run->held); };
    // The options are read on the main thread and copied into the job.
    const ResetOptions chosen = options();
    jobRunner()->start(o, [run, chosen](ui::JobReport& Report) {
        // Each step a line of the job (never merged with the next), which
        // the window shows on its status bar, one more on the gauge; the
        // groups done on the gauge's positions.
        struct Steps : ui::ProgressSink {
            ui::JobReport* report = nullptr;
            void step(const QString& Text) override { report->log(Text); }
            void position(int Done, int Groups) override
            {
                (void)Groups;
                report->gauge(ui::GaugeCommand::Progress, Done);
            }
            void logLine(const QString& Line) override { (void)Line; }
        } steps;
        steps.report = &Report;
        // The refusal is filled through the pointer, and the result is read only in jobEnded.
        run->ok = RunReset(chosen, steps, &run->refusal);
    });
}

void TfrmReset::jobEnded(const ui::JobResult& Result)
{
    // Moving run_ out leaves it empty, so an end with no new start sees no Run and counts as not
    // ended.
    const std::shared_ptr<Run> run = std::move(run_);
    // A failure outside the reset (it reports its own) has had its message
    // shown by the runner.
    const bool ended = Result.committed() && run;
    const bool ok = ended && run->ok;
    const QList<QCheckBox*> ticks{chkDoneGl, chkDoneAr, chkDoneAp, chkDoneStock, chkDoneMisc};
    // This matches the wait cursor set in cmdStartClick, so it is restored on every end.
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (ok) {
        StatusBar1->setPanelText(0, QStringLiteral("Completed"));
        ui::showInformation(QStringLiteral("The reset process has completed successfully and VELTA Ledgro+ will now close"));
    } else {
        for (QCheckBox* c : ticks) c->setChecked(false);
        StatusBar1->setPanelText(0, QStringLiteral("Error"));
        // A warning is shown only when the job committed: the refusal from the reset, or a general
        // message when it gave none.
        if (ended) {
            ui::showWarning(run->refusal.isEmpty() ? QStringLiteral("The reset process could not be carried out at this time. Please try again later.")
                                                   : run->refusal);
        }
    }
    // The bar, status text and number box are reset, so another attempt needs the number typed
    // again.
    ProgressBar1->setValue(0);
    cmdCancel->setEnabled(true);
    edtNumber->clear();
    StatusBar1->setPanelText(0, QString());
    // Only success sets DataChanged and accepts; after a failure the window stays open with focus
    // on the number.
    if (ok) {
        Settings[slot::DataChanged] = true;
        accept();
        return;
    }
    edtNumber->setFocus();
}
