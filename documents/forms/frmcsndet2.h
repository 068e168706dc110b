#pragma once
// TfrmCsndet2: one line of the consignment document open in TfrmCsndet
// ("... Consignment Sale/Receipt/Return Details"), added, changed or
// displayed by its Tag. A line names a stock item, the delivery or receipt
// it comes from (by its number) and a quantity; a debtors' sale line also
// carries the delivery line's price, tax and GL code with its amounts.

#include "documents/consignments.h"
#include "platform/ui/widgets/linedetailform.h"

class QLabel;
class QPushButton;
namespace ui {
class CodeEdit;
class NumberEdit;
class RecordNavigator;
}  // namespace ui
class TfrmCsndet;

class TfrmCsndet2 : public ui::LineDetailForm {
    Q_OBJECT
public:
    // Document: the consignment document whose line this is (its form
    // hands itself over); opened by name, none.
    explicit TfrmCsndet2(int Tag, QWidget* parent = nullptr);
    TfrmCsndet2(int Tag, TfrmCsndet* Document, QWidget* parent = nullptr);

    ui::CodeEdit *edtCode, *edtCsnno;
    QLabel *lblDesc, *lblUms, *lblUnitp, *lblGross, *lblTaxcode, *lblTax, *lblNet, *lblGlcode, *lblGlname, *lblInvno;
    ui::NumberEdit* edtQty;
    QPushButton *cmdOK, *cmdCancel;
    ui::RecordNavigator* dbNav;

    const CsnLine& line() const { return line_; }

protected:
    void startLine() override;
    void showLine() override;
    bool storeLine() override;
    QWidget* firstField() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString checkStock();
    QString checkCsnNo();
    QString checkQty();
    // The duplicate test of the line (WithCsn: by stock and consignment).
    QString duplicateOf(bool WithCsn) const;
    void showAmounts();
    bool hasCsnNo() const { return kind_ != CsnKind::CreditorReceipt; }
    TfrmCsndet* doc_;
    CsnKind kind_;
    CsnLine line_;
};
