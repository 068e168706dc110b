/*
 * A report criteria dialog whose Tag picks a ReportConfig that decides which groups, switches,
 * captions, lookups and report query it shows and uses. On first show it opens the prefer and
 * repctrl queries it finds closed, loads the config and remembered values, and binds the report's
 * pipelines to a ReportRun that owns copies of the configured statements. Each edit is checked
 * when it is left, and MarkField keeps ErrorFieldCount so Print is enabled only while no field is
 * marked. Print builds the criteria, extracts into the run's copies, loads the template and
 * prints. runClosingSteps then rebinds a fresh run and may mark documents printed. On close,
 * dates, the file name and some prefer columns are saved, and only the queries the dialog opened
 * are closed.
 */
#include "reports/forms/frmreports.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/report/designer.h"
#include "platform/ui/registry.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/progressview.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/reportdialogs.h"
#include "services/saveoutcome.h"
#include "reports/forms/reportdialogsteps.h"
#include "services/validation.h"
#include "reports/gst03run.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Day and month are zero-padded and the year has four digits. Only the Clear messages of the audit
// trail use it.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The per-document GST summary of the document a report prints: the summary
// query's row of the document number the report hands over.
class GstSummaryPipeline : public report::Pipeline {
public:
    // Report templates reach this pipeline by the name pDbGstsum; bindPipeline registers it with
    // the other pipelines under that name.
    GstSummaryPipeline() : report::Pipeline(QStringLiteral("pDbGstsum")) {}
    // Finds the row whose invno equals the invno parameter. If the query is inactive or has no
    // such row, done_ is set and the pipeline gives no row at all.
    void open(const QVariantMap& params) override
    {
        db::Query& q = dtaQry->qryGstsum;
        done_ = !q.active() || !q.locate(QStringLiteral("invno"), params.value(QStringLiteral("invno")));
    }
    bool eof() const override { return done_; }
    // Any step past the located row ends the pipeline, so it yields at most one row for each open.
    void next() override { done_ = true; }
    QVariant value(const QString& field) const override
    {
        // Past the end, or for a field the query lacks, the value is a null QVariant rather than
        // an error.
        if (done_) return QVariant();
        const db::Field* f = dtaQry->qryGstsum.findField(field);
        return f ? f->value() : QVariant();
    }

private:
    // It starts at the end, so eof is true until open has found a row.
    bool done_ = true;
};

}  // namespace

// Only the widgets are made here; the config, dates and queries are loaded in firstShow.
TfrmReports::TfrmReports(int Tag, QWidget* parent) : ReportDialog(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmReports"));
    build();
}

TfrmReports::~TfrmReports() = default;

