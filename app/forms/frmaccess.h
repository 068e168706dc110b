#pragma once
// TfrmAccess ("Module Access Verification"): the login and module access
// prompt. The access check opens it (through the window registry) with the
// module code as its Tag; it leaves its answer in AccessGranted. The rules
// are AccessPrompt's; this window shows them.

#include "app/loginrules.h"
#include "platform/ui/widgets/dialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAccess : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmAccess(int Tag, QWidget* Parent = nullptr);
    ~TfrmAccess() override;

    int tag() const { return tag_; }
    AccessPrompt& rules() { return prompt_; }

    QGroupBox* grpAccess = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* staModule = nullptr;
    QPushButton* cmdHint = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void done(int Result) override;

private:
    void FormShow();
    void edtNameExit();
    void edtPasswordExit();
    void cmdOKClick();
    void cmdHintClick();
    void follow(AccessPrompt::Next Next);
    void showMarks();

    int tag_;
    AccessPrompt prompt_;
    bool shown_ = false;
    bool checking_ = false;
    QString checkedName_;
    bool nameChecked_ = false;
};
