/*
 * Validates the ledgers, or rebuilds them and then validates, as a job on the window's worker. The
 * Tag chosen at construction sets the mode on first show. The two automatic tags check the
 * matching option and start through a single-shot timer. The next-fiscal-year tag hides both
 * options and shows the date box, and any other tag leaves the choice to the user. Start needs a
 * retained earnings code and hands a copy of the options to the job. jobEnded clears the rebuild's
 * settings slots, updates the Error List button from the count of validation errors and closes the
 * automatic runs.
 */
#include "maintenance/forms/frmrebuild.h"

#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/forms/confirmedit.h"
#include "maintenance/rebuild.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Window tags that firstShow, cmdOKClick and jobEnded compare against tag_.
constexpr int kAutoRebuild = 9999999;
constexpr int kAutoValidate = 9999998;
constexpr int kNextFiscalYear = 5000053;

// With false the text starts with "* " and says "select this option", which ties it to the starred
// rebuild option. With true it drops the star and says "use this module".
QString warningText(bool NextYear)
{
    return (NextYear ? QString() : QStringLiteral("* ")) +
           QStringLiteral("<b><font color=\"red\">WARNING</font></b>: You <b>SHOULD NOT</b>") +
           (NextYear ? QStringLiteral(" use this module") : QStringLiteral(" select this option")) +
           QStringLiteral(" if another person is using VELTA Ledgro+");
}
}  // namespace

