#pragma once
// The small dialogs of the document entry: the cash customer's details, the
// list of open sales orders, the price check, the foreign-currency amounts
// of a line and the document's own tax code and GST amount.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/dialog.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class Query;
}

namespace ui {
class CodeEdit;
class Grid;
class MoneyEdit;
class NumberEdit;
}  // namespace ui

// TfrmCashdr: name, address and contact of a cash customer, typed into the
// debtors' invoice header row; Cancel puts back what was there.
class TfrmCashdr : public ui::DetailForm {
    Q_OBJECT
public:
    // Header: the invoice's header row (the entry form's); the Tag alone
    // takes the shared header query of debtors' invoices.
    explicit TfrmCashdr(int Tag = 0, QWidget* parent = nullptr);
    // Header: the entry form's header of a document of Kind.
    TfrmCashdr(db::DataSet& Header, DocKind Kind, QWidget* parent = nullptr);
    QLineEdit *edtCsarpname, *edtCsarpadd1, *edtCsarpadd2, *edtCsarpadd3, *edtCsarpcp, *edtCsarphp;

public slots:
    void reject() override;

private:
    db::DataSet* header_;
    QStringList kept_;
};

// TfrmSohlp: the open sales orders by date. Tag 0 offers "&Select", which
// leaves the chosen order's record in HelpSelection; from the ribbon (Tag
// 1000995) the list is only shown.
class TfrmSohlp : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmSohlp(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmSohlp() override;
    ui::Grid* grid;
    QPushButton *cmdSelect, *cmdClose;

private:
    void select();
};

// TfrmPricechk: the ten latest lines of a stock item (quotation or
// purchase-order lines while those are entered); what the user took is
// choice() once it has closed.
class TfrmPricechk : public ui::Dialog {
    Q_OBJECT
public:
    // What the user took: nothing, the unit price, or every amount.
    struct Choice {
        bool unitPrice = false;
        bool all = false;
        double qty = 0, unitp = 0, discprct = 0, discamt = 0;
    };
    // The earlier lines of the stock code: of quotations (Source "QT"),
    // purchase orders ("PO") or debtors' invoices (anything else).
    TfrmPricechk(const QString& Code, const QString& Source, QWidget* parent = nullptr);
    // By name (the window list), with nothing handed: the code and source
    // of Settings slots 6 and 36.
    explicit TfrmPricechk(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmPricechk() override;
    ui::Grid* grid;
    QPushButton *cmdOK, *cmdAll, *cmdClose;

    const Choice& choice() const { return choice_; }
    // The lines shown.
    db::Query& rows() { return *rows_; }

private:
    void choose(bool All);
    std::unique_ptr<db::Query> rows_;
    Choice choice_;
};

// TfrmForex: the line's amounts in a foreign currency, with the country,
// the currency and the declaration form's number.
class TfrmForex : public ui::DetailForm {
    Q_OBJECT
public:
    // Line: the line the amounts are typed into, in place; the Tag alone
    // works on a blank line of its own.
    explicit TfrmForex(int Tag, QWidget* parent = nullptr);
    TfrmForex(int Tag, DocLine& Line, QWidget* parent = nullptr);
    ui::CodeEdit *edtCntrycode, *edtCurcode;
    QLabel *lblCntryname, *lblCurname, *lblNote;
    ui::NumberEdit *edtFxamtexgst, *edtFxamtgst;
    QLineEdit* edtImpdeclform;
    QPushButton* cmdClose;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString checkCountry();
    QString checkCurrency();
    QString checkAmount(ui::NumberEdit* Edit);
    bool closingChecks();
    DocLine ownLine_;
    DocLine* line_;
    bool closing_ = false;
};

// TfrmGstamt: one tax code and GST amount for the whole document (the header
// row's `taxrecno` and `htaxamt`): worked out from the amount after the
// header discount (Taxable, which the entry form hands over) for the debtor
// kinds, typed for the creditor kinds.
class TfrmGstamt : public ui::DetailForm {
    Q_OBJECT
public:
    // Header: the document's header row (the entry form's); the Tag alone
    // takes the shared header query of the Tag's kind and nothing taxable.
    explicit TfrmGstamt(int Tag, QWidget* parent = nullptr);
    TfrmGstamt(int Tag, db::DataSet& Header, double Taxable, QWidget* parent = nullptr);
    ui::CodeEdit* edtTaxcode;
    QLabel* lblTaxdesc;
    ui::MoneyEdit* edtTaxamt;

public slots:
    void reject() override;

private:
    QString checkTaxCode();
    QString checkAmount();
    DocKind kind_ = DocKind::SalesInvoice;
    db::DataSet* header_;
    double taxable_ = 0;
    double kept_ = 0;
    bool saved_ = false;
};
