#pragma once
// The base of the two small code forms (TfrmSpdet, TfrmAreadet): code and
// name (with the salesman's commission rate or the business type's
// industry), the field checks, the save through SaveCodeRow, the add-mode
// repeat and the not-in-list start.

#include "masters/codetables.h"
#include "platform/ui/widgets/detailform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace ui {
class RecordNavigator;
}

namespace db {
class Query;
}
namespace ui {
class CodeEdit;
class LookupCombo;
}

class CodeDetailForm : public ui::DetailForm {
    Q_OBJECT
public:
    CodeKind kind() const { return kind_; }
    int tag() const { return tag_; }
    ui::CodeEdit* edtCode() const { return edtCode_; }
    QLineEdit* edtName() const { return edtName_; }
    QLineEdit* edtCommrate() const { return edtCommrate_; }
    ui::LookupCombo* cboIndcode() const { return cboIndcode_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    // The record being changed or displayed (0 while adding).
    int record() const { return row_.record; }

protected:
    CodeDetailForm(int Tag, CodeKind Kind, ui::FormMode Mode, QWidget* parent);
    ~CodeDetailForm() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void startNew();
    void loadCurrent();
    void showRow();
    bool saveRecord();

    int tag_;
    CodeKind kind_;
    CodeRow row_;
    // The row as read when the window opened it for a change.
    QVariantMap asRead_;
    db::Query* query_ = nullptr;
    db::Query* indQuery_ = nullptr;
    bool openedQuery_ = false;
    bool openedIndQuery_ = false;
    bool started_ = false;
    ui::CodeEdit* edtCode_;
    QLineEdit* edtName_;
    QLineEdit* edtCommrate_ = nullptr;
    ui::LookupCombo* cboIndcode_ = nullptr;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    ui::RecordNavigator* navigator_;
};
