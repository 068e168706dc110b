/*
 * Builds one window that runs one of three maintenance jobs chosen by the Tag: the year-end
 * closing (Tag 0), the stock ledger bring-forward, or the removal of the cheque writing log. The
 * constructor lays out the widgets, reads the first fiscal month and current year from prefer to
 * derive the fiscal year and default date, and rewords or hides the criteria for the two other
 * modes. Date checks, edits to the YES field, the validated box and the backup each end in
 * updateStart, the one place that enables Start. cmdOKClick hands the chosen job to startJob on
 * the JobWindow base, and jobEnded records a committed result in Settings and closes the window.
 */
#include "maintenance/forms/frmclosegl.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Tag values compared with tag_ to pick a mode; the closing-only parts test tag_ == 0 or tag_ != 0
// instead.
constexpr int kBringForward = 1001960;
constexpr int kChequeLog = 2003065;

// Creates a check box with the given object name and a right-to-left direction, which puts the box
// after its caption text.
QCheckBox* box(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setLayoutDirection(Qt::RightToLeft);
    return b;
}
}  // namespace

TfrmClosegl::TfrmClosegl(int Tag, QWidget* parent) : ui::JobWindow(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmClosegl"));
    setWindowTitle(caption());

    memMsg = new QPlainTextEdit(this);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setReadOnly(true);
    memMsg->installEventFilter(this);
    memMsg->setPlainText(QStringLiteral(
        "This module closes the general ledger by bringing forward summed PL transactions up to and including the date "
        "below and transferring them to the RE account. Transactions of BS accounts are summed up and brought forward. "
        "Transactions up to and including the date are then cleared if closed transaction data is not kept. The closing "
        "can only be started after the backup has been carried out and when no errors are encountered."));
    // Six text lines plus a fixed 14 pixels; the two other modes grow this to ten lines below,
    // since their texts are longer.
    memMsg->setFixedHeight(memMsg->fontMetrics().lineSpacing() * 6 + 14);

    grpCriteria = new QGroupBox(QStringLiteral("Criteria"), this);
    grpCriteria->setObjectName(QStringLiteral("grpCriteria"));
    lblDate = new QLabel(QStringLiteral("Close &Up To And Including Date:"), grpCriteria);
    datDate = new ui::DateEdit(grpCriteria);
    datDate->setObjectName(QStringLiteral("datDate"));
    datDate->setMinimumWidth(120);
    datDate->installEventFilter(this);
    lblDate->setBuddy(datDate);
    lblFiscal = new QLabel(grpCriteria);
    lblFiscal->setObjectName(QStringLiteral("lblFiscal"));
    chkRemovegl = box(grpCriteria, "chkRemovegl", QStringLiteral("Remove Unused &GL Codes:"));
    chkKeep = box(grpCriteria, "chkKeep", QStringLiteral("&Keep Closed Tran. Data:"));
    // Checked by default, so the closing keeps transactions up to the date unless the user
    // unchecks it.
    chkKeep->setChecked(true);
    lblKeepNote = new QLabel(QStringLiteral("(If you want to view details of previous transactions)"), grpCriteria);
    chkRemovear = box(grpCriteria, "chkRemovear", QStringLiteral("Remove Unused &Debtor Codes:"));
    chkRemoveap = box(grpCriteria, "chkRemoveap", QStringLiteral("Remove Unused &Creditor Codes:"));
    chkRemovestk = box(grpCriteria, "chkRemovestk", QStringLiteral("Remove Unused S&tock Codes:"));
    chkValidated = box(grpCriteria, "chkValidated", QStringLiteral("&Data Validated Without Errors"));
    lblValidatedNote = new QLabel(QStringLiteral("<b><font color=\"red\">(Required before closing can be carried out)</font></b>"),
                                  grpCriteria);
    lblValidatedNote->setTextFormat(Qt::RichText);

    auto* grid = new QGridLayout(grpCriteria);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(lblDate);
    dateRow->addWidget(datDate);
    dateRow->addSpacing(12);
    dateRow->addWidget(lblFiscal);
    dateRow->addStretch();
    grid->addLayout(dateRow, 0, 0, 1, 2);
    grid->addWidget(chkRemovegl, 1, 0, Qt::AlignLeft);
    grid->addWidget(chkKeep, 2, 0, Qt::AlignLeft);
    grid->addWidget(lblKeepNote, 2, 1);
    grid->addWidget(chkRemovear, 3, 0, Qt::AlignLeft);
    grid->addWidget(chkRemoveap, 4, 0, Qt::AlignLeft);
    grid->addWidget(chkRemovestk, 5, 0, Qt::AlignLeft);
    grid->addWidget(chkValidated, 6, 0, Qt::AlignLeft);
    grid->addWidget(lblValidatedNote, 6, 1);

    lblYes = new QLabel(QStringLiteral("Type &YES To Confirm Closing:"), this);
    edtYes = new QLineEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);
    lblYes->setBuddy(edtYes);
    cmdBackup = new QPushButton(QStringLiteral("&Backup"), this);
    cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    QFont bold = cmdBackup->font();
    bold.setBold(true);
    cmdBackup->setFont(bold);
    cmdOK = new QPushButton(QStringLiteral("&Start"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Start stays disabled until updateStart finds every condition met.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* yesRow = new QHBoxLayout;
    yesRow->addWidget(lblYes);
    yesRow->addWidget(edtYes);
    yesRow->addStretch();
    yesRow->addWidget(cmdBackup);
    yesRow->addWidget(cmdOK);
    yesRow->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(memMsg);
    outer->addWidget(grpCriteria);
    outer->addLayout(yesRow);
    outer->addWidget(staMsg);
    outer->addWidget(gauPrg);
    outer->setSizeConstraint(QLayout::SetMinimumSize);

    // Set-up.
    Settings[slot::BackupMade] = false;
    // With no prefer row, month 1 of the program date's year is used, so the label then reads 01/
    // followed by that year.
    const db::Result p = cdata::select(QStringLiteral("select fiscalmonth1, currentyear from prefer"));
    const int month = p.rows.isEmpty() ? 1 : p.rows.first().value(0).toInt();
    const int year = p.rows.isEmpty() ? ProgramDate.year() : p.rows.first().value(1).toInt();
    // For Tag 0, checkDate accepts only closing dates that ValidClosingDate allows for this fiscal
    // year.
    fiscal_ = FiscalYearOf(month, year);
    lblFiscal->setText(QStringLiteral("Current First Fiscal Period: ") + PadZeros(month, 2) + QLatin1Char('/') + QString::number(year));
    // The cheque log removal defaults to the program date; the other modes default to the end of
    // the current fiscal year. checkDate also uses this value to refill an emptied date field.
    startDate_ = tag_ == kChequeLog ? ProgramDate : fiscal_.End;

    if (tag_ == kBringForward) {
        memMsg->setPlainText(QStringLiteral(
            "This module consolidates the transactions in the stock movement file, up to the date specified below, and "
            "creates a single opening balance transaction. Expiry dates are blank after the process and you will need to "
            "enter them via the Manage Opening Balances module.\n\nWARNING:-\n\nPlease perform a backup of the data files by "
            "clicking the Backup button below to avoid data integrity problems if the process is not completed successfully."));
        // Relabelled for stock codes, but disabled below like the other three boxes.
        chkRemovegl->setText(QStringLiteral("Remove &Unused Stock Codes:"));
        chkKeep->hide();
        lblKeepNote->hide();
        chkValidated->hide();
        lblValidatedNote->hide();
        // Shown as the closing shows them, but the consolidation deletes no
        // document: removing codes that documents still name would break
        // the next rebuild.
        for (QCheckBox* b : {chkRemovegl, chkRemovear, chkRemoveap, chkRemovestk}) b->setEnabled(false);
        lblYes->setText(QStringLiteral("Type &YES To Confirm:"));
    } else if (tag_ == kChequeLog) {
        memMsg->setPlainText(QStringLiteral(
            "This module removes data in the cheque writing history log up to and including the date specified below for all "
            "banks.\n\nWARNING:-\n\nPlease perform a backup of the data files by clicking the Backup button below to avoid data "
            "integrity problems in the event the process is interrupted."));
        lblDate->setText(QStringLiteral("&Remove Data Until This Date:"));
        lblFiscal->hide();
        // The cheque log removal needs only the date, so every criteria box and note is hidden.
        for (QWidget* w : std::initializer_list<QWidget*>{chkRemovegl, chkKeep, lblKeepNote, chkRemovear, chkRemoveap,
                                                           chkRemovestk, chkValidated, lblValidatedNote}) {
            w->hide();
        }
        lblYes->setText(QStringLiteral("Type &YES To Confirm:"));
    }
    // Both other modes show longer texts, so the message area grows to ten lines.
    if (tag_ != 0) memMsg->setFixedHeight(memMsg->fontMetrics().lineSpacing() * 10 + 14);
    datDate->setDate(startDate_);
    datDate->setFocus();

    // Upper-cases what the user types while keeping the cursor where it was, so yes typed in any
    // case matches; setText alone would move the cursor to the end, and it does not emit
    // textEdited again.
    connect(edtYes, &QLineEdit::textEdited, this, [this](const QString& Text) {
        const int at = edtYes->cursorPosition();
        edtYes->setText(Text.toUpper());
        edtYes->setCursorPosition(at);
    });
    // Every input of the Start condition is wired to updateStart; the date reaches it through
    // checkDate.
    connect(edtYes, &QLineEdit::textChanged, this, &TfrmClosegl::updateStart);
    connect(chkValidated, &QCheckBox::toggled, this, &TfrmClosegl::updateStart);
    connect(datDate, &ui::DateEdit::dateEdited, this, &TfrmClosegl::checkDate);
    connect(cmdBackup, &QPushButton::clicked, this, &TfrmClosegl::cmdBackupClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmClosegl::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmClosegl::caption() const
{
    // Any Tag other than the two mode values gets the closing caption; cmdOKClick also passes this
    // text to the job as its title.
    if (tag_ == kBringForward) return QStringLiteral("Bring Forward Stock Ledger");
    if (tag_ == kChequeLog) return QStringLiteral("Remove Cheque Writing History Log");
    return QStringLiteral("Perform Year-End Closing");
}

bool TfrmClosegl::eventFilter(QObject* Watched, QEvent* Event)
{
    // Focus landing on the read-only message passes on to the date, and leaving the date runs
    // checkDate; the base filter still sees every event, since its result is returned.
    if (Watched == memMsg && Event->type() == QEvent::FocusIn) datDate->setFocus();
    if (Watched == datDate && Event->type() == QEvent::FocusOut) checkDate();
    return ui::JobWindow::eventFilter(Watched, Event);
}

void TfrmClosegl::checkDate()
{
    // An emptied field is refilled with the default date rather than left invalid.
    if (datDate->text().trimmed().isEmpty()) datDate->setDate(startDate_);
    // Only the closing (Tag 0) checks the date against the fiscal year; the other modes need just
    // a valid date. An invalid date turns yellow, and for the closing the hint becomes its tool
    // tip.
    dateInvalid_ = tag_ == 0 ? !ValidClosingDate(datDate->date(), fiscal_) : !datDate->date().isValid();
    datDate->setStyleSheet(dateInvalid_ ? QStringLiteral("background-color: yellow;") : QString());
    datDate->setToolTip(dateInvalid_ && tag_ == 0 ? QString::fromLatin1(kClosingDateHint) : QString());
    updateStart();
}

void TfrmClosegl::updateStart()
{
    // All must hold at once: exactly YES, a valid date, a backup made since this window opened,
    // the validated box for the closing only, and no job running. A bring-forward with YES, a good
    // date and a backup is ready even though its hidden validated box is unchecked.
    const bool ready = edtYes->text() == QLatin1String("YES") && !dateInvalid_ && Settings[slot::BackupMade].toBool() &&
                       (tag_ != 0 || chkValidated->isChecked()) && !jobRunning();
    cmdOK->setEnabled(ready);
}

void TfrmClosegl::cmdBackupClick()
{
    // Without access to this module nothing changes and the Backup button keeps its bold font.
    if (!CheckModuleAccess(3000005)) return;
    // The backup window belongs to another part of this subsystem; until it
    // is built no backup can be made here (a test's window hook answers).
    if (ui::windowRegistry().has(QStringLiteral("TfrmBackup")) || ui::windowHook()) {
        // Only a modal OK from the backup window sets the flag; cancelling it leaves Start
        // disabled.
        if (ui::OpenWindow(QStringLiteral("TfrmBackup"), 3000005) == ui::ModalOk) Settings[slot::BackupMade] = true;
    }
    // The bold font is dropped after any attempt that passed the access check, whether or not the
    // flag was set.
    QFont f = cmdBackup->font();
    f.setBold(false);
    cmdBackup->setFont(f);
    updateStart();
    edtYes->setFocus();
}

void TfrmClosegl::cmdOKClick()
{
    // Validates a date typed but not yet checked; updateStart inside it refreshes the enabled
    // state tested next.
    checkDate();
    if (!cmdOK->isEnabled() || jobRunning()) return;
    int re = 0;
    // The closing and the cheque log removal both need one retained earnings account; a zero
    // record number stops here with the warning text filled in by the call.
    if (tag_ != kBringForward) {
        QString warning;
        re = SingleRetainedEarningsAccount(warning);
        if (re == 0) {
            ui::showWarning(warning);
            datDate->setFocus();
            return;
        }
    }
    // Date and caption are captured by value, so the job never reads the widgets.
    const QDate C = datDate->date();
    const QString title = caption();
    if (tag_ == kBringForward) {
        // A false startJob means no job started, and the buttons stay as they were.
        if (!startJob([C, title](ui::JobReport& R) { StockBringForwardJob(R, C, title); })) return;
    } else if (tag_ == kChequeLog) {
        if (!startJob([C, title](ui::JobReport& R) { RemoveChequeLogJob(R, C, title); })) return;
    } else {
        // The closing's options come from the check boxes as they are now, plus the retained
        // earnings record found above.
        YearEndOptions o;
        o.CloseDate = C;
        o.KeepClosedData = chkKeep->isChecked();
        o.RemoveUnusedGL = chkRemovegl->isChecked();
        o.RemoveUnusedDebtors = chkRemovear->isChecked();
        o.RemoveUnusedCreditors = chkRemoveap->isChecked();
        o.RemoveUnusedStock = chkRemovestk->isChecked();
        o.RERecNo = re;
        o.Caption = title;
        // A non-empty refusal stops before any job starts and leaves the window usable.
        if (const QString refusal = YearEndClosingRefusal(o); !refusal.isEmpty()) {
            ui::showWarning(refusal);
            datDate->setFocus();
            return;
        }
        ui::JobStart start;
        start.maintenanceJob = QStringLiteral("The year-end closing");
        start.workstation = Settings[slot::ComputerName].toString();
        if (!startJob([o](ui::JobReport& R) { YearEndClosingJob(R, o); }, start)) return;
        // The job's own texts arrive later, by queued hand-overs.
        setStatus(QStringLiteral("Preparing Files..."));
    }
    // While a job runs the user cannot start it again, back up or close the window; jobEnded
    // re-enables backup and close.
    cmdOK->setEnabled(false);
    cmdBackup->setEnabled(false);
    cmdCancel->setEnabled(false);
}

void TfrmClosegl::jobEnded(const ui::JobResult& Result)
{
    // Only a committed job tells the main window to go on (rebuild, refresh).
    if (Result.committed()) {
        // Only here, on commit, does the window set DialogResult to 1.
        Settings[slot::DialogResult] = 1;
        if (tag_ == 0) {
            // After a committed closing the stored fiscal year start moves to the year that
            // CurrentFiscalYear now reports.
            const FiscalYear next = CurrentFiscalYear();
            Settings[slot::FiscalYearStart] = next.Start;
        }
    }
    cmdBackup->setEnabled(true);
    cmdCancel->setEnabled(true);
    // The window closes whether or not the job committed.
    edtYes->clear();
    accept();
}
