#pragma once
// TfrmPbankrec: prints the bank reconciliation statement of the account and
// end date chosen in the reconciliation form, to the screen, the printer or
// a PDF or Excel file, through the template "repBankr.rtm".

#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/widgets/dialog.h"

#include <QDate>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace report {
class QueryPipeline;
class CurrentRowPipeline;
}  // namespace report

// The account code and end date of the statement: the reconciliation form
// sets them before it opens the dialog through the window registry.
struct BankRecStatementSource {
    QString bankCode;
    QDate endDate;
};
BankRecStatementSource& CurrentBankRecStatement();

class TfrmPbankrec : public ui::Dialog {
    Q_OBJECT
public:
    TfrmPbankrec(const QString& BankCode, const QDate& EndDate, QWidget* parent = nullptr);
    ~TfrmPbankrec() override;

    QLabel* staBank() const { return staBank_; }
    QGroupBox* rdgOutput() const { return rdgOutput_; }
    QRadioButton* rdbScreen() const { return rdbScreen_; }
    QRadioButton* rdbPrinter() const { return rdbPrinter_; }
    QRadioButton* rdbFile() const { return rdbFile_; }
    QLineEdit* edtFilename() const { return edtFilename_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdFormat() const { return cmdFormat_; }
    QLabel* statusText() const { return statusText_; }
    report::Report& report() { return report_; }

    // Prints to this device in place of the one the output options name
    // (tests).
    void setOutputDevice(report::Device* Device) { device_ = Device; }

    void rdgOutputClick();
    void edtFilenameExit();
    void cmdOKClick();
    void cmdFormatClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool loadTemplate();
    void chooseFile();
    void setGroupCaption();

    QString bankCode_;
    QDate endDate_;
    QLabel* staBank_;
    QGroupBox* rdgOutput_;
    QRadioButton* rdbScreen_;
    QRadioButton* rdbPrinter_;
    QRadioButton* rdbFile_;
    QLineEdit* edtFilename_;
    QToolButton* cmdBrowse_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QPushButton* cmdFormat_;
    QLabel* statusText_;
    QProgressBar* gauge_;

    report::Report report_;
    std::unique_ptr<report::QueryPipeline> pipeline_;
    std::unique_ptr<report::CurrentRowPipeline> repctrl_;
    report::Device* device_ = nullptr;
    bool browsed_ = false;
    bool closed_ = false;
};
