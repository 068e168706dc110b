#pragma once
// TfrmGenwcbill: generates claim invoices (Tag 2012005) or expense claim
// payments (any other Tag). TfrmWcbill: manages the claim invoices (Tag
// 2012000) or expense claim payments (any other Tag): Generate, Change,
// Display, Cancel, Delete, Assign, Lock, List and Print.

#include "assets/claimdocuments.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/jobwindow.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
namespace db {
class Table;
}
namespace ui {
class CodeEdit;
class DateEdit;
}

// The run goes on the job runner: the window stays responsive, disabled,
// with the run's steps in its status bar and gauge.
class TfrmGenwcbill : public ui::JobWindow {
public:
    explicit TfrmGenwcbill(int Tag, QWidget* parent = nullptr);

    QLabel* memMsg;
    QCheckBox* chkClear;
    QCheckBox* chkLimit;
    QLabel* lblEnddate;
    ui::DateEdit* datEnddate;
    QComboBox* cboTrantype;
    ui::DateEdit* datInvdate;
    ui::CodeEdit* edtGlcode;
    QLabel* edtGlname;
    QPlainTextEdit* memStatus;
    QLineEdit* edtYes;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool warranty() const { return warranty_; }
    QString glProblem() const { return glProblem_; }
    void checkGlcode(bool AfterLookup);
    void cmdOKClick();

protected:
    void jobEnded(const ui::JobResult& Result) override;

private:
    void updateStart();
    bool warranty_;
    QString glProblem_;
};

class TfrmWcbill : public ui::BrowseForm {
public:
    explicit TfrmWcbill(int Tag, QWidget* parent = nullptr);
    ~TfrmWcbill() override;

    QPushButton* cmdGenerate;
    QPushButton* cmdCantran;
    QPushButton* cmdAssign;
    QPushButton* cmdLock;
    QLabel* lblAssign;
    QProgressBar* prgAssign;

    ClaimDocKind kind() const { return kind_; }
    void generateClick();
    void changeClick(int Code, bool DisplayOnly);
    void deleteClick(int Code);
    void cancelClick();
    void assignClick();
    // The status texts the last Assign showed, in order.
    const QStringList& assignSteps() const { return assignSteps_; }
    void lockClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    // The operation's module code in the window's mode.
    int code(int InvoiceCode, int PaymentCode) const;
    ClaimDocKind kind_;
    db::Table* table_ = nullptr;
    QStringList tables() const;
    bool tablesOpen_ = false;
    QStringList assignSteps_;
    bool shown_ = false;
};
