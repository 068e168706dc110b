#pragma once
// TfrmGstsub: the GST submission periods ("Manage GST Submission Data"), and
// TfrmGstsubdet: one period, added (Tag 4000880), changed (4000885) or
// displayed (4000887); changes and displays work on the period of Settings
// slot 0.

#include "masters/gstperiods.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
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
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();

private:
    void showRecord();
    void startNext();
    QString checkFrom();
    QString checkTo();
    int months_ = 3;
    GstSubmission data_;
};