// Every group and switch is created whatever the tag, so criteria() can read all of them.
// applyConfig later decides which ones the user sees and sets their captions.
void TfrmReports::build()
{
    auto* top = new QVBoxLayout(this);

    // A pair of range edits after their labels.
    const auto rangePair = [](QGroupBox* box, QLineEdit* a, QLineEdit* b) {
        // The From and To labels sit in the first column before each edit of the pair. The caller
        // gets the grid back and can add rows under the pair.
        auto* from = new QLabel(QStringLiteral("From:"), box);
        auto* to = new QLabel(QStringLiteral("To:"), box);
        return startEndGrid(box, from, a, to, b);
    };
    // grpRange holds the invoice, date and second stock groups side by side on one row.
    QHBoxLayout* rangeRow = addRangeGroup(top, grpRange);
    grpInvoice = new QGroupBox(QStringLiteral("Invoice Numbers (Press F2 To Select)"), grpRange);
    edtStarting = codeEdit(grpInvoice, QStringLiteral("edtStarting"));
    edtEnding = codeEdit(grpInvoice, QStringLiteral("edtEnding"));
    chkByinv = new QCheckBox(QStringLiteral("&Order By Invoice N&umber"), grpInvoice);
    // Ordering by invoice number is the default. The clicked handlers below keep chkBydate as its
    // opposite, and applyConfig may reset both.
    chkByinv->setChecked(true);
    // The switch goes on grid row 2 under the two From/To rows and spans both columns.
    rangePair(grpInvoice, edtStarting, edtEnding)->addWidget(chkByinv, 2, 0, 1, 2);
    grpDate = new QGroupBox(QStringLiteral("Invoice Dates"), grpRange);
    QGridLayout* dateLayout = dateGrid(grpDate, lblStarting, datStarting, lblEnding, datEnding);
    datStarting->setObjectName(QStringLiteral("datStarting"));
    datEnding->setObjectName(QStringLiteral("datEnding"));
    chkBydate = new QCheckBox(QStringLiteral("&Order By Date"), grpDate);
    dateLayout->addWidget(chkBydate, 2, 0, 1, 2);
    grpStock2 = new QGroupBox(QStringLiteral("Stock Codes (Press F2 To Select)"), grpRange);
    edtCode3 = codeEdit(grpStock2, QStringLiteral("edtCode3"));
    edtCode4 = codeEdit(grpStock2, QStringLiteral("edtCode4"));
    rangePair(grpStock2, edtCode3, edtCode4);
    // The second stock range is hidden here; applyConfig shows it only when stock2Shown is set.
    grpStock2->hide();
    rangeRow->addWidget(grpInvoice);
    rangeRow->addWidget(grpDate);
    rangeRow->addWidget(grpStock2);

    QHBoxLayout* range2Row = addRangeGroup(top, grpRange2);
    grpStock = new QGroupBox(QStringLiteral("Stock Codes (Press F2 To Select)"), grpRange2);
    edtCode1 = codeEdit(grpStock, QStringLiteral("edtCode1"));
    edtCode2 = codeEdit(grpStock, QStringLiteral("edtCode2"));
    rangePair(grpStock, edtCode1, edtCode2);
    grpSp = new QGroupBox(QStringLiteral("Salesmen Codes (Press F2 To Select)"), grpRange2);
    edtSpcode1 = codeEdit(grpSp, QStringLiteral("edtSpcode1"));
    edtSpcode2 = codeEdit(grpSp, QStringLiteral("edtSpcode2"));
    rangePair(grpSp, edtSpcode1, edtSpcode2);
    rdgOrder = new QGroupBox(QStringLiteral("Order Report By"), grpRange2);
    auto* orderLayout = new QVBoxLayout(rdgOrder);
    const char* orders[] = {"De&btor Code", "S&tock Code", "Sales&man Code"};
    // The button index is the order code that criteria() reports: 0 debtor, 1 stock, 2 salesman.
    for (int i = 0; i < 3; ++i) {
        rdbOrder[i] = new QRadioButton(QString::fromLatin1(orders[i]), rdgOrder);
        orderLayout->addWidget(rdbOrder[i]);
    }
    // Ordering by debtor code is the default choice.
    rdbOrder[0]->setChecked(true);
    range2Row->addWidget(grpStock);
    range2Row->addWidget(grpSp);
    range2Row->addWidget(rdgOrder);

    grpArpcode = new QGroupBox(QStringLiteral("Debtor Codes (Printout Follows Order Entered. F2 To Select)"), this);
    auto* arpLayout = new QGridLayout(grpArpcode);
    // The ten debtor code edits fill two rows of five, with the row i / 5 and the column i % 5.
    // For example, the seventh edit (i = 6) goes to row 1, column 1. The name label and Reset
    // share row 2.
    for (int i = 0; i < 10; ++i) {
        edtArpcode[i] = codeEdit(grpArpcode, QStringLiteral("edtArpcode%1").arg(i + 1));
        edtArpcode[i]->setUpperCase(true);
        arpLayout->addWidget(edtArpcode[i], i / 5, i % 5);
    }
    cmdReset = new QPushButton(QStringLiteral("&Reset"), grpArpcode);
    staArpname = new QLabel(grpArpcode);
    staArpname->setObjectName(QStringLiteral("staArpname"));
    arpLayout->addWidget(staArpname, 2, 0, 1, 4);
    arpLayout->addWidget(cmdReset, 2, 4);
    top->addWidget(grpArpcode);

    grpCriteria = new QGroupBox(QStringLiteral("Criteria"), this);
    auto* critLayout = new QHBoxLayout(grpCriteria);
    chkSummary = new QCheckBox(QStringLiteral("Summar&y Report"), grpCriteria);
    // Summary starts checked, but applyConfig's setSwitch sets the state the config asks for.
    chkSummary->setChecked(true);
    chkTaxformat = new QCheckBox(QStringLiteral("Ta&x Format"), grpCriteria);
    chkSimple = new QCheckBox(grpCriteria);
    // The tax format switch and the unlabelled simple switch stay hidden unless the config shows
    // them.
    chkTaxformat->hide();
    chkSimple->hide();
    critLayout->addWidget(chkSummary);
    critLayout->addWidget(chkTaxformat);
    critLayout->addWidget(chkSimple);
    critLayout->addStretch();
    top->addWidget(grpCriteria);

    grpAtrail = new QGroupBox(QStringLiteral("Options"), this);
    auto* atLayout = new QGridLayout(grpAtrail);
    cboAction = new QComboBox(grpAtrail);
    edtDesc = new QLineEdit(grpAtrail);
    auto* lblAction = new QLabel(QStringLiteral("Ac&tion Type:"), grpAtrail);
    auto* lblDesc = new QLabel(QStringLiteral("Conta&ins:"), grpAtrail);
    lblAction->setBuddy(cboAction);
    lblDesc->setBuddy(edtDesc);
    atLayout->addWidget(lblAction, 0, 0);
    atLayout->addWidget(cboAction, 0, 1);
    atLayout->addWidget(lblDesc, 1, 0);
    atLayout->addWidget(edtDesc, 1, 1);
    top->addWidget(grpAtrail);

    grpFile = new QGroupBox(QStringLiteral("Export File Details And Default MSIC Code"), this);
    auto* fileLayout = new QGridLayout(grpFile);
    // This caption is only a pattern; renewTapLabel replaces it with the name built from the
    // ending date.
    lblTapfile = new QLabel(QStringLiteral("TPYYMMDD.TXT"), grpFile);
    edtTapdir = new QLineEdit(grpFile);
    edtTapdir->setObjectName(QStringLiteral("edtTapdir"));
    edtMsic = codeEdit(grpFile, QStringLiteral("edtMsic"));
    staName = new QLabel(grpFile);
    auto* lblTapdir = new QLabel(QStringLiteral("Exp&ort To:"), grpFile);
    auto* lblMsic = new QLabel(QStringLiteral("&MSIC Code:"), grpFile);
    lblTapdir->setBuddy(edtTapdir);
    lblMsic->setBuddy(edtMsic);
    fileLayout->addWidget(lblTapfile, 0, 0, 1, 3);
    fileLayout->addWidget(lblTapdir, 1, 0);
    fileLayout->addWidget(edtTapdir, 1, 1, 1, 2);
    fileLayout->addWidget(lblMsic, 2, 0);
    fileLayout->addWidget(edtMsic, 2, 1);
    fileLayout->addWidget(new QLabel(QStringLiteral("(Default code to use if not specified. Press F2 for help)"), grpFile), 2, 2);
    fileLayout->addWidget(staName, 3, 1, 1, 2);
    top->addWidget(grpFile);

    addOutput(top, QStringLiteral("P&rinter "));

    cmdOK = new QPushButton(QStringLiteral("&Print"), this);
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdFormat = new QPushButton(QStringLiteral("For&mat"), this);
    cmdGstsub = new QPushButton(QStringLiteral("Upd. Sub."), this);
    cmdFormat->hide();
    cmdGstsub->hide();
    // Print and Close are neither default nor auto-default, so Enter in an edit does not start a
    // run or close the dialog.
    cmdOK->setDefault(false);
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    addButtons(top, {cmdGstsub, cmdFormat});

    connect(cmdGstsub, &QPushButton::clicked, this, [this] { cmdGstsubClick(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdResetClick(); });
    // Clicking either order switch sets the other to its opposite, so exactly one of them is
    // checked after any click.
    connect(chkByinv, &QCheckBox::clicked, this, [this] { chkBydate->setChecked(!chkByinv->isChecked()); });
    connect(chkBydate, &QCheckBox::clicked, this, [this] { chkByinv->setChecked(!chkBydate->isChecked()); });
    // The index tells ApplyCriteriaSwitch which switch was clicked: 0 summary, 1 tax format, 2
    // simple.
    connect(chkSummary, &QCheckBox::clicked, this, [this] { switchClicked(0); });
    connect(chkTaxformat, &QCheckBox::clicked, this, [this] { switchClicked(1); });
    connect(chkSimple, &QCheckBox::clicked, this, [this] { switchClicked(2); });

    // The dialog filters the events of every line edit, date and code edits included, so it sees
    // their keys and focus.
    for (QWidget* w : findChildren<QLineEdit*>()) w->installEventFilter(this);
    // A code chosen from its list is checked at once, as when the box is
    // left: the mark and the disabled Print go without a Tab.
    for (ui::CodeEdit* c : findChildren<ui::CodeEdit*>())
        connect(c, &ui::CodeEdit::lookedUp, this, [this, c] { editLeft(c); });
}

// ---- first show

bool TfrmReports::checkTemplate()
{
    // Loads the configured dialog template into RunReport. A false result makes switchClicked
    // reject the dialog.
    return LoadDialogTemplate(RunReport, config_.templateName);
}

// The steps run in order: the shared queries are opened, then the config is read, and then
// applyConfig, setLookups and bindPipeline run on it. The last three read config_ and ReportQuery,
// so they must follow the config lookup.
void TfrmReports::firstShow()
{
    ErrorFieldCount = 0;
    // The open state is kept so closeSteps closes only the queries this dialog opened.
    preferWasOpen_ = dtaQry3->qryPrefer.active();
    repctrlWasOpen_ = dtaQry3->qryRepctrl.active();
    if (!preferWasOpen_) OpenQueries(QStringLiteral("prefer"), true);
    if (!repctrlWasOpen_) OpenQueries(QStringLiteral("repctrl"), true);
    // The asset transaction list hands over the current text of the asset transaction query before
    // anything is configured.
    if (tag_ == mod::PrintAssetTransactionList) SaveAssetTransactionList(dtaQry->qryAsstran.sqlText());

    const QDate today = QDate::currentDate();
    // The dates default to the current month; when the date group is shown, the remembered dates
    // replace them.
    datStarting->setDate(FirstDayOfMonth(today));
    datEnding->setDate(LastDayOfMonth(today));

    const auto found = ReportConfigFor(tag_, CurrentReportContext());
    if (found) {
        config_ = *found;
    } else {
        // With no config for the tag, the dialog runs on a default ReportConfig that carries only
        // the tag.
        config_ = ReportConfig{};
        config_.tag = tag_;
    }
    if (!config_.sideQuery.isEmpty()) {
        // A side query that FindQuery cannot find counts as closed, so OpenQueries is asked to
        // open it.
        const db::Query* side = dtaQry3->FindQuery(QStringLiteral("qry") + config_.sideQuery);
        sideWasOpen_ = side && side->active();
        if (!sideWasOpen_) OpenQueries(config_.sideQuery, true);
    }
    applyConfig();
    setLookups();
    bindPipeline();

    // The Format button, which opens the designer, is shown only where format access is granted.
    cmdFormat->setVisible(FormatAccessGranted);
    QString file;
    LoadExportFileName(QString::number(tag_), file);
    // A remembered export name wins; otherwise the default name from the config is placed in the
    // current directory.
    edtFilename->setText(file.isEmpty() ? DefaultExportFileName(QDir::currentPath(), config_.defaultFileName) : file);
    grpOutput->setTitle(ReportOutputCaption(config_.templateName));

    if (config_.dateShown) {
        QDate d1, d2;
        LoadReportDates(CurrentUserName, QString::number(tag_), d1, d2);
        // The return opens on dates it can print: remembered dates that are
        // not a whole return period give way to the current period.
        if (tag_ == mod::PrintGST03FilingReport && !gst03::IsReturnPeriodLength(d1, d2))
            gst03::CurrentReturnPeriod(ProgramDate, d1, d2);
        // For most tags the remembered dates are used as loaded; for the GST03 return they may
        // already have been moved to the current return period above.
        datStarting->setDate(d1);
        datEnding->setDate(d2);
    }
    // The TAP file name follows the ending date, so it is renewed once the dates are in place.
    if (tag_ == mod::PrintGST03FilingReport) renewTapLabel();
    if (tag_ == mod::PrintSalesAnalysisByDebtorAndStock) {
        // The ten remembered debtor codes come from the first prefer row, in order.
        // checkArpcode(0) then checks the first code and whether any of the ten codes exists.
        const db::Result r = cdata::select(QStringLiteral(
            "select arpcode1, arpcode2, arpcode3, arpcode4, arpcode5, arpcode6, arpcode7, arpcode8, arpcode9, arpcode10 from prefer"));
        if (!r.rows.isEmpty())
            for (int i = 0; i < 10; ++i) edtArpcode[i]->setText(r.rows.first().value(i).toString());
        checkArpcode(0);
    }
    if (tag_ == mod::PrintGST03FilingReport) {
        const db::Result r = cdata::select(QStringLiteral("select tapdir, defmsic from prefer"));
        // When prefer has no row or an empty tapdir, the export folder falls back to DataDir.
        const QString dir = r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
        // Folders keep their case: on Linux the capitalised name is another folder.
        edtTapdir->setText(dir.isEmpty() ? DataDir : dir);
        // The MSIC code is checked at once so a blank or unknown code disables Print before any
        // edit is left.
        edtMsic->setText(r.rows.isEmpty() ? QString() : r.rows.first().value(1).toString());
        checkMsic();
    }
    // The key that opens the designer comes from prefer's key4rep value.
    hotKey_ = DesignerHotKey(cdata::scalar(QStringLiteral("select key4rep from prefer")).toInt());
    SetInitialFocus();
}

// Sets visibility and captions from config_, then chooses the report query, its SQL text and the
// lookup query. For document prints it also fills the range from the current document.
void TfrmReports::applyConfig()
{
    const ReportConfig& c = config_;
    setWindowTitle(c.caption);
    grpFile->setVisible(c.fileShown);
    grpRange->setVisible(c.rangeShown);
    grpRange->setTitle(c.rangeTitle);
    grpInvoice->setVisible(c.invoiceShown);
    grpInvoice->setTitle(c.invoiceCaption);
    chkByinv->setVisible(c.orderSwitchesShown);
    chkBydate->setVisible(c.orderSwitchesShown);
    if (c.orderSwitchesShown) {
        chkByinv->setText(c.byinvCaption);
        chkByinv->setChecked(c.byinvChecked);
        chkBydate->setChecked(!c.byinvChecked);
    }
    grpDate->setVisible(c.dateShown);
    grpDate->setTitle(c.dateCaption);
    lblStarting->setText(c.startingLabel);
    lblEnding->setText(c.endingLabel);
    // Only EndingOnly hides the starting picker and only StartingOnly hides the ending one; any
    // other value shows both.
    const bool startShown = c.datePickers != DatePickers::EndingOnly;
    const bool endShown = c.datePickers != DatePickers::StartingOnly;
    lblStarting->setVisible(startShown);
    datStarting->setVisible(startShown);
    lblEnding->setVisible(endShown);
    datEnding->setVisible(endShown);
    grpStock2->setVisible(c.stock2Shown);
    grpRange2->setVisible(c.range2Shown);
    grpRange2->setTitle(c.range2Title);
    grpStock->setVisible(c.stockShown);
    grpSp->setVisible(c.spShown);
    rdgOrder->setVisible(c.orderShown);
    grpArpcode->setVisible(c.arpcodeShown);
    grpCriteria->setVisible(c.criteriaShown);
    // A switch's caption is replaced only when the config gives one, and its checked state is set
    // even when it is hidden.
    auto setSwitch = [](QCheckBox* box, const ReportSwitch& s) {
        box->setVisible(s.shown);
        if (!s.caption.isEmpty()) box->setText(s.caption);
        box->setChecked(s.checked);
    };
    setSwitch(chkSummary, c.summary);
    // The tax-format switch keeps its state where it is hidden: the run
    // reads it.
    chkTaxformat->setVisible(c.taxformat.shown);
    if (!c.taxformat.caption.isEmpty()) chkTaxformat->setText(c.taxformat.caption);
    chkTaxformat->setChecked(c.taxformat.checked);
    setSwitch(chkSimple, c.simple);
    // A nonzero extra width widens the summary box beyond its size hint by that many pixels.
    if (c.summaryExtraWidth) chkSummary->setMinimumWidth(chkSummary->sizeHint().width() + c.summaryExtraWidth);
    grpAtrail->setVisible(c.atrailShown);
    cmdGstsub->setVisible(c.gstsubShown);
    if (c.gstsubShown) cmdGstsub->setText(c.gstsubCaption);
    rdbPrinter->setText(c.printerCaption);
    // The action list is rebuilt on each call. "<All Actions>" sits at index 0, followed by the
    // distinct userlog actions in sorted order.
    if (c.atrailShown) {
        cboAction->clear();
        cboAction->addItem(QStringLiteral("<All Actions>"));
        const db::Result r = cdata::select(QStringLiteral("select distinct action from userlog order by action "));
        for (const db::Row& row : r.rows) cboAction->addItem(row.value(0).toString());
        cboAction->setCurrentIndex(0);
    }
    // The range edits upper-case their text unless the config keeps case; the other code edits
    // always upper-case.
    for (ui::CodeEdit* e : {edtStarting, edtEnding}) e->setUpperCase(!c.keepCase);
    for (ui::CodeEdit* e : {edtCode1, edtCode2, edtCode3, edtCode4, edtSpcode1, edtSpcode2, edtMsic}) e->setUpperCase(true);

    ReportQuery = ReportQueryOf(c);
    // With no report query named in the config, the sales summary query is used.
    if (!ReportQuery) ReportQuery = &dtaQry->qrySumsales;
    // The configured rewrites go into the runs' own copies; the data
    // module's query, shared by every form, keeps its text.
    configuredQuery_ = ReportQuery;
    // A fixed SQL text takes the place of the query's own text, and the configured replacements
    // then apply on top of either. bindPipeline copies SavedReportSQL into each run.
    configuredSql_ = c.fixedSql.isEmpty() ? ReportQuery->sqlText() : c.fixedSql;
    if (!c.replacements.isEmpty()) configuredSql_ = ApplySqlReplacements(configuredSql_, c.replacements);
    SavedReportSQL = configuredSql_;
    LookupQuery = LookupQueryOf(c);
    // The configured pass count is set now; cmdOKClick sets it again before each print, using 2
    // passes for document prints.
    RunReport.setPasses(c.passes);

    if (IsDocumentPrintTag(tag_)) {
        // The range is the document the calling manager stands on.
        QString number;
        // The lookup query is the source when it has a row; otherwise the sales query is used. The
        // named number field is tried first, then invno. With no row anywhere, both range edits
        // are cleared.
        db::Query* source = LookupQuery;
        const QString field = config_.numberField;
        if (source && (!source->active() || source->isEmpty())) source = &dtaQry3->qrySales;
        if (source && source->active() && !source->isEmpty()) {
            if (db::Field* f = source->findField(field)) number = f->asString();
            else if (db::Field* g = source->findField(QStringLiteral("invno"))) number = g->asString();
        }
        // The same number goes into both ends, so the range covers just that one document.
        edtStarting->setText(number);
        edtEnding->setText(number);
    }
}

// A lookup code of 0 leaves the edit without any lookup.
void TfrmReports::setLookups()
{
    auto lookupFor = [this](ui::CodeEdit* e, int code, const QString& filter = QString()) {
        if (!code) return;
        // HelpFilter is set only while the lookup runs and is cleared after it, so other lookups
        // are not filtered. Only the invoice range edits pass the tax type filter.
        e->setLookup([code, filter](const QString& typed) {
            if (!filter.isEmpty()) HelpFilter = filter;
            const QString chosen = ui::lookupCode(code, typed);
            if (!filter.isEmpty()) HelpFilter.clear();
            return chosen;
        });
    };
    lookupFor(edtStarting, config_.rangeLookup, config_.taxTypeFilter);
    lookupFor(edtEnding, config_.rangeLookup, config_.taxTypeFilter);
    lookupFor(edtCode1, config_.stockLookup);
    lookupFor(edtCode2, config_.stockLookup);
    lookupFor(edtSpcode1, config_.spLookup);
    lookupFor(edtSpcode2, config_.spLookup);
    lookupFor(edtCode3, config_.stock2Lookup);
    lookupFor(edtCode4, config_.stock2Lookup);
    lookupFor(edtMsic, config_.msicLookup);
    for (ui::CodeEdit* e : edtArpcode) lookupFor(e, config_.arpcodeLookup);
}

void TfrmReports::bindPipeline()
{
    // Every run starts from copies of the configured statements, which the
    // run owns and rewrites; the data modules' queries keep their texts. The
    // return prints its one row of line fields from its own copy of the
    // line statement, with the report rows under it; a note list's detail
    // reads the note kind's applications. The designer reads the same
    // copies between runs.
    auto run = std::make_unique<ReportRun>(*ReportQuery, SavedReportSQL);
    // Each call replaces run_ and all the pipelines, so it runs on first show, on a query switch,
    // before each run and after each run.
    std::vector<std::unique_ptr<report::Pipeline>> pipes;
    std::unique_ptr<report::QueryPipeline> main;
    if (tag_ == mod::PrintGST03FilingReport) {
        // For the GST03 return, the main pipeline reads the run's copy of the return line
        // statement under the configured pipeline name, and the extracted report query is read as
        // pDbgst03.
        db::Query& line = run->addQuery(config_.pipeline, dtaQry->qryGst03ret, dtaQry->qryGst03ret.sqlText());
        main = std::make_unique<report::QueryPipeline>(config_.pipeline, line);
        pipes.push_back(std::make_unique<report::QueryPipeline>(QStringLiteral("pDbgst03"), run->query()));
    } else {
        main = std::make_unique<report::QueryPipeline>(config_.pipeline, run->query());
    }
    if (!config_.applicationsTable.isEmpty()) {
        // The note kind's applications table takes the place of the table name arcninv in the
        // copied applications statement.
        const QString sql = ApplySqlReplacements(dtaQry->qryArcninv.sqlText(),
                                                 {{QStringLiteral("arcninv"), config_.applicationsTable}});
        db::Query& applications = run->addQuery(QStringLiteral("pDbarcninv"), dtaQry->qryArcninv, sql);
        pipes.push_back(std::make_unique<report::QueryPipeline>(QStringLiteral("pDbarcninv"), applications));
    }
    pipes.push_back(std::make_unique<HeadingsPipeline>());
    pipes.push_back(std::make_unique<report::CurrentRowPipeline>(QStringLiteral("pDbprefer"), dtaQry3->qryPrefer));
    pipes.push_back(std::make_unique<GstSummaryPipeline>());
    // The new pipelines take the old ones' places by name before the old
    // ones and the queries they read go.
    for (auto& p : pipes) RunReport.pipelines().add(*p);
    RunReport.setPipeline(main.get());
    RunReport.setImageFolder(DataDir);
    otherPipes_ = std::move(pipes);
    mainPipe_ = std::move(main);
    // run_ is replaced last: the old pipelines, dropped by the two moves before, read the old
    // run's queries, so those queries must outlive them.
    run_ = std::move(run);
}

// ---- switches

void TfrmReports::switchClicked(int Which)
{
    // ApplyCriteriaSwitch updates config_ from the three switch states. When it returns false,
    // nothing on the dialog changes.
    SwitchEffect effect;
    const QString before = config_.reportQuery;
    if (!ApplyCriteriaSwitch(config_, Which, chkSummary->isChecked(), chkTaxformat->isChecked(), chkSimple->isChecked(), effect))
        return;
    chkTaxformat->setEnabled(effect.taxformatEnabled);
    chkSimple->setEnabled(effect.simpleEnabled);
    rdbPrinter->setText(config_.printerCaption);
    // Only a change of report query rebinds. Returning to the configured query takes
    // configuredSql_ back, with its fixed text and replacements; any other query uses its own
    // text.
    if (config_.reportQuery != before) {
        ReportQuery = ReportQueryOf(config_);
        SavedReportSQL = ReportQuery == configuredQuery_ ? configuredSql_ : ReportQuery->sqlText();
        bindPipeline();
    }
    grpOutput->setTitle(ReportOutputCaption(config_.templateName));
    // Every accepted switch resets the export file name to the config's default, so a typed name
    // is lost.
    edtFilename->setText(DefaultExportFileName(QDir::currentPath(), config_.defaultFileName));
    // A missing template rejects the dialog on the next turn of the event loop, not inside the
    // click handler.
    if (!checkTemplate()) QTimer::singleShot(0, this, [this] { reject(); });
}

// ---- field marking and checks

void TfrmReports::MarkField(QWidget* Field, bool Valid, const QString& Msg)
{
    // MarkReportField updates marked_ and ErrorFieldCount and returns whether Print may be
    // enabled. The count is read first so the change from blocked to clear can be told.
    const bool wasBlocked = ErrorFieldCount > 0;
    cmdOK->setEnabled(MarkReportField(marked_, ErrorFieldCount, Field, Valid, Msg));
    // What keeps Print disabled is said in the status bar, not only in a
    // hint that shows while the pointer rests on the field.
    if (!Valid) {
        staStatus->setText(FieldCaption(Field) + Msg);
    } else if (ErrorFieldCount > 0) {
        // When other fields are still marked, the status line shows the first one found in child
        // order, with the message kept in its tooltip.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (isMarked(w)) {
                staStatus->setText(FieldCaption(w) + w->toolTip());
                break;
            }
        }
    } else if (wasBlocked) {
        // "Ready" comes back only when this call cleared the last mark; a valid field on an
        // already clear dialog leaves the status line alone.
        staStatus->setText(QStringLiteral("Ready"));
    }
}