TfrmRebuild::TfrmRebuild(int Tag, QWidget* parent) : ui::JobWindow(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmRebuild"));
    setWindowTitle(QStringLiteral("Validate/Rebuild Ledgers"));

    memMsg = new QPlainTextEdit(this);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setReadOnly(true);
    memMsg->setPlainText(QStringLiteral("This module allows you to either validate ledgers against transaction files or "
                                        "rebuild ledgers from transaction files. Use the \nformer to find out if there are "
                                        "problems with the ledgers and the latter if problems are found."));
    KeepNoteLines(memMsg, memMsg->toPlainText());
    // Four text lines plus 14 pixels; for example, a line spacing of 16 gives a height of 78.
    memMsg->setFixedHeight(memMsg->fontMetrics().lineSpacing() * 4 + 14);
    // The filter passes the memo's focus on to an input, because the memo itself is read-only.
    memMsg->installEventFilter(this);

    grpOption = new QGroupBox(QStringLiteral("Options"), this);
    grpOption->setObjectName(QStringLiteral("grpOption"));
    rdbValidate = new QRadioButton(QStringLiteral("&Validate Only"), grpOption);
    rdbValidate->setObjectName(QStringLiteral("rdbValidate"));
    rdbValidate->setChecked(true);
    rdbRebuildval = new QRadioButton(QStringLiteral("Re&build Followed By Validation *"), grpOption);
    rdbRebuildval->setObjectName(QStringLiteral("rdbRebuildval"));
    lblWarning = new QLabel(warningText(false), grpOption);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setTextFormat(Qt::RichText);
    grpCriteria = new QGroupBox(QStringLiteral("Criteria"), grpOption);
    grpCriteria->setObjectName(QStringLiteral("grpCriteria"));
    lblDate = new QLabel(QStringLiteral("&First Date Of Next Fiscal Year:"), grpCriteria);
    datDate = new ui::DateEdit(grpCriteria);
    datDate->setObjectName(QStringLiteral("datDate"));
    datDate->setMaximumWidth(110);
    lblDate->setBuddy(datDate);
    // The filter lets an emptied date return to the default when the box loses focus.
    datDate->installEventFilter(this);
    auto* criteriaRow = new QHBoxLayout(grpCriteria);
    criteriaRow->addWidget(lblDate);
    criteriaRow->addWidget(datDate);
    criteriaRow->addStretch();
    // Shown only for the next-fiscal-year tag, in firstShow.
    grpCriteria->hide();
    auto* optionRows = new QVBoxLayout(grpOption);
    optionRows->addWidget(rdbValidate);
    optionRows->addWidget(rdbRebuildval);
    optionRows->addWidget(lblWarning);
    optionRows->addWidget(grpCriteria);

    // memLog is used on the next line, so makeLog must run first.
    makeLog();
    memLog->setMinimumHeight(180);
    lblWarning2 = new QLabel(QStringLiteral("<b><font color=\"red\">IMPORTANT</font></b>: <b>DO NOT</b> interrupt the rebuild process!"),
                             this);
    lblWarning2->setObjectName(QStringLiteral("lblWarning2"));
    lblWarning2->setTextFormat(Qt::RichText);
    // Shown when a rebuild is chosen at Start, and hidden again when the retained earnings check
    // fails, when the job stops being busy, or when it ends.
    lblWarning2->hide();

    cmdError = new QPushButton(QStringLiteral("&Error List"), this);
    cmdError->setObjectName(QStringLiteral("cmdError"));
    cmdError->setEnabled(false);
    cmdOK = new QPushButton(QStringLiteral("&Start"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Timer1 = new QTimer(this);
    // Single-shot, so the automatic tags start only once, after the window has been shown.
    Timer1->setSingleShot(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblWarning2);
    buttons->addStretch();
    buttons->addWidget(cmdError);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(memMsg);
    outer->addWidget(grpOption);
    outer->addWidget(memLog, 1);
    outer->addLayout(buttons);
    outer->addWidget(staMsg);
    outer->addWidget(gauPrg);
    resize(640, 520);

    connect(cmdOK, &QPushButton::clicked, this, &TfrmRebuild::cmdOKClick);
    connect(cmdError, &QPushButton::clicked, this, &TfrmRebuild::cmdErrorClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        cmdOKClick();
    });
}

// firstShow runs on the first show only, so a later show keeps the user's date and option.
void TfrmRebuild::showEvent(QShowEvent* Event)
{
    ui::JobWindow::showEvent(Event);
    if (!shown_) {
        shown_ = true;
        firstShow();
    }
}

void TfrmRebuild::firstShow()
{
    // Example: fiscalmonth1 = 7 and currentyear = Y give "01/07/Y". When prefer has no rows,
    // defaultDate_ stays an invalid QDate.
    const db::Result p = cdata::select(QStringLiteral("select fiscalmonth1, currentyear from prefer"));
    if (!p.rows.isEmpty()) {
        defaultDate_ = StrToDate(QStringLiteral("01/") + PadZeros(p.rows.first().value(0).toInt(), 2) + QLatin1Char('/') +
                                 QString::number(p.rows.first().value(1).toInt()));
    }
    datDate->setDate(defaultDate_);
    // The star is dropped from the option's text, and its minimum width is measured with 30 pixels
    // added for the radio indicator.
    rdbRebuildval->setText(QStringLiteral("Re&build Followed By Validation "));
    rdbRebuildval->setMinimumWidth(MeasureTextWidth(rdbRebuildval->text(), rdbRebuildval->font()) + 30);
    updateErrorList();
    // Each automatic tag checks and focuses its own option, then the timer calls cmdOKClick once
    // the event loop runs.
    if (tag_ == kAutoRebuild || tag_ == kAutoValidate) {
        setStatus(QStringLiteral("Please Wait..."));
        (tag_ == kAutoRebuild ? rdbRebuildval : rdbValidate)->setChecked(true);
        (tag_ == kAutoRebuild ? rdbRebuildval : rdbValidate)->setFocus();
        Timer1->start();
    } else if (tag_ == kNextFiscalYear) {
        setWindowTitle(QStringLiteral("Prepare Ledgers For Next Fiscal Year"));
        lblWarning->setText(warningText(true));
        memMsg->setPlainText(QStringLiteral("This module rebuilds the ledgers based on the first fiscal date of the next year "
                                            "below. After the rebuild has been carried out, the data will be validated. If "
                                            "there are any validation errors, you will need to ") +
                             QStringLiteral("fix the problems and use this module again."));
        rdbRebuildval->setChecked(true);
        rdbValidate->hide();
        rdbRebuildval->hide();
        grpCriteria->show();
        grpOption->setTitle(QStringLiteral("Option"));
        datDate->setFocus();
    } else {
        rdbValidate->setFocus();
    }
}

bool TfrmRebuild::eventFilter(QObject* Watched, QEvent* Event)
{
    // Focus that lands on the read-only memo moves to the checked option, or to the date when the
    // options are hidden.
    if (Watched == memMsg && Event->type() == QEvent::FocusIn) {
        (rdbValidate->isVisible() ? static_cast<QWidget*>(rdbValidate->isChecked() ? rdbValidate : rdbRebuildval)
                                  : static_cast<QWidget*>(datDate))
            ->setFocus();
    }
    // An emptied date goes back to the default.
    if (Watched == datDate && Event->type() == QEvent::FocusOut && datDate->text().trimmed().isEmpty()) {
        datDate->setDate(defaultDate_);
    }
    return ui::JobWindow::eventFilter(Watched, Event);
}

void TfrmRebuild::updateErrorList()
{
    // The button is enabled only while valerror holds at least one row.
    cmdError->setEnabled(cdata::scalar(QStringLiteral("select count(*) from valerror")).toInt() > 0);
}

void TfrmRebuild::cmdOKClick()
{
    if (jobRunning()) return;
    // The choice is read at start, so the warning line matches the option in force.
    rebuilding_ = rdbRebuildval->isChecked();
    lblWarning2->setVisible(rebuilding_);
    // With no retained earnings code, nothing starts and focus returns to the options.
    if (!FindRetainedEarningsCode()) {
        lblWarning2->hide();
        rdbValidate->setFocus();
        return;
    }
    RebuildOptions o;
    o.Rebuild = rebuilding_;
    o.NextFiscalYear = tag_ == kNextFiscalYear;
    // A date that is invalid after editing falls back to the default from prefer.
    o.FirstDateOfNextYear = datDate->date().isValid() ? datDate->date() : defaultDate_;
    o.ScratchTable = Settings[slot::ScratchName1].toString();
    ui::JobStart start;
    // Only a rebuild carries a job label and this workstation's name; a validation starts without
    // them.
    if (o.Rebuild) {
        start.maintenanceJob = QStringLiteral("The ledger rebuild");
        start.workstation = Settings[slot::ComputerName].toString();
    }
    // When the job does not start, the buttons and the timer are left as they were.
    if (!startJob([o](ui::JobReport& Report) { RebuildLedgersJob(Report, o); }, start)) return;
    // Stopping the timer keeps a pending automatic start from firing during a manual run.
    Timer1->stop();
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
}

void TfrmRebuild::cmdErrorClick()
{
    // The same code is used both for the access check and when the report window is opened.
    if (!CheckModuleAccess(5000013)) return;
    // The error list is a report dialog of another subsystem; the button
    // opens it once that window is built (a test's window hook answers too).
    if (!ui::windowRegistry().has(QStringLiteral("TfrmReports")) && !ui::windowHook()) return;
    ui::OpenWindow(QStringLiteral("TfrmReports"), 5000013);
}

void TfrmRebuild::jobBusy(bool On)
{
    // The job's busy sign here is the "do not interrupt" line of a rebuild;
    // the hourglass stays until the job ends.
    if (!On) lblWarning2->hide();
}

// The slots are cleared whatever the result. The automatic tags then accept, so their window
// closes after a failure as well.
void TfrmRebuild::jobEnded(const ui::JobResult& Result)
{
    (void)Result;
    Settings[slot::RepostBatchRecNo] = 0;
    Settings[slot::RebuildRunning] = false;
    lblWarning2->hide();
    cmdOK->setEnabled(true);
    cmdCancel->setEnabled(true);
    updateErrorList();
    if (tag_ == kAutoRebuild || tag_ == kAutoValidate) accept();
}
