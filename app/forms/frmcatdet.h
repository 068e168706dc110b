#pragma once
// TfrmCatdet ("Categories"): one reminder category's name. Tag 2009105 adds
// (from the reminder form, with OpenedFromForm, the typed name and one
// category only), 2009110 changes CategoryBeingEdited.

#include "platform/ui/widgets/detailform.h"

#include <QVariantMap>

class QLineEdit;
class QPushButton;

class TfrmCatdet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmCatdet(int Tag, QWidget* Parent = nullptr);

    QLineEdit* edtName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void reject() override;

private:
    void startRecord();
    bool saveCategory();
    bool adding_;
    int record_ = 0;
    // The category's row as read when the window opened it (changing).
    QVariantMap asRead_;
};