QString TfrmReports::FieldCaption(QWidget* Field) const
{
    // The caption of the label that names the field, without its hot-key
    // marks and colon, as the user reads it.
    for (QLabel* l : findChildren<QLabel*>()) {
        // For example, the label "Exp&ort To:" gives "Export To" after the ampersand and the
        // trailing colon go, and ": " is appended. A field no label names gets an empty caption.
        if (l->buddy() == Field && !l->text().isEmpty()) {
            QString caption = l->text();
            caption.remove(QLatin1Char('&'));
            while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' '))) caption.chop(1);
            return caption + QStringLiteral(": ");
        }
    }
    return {};
}

void TfrmReports::checkDate(ui::DateEdit* Field)
{
    QString msg;
    // A blank or invalid date marks only this field and skips the other checks.
    if (Field->isBlank() || !Field->date().isValid()) {
        MarkField(Field, false, QStringLiteral("Date cannot be blank"));
        return;
    }
    if (tag_ != mod::PrintFinancialStatementFromFormat) {
        // Both dates are cleared first, so fixing one date also clears an order error shown on the
        // other; the checks below then mark only the field being left.
        MarkField(datStarting, true);
        MarkField(datEnding, true);
        if (tag_ == mod::PrintGST03FilingReport) {
            // The return covers whole months, so the starting date moves to the first day of its
            // month and the ending date to the last day of its month.
            if (Field == datStarting) datStarting->setDate(FirstDayOfMonth(datStarting->date()));
            else datEnding->setDate(LastDayOfMonth(datEnding->date()));
            const int months = cdata::scalar(QStringLiteral("select gstretnmonth from prefer")).toInt();
            const QDate s = datStarting->date(), e = datEnding->date();
            // The span counts months inclusively: a start in January and an end in March of the
            // same year give 3. The span must equal prefer's gstretnmonth.
            const int span = e.year() * 12 + e.month() - (s.year() * 12 + s.month()) + 1;
            if (span != months) {
                msg = QStringLiteral("Starting and ending dates are not ") +
                      (months == 1 ? QStringLiteral("in the same month and year") : QString::number(months) + QStringLiteral(" months apart"));
            }
        }
        // The order check runs only when the period check found nothing, so at most one message is
        // shown.
        if (msg.isEmpty() && datEnding->date() < datStarting->date()) {
            msg = Field == datStarting ? QStringLiteral("Starting date must be earlier than or equal to the ending date")
                                       : QStringLiteral("Ending date must be later than or equal to the starting date");
        }
    }
    // For the financial statement from format, the entry date check is the only check, and the
    // other date is not marked.
    if (msg.isEmpty()) ValidateEntryDate(msg, Field->date());
    MarkField(Field, msg.isEmpty(), msg);
    // The TAP name changes only after a valid ending date.
    if (tag_ == mod::PrintGST03FilingReport && Field == datEnding && msg.isEmpty()) renewTapLabel();
}

