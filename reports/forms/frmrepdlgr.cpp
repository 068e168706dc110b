/*
 * Drives one configurable print dialog shared by many ledger, party, stock, list and GL reports,
 * chosen by its tag. build makes every widget once; firstShow then reads the CriteriaConfig for
 * the tag to show, hide and caption those widgets, picks the report query and binds the report's
 * pipelines. Fields are checked as they are left, through editLeft, and MarkField keeps
 * ErrorFieldCount and the Print button in step. cmdOKClick either builds rows through the family's
 * builder and prints through RunReport or the trend report, or, for emailed statements, starts a
 * chain: a job-runner build, one PDF per event-loop turn, then mailing on a worker thread, ending
 * in runEnded. While running_ is set the dialog refuses to close.
 */
#include "reports/forms/frmrepdlgr.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/report/designer.h"
#include "platform/report/trendreport.h"
#include "platform/sys/ownfiles.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/widgets/jobprogress.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "reports/glreports.h"
#include "reports/ledgerreports.h"
#include "reports/partyreports.h"
#include "reports/partyrowpipeline.h"
#include "reports/stockreports.h"
#include "reports/statementmail.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/reportdialogs.h"
#include "reports/forms/reportdialogsteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEventLoop>
#include <QMutex>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Formats a date as day/month/four-digit year for the user log text.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A report of the container reading another pipeline's rows while this
// lives; its own pipeline again afterwards.
class RowsLent {
public:
    // Swaps the report's pipeline for Rows and keeps the old one. A null report makes both the
    // constructor and destructor do nothing, so the caller can use one RowsLent whether or not
    // there is a trend report.
    RowsLent(report::Report* Report, report::Pipeline* Rows)
        : report_(Report), own_(Report ? Report->pipeline() : nullptr)
    {
        if (report_) report_->setPipeline(Rows);
    }
    // Puts the remembered pipeline back at scope exit, which also happens when the print throws.
    ~RowsLent()
    {
        if (report_) report_->setPipeline(own_);
    }
    RowsLent(const RowsLent&) = delete;
    RowsLent& operator=(const RowsLent&) = delete;

private:
    report::Report* report_;
    report::Pipeline* own_;
};

}  // namespace

// Widgets are built straight away; what the tag shows waits for firstShow, which reads the company
// settings.
TfrmRepdlgr::TfrmRepdlgr(int Tag, QWidget* parent) : ReportDialog(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmRepdlgr"));
    build();
}

TfrmRepdlgr::~TfrmRepdlgr() = default;

