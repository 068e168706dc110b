#pragma once
// TfrmRctbrow: the document manager. Its Tag names the kind of document it
// lists (debtors' and creditors' invoices, notes, consignment deliveries,
// quotations, purchase orders, stock adjustments, and the invoices made
// from items to invoice); it lists one batch of the kind and opens the
// entry form to add, copy, change or display a document, cancels, deletes,
// locks, validates, transfers, lists and prints, and searches by number.
// F5 reads the list again.

#include "platform/ui/widgets/browseform.h"

#include <functional>
#include <memory>

#include "documents/documentoperations.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class PagedList;
}
namespace ui {
class Grid;
class JobRunner;
struct JobResult;
class StatusBar;
}  // namespace ui

class TfrmRctbrow : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmRctbrow(int Tag, QWidget* parent = nullptr);
    ~TfrmRctbrow() override;

    QLabel *lblBatch, *lblBatchto, *dbtValerror;
    QComboBox* cboBatch;
    QLineEdit *edtBatchdesc, *edtBatchto;
    ui::Grid* grdGrid;
    QPushButton *cmdAdd, *cmdAddfrom, *cmdChange, *cmdDisplay, *cmdCanrct, *cmdDelete, *cmdLock, *cmdValidate,
        *cmdTransfer, *cmdList, *cmdPrint, *cmdSearch, *cmdStart, *cmdCancel;
    ui::StatusBar* staBar;
    QProgressBar* prgBar;

    const ManagerKindInfo& kind() const { return *kind_; }
    // The batch's documents, read a page at a time as the grid needs them;
    // its select is the kind's shared header query without its order.
    db::PagedList& list() const { return *list_; }
    // The record of the selected document; 0 when none.
    int currentRecord() const;
    bool transferMode() const { return transferMode_; }

    // The operations, as their buttons run them.
    void addChangeDisplay(QPushButton* Button);
    void addFrom();
    void cancelDocument();
    void deleteDocument();
    void lockDocument();
    void validateDocuments();
    void transfer();
    void startTransfer();
    void listOrPrint(bool Print);
    void search();
    // Reads the list again and stands on the record of Settings slot 0.
    void RefreshDocumentList();
    // The batch box's choice.
    void batchChanged(const QString& BatchId);

    // Validate runs on the window's job runner; the window is disabled and
    // refuses to close until the walk has ended.
    bool validating() const;
    // Blocks until a running walk has ended and its end has been handled
    // (tests).
    void waitForValidation();

    void reject() override;
    void done(int Result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenManagerData(bool Active);
    void LoadBatchDocuments();
    void openList(int BatchRecNo);
    void updateButtons();
    void SetTransferMode(bool On);
    bool checkTarget();
    // Starts the walk; Then hears, after the closing message, whether it
    // found no errors (false too when it did not run to its end).
    void ValidateBatchDocuments(bool ShowSuccess, std::function<void(bool)> Then = {});
    void validationEnded(const ui::JobResult& Result);
    bool readStoredRow(int Record, QString (*Refusal)(const ManagerKindInfo&, const DocumentRow&), DocumentRow& Doc);
    void postItems(const QString& Target);
    void postValidatedItems(const QString& Target);
    bool locateRecord(int Record);
    // Whether the record is among the rows the list holds.
    bool isHeld(int Record) const;
    QString rowStyle(int Row) const;
    QVariant valueAt(int Row, const QString& Field) const;
    QString caption() const { return windowTitle(); }

    // Runs the entry form or the report dialog with what it reads of the
    // document: the manager's list offered to the entry forms, or the
    // shared header query stood on the document for the report dialog.
    void openEntryForm(const QString& FormClass, int Code);
    void openReports(int Code);

    const ManagerKindInfo* kind_ = nullptr;
    std::unique_ptr<db::PagedList> paged_;
    db::PagedList* list_ = nullptr;
    QString sharedQuery_;
    bool itemsMode_ = false;
    bool batchBox_ = false;
    bool firstShow_ = true;
    bool transferMode_ = false;
    QString lastLoaded_;
    QStringList openedNames_;
    QStringList gridFields_;
    ui::JobRunner* validator_ = nullptr;
    // The running walk's error count (written by the worker, read once it
    // has ended), the record to stand on again, and what follows it.
    std::shared_ptr<int> validationErrors_;
    int validationKeep_ = 0;
    bool validationShowSuccess_ = false;
    std::function<void(bool)> validationThen_;
};
