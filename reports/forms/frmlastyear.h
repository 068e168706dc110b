#pragma once
// TfrmLastyear: the period columns of one GL account, with last year's
// monthly figures typed in by the user.

#include "platform/ui/widgets/dialog.h"
#include "reports/lastyear.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class CodeEdit;
class RecordNavigator;
}  // namespace ui

class TfrmLastyear : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmLastyear(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmLastyear() override;

    ui::CodeEdit* edtGlcode() const { return edtGlcode_; }
    QLabel* dbtGlname() const { return dbtGlname_; }
    QLineEdit* glast(int n) const { return glast_[static_cast<size_t>(n)]; }
    QLineEdit* glcurr(int n) const { return glcurr_[static_cast<size_t>(n)]; }
    QGroupBox* grpData() const { return grpData_; }
    QPushButton* cmdChange() const { return cmdChange_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    ui::RecordNavigator* navigator() const { return navigator_; }
    bool editing() const { return editing_; }

    // Finds the typed account (the first one when there is none).
    void glcodeExit();
    // Editing starts or ends; Save true writes the figures, false drops them.
    void setEditMode(bool Editing, bool Save = true);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCurrent();

    db::Query* query_ = nullptr;
    bool open_ = false, editing_ = false;
    LastYearBalances balancesAsRead_{};  // as read when Change began: what the save is held against
    ui::CodeEdit* edtGlcode_;
    QLabel* dbtGlname_;
    std::array<QLineEdit*, 25> glast_{};
    std::array<QLineEdit*, 25> glcurr_{};
    QGroupBox* grpData_;
    QPushButton* cmdChange_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    ui::RecordNavigator* navigator_;
};
