#pragma once
// TfrmMaincomp: the company list of the program folder, grouped by company
// name. Tag 5000020 selects the company folder to work in (at start-up and
// from the menu); Tag 5000015 also keeps the list (add, add from, change,
// display, hide, delete, verify, the company names). The result is 1 when a
// company was selected and the user logged in, 2 otherwise (also when the
// open folder's entry was selected). The work is done by app/companies.h.

#include "app/companies.h"
#include "platform/ui/widgets/dialog.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {
class Grid;
}

class TfrmMaincomp : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmMaincomp(int Tag, QWidget* Parent = nullptr);
    ~TfrmMaincomp() override;

    int tag() const { return tag_; }
    bool selectMode() const { return tag_ == CompanyListSelectCode; }

    ui::Grid* grdGrid = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdAddfrom = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdHide = nullptr;
    QPushButton* cmdDisplay = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdVerify = nullptr;
    QCheckBox* chkShowall = nullptr;
    QPushButton* cmdCosele = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* staBar = nullptr;
    QProgressBar* gauPrg = nullptr;

    // The button actions (public for tests).
    void cmdSelectClick();
    void cmdAddClick(QPushButton* Button);
    void cmdDeleteClick();
    void cmdHideClick();
    void cmdVerifyClick();
    void cmdCoseleClick();
    void chkShowallClick();

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormShow();
    void expandAll();
    void focusGrid();
    CompanyFolderUi folderUi();

    int tag_;
    bool shown_ = false;
    bool closing_ = false;
};
