/*
 * One dialog serves two imports, chosen by the tag. With kEarlierTag it imports a whole earlier
 * edition's data from a folder. With any other tag it loads a general-insurance file into the
 * impgi table, validates it, shows the rows and lets the user post them to a GL batch. Field
 * checks run when a box loses focus or a browse ends; they mark bad boxes and, together with the
 * typed YES, decide whether Import is enabled. Every import and posting runs on the job runner
 * with a shared outcome held in import_, gi_ or post_, and jobEnded picks the handler from post_
 * and the mode. On leaving, the source folder or file is written back to the preferences.
 */
#include "maintenance/forms/frmimpqodata.h"

#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/forms/confirmedit.h"
#include "maintenance/importearlier.h"
#include "maintenance/importgi.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QComboBox>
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
#include <QVBoxLayout>

namespace {

// The tag that selects the earlier-edition mode; any other tag selects the general-insurance mode.
constexpr int kEarlierTag = 5000060;
constexpr int kBackupCode = 3000005;

// Formats amounts with thousands separators and two decimals and puts a minus in front of
// negatives; for example -1234.5 gives -1,234.50.
QString money(double V)
{
    return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), V);
}

}  // namespace

// What the general-insurance import's job leaves for the window.
struct GiImportOutcome {
    GiLoadOutcome load;
    // Set only when the load succeeded with at least one row and the check ran. giImportEnded
    // treats false as a run with nothing to report except the load.
    bool validated = false;
    GiValidation validation;
};