void TfrmReports::renewTapLabel()
{
    // The TAP name is "TP", the ending date as two-digit year, month and day, and ".TXT".
    lblTapfile->setText(QStringLiteral("TP") + datEnding->date().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".TXT"));
}

void TfrmReports::checkFilename()
{
    const QString error = CheckFileNameField(edtFilename, config_.defaultFileName, fileDialogUsed_);
    MarkField(edtFilename, error.isEmpty(), error);
}

void TfrmReports::checkStockCode(QLineEdit* Field)
{
    const QString text = Field->text();
    // An empty field is accepted. No branch of this check marks the field.
    if (text.isEmpty()) return;
    // The code first, then a barcode; bound, so any text is only a value.
    if (!cdata::select(QStringLiteral("select record, code from stokdat where code=:c"), {{QStringLiteral("c"), text}}).rows.isEmpty())
        return;
    const db::Result r = cdata::select(QStringLiteral("select record, code from stokdat where barcode=:c"), {{QStringLiteral("c"), text}});
    // A barcode match replaces the text with its stock code. Text that matches neither a code nor
    // a barcode is left as typed.
    if (!r.rows.isEmpty()) Field->setText(r.rows.first().value(1).toString());
}

void TfrmReports::checkArpcode(int Index)
{
    ui::CodeEdit* field = edtArpcode[Index];
    const QString code = field->text();
    bool valid = true;
    QString name;
    // An empty edit is valid and clears the name label. An unknown code is marked and stops the
    // check here.
    if (!code.isEmpty()) {
        const db::Result r = cdata::select(QStringLiteral("select arpname from ardata where arpcode=:c"), {{QStringLiteral("c"), code}});
        valid = !r.rows.isEmpty();
        if (valid) name = r.rows.first().value(0).toString();
    }
    MarkField(field, valid, valid ? QString() : QStringLiteral("Code is not valid"));
    staArpname->setText(name);
    if (!valid) return;
    bool any = false;
    // Looks for at least one existing code, skipping empty edits and edits marked invalid. The
    // first edit is not skipped when marked, since its mark may be just the "none present" one.
    // With all ten empty, none is found.
    for (ui::CodeEdit* e : edtArpcode) {
        if (e->text().isEmpty() || (isMarked(e) && e != edtArpcode[0])) continue;
        if (!cdata::select(QStringLiteral("select record from ardata where arpcode=:c"), {{QStringLiteral("c"), e->text()}}).rows.isEmpty()) {
            any = true;
            break;
        }
    }
    // The first edit carries the "none present" mark. That mark is cleared only when its tooltip
    // is exactly this message, so a "Code is not valid" mark on it stays.
    if (!any) MarkField(edtArpcode[0], false, QStringLiteral("No valid debtor codes present"));
    else if (edtArpcode[0]->toolTip() == QLatin1String("No valid debtor codes present")) MarkField(edtArpcode[0], true);
}

