#pragma once
// TfrmSearch: finds documents (or, with Tag 2008005, GL transactions) whose
// number contains a typed text, in every batch, and holds the chosen one's
// batch ID and record for its opener (empty and 0 when nothing was chosen).
// The rows are read by a query of its own.

#include "platform/db/query.h"
#include "platform/ui/widgets/dialog.h"
#include "services/transactionsearch.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
}

class TfrmSearch : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmSearch(int Tag, QWidget* parent = nullptr);

    QLineEdit* edtSearch;
    ui::Grid* grdGrid;
    QPushButton *cmdOK, *cmdSelect, *cmdCancel;
    QLabel* lblNotFound;

    // Enter in the search box.
    void search();
    // Select (Enter or a double click on a row).
    void select();

    const TransactionSearchChoice& choice() const { return choice_; }
    db::Query& results() { return results_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int tag_ = 0;
    db::Query results_;
    TransactionSearchChoice choice_;
};
