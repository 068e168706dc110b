#pragma once
// TfrmExverify: the claim lines the current user may still verify (Tag
// 2021035) or approve (Tag 2021040), with their filter, and the setting or
// revoking of one line, of all listed lines or of none.

#include "assets/expenseverify.h"
#include "platform/ui/widgets/dialog.h"

#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
namespace ui {
class DateEdit;
class Grid;
}

class TfrmExverify : public ui::Dialog {
public:
    explicit TfrmExverify(int Tag, QWidget* parent = nullptr);

    ui::Grid* grdLines;
    QLabel* lblEmployee;
    QLabel* lblDetails;
    QLabel* lblCaution;
    QCheckBox* chkByName;
    QLineEdit* edtName;
    QCheckBox* chkByGlname;
    QLineEdit* edtGlname;
    QCheckBox* chkByDate;
    ui::DateEdit* datDate1;
    ui::DateEdit* datDate2;
    QCheckBox* chkByStatus;
    QCheckBox* chkVerified;
    QCheckBox* chkApproved;
    QPushButton* cmdVerify;
    QPushButton* cmdApprove;
    QPushButton* cmdAll;
    QPushButton* cmdNone;
    QPushButton* cmdRefresh;
    QPushButton* cmdClose;

    // Verify or Approve of the current line.
    void actOnCurrent();
    // All (true) or None (false) over the listed lines.
    void actOnAll(bool Set);
    // Applies the filter.
    void refresh();
    // The positions in the list of the rows shown.
    const QVector<int>& shown() const { return shown_; }
    const QVector<ExVerifyRow>& rows() const { return rows_; }

private:
    void fill();
    void showCurrent();
    ExVerifyMode mode_;
    bool approver_ = false;
    QVector<ExVerifyRow> rows_;
    QVector<int> shown_;
    QStandardItemModel* model_;
};
