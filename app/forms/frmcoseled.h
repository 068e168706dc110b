#pragma once
// TfrmCoseled ("Company Names"): one company name. Tag 5000205 adds names
// one after another (each saved name starts the next "*CHANGE ME*"), Tag
// 5000210 changes the current name of qryCosele and closes. An empty name
// becomes "NAME REQUIRED"; names stay unique.

#include "platform/ui/widgets/detailform.h"

#include <QVariantMap>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TfrmCoseled : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmCoseled(int Tag, QWidget* Parent = nullptr);

    int tag() const { return tag_; }
    bool adding() const;

    QGroupBox* grpData = nullptr;
    QLineEdit* edtConame = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
    QString edtConameExit();
    bool cmdOKClick();
    void startNextName();

    int tag_;
    int record_ = 0;
    // The name's row as read when the window opened it (changing).
    QVariantMap asRead_;
    bool shown_ = false;
};
