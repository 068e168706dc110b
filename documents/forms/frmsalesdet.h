#pragma once
// TfrmSalesdet: the entry form of the nine sales and purchase document
// kinds. Its Tag (a module code of the document kinds' table) gives the kind
// and the mode. The header is the current row of the header rows it is
// handed (a new row while adding); the lines are the form's own line
// list, handed with the document's context to the line form it opens;
// nothing reaches a table before Save, which saves and posts the whole
// document in one transaction.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"
#include "documents/documentlines.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/documentform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
}

namespace ui {
class CodeEdit;
class DateEdit;
class LookupCombo;
class MoneyEdit;
class RemarksMemo;
class StatusBar;
}  // namespace ui

class TfrmSalesdet : public ui::DocumentForm {
    Q_OBJECT
public:
    // Header: the rows the form works on, standing on the document (the
    // manager's list); none takes the shared header query of the kind.
    explicit TfrmSalesdet(int Tag, db::DataSet* Header = nullptr, QWidget* parent = nullptr);
    ~TfrmSalesdet() override;

    DocKind kind() const { return kind_; }
    const DocTotals& documentTotals() const { return totals_; }
    // The header as the form holds it (the header row with the fields typed).
    DocHeader headerValues() const;
    db::DataSet& headerRows() { return *header_; }
    // The document's lines, as the grid shows them.
    db::Query& lineRows() { return lines_; }
    // What a line form of this document is handed.
    DocLineContext lineContext();
    int nextLineOrder() const { return nextLineOrder_; }

    ui::CodeEdit* edtArpcode;
    QLineEdit* edtArpname;
    QLineEdit* edtAttn;
    ui::DateEdit* datDate;
    QLineEdit* edtInvno;
    QLabel* lblAutoAssign;
    ui::LookupCombo* cboPaytype;
    QLineEdit* edtPayref;
    QLineEdit* edtPono;
    QLineEdit* edtOthrref;
    ui::LookupCombo* cboSprecno;
    QComboBox* cboShipto;
    QLabel* lblShipdesc;
    ui::CodeEdit* edtQuoteno;  // the quotation (debtors' invoices) or PO (creditors' invoices) field
    QPushButton* cmdQuote;
    QLineEdit* edtSono;
    QPushButton* cmdSo;
    QCheckBox* chkCashsale;
    QCheckBox* chkDo4supp;
    ui::MoneyEdit* edtDiscamt;
    ui::MoneyEdit* edtDiscprct;
    QLabel* lblCdisc;
    ui::RemarksMemo* grpRemarks;
    QComboBox* cboSignby;
    QPushButton* cmdCsdata;
    QPushButton* cmdGamount;
    QLabel* lblGstamt;
    QLabel* lblStatus;
    ui::StatusBar* staBar;
    ui::MoneyEdit *edtGross, *edtTax, *edtSubtotal, *edtRounding, *edtNet;

protected:
    void newDocument() override;
    void saveFailed(std::exception_ptr failure) override;
    QLabel* saveStatusLabel() const override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildLines();
    void layoutForKind();
    void openLines(int SaleRecNo);
    void startNewDocument(const DocHeader* Keep);
    void showHeader();
    void fillSignby();
    void showPartyName(const QString& Name);
    void showLineError();
    void showDocumentStatus();
    void updateCaption();
    // Writes the window's header (or H, the header it was read into) into the
    // header row while that row is being edited.
    void flushHeader();
    void flushHeader(const DocHeader& H);
    DocTotals recalc();
    DocTotals recalc(const DocHeader& H);
    bool saveDocument();
    void lineOperation(int Code, bool NeedsParty);
    void deleteLine();
    void headerTax();
    void cashDebtorDetails();
    void copyFromLink();
    void importSalesOrder();
    void copySource(const DocHeader& Source, int Kindof, int SourceRecord);
    void notInList(ui::LookupCombo* Combo, const QString& Text, bool Payment);
    void displayMoved();

    QString checkParty();
    QString checkNumber();
    QString checkDate();
    QString checkPaytype();
    QString checkSalesman();
    QString checkDiscount(ui::MoneyEdit* Edit);
    QString checkLink();
    void shipToExit();

    DocKind kind_;
    DocMode docMode_;
    bool adding_ = false;
    bool itemsToInvoice_ = false;
    bool autoAssignOnly_ = false;
    db::DataSet* header_ = nullptr;
    db::Query lines_;
    // The document as the window read it for a change.
    QVariantMap headerAsRead_;
    QVector<DocLine> linesAsRead_;
    // The line order a line opened for editing had, for a line posted
    // without one.
    int editedLineOrder_ = 0;
    int nextLineOrder_ = 1;
    int salesmanRecNo_ = 0;
    QString enteredPartyCode_;
    int partyRecNo_ = 0;
    int sourceRecord_ = 0;
    DocTotals totals_;
    bool closing_ = false;
};