// earlier_ is fixed at construction and decides the title, which widgets are shown and which job
// cmdOKClick starts.
TfrmImpqodata::TfrmImpqodata(int Tag, QWidget* parent) : ui::JobDialog(parent), earlier_(Tag == kEarlierTag)
{
    setObjectName(QStringLiteral("frmImpqodata"));
    setWindowTitle(earlier_ ? QStringLiteral("Import Data From Pre-MIRA (VELTA) Software") : QStringLiteral("Import Data From General Insurance System"));
    dirEdit = new QLineEdit(this);
    dirEdit->setObjectName(QStringLiteral("dirEdit"));
    edtFilename = new QLineEdit(this);
    edtFilename->setObjectName(QStringLiteral("edtFilename"));
    // The box of the active mode, which takes the focus when the window opens.
    QLineEdit* first = earlier_ ? dirEdit : edtFilename;
    const QString note =
        earlier_ ? QStringLiteral("This module imports data from VELTA Accounting and replaces existing data in MIRA. Ensure that this process is done "
                                  "BEFORE you start entering new data. If you have multiple companies and directories, make sure that you are using the "
                                  "correct company's data and are in the correct directory (refer to the bottom left) before this process is carried out.\n\n"
                                  "If the import process is carried out successfully, the window will close and MIRA will proceed with rebuilding the ledgers "
                                  "followed by validation.")
                 : QStringLiteral("This module imports data from the external general insurance (GI) system, verifies it and waits for you to proceed with the "
                                  "posting to a selected GL batch. GI data that was previously posted for the import ID will be removed first. If you have "
                                  "multiple companies and directories, make sure that you are using the correct company's data and are in the correct "
                                  "directory (refer to the bottom left) before this process is carried out.\n\n"
                                  "When the import process is completed, VELTA MIRA will proceed with rebuilding the ledgers followed by validation.");
    QPlainTextEdit* mmoNote = makeNote(this, note, first, 7);
    mmoNote->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    staConame = new QLabel(this);
    staConame->setObjectName(QStringLiteral("staConame"));
    cboBatch = new QComboBox(this);
    cboBatch->setObjectName(QStringLiteral("cboBatch"));
    lblBatchDesc = new QLabel(this);
    edtImpid = new QLineEdit(this);
    edtImpid->setObjectName(QStringLiteral("edtImpid"));
    // The import ID is limited to 10 characters.
    edtImpid->setMaxLength(10);
    lblImpidStatus = new QLabel(this);
    edtYes = new ConfirmEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);

    auto* form = new QFormLayout;
    // Each mode hides the other mode's widgets instead of not creating them, because checkFields,
    // invalidFields and leaving reach all of them.
    if (earlier_) {
        auto* dirRow = new QHBoxLayout;
        ui::BrowseButton(
            dirEdit, [](const QString& current) { return ui::prompter().chooseFolder(QStringLiteral("Select Directory"), current); },
            [this] { checkFields(); }, dirRow);
        form->addRow(ui::BuddyLabel(this, QStringLiteral("S&ource Directory:"), dirEdit), dirRow);
        form->addRow(QStringLiteral("Company Name:"), staConame);
        edtFilename->hide();
        cboBatch->hide();
        lblBatchDesc->hide();
        edtImpid->hide();
        lblImpidStatus->hide();
    } else {
        auto* fileRow = new QHBoxLayout;
        ui::BrowseButton(
            edtFilename,
            [](const QString& current) {
                // The dialog opens in the folder of the file named in the box.
                const QString folder = current.isEmpty() ? DataDir : QFileInfo(current).absolutePath();
                return ui::prompter().openFile(QStringLiteral("Select GIS File"), folder,
                                               QStringLiteral("Paradox files (*.db)|*.DB"));
            },
            [this] { checkFields(); }, fileRow);
        form->addRow(ui::BuddyLabel(this, QStringLiteral("S&ource File Name:"), edtFilename), fileRow);
        auto* batchRow = new QHBoxLayout;
        batchRow->addWidget(cboBatch);
        batchRow->addWidget(lblBatchDesc, 1);
        auto* lblBatch = new QLabel(QStringLiteral("GL &Batch To Use:"), this);
        lblBatch->setBuddy(cboBatch);
        form->addRow(lblBatch, batchRow);
        auto* idRow = new QHBoxLayout;
        idRow->addWidget(edtImpid);
        idRow->addWidget(lblImpidStatus, 1);
        auto* lblImpid = new QLabel(QStringLiteral("I&mport ID (F2):"), this);
        lblImpid->setBuddy(edtImpid);
        form->addRow(lblImpid, idRow);
        dirEdit->hide();
        staConame->hide();
    }
    form->addRow(QStringLiteral("T&ype YES To Confirm:"), edtYes);

    pgcMain = new QTabWidget(this);
    memLog = new QPlainTextEdit(pgcMain);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    pgcMain->addTab(memLog, QStringLiteral("Import Status "));
    auto* dataPage = new QWidget(pgcMain);
    grdImpgi = new QTableWidget(0, 12, dataPage);
    grdImpgi->setObjectName(QStringLiteral("grdImpgi"));
    grdImpgi->setHorizontalHeaderLabels({"Date", "Type", "Amount", "DR A/C", "Debit GL Name", "CR A/C", "Credit GL Name", "Rct. No.", "Payment Part.",
                                         "Description", "Customer", "Error Message"});
    grdImpgi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdImpgi->verticalHeader()->hide();
    grdImpgi->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdImpgi->horizontalHeader()->setStretchLastSection(true);
    lblSum = new QLabel(dataPage);
    lblSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* dl = new QVBoxLayout(dataPage);
    dl->addWidget(grdImpgi);
    dl->addWidget(lblSum);
    // The data tab exists only in the general-insurance mode. It is index 1, which giImportEnded,
    // cmdListClick and cmdPostClick switch to.
    if (!earlier_) pgcMain->addTab(dataPage, QStringLiteral("Imported Data "));
    // Stays hidden until giImportEnded finds totals that don't match.
    lblTotals = new QLabel(QStringLiteral(" Total debits/credits do not match "), this);
    lblTotals->setStyleSheet(QStringLiteral("QLabel { color: yellow; background: black; font-weight: bold; }"));
    lblTotals->hide();

    cmdBackup = new QPushButton(QStringLiteral("&Backup"), this);
    QFont bold = cmdBackup->font();
    bold.setBold(true);
    cmdBackup->setFont(bold);
    cmdList = new QPushButton(QStringLiteral("&List"), this);
    cmdPost = new QPushButton(QStringLiteral("&Post"), this);
    cmdOK = new QPushButton(QStringLiteral("&Import"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {cmdBackup, cmdList, cmdPost, cmdOK, cmdCancel}) b->setAutoDefault(false);
    // List and Post start disabled; updateButtons enables them once impgi has rows.
    cmdList->setEnabled(false);
    cmdPost->setEnabled(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    auto* buttons = new QHBoxLayout;
    if (!earlier_) {
        buttons->addWidget(cmdBackup);
        buttons->addWidget(lblTotals);
    } else {
        cmdBackup->hide();
        cmdList->hide();
        cmdPost->hide();
    }
    buttons->addStretch();
    if (!earlier_) {
        buttons->addWidget(cmdList);
        buttons->addWidget(cmdPost);
    }
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(mmoNote);
    outer->addLayout(form);
    outer->addWidget(pgcMain, 1);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);
    resize(earlier_ ? 760 : 1180, earlier_ ? 480 : 600);

    // Both saved paths are read in one query: column 0 is the folder and column 1 the file. With
    // no preferences row, the box is left empty.
    const db::Result p = cdata::select(QStringLiteral("select impqodir, impgifile from prefer"));
    if (earlier_) {
        dirEdit->setText(p.rows.isEmpty() ? QString() : p.rows.first().value(0).toString().trimmed());
    } else {
        edtFilename->setText(p.rows.isEmpty() ? QString() : p.rows.first().value(1).toString().trimmed());
        edtImpid->setText(DefaultGiImportId(ProgramDate));
        // Lists only GT-module batches whose id doesn't begin with "!!". Each description is
        // stored as item data and shown in the label beside the box.
        for (const db::Row& r : cdata::select(QStringLiteral("select batchid, description from batch where module='GT' and not batchid like '!!%' order by batchid")).rows)
            cboBatch->addItem(r.value(0).toString(), r.value(1));
        // The first batch listed, which cmdPostClick uses when the combo's text is blank.
        fallbackBatch_ = cboBatch->count() > 0 ? cboBatch->itemText(0) : QString();
        lblBatchDesc->setText(cboBatch->currentData().toString());
        connect(cboBatch, &QComboBox::currentIndexChanged, this, [this] { lblBatchDesc->setText(cboBatch->currentData().toString()); });
        // Posting stays off until an import in this window validates with matching totals, even if
        // impgi already holds rows that loadGrid shows.
        canPost_ = false;
        loadGrid();
    }
    ui::JobRunner* runner = jobRunner();
    connect(runner, &ui::JobRunner::logLine, memLog, &QPlainTextEdit::appendPlainText);
    connect(runner, &ui::JobRunner::lineDone, this, &TfrmImpqodata::logDone);
    connect(runner, &ui::JobRunner::status, this, [this](const QString& Text) { StatusBar1->setPanelText(0, Text); });
    // Max sets the range, Done fills the bar, and any other command sets the value.
    connect(runner, &ui::JobRunner::gauge, this, [this](ui::GaugeCommand Command, int Value) {
        if (Command == ui::GaugeCommand::Max) ProgressBar1->setRange(0, Value);
        else ProgressBar1->setValue(Command == ui::GaugeCommand::Done ? ProgressBar1->maximum() : Value);
    });
    connect(runner, &ui::JobRunner::finished, this, &TfrmImpqodata::jobEnded);
    // The filter re-runs the checks when one of these boxes loses focus, and it handles F2 on the
    // import ID.
    for (QLineEdit* e : {dirEdit, edtFilename, edtImpid}) e->installEventFilter(this);
    connect(edtYes, &QLineEdit::textChanged, this, &TfrmImpqodata::updateButtons);
    // Typed text is upper-cased with the cursor kept in place. textEdited is not emitted by
    // setText, so this handler does not call itself again.
    connect(edtImpid, &QLineEdit::textEdited, this, [this](const QString& T) {
        const int at = edtImpid->cursorPosition();
        edtImpid->setText(T.toUpper());
        edtImpid->setCursorPosition(at);
    });
    connect(cmdOK, &QPushButton::clicked, this, &TfrmImpqodata::cmdOKClick);
    connect(cmdList, &QPushButton::clicked, this, &TfrmImpqodata::cmdListClick);
    connect(cmdPost, &QPushButton::clicked, this, &TfrmImpqodata::cmdPostClick);
    connect(cmdBackup, &QPushButton::clicked, this, &TfrmImpqodata::cmdBackupClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first check marks empty or bad paths, so Import starts disabled.
    checkFields();
    first->setFocus();
}

// The reason doubles as the tooltip. An empty reason clears the tooltip and the mark, and the
// "invalid" property it sets is what invalidFields counts.
void TfrmImpqodata::mark(QLineEdit* Edit, const QString& Reason)
{
    Edit->setToolTip(Reason);
    Edit->setProperty("invalid", !Reason.isEmpty());
    ui::paintFieldMark(Edit, !Reason.isEmpty());
}

// Counts marked boxes among all three. The other mode's hidden boxes are never marked, so their
// unset property reads false and they count as valid.
int TfrmImpqodata::invalidFields() const
{
    int n = 0;
    for (const QLineEdit* e : {dirEdit, edtFilename, edtImpid}) n += e->property("invalid").toBool();
    return n;
}

void TfrmImpqodata::checkFields()
{
    if (earlier_) {
        const QString reason = CheckEarlierEditionFolder(dirEdit->text());
        mark(dirEdit, reason);
        // The company name is read from prefer only when the folder passes its check; otherwise
        // the label is cleared.
        staConame->setText(reason.isEmpty() ? cdata::scalar(QStringLiteral("select coname from prefer")).toString() : QString());
    } else {
        // The file to read is named as it is on disk: in capitals it would
        // be another file here.
        edtFilename->setText(edtFilename->text().trimmed());
        // The file's reason from CheckGiFile becomes the box's mark and tooltip.
        mark(edtFilename, CheckGiFile(edtFilename->text()));
        const QString id = edtImpid->text().trimmed();
        // Here the import ID only has to be non-blank; the label beside it shows what
        // GiImportIdStatus reports for the trimmed text.
        mark(edtImpid, id.isEmpty() ? QStringLiteral("Field cannot be blank") : QString());
        lblImpidStatus->setText(GiImportIdStatus(id));
    }
    // Each check ends with the working directory set to DataDir.
    QDir::setCurrent(DataDir);
    updateButtons();
}

void TfrmImpqodata::updateButtons()
{
    // Import needs no marked box and the confirm box holding exactly "YES", in capitals.
    cmdOK->setEnabled(invalidFields() == 0 && edtYes->text() == QLatin1String("YES"));
    if (!earlier_) {
        // List also needs the reports window to be registered, and Post also needs canPost_.
        const bool rows = GiRows() > 0;
        cmdList->setEnabled(rows && ui::windowRegistry().has(QStringLiteral("TfrmReports")));
        cmdPost->setEnabled(rows && canPost_);
    }
}

bool TfrmImpqodata::eventFilter(QObject* Watched, QEvent* Event)
{
    // Leaving any of the three boxes re-runs the whole check.
    if (Event->type() == QEvent::FocusOut && (Watched == dirEdit || Watched == edtFilename || Watched == edtImpid)) checkFields();
    // F2 opens the lookup seeded with the current ID. An empty choice keeps the text, and the key
    // is consumed so the box never sees it.
    if (Watched == edtImpid && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F2) {
        const QString chosen = ui::lookupCode(9000310, edtImpid->text()).trimmed();
        if (!chosen.isEmpty()) edtImpid->setText(chosen);
        checkFields();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Appends "Done" to the last log line, so "Preparing tables..." becomes "Preparing tables...Done"
// when the runner reports that the step ended.
void TfrmImpqodata::logDone()
{
    QStringList lines = memLog->toPlainText().split(QLatin1Char('\n'));
    if (lines.isEmpty()) return;
    lines.last() += QStringLiteral("Done");
    memLog->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmImpqodata::loadGrid()
{
    // The left joins keep rows whose debit or credit code has no GL account, with a blank name;
    // ordering by record keeps the file's order.
    const db::Result r = cdata::select(QStringLiteral("select a.date, a.type, a.amount, a.dracno, b.glname as drname, a.cracno, c.glname as crname, a.rctno, "
                                                      "a.paypart, a.desc, a.customer, a.error from impgi a left join glac b on (a.dracno=b.glcode) "
                                                      "left join glac c on (a.cracno=c.glcode) order by a.record"));
    grdImpgi->setRowCount(static_cast<int>(r.rows.size()));
    double sum = 0;
    for (int i = 0; i < r.rows.size(); ++i) {
        // A row with any text in its error column has every cell painted yellow on black.
        const bool error = !r.rows.at(i).value(11).toString().trimmed().isEmpty();
        for (int c = 0; c < 12; ++c) {
            const QVariant v = r.rows.at(i).value(c);
            // Column 0 is shown as a date, column 2 as a formatted amount, and the rest as text.
            auto* item = new QTableWidgetItem(c == 0 ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : c == 2 ? money(v.toDouble()) : v.toString());
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (error) {
                item->setBackground(Qt::black);
                item->setForeground(Qt::yellow);
            }
            grdImpgi->setItem(i, c, item);
        }
        // The sum covers every row's amount, error rows included; for example, rows of 100.00 and
        // -40.00 give 60.00.
        sum += r.rows.at(i).value(2).toDouble();
    }
    lblSum->setText(money(sum));
}

void TfrmImpqodata::cmdOKClick()
{
    // Checks again so that a box edited but not yet left is judged before the enabled test.
    checkFields();
    if (!cmdOK->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The whole window stays disabled until the handler for the finished job enables it again.
    setEnabled(false);
    memLog->clear();
    if (earlier_) {
        memLog->appendPlainText(QStringLiteral("Preparing tables..."));
        logDone();
        // The import keeps its own transaction (and its connection's
        // temporary storage, set before it begins) on the worker's
        // connection; each table's line in the log, done when it is
        // imported.
        ui::JobOptions o;
        // The runner opens no transaction of its own for this job.
        o.transaction = false;
        auto outcome = std::make_shared<EarlierImportOutcome>();
        // import_ holds the outcome until earlierImportEnded moves it out.
        import_ = outcome;
        const QString folder = dirEdit->text().trimmed();
        jobRunner()->start(o, [folder, outcome](ui::JobReport& Report) { *outcome = ImportEarlierEdition(folder, Report); });
        return;
    }
    // The changed-data flag is cleared and posting is barred before a new load; only a successful
    // posting sets the flag again.
    Settings[slot::DataChanged] = false;
    canPost_ = false;
    memLog->appendPlainText(QStringLiteral("Preparing tables..."));
    logDone();
    // The load and the check keep their own transactions, as they do
    // headless: a file that cannot be read leaves `impgi` empty, and the
    // rows it loaded stay loaded whatever the check meets. The dates the
    // check allows are read from the preferences opened here, so the worker
    // only reads them.
    ui::JobOptions o;
    o.transaction = false;
    // Runs before the job starts and opens prefer here, on this window's side.
    o.before = [] { OpenQueries(QStringLiteral("prefer"), true); };
    auto outcome = std::make_shared<GiImportOutcome>();
    gi_ = outcome;
    const QString file = edtFilename->text().trimmed();
    jobRunner()->start(o, [file, outcome](ui::JobReport& Report) {
        Report.log(QStringLiteral("Importing GIS data..."));
        outcome->load = LoadGiFile(file);
        // A failed load returns without marking its log line done and skips the check;
        // giImportEnded shows load.error.
        if (!outcome->load.ok) return;
        Report.done();
        // An empty file stops here with validated still false, which giImportEnded reports as no
        // records imported.
        if (outcome->load.rows == 0) return;
        Report.log(QStringLiteral("Validating GIS data..."));
        Report.status(QStringLiteral("Validating..."));
        outcome->validation = ValidateGiRows();
        outcome->validated = true;
        Report.done();
    });
}

// post_ is set only while a posting runs and is moved out by postEnded, so it is tested first;
// otherwise the mode picks the handler.
void TfrmImpqodata::jobEnded(const ui::JobResult& Result)
{
    if (post_) {
        postEnded(Result);
    } else if (earlier_) {
        earlierImportEnded(Result);
    } else {
        giImportEnded(Result);
    }
}

void TfrmImpqodata::giImportEnded(const ui::JobResult& Result)
{
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    StatusBar1->setPanelText(0, QStringLiteral("Completed"));
    const std::shared_ptr<GiImportOutcome> outcome = std::move(gi_);
    // A failure the import did not catch itself has had its message shown
    // by the runner; the rows it left are shown as they are.
    if (!Result.committed() || !outcome || !outcome->validated) {
        // A run that did not commit, or has no outcome, gets no message here; either way the grid
        // is reloaded to show what impgi now holds.
        if (Result.committed() && outcome) {
            if (!outcome->load.ok) {
                ui::showError(outcome->load.error);
            } else {
                ui::showWarning(QStringLiteral("No records imported from GIS"));
            }
        }
        loadGrid();
        updateButtons();
        return;
    }
    const GiValidation& v = outcome->validation;
    // A totals warning comes first, then the summary, shown as information when there are no
    // errors and as a warning otherwise.
    if (v.unequal) ui::showWarning(v.totalsWarning);
    if (v.errors == 0) {
        ui::showInformation(v.message());
    } else {
        ui::showWarning(v.message());
    }
    // Only unequal totals block posting. Rows with errors don't, and cmdPostClick counts them in
    // its prompt.
    canPost_ = !v.unequal;
    lblTotals->setVisible(v.unequal);
    loadGrid();
    pgcMain->setCurrentIndex(1);
    // The user log records the import with the file's name.
    WriteUserLog(windowTitle(), QStringLiteral("IMPORT"), edtFilename->text().trimmed());
    // Clearing the confirm box disables Import until YES is typed again.
    edtYes->clear();
    updateButtons();
}

void TfrmImpqodata::earlierImportEnded(const ui::JobResult& Result)
{
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    edtYes->clear();
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
    // A failure outside the import (it reports its own) has had its message
    // shown by the runner.
    const std::shared_ptr<EarlierImportOutcome> outcome = std::move(import_);
    // Nothing more is shown for a run that did not commit or has no outcome.
    if (!Result.committed() || !outcome) return;
    if (outcome->ok) {
        ShowSaved(outcome->notDurable,
                  QStringLiteral("Import process completed successfully. Click OK to start the rebuild and validation process."));
        // The window closes only on success; a failed import leaves it open with its error shown.
        accept();
    } else {
        ui::showError(outcome->error);
    }
}

void TfrmImpqodata::cmdListClick()
{
    // The same conditions that enable the button are tested again before acting.
    if (GiRows() == 0 || !ui::windowRegistry().has(QStringLiteral("TfrmReports"))) return;
    pgcMain->setCurrentIndex(1);
    ui::OpenWindow(QStringLiteral("TfrmReports"), 5000070);
    grdImpgi->setFocus();
}

void TfrmImpqodata::cmdPostClick()
{
    if (GiRows() == 0 || !canPost_) return;
    pgcMain->setCurrentIndex(1);
    // The error count only changes the prompt: n = 1 adds "1 error encountered. ", n = 3 adds "3
    // errors encountered. ", and n = 0 adds nothing.
    const int n = GiErrorRows();
    ui::Message m;
    m.kind = ui::MessageKind::Confirmation;
    m.caption = QStringLiteral("Confirm");
    m.text = QStringLiteral("WARNING! Data should be backed up first! ") +
             (n > 0 ? QString::number(n) + QStringLiteral(" error") + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" encountered. ") : QString()) +
             QStringLiteral("Do you confirm posting the GI data?");
    m.buttons = ui::Button::Yes | ui::Button::No;
    m.defaultButton = ui::Button::No;
    if (ui::prompter().message(m) != ui::Button::Yes) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    // The posting keeps its own transaction, as it does headless: all of it
    // or none.
    ui::JobOptions o;
    // The runner opens no transaction for the posting.
    o.transaction = false;
    auto outcome = std::make_shared<GiPostOutcome>();
    post_ = outcome;
    // A blank combo text falls back to the first batch that was listed when the window opened.
    const QString batch = cboBatch->currentText().trimmed().isEmpty() ? fallbackBatch_ : cboBatch->currentText().trimmed();
    // The batch and the import ID as typed are copied into the job when it starts.
    jobRunner()->start(o, [batch, id = edtImpid->text(), outcome](ui::JobReport& Report) { *outcome = PostGiRows(batch, id, Report); });
}

void TfrmImpqodata::postEnded(const ui::JobResult& Result)
{
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    const std::shared_ptr<GiPostOutcome> outcome = std::move(post_);
    // A failure the posting did not catch itself has had its message shown
    // by the runner.
    const GiPostOutcome::Result end = Result.committed() && outcome ? outcome->result : GiPostOutcome::Failed;
    // Unless the posting is Done, the bar and the status are reset.
    if (end != GiPostOutcome::Done) {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        StatusBar1->setPanelText(0, QStringLiteral("Ready"));
    }
    if (end == GiPostOutcome::Invalid) {
        ui::showWarning(outcome->error);
    } else if (end == GiPostOutcome::Failed) {
        // The posting's own error is shown only when the run committed with an outcome.
        if (Result.committed() && outcome) ui::showError(outcome->error);
    } else {
        ShowSaved(outcome->notDurable,
                  QStringLiteral("Posting completed. VELTA MIRA will now perform a ledger rebuild to complete the process."));
        // Success sets the changed-data flag and closes the window; every other outcome reloads
        // the grid and recomputes the buttons.
        Settings[slot::DataChanged] = true;
        accept();
        return;
    }
    loadGrid();
    updateButtons();
}

void TfrmImpqodata::cmdBackupClick()
{
    // The backup window opens only with module access, and the focus goes back to the file box
    // either way.
    if (CheckModuleAccess(kBackupCode)) ui::OpenWindow(QStringLiteral("TfrmBackup"), kBackupCode);
    edtFilename->setFocus();
}

void TfrmImpqodata::leaving(int)
{
    // Only the active mode's path is written back, trimmed.
    if (earlier_) {
        cdata::execute(QStringLiteral("update prefer set impqodir=:cDir"), {{QStringLiteral("cDir"), dirEdit->text().trimmed()}});
    } else {
        cdata::execute(QStringLiteral("update prefer set impgifile=:cFile"), {{QStringLiteral("cFile"), edtFilename->text().trimmed()}});
    }
}
