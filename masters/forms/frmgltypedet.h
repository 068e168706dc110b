#pragma once
// TfrmGltypedet: adds (Tag 2007305) or changes (2007310) one GL transaction
// type; a change works on the current row of the type list (qryGltype),
// which the form opens itself when its caller has not.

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
    ~TfrmGltypedet() override;

    QLabel* lblCaution;
    ui::SpinEdit* spnTypeno;
    QLineEdit* edtDesc;
    QComboBox* cboSrcdoc;
    ui::CodeEdit* edtShortcode;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRecord();
    void startNext();
    GlTransTypeData data_;
    // The type's row as read when the window opened it for a change.
    QVariantMap asRead_;
    bool openedQuery_ = false;
};