void TfrmReports::cmdResetClick()
{
    // Clears all ten codes and their marks. checkArpcode(0) then finds no code and marks the first
    // edit, so Print is disabled until a code is entered.
    for (ui::CodeEdit* e : edtArpcode) {
        e->clear();
        MarkField(e, true);
    }
    checkArpcode(0);
    edtArpcode[0]->setFocus();
}

void TfrmReports::checkTapdir()
{
    const QString dir = edtTapdir->text();
    QString msg;
    // The folder must be given and must exist as a directory.
    if (dir.isEmpty()) msg = QStringLiteral("Directory cannot be blank");
    else if (!QFileInfo(dir).isDir()) msg = QStringLiteral("Directory does not exist");
    MarkField(edtTapdir, msg.isEmpty(), msg);
}

void TfrmReports::checkMsic()
{
    const QString code = edtMsic->text();
    QString msg;
    // The name is cleared first, so an old name never stays beside a blank or unknown code.
    staName->clear();
    if (code.isEmpty()) {
        msg = QStringLiteral("Field cannot be blank");
    } else {
        const db::Result r = cdata::select(QStringLiteral("select name from indcode where code=:c"), {{QStringLiteral("c"), code}});
        if (r.rows.isEmpty()) msg = QStringLiteral("Code is not valid");
        else staName->setText(r.rows.first().value(0).toString());
    }
    MarkField(edtMsic, msg.isEmpty(), msg);
}

