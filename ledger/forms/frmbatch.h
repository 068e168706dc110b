#pragma once
// TfrmBatch: the batches of one module (chosen in the module box), with
// add, add from, change, display, delete, list, summary, lock and hide, and
// for GL batches the merge of a recurring batch into another batch (merge
// mode: a date box, a target box and "Sta&rt Merge").

#include "ledger/batches.h"
#include "ledger/batchmerge.h"
#include "platform/ui/widgets/browseform.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class CodeEdit;
class DateEdit;
}  // namespace ui

class TfrmBatch : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmBatch(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmBatch() override;

    QComboBox* cboModule;
    QPushButton* cmdSummary;
    QPushButton* cmdLock;
    QPushButton* cmdHide;
    QPushButton* cmdMerge;
    QLabel* lblTrandate;
    ui::DateEdit* datTrandate;
    QLabel* lblTarget;
    ui::CodeEdit* edtTarget;
    QPushButton* cmdStartMerge;
    QLabel* staMerge;
    QProgressBar* prgMerge;

    db::Query* batchList() const { return list_; }
    bool mergeMode() const { return merging_; }
    // The batch of the selected row (record 0 when none).
    BatchInfo selectedBatch() const;

    void cboModuleChange();
    void cmdAddChangeDisplay(int ModuleCode);
    void cmdDeleteClick();
    void cmdListClick(int ModuleCode);
    void cmdSummaryClick();
    void cmdLockHideClick(BatchFlag Flag);
    void cmdMergeClick();
    void cmdStartMergeClick();
    void SetMergeMode(bool On);
    // Close; in merge mode it reads "Cancel" and leaves the mode.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool accessFor(int ModuleCode);
    void reopenOn(int Record);
    bool checkTarget();
    void updateStartMerge();

    db::Query* list_ = nullptr;
    bool shown_ = false;
    bool merging_ = false;
    BatchInfo mergeSource_;
    QString module_;
};
