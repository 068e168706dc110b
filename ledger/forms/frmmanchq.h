#pragma once
// TfrmManchq: adds or changes a manual entry (payee, amount, date) of the
// cheque list; manual entries live only in the list and the cheque log.

#include "ledger/cheques.h"
#include "platform/ui/widgets/dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ui {
class DateEdit;
class MoneyEdit;
}  // namespace ui

// The note under the manual entry's fields: a manual cheque posts nothing,
// and what that means for "To Pay" and for a payment already entered.
QString ManualChequeNote();

class TfrmManchq : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int AddCode = 2003040;
    static constexpr int ChangeCode = 2003045;

    // The list the form works on and its current row, set by the writing
    // window while the form is open; without it the form works on a list of
    // its own.
    struct Target {
        QList<ChequeRow>* rows = nullptr;
        int row = -1;
        int bank = -1;
    };
    static Target target;

    explicit TfrmManchq(int Tag = 0, QWidget* parent = nullptr);

    QLineEdit* edtPayee() const { return edtPayee_; }
    ui::MoneyEdit* edtAmount() const { return edtAmount_; }
    ui::DateEdit* datDate() const { return datDate_; }
    QCheckBox* chkWrite() const { return chkWrite_; }
    int count() const { return count_; }

    void edtPayeeExit();
    void edtAmountExit();
    void datDateExit();
    // Posts the row to the list; false while a field is invalid.
    bool cmdSaveClick();

protected:
    void done(int Result) override;

private:
    void showRow();
    bool modified() const;
    void setInvalid(QWidget* Field, const QString& Message);
    int invalidCount() const;

    int tag_;
    QList<ChequeRow> own_;
    QList<ChequeRow>* rows_;
    ChequeRow pending_;
    int row_ = -1;
    int count_ = 0;
    QString mode_;
    QLineEdit* edtPayee_;
    ui::MoneyEdit* edtAmount_;
    ui::DateEdit* datDate_;
    QCheckBox* chkWrite_;
    QPushButton* cmdSave_;
    QPushButton* cmdClose_;
};