void TfrmReports::SetInitialFocus()
{
    // With output focus, the checked radio button among screen and printer takes focus, and the
    // file button otherwise.
    if (config_.focus == FirstFocus::Output) {
        (rdbScreen->isChecked() ? rdbScreen : rdbPrinter->isChecked() ? rdbPrinter : rdbFile)->setFocus();
        return;
    }
    if (config_.focus == FirstFocus::Dates) {
        // The last setFocus wins, so the starting picker ends up focused when it is visible; when
        // it or the date group is hidden, the ending picker is focused.
        if (datStarting->isVisibleTo(this) && grpDate->isVisibleTo(this)) {
            if (datEnding->isVisibleTo(this)) datEnding->setFocus();
            datStarting->setFocus();
        } else {
            datEnding->setFocus();
        }
        return;
    }
    // By default the starting range edit ends up with focus.
    if (edtEnding->isVisibleTo(this)) edtEnding->setFocus();
    edtStarting->setFocus();
}

// ---- keys

bool TfrmReports::escapeCloses(const QLineEdit* Edit) const
{
    // Returns true only for the export file and TAP folder edits.
    return Edit == edtFilename || Edit == edtTapdir;
}

bool TfrmReports::typesOver(const QLineEdit* Edit) const
{
    // Returns true for every code edit and for no other edit.
    return qobject_cast<const ui::CodeEdit*>(Edit) != nullptr;
}

void TfrmReports::editEntered(QLineEdit* Edit)
{
    // Entering any debtor code edit shows that code's debtor name, or clears the label when the
    // code is unknown.
    for (int i = 0; i < 10; ++i) {
        if (Edit == edtArpcode[i]) {
            const db::Result r = cdata::select(QStringLiteral("select arpname from ardata where arpcode=:c"),
                                               {{QStringLiteral("c"), Edit->text()}});
            staArpname->setText(r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString());
        }
    }
}

void TfrmReports::editLeft(QLineEdit* Edit)
{
    // Leaving a field runs the check that belongs to it. The invoice range edits are checked as
    // stock codes only when the config has retitled their group to stock codes.
    if (Edit == datStarting || Edit == datEnding)
        checkDate(static_cast<ui::DateEdit*>(Edit));
    else if (Edit == edtFilename)
        checkFilename();
    else if (Edit == edtCode1 || Edit == edtCode2)
        checkStockCode(Edit);
    else if ((Edit == edtStarting || Edit == edtEnding) && grpInvoice->title().contains(QLatin1String("Stock Codes")))
        checkStockCode(Edit);
    else if (Edit == edtTapdir)
        checkTapdir();
    else if (Edit == edtMsic)
        checkMsic();
    else {
        // Each debtor code edit is checked by its own index.
        for (int i = 0; i < 10; ++i)
            if (Edit == edtArpcode[i]) checkArpcode(i);
    }
}

void TfrmReports::cmdFormatClick()
{
    // The designer is given the current run's pipelines, so it previews the same copies a run
    // prints from.
    OpenDialogDesigner(config_.templateName, RunReport.templateFileName(), mainPipe_.get(), otherPipes_);
    SetInitialFocus();
}

// ---- the run

void TfrmReports::ShowQueryProgress()
{
    // Each pulse moves the progress display that shares the status line and gauge.
    ui::ProgressView(staStatus, gauPrg).pulse();
}

void TfrmReports::PositionGSTSummary()
{
    // The GST summary follows the row being printed, read from the run's copy when a run exists.
    // Nothing moves if either query is inactive or the printed row has no invno.
    db::Query& sum = dtaQry->qryGstsum;
    db::Query* printed = run_ ? &run_->query() : ReportQuery;
    if (!sum.active() || !printed || !printed->active()) return;
    if (db::Field* f = printed->findField(QStringLiteral("invno"))) sum.locate(QStringLiteral("invno"), f->asString());
}

ReportCriteria TfrmReports::criteria() const
{
    ReportCriteria c;
    c.tag = tag_;
    c.caption = windowTitle();
    // The range texts go through RangeStart and RangeEnd before they reach the run.
    c.start = RangeStart(edtStarting->text());
    c.end = RangeEnd(edtEnding->text());
    c.code1 = RangeStart(edtCode1->text());
    c.code2 = RangeEnd(edtCode2->text());
    c.code3 = RangeStart(edtCode3->text());
    c.code4 = RangeEnd(edtCode4->text());
    c.sp1 = RangeStart(edtSpcode1->text());
    c.sp2 = RangeEnd(edtSpcode2->text());
    c.date1 = datStarting->date();
    c.date2 = datEnding->date();
    c.summary = chkSummary->isChecked();
    c.taxformat = chkTaxformat->isChecked();
    c.simple = chkSimple->isChecked();
    c.byinv = chkByinv->isChecked();
    c.bydate = chkBydate->isChecked();
    c.order = rdbOrder[1]->isChecked() ? 1 : rdbOrder[2]->isChecked() ? 2 : 0;
    c.action = cboAction->currentText();
    c.desc = edtDesc->text();
    // Only non-blank debtor codes are passed, in edit order and untrimmed.
    for (ui::CodeEdit* e : edtArpcode)
        if (!e->text().trimmed().isEmpty()) c.arpcodes << e->text();
    // isVisibleTo reports whether each group is shown within the dialog itself. The flags tell the
    // run which criteria the user could set.
    c.invoiceVisible = grpRange->isVisibleTo(this) && grpInvoice->isVisibleTo(this);
    c.stockVisible = grpRange2->isVisibleTo(this) && grpStock->isVisibleTo(this);
    c.spVisible = grpRange2->isVisibleTo(this) && grpSp->isVisibleTo(this);
    c.dateVisible = grpRange->isVisibleTo(this) && grpDate->isVisibleTo(this);
    c.startDateVisible = datStarting->isVisibleTo(this);
    c.endDateVisible = datEnding->isVisibleTo(this);
    c.summaryVisible = grpCriteria->isVisibleTo(this) && chkSummary->isVisibleTo(this);
    // The output goes as PRINTER, SCR, or FILE: followed by the upper-cased file name.
    if (rdbPrinter->isChecked()) c.output = QStringLiteral("PRINTER");
    else if (rdbScreen->isChecked()) c.output = QStringLiteral("SCR");
    else c.output = QStringLiteral("FILE: ") + edtFilename->text().toUpper();
    return c;
}

