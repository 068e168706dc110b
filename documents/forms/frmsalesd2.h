#pragma once
// TfrmSalesd2: one line of a sales or purchase document (or one item to
// invoice), added, changed or displayed. Its Tag is a line module code of
// the document kinds' table. A document's line goes into the line list its
// entry form hands it with the document's context; only an item to invoice
// (opened by Tag alone) is written to its table.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"
#include "documents/documentlines.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/linedetailform.h"

#include <QVariantMap>
#include <QVector>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
class NumberEdit;
}  // namespace ui

class TfrmSalesd2 : public ui::LineDetailForm {
    Q_OBJECT
public:
    // An item to invoice.
    explicit TfrmSalesd2(int Tag, QWidget* parent = nullptr);
    // A line of the document the context describes.
    TfrmSalesd2(int Tag, const DocLineContext& Context, QWidget* parent = nullptr);
    ~TfrmSalesd2() override;

    const DocLine& line() const { return line_; }
    // The document's values the line works with (an item to invoice: its
    // debtor, the debtor's salesman and its date, as typed).
    const DocLineContext& context() const { return ctx_; }

    ui::CodeEdit* edtCode;
    QLabel *lblName, *lblUms, *lblAvail;
    QLineEdit* edtMaindesc;
    QCheckBox* chkEditdesc;
    QLabel* lblDesctab;
    QPlainTextEdit* memAdddesc;
    ui::NumberEdit *edtQty, *edtUnitp;
    ui::MoneyEdit *edtDiscprct, *edtDiscamt, *edtGross, *edtTaxamt, *edtNet;
    QLabel* lblCdisc;
    ui::CodeEdit* edtTaxcode;
    QLabel* lblTaxdesc;
    ui::CodeEdit* edtGlcode;
    QLabel* lblGlname;
    QCheckBox* chkMancalc;
    ui::DateEdit* datExpdate;
    ui::CodeEdit* edtInvno;
    ui::DateEdit* datInvdate;
    QPushButton* cmdInv;
    QLineEdit* edtRemarks;
    QPushButton *cmdForex, *spdCheck;
    QCheckBox* chkRefresh;
    // Items to invoice: their own header.
    ui::CodeEdit* edtArpcode;
    QLabel* lblArpname;
    ui::DateEdit* datDate;
    QLineEdit* edtRef;
    QCheckBox *chkRecurring, *chkDnote, *chkConsol;

protected:
    void startLine() override;
    void showLine() override;
    bool storeLine() override;
    void writeFields(db::DataSet& Line) override;
    QWidget* firstField() const override;
    void lineStored() override;

private:
    void build();
    void applyVisibility();
    void updateCaption();
    void showAmounts();
    void readAmounts();
    void showStockItem(bool Refresh);
    void applyManualCalc();
    void lookupPrice();
    void loadFromInvoiceLine();
    // The invoice number a note's line names, chosen with F2: its date, and
    // its line of the item when the item is known.
    void takeInvoice();
    void takeInvoiceLine();
    void applyItemAccount(int StockRecNo);
    void priceCheck();
    void forex();
    void lookupInvoice();
    QString checkCode();
    // A consignment delivery: the stock record of each of its lines, in list order.
    QVector<int> deliveryItems() const;
    QString checkAmount(QWidget* Field);
    QString checkTaxCode();
    QString checkGlCode();
    bool editing() const;
    void gatherLine();
    QString checkDebtor();
    QString checkItemDate();
    bool storeItem();
    int itemRecord_ = 0;
    // The item's row as read when the window showed it for a change.
    QVariantMap itemAsRead_;

    db::DataSet& lineList() const { return *ctx_.lines; }
    // Hands the document's party to the look-ups of its invoices.
    void offerPartyToLookups() const;
    // A note's word ("arcn", "ardn", "apcn", "apdn"): which side its
    // invoices come from.
    QString noteWord() const;

    std::optional<DocKind> kind_;
    DocLineContext ctx_;
    // Opened by name, without a document: an empty list of its own.
    db::Query ownLines_;
    int ownNextLineOrder_ = 1;
    bool note_ = false;
    DocLine line_;
    QString previousCode_;
    double taxRate_ = 0;
    bool loadedFromInvoice_ = false;
    int lineNo_ = 1;
    int stkrecno_ = 0;
    bool nonstock_ = false;
};
