#pragma once
// TfrmPvr: prints payment, petty-cash and journal vouchers and receipts of
// a range of GL transactions. Its Tag is the caller's module code: 2008050
// (GL transactions) or 2022045 (expense payments). The GL transaction
// manager hands it the selected transaction (a VoucherChoice), whose number
// and kind it starts on.

#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/dialog.h"
#include "reports/vouchers.h"

#include <QSet>

struct VoucherChoice;

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace report {
class QueryPipeline;
class CurrentRowPipeline;
}  // namespace report
namespace ui {
class CodeEdit;
class DateEdit;
}  // namespace ui

class TfrmPvr : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmPvr(int Tag = mod::PrintGLTransactions, const VoucherChoice* Chosen = nullptr, QWidget* parent = nullptr);
    ~TfrmPvr() override;

    QRadioButton* rdbPayment() const { return rdbPayment_; }
    QRadioButton* rdbPetty() const { return rdbPetty_; }
    QRadioButton* rdbReceipt() const { return rdbReceipt_; }
    QRadioButton* rdbJournal() const { return rdbJournal_; }
    ui::CodeEdit* edtStarting() const { return edtStarting_; }
    ui::CodeEdit* edtEnding() const { return edtEnding_; }
    ui::DateEdit* datStarting() const { return datStarting_; }
    ui::DateEdit* datEnding() const { return datEnding_; }
    QRadioButton* rdbScreen() const { return rdbScreen_; }
    QRadioButton* rdbPrinter() const { return rdbPrinter_; }
    QRadioButton* rdbFile() const { return rdbFile_; }
    QLineEdit* edtFile() const { return edtFile_; }
    QGroupBox* grpOutput() const { return grpOutput_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }
    VoucherKind kind() const;

    void fileExit();
    void checkDates();
    void cmdPrintClick();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void kindChosen();
    void mark(QWidget* field, const QString& reason);
    QString moduleText() const;

    int tag_;
    bool fileLeft_ = false, closed_ = false;
    QSet<QWidget*> marked_;
    db::Query query_{QStringLiteral("MyData")};
    QRadioButton *rdbPayment_, *rdbPetty_, *rdbReceipt_, *rdbJournal_;
    ui::CodeEdit *edtStarting_, *edtEnding_;
    ui::DateEdit *datStarting_, *datEnding_;
    QRadioButton *rdbScreen_, *rdbPrinter_, *rdbFile_;
    QLineEdit* edtFile_;
    QGroupBox* grpOutput_;
    QPushButton *cmdPrint_, *cmdClose_;
};