void TfrmReports::cmdOKClick()
{
    // Qt orders focus-out and clicks unlike the original: the field being
    // left is checked again before the run.
    if (QWidget* f = focusWidget()) {
        if (f == edtFilename && rdbFile->isChecked()) checkFilename();
        if (f == datStarting || f == datEnding) checkDate(static_cast<ui::DateEdit*>(f));
    }
    // Any marked field stops the run before anything is logged or changed.
    if (ErrorFieldCount > 0) return;

    Settings[slot::PrintedFromPreview] = false;
    const bool toFile = rdbFile->isChecked();
    const QString fileName = edtFilename->text().trimmed();
    // When the user declines to overwrite the export file, the run variables and follow-up flag
    // are reset and the dialog stays as it was.
    if (overwriteDeclined()) {
        ClearReportVariables();
        Settings[slot::ReportFollowUp] = false;
        SetInitialFocus();
        return;
    }
    // The GST03 return needs its tax codes and the user's confirmation before any extraction.
    if (tag_ == mod::PrintGST03FilingReport && !gst03Checks()) {
        SetInitialFocus();
        return;
    }
    ClearReportVariables();
    const ReportCriteria c = criteria();
    gst03::ReturnResult gst03Return;
    // The print is logged before extraction, so a run that later fails or finds no data is still
    // logged.
    WriteUserLog(ReportLogModule(c), QStringLiteral("PRINT"), ReportLogRemarks(c));

    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    // The whole dialog is disabled for the run, and runClosingSteps enables it again on every path
    // that gets past the checks above.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    staStatus->setText(QStringLiteral("Extracting ..."));

    bool outputOk = false;
    bool noData = false;
    QString error;
    try {
        // Steps and positions go to the status line; the long queries'
        // progress to ShowQueryProgress.
        struct RunView : ui::ProgressView {
            explicit RunView(TfrmReports* f) : ui::ProgressView(f->staStatus, f->gauPrg), form(f) {}
            void pulse() override { form->ShowQueryProgress(); }
            TfrmReports* form;
        } view(this);
        const ui::Progress progress(view);
        // Each run starts from fresh copies of the configured statements, so rewrites from the
        // last run do not carry over.
        bindPipeline();  // a fresh run
        // For the GST03 return, the return is built first, and its data result stands in for the
        // ordinary build.
        if (tag_ == mod::PrintGST03FilingReport)
            gst03Return = gst03::BuildGst03Return(c, edtTapdir->text(), edtMsic->text(), run_->query(),
                                                  *run_->queryFor(config_.pipeline), progress);
        const BranchResult r =
            tag_ == mod::PrintGST03FilingReport ? gst03Return.data : run_->build(config_, c, progress);
        if (!r.ok) {
            noData = true;
            // The wait cursor is lifted while the message box is up and set again afterwards, so
            // the cursor stack stays the same for runClosingSteps.
            QApplication::restoreOverrideCursor();
            if (tag_ == mod::PrintGST03FilingReport)
                ui::showWarning(r.message);
            else ui::showInformation(r.message);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            // While printing, each move of the run's query moves the GST summary to the same
            // invno.
            if (dtaQry->qryGstsum.active()) run_->query().AfterScroll = [this](db::DataSet&) { PositionGSTSummary(); };
            gauPrg->setValue(100);
            staStatus->setText(QStringLiteral("Printing ..."));
            // A build may choose another template, and that choice replaces the configured one in
            // config_ for the rest of the dialog's life.
            if (!r.templateName.isEmpty()) config_.templateName = r.templateName;
            if (!LoadReportTemplate(RunReport, config_.templateName, true))
                throw report::OutputError("Report file " + config_.templateName.toStdString() + " not found");
            // Document prints always run 2 passes; other reports use the configured count.
            RunReport.setPasses(IsDocumentPrintTag(tag_) ? 2 : config_.passes);
            SetReportOutput(RunReport, chosenOutput(), fileName);
            Settings[slot::ReportFollowUp] = true;
            QApplication::restoreOverrideCursor();
            const report::RunResult result = RunReport.print();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // A cancelled print counts as failed output, so nothing is marked and no written file
            // is reported.
            outputOk = !result.cancelled;
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Documents are marked printed only after output that ended normally;
    // a printer run marks its range also when it found nothing.
    const bool printer = rdbPrinter->isChecked();
    // Marking needs no error and one of two cases: output that ended on the printer or was printed
    // from the preview, or a printer run that found no data. A screen preview that was only viewed
    // marks nothing.
    const bool marking = error.isEmpty() && ((outputOk && (printer || Settings[slot::PrintedFromPreview].toBool())) ||
                                             (noData && printer));
    // The closing steps run after errors too, so the dialog is re-enabled before any error is
    // shown.
    runClosingSteps(marking, outputOk, c);
    if (tag_ == mod::PrintGST03FilingReport) {
        // The TAP outcome is reported only when a TAP file was attempted and the run raised no
        // error.
        if (error.isEmpty() && !gst03Return.tapFile.isEmpty()) {
            if (gst03Return.tapWritten)
                ui::showInformation(QStringLiteral("The TAP file has been successfully created"));
            else
                ui::showError(QStringLiteral("The TAP file could not be created"));
        }
    }
    if (!error.isEmpty()) {
        ui::showError(error);
        return;
    }
    // The follow-up flag is cleared only on the success path; after an error it keeps whatever the
    // run set.
    Settings[slot::ReportFollowUp] = false;
    // The GL transaction list closes its GL query after each run.
    if (tag_ == mod::ListGLTransactions) dtaQry->qryArpgl.close();
    // A written file name is shown only for file output that ended normally.
    if (toFile && outputOk) {
        const QString written = WrittenFileMessage(fileName);
        if (!written.isEmpty()) staStatus->setText(written);
    }
    SetInitialFocus();
}

// Rebinds a fresh run, marks documents printed when asked, and puts the dialog back into its ready
// state. The second flag is not read.
void TfrmReports::runClosingSteps(bool marking, bool, const ReportCriteria& c)
{
    {
        // The run's queries go; the next starts afresh from the configured
        // text, with the values the run bound (the designer reads them).
        QVector<QPair<QString, QVariant>> bound;
        // The values bound in the finished run are copied onto the fresh run's query by name. A
        // parameter the fresh query lacks is skipped.
        for (int i = 0; i < run_->query().paramCount(); ++i)
            bound.append({run_->query().param(i).name(), run_->query().param(i).value()});
        bindPipeline();
        for (const auto& [name, value] : bound)
            if (db::Param* p = run_->query().findParam(name)) p->setValue(value);
    }
    if (marking && IsDocumentPrintTag(tag_)) {
        staStatus->setText(QStringLiteral("Updating..."));
        // The lookup query's current record is remembered so its row can be found again after the
        // refresh below.
        qint64 record = -1;
        if (LookupQuery && LookupQuery->active() && !LookupQuery->isEmpty())
            if (db::Field* f = LookupQuery->findField(QStringLiteral("record"))) record = f->asLargeInt();
        try {
            // A failure to mark is reported, but the closing steps still go on.
            MarkDocumentsPrinted(config_, c.start, c.end,
                                 tag_ == mod::PrintInvoiceDeliveryOrder && chkSummary->isChecked(),
                                 Settings[slot::ModeWord].toString() == QLatin1String("CSNS"));
        } catch (const std::exception& e) {
            ui::showError(QString::fromUtf8(e.what()));
        }
        if (LookupQuery && LookupQuery->active()) {
            LookupQuery->refresh();
            // The record is searched for only when a positive record was read.
            if (record > 0) LookupQuery->locate(QStringLiteral("record"), record);
        }
    }
    // The GST summary query is closed after every run.
    if (dtaQry->qryGstsum.active()) dtaQry->qryGstsum.close();
    Settings[slot::PrintedFromPreview] = false;
    gauPrg->setRange(0, 100);
    gauPrg->setValue(0);
    staStatus->setText(QStringLiteral("Ready"));
    // The dialog is enabled, repainted and activated so it takes input again after the print or
    // message windows.
    setEnabled(true);
    repaint();
    activateWindow();
    // Print returns only if no field is marked.
    cmdOK->setEnabled(ErrorFieldCount == 0);
    cmdCancel->setEnabled(true);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// ---- the audit trail's Clear

bool TfrmReports::gst03Checks()
{
    // A missing tax code stops the run with a warning naming it. Otherwise the user must confirm
    // that validation found no errors, and the answer is returned.
    staStatus->setText(QStringLiteral("Verifying..."));
    const QString missing = gst03::MissingTaxCode();
    if (!missing.isEmpty()) {
        staStatus->setText(QStringLiteral("Ready"));
        ui::showWarning(gst03::MissingTaxCodeMessage(missing));
        return false;
    }
    staStatus->setText(QStringLiteral("Ready"));
    return ui::askYesNo(QStringLiteral("Have you validated the transactions and ledgers with NO ERRORS found?"), false,
                        QStringLiteral("Confirm"));
}

void TfrmReports::cmdGstsubClick()
{
    // For every tag except the audit trail, the button opens the GST submission window, subject to
    // module access.
    if (tag_ != mod::PrintAuditTrail) {
        // The GST submission data, for the reports that show the button.
        if (CheckModuleAccess(mod::ManageGSTSubmissionData)) ui::OpenWindow(QStringLiteral("TfrmGstsub"));
        SetInitialFocus();
        return;
    }
    if (!CheckModuleAccess(mod::ClearUserLogs)) return;
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // The logs are cleared up to 23:59:00 of yesterday, so today's logs are kept.
    const QDateTime limit(yesterday, QTime(23, 59, 0));
    const QString date = dateText(yesterday);
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to CLEAR user logs up to and including ") + date + QLatin1Char('?'), false,
                      QStringLiteral("Confirm")))
        return;
    try {
        // The count picks the message: 0 says there is nothing to clear, and any other count is
        // reported, with an s added for more than one, for example "3 user logs were cleared
        // successfully".
        const int n = ClearUserLogUpTo(limit);
        if (n == 0)
            ui::showInformation(QStringLiteral("There are no user logs up to and including ") + date + QStringLiteral(" to clear"));
        else
            ui::showInformation(QString::number(n) + QStringLiteral(" user log") + (n == 1 ? QString() : QStringLiteral("s")) +
                                QStringLiteral(" were cleared successfully"));
    } catch (...) {
        // Any failure is handed to ShowSaveFailure with the ClearUserLogs context and a retry
        // message.
        ShowSaveFailure(std::current_exception(), QStringLiteral("ClearUserLogs"),
                        QStringLiteral("The request to clear the user logs up to and including ") + date +
                            QStringLiteral(" could not be carried out at this time. Please try again later."));
    }
}

// ---- close

void TfrmReports::done(int result)
{
    // closing_ makes closeSteps run only once, even when done is reached again.
    if (!closing_) {
        closing_ = true;
        closeSteps();
    }
    QDialog::done(result);
}

void TfrmReports::closeSteps()
{
    // A dialog that was never shown loaded nothing, so there is nothing to save or close.
    if (!shown_) return;
    const bool printOk = ErrorFieldCount == 0;
    // The run's own query closes; the data module's, which the dialog never
    // opened, stays as its owner left it.
    if (run_) run_->query().close();
    // Dates and prefer values are saved only while no field is marked; the export file name is
    // saved in every case.
    if (config_.dateShown && printOk)
        SaveReportDates(CurrentUserName, QString::number(tag_), datStarting->date(), datEnding->date());
    SaveExportFileName(QString::number(tag_), edtFilename->text());
    try {
        if (tag_ == mod::PrintSalesAnalysisByDebtorAndStock && printOk) {
            QVariantMap p;
            QStringList sets;
            for (int i = 0; i < 10; ++i) {
                // Builds one assignment for each of the ten codes, such as arpcode1=:a1, with
                // every code passed as a bound value.
                sets << QStringLiteral("arpcode%1=:a%1").arg(i + 1);
                p.insert(QStringLiteral("a%1").arg(i + 1), edtArpcode[i]->text());
            }
            cdata::execute(QStringLiteral("update prefer set ") + sets.join(QStringLiteral(", ")), p);
        }
        if (tag_ == mod::PrintGST03FilingReport && printOk)
            cdata::execute(QStringLiteral("update prefer set tapdir=:t, defmsic=:m"),
                           {{QStringLiteral("t"), edtTapdir->text()}, {QStringLiteral("m"), edtMsic->text()}});
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
    // Only the queries that were closed when the dialog first showed are closed here.
    if (!preferWasOpen_) dtaQry3->qryPrefer.close();
    if (!repctrlWasOpen_) dtaQry3->qryRepctrl.close();
    if (!config_.sideQuery.isEmpty()) {
        // A side query the config filtered has its filter removed, and it is closed only if this
        // dialog opened it.
        if (config_.sideQueryFiltered)
            if (db::Query* side = dtaQry3->FindQuery(QStringLiteral("qry") + config_.sideQuery))
                side->setFiltered(false);
        if (!sideWasOpen_) OpenQueries(config_.sideQuery, false);
    }
}
