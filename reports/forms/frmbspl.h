/*
 * Declares the statement dialog with its widgets as public pointers, each null until the dialog is
 * built, and handlers for field exits and check-box clicks. The tag passed at construction selects
 * the statement, and balanceSheet() is derived from it. Private state holds the fields marked
 * invalid, the owned report object, the default template name and a query bound to the "MyData"
 * connection.
 */
#pragma once
// TfrmBspl: the profit and loss account (Tag 4001020) and the balance sheet
// (Tag 4001025) dialog: the month ended, the layout and the output, kept per
// user and in the preferences; Print computes the statement and prints its
// work table.

#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/dialog.h"
#include "reports/bsplcompute.h"

#include <QDate>
#include <QSet>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace report {
class Report;
}  // namespace report
namespace ui {
class DateEdit;
class SpinEdit;
}  // namespace ui

class TfrmBspl : public ui::Dialog {
    Q_OBJECT
public:
    // Tag defaults to the profit and loss code; any tag other than PrintBalanceSheet makes
    // balanceSheet() return false.
    explicit TfrmBspl(int Tag = mod::PrintProfitAndLossAccount, QWidget* parent = nullptr);
    // Declared out of line because report::Report is only forward-declared here, and the
    // unique_ptr member needs the complete type where it is destroyed.
    ~TfrmBspl() override;

    bool balanceSheet() const { return tag_ == mod::PrintBalanceSheet; }
    QString templateName() const { return templateName_; }
    QDate firstFiscalDate() const { return firstFiscal_; }

    // Every widget pointer is public and starts null, so code that reads one before the dialog is
    // built sees nullptr.
    QPlainTextEdit* memMessage = nullptr;
    ui::DateEdit* datDate = nullptr;
    ui::SpinEdit* spnYtdmonths = nullptr;
    QLabel* lblYtdfromdate = nullptr;
    QCheckBox* chkSkipzero = nullptr;
    QCheckBox* chkGrouping = nullptr;
    QCheckBox* chkCurryear = nullptr;
    QCheckBox* chk12month = nullptr;
    QLabel* lbl12monthfrom = nullptr;
    QCheckBox* chkCumulate = nullptr;
    QCheckBox* chkCyly = nullptr;
    QLabel* lblMonths = nullptr;
    ui::SpinEdit* spnMonths = nullptr;
    QLabel* lblCylyfrom = nullptr;
    QLabel* lblPltitle = nullptr;
    QLineEdit* edtPltitle = nullptr;
    QCheckBox* chkCaps = nullptr;
    QGroupBox* grpOutput = nullptr;
    // Each pointer declared on this line gets its own nullptr initializer.
    QRadioButton *rdbScreen = nullptr, *rdbPrinter = nullptr, *rdbFile = nullptr;
    QLabel* lblFilename = nullptr;
    QLineEdit* edtFilename = nullptr;
    QToolButton* cmdBrowse = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr, *cmdFormat = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* gauge = nullptr;

    void datDateExit();
    void edtPltitleExit();
    void edtFilenameExit();
    void edtFilenameDialogExit(const QString& Chosen, int FilterIndex);
    void chk12monthClick();
    void chkCylyClick();
    void chkCurryearClick();
    void refreshFromLabels();
    void cmdFormatClick();
    void cmdOKClick();

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* k) override;

private:
    void mark(QWidget* field, const QString& reason);
    bool useTemplate(const QString& Name);
    BsplOptions options() const;
    void run();

    int tag_;
    bool shown_ = false, closing_ = false, browsed_ = false;
    QString written_;  // the status after an export to a file
    int hotKey_ = 0;
    // templateName() returns this value, which is "repBspl.rtm" unless changed.
    QString defaultFile_, templateName_ = QStringLiteral("repBspl.rtm");
    QDate firstFiscal_;
    QSet<QWidget*> invalid_;
    // The dialog is the report object's sole owner; it is destroyed with the dialog.
    std::unique_ptr<report::Report> report_;
    db::Query query_{QStringLiteral("MyData")};
};
