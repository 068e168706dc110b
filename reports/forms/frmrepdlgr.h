#pragma once
// TfrmRepdlgr: the criteria dialog of the ledgers, statements, ageing and
// the other reports configured by its Tag. It gathers a code range, dates
// and criteria, runs the report of the Tag into the workstation's scratch
// tables and prints it to the screen, the printer or a file.

#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "reports/criteriaconfig.h"
#include "reports/ledgerreports.h"
#include "reports/statementmail.h"
#include "reports/forms/reportdialog.h"
#include "reports/reportrun.h"

#include <QVariant>
#include <QVector>

#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
namespace ui {
class CodeEdit;
class DateEdit;
class JobRunner;
struct JobResult;
}  // namespace ui
namespace db {
class Query;
}

class TfrmRepdlgr : public ReportDialog {
public:
    explicit TfrmRepdlgr(int Tag, QWidget* parent = nullptr);
    ~TfrmRepdlgr() override;

    QGroupBox* grpRange;
    QGroupBox* grpCode;
    QLabel* lblStarting;
    QLabel* lblEnding;
    ui::CodeEdit* edtStarting;
    ui::CodeEdit* edtEnding;
    QGroupBox* grpDate;
    QLabel* lblStartdate;
    QLabel* lblEnddate;
    ui::DateEdit* datStarting;
    ui::DateEdit* datEnding;
    QGroupBox* grpCriteria;
    QCheckBox* chkZero;
    QCheckBox* chkUnpaid;
    QCheckBox* chkOrderbyinv;
    QCheckBox* chkSummary;
    QCheckBox* chkBydays;
    QPushButton* cmdRemarks;
    QLabel* lblGltype;
    QComboBox* cboGltype;
    QLabel* lblLines;
    QSpinBox* spnLines;
    QGroupBox* grpRemind;
    ui::DateEdit* datRemind;
    QSpinBox* spnLetterno;
    QRadioButton* rdbDay;
    QRadioButton* rdbAmt;
    QSpinBox* spnRemindamt;
    QPushButton* cmdChange;
    QLabel* lblRfshcost;
    QPushButton* cmdLog;
    QPlainTextEdit* memLog;

    const CriteriaConfig& config() const { return config_; }
    // The data modules' query the configuration names; a run reads a copy
    // of it (ReportRun), never the query itself.
    db::Query* ReportQuery = nullptr;
    report::Report RunReport;
    int ErrorFieldCount = 0;
    QDate FirstFiscalDate;

    void cmdOKClick() override;
    void cmdLogClick();
    void cmdFormatClick() override;
    void cmdRemarksClick();
    void cmdChangeClick();
    void checkDate(ui::DateEdit* Field);
    void checkFilename();
    void checkCode(QLineEdit* Field);
    bool checkTemplate() override;
    bool isMarked(const QWidget* Field) const { return marked_.count(Field) > 0; }
    // A run is going on: the dialog refuses to close until it has ended
    // (its dates, its query and its report are the run's).
    bool running() const { return running_; }
    // Blocks until a run has ended and its closing message has been shown
    // (tests).
    void waitForRun();
    void SetInitialFocus();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool escapeCloses(const QLineEdit* Edit) const override;
    bool typesOver(const QLineEdit* Edit) const override;
    void editEntered(QLineEdit* Edit) override;
    void editLeft(QLineEdit* Edit) override;

private:
    void build();
    void firstShow() override;
    void MarkField(QWidget* Field, bool Valid, const QString& Msg = QString());
    void setTemplate(const QString& Name, bool Load);
    void bindPipeline();
    LedgerCriteria ledgerCriteria(const QString& Start, const QString& End) const;
    // The statements mailed: chosen with the summary box of the statement.
    bool mailRun() const;
    struct StatementJob;
    struct MailRun {
        QVector<StatementMailDebtor> debtors;
        QString folder, perDebtor;
        QVariant from;
        int attempted = 0, exported = 0;
    };
    void startStatementMailRun(const LedgerCriteria& Criteria);
    void statementRowsBuilt(const ui::JobResult& Result);
    void makeNextPdf(const std::shared_ptr<MailRun>& Mail);
    void sendStatements(const MailRun& Mail);
    // The end of every run: the dialog is itself again, and a failure or the
    // written file is said.
    void runEnded(const QString& Error, const QString& WrittenFile);

    int tag_;
    CriteriaConfig config_;
    bool fileDialogUsed_ = false;
    // The configured text of the report query: the runs start from it.
    QString configuredSql_;
    std::set<const QWidget*> marked_;
    std::unique_ptr<ReportRun> run_;
    std::unique_ptr<report::QueryPipeline> mainPipe_;
    std::vector<std::unique_ptr<report::Pipeline>> otherPipes_;
    bool glacWasOpen_ = false, preferWasOpen_ = false;
    bool running_ = false;
    ui::JobRunner* statementRunner_ = nullptr;
    std::shared_ptr<StatementJob> statementJob_;
};