// Creates every widget any tag can need, in a single layout; firstShow then hides or retitles most
// of them. Handlers that depend on the tag read tag_ when they fire, instead of being connected
// per tag.
void TfrmRepdlgr::build()
{
    auto* top = new QVBoxLayout(this);
    QHBoxLayout* rangeRow = addRangeGroup(top, grpRange);
    grpCode = new QGroupBox(QStringLiteral("Debtor Codes (Press F2 To Select)"), grpRange);
    lblStarting = new QLabel(QStringLiteral("&Starting:"), grpCode);
    lblEnding = new QLabel(QStringLiteral("&Ending:"), grpCode);
    edtStarting = codeEdit(grpCode, QStringLiteral("edtStarting"), true);
    edtEnding = codeEdit(grpCode, QStringLiteral("edtEnding"), true);
    startEndGrid(grpCode, lblStarting, edtStarting, lblEnding, edtEnding);
    grpDate = new QGroupBox(QStringLiteral("Dates"), grpRange);
    dateGrid(grpDate, lblStartdate, datStarting, lblEnddate, datEnding);
    rangeRow->addWidget(grpCode);
    rangeRow->addWidget(grpDate);

    grpCriteria = new QGroupBox(QStringLiteral("Criteria"), this);
    auto* crit = new QGridLayout(grpCriteria);
    chkZero = new QCheckBox(QStringLiteral("Incl&ude Accounts With No Balances"), grpCriteria);
    chkUnpaid = new QCheckBox(QStringLiteral("Sho&w Summarised Amounts Only"), grpCriteria);
    chkOrderbyinv = new QCheckBox(QStringLiteral("&Order By Invoice Numbers (Detailed Report Only)"), grpCriteria);
    chkSummary = new QCheckBox(QStringLiteral("Summar&y Report"), grpCriteria);
    chkBydays = new QCheckBox(QStringLiteral("A&ge By Days"), grpCriteria);
    // Ageing by days starts checked; firstShow may override this through the config's bydays
    // switch, but only when that switch is shown.
    chkBydays->setChecked(true);
    cmdRemarks = new QPushButton(QStringLiteral("Remar&ks"), grpCriteria);
    lblGltype = new QLabel(QStringLiteral("Filter B&y:"), grpCriteria);
    cboGltype = new QComboBox(grpCriteria);
    cboGltype->addItems({QStringLiteral("None"), QStringLiteral("BS - Balance Sheet"), QStringLiteral("PL - Profit And Loss"),
                         QStringLiteral("RE - Retained Earnings"), QStringLiteral("DL - Debtors' Control"),
                         QStringLiteral("CL - Creditors' Control"), QStringLiteral("FA - Fixed Assets/Acc. Depn.")});
    lblGltype->setBuddy(cboGltype);
    lblLines = new QLabel(QStringLiteral("No. Of &Rows:"), grpCriteria);
    spnLines = new QSpinBox(grpCriteria);
    // The row count runs from 1 to 99. Its value feeds the list report's row count and the party
    // report's number of copies.
    spnLines->setRange(1, 99);
    lblLines->setBuddy(spnLines);
    int r = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{chkZero, chkUnpaid, chkOrderbyinv, chkSummary, chkBydays})
        crit->addWidget(w, r++, 0, 1, 2);
    crit->addWidget(cmdRemarks, r++, 0);
    crit->addWidget(lblGltype, r, 0);
    crit->addWidget(cboGltype, r++, 1);
    crit->addWidget(lblLines, r, 0);
    crit->addWidget(spnLines, r++, 1);
    top->addWidget(grpCriteria);

    grpRemind = new QGroupBox(QStringLiteral("Criteria"), this);
    auto* rem = new QGridLayout(grpRemind);
    datRemind = new ui::DateEdit(grpRemind);
    spnLetterno = new QSpinBox(grpRemind);
    // Only letters 1 to 3 can be chosen; cmdChangeClick hands the number to the letter editor
    // through Settings.
    spnLetterno->setRange(1, 3);
    rdbDay = new QRadioButton(QStringLiteral("Da&ys"), grpRemind);
    rdbAmt = new QRadioButton(QStringLiteral("Am&ount"), grpRemind);
    rdbDay->setChecked(true);
    spnRemindamt = new QSpinBox(grpRemind);
    spnRemindamt->setRange(1, 999999);
    // The reminder threshold starts at 60 and is read as days or as an amount, depending on
    // rdbDay.
    spnRemindamt->setValue(60);
    cmdChange = new QPushButton(QStringLiteral("Chan&ge"), grpRemind);
    auto* l1 = new QLabel(QStringLiteral("Le&tter Date:"), grpRemind);
    auto* l2 = new QLabel(QStringLiteral("Use &Letter:"), grpRemind);
    l1->setBuddy(datRemind);
    l2->setBuddy(spnLetterno);
    rem->addWidget(l1, 0, 0);
    rem->addWidget(datRemind, 0, 1);
    rem->addWidget(l2, 1, 0);
    rem->addWidget(spnLetterno, 1, 1);
    rem->addWidget(cmdChange, 1, 2);
    rem->addWidget(new QLabel(QStringLiteral("Select By:"), grpRemind), 2, 0);
    rem->addWidget(rdbDay, 2, 1);
    rem->addWidget(rdbAmt, 2, 2);
    rem->addWidget(spnRemindamt, 3, 1);
    // Stays hidden until firstShow finds remindShown in the config.
    grpRemind->hide();
    top->addWidget(grpRemind);

    addOutput(top, QStringLiteral("P&rinter"));

    // The stock-cost notice, the log or refresh button, the log view and Format all start hidden;
    // firstShow and the mailing run show them when needed.
    lblRfshcost = new QLabel(QStringLiteral(" Stock Costs Need To Be Refreshed! "), this);
    lblRfshcost->hide();
    cmdLog = new QPushButton(QStringLiteral("View Lo&g"), this);
    cmdLog->hide();
    memLog = new QPlainTextEdit(this);
    memLog->setReadOnly(true);
    memLog->hide();
    cmdFormat = new QPushButton(QStringLiteral("For&mat"), this);
    cmdFormat->hide();
    cmdOK = new QPushButton(QStringLiteral("&Print"), this);
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {cmdLog, cmdFormat, cmdOK, cmdCancel}) b->setAutoDefault(false);
    addButtons(top, {lblRfshcost, cmdLog, cmdFormat});

    // The statement job runner reports into the status label and gauge, and its finished signal
    // carries the rows-built result to statementRowsBuilt.
    statementRunner_ = new ui::JobRunner(this);
    ui::showJobProgress(statementRunner_, this, ui::ProgressView(staStatus, gauPrg));
    connect(statementRunner_, &ui::JobRunner::finished, this, &TfrmRepdlgr::statementRowsBuilt);
    connect(cmdLog, &QPushButton::clicked, this, [this] { cmdLogClick(); });
    connect(cmdRemarks, &QPushButton::clicked, this, [this] { cmdRemarksClick(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChangeClick(); });
    // For brought-forward statements, Summary is not exclusive: checking it disables the output
    // group, because that run mails PDFs instead of using the chosen output. The three ledger
    // reports allow both boxes together. For every other tag, checking Order By Invoice or Summary
    // clears the other one; for example, ticking Summary while Order By Invoice is ticked unticks
    // it.
    auto exclusive = [this](QCheckBox* clicked, QCheckBox* other) {
        if (tag_ == mod::PrintBFStatementOfAccounts) {
            if (clicked == chkSummary) grpOutput->setEnabled(!chkSummary->isChecked());
            return;
        }
        if (tag_ == mod::PrintDebtorsLedger || tag_ == mod::PrintGeneralLedger || tag_ == mod::PrintCreditorsLedger)
            return;
        if (clicked->isChecked() && other->isChecked()) other->setChecked(false);
    };
    connect(chkOrderbyinv, &QCheckBox::clicked, this, [this, exclusive] { exclusive(chkOrderbyinv, chkSummary); });
    connect(chkSummary, &QCheckBox::clicked, this, [this, exclusive] { exclusive(chkSummary, chkOrderbyinv); });
    connect(chkBydays, &QCheckBox::clicked, this, [this] {
        // Switches between the by-days and other ageing templates without checking that the file
        // exists; brought-forward statements keep their own template.
        if (tag_ != mod::PrintBFStatementOfAccounts) setTemplate(AgeingTemplate(chkBydays->isChecked()), false);
    });
    connect(chkZero, &QCheckBox::clicked, this, [this] {
        // The stock list has a template with zero-balance items and one without. Here the template
        // is also checked, and a missing one closes the dialog.
        if (tag_ == mod::PrintStockList) setTemplate(StockListTemplate(chkZero->isChecked()), true);
    });
    // Every line edit gets this dialog as its event filter; the date edits are line edits too, as
    // editLeft's casts show.
    for (QLineEdit* w : findChildren<QLineEdit*>()) w->installEventFilter(this);
    // A code chosen from its list is checked at once, as when the box is
    // left: the mark and the disabled Print go without a Tab.
    for (ui::CodeEdit* c : findChildren<ui::CodeEdit*>())
        connect(c, &ui::CodeEdit::lookedUp, this, [this, c] { editLeft(c); });
}

// Returns true when the dialog template named in the config loads into RunReport.
bool TfrmRepdlgr::checkTemplate()
{
    return LoadDialogTemplate(RunReport, config_.templateName);
}

// Remembers the name, loads the template without insisting that it exists, and retitles the output
// group. With Load true, a missing template closes the dialog; the reject is posted to the next
// event-loop turn, so the click handler that called this returns first.
void TfrmRepdlgr::setTemplate(const QString& Name, bool Load)
{
    config_.templateName = Name;
    LoadReportTemplate(RunReport, Name, false);
    grpOutput->setTitle(ReportOutputCaption(Name));
    if (Load && !checkTemplate()) QTimer::singleShot(0, this, [this] { reject(); });
}

