#pragma once
// TfrmItem2invb: the items to invoice, with their entry through the line
// form, Create (one unnumbered invoice per debtor in the temporary batch),
// Invoices (the document manager on those invoices), Remove, List and Print.

#include "platform/ui/widgets/browseform.h"

#include <memory>

class QLabel;
class QPushButton;
namespace db {
class Query;
}

class TfrmItem2invb : public ui::BrowseForm {
public:
    explicit TfrmItem2invb(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmItem2invb() override;

    QPushButton* cmdCreate;
    QPushButton* cmdInvoices;
    QPushButton* cmdRemove;
    QLabel* lblStatus;

    void changeClick(int Code);
    void deleteClick(int Code);
    void createClick();
    void invoicesClick();
    void removeClick();

private:
    QDate currentDate() const;
    // Puts the shared items table on the current row for the line form.
    void openLineForm(int Code, bool Current);
    std::unique_ptr<db::Query> query_;
    bool openedItems_ = false;
};
