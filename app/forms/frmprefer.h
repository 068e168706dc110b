#pragma once
// TfrmPrefer ("Change Preferences"): the company's preferences on six
// pages (Company, GL Codes, Source Docs, Email, Control, Miscellaneous),
// checked as they are typed; Save writes them through SavePreferences and
// Test tries the mail server. A successful save sets DetailFieldsChanged for
// the opener and closes.

#include "app/preferences.h"
#include "platform/ui/widgets/detailform.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace ui {
class CodeEdit;
class DateEdit;
class SpinEdit;
}  // namespace ui

class TfrmPrefer : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmPrefer(QWidget* Parent = nullptr);
    ~TfrmPrefer() override;

    // The control of a name ("edtConumber", "spnNextinvno"); nullptr when none.
    QWidget* control(const QString& Name) const { return named_.value(Name); }
    bool emailTested() const { return edit_.emailTested; }
    const PreferencesEdit& working() const { return edit_; }

    QTabWidget* pagPrefer = nullptr;
    QTabWidget* pagSource = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdTest = nullptr;
    QLabel* lblStatus = nullptr;

    QLineEdit* edtConumber = nullptr;
    QLineEdit* edtCoemail = nullptr;
    ui::DateEdit* datEntrydate1 = nullptr;
    ui::DateEdit* datEntrydate2 = nullptr;
    QCheckBox* chkBatches = nullptr;
    QCheckBox* chkAgefollowmonth = nullptr;
    ui::SpinEdit* spnAge[5] = {};
    ui::SpinEdit* spnDecplaces = nullptr;
    QLineEdit* edtEmailsvr = nullptr;
    QCheckBox* chkEmailsecure = nullptr;
    QLineEdit* edtEmailsmtpport = nullptr;
    QLineEdit* edtEmailname = nullptr;
    QLineEdit* edtEmailpass = nullptr;
    QCheckBox* chkLoguser = nullptr;
    ui::SpinEdit* spnLoglines = nullptr;
    ui::SpinEdit* spnClearlog = nullptr;
    QLabel* lblLoglines = nullptr;
    QLineEdit* edtRmdrefresh = nullptr;
    QLineEdit* edtBackupdir = nullptr;
    QComboBox* cboStkcostmethod = nullptr;
    QRadioButton* rdbEan13 = nullptr;
    QRadioButton* rdbCode39 = nullptr;
    QRadioButton* rdbCode128 = nullptr;
    QList<ui::CodeEdit*> glBoxes;  // in PreferGLBoxes() order
    QList<QLabel*> glNames;

    // The Test button.
    void cmdTestClick();
    // The Next button: the next visible page, from the last to the first.
    void cmdNextClick();

protected:
    void showEvent(QShowEvent* Event) override;
    // Closing: the batch rule no longer runs while the controls go.
    void done(int Result) override;

private:
    struct Binding {
        QWidget* control;
        QString field;
    };
    QWidget* buildCompany();
    QWidget* buildGLCodes();
    QWidget* buildSourceDocs();
    QWidget* buildEmail();
    QWidget* buildControl();
    QWidget* buildMiscellaneous();
    template <class W>
    W* bind(W* Control, const QString& Name, const QString& Field);
    void FormShow();
    void setupChecks();
    void loadControls();
    void collectValues();
    bool cmdOKClick();
    void checkGLBox(int Index);
    // The rule of numbering row Row, run when its box Left is left.
    QString checkNumbering(int Row, QWidget* Left);
    void pageChanged(int Index);
    void highlightTab(int Index);
    std::array<int, 5> ages() const;

    // The boxes of a numbering row of the Source Docs pages.
    struct NumberingBoxes {
        QString stem;
        ui::SpinEdit* next;
        ui::CodeEdit* prefix;
        ui::CodeEdit* suffix;
        ui::SpinEdit* lpad;
        int page;  // of pagSource
        QList<QWidget*> boxes() const;
    };

    PreferencesEdit edit_;
    QList<NumberingBoxes> numbering_;  // in PreferNumberingRows() order
    QList<Binding> bindings_;
    QHash<QString, QWidget*> named_;
    bool shown_ = false;
    bool closing_ = false;
    int litPage_ = -1;  // the page whose tab is highlighted
};
