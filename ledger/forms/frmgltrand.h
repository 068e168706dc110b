#pragma once
// TfrmGltrand: enters, changes or displays one GL transaction of the
// manager's list (its own paged list, or qryGltran positioned by the other
// callers): the header, the
// lines (each in the line form TfrmGltrand2) with their totals, the invoice
// applications of control-account lines (TfrmArpglb) and the save.

#include "ledger/gltranline.h"
#include "platform/ui/widgets/documentform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;

namespace db {
class DataSet;
}
namespace ui {
class StatusBar;
class CodeEdit;
class DateEdit;
}  // namespace ui

class TfrmGltrand : public ui::DocumentForm {
    Q_OBJECT
public:
    explicit TfrmGltrand(int Tag, QWidget* parent = nullptr);
    ~TfrmGltrand() override;

    ui::DateEdit* datTrandate;
    QComboBox* cboTrantype;
    ui::CodeEdit* edtTranno;
    QLineEdit* edtAddref;
    QLineEdit* edtDesc;
    QLineEdit* edtPayee;
    QComboBox* cboEntrytype;
    ui::CodeEdit* edtGlcode;
    QLineEdit* edtGlname;
    QLabel* staDiff;
    QLabel* staDuptaxrecno;
    QLabel* lblStatus;
    ui::StatusBar* staBar;
    QProgressBar* prgBar;
    QLabel* lblAutoassign;
    QPushButton* cmdApply;

    // The transaction as the form holds it.
    QList<GLTranLine>& transactionLines() { return lines_; }
    QList<GLApplication>& debtorApps() { return debtorApps_; }
    QList<GLApplication>& creditorApps() { return creditorApps_; }
    const GLTranHeader& header() const { return header_; }

    void RecalcTransactionTotals();
    void AppendNewTransaction();
    // " Status: " and the flags of the transaction shown (locked,
    // cancelled, printed); hidden when it has none.
    void ShowTransactionStatus();
    void cmdApplyClick();
    // Fills the grid from the lines (after a line form closed).
    void showLines();
    // Apply is open only on a line of a debtors' or creditors' control
    // account.
    void updateApply();

    // Closing names its step in the status bar while the form lets go of
    // its lists.
    void done(int Result) override;

protected:
    void newDocument() override;
    void saveFailed(std::exception_ptr failure) override;
    QLabel* saveStatusLabel() const override;

private:
    db::DataSet& headerList() const;
    void loadTransaction(int Record);
    bool cmdOKClick();
    QString checkDate();
    QString checkNumber();
    void cboEntrytypeChange();
    QString edtGlcodeExit();
    void openLineForm(int ModuleCode);
    void deleteLine();

    int tag_;
    ui::FormMode mode_;
    GLTranHeader header_;
    // The transaction as read for a change: its header row and its lines.
    QVariantMap headerAsRead_;
    QString linesAsRead_;
    GLTranBody bodyAsRead_;
    QList<GLTranLine> lines_;
    QList<GLApplication> debtorApps_;
    QList<GLApplication> creditorApps_;
    GLTranLinesInEdit editing_;
    QStandardItemModel* model_ = nullptr;
    GLTranHeader remembered_;
    bool taxConflict_ = false;
    bool openedPrefer_ = false;
    bool expense_ = false;
    bool trannoAssigned_ = false;
    double difference_ = 0.0;
};
