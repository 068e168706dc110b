#pragma once
// TfrmGltypedet: adds (Tag 2007305) or changes (2007310) one GL transaction
// type; a change works on the type of Settings slot 0.

#include "masters/gltranstypes.h"
#include "platform/ui/widgets/detailform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class SpinEdit;
}

class TfrmGltypedet : public ui::DetailForm {
public:
    explicit TfrmGltypedet(int Tag, QWidget* parent = nullptr);

    QLabel* lblCaution;
    ui::SpinEdit* spnTypeno;
    QLineEdit* edtDesc;
    QComboBox* cboSrcdoc;
    ui::CodeEdit* edtShortcode;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();

private:
    void showRecord();
    void startNext();
    GlTransTypeData data_;
};
