#pragma once
// TfrmGstsub: the GST submission periods ("Manage GST Submission Data"), and
// TfrmGstsubdet: one period, added (Tag 4000880), changed (4000885) or
// displayed (4000887); changes and displays work on the current row of the
// manager's list (qryGstsub), and a display pages through that list with the
// record navigator.

#include "masters/gstperiods.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class DateEdit;
class MoneyEdit;
}

class TfrmGstsub : public ui::BrowseForm {
public:
    explicit TfrmGstsub(int Tag, QWidget* parent = nullptr);
    ~TfrmGstsub() override;

private:
    void openDetail(int moduleCode);
    void deletePeriod();
};

namespace ui {
class RecordNavigator;
}

class TfrmGstsubdet : public ui::DetailForm {
public:
    explicit TfrmGstsubdet(int Tag, QWidget* parent = nullptr);

    ui::DateEdit* datTaxdate1;
    ui::DateEdit* datTaxdate2;
    ui::DateEdit* datSubdate;
    QLineEdit* edtSubtranno;
    ui::MoneyEdit* edtTaxamt;
    QCheckBox* chkClaimcf;
    QCheckBox* chkRemarks;
    QPlainTextEdit* memRemarks;
    QLabel* lblTabToExit;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QWidget* grpFields;
    ui::RecordNavigator* dbNav;

    bool cmdOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRecord();
    void readCurrentRow();
    void startNext();
    QString checkFrom();
    QString checkTo();
    int months_ = 3;
    GstSubmission data_;
    // The period's row as read for a change.
    QVariantMap asRead_;
};
