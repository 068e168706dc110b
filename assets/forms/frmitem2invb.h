#pragma once
// TfrmItem2invb: the items to invoice, with their entry through the line
// form, Create (one unnumbered invoice per debtor in the temporary batch),
// Invoices (the document manager on those invoices), Remove, List and Print.
// Create runs on the window's job runner, the window disabled and refusing
// to close until it has ended.

#include "platform/ui/widgets/browseform.h"

#include <memory>

class QCloseEvent;
class QLabel;
class QPushButton;
namespace db {
class Query;
}
namespace ui {
class JobRunner;
struct JobResult;
}  // namespace ui

class TfrmItem2invb : public ui::BrowseForm {
public:
    explicit TfrmItem2invb(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmItem2invb() override;

    QPushButton* cmdCreate;
    QPushButton* cmdInvoices;
    QPushButton* cmdRemove;
    QLabel* lblStatus;
    ui::JobRunner* trdSub;

    void changeClick(int Code);
    void deleteClick(int Code);
    void createClick();
    void invoicesClick();
    void removeClick();

    bool creating() const;
    // Blocks until a running Create has ended and its end has been handled
    // (tests).
    void waitForCreate();

    void done(int Result) override;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void createEnded(const ui::JobResult& Result);
    QDate currentDate() const;
    // Puts the shared items table on the current row for the line form.
    void openLineForm(int Code, bool Current);
    std::unique_ptr<db::Query> query_;
    bool openedItems_ = false;
};
