#pragma once
// TfrmSrchbcode ("Search Stock Codes"): finds stock items whose bar code,
// code or name contains the typed text and hands the chosen code back in
// Settings[slot::BarcodeStockCode].

#include "platform/ui/widgets/dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class Query;
}
namespace ui {
class Grid;
}

class TfrmSrchbcode : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmSrchbcode(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmSrchbcode() override;

    QLineEdit* edtSearch() const { return edtSearch_; }
    QRadioButton* option(int by) const { return options_[by - 1]; }
    QLabel* lblCount() const { return lblCount_; }
    QPushButton* cmdSelect() const { return cmdSelect_; }
    ui::Grid* grid() const { return grid_; }
    db::Query* query() const { return query_; }

    void cmdSearchClick();
    void cmdSelectClick();

    // Until a kind of search is chosen in this run the window opens on
    // "&Name"; afterwards on the kind chosen last (Settings[slot::BarcodeSearchBy]).
    static bool searchKindChosen();
    // Back to the state of a new run (no kind chosen yet).
    static void forgetSearchKind();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int searchBy() const;

    db::Query* query_ = nullptr;
    QString savedSql_;
    bool found_ = false;
    QLineEdit* edtSearch_;
    QRadioButton* options_[3];
    QLabel* lblCount_;
    ui::Grid* grid_;
    QPushButton* cmdSelect_;
};