// Sets the dialog up for its tag on first showing. The open state of qryGlac and qryPrefer is
// recorded here so that done closes only the queries this dialog opened. FirstFiscalDate is day 1
// of month fiscalmonth1 in currentyear, and a month below 1 is raised to 1.
void TfrmRepdlgr::firstShow()
{
    ErrorFieldCount = 0;
    glacWasOpen_ = dtaQry3->qryGlac.active();
    preferWasOpen_ = dtaQry3->qryPrefer.active();
    if (!preferWasOpen_) OpenQueries(QStringLiteral("prefer"), true);
    if (!dtaQry3->qryRepctrl.active()) OpenQueries(QStringLiteral("repctrl"), true);
    const db::Result pref = cdata::select(QStringLiteral("select fiscalmonth1, currentyear, emailyes, rfshcost, key4rep from prefer"));
    const db::Row p = pref.rows.isEmpty() ? db::Row() : pref.rows.first();
    FirstFiscalDate = QDate(p.value(1).toInt(), std::max(1, p.value(0).toInt()), 1);
    // The email flag and the first fiscal date go into the lookup. A tag with no config gets the
    // defaults, carrying only the tag.
    const auto found = CriteriaConfigFor(tag_, p.value(2).toBool(), dateText(FirstFiscalDate));
    if (found) {
        config_ = *found;
    } else {
        config_ = CriteriaConfig{};
        config_.tag = tag_;
    }
    const QDate today = QDate::currentDate();
    // These current-month defaults are replaced below when dates are shown and saved dates or the
    // fiscal year apply.
    datStarting->setDate(FirstDayOfMonth(today));
    datEnding->setDate(LastDayOfMonth(today));
    datRemind->setDate(today);

    const CriteriaConfig& c = config_;
    setWindowTitle(c.caption);
    grpRange->setTitle(c.rangeTitle);
    grpCode->setVisible(c.codeShown);
    grpCode->setTitle(c.codeCaption);
    // A single-code config relabels the start box and hides the end box; cmdOKClick then turns the
    // empty end into "zz".
    if (c.singleCode) {
        lblStarting->setText(QStringLiteral("&Select:"));
        lblEnding->hide();
        edtEnding->hide();
    }
    const bool datesShown = c.dates != CriteriaDates::Hidden;
    grpDate->setVisible(datesShown);
    grpDate->setTitle(c.dateCaption);
    if (c.dates == CriteriaDates::AsAt) {
        lblStartdate->setText(QStringLiteral("&As At:"));
        lblEnddate->hide();
        datEnding->hide();
    }
    grpRange->setVisible(c.codeShown || datesShown);
    grpCriteria->setVisible(c.criteriaShown);
    auto setSwitch = [](QCheckBox* box, const CriteriaSwitch& s) {
        box->setVisible(s.shown);
        if (s.shown) {
            box->setText(s.caption);
            box->setChecked(s.checked);
        }
    };
    setSwitch(chkZero, c.zero);
    setSwitch(chkUnpaid, c.unpaid);
    setSwitch(chkOrderbyinv, c.orderbyinv);
    setSwitch(chkSummary, c.summary);
    setSwitch(chkBydays, c.bydays);
    // Some configs need Unpaid checked but out of sight. This runs after setSwitch so that the
    // hidden tick is not undone.
    if (c.unpaidHiddenChecked) {
        chkUnpaid->setChecked(true);
        chkUnpaid->hide();
    }
    cmdRemarks->setVisible(c.remarksShown);
    lblGltype->setVisible(c.gltypeShown);
    cboGltype->setVisible(c.gltypeShown);
    lblLines->setVisible(c.linesShown);
    spnLines->setVisible(c.linesShown);
    grpRemind->setVisible(c.remindShown);
    rdbPrinter->setText(c.printerCaption);
    // The stale-cost notice shows only when the config asks for it and prefer's rfshcost is set.
    // The log button then doubles as Refresh, which cmdLogClick handles as such for the stock
    // movement and valuation reports.
    if (c.refreshNotice && p.value(3).toBool()) {
        lblRfshcost->show();
        // The refresh is offered once its window is built.
        if (ui::windowRegistry().has(QStringLiteral("TfrmRfshstk"))) {
            cmdLog->setText(QStringLiteral("Refresh"));
            cmdLog->show();
        }
    }
    if (c.codeShown) {
        // Both code edits use the config's lookup code, which is copied into each lambda.
        for (ui::CodeEdit* e : {edtStarting, edtEnding}) {
            const int code = c.lookup;
            e->setLookup([code](const QString& typed) { return ui::lookupCode(code, typed); });
        }
    }

    // The report query is found by name in the module the config names, with qryDlgr as the
    // fallback when the name is not found. Its text, with the config's replacements applied, is
    // kept in configuredSql_ as the base that every later bindPipeline copies.
    const QueryModule* module = c.reportQueryModule3 ? static_cast<const QueryModule*>(dtaQry3) : static_cast<const QueryModule*>(dtaQry);
    ReportQuery = module->FindQuery(c.reportQuery);
    if (!ReportQuery) ReportQuery = &dtaQry->qryDlgr;
    configuredSql_ = ApplySqlReplacements(ReportQuery->sqlText(), c.replacements);
    bindPipeline();
    LoadReportTemplate(RunReport, c.templateName, false);

    cmdFormat->setVisible(FormatAccessGranted);
    QString file;
    LoadExportFileName(QString::number(tag_), file);
    // A file name saved for the tag wins over the config's default name in the current directory.
    edtFilename->setText(file.isEmpty() ? DefaultExportFileName(QDir::currentPath(), c.defaultFileName) : file);
    grpOutput->setTitle(ReportOutputCaption(c.templateName));
    if (datesShown) {
        // The 12-month asset list always starts on the first fiscal date and ends on the last day
        // of the month eleven months later, twelve months in all; checkDate demands the same span.
        if (tag_ == mod::Print12MonthAssetMovementList) {
            datStarting->setDate(FirstFiscalDate);
            datEnding->setDate(LastDayOfMonth(FirstFiscalDate.addMonths(11)));
        } else {
            QDate d1, d2;
            LoadReportDates(CurrentUserName, QString::number(tag_), d1, d2);
            // When only the As At box is shown, it takes the saved ending date.
            if (c.dates == CriteriaDates::AsAt) {
                datStarting->setDate(d2);
            } else {
                datStarting->setDate(d1);
                datEnding->setDate(d2);
            }
        }
    }
    hotKey_ = DesignerHotKey(p.value(4).toInt());
    SetInitialFocus();
}

