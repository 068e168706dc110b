#pragma once
// TfrmCsn: the list of one kind of consignment document, by its Tag
// (1002300 debtors' sales, 1002400 debtors' returns, 2000100 creditors'
// receipts, 2000200 creditors' sales, 2000300 creditors' returns), from a
// filter date on. From it documents are added (or, for creditors' sales,
// extracted), changed, displayed, cancelled, deleted, locked, validated
// (or numbered), listed and printed, and debtors' sales are invoiced.

#include "documents/consignments.h"
#include "platform/ui/widgets/dialog.h"

#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;
class QProgressBar;
namespace db {
class Query;
}
namespace ui {
class DateEdit;
class Grid;
class JobRunner;
struct JobResult;
class StatusBar;
}  // namespace ui

class TfrmCsn : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmCsn(int Tag, QWidget* parent = nullptr);

    ui::DateEdit* datFilter;
    ui::Grid* grdList;
    QLabel* lblValerror;
    QPushButton *cmdAdd, *cmdChange, *cmdDisplay, *cmdCancelTran, *cmdDelete, *cmdLock, *cmdValidate, *cmdList,
        *cmdPrint, *cmdGenInv, *cmdClose;
    ui::StatusBar* StatusBar1;
    QProgressBar* Gauge;

    CsnKind kind() const { return kind_; }
    const CsnKindInfo& info() const { return CsnKindInfoOf(kind_); }
    db::Query& list() const;
    // The current row's record; 0 when the list is empty.
    qint64 currentRecord() const;

    void applyFilter();
    void refresh(qint64 Record);
    void addChangeDisplay(QPushButton* Button);
    void deleteOrCancel(bool Delete);
    void lockToggle();
    // Validate runs on the job runner, in one transaction: the window turns
    // meanwhile but refuses to close; a failure midway changes no finding.
    void validate();
    bool validating() const;
    // Returns once the validation running (if any) has ended and its
    // messages have been shown (tests).
    void waitForValidation();
    void assign();
    void generateInvoices();
    void listOrPrint(bool Print);
    void done(int r) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* button(const char* caption);
    void validationEnded(const ui::JobResult& Result);
    ui::JobRunner* validator_ = nullptr;
    std::shared_ptr<int> validationErrors_;
    qint64 validationKeep_ = 0;
    CsnKind kind_;
    QStringList openedQueries_;
};
