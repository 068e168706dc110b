#pragma once
// TfrmGenwcbill: generates claim invoices (Tag 2012005) or expense claim
// payments (any other Tag). TfrmWcbill: manages the claim invoices (Tag
// 2012000) or expense claim payments (any other Tag): Generate, Change,
// Display, Cancel, Delete, Assign, Lock, List and Print.

#include "assets/claimdocuments.h"
#include "platform/ui/widgets/browseform.h"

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

class TfrmGenwcbill : public QDialog {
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
    QLabel* lblStatus;
    QProgressBar* prgBar;

    bool warranty() const { return warranty_; }
    // The status texts the last run showed, in order.
    const QStringList& steps() const { return steps_; }
    QString glProblem() const { return glProblem_; }
    void checkGlcode(bool AfterLookup);
    void cmdOKClick();

private:
    void updateStart();
    bool warranty_;
    QString glProblem_;
    QStringList steps_;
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
