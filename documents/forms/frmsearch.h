#pragma once
// TfrmSearch: finds documents (or, with Tag 2008005, GL transactions) whose
// number contains a typed text, in every batch, and hands the chosen one's
// batch ID and record back in Settings slots 57 and 58 (empty and 0 when
// nothing was chosen).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
}

class TfrmSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(int Tag, QWidget* parent = nullptr);
    ~TfrmSearch() override;

    QLineEdit* edtSearch;
    ui::Grid* grdGrid;
    QPushButton *cmdOK, *cmdSelect, *cmdCancel;
    QLabel* lblNotFound;

    // Enter in the search box.
    void search();
    // Select (Enter or a double click on a row).
    void select();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int tag_ = 0;
    QString savedSql_;
};