// Replaces the report run with a fresh copy of the configured statement. Parameter values from the
// previous run are carried over by name, so a value set by the designer or by the last run
// survives; names the new statement lacks are dropped. RunReport is detached before mainPipe_ is
// replaced, so it never points at the pipeline being destroyed. The new pipeline is built over the
// new run's query before the old run is released.
void TfrmRepdlgr::bindPipeline()
{
    // A fresh run on a copy of the configured statement, with the values
    // the last run bound (the designer reads them between runs).
    auto run = std::make_unique<ReportRun>(*ReportQuery, configuredSql_);
    if (run_)
        for (int i = 0; i < run_->query().paramCount(); ++i)
            if (db::Param* p = run->query().findParam(run_->query().param(i).name()))
                p->setValue(run_->query().param(i).value());
    RunReport.setPipeline(nullptr);
    mainPipe_ = std::make_unique<report::QueryPipeline>(config_.pipeline, run->query());
    run_ = std::move(run);
    // The headings, prefer and statement-ageing pipelines are made and added to the report once,
    // on the first call; later calls replace only the main pipeline.
    if (otherPipes_.empty()) {
        otherPipes_.push_back(std::make_unique<HeadingsPipeline>());
        otherPipes_.push_back(std::make_unique<report::CurrentRowPipeline>(QStringLiteral("pDbprefer"), dtaQry3->qryPrefer));
        otherPipes_.push_back(std::make_unique<PartyRowPipeline>(QStringLiteral("pDbstmtage"), Settings[slot::ScratchName1 + 4].toString()));
        for (auto& p : otherPipes_) RunReport.pipelines().add(*p);
    }
    RunReport.setPipeline(mainPipe_.get());
    RunReport.setImageFolder(DataDir);
}

// Focus goes to the first code box when codes are shown for this tag, and otherwise to the
// starting date.
void TfrmRepdlgr::SetInitialFocus()
{
    if (grpCode->isVisibleTo(this)) edtStarting->setFocus();
    else datStarting->setFocus();
}

void TfrmRepdlgr::MarkField(QWidget* Field, bool Valid, const QString& Msg)
{
    // Print follows the value MarkReportField returns for this field's mark, which it works out
    // with marked_ and ErrorFieldCount.
    cmdOK->setEnabled(MarkReportField(marked_, ErrorFieldCount, Field, Valid, Msg));
}

// A date that is blank or invalid counts as blank. The group report demands only a non-blank date
// on or after FirstFiscalDate. The balance-summary through outstanding-invoice tags and the two
// ageing reports accept any non-blank date on its own. For the other tags both marks are cleared
// first, so fixing the order through one box also clears the other box's order mark; after that,
// only the box just left is judged.
void TfrmRepdlgr::checkDate(ui::DateEdit* Field)
{
    const bool blank = Field->isBlank() || !Field->date().isValid();
    if (tag_ == mod::PrintGroupReport) {
        const bool ok = !blank && Field->date() >= FirstFiscalDate;
        MarkField(Field, ok, QStringLiteral("Date must be later than or equal to the first fiscal date"));
        return;
    }
    if (blank) {
        MarkField(Field, false, QStringLiteral("Date cannot be blank"));
        return;
    }
    if ((tag_ >= mod::PrintGLAccountBalanceSummary && tag_ <= mod::PrintCreditorsOutstandingInvoicesList) ||
        tag_ == mod::PrintDebtorsAgeing || tag_ == mod::PrintCreditorsAgeingReport) {
        MarkField(Field, true);
        return;
    }
    MarkField(datStarting, true);
    MarkField(datEnding, true);
    const QDate s = datStarting->date(), e = datEnding->date();
    QString msg;
    if (e < s) {
        msg = Field == datStarting ? QStringLiteral("Starting date must be earlier than or equal to the ending date")
                                   : QStringLiteral("Ending date must be later than or equal to the starting date");
    } else if (tag_ == mod::Print12MonthAssetMovementList) {
        // Months are counted as year times 12 plus month. A start in month 4 and an end in month 3
        // of the next year give 11, the only accepted difference, which means twelve calendar
        // months counted inclusively.
        const int months = e.year() * 12 + e.month() - (s.year() * 12 + s.month());
        if (months != 11) msg = QStringLiteral("The number of months between the starting and ending dates should be 12");
        else if (Field == datStarting && s.day() != 1) msg = QStringLiteral("Date is not the first day of month");
        else if (Field == datEnding && e != LastDayOfMonth(e)) msg = QStringLiteral("Date is not the last day of month");
    }
    MarkField(Field, msg.isEmpty(), msg);
}

// CheckFileNameField judges the name using the config's default name and whether the file dialog
// was used; an empty result means there is no problem.
void TfrmRepdlgr::checkFilename()
{
    const QString error = CheckFileNameField(edtFilename, config_.defaultFileName, fileDialogUsed_);
    MarkField(edtFilename, error.isEmpty(), error);
}

void TfrmRepdlgr::checkCode(QLineEdit* Field)
{
    const QString text = Field->text();
    // For the GL balance summary, the start box holds a group code: empty is allowed, and anything
    // else must be a glcode in glac.
    if (tag_ == mod::PrintGLAccountBalanceSummary && Field == edtStarting) {
        const bool ok = text.isEmpty() ||
                        !cdata::select(QStringLiteral("select glname from glac where glcode=:c"), {{QStringLiteral("c"), text}}).rows.isEmpty();
        MarkField(Field, ok, QStringLiteral("Group code is not valid"));
        return;
    }
    // Beyond that case, only stock-code boxes are looked at, recognised by the group title. Text
    // that is already a stock code stays as it is. Text that matches a barcode is replaced by that
    // item's code, and text matching neither is left as typed, without a mark.
    if (text.isEmpty() || !grpCode->title().contains(QLatin1String("Stock Codes"))) return;
    if (!cdata::select(QStringLiteral("select record from stokdat where code=:c"), {{QStringLiteral("c"), text}}).rows.isEmpty()) return;
    const db::Result r = cdata::select(QStringLiteral("select record, code from stokdat where barcode=:c"), {{QStringLiteral("c"), text}});
    if (!r.rows.isEmpty()) Field->setText(r.rows.first().value(1).toString());
}

