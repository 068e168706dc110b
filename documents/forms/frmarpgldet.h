#pragma once
// TfrmArpgldet: one invoice application typed by hand into the list of
// TfrmArpglb ("Invoice Application"). Tag 2008075 adds, 2008080 changes the
// list's current row. A new application proposes the party its opener
// hands over, "Some Invoice", the program date and the amount still to
// apply; each save lowers that amount.

#include "documents/invoiceapplications.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/linedetailform.h"

class QLineEdit;
class QPushButton;
class QLabel;
namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
}  // namespace ui

class TfrmArpgldet : public ui::LineDetailForm {
    Q_OBJECT
public:
    // Lines and Scope: the applications window's list and what it hands
    // over; opened by name, an empty list of the debtors' side.
    explicit TfrmArpgldet(int Tag, QWidget* parent = nullptr);
    TfrmArpgldet(int Tag, db::DataSet& Lines, const ApplicationScope& Scope, QWidget* parent = nullptr);

    ui::CodeEdit* edtArpcode;
    QLineEdit *edtArpname, *edtInvref;
    ui::DateEdit* datInvdate;
    ui::MoneyEdit *edtInvamt, *edtAmt;
    QLabel* lblArpcode;
    QPushButton *cmdOK, *cmdCancel;

    db::DataSet& list() const { return *lines(); }
    // The amount still to apply after the applications saved here.
    double remaining() const { return scope_.ApplyRemaining; }

protected:
    void startLine() override;
    void showLine() override;
    bool storeLine() override;
    void writeFields(db::DataSet& Line) override;
    QWidget* firstField() const override;

private:
    QString checkCode();
    void lookup();
    db::Query own_;
    ApplicationScope scope_;
    bool debtors_;
    int arprecno_ = 0;
};
