#pragma once
// TfrmGencsn: "Generate Invoices From Consignment Sales". The criteria
// (debtor codes, sale dates, the invoice date and DI batch), "YES" to
// confirm, and the job that turns each matching sale into an invoice.

#include "platform/ui/widgets/jobwindow.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;
namespace ui {
class CodeEdit;
class DateEdit;
}  // namespace ui

class TfrmGencsn : public ui::JobWindow {
    Q_OBJECT
public:
    explicit TfrmGencsn(int Tag = 0, QWidget* parent = nullptr);

    ui::CodeEdit *edtCode1, *edtCode2;
    ui::DateEdit *datDate1, *datDate2, *datInvdate;
    QComboBox* cboBatch;
    QLineEdit* edtConfirm;
    QPushButton *cmdStart, *cmdCancel;
    QPlainTextEdit* memNote;
    QGroupBox* grpCriteria;

    bool isMarked(QWidget* Field) const { return marks_.contains(Field); }
    QString markOf(QWidget* Field) const { return marks_.value(Field); }
    void start();
    int generated() const { return generated_; }

protected:
    void jobEnded(const ui::JobResult& Result) override;

private:
    void mark(QWidget* Field, const QString& Reason);
    void checkDates(QWidget* Left);
    void checkInvoiceDate();
    void updateStart();
    QHash<QWidget*, QString> marks_;
    int generated_ = 0;
};
