/*
 * Declares the cheque-writing dialog: its widgets, the chosen bank, the rows on offer and the
 * report it prints through. The class holds only pointers to its widgets, so the widget classes
 * are forward-declared. Public getters hand those widgets out, along with a mutable reference to
 * the row list. The Exit and Click handlers are public members, so code other than the widgets'
 * signals can call them in sequence. Output goes to the screen or the printer unless a device has
 * been set with setOutputDevice.
 */
#pragma once
// TfrmPrnchq: chooses a bank account, lists the payments waiting for a
// cheque (plus manual entries), and writes the ticked ones: a test print on
// screen, or on the printer one cheque at a time.

#include "ledger/cheques.h"
#include "platform/report/report.h"
#include "platform/ui/widgets/dialog.h"

#include <memory>

// Forward declarations are enough here because the class stores only pointers to these types.
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace ui {
class DateEdit;
}

class ChequeListPipeline;

class TfrmPrnchq : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmPrnchq(QWidget* parent = nullptr);
    // Declared here and defined out of line because pipeline_ is a unique_ptr to a type that is
    // only forward-declared in this header, and its deleter needs the complete type.
    ~TfrmPrnchq() override;

    QLineEdit* edtGlcode() const { return edtGlcode_; }
    QLabel* staGlname() const { return staGlname_; }
    QLineEdit* edtNextchqno() const { return edtNextchqno_; }
    QLabel* staBankbal() const { return staBankbal_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* lblTotal() const { return lblTotal_; }
    QLabel* lbl2pay() const { return lbl2pay_; }
    QLabel* lblDiff() const { return lblDiff_; }
    QCheckBox* chkUsedate() const { return chkUsedate_; }
    ui::DateEdit* datChqdate() const { return datChqdate_; }
    QRadioButton* rbScreen() const { return rbScreen_; }
    QRadioButton* rbPrinter() const { return rbPrinter_; }
    QGroupBox* grpOutput() const { return grpOutput_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdFormat() const { return cmdFormat_; }
    // A non-const reference: edits made through it change the dialog's own rows_.
    QList<ChequeRow>& rows() { return rows_; }
    const QString& templateName() const { return templateName_; }
    bool closed() const { return closed_; }

    // Prints to this device in place of the screen or the printer (tests).
    void setOutputDevice(report::Device* Device) { device_ = Device; }

    void edtGlcodeExit();
    void edtNextchqnoExit();
    void datChqdateExit();
    void RecalcChequeTotals();
    void cmdAllClick();
    void cmdNoneClick();
    void cmdAddClick();
    void cmdChangeClick();
    void cmdDeleteClick();
    void cmdFormatClick();
    void cmdOKClick();
    // Ticks or clears "Write" of a row.
    void setWrite(int Row, bool Write);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool loadTemplate();
    ChequePrint printRows(const QList<ChequeRow>& Rows, const QString& Number, bool Printer);
    void showRows();
    void setInvalid(QWidget* Field, const QString& Message);
    int invalidCount() const;
    void updateActions();
    void setBusy(bool Busy);

    QLineEdit* edtGlcode_;
    QLabel* staGlname_;
    QLineEdit* edtNextchqno_;
    QLabel* staBankbal_;
    QTableWidget* grid_;
    QLabel* lblTotal_;
    QLabel* lbl2pay_;
    QLabel* lblDiff_;
    QPushButton* cmdAll_;
    QPushButton* cmdNone_;
    QPushButton* cmdAdd_;
    QPushButton* cmdChange_;
    QPushButton* cmdDelete_;
    QPushButton* cmdFormat_;
    QPushButton* cmdOK_;
    QPushButton* cmdClose_;
    QCheckBox* chkUsedate_;
    ui::DateEdit* datChqdate_;
    QGroupBox* grpOutput_;
    QRadioButton* rbScreen_;
    QRadioButton* rbPrinter_;
    QLabel* statusText_;
    QProgressBar* gauge_;

    ChequeBank bank_;
    QList<ChequeRow> rows_;
    bool listOpen_ = false;
    double balance_ = 0.0;
    QString templateName_;
    report::Report report_;
    std::unique_ptr<ChequeListPipeline> pipeline_;
    // Null by default; setOutputDevice stores the pointer exactly as given.
    report::Device* device_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
};
