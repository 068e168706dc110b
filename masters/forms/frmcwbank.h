#pragma once
// TfrmCwbank: one bank account for cheque writing with its allocated cheque
// numbers, added (Tag 2003005), changed (2003010) or displayed (2003015);
// changes and displays work on the current row of the bank list
// (qryCwbank), which the form opens itself when its caller has not, and a
// display pages through that list with the record navigator. The numbers
// are edited in a list held by the form and written with the bank on Save;
// the Delete key in their grid deletes the current number.
// TfrmAllochq: allocates a range of numbers to that list.

#include "masters/banks.h"
#include "platform/ui/widgets/detailform.h"

#include <QStandardItemModel>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class CodeEdit;
class Grid;
class SpinEdit;
}
namespace ui {
class RecordNavigator;
}

class TfrmCwbank : public ui::DetailForm {
public:
    explicit TfrmCwbank(int Tag, QWidget* parent = nullptr);
    ~TfrmCwbank() override;

    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    QLineEdit* edtChqprefix;
    QLineEdit* edtChqformat;
    ui::SpinEdit* spnWord1width;
    QLineEdit* edtBankname;
    ui::SpinEdit* spnPayee1width;
    QLineEdit* edtBankaddress;
    QLineEdit* edtBankacno;
    ui::Grid* grdCheques;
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
    QWidget* grpFields;
    ui::RecordNavigator* dbNav;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readCurrentRow();
    void showRecord();
    void showCheques();
    void showRange(bool on);
    void startNext();
    BankData data_;
    // The bank as read when the window opened it for a change.
    BankAsRead asRead_;
    QVector<ChequeNumber> cheques_;
    QVector<PendingLog> logs_;
    QStandardItemModel model_;
    bool openedList_ = false;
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
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The bank form TfrmAllochq works on (set while a bank form is open).
extern TfrmCwbank* frmCwbank;
