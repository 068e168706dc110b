#pragma once
// TfrmAcatdet: adds one fixed-asset category (Tag 2004010), usually from the
// asset form's category box (OpenedFromForm, NotInListValue).
// TfrmAssetdet: adds assets (Tag 2004110); a blank code is drawn from the
// category's numbering when the asset is saved. A category typed into the
// category box is looked for among the categories' codes first; only one
// that is not there is offered for adding.

#include "masters/assets.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class DateEdit;
class NumberEdit;
class SpinEdit;
class StatusBar;
}

class TfrmAcatdet : public ui::DetailForm {
public:
    explicit TfrmAcatdet(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtCode;
    QLineEdit* edtName;
    QComboBox* cboAssettype;
    ui::NumberEdit* edtDepnrate;
    ui::DateEdit* datDepnrated;
    ui::NumberEdit* edtOdepnrate;
    ui::CodeEdit* edtDepncode;
    ui::CodeEdit* edtProvcode;
    ui::CodeEdit* edtAssetcode;
    QLabel* lblDepnname;
    QLabel* lblProvname;
    QLabel* lblAssetname;
    ui::SpinEdit* spnCatnextno;
    QLineEdit* edtCatprefix;
    QLineEdit* edtCatsuffix;
    ui::SpinEdit* spnCatlpad;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();

private:
    QString checkGl(CategoryGlField which, ui::CodeEdit* edit, QLabel* name);
    void glLookup(CategoryGlField which, ui::CodeEdit* edit, QLabel* name);
    bool lookingUp_ = false;
};

class TfrmAssetdet : public ui::DetailForm {
public:
    explicit TfrmAssetdet(int Tag, QWidget* parent = nullptr);

    QComboBox* cboCatrecno;
    QLabel* lblCatname;
    ui::CodeEdit* edtCode;
    QCheckBox* chkDescription;
    QLabel* lblTabToExit;
    QPlainTextEdit* memName;
    ui::DateEdit* datPdate;
    QLineEdit* edtInvoice;
    QLineEdit* edtAddref;
    QLineEdit* edtPfrom;
    QLineEdit* edtSerialno;
    QLineEdit* edtLocation;
    ui::NumberEdit* edtSize;
    QLineEdit* edtSizeunit;
    QLineEdit* edtOwner;
    QLineEdit* edtAssid;
    ui::DateEdit* datWarranty;
    ui::SpinEdit* spnNomonth;
    ui::SpinEdit* spnNomonthcurr;
    ui::SpinEdit* spnNomonthbf;
    QLabel* lblRemaining;
    ui::NumberEdit* edtDpnmonth;
    ui::NumberEdit* edtDpnlast;
    QCheckBox* chkManual;
    // Costs (read-only here): purchase, additions and their total;
    // depreciation brought forward, of this year, their total; net book value.
    QGroupBox* grpCosts;
    QLineEdit* edtPcost;
    QLineEdit* edtAddcost;
    QLineEdit* edtTotalcost;
    QLineEdit* edtDpnbf;
    QLineEdit* edtDpncurr;
    QLineEdit* edtTotaldepn;
    QLineEdit* edtNbv;
    // Disposal (read-only).
    QGroupBox* grpDisposal;
    QLineEdit* edtSold;
    QLineEdit* edtSolddate;
    ui::StatusBar* StatusBar1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool cmdOKClick();
    void fillCategories();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRecord();
    void showFigures();
    void showValError();
    void startNext();
    void categoryLeft();
    AssetData data_;
};
