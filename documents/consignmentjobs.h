#pragma once
// The three consignment jobs. Each runs as a job of the widget kit's job
// runner: on a worker thread with its own connection, inside the runner's
// one write transaction (an exception rolls everything back and its text is
// the job's failure message). They take what they need as values and read
// the rest with statements of their own; none touches a shared query of the
// data modules.

#include <QDate>
#include <QString>

namespace ui {
class JobReport;
}

// Invoices from debtors' consignment sales: the sales not locked,
// cancelled or invoiced, dated From..To, of debtors whose code lies in
// CodeFrom..CodeTo (empty: from the first or to the last).
struct ConsignmentInvoiceCriteria {
    QString codeFrom, codeTo;
    QDate dateFrom, dateTo;
    int batchRecNo = 0;
    QString caption;  // the window's caption, for the user log
};
// How many sales the criteria select.
int CountConsignmentSalesToInvoice(const ConsignmentInvoiceCriteria& Criteria);
// One invoice per sale, in order of date and record, each dated like its
// sale; returns the count and finishes with "n invoice(s) generated". A
// sale dated where its invoice may not be (CheckGeneratedDocumentDate, and a
// stock consolidation for a sale of stock items, CheckSourceClosedPeriod)
// stops the job with the refusal and the sale's number: nothing is made.
int GenerateConsignmentInvoices(ui::JobReport& Report, const ConsignmentInvoiceCriteria& Criteria);
QString ConsignmentInvoicesMessage(int Count);
extern const char* const kConsignmentInvoiceFailure;

// Creditors' consignment sales from the company's invoices of creditors'
// consignment stock: the earlier unnumbered extraction is replaced, and
// each invoice line's quantity is allocated over the stock's open receipt
// lines in their order of entry. Scratch names the table the selected
// invoice lines are kept in. Returns the count of headers made. With no
// receipt holding an open balance, or no invoice line to take up, the
// earlier extraction is discarded all the same and the job finishes with
// "1:" and the reason (an error box).
int ExtractCreditorConsignmentSales(ui::JobReport& Report, const QDate& DocDate, const QString& Scratch);
QString ExtractedMessage(int Count);
extern const char* const kExtractionFailure;

// Numbers every unnumbered creditors' consignment sale (in record order),
// books its quantities as sold on the receipt lines and marks its invoices
// processed. Returns the count numbered. When the extraction no longer
// agrees with what Extract would make of the invoices now
// (StaleCreditorConsignmentExtractionRefusal), the job stops with that
// refusal and nothing is numbered.
int AssignCreditorConsignmentSaleNumbers(ui::JobReport& Report);
QString AssignedMessage(int Count);
extern const char* const kAssignFailure;
