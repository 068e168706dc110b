#pragma once
// TfrmSpbrow: the one browse window of the code tables, debtors, creditors,
// stock items, GL transaction types and tax codes, chosen by its Tag (the
// function's base module code). Its rows are read-only; Add, Change and
// Display open the table's detail form through the window registry, Delete
// removes an unused row in one transaction.

#include "masters/codetables.h"
#include "platform/ui/widgets/browseform.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace db {
class DataSet;
class PagedList;
class Query;
}

class TfrmSpbrow : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmSpbrow(int Tag, QWidget* parent = nullptr);
    ~TfrmSpbrow() override;

    int tag() const { return tag_; }
    const CodeTableInfo* info() const { return info_; }
    // The list the window shows: for debtors, creditors and stock items a
    // list read a page at a time, else the table's shared query.
    db::DataSet* browseQuery() const { return query_; }
    QGroupBox* grpNames() const { return grpNames_; }
    QLabel* lblValerror() const { return lblValerror_; }

    // The operations (the buttons run these through their access checks).
    void cmdAddChangeDisplay(int ModuleCode, ui::BrowseForm::Operation Operation);
    void cmdAddFromClick();
    void cmdSearchClick();
    void cmdDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setUp();
    void tearDown();
    void showCurrent();
    bool accessFor(int ModuleCode);

    int tag_;
    const CodeTableInfo* info_ = nullptr;
    db::DataSet* query_ = nullptr;
    db::Query* shared_ = nullptr;
    std::unique_ptr<db::PagedList> paged_;
    QStringList openedQueries_;
    QString savedSql_;
    bool shown_ = false;
    bool closed_ = false;
    int listener_ = 0;
    QGroupBox* grpNames_ = nullptr;
    QLineEdit* edtLocname_ = nullptr;
    QLineEdit* edtBusiname_ = nullptr;
    QLineEdit* edtSpname_ = nullptr;
    QLineEdit* edtIndname_ = nullptr;
    QLabel* lblValerror_ = nullptr;
};
