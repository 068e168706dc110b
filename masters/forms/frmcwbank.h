#pragma once
// TfrmCwbank: one bank account for cheque writing with its allocated cheque
// numbers, added (Tag 2003005), changed (2003010) or displayed (2003015);
// changes and displays work on the bank of Settings slot 0. The numbers are
// edited in a list held by the form and written with the bank on Save.
// TfrmAllochq: allocates a range of numbers to that list.

#include "masters/banks.h"
#include "platform/ui/widgets/detailform.h"

#include <QStandardItemModel>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace ui {
class CodeEdit;
class SpinEdit;
}

class TfrmCwbank : public ui::DetailForm {
public:
    explicit TfrmCwbank(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    QLineEdit* edtChqprefix;
    QLineEdit* edtChqformat;
    ui::SpinEdit* spnWord1width;
    QLineEdit* edtBankname;
    ui::SpinEdit* spnPayee1width;
    QLineEdit* edtBankaddress;
    QLineEdit* edtBankacno;
    QTableView* grdCheques;
    QLabel* lblTotal;
    QLabel* lblUnused;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdDelRange;
    QLineEdit* edtRange1;
    QLineEdit* edtRange2;
    QPushButton* cmdGo;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    QVector<ChequeNumber>& cheques() { return cheques_; }
    const QVector<PendingLog>& pendingLogs() const { return logs_; }
    // A user-log row written with the save that makes the change real.
    void holdLog(const PendingLog& Log) { logs_.push_back(Log); }
    void chequesChanged();

    bool cmdOKClick();
    void cmdAddClick();
    void cmdDeleteClick();
    void cmdDelRangeClick();
    void cmdGoClick();

private:
    void showRecord();
    void showCheques();
    void showRange(bool on);
    void startNext();
    BankData data_;
    QVector<ChequeNumber> cheques_;
    QVector<PendingLog> logs_;
    QStandardItemModel model_;
};

class TfrmAllochq : public ui::DetailForm {
public:
    // Works on the list of the bank form that opens it (the one open now
    // when none is given).
    explicit TfrmAllochq(int Tag, QWidget* parent = nullptr);

    QLineEdit* edtStart;
    QLineEdit* edtEnd;
    QPushButton* cmdAllocate;
    QPushButton* cmdClose;

    void cmdAllocateClick();
};

// The bank form TfrmAllochq works on (set while a bank form is open).
extern TfrmCwbank* frmCwbank;