bool TfrmRepdlgr::escapeCloses(const QLineEdit* Edit) const
{
    return Edit == edtFilename;
}

bool TfrmRepdlgr::typesOver(const QLineEdit* Edit) const
{
    return Edit == edtStarting || Edit == edtEnding;
}

void TfrmRepdlgr::editEntered(QLineEdit* Edit)
{
    // For the GL balance summary's group box, the select-all is posted to the next event-loop
    // turn, after the focus change has finished.
    if (tag_ == mod::PrintGLAccountBalanceSummary && Edit == edtStarting)
        QTimer::singleShot(0, Edit, [Edit] { Edit->selectAll(); });
}

void TfrmRepdlgr::editLeft(QLineEdit* Edit)
{
    // Routes a left edit to its check. The code edits also arrive here from lookedUp when a code
    // is chosen from the list.
    if (Edit == datStarting || Edit == datEnding)
        checkDate(static_cast<ui::DateEdit*>(Edit));
    else if (Edit == edtFilename)
        checkFilename();
    else if (Edit == edtStarting || Edit == edtEnding)
        checkCode(Edit);
}

void TfrmRepdlgr::cmdRemarksClick()
{
    if (CheckModuleAccess(mod::ChangeDebtorsStatementRemarks)) ui::OpenWindow(QStringLiteral("TfrmStmtremarks"));
}

void TfrmRepdlgr::cmdChangeClick()
{
    if (!CheckModuleAccess(mod::ChangeReminderLetters)) return;
    // The chosen letter number reaches the letter window through the LetterNo setting.
    Settings[slot::LetterNo] = spnLetterno->value();
    ui::OpenWindow(QStringLiteral("TfrmChgLetter"));
}

void TfrmRepdlgr::cmdLogClick()
{
    // For stock movement and valuation, this button is the Refresh that firstShow offered.
    // StockCostsRefreshed is cleared before the refresh window opens and read after it, so the
    // notice and the button go away only when that window reports a refresh.
    if (tag_ == mod::PrintStockMovementReport || tag_ == mod::PrintStockValuationReport) {
        if (!CheckModuleAccess(mod::RefreshStockCosts)) return;
        Settings[slot::StockCostsRefreshed] = false;
        ui::OpenWindow(QStringLiteral("TfrmRfshstk"), 0);
        if (Settings[slot::StockCostsRefreshed].toBool()) {
            lblRfshcost->hide();
            cmdLog->hide();
        }
    } else {
        ui::OpenWindow(QStringLiteral("TfrmEmaillog"));
    }
    SetInitialFocus();
}

void TfrmRepdlgr::cmdFormatClick()
{
    // The designer gets the current main pipeline and the shared side pipelines, so it works with
    // the same pipelines the next print uses.
    OpenDialogDesigner(config_.templateName, RunReport.templateFileName(), mainPipe_.get(), otherPipes_);
    SetInitialFocus();
}

