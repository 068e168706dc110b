#pragma once
// TfrmReports: the print and list dialog. The caller gives it a module code
// as its Tag; at its first show it configures itself from that code (groups,
// captions, report data, template, default export file, remembered dates),
// and Print runs the report to the screen, the printer or a PDF or Excel
// file. The dialog stays open after a run; Close saves the dates and the
// export file name the user chose.

#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "reports/forms/reportdialog.h"
#include "reports/reportconfig.h"
#include "reports/reportrun.h"

#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace ui {
class CodeEdit;
class DateEdit;
}  // namespace ui
namespace db {
class Query;
}

class TfrmReports : public ReportDialog {
public:
    explicit TfrmReports(int Tag, QWidget* parent = nullptr);
    ~TfrmReports() override;

    int Tag() const { return tag_; }

    QGroupBox* grpRange;
    QGroupBox* grpInvoice;
    ui::CodeEdit* edtStarting;
    ui::CodeEdit* edtEnding;
    QCheckBox* chkByinv;
    QGroupBox* grpDate;
    QLabel* lblStarting;
    QLabel* lblEnding;
    ui::DateEdit* datStarting;
    ui::DateEdit* datEnding;
    QCheckBox* chkBydate;
    QGroupBox* grpStock2;
    ui::CodeEdit* edtCode3;
    ui::CodeEdit* edtCode4;
    QGroupBox* grpRange2;
    QGroupBox* grpStock;
    ui::CodeEdit* edtCode1;
    ui::CodeEdit* edtCode2;
    QGroupBox* grpSp;
    ui::CodeEdit* edtSpcode1;
    ui::CodeEdit* edtSpcode2;
    QGroupBox* rdgOrder;
    QRadioButton* rdbOrder[3];
    QGroupBox* grpArpcode;
    ui::CodeEdit* edtArpcode[10];
    QPushButton* cmdReset;
    QLabel* staArpname;
    QGroupBox* grpCriteria;
    QCheckBox* chkSummary;
    QCheckBox* chkTaxformat;
    QCheckBox* chkSimple;
    QGroupBox* grpAtrail;
    QComboBox* cboAction;
    QLineEdit* edtDesc;
    QGroupBox* grpFile;
    QLabel* lblTapfile;
    QLineEdit* edtTapdir;
    ui::CodeEdit* edtMsic;
    QLabel* staName;
    QPushButton* cmdGstsub;

    // The configuration in force (template, default file, report data).
    const ReportConfig& config() const { return config_; }
    db::Query* ReportQuery = nullptr;
    QString SavedReportSQL;
    db::Query* LookupQuery = nullptr;
    report::Report RunReport;
    int ErrorFieldCount = 0;

    // Print: the report run.
    void cmdOKClick() override;
    // "Clear" of the audit trail: clears the user log up to yesterday.
    // The GST-03 return's checks before its run: the tax codes it needs
    // and the validation question.
    bool gst03Checks();
    void cmdGstsubClick();
    void cmdFormatClick() override;
    void cmdResetClick();
    void SetInitialFocus();
    // The exit checks, as leaving the field runs them.
    void checkDate(ui::DateEdit* Field);
    void checkFilename();
    void checkStockCode(QLineEdit* Field);
    void checkArpcode(int Index);
    void checkTapdir();
    void checkMsic();
    // The template check of every activation.
    bool checkTemplate() override;
    // The progress event of the run's long queries: moves the gauge on and
    // repaints it while the query keeps the event loop from running.
    void ShowQueryProgress();
    // Moves the GST summary to the document the report prints.
    void PositionGSTSummary();
    // The criteria as the run reads them.
    ReportCriteria criteria() const;
    bool isMarked(const QWidget* Field) const { return marked_.count(Field) > 0; }
    QString FieldCaption(QWidget* Field) const;

protected:
    void done(int result) override;
    bool escapeCloses(const QLineEdit* Edit) const override;
    bool typesOver(const QLineEdit* Edit) const override;
    void editEntered(QLineEdit* Edit) override;
    void editLeft(QLineEdit* Edit) override;

private:
    void build();
    void firstShow() override;
    void applyConfig();
    void switchClicked(int Which);
    void bindPipeline();
    void MarkField(QWidget* Field, bool Valid, const QString& Msg = QString());
    void renewTapLabel();
    void closeSteps();
    void runClosingSteps(bool marking, bool outputOk, const ReportCriteria& c);
    void setLookups();

    int tag_;
    ReportConfig config_;
    bool fileDialogUsed_ = false;
    bool preferWasOpen_ = false, repctrlWasOpen_ = false;
    // The party list's lookup query may belong to a window still open
    // behind the dialog (the debtors' browse): it is closed only when the
    // dialog opened it.
    bool sideWasOpen_ = false;
    std::set<const QWidget*> marked_;
    // The report's run: its own queries, which the pipelines read.
    std::unique_ptr<ReportRun> run_;
    std::unique_ptr<report::QueryPipeline> mainPipe_;
    std::vector<std::unique_ptr<report::Pipeline>> otherPipes_;
    // The report query the configuration names and the text it gives it.
    db::Query* configuredQuery_ = nullptr;
    QString configuredSql_;
};
