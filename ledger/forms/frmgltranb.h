#pragma once
// TfrmGltranb: the GL transactions of one GT batch (chosen in the batch box
// while batch processing is on, else the module's first batch) and the
// operations on them: add, change and display through the entry form,
// cancel and uncancel, delete, lock, validate, transfer to another batch,
// search, list and voucher printing.

#include "ledger/gltransactions.h"
#include "platform/ui/widgets/browseform.h"
#include "services/batchrules.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

#include <memory>

namespace db {
class DataSet;
class PagedList;
}  // namespace db
namespace ui {
class CodeEdit;
class StatusBar;
}  // namespace ui

// The manager's list while the entry form it opened is open (the entry form
// reads its header row and walks it); null otherwise, when the caller stands
// dtaQry3->qryGltran on the transaction instead.
db::DataSet* ManagerTransactionList();

class TfrmGltranb : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmGltranb(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmGltranb() override;

    QLabel* lblBatch;
    QComboBox* cboBatch;
    QLabel* lblBatchdesc;
    QLabel* dbtValerror;
    QPushButton* cmdSearch;
    QPushButton* cmdCancelTran;
    QPushButton* cmdLock;
    QPushButton* cmdValidate;
    QPushButton* cmdTransfer;
    QLabel* lblSelect;
    ui::CodeEdit* edtTarget;
    QPushButton* cmdStart;
    ui::StatusBar* staBar;
    QProgressBar* prgBar;

    db::DataSet* transactionList() const;
    bool transferMode() const { return transferring_; }

    // The form's routines.
    void OpenManagerData(bool Active);
    void cboBatchChange();
    void LoadBatchTransactions();
    void RefreshTransactionList(int Record);
    void SetTransferMode(bool On);

    // The operations.
    void cmdAddChangeDisplay(int ModuleCode);
    void cmdDeleteClick();
    void cmdCancelClick();
    void cmdLockClick();
    void cmdValidateClick();
    void cmdTransferClick();
    void cmdStartClick();
    void cmdSearchClick();
    // Print: the voucher window, handed the selected transaction.
    void cmdPrintClick(int ModuleCode);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool accessFor(int ModuleCode);
    GLTranStatus currentStatus() const;
    bool checkTarget();
    int neighbourRecord();
    void setButtons();

    int tag_;
    // The batch's transactions, read a page at a time: a batch may hold a
    // great many.
    std::unique_ptr<db::PagedList> paged_;
    db::PagedList* list_ = nullptr;
    bool shown_ = false;
    bool transferring_ = false;
    bool loading_ = false;
    QString defaultBatchId_;
    BatchInfo target_;
};