void TfrmRepdlgr::cmdOKClick()
{
    // The box holding focus has not been left yet, so its check runs here; the file name is
    // checked only when file output is chosen.
    if (QWidget* f = focusWidget()) {
        if (f == edtFilename && rdbFile->isChecked()) checkFilename();
        if (f == datStarting || f == datEnding) checkDate(static_cast<ui::DateEdit*>(f));
    }
    if (ErrorFieldCount > 0) return;
    const QString fileName = edtFilename->text().trimmed();
    if (overwriteDeclined()) {
        SetInitialFocus();
        return;
    }
    ClearReportVariables();
    // Open range ends are replaced by the bounds "!!" and "zz"; for example, an empty start with
    // an end of "C100" runs from "!!" to "C100".
    const QString start = edtStarting->text().isEmpty() ? QStringLiteral("!!") : edtStarting->text();
    const QString end = edtEnding->text().isEmpty() ? QStringLiteral("zz") : edtEnding->text();
    QStringList remarks;
    // The user log lists only the parts that are shown: the code range, then one or two dates
    // according to which date boxes are visible, then the output.
    if (grpCode->isVisibleTo(this)) remarks << QStringLiteral("Range: ") + start + QStringLiteral(" To ") + end;
    if (grpDate->isVisibleTo(this)) {
        if (datStarting->isVisibleTo(this) && datEnding->isVisibleTo(this))
            remarks << QStringLiteral("Dates: ") + dateText(datStarting->date()) + QStringLiteral(" To ") + dateText(datEnding->date());
        else if (datStarting->isVisibleTo(this))
            remarks << QStringLiteral("Date: ") + dateText(datStarting->date());
        else
            remarks << QStringLiteral("Date: ") + dateText(datEnding->date());
    }
    remarks << (rdbScreen->isChecked() ? QStringLiteral("SCR")
                : rdbPrinter->isChecked() ? QStringLiteral("PRINTER")
                                          : QStringLiteral("FILE: ") + edtFilename->text().toUpper());
    WriteUserLog(windowTitle(), QStringLiteral("PRINT"), remarks.join(QStringLiteral(", ")));

    // Both buttons and the dialog are disabled and running_ is set; runEnded undoes all of this,
    // whichever way the run ends.
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    setEnabled(false);
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    staStatus->setText(QStringLiteral("Extracting ..."));
    // Each run starts fresh, so a statement rewritten by a previous run is not reused.
    bindPipeline();
    // The mail run returns with everything still disabled; statementRowsBuilt and the PDF chain
    // end it later through runEnded.
    if (mailRun()) {
        startStatementMailRun(ledgerCriteria(start, end));
        return;
    }
    ui::ProgressView view(staStatus, gauPrg);
    const ui::Progress progress(view);
    QString error;
    bool printedToFile = false;
    db::Query& query = run_->query();
    try {
        BranchResult r;
        const ReportFamily family = config_.family;
        if (family == ReportFamily::Ledger) {
            r = BuildLedgerReport(ledgerCriteria(start, end), query, progress);
        } else if (family == ReportFamily::Party) {
            PartyCriteria c;
            c.tag = tag_;
            c.start = start;
            c.end = end;
            c.date1 = datStarting->date();
            c.date2 = datEnding->date();
            c.letterDate = datRemind->date();
            c.letter = spnLetterno->value();
            c.threshold = spnRemindamt->value();
            c.byDays = rdbDay->isChecked();
            c.copies = spnLines->value();
            r = BuildPartyReport(c, query, progress);
        } else if (family == ReportFamily::Stock) {
            r = BuildStockReport(
                StockCriteria{tag_, start, end, datStarting->date(), datEnding->date(), chkZero->isChecked()}, query,
                progress);
        } else if (family == ReportFamily::List) {
            r = BuildListReport(ListCriteria{tag_, start, end, datStarting->date(), datEnding->date(),
                                             chkZero->isChecked(), spnLines->value()},
                                query, progress);
        } else if (family == ReportFamily::Gl) {
            GlCriteria c{tag_, start, end, datStarting->date(), datEnding->date(), chkZero->isChecked()};
            // Index 0 is None and gives "NO"; any other entry gives its first two letters, so "BS
            // - Balance Sheet" gives "BS".
            c.gltype = cboGltype->currentIndex() <= 0 ? QStringLiteral("NO") : cboGltype->currentText().left(2).toUpper();
            c.unpaid = chkUnpaid->isChecked();
            c.orderbyinv = chkOrderbyinv->isChecked();
            c.summary = chkSummary->isChecked();
            r = BuildGlReport(c, query, progress);
        } else {
            // The report's own data set with the range and dates bound.
            ReportHeadings h = CurrentReportHeadings();
            h.str1 = windowTitle();
            PublishReportHeadings(h);
            query.close();
            // The same start and end go into whichever of these parameter names the statement has,
            // and missing names are skipped. dDate takes the starting date.
            for (const char* n : {"cCode1", "cArpcode1", "cGrpcode1", "cEno1", "cWno1"})
                if (db::Param* p = query.findParam(QString::fromLatin1(n))) p->setValue(start);
            for (const char* n : {"cCode2", "cArpcode2", "cGrpcode2", "cEno2", "cWno2"})
                if (db::Param* p = query.findParam(QString::fromLatin1(n))) p->setValue(end);
            if (db::Param* p = query.findParam(QStringLiteral("dDate1"))) p->setValue(datStarting->date());
            if (db::Param* p = query.findParam(QStringLiteral("dDate2"))) p->setValue(datEnding->date());
            if (db::Param* p = query.findParam(QStringLiteral("dDate"))) p->setValue(datStarting->date());
            query.open();
            // An empty result is reported as no data and is not printed.
            r.ok = !query.isEmpty();
            if (!r.ok) r.message = QStringLiteral("No data available within criteria selected");
        }
        if (!r.ok) {
            // The wait cursor is lifted while the message box is up, then pushed again.
            QApplication::restoreOverrideCursor();
            ui::showInformation(r.message);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            gauPrg->setValue(100);
            staStatus->setText(QStringLiteral("Printing ..."));
            // The trend prints through the report container's trend report;
            // for this print it reads the run's rows.
            report::Report* trend = config_.trendChart ? report::trendReport() : nullptr;
            // Lends the run's main pipeline to the trend report until the end of this block. With
            // no trend chart it does nothing, and RunReport prints with its own pipeline.
            const RowsLent lent(trend, mainPipe_.get());
            report::Report& Out = trend ? *trend : RunReport;
            if (trend) trend->setImageFolder(DataDir);
            // A missing template is thrown as an error and ends up in runEnded's error box.
            if (!LoadReportTemplate(Out, config_.templateName, true))
                throw report::OutputError("Report file " + config_.templateName.toStdString() + " not found");
            Out.setPasses(config_.passes);
            SetReportOutput(Out, chosenOutput(), fileName);
            // ReportFollowUp is set for the print and cleared again by runEnded.
            Settings[slot::ReportFollowUp] = true;
            QApplication::restoreOverrideCursor();
            Out.print();
            // Only a finished print to file passes the file name on to runEnded, which then
            // reports it in the status line.
            printedToFile = rdbFile->isChecked();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    runEnded(error, printedToFile ? fileName : QString());
}

// Common end of every run, whether normal, failed or mailed. It closes qryStmtage if it is open
// and rebinds so the next run starts from the configured statement. It then re-enables the
// controls, with Print on only when no field is marked.
void TfrmRepdlgr::runEnded(const QString& error, const QString& writtenFile)
{
    running_ = false;
    if (dtaQry3->qryStmtage.active()) dtaQry3->qryStmtage.close();
    Settings[slot::ReportFollowUp] = false;
    // The run's query goes; the next starts afresh from the configured text.
    bindPipeline();
    gauPrg->setValue(0);
    const QString written = !writtenFile.isEmpty() && error.isEmpty() ? WrittenFileMessage(writtenFile) : QString();
    staStatus->setText(written.isEmpty() ? QStringLiteral("Ready") : written);
    setEnabled(true);
    repaint();
    activateWindow();
    cmdOK->setEnabled(ErrorFieldCount == 0);
    // Every override cursor is popped, however many the run left pushed, before any error box is
    // shown.
    cmdCancel->setEnabled(true);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) ui::showError(error);
    SetInitialFocus();
}

LedgerCriteria TfrmRepdlgr::ledgerCriteria(const QString& Start, const QString& End) const
{
    LedgerCriteria c;
    c.tag = tag_;
    c.start = Start;
    c.end = End;
    c.date1 = datStarting->date();
    c.date2 = datEnding->date();
    c.zero = chkZero->isChecked();
    c.unpaid = chkUnpaid->isChecked();
    c.orderbyinv = chkOrderbyinv->isChecked();
    c.summary = chkSummary->isChecked();
    // The ledger builder is told to exclude emailed debtors only for brought-forward statements
    // shown with Summary off and By Days on.
    c.emailExcluded = tag_ == mod::PrintBFStatementOfAccounts && chkSummary->isVisibleTo(this) &&
                      !chkSummary->isChecked() && chkBydays->isChecked();
    return c;
}

bool TfrmRepdlgr::mailRun() const
{
    // The mail run is the brought-forward statement with Summary visible and checked; the same box
    // disables the output group in build.
    return tag_ == mod::PrintBFStatementOfAccounts && chkSummary->isVisibleTo(this) && chkSummary->isChecked();
}

// What the statements run's job reads and what it hands back: the report
// query's statement and parameters before and after the statement rows are
// built, the headings to publish, and the debtors to mail.
struct TfrmRepdlgr::StatementJob {
    // The connection name and statement text of the report query, copied so the worker can open
    // its own query; after a successful build they hold the rewritten text.
    QString database, sql;
    QVector<QPair<QString, QVariant>> params;
    // The sort memory limit the worker's query ended with, applied to the dialog's query
    // afterwards.
    qsizetype sortLimit = 0;
    // The builder's outcome; the debtors list is filled only when the build succeeds.
    BranchResult built;
    ReportHeadings headings;
    QVector<StatementMailDebtor> debtors;
};

namespace {

QVector<QPair<QString, QVariant>> paramsOf(db::Query& Query)
{
    // Snapshots every parameter's name and value, in order.
    QVector<QPair<QString, QVariant>> out;
    for (int i = 0; i < Query.paramCount(); ++i) out.append({Query.param(i).name(), Query.param(i).value()});
    return out;
}

void setParams(db::Query& Query, const QVector<QPair<QString, QVariant>>& Params)
{
    // Sets each value by name; a name the query lacks is skipped.
    for (const auto& [name, value] : Params)
        if (db::Param* p = Query.findParam(name)) p->setValue(value);
}

}  // namespace

// The statement rows and the list of debtors to mail are built on the job
// runner (a connection of the worker's own, the window disabled and
// refusing to close); the PDFs are then made here, one debtor per turn of
// the event loop (the report engine belongs to this thread), and the SMTP
// conversation runs on a worker thread of its own while the dialog repaints.
void TfrmRepdlgr::startStatementMailRun(const LedgerCriteria& Criteria)
{
    // The job is shared between the worker lambda, the after hook and statementJob_, which
    // statementRowsBuilt reads.
    auto job = std::make_shared<StatementJob>();
    db::Query& query = run_->query();
    job->database = query.databaseName();
    job->sql = query.sqlText();
    job->params = paramsOf(query);
    statementJob_ = job;
    ui::JobOptions options;
    // The rows go into this workstation's scratch tables, statement by
    // statement as before: no lock is held over the company's tables.
    options.transaction = false;
    // Runs after the job, and only for a successful build. It publishes the headings and moves the
    // rewritten statement, its parameters and its sort limit into the dialog's query, so the PDFs
    // read the rows the worker built.
    options.after = [this, job] {
        if (!job->built.ok) return;
        PublishReportHeadings(job->headings);
        db::Query& q = run_->query();
        q.close();
        q.setSqlText(job->sql);
        setParams(q, job->params);
        q.setSortMemoryLimit(job->sortLimit);
    };
    // The worker opens its own query on the same database with the dialog's statement and
    // parameters; Criteria is captured by value.
    statementRunner_->start(options, [job, Criteria](ui::JobReport& Report) {
        db::Query q(job->database, job->sql);
        setParams(q, job->params);
        job->built = BuildLedgerReport(Criteria, q, Report, &job->headings);
        if (!job->built.ok) return;
        job->sql = q.sqlText();
        job->params = paramsOf(q);
        job->sortLimit = q.sortMemoryLimit();
        job->debtors = StatementMailDebtors(q);
    });
}

void TfrmRepdlgr::statementRowsBuilt(const ui::JobResult& Result)
{
    // Continues the mail run once the job ends, using the job that startStatementMailRun stored.
    const StatementJob& Job = *statementJob_;
    // A failure has been shown by the runner.
    if (!Result.committed()) {
        // Ends quietly, with no second message.
        runEnded(QString(), QString());
        return;
    }
    if (!Job.built.ok) {
        QApplication::restoreOverrideCursor();
        ui::showInformation(Job.built.message);
        runEnded(QString(), QString());
        return;
    }
    gauPrg->setValue(100);
    staStatus->setText(QStringLiteral("Printing ..."));
    auto mail = std::make_shared<MailRun>();
    try {
        if (!LoadReportTemplate(RunReport, config_.templateName, true))
            throw report::OutputError("Report file " + config_.templateName.toStdString() + " not found");
        RunReport.setPasses(config_.passes);
        mail->folder = StatementPdfFolder(DataDir);
        // Made in the company folder, never through a link planted there.
        QString problem;
        if (!sys::makeOwnFolder(mail->folder, &problem))
            throw report::OutputError("Cannot create the folder " + mail->folder.toStdString() + ": " + problem.toStdString());
    } catch (const std::exception& e) {
        runEnded(QString::fromUtf8(e.what()), QString());
        return;
    }
    QApplication::restoreOverrideCursor();
    mail->debtors = Job.debtors;
    // Each debtor's rows: the statement's own text narrowed to the debtor.
    db::Query& query = run_->query();
    const QString sql = query.sqlText();
    // The per-debtor statement inserts a debtor condition before the last " order by ", so "...
    // where a order by b" becomes "... where a and d.arpcode=:cArpcode  order by b".
    const qsizetype order = sql.lastIndexOf(QLatin1String(" order by "));
    mail->perDebtor = sql.left(order) + QStringLiteral(" and d.arpcode=:cArpcode ") + sql.mid(order);
    // The starting date the built statement was bound to is kept and reused for each debtor's
    // query.
    mail->from = query.paramByName(QStringLiteral("dDate1")).value();
    staStatus->setText(QStringLiteral("Creating PDF Files..."));
    // PDF output with no dialogs, since one print runs per debtor.
    RunReport.setShowCancelDialog(false);
    RunReport.setShowPrintDialog(false);
    RunReport.setDeviceType(QStringLiteral("PDFFile"));
    QTimer::singleShot(0, this, [this, mail] { makeNextPdf(mail); });
}

// One debtor's PDF, then the next on the next turn of the event loop; the
// mailing once all are made.
void TfrmRepdlgr::makeNextPdf(const std::shared_ptr<MailRun>& Mail)
{
    db::Query& query = run_->query();
    // attempted is the index of the next debtor, so an empty list goes straight to mailing.
    const int i = Mail->attempted;
    if (i >= Mail->debtors.size()) {
        query.close();
        sendStatements(*Mail);
        return;
    }
    try {
        // Progress counts the debtor being made: with 4 debtors the first shows 25 and the last
        // shows 100.
        gauPrg->setValue((i + 1) * 100 / static_cast<int>(Mail->debtors.size()));
        query.close();
        query.setSqlText(Mail->perDebtor);
        query.paramByName(QStringLiteral("dDate1")).setValue(Mail->from);
        query.paramByName(QStringLiteral("dDate2")).setValue(datEnding->date());
        query.paramByName(QStringLiteral("cArpcode")).setValue(Mail->debtors[i].code);
        query.open();
        // attempted rises once the debtor's rows are open, and exported rises once its print
        // returns.
        ++Mail->attempted;
        RunReport.setOutputFileName(StatementPdfName(Mail->folder, datEnding->date(), Mail->debtors[i].code));
        Settings[slot::ReportFollowUp] = true;
        RunReport.print();
        ++Mail->exported;
    } catch (const std::exception& e) {
        runEnded(QString::fromUtf8(e.what()), QString());
        return;
    }
    // The next debtor is posted to the event loop instead of being called directly, so the dialog
    // repaints between PDFs.
    QTimer::singleShot(0, this, [this, Mail] { makeNextPdf(Mail); });
}

void TfrmRepdlgr::sendStatements(const MailRun& Mail)
{
    // Mails the finished PDFs on a worker thread, while a local event loop that ignores user input
    // keeps the dialog painting.
    const QDate d1 = datStarting->date(), d2 = datEnding->date();
    StatementMailResult result;
    try {
        const StatementMailSettings mailSettings = LoadStatementMailSettings();
        QStringList shown;
        QMutex shownLock;
        StatementMailHooks hooks;
        ui::ProgressView statusView(staStatus);
        // The log hook is called from the worker, so it posts the text to the GUI thread instead
        // of touching memLog itself.
        hooks.log = [this](const QStringList& lines) {
            QMetaObject::invokeMethod(this, [this, lines] { memLog->setPlainText(lines.join(QLatin1Char('\n'))); }, Qt::QueuedConnection);
        };
        // Warnings and errors are only collected here, under a mutex, and shown after the worker
        // has ended, because message boxes belong to the GUI thread.
        hooks.warning = hooks.error = [&](const QString& text) {
            QMutexLocker lock(&shownLock);
            shown << text;
        };
        hooks.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(std::max(0, ms))); };
        cmdLog->hide();
        const QVector<StatementMailDebtor> debtors = Mail.debtors;
        const QString folder = Mail.folder;
        // The worker captures locals by reference; the wait below keeps them alive until it has
        // finished.
        QThread* worker = QThread::create([&] { result = MailStatements(mailSettings, debtors, folder, d1, d2, hooks, statusView); });
        QEventLoop wait;
        connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
        worker->start();
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop quits on finished, and wait then makes sure the thread is done before it is
        // deleted.
        worker->wait();
        delete worker;
        // Flushes log updates still queued from the worker, so a late one cannot overwrite the
        // final text set below.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        for (const QString& text : shown) {
            // Texts starting with "Unable to test connect" are shown as errors, and the rest as
            // warnings.
            if (text.startsWith(QLatin1String("Unable to test connect"))) ui::showError(text);
            else ui::showWarning(text);
        }
        // The log is saved and shown only when a send was attempted.
        if (result.attempted) {
            SaveStatementMailLog(result.log);
            memLog->setPlainText(result.log.join(QLatin1Char('\n')));
        }
    } catch (const std::exception& e) {
        runEnded(QString::fromUtf8(e.what()), QString());
        return;
    }
    // A log of more than one line brings back View Log, which was hidden when the mailing began.
    if (result.log.size() > 1) {
        cmdLog->setText(QStringLiteral("View Lo&g"));
        cmdLog->show();
    }
    gauPrg->setValue(100);
    staStatus->setText(QStringLiteral("Completed"));
    // The summary gives the PDFs made, the mails sent and the debtors attempted.
    ui::showInformation(StatementMailSummary(Mail.exported, result.sent, Mail.attempted));
    runEnded(QString(), QString());
}

