#pragma once
// TfrmGltrand2: adds, changes or displays one line of the GL transaction
// open in TfrmGltrand (its lines in OpenGLTranLines): account, amounts, GST
// with its tax code and adjustment type, remarks, and for a line on an
// asset control account the asset it buys or disposes of.

#include "ledger/gltranline.h"
#include "platform/ui/widgets/detailform.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class CodeEdit;
class MoneyEdit;
class RecordNavigator;
class StatusBar;
}  // namespace ui

class TfrmGltrand2 : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmGltrand2(int Tag, QWidget* parent = nullptr);
    ~TfrmGltrand2() override;

    ui::CodeEdit* edtGlcode;
    QLineEdit* edtGlname;
    ui::MoneyEdit* edtDebit;
    ui::MoneyEdit* edtCredit;
    ui::MoneyEdit* edtTaxdebit;
    QCheckBox* chkIsdebit;
    ui::CodeEdit* edtTaxcode;
    QLineEdit* edtTaxdesc;
    QCheckBox* chkRemarks;
    QPlainTextEdit* memDesc;
    QLabel* lblTabexit;
    QGroupBox* grpGltype;
    QList<QRadioButton*> radTypes;  // in the order of GSTType
    QCheckBox* chkAsset;            // "A&sset Related:"
    QComboBox* cboAtrntype;         // "Transaction T&ype:"
    ui::CodeEdit* edtAssetcode;     // "&Asset Code (F2):"
    // The reason a field is marked, so that it is read without hovering.
    ui::StatusBar* staBar;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The lines added since the form opened, the one being entered included.
    GLLineEntry* entry() const { return entry_.get(); }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool cmdOKClick();
    bool storeGLLine();
    void amountEdited();
    void showLine(const GLTranLine& Line);
    QString edtGlcodeExit();
    QString edtAmountExit(ui::MoneyEdit* Edit);
    QString edtTaxcodeExit();
    // Fills in the GST at the tax code's rate unless the user typed one.
    void workOutGst();
    // A field's check that also puts the first marked field's reason in the
    // status bar.
    Check reasoned(QWidget* Field, Check Inner);
    QString assetTypeExit();
    QString assetCodeExit();
    void showAssetFields();
    GSTType chosenType() const;

    QLabel* lblAsset_ = nullptr;
    QLabel* lblAtrntype_ = nullptr;
    QLabel* lblAssetcode_ = nullptr;
    int tag_;
    bool adding_ = false;
    std::unique_ptr<GLLineEntry> entry_;
    GLTranLine line_;
    int glrecno_ = 0;
    bool assetAccount_ = false;
    bool gstWorkedOut_ = false;  // the GST box holds what workOutGst() put there
    double openDebit_ = 0.0, openCredit_ = 0.0, openTax_ = 0.0;  // the line's amounts when shown
    bool otherChanged_ = false;  // a field other than the amounts was edited
    bool closed_ = false;
};
