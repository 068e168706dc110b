#pragma once
// TfrmMaincompdet: one entry of the company list. Its Tag is the list's
// operation: 5000025 add (the form stays open for the next entry), 5000030
// add from (a copy of the current entry's folder for the next year),
// 5000035 change (a changed folder is renamed on disk), 5000037 display
// (read-only, with a navigator over the list). The checks and the save are
// app/companies.h's.

#include "app/companies.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/recordnavigator.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ui {
class LookupCombo;
class SpinEdit;
}  // namespace ui

class TfrmMaincompdet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmMaincompdet(int Tag, QWidget* Parent = nullptr);
    ~TfrmMaincompdet() override;

    int tag() const { return tag_; }

    QGroupBox* grpTo = nullptr;
    QLineEdit* edtCocode = nullptr;
    ui::SpinEdit* spnYearend = nullptr;
    ui::LookupCombo* cboConame = nullptr;
    QLabel* lblConame = nullptr;
    QLineEdit* edtDirname = nullptr;
    QToolButton* cmdBrowse = nullptr;
    QLineEdit* edtAltdirname = nullptr;
    QLineEdit* edtRemarks = nullptr;

    QGroupBox* grpFrom = nullptr;
    QLineEdit* edtCocodeFrom = nullptr;
    QLineEdit* edtYearendFrom = nullptr;
    QLineEdit* edtConameFrom = nullptr;
    QLineEdit* edtDirnameFrom = nullptr;
    QLineEdit* edtAltdirnamefrom = nullptr;
    QLineEdit* edtRemarksFrom = nullptr;

    QLabel* lblFileoverwrite = nullptr;
    ui::RecordNavigator* dbNav = nullptr;
    QAbstractButton* cmdFirst = nullptr;
    QAbstractButton* cmdPrior = nullptr;
    QAbstractButton* cmdNext = nullptr;
    QAbstractButton* cmdLast = nullptr;
    QLabel* staBar = nullptr;
    QProgressBar* gauPrg = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void fillBoxes(const CompanyEntry& Entry);
    void startNextEntry();
    void edtCocodeExit();
    void spnYearendExit();
    void edtDirnameExit();
    bool cmdOKClick();
    CompanyFolderUi folderUi();

    QString codeReason();
    QString yearReason();
    QString dirReason();
    QString nameReason();

    int tag_;
    bool shown_ = false;
    CompanyEntry entry_;
    // The entry's row as read when the window opened it (changing).
    QVariantMap asRead_;
    QString startingDir_;
    QString sourceDir_;
    QString lastCode_;
    int lastNameRecord_ = 0;
};
