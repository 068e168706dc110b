#pragma once
// The bulk changes of the price table: TfrmChgsp (one salesman's prices to
// another), TfrmChgprice (one price for every row of a stock item),
// TfrmFastadd (a price for one item to a range of debtors) and TfrmFastdele
// (the rows of a range of debtors, items or start dates). Each run needs
// "YES" typed first, is written whole or not at all, and empties the
// confirmation afterwards so that the next run needs it typed again.

#include "masters/bulkprices.h"
#include "platform/ui/widgets/dialog.h"

#include <QHash>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace ui {
class CodeEdit;
class DateEdit;
class MoneyEdit;
class StatusBar;
}  // namespace ui

// What the four windows share: the fields' marks, the confirmation, the
// action button and the run.
class BulkPriceForm : public ui::Dialog {
    Q_OBJECT
public:
    QLineEdit* edtYes;
    QPushButton *cmdAction, *cmdCancel;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    // Runs a field's check and marks it; true when it passes.
    bool checkField(QWidget* Field);
    void markField(QWidget* Field, bool Valid, const QString& Reason = QString());
    bool isMarked(QWidget* Field) const { return marked_.contains(Field); }
    QString statusText() const;

    // The action button (when enabled): one run.
    void runAction();

protected:
    BulkPriceForm(const QString& Caption, const QString& Action, QWidget* parent);
    // The window's own fields go here, above the confirmation.
    QVBoxLayout* body() const { return body_; }
    void addCheck(QWidget* Field, std::function<QString()> Check);
    // F2 in the date field picks a date from a lookup.
    void addDateLookup(ui::DateEdit* Field, int LookupCode);
    // A stock item and its price: the code (F2 looks it up), the item's name
    // shown read-only, and the price, made in that order.
    void makeStockPriceFields(ui::CodeEdit*& Code, QLineEdit*& Name, ui::MoneyEdit*& Price);
    // Their checks, run at once and the code's again after a lookup: the code
    // must be a stock item (its name shows, or "Unknown Code"), the price
    // more than 0.00 (else PriceMessage).
    void checkStockPriceFields(ui::CodeEdit* Code, QLineEdit* Name, ui::MoneyEdit* Price,
                               const QString& PriceMessage);
    void updateAction();
    // The run's statements; the result's count and error.
    virtual BulkRunResult run() = 0;
    virtual QString resultText(const BulkRunResult& Result) const = 0;
    virtual QString busyText() const { return QStringLiteral("Changing..."); }
    virtual void afterRun() {}
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QVBoxLayout* body_;
    QHash<QWidget*, std::function<QString()>> checks_;
    QHash<QWidget*, int> dateLookups_;
    QSet<QWidget*> marked_;
};

class TfrmChgsp : public BulkPriceForm {
    Q_OBJECT
public:
    explicit TfrmChgsp(QWidget* parent = nullptr);
    QComboBox *cboFrom, *cboTo;

protected:
    BulkRunResult run() override;
    QString resultText(const BulkRunResult& Result) const override;
    void afterRun() override;

private:
    QString checkNames(QComboBox* Left);
};

class TfrmChgprice : public BulkPriceForm {
    Q_OBJECT
public:
    explicit TfrmChgprice(QWidget* parent = nullptr);
    ui::CodeEdit* edtCode;
    QLineEdit* edtName;
    ui::MoneyEdit* edtPrice;

protected:
    BulkRunResult run() override;
    QString resultText(const BulkRunResult& Result) const override;
    void afterRun() override;
};

class TfrmFastadd : public BulkPriceForm {
    Q_OBJECT
public:
    explicit TfrmFastadd(QWidget* parent = nullptr);
    ui::CodeEdit *edtArpcode1, *edtArpcode2, *edtCode;
    QLineEdit* edtName;
    ui::MoneyEdit* edtPrice;
    ui::DateEdit *datStartdate, *datEnddate;

protected:
    BulkRunResult run() override;
    QString resultText(const BulkRunResult& Result) const override;
    QString busyText() const override { return QStringLiteral("Adding..."); }
    void afterRun() override;
};

class TfrmFastdele : public BulkPriceForm {
    Q_OBJECT
public:
    explicit TfrmFastdele(QWidget* parent = nullptr);
    QRadioButton *optDebtors, *optStocks, *optDates;
    QGroupBox *grpDebtors, *grpStocks, *grpDates;
    ui::CodeEdit *edtArpcode1, *edtArpcode2, *edtCode1, *edtCode2;
    ui::DateEdit *datDate1, *datDate2;

    FastDeleteBy by() const;
    void choose(FastDeleteBy By);

protected:
    BulkRunResult run() override;
    QString resultText(const BulkRunResult& Result) const override;
    void afterRun() override;
};