void TfrmRepdlgr::waitForRun()
{
    // Waits for the statement job, then runs events until running_ clears, which happens when the
    // PDF chain and the mailing reach runEnded.
    statementRunner_->wait();
    while (running_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TfrmRepdlgr::done(int result)
{
    // Closing is refused during a run. The first close after showing saves the dates according to
    // the config's DateMemory: always, or, for WhenValid, only when the end date is shown and no
    // field is marked. It also saves the file name and closes the run's query. The prefer and glac
    // queries are closed only if firstShow found them closed, and repctrl is always closed.
    // closing_ stops this from repeating on a second call.
    if (running_) return;
    if (!closing_ && shown_) {
        closing_ = true;
        const bool endShown = grpDate->isVisibleTo(this) && datEnding->isVisibleTo(this);
        const DateMemory memory = config_.dateMemory;
        if (memory == DateMemory::Always || (memory == DateMemory::WhenValid && endShown && ErrorFieldCount == 0))
            SaveReportDates(CurrentUserName, QString::number(tag_), datStarting->date(), datEnding->date());
        SaveExportFileName(QString::number(tag_), edtFilename->text());
        if (run_) run_->query().close();
        if (!preferWasOpen_) dtaQry3->qryPrefer.close();
        if (!glacWasOpen_) dtaQry3->qryGlac.close();
        dtaQry3->qryRepctrl.close();
    }
    closing_ = true;
    QDialog::done(result);
}

void TfrmRepdlgr::closeEvent(QCloseEvent* event)
{
    // A window close is ignored while a run is going, matching done.
    if (running_) {
        event->ignore();
        return;
    }
    ReportDialog::closeEvent(event);
}
