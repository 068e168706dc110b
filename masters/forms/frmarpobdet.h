#pragma once
// TfrmArpobdet: one debtor's or creditor's opening invoice of the opening
// list, added, changed or displayed. Tags 1009020, 1009025 and 1009030 add,
// change and display a debtor's row; 2001120, 2001125 and 2001130 a
// creditor's.

#include "platform/ui/widgets/linedetailform.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class RecordNavigator;
}

namespace db {
class Query;
}
namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
}  // namespace ui

class TfrmArpobdet : public ui::LineDetailForm {
    Q_OBJECT
public:
    explicit TfrmArpobdet(int Tag, QWidget* parent = nullptr);

    ui::CodeEdit* edtArpcode;
    QLineEdit *edtArpname, *edtInvref, *edtCkoref, *edtRef;
    ui::DateEdit* datTrandate;
    ui::MoneyEdit *edtDebit, *edtTaxdebit;
    QLabel *lblDebit, *lblTaxdebit, *lblCredit;
    QPushButton *cmdOK, *cmdCancel;
    ui::RecordNavigator* dbNav;  // shown while displaying

    bool debtors() const { return debtors_; }
    int arprecno() const { return arprecno_; }

    // Closing asks nothing: an unsaved row is simply dropped.
    void reject() override;

protected:
    void startLine() override;
    // Shows the list's current row, the one a change writes back.
    void showLine() override;
    void writeFields(db::DataSet& Line) override;
    QWidget* firstField() const override;
    void lineStored() override;

private:
    db::Query& list() const;
    QString ledger() const;
    QString checkCode();
    void lookup();

    bool debtors_;
    int arprecno_ = 0;
    // The party and date the next added row starts with.
    int nextRecno_ = 0;
    QString nextCode_, nextName_;
    QDate nextDate_;
};
