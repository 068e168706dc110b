/*
 * Holds the criteria dialog's configuration for each report tag. makeRows fills one Row per tag
 * through family helpers: document prints, document lists, other lists and sales analyses. table()
 * keeps these rows, built once on first use, in a map by tag. ReportConfigFor copies a row and
 * adjusts captions, switches and SQL replacements to a ReportContext read from the settings and
 * the GL format query. The remaining functions look up report keys and queries, apply replacements
 * to SQL text, and swap template, file, printer and query when a criteria switch changes.
 */
#include "reports/reportconfig.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"

#include <algorithm>
#include <map>

namespace {

// How ReportConfigFor suffixes the caption. Batch adds the batch ID when batches are on. Caller
// adds the consignment-sales note when the mode word is CSNS, and otherwise acts as Batch.
enum class Suffix { None, Batch, Caller };

// One row of the table: the configuration as the Tag sets it, and the
// caption suffix that the settings decide.
struct Row {
    ReportConfig config;
    Suffix suffix = Suffix::None;
    // Set only by documentPrint. IsDocumentPrintTag answers from it, and ReportConfigFor gives
    // these rows their tax-format switch from it.
    bool documentPrint = false;
    bool gstSwitch = false;  // the tax-format switch in the summary's place; group hidden without GST
};

// Range group title of the document lists. The other lists use kRange, and document prints add
// kCancelled to kRange.
const QString kRanges = QStringLiteral("Selection Ranges");
const QString kRange = QStringLiteral("Selection Range");
const QString kSummary = QStringLiteral("Summar&y Report");
// Printer caption of the asset list and the price table, and the asset list's summary printer
// caption.
const QString kWide = QStringLiteral("P&rinter (Wide paper required)");
const QString kCancelled = QStringLiteral(" (Cancelled Transactions Will Be Skipped)");

// A switch shown with a caption and first state.
ReportSwitch sw(const QString& caption, bool checked)
{
    // The switch is always shown; only the caption and the first state vary.
    return ReportSwitch{true, caption, checked};
}

// The creditors' debit note statement: the invoice query's columns over
// apdn and apdn2.
const QString kApdnSql = QStringLiteral(
    "select a.invno, a.payref, a.othrref, a.date, a.pono, False as do4supp, cast('' as char(50)) as attn,\n"
    " d.arpcode, d.arpname, d.arpadd1, d.arpadd2, d.arpadd3, d.arptel1, d.arpfax,\n"
    " d.arpterms, d.arphp, d.arpgstno, '1' as detorder, b.record as detrecord, \n"
    " d.arpcp, e.name as paytypename, f.name as spname, g.shipadd1,\n"
    " g.shipadd2, g.shipadd3, g.shipcp, g.shipcode, g.shipdesc, g.shiptel,\n"
    " a.grossamt, if(a.cdiscamt>0.00,a.cdiscamt,a.discamt) as hdiscamt, \n"
    " a.taxamt as htaxamt,\n"
    " a.discprct as hdiscprct, a.netamt, a.remarks, a.invprinted, a.doprinted, a.locked,\n"
    " b.adddesc, c.code, c.name, c.ums, b.qty, b.unitp, b.taxamt as btaxamt,\n"
    " b.cdiscamt as bdiscamt, b.discprct as bdiscprct, b.total, a.cancelled,\n"
    " b.grossamt as bgrossamt, b.maindesc, c.nonstock, c.barcode,\n"
    " b.grossamt-b.cdiscamt as bgrossamtdisc, h.rate as taxrate, h.type as taxtype,\n"
    " b.invno as dinvno, b.invdate as dinvdate, b.remarks as dremarks,\n"
    " cast('' as varchar(300)) as amtinwords, i.sigfile\n"
    " from \n"
    " apdn a left join apdn2 b on (a.record=b.salerecno) \n"
    " left join stokdat c on (b.stkrecno=c.record)\n"
    " left join apdata d on (a.arprecno=d.record)\n"
    " left join paytype e on (a.payrecno=e.record)\n"
    " left join sp f on (a.sprecno=f.record)\n"
    " left join arship g on (a.shiprecno=g.record)\n"
    " left join taxcode h on (b.taxrecno=h.record)\n"
    " left join mnpsmain i on (a.siguserrecno=i.record)\n"
    " where a.invno between :cInvno1 and :cInvno2 and not a.cancelled ");

// The creditors' consignment status: the receipts as delivered lines.
const QString kCsncstatSql = QStringLiteral(
    "select c.arpcode, c.arpname, a.date, a.tranno as invno, a.tranno as docno, d.code,\n"
    " b.maindesc, b.qty as qtydlv, cast(0.00 as decimal(12,2)) as qtysold,\n"
    " cast(0.00 as decimal(12,2)) as qtyretn, 'A' as sortorder\n"
    " from csncrct a left join csncrct2 b on (a.record=b.salerecno)\n"
    " left join apdata c on (a.arprecno=c.record)\n"
    " left join stokdat d on (b.stkrecno=d.record)\n"
    " where not a.cancelled and c.arpcode between :cArpcode1 and :cArpcode2\n"
    " and d.code between :cCode1 and :cCode2");

// ---- the families

Row documentPrint(int tag, const QString& caption, Suffix suffix, const QString& numbers, const QString& templ,
                  const QString& file, const QString& lookupQuery, int lookup,
                  QVector<SqlReplacement> replacements, bool gstSwitch)
{
    // Every document print starts with the settings below: two passes and the
    // invoice/delivery-order title. It prints qrySales through pDbOPR unless a row overrides them,
    // and its range title carries the cancelled-transactions note.
    Row r;
    r.documentPrint = true;
    r.suffix = suffix;
    r.gstSwitch = gstSwitch;
    ReportConfig& c = r.config;
    c.tag = tag;
    c.caption = caption;
    c.rangeTitle = kRange + kCancelled;
    c.invoiceCaption = numbers;
    // The typed case is kept in the document-number range.
    c.keepCase = true;
    c.dateShown = false;
    c.dateCaption = QStringLiteral("Invoice Dates");
    c.passes = 2;
    c.branch.kind = BranchKind::DocumentPrint;
    c.documentTitle = QStringLiteral("INVOICE/DELIVERY ORDER");
    c.pipeline = QStringLiteral("pDbOPR");
    c.reportQuery = QStringLiteral("qrySales");
    // documentPrint adds, for every tag but the invoice, the removal of ", a.roundamt" from the
    // report text. It is appended after the caller's replacements. Replacements is taken by value,
    // so the caller's list is untouched.
    if (tag != mod::PrintInvoiceDeliveryOrder) replacements.append({QStringLiteral(", a.roundamt"), QString()});
    c.replacements = replacements;
    c.lookupQuery = lookupQuery;
    c.templateName = templ;
    c.defaultFileName = file;
    c.rangeLookup = lookup;
    return r;
}

// Document lists show the order switches and the date range under the plural range title.
// Everything else is left to the caller, mostly through listed().
Row documentList(int tag, const QString& caption, Suffix suffix, const QString& numbers, const QString& byinv,
                 const QString& dates, const QString& templ, const QString& file, int lookup)
{
    Row r;
    r.suffix = suffix;
    ReportConfig& c = r.config;
    c.tag = tag;
    c.caption = caption;
    c.rangeTitle = kRanges;
    c.invoiceCaption = numbers;
    c.orderSwitchesShown = true;
    c.byinvCaption = byinv;
    c.dateShown = true;
    c.dateCaption = dates;
    c.templateName = templ;
    c.defaultFileName = file;
    c.rangeLookup = lookup;
    return r;
}

// A document list over Header, Lines and Party ("" for the configured
// statement); the batch heads it unless it is a quotation or order list.
DocumentListing listing(const char* header, const char* lines, const char* party, bool attn, bool signer,
                        bool lineOrder, bool batchHeading = true)
{
    // Fields not named here keep the DocumentListing defaults; listed() supplies the title.
    return DocumentListing{.header = header,
                           .lines = lines,
                           .party = party,
                           .attn = attn,
                           .signer = signer,
                           .batchHeading = batchHeading,
                           .lineOrder = lineOrder};
}

// Makes C the document list L under Title.
void listed(ReportConfig& c, DocumentListing l, ListTitle title)
{
    // Both are moved in, so the listing and title passed are consumed.
    l.title = std::move(title);
    c.listing = std::move(l);
    c.branch.kind = BranchKind::DocumentList;
}

// A report of Kind with its title (or title's head), condition and
// message for no data.
ReportBranch branch(BranchKind kind, const QString& title = QString(), const QString& where = QString(),
                    const QString& noData = QString())
{
    return ReportBranch{kind, title, where, noData};
}

// A list with the order switches hidden; an empty range caption hides the
// range, an empty date caption the dates.
Row otherList(int tag, const QString& caption, const QString& range, const QString& dates, const QString& templ,
              const QString& file, const QString& query, const QString& pipeline, int lookup)
{
    // The number range shows only for a non-empty Range, and the dates only for non-empty Dates.
    // The range group hides only when both are hidden, and a hidden range keeps the default
    // invoice caption. Some callers hide the group afterwards regardless.
    Row r;
    ReportConfig& c = r.config;
    c.tag = tag;
    c.caption = caption;
    c.rangeTitle = kRange;
    c.invoiceShown = !range.isEmpty();
    c.invoiceCaption = range.isEmpty() ? QStringLiteral("Invoice Numbers (Press F2 To Select)") : range;
    c.dateShown = !dates.isEmpty();
    c.dateCaption = dates.isEmpty() ? QStringLiteral("Invoice Dates") : dates;
    c.rangeShown = c.invoiceShown || c.dateShown;
    c.templateName = templ;
    c.defaultFileName = file;
    c.reportQuery = query;
    c.pipeline = pipeline;
    c.rangeLookup = lookup;
    return r;
}

// A sales analysis; its summary switch swaps to the detailed report and
// DetailFile (none when DetailFile is empty).
Row analysis(int tag, const QString& caption, const AnalysisColumns& columns, const QString& range, const QString& file,
             const QString& detailFile, int lookup, const QString& third = QStringLiteral("Code"))
{
    // Every analysis starts as a dated list on repSaarp.rtm through qrySanaly, with three
    // switches. The summary switch starts checked, ascending amount sits in the tax-format slot
    // checked, and the order by Third is unchecked.
    Row r = otherList(tag, caption, range, QStringLiteral("Invoice Dates"), QStringLiteral("repSaarp.rtm"), file,
                      QStringLiteral("qrySanaly"), QStringLiteral("pDbSanaly"), lookup);
    r.config.criteriaShown = true;
    r.config.summary = sw(kSummary, true);
    r.config.taxformat = sw(QStringLiteral("Order By Asc. A&mount"), true);
    r.config.simple = sw(QStringLiteral("Order &By ") + third, false);
    r.config.analysis = columns;
    // The branch is SalesAnalysis unless a row replaces it, as the credit-card analysis does.
    r.config.branch.kind = BranchKind::SalesAnalysis;
    // Without a DetailFile no swap is set, so ApplyCriteriaSwitch leaves that row's template and
    // file alone.
    if (!detailFile.isEmpty()) {
        SummarySwap& s = r.config.summarySwap;
        s.analysis = true;
        s.summaryTemplate = QStringLiteral("repsaarp.rtm");
        s.summaryFile = file;
        s.detailTemplate = QStringLiteral("repsanly.rtm");
        s.detailFile = detailFile;
    }
    return r;
}

// The document lists that print in summary from the summary query or in
// detail, line by line, from the detail query.
SummarySwap listSwap(const QString& detailTemplate, const QString& detailFile)
{
    // Summary prints through qrySumsales and pDbsumsales, detail through qryDetsales and
    // pDbdetsales. ApplyCriteriaSwitch changes the report query only for swaps that name one, as
    // these do.
    SummarySwap s;
    s.summaryTemplate = QStringLiteral("repSums.rtm");
    s.summaryFile = QStringLiteral("SUMMSALE.PDF");
    s.summaryQuery = QStringLiteral("qrySumsales");
    s.summaryPipeline = QStringLiteral("pDbsumsales");
    s.detailTemplate = detailTemplate;
    s.detailFile = detailFile;
    s.detailQuery = QStringLiteral("qryDetsales");
    s.detailPipeline = QStringLiteral("pDbdetsales");
    return s;
}
// Shared by the invoice, creditors' invoice, quotation and purchase-order lists, and by the note
// lists, which then change their detail template and file.
const SummarySwap kInvoiceListSwap = listSwap(QStringLiteral("repIvlst.rtm"), QStringLiteral("INVLIST.PDF"));

// Appended to each creditors' consignment list after its table swaps: the invoice number becomes a
// blank column and the party table becomes apdata.
const QVector<SqlReplacement> kCreditorCsn = {
    {QStringLiteral("a.invno, "), QStringLiteral("cast('' as char(20)) as invno, ")},
    {QStringLiteral(" ardata "), QStringLiteral(" apdata ")},
};

// Rows come out in the order they are added; table() keeps the first row of any tag added twice.
std::vector<Row> makeRows()
{
    std::vector<Row> rows;
    // The returned reference points into the vector and is valid only until the next push_back,
    // which may reallocate. Every block below finishes with c before its next add.
    auto add = [&rows](Row r) -> ReportConfig& {
        rows.push_back(std::move(r));
        return rows.back().config;
    };
    // The trailing spaces make "sales " miss "salesdet ", so each pair of replacements swaps the
    // header and the lines tables separately.
    const QString S = QStringLiteral("sales ");
    const QString SD = QStringLiteral("salesdet ");

    // ---- document prints
    {
        // The only document print with criteriaShown set here. Its summary slot is the
        // delivery-order switch, unchecked, and ReportConfigFor adds its tax-format switch.
        ReportConfig& c =
            add(documentPrint(mod::PrintInvoiceDeliveryOrder, QStringLiteral("Print Invoices"), Suffix::Caller,
                              QStringLiteral("Invoice Numbers (Press F2 To Select)"), QStringLiteral("repInv.rtm"),
                              QStringLiteral("INVOICE.PDF"), QStringLiteral("qrySales"), 9800115, {}, false));
        c.reportKey = QStringLiteral("printinv");
        c.printedTable = QStringLiteral("sales");
        c.amountInWords = true;
        c.deliveryColumn = true;
        c.criteriaShown = true;
        c.summary = sw(QStringLiteral("Deliver&y Order"), false);
    }
    {
        // The sales tables become quote and quote2, with the roundamt removal after them, and the
        // GST switch takes the summary's place.
        ReportConfig& c =
            add(documentPrint(mod::PrintQuotations, QStringLiteral("Print Quotation"), Suffix::None,
                              QStringLiteral("Quotation Numbers (Press F2 To Select)"), QStringLiteral("repInv.rtm"),
                              QStringLiteral("QUOTE.PDF"), QStringLiteral("qryQuote"), 9000280,
                              {{S, QStringLiteral("quote ")}, {SD, QStringLiteral("quote2 ")}}, true));
        c.reportKey = QStringLiteral("printquote");
        c.amountInWords = true;
        c.printedTable = QStringLiteral("quote");
        c.documentTitle = QStringLiteral("QUOTATION");
    }
    {
        // Purchase orders also read the party from apdata instead of ardata.
        ReportConfig& c = add(documentPrint(mod::PrintPurchaseOrders, QStringLiteral("Print Purchase Order"),
                                            Suffix::None, QStringLiteral("Purchase Order Numbers (Press F2 To Select)"),
                                            QStringLiteral("repInv.rtm"), QStringLiteral("PORDER.PDF"),
                                            QStringLiteral("qryPorder"), 9000285,
                                            {{S, QStringLiteral("porder ")},
                                             {SD, QStringLiteral("porder2 ")},
                                             {QStringLiteral("ardata "), QStringLiteral("apdata ")}},
                                            true));
        c.reportKey = QStringLiteral("printporder");
        c.amountInWords = true;
        c.printedTable = QStringLiteral("porder");
        c.documentTitle = QStringLiteral("PURCHASE ORDER");
    }
    {
        // Debtors' credit and debit notes share reparcn.rtm, each swapping the sales tables for
        // its own.
        ReportConfig& c =
            add(documentPrint(mod::PrintDebtorsCreditNotes, QStringLiteral("Print Credit Note"), Suffix::Caller,
                              QStringLiteral("C/Note Numbers (Press F2 To Select)"), QStringLiteral("reparcn.rtm"),
                              QStringLiteral("CN.PDF"), QStringLiteral("qryArcn"), 9000150,
                              {{S, QStringLiteral("arcn ")}, {SD, QStringLiteral("arcn2 ")}}, true));
        c.reportKey = QStringLiteral("printarcn");
        c.amountInWords = true;
        c.printedTable = QStringLiteral("arcn");
    }
    {
        ReportConfig& c =
            add(documentPrint(mod::PrintDebtorsDebitNotes, QStringLiteral("Print Debtors' Debit Note"), Suffix::Caller,
                              QStringLiteral("D/Note Numbers (Press F2 To Select)"), QStringLiteral("reparcn.rtm"),
                              QStringLiteral("DN.PDF"), QStringLiteral("qryArdn"), 9000265,
                              {{S, QStringLiteral("ardn ")}, {SD, QStringLiteral("ardn2 ")}}, true));
        c.reportKey = QStringLiteral("printardn");
        c.amountInWords = true;
        c.printedTable = QStringLiteral("ardn");
    }
    {
        // The creditors' debit note also prints on reparcn.rtm, from a statement of its own.
        ReportConfig& c = add(
            documentPrint(mod::PrintCreditorsDebitNotes, QStringLiteral("Print Creditors' Debit Note"), Suffix::Caller,
                          QStringLiteral("D/Note Numbers (Press F2 To Select)"), QStringLiteral("reparcn.rtm"),
                          QStringLiteral("CDN.PDF"), QStringLiteral("qryApdn"), 9000180, {}, true));
        c.reportKey = QStringLiteral("printapdn");
        c.amountInWords = true;
        c.printedTable = QStringLiteral("apdn");
        // Prints from kApdnSql instead of the configured query text.
        c.fixedSql = kApdnSql;
        c.replacements.clear();  // the statement of its own has no roundamt
    }
    {
        // Consignment notes keep the roundamt removal and show the delivery column.
        ReportConfig& c =
            add(documentPrint(mod::PrintDebtorsConsignments, QStringLiteral("Print Consignment Note"), Suffix::None,
                              QStringLiteral("Consignment Numbers (Press F2 To Select)"), QStringLiteral("repcsn.rtm"),
                              QStringLiteral("CSN.PDF"), QStringLiteral("qryConsign"), 9000385,
                              {{S, QStringLiteral("consign ")}, {SD, QStringLiteral("consign2 ")}}, false));
        c.reportKey = QStringLiteral("printconsign");
        c.deliveryColumn = true;
        c.printedTable = QStringLiteral("consign");
        c.documentTitle = QStringLiteral("CONSIGNMENT NOTE");
    }
    {
        // Both consignment statements read qryCsncsr through pDbCsncsr and number by tranno. Sales
        // clears every replacement, so the query's own text prints.
        ReportConfig& c = add(
            documentPrint(mod::PrintCreditorsConsignmentSales, QStringLiteral("Print Statement Of Sales"), Suffix::None,
                          QStringLiteral("CSN Sale Numbers (Press F2 To Select)"), QStringLiteral("repcsncs.rtm"),
                          QStringLiteral("CSNCSALE.PDF"), QStringLiteral("qryCsncsal"), 9000415, {}, false));
        c.reportKey = QStringLiteral("printcsncsale");
        c.deliveryColumn = true;
        c.printedTable = QStringLiteral("csncsal");
        c.numberField = QStringLiteral("tranno");
        c.documentTitle = QStringLiteral("STATEMENT OF SALES");
        c.reportQuery = QStringLiteral("qryCsncsr");
        c.pipeline = QStringLiteral("pDbCsncsr");
        c.replacements.clear();
    }
    {
        ReportConfig& c = add(documentPrint(
            mod::PrintCreditorsConsignmentReturnsStatement, QStringLiteral("Print Statement Of Returns"), Suffix::None,
            QStringLiteral("CSN Return Numbers (Press F2 To Select)"), QStringLiteral("repcsncs.rtm"),
            QStringLiteral("CSNCRETN.PDF"), QStringLiteral("qryCsncret"), 9000405, {}, false));
        c.reportKey = QStringLiteral("printcsncretn");
        c.deliveryColumn = true;
        c.printedTable = QStringLiteral("csncret");
        c.numberField = QStringLiteral("tranno");
        c.documentTitle = QStringLiteral("STATEMENT OF RETURNS");
        c.reportQuery = QStringLiteral("qryCsncsr");
        c.pipeline = QStringLiteral("pDbCsncsr");
        // Returns reuse the sales text with the return tables and a blank invoice number.
        // Assigning the list drops the roundamt removal documentPrint added.
        c.replacements = {{QStringLiteral("csncsal "), QStringLiteral("csncret ")},
                          {QStringLiteral("csncsal2 "), QStringLiteral("csncret2 ")},
                          {QStringLiteral(" b.invno, "), QStringLiteral(" '' as invno, ")}};
    }

    // ---- document lists
    const QString inv = QStringLiteral("Invoice Numbers (Press F2 To Select)");
    const QString byInv = QStringLiteral("&Order By Invoice N&umber");
    const QString invDates = QStringLiteral("Invoice Dates");
    // Returns the same config so it can wrap an add() call and pass straight on to listed().
    auto summaryList = [](ReportConfig& c) -> ReportConfig& {
        c.keepCase = true;
        c.summarySwap = kInvoiceListSwap;
        c.criteriaShown = true;
        c.summary = sw(kSummary, true);
        return c;
    };
    // Empty table names leave the configured statement in use. The lines set the order, and the
    // batch heads the list.
    listed(summaryList(add(documentList(mod::PrintSummarySalesList, QStringLiteral("Print Sales Invoice List"),
                                        Suffix::Batch, inv, byInv, invDates, QStringLiteral("repSums.rtm"),
                                        QStringLiteral("SUMMSALE.PDF"), 9800115))),
           listing("", "", "", false, false, true),
           {.name = QStringLiteral(" Invoice List For "),
            .detailWord = true,
            .numbers = QStringLiteral("Invoice Numbers "),
            .byNumber = QStringLiteral("Invoices")});
    {
        // Creditors' invoices take the same summary swap but list apinv and apinv2, with apdata as
        // the party.
        ReportConfig& c = summaryList(add(documentList(
            mod::ListCreditorsInvoices, QStringLiteral("Print Creditors' Invoice List"), Suffix::Batch, inv, byInv,
            invDates, QStringLiteral("repSums.rtm"), QStringLiteral("SUMMSALE.PDF"), 9000170)));
        c.reportKey = QStringLiteral("listapinv");
        listed(c, listing("apinv", "apinv2", "apdata", false, false, true),
               {.name = QStringLiteral(" Creditors' Invoice List For "),
                .detailWord = true,
                .numbers = QStringLiteral("Invoice Numbers "),
                .byNumber = QStringLiteral("Invoices")});
    }
    // One record per note list; the loop below turns each into a row.
    struct NoteList {
        int tag;
        const char* party;
        const char* kind;
        const char* file;
        int lookup;
        const char* applications;
        const char* key;
        const char* detailFile;
        DocumentListing listing;
    };
    // The debtors' lists show the attention and signer, the creditors' credit notes neither, and
    // the creditors' debit notes only the signer.
    for (const NoteList& n :
         {NoteList{mod::PrintDebtorsCreditNoteList, "Debtors' ", "Credit", "SUMMARCN.PDF", 9000150, "arcninv",
                   "listarcn", "ARCNLIST.PDF", listing("arcn", "arcn2", "ardata", true, true, true)},
          NoteList{mod::PrintDebtorsDebitNoteList, "Debtors' ", "Debit", "SUMMARDN.PDF", 9000265, "ardninv", "listardn",
                   "ARDNLIST.PDF", listing("ardn", "ardn2", "ardata", true, true, true)},
          NoteList{mod::PrintCreditorsCreditNoteList, "Creditors' ", "Credit", "SUMMAPCN.PDF", 9000270, "apcninv",
                   "listapcn", "APCNLIST.PDF", listing("apcn", "apcn2", "apdata", false, false, true)},
          NoteList{mod::PrintCreditorsDebitNoteList, "Creditors' ", "Debit", "SUMMAPDN.PDF", 9000180, "apdninv",
                   "listapdn", "APDNLIST.PDF", listing("apdn", "apdn2", "apdata", false, true, true)}}) {
        const QString kind = QString::fromLatin1(n.kind);
        // Caption, range and order labels are built from party and kind: Creditors' with Debit
        // gives "Print Creditors' Debit Note List".
        ReportConfig& c = summaryList(add(documentList(
            n.tag, QStringLiteral("Print ") + QString::fromLatin1(n.party) + kind + QStringLiteral(" Note List"),
            Suffix::Batch, kind + QStringLiteral(" Note Numbers (Press F2 To Select)"),
            QStringLiteral("Order By ") + kind + QStringLiteral(" Note N&umber"), kind + QStringLiteral(" Note Dates"),
            QStringLiteral("repSums.rtm"), QString::fromLatin1(n.file), n.lookup)));
        // The applications table, the detail template and file, and the report key override what
        // summaryList and documentList set.
        c.applicationsTable = QString::fromLatin1(n.applications);
        c.summarySwap.detailTemplate = QStringLiteral("repCnlst.rtm");
        c.summarySwap.detailFile = QString::fromLatin1(n.detailFile);
        c.reportKey = QString::fromLatin1(n.key);
        // "C/Note", "D/Note"
        const QString note = kind.left(1) + QStringLiteral("/Note");
        // For the debtors' credit notes the title parts become " Debtors' C/Note List For ",
        // "C/Note Numbers " and "C/Notes".
        listed(c, n.listing,
               {.name = QLatin1Char(' ') + QString::fromLatin1(n.party) + note + QStringLiteral(" List For "),
                .detailWord = true,
                .numbers = note + QStringLiteral(" Numbers "),
                .byNumber = note + QLatin1Char('s')});
    }
    {
        // The delivery list has no summary switch. It prints straight from the detail query with
        // the consignment tables swapped in.
        ReportConfig& c =
            add(documentList(mod::PrintDebtorsConsignmentStatusList, QStringLiteral("Print Consignment Delivery List"),
                             Suffix::Batch, QStringLiteral("Consignment Numbers (Press F2 To Select)"),
                             QStringLiteral("Order By Consignment Number"), QStringLiteral("Consignment Dates"),
                             QStringLiteral("repivlst.rtm"), QStringLiteral("CSNLST.PDF"), 9000385));
        c.reportKey = QStringLiteral("listconsign");
        listed(c, listing("", "", "", false, false, false),
               {.name = QStringLiteral("Consignment Delivery List For "),
                .numbers = QStringLiteral("COnsignment Numbers "),
                .byNumber = QStringLiteral("Consignments")});
        c.reportQuery = QStringLiteral("qryDetsales");
        c.pipeline = QStringLiteral("pDbdetsales");
        c.replacements = {{S, QStringLiteral("consign ")}, {SD, QStringLiteral("consign2 ")}};
    }
    {
        // The batch does not head the quotation list, and a second range picks salesmen. The stock
        // and order controls are hidden.
        ReportConfig& c = add(documentList(
            mod::PrintQuotationList, QStringLiteral("Print Quotation List"), Suffix::None,
            QStringLiteral("Quotation Numbers (Press F2 To Select)"), QStringLiteral("Order By &Quotation Number"),
            QStringLiteral("Quotation Dates"), QStringLiteral("repSums.rtm"), QStringLiteral("QUOTELST.PDF"), 9000280));
        c.keepCase = true;
        c.reportKey = QStringLiteral("listquote");
        listed(c, listing("quote", "quote2", "ardata", true, true, true, false),
               {.name = QStringLiteral("Quotation List - Nos. "),
                .dates = QStringLiteral(", Dates "),
                .both = true,
                .salesmen = QStringLiteral(", Salesmen "),
                .byNumber = QStringLiteral("Nos."),
                .orderHead = QStringLiteral(" (Ord. By ")});
        c.summarySwap = kInvoiceListSwap;
        c.range2Shown = true;
        c.range2Title = QStringLiteral("Selection Range 2");
        c.stockShown = false;
        c.orderShown = false;
        c.spLookup = 9800105;
    }
    {
        ReportConfig& c =
            add(documentList(mod::PrintPurchaseOrderList, QStringLiteral("Print Purchase Order List"), Suffix::None,
                             QStringLiteral("Purchase Order Numbers (Press F2 To Select)"),
                             QStringLiteral("Order By P/Order Number"), QStringLiteral("Purchase Order Dates"),
                             QStringLiteral("repSums.rtm"), QStringLiteral("POLST.PDF"), 9000285));
        c.reportKey = QStringLiteral("listporder");
        listed(c, listing("porder", "porder2", "apdata", true, true, true, false),
               {.name = QStringLiteral("Purchase Order List For "),
                .numbers = QStringLiteral("PO Numbers "),
                .dates = QStringLiteral(" And Dates "),
                .both = true,
                .byNumber = QStringLiteral("PO Numbers")});
        c.keepCase = true;
        c.summarySwap = kInvoiceListSwap;
    }
    const QString tran = QStringLiteral("Transaction Numbers (Press F2 To Select)");
    const QString byTran = QStringLiteral("Order By Transaction N&umber");
    const QString tranDates = QStringLiteral("Transaction Dates");
    {
        // Stock adjustments print through their own query, titled by transaction number and dates.
        ReportConfig& c = add(documentList(mod::ListStockAdjustments, QStringLiteral("Print Stock Adjustment List"),
                                           Suffix::Batch, tran, byTran, tranDates, QStringLiteral("repStadj.rtm"),
                                           QStringLiteral("STOKADJ.PDF"), 9000190));
        c.keepCase = true;
        c.reportKey = QStringLiteral("liststkadj");
        listed(c, listing("", "", "", false, false, false),
               {.name = QStringLiteral("Stock Adjustment List For "),
                .numbers = QStringLiteral("Tran. Number "),
                .dates = QStringLiteral("Dates From "),
                .byNumber = QStringLiteral("Tran. Number"),
                .byDate = QStringLiteral("Date")});
        c.reportQuery = QStringLiteral("qryStkadjlst");
        c.pipeline = QStringLiteral("pDbstkadjlst");
    }
    {
        // The GL list prints through its own query. ReportConfigFor drops its batch condition when
        // batches are off.
        ReportConfig& c = add(documentList(mod::ListGLTransactions, QStringLiteral("Print GL Transaction List"),
                                           Suffix::Batch, tran, byTran, tranDates, QStringLiteral("repGltls.rtm"),
                                           QStringLiteral("GLTRANLS.PDF"), 9000165));
        c.reportKey = QStringLiteral("listgltran");
        listed(c, listing("", "", "", false, false, false),
               {.name = QStringLiteral("GL Transaction List From "),
                .numbers = QStringLiteral("Tran. Number "),
                .dates = QStringLiteral(" And Dates From "),
                .both = true,
                .byNumber = QStringLiteral("Tran. Number"),
                .byDate = QStringLiteral("Date")});
        c.reportQuery = QStringLiteral("qryGltranlst");
        c.pipeline = QStringLiteral("pDbgltranlst");
    }
    {
        // The asset transaction list drops the batch condition from the GL list's query in every
        // case.
        ReportConfig& c = add(documentList(
            mod::PrintAssetTransactionList, QStringLiteral("Print Asset Transaction List"), Suffix::None, tran, byTran,
            tranDates, QStringLiteral("repGltls.rtm"), QStringLiteral("GLTRANLS.PDF"), 9000325));
        c.reportKey = QStringLiteral("listasstran");
        c.branch = branch(BranchKind::AssetTransactions);
        c.reportQuery = QStringLiteral("qryGltranlst");
        c.pipeline = QStringLiteral("pDbgltranlst");
        c.replacements = {{QStringLiteral("and (a.batchrecno=:nBatchrecno)"), QString()}};
    }
    // One record per consignment list: kind is the plural used in the caption, one the singular
    // used in the range and date labels.
    struct CsnList {
        int tag;
        const char* party;
        const char* kind;   // Sales, Returns, Receipts
        const char* one;    // Sales, Return, Receipt
        const char* file;
        int lookup;
        const char* key;
        QVector<SqlReplacement> repl;
    };
    // Each list's replacements run in this order: the header and line tables first, then
    // kCreditorCsn, then the creditor extras. The order matters because each replacement changes
    // only its first match.
    const std::vector<CsnList> csnLists = {
        {mod::PrintDebtorsConsignmentSalesList, "Debtor", "Sales", "Sales", "CSNSLST.PDF", 9000390, "listcsnsales", {}},
        {mod::PrintDebtorsConsignmentReturnsList,
         "Debtor",
         "Returns",
         "Return",
         "CSNRLST.PDF",
         9000395,
         "listcsnretn",
         {{QStringLiteral("csnsale "), QStringLiteral("csnretn ")},
          {QStringLiteral("csnsale2 "), QStringLiteral("csnretn2 ")}}},
        {mod::ListCreditorsConsignmentReceipts, "Creditor", "Receipts", "Receipt", "CSNCRCT.PDF", 9000400,
         "listcsncrct",
         QVector<SqlReplacement>{{QStringLiteral("csnsale "), QStringLiteral("csncrct ")},
                                 {QStringLiteral("csnsale2 "), QStringLiteral("csncrct2 ")}} +
             kCreditorCsn},
        {mod::ListCreditorsConsignmentSales, "Creditor", "Sales", "Sales", "CSNCSALE.PDF", 9000415, "listcsncsale",
         QVector<SqlReplacement>{{QStringLiteral("csnsale "), QStringLiteral("csncsal ")},
                                 {QStringLiteral("csnsale2 "), QStringLiteral("csncsal2 ")}} +
             kCreditorCsn +
             QVector<SqlReplacement>{{QStringLiteral(" b.qty, "), QStringLiteral(" b.qty, b.invno as binvno, ")},
                                     {QStringLiteral(" consign "), QStringLiteral(" csncrct ")},
                                     {QStringLiteral(" e.invno "), QStringLiteral(" e.tranno ")}}},
        {mod::ListCreditorsConsignmentReturns, "Creditor", "Returns", "Return", "CSNCRETN.PDF", 9000405, "listcsncretn",
         QVector<SqlReplacement>{{QStringLiteral("csnsale "), QStringLiteral("csncret ")},
                                 {QStringLiteral("csnsale2 "), QStringLiteral("csncret2 ")}} +
             kCreditorCsn +
             QVector<SqlReplacement>{{QStringLiteral(" consign "), QStringLiteral(" csncrct ")},
                                     {QStringLiteral(" e.invno "), QStringLiteral(" e.tranno ")}}},
    };
    // The same template, and qryCsnslst from the third query module, serve all five lists. With
    // Debtor and Returns the caption reads "Print Debtors' Consignment Returns List" and the range
    // label "CSN Return Numbers (Press F2 To Select)".
    for (const CsnList& l : csnLists) {
        const QString one = QString::fromLatin1(l.one);
        ReportConfig& c = add(documentList(
            l.tag,
            QStringLiteral("Print ") + QString::fromLatin1(l.party) + QStringLiteral("s' Consignment ") +
                QString::fromLatin1(l.kind) + QStringLiteral(" List"),
            Suffix::None, QStringLiteral("CSN ") + one + QStringLiteral(" Numbers (Press F2 To Select)"),
            QStringLiteral("Order By CSN ") + one + QStringLiteral(" Number"), QStringLiteral("CSN ") + one + QStringLiteral(" Dates"),
            QStringLiteral("repcsnls.rtm"), QString::fromLatin1(l.file), l.lookup));
        c.reportQuery = QStringLiteral("qryCsnslst");
        c.reportQueryModule3 = true;
        c.pipeline = QStringLiteral("pDbCsnslst");
        c.replacements = l.repl;
        c.reportKey = QString::fromLatin1(l.key);
        // The branch title repeats the caption without "Print ", using the singular kind.
        c.branch =
            branch(BranchKind::ConsignmentList,
                   QString::fromLatin1(l.party) + QStringLiteral("s' Consignment ") + one + QStringLiteral(" List"));
    }

    // ---- other lists
    {
        // The caption starts with a space because ReportConfigFor prefixes "Print " and the mode
        // word. No range shows, and focus starts on the output.
        ReportConfig& c = add(otherList(mod::PrintSummaryBatchList, QStringLiteral(" Batch Summary List"), QString(),
                                        QString(), QStringLiteral("repsumgl.rtm"), QStringLiteral("SUMGLB.PDF"),
                                        QStringLiteral("qrySumglb"), QStringLiteral("pDbsumglb"), 9800115));
        c.branch = branch(BranchKind::BatchSummary);
        c.focus = FirstFocus::Output;
        c.rangeShown = false;
    }
    {
        ReportConfig& c =
            add(otherList(mod::PrintValidationErrorList, QStringLiteral("Print Validation Error List"), QString(),
                          QString(), QStringLiteral("repverr.rtm"), QStringLiteral("VALERROR.PDF"),
                          QStringLiteral("qryValerror"), QStringLiteral("pDbvalerror"), 9800115));
        c.reportKey = QStringLiteral("repvalerror");
        // Titled lists have no range; the branch carries the title and the message for an empty
        // result.
        c.branch = branch(BranchKind::TitledList, QStringLiteral("Validation Error List"), QString(),
                          QStringLiteral("No validation errors found"));
        c.focus = FirstFocus::Output;
    }
    {
        ReportConfig& c =
            add(otherList(mod::PrintListOfImportedGIData, QStringLiteral("Print List Of Imported GI Data"), QString(),
                          QString(), QStringLiteral("repimpgi.rtm"), QStringLiteral("IMPGILST.PDF"),
                          QStringLiteral("qryImpgi"), QStringLiteral("pDbimpgi"), 9800115));
        c.reportKey = QStringLiteral("listgidata");
        c.branch = branch(BranchKind::TitledList, QStringLiteral("List Of Imported General Insurance Data"), QString(),
                          QStringLiteral("No imported data available"));
        c.focus = FirstFocus::Output;
    }
    {
        ReportConfig& c =
            add(otherList(mod::PrintEmployeeList, QStringLiteral("Print List Of Employees"),
                          QStringLiteral("Employee Codes (F2 To Select)"), QString(), QStringLiteral("repemp.rtm"),
                          QStringLiteral("EMPLIST.PDF"), QStringLiteral("qryEmp"), QStringLiteral("pDbemp"), 9000210));
        c.reportKey = QStringLiteral("listemp");
        // Code lists head their title with the code range.
        c.branch = branch(BranchKind::CodeList, QStringLiteral("Employee List From Codes "), QString(),
                          QStringLiteral("No data available within criteria requested"));
    }
    {
        // The summary slot holds the recurring-items switch, checked.
        ReportConfig& c = add(otherList(
            mod::PrintListOfItemsToInvoice, QStringLiteral("Print List Of Items To Invoice"),
            QStringLiteral("Debtor Codes (F2 To Select)"), QStringLiteral("Date Range"), QStringLiteral("repitem2.rtm"),
            QStringLiteral("ITEM2INV.PDF"), QStringLiteral("qryItem2inv"), QStringLiteral("pDbitem2inv"), 9800000));
        c.reportKey = QStringLiteral("listitem2inv");
        c.branch = branch(BranchKind::ItemsToInvoice);
        c.criteriaShown = true;
        c.summary = sw(QStringLiteral("Include Recurrin&g Items"), true);
    }
    {
        ReportConfig& c = add(otherList(
            mod::PrintDeliveryNote, QStringLiteral("Print Delivery Note For Items To Invoice"),
            QStringLiteral("Debtor Codes (F2 To Select)"), QStringLiteral("Date Range"), QStringLiteral("repitdn.rtm"),
            QStringLiteral("ITEMDN.PDF"), QStringLiteral("qryItem2inv"), QStringLiteral("pDbitem2inv"), 9800000));
        c.reportKey = QStringLiteral("printitem2inv");
        // The delivery note lists the items marked for one, recurring or not.
        c.branch = branch(BranchKind::ItemsToInvoice, QString(), QStringLiteral("and a.dnote"));
    }
    {
        // The range is of user names, with the typed case kept and a Clear button in the gstsub
        // slot.
        ReportConfig& c =
            add(otherList(mod::PrintAuditTrail, QStringLiteral("Print Audit Trail"),
                          QStringLiteral("User Names (Press F2 To Select)"), QStringLiteral("Logged Dates"),
                          QStringLiteral("repatrai.rtm"), QStringLiteral("AUDTRAIL.PDF"), QStringLiteral("qryAtrail"),
                          QStringLiteral("pDbatrail"), 9000330));
        c.reportKey = QStringLiteral("repatrail");
        c.branch = branch(BranchKind::AuditTrail);
        c.keepCase = true;
        c.atrailShown = true;
        c.gstsubShown = true;
        c.gstsubCaption = QStringLiteral("Clear");
    }
    {
        // ReportConfigFor adds the GL format name to the captions of both financial-statement
        // rows.
        ReportConfig& c =
            add(otherList(mod::PrintFinancialStatementFormat, QStringLiteral("Print Format Listing"), QString(),
                          QString(), QStringLiteral("repForm.rtm"), QStringLiteral("FORMAT.XLS"),
                          QStringLiteral("qryFormat"), QStringLiteral("pDbformat"), 9800115));
        c.focus = FirstFocus::Output;
        c.reportKey = QStringLiteral("listformat");
        c.branch = branch(BranchKind::FinancialStatement);
        c.rangeShown = false;
    }
    {
        ReportConfig& c = add(
            otherList(mod::PrintFinancialStatementFromFormat, QStringLiteral("Print Financial Statement"), QString(),
                      QStringLiteral("Fiscal Period"), QStringLiteral("repFinst.rtm"), QStringLiteral("FINSTMT.XLS"),
                      QStringLiteral("qryFinstmt"), QStringLiteral("pDbfinstmt"), 9800115));
        // Only the starting picker shows, labelled as the ending date.
        c.focus = FirstFocus::Dates;
        c.reportKey = QStringLiteral("printformat");
        c.branch = branch(BranchKind::FinancialStatement);
        c.rangeTitle = QStringLiteral("Selection");
        c.datePickers = DatePickers::StartingOnly;
        c.startingLabel = QStringLiteral("En&ding:");
    }

    // ---- analyses and master-file lists
    add(analysis(mod::PrintSalesAnalysisByDebtor, QStringLiteral("Print Sales Analysis By Debtor"),
                 AnalysisColumns{"d.arpcode", "d.arpcode", "d.arpname", "d.arpcode, a.date", "debtor",
                                 " Sales Analysis Report By Debtor From Codes "},
                 QStringLiteral("Debtor Codes (Press F2 To Select)"), QStringLiteral("SUMSAARP.PDF"),
                 QStringLiteral("SABYARP.PDF"), 9800000))
        .reportKey = QStringLiteral("repsabyarp");
    {
        // Stock detail prints on repSastk.rtm instead of the analysis default.
        ReportConfig& c = add(analysis(mod::PrintSalesAnalysisByStock, QStringLiteral("Print Sales Analysis By Stock"),
                                       AnalysisColumns{"i.code", "i.code + ': ' + i.name", "i.name", "i.code, a.date",
                                                       "stock", " Sales Analysis Report By Stock From Codes "},
                                       QStringLiteral("Stock Codes (Press F2 To Select)"),
                                       QStringLiteral("SUMSASTK.PDF"), QStringLiteral("SABYSTK.PDF"), 9800100));
        c.reportKey = QStringLiteral("repsabystk");
        c.summarySwap.detailTemplate = QStringLiteral("repSastk.rtm");
    }
    add(analysis(mod::PrintSalesAnalysisByLocation, QStringLiteral("Print Sales Analysis By Location"),
                 AnalysisColumns{"g.code", "g.name", "g.name", "g.name", "location",
                                 " Sales Analysis Report By Location From Codes "},
                 QStringLiteral("Location Codes (Press F2 To Select)"), QStringLiteral("SUMAREA.PDF"),
                 QStringLiteral("SABYAREA.PDF"), 9000120))
        .reportKey = QStringLiteral("repsabyarea");
    {
        // With no range caption the invoice range is hidden, and the third order switch reads
        // "Order &By Date".
        ReportConfig& c = add(analysis(
            mod::PrintSalesAnalysisByDate, QStringLiteral("Print Sales Analysis By Invoice Dates"),
            AnalysisColumns{"", "cast(a.date as char(10))", "cast('' as char(1))", "a.date", "date",
                            " Sales Analysis Report By Invoice Dates From "},
            QString(), QStringLiteral("SUMDATE.PDF"), QStringLiteral("SABYDATE.PDF"), 9800115, QStringLiteral("Date")));
        c.reportKey = QStringLiteral("repsabydate");
        c.focus = FirstFocus::Dates;
    }
    add(analysis(mod::PrintSalesAnalysisBySalesmen, QStringLiteral("Print Sales Analysis By Salesmen"),
                 AnalysisColumns{"f.code", "f.name", "f.name", "f.name", "sales",
                                 " Sales Analysis Report By Salesmen From Codes "},
                 QStringLiteral("Salesmen Codes (Press F2 To Select)"), QStringLiteral("SUMSP.PDF"),
                 QStringLiteral("SABYSP.PDF"), 9800105))
        .reportKey = QStringLiteral("repsabysp");
    add(analysis(mod::PrintSalesAnalysisByBusinessTypes, QStringLiteral("Print Sales Analysis By Business Types"),
                 AnalysisColumns{"c.code", "c.name", "c.name", "c.name", "business type",
                                 " Sales Analysis Report By Business Types From Codes "},
                 QStringLiteral("Business Type Codes (Press F2 To Select)"), QStringLiteral("SUMTYPE.PDF"),
                 QStringLiteral("SABYBTYP.PDF"), 9000125))
        .reportKey = QStringLiteral("repsabyarptype");
    {
        // No analysis columns and no detail file, so no summary swap is set. The switches are
        // hidden, and the credit-card branch and repSanly.rtm replace the analysis defaults.
        ReportConfig& c = add(analysis(mod::PrintSalesAnalysisByCreditCardTypes,
                                       QStringLiteral("Print Sales Analysis By Credit Card Types"), AnalysisColumns{},
                                       QStringLiteral("Credit Card Type Codes (Press F2 To Select)"),
                                       QStringLiteral("SABYCTYP.PDF"), QString(), 9000130));
        c.reportKey = QStringLiteral("repsabycctype");
        c.branch = branch(BranchKind::CreditCardAnalysis);
        c.criteriaShown = false;
        c.templateName = QStringLiteral("repSanly.rtm");
    }
    add(analysis(mod::PrintSalesAnalysisByPaymentTypes, QStringLiteral("Print Sales Analysis By Payment Types"),
                 AnalysisColumns{"e.code", "e.name", "e.name", "e.name", "payment type",
                                 " Sales Analysis Report By Payment Types From Codes "},
                 QStringLiteral("Payment Type Codes (Press F2 To Select)"), QStringLiteral("SUMPTYPE.PDF"),
                 QStringLiteral("SABYPTYP.PDF"), 9000135))
        .reportKey = QStringLiteral("repsabypaytype");
    {
        // Only dates show in the range group, with a debtor code field. The summary slot holds the
        // page-per-debtor switch, checked, with summaryExtraWidth 40, and ardata is the side
        // query.
        ReportConfig& c = add(otherList(
            mod::PrintSalesAnalysisByDebtorAndStock, QStringLiteral("Print Sales Analysis By Debtor And Stock"),
            QString(), QStringLiteral("Invoice Dates"), QStringLiteral("repsads.rtm"), QStringLiteral("SABYDRST.PDF"),
            QStringLiteral("qrySabydrstk"), QStringLiteral("pDbsabydrstk"), 9800115));
        c.focus = FirstFocus::Dates;
        c.reportKey = QStringLiteral("repsabydrstk");
        c.branch = branch(BranchKind::DebtorAndStock);
        c.arpcodeShown = true;
        c.criteriaShown = true;
        c.summary = sw(QStringLiteral("Separate Pa&ge For Each Debtor"), true);
        c.summaryExtraWidth = 40;
        c.sideQuery = QStringLiteral("ardata");
    }
    {
        // Both party lists read arship as a filtered side query; creditors take their own branch
        // kind.
        ReportConfig& c = add(otherList(mod::PrintDebtorsList, QStringLiteral("Print Debtors' List"),
                                        QStringLiteral("Debtor Codes (Press F2 To Select)"), QString(),
                                        QStringLiteral("repCustl.rtm"), QStringLiteral("CUSTLIST.PDF"),
                                        QStringLiteral("qryCustlist"), QStringLiteral("pDbcustlist"), 9800000));
        c.reportKey = QStringLiteral("repcustlst");
        c.branch = branch(BranchKind::CodeList, QStringLiteral("Debtor List From Codes "));
        c.sideQuery = QStringLiteral("arship");
        c.sideQueryFiltered = true;
    }
    {
        ReportConfig& c = add(otherList(mod::PrintCreditorsList, QStringLiteral("Print Creditors' List"),
                                        QStringLiteral("Creditor Codes (Press F2 To Select)"), QString(),
                                        QStringLiteral("repCustl.rtm"), QStringLiteral("CRLIST.PDF"),
                                        QStringLiteral("qryCustlist"), QStringLiteral("pDbcustlist"), 9800050));
        c.reportKey = QStringLiteral("repclist");
        c.branch = branch(BranchKind::CreditorsList, QStringLiteral("Creditor List From Codes "));
        c.sideQuery = QStringLiteral("arship");
        c.sideQueryFiltered = true;
    }
    const QString stk = QStringLiteral("Stock Codes (Press F2 To Select)");
    {
        ReportConfig& c = add(otherList(mod::PrintStockPriceList, QStringLiteral("Print Stock Price List"), stk,
                                        QString(), QStringLiteral("repStpr.rtm"), QStringLiteral("STKPRICE.PDF"),
                                        QStringLiteral("qryStocklst"), QStringLiteral("pDbstocklst"), 9800100));
        c.reportKey = QStringLiteral("repstkprlst");
        c.branch = branch(BranchKind::CodeList, QStringLiteral("Stock Price List From Codes "));
    }
    {
        ReportConfig& c = add(otherList(mod::PrintStockReorderReport, QStringLiteral("Print Stock Reorder Report"), stk,
                                        QString(), QStringLiteral("repReord.rtm"), QStringLiteral("REORDER.PDF"),
                                        QStringLiteral("qryStocklst"), QStringLiteral("pDbstocklst"), 9800100));
        c.reportKey = QStringLiteral("repreorder");
        // Each stock-condition fragment ends in "and ", so what follows it in the SQL must be a
        // further condition.
        c.branch = branch(BranchKind::StockCondition, QStringLiteral("Stock Reorder Report From Codes "),
                          QStringLiteral(" where qtyonhand<minimum and not nonstock and "));
    }
    {
        ReportConfig& c = add(otherList(mod::PrintExcessStockReport, QStringLiteral("Print Excess Stock Report"), stk,
                                        QString(), QStringLiteral("repReord.rtm"), QStringLiteral("EXCESS.PDF"),
                                        QStringLiteral("qryStocklst"), QStringLiteral("pDbstocklst"), 9800100));
        c.reportKey = QStringLiteral("repexcess");
        c.branch = branch(BranchKind::StockCondition, QStringLiteral("Excess Stock Report From Codes "),
                          QStringLiteral(" where qtyonhand>maximum and not nonstock and "));
    }
    {
        ReportConfig& c = add(otherList(mod::PrintBinLabels, QStringLiteral("Print Bin Labels"), stk, QString(),
                                        QStringLiteral("repBlbl.rtm"), QStringLiteral("BINLABEL.PDF"),
                                        QStringLiteral("qryStocklst"), QStringLiteral("pDbstocklst"), 9800100));
        c.reportKey = QStringLiteral("repbinlbl");
        c.branch = branch(BranchKind::StockCondition, QStringLiteral("Bin Labels From Codes "),
                          QStringLiteral(" where not nonstock and "));
    }
    {
        // Only the ending picker shows, labelled As At.
        ReportConfig& c = add(otherList(mod::PrintStockExpiryReport, QStringLiteral("Print Stock Expiry Report"),
                                        QString(), QStringLiteral("Expiry Dates"), QStringLiteral("repStexp.rtm"),
                                        QStringLiteral("STEXPIRY.PDF"), QStringLiteral("qryStexpiry"),
                                        QStringLiteral("pDbstexpiry"), 9800115));
        c.focus = FirstFocus::Dates;
        c.reportKey = QStringLiteral("repstexpiry");
        c.branch = branch(BranchKind::StockExpiry);
        c.datePickers = DatePickers::EndingOnly;
        c.endingLabel = QStringLiteral("&As At:");
    }
    {
        // The summary switch swaps between the summary and detail asset templates, files and
        // printer captions. ReportKeyFor derives the key from the switch, so none is set here.
        ReportConfig& c = add(otherList(
            mod::PrintAssetList, QStringLiteral("Print Asset List"), QStringLiteral("Asset Codes (Press F2 To Select)"),
            QStringLiteral("Purchase Dates"), QStringLiteral("repAlsts.rtm"), QStringLiteral("ASSETSUM.PDF"),
            QStringLiteral("qryAssetlst"), QStringLiteral("pDbAssetlst"), 9000195));
        c.criteriaShown = true;
        c.summary = sw(kSummary, true);
        c.printerCaption = kWide;
        c.branch = branch(BranchKind::AssetList);
        SummarySwap& s = c.summarySwap;
        s.summaryTemplate = QStringLiteral("repAlsts.rtm");
        s.summaryFile = QStringLiteral("ASSETSUM.PDF");
        s.summaryPrinter = kWide;
        s.detailTemplate = QStringLiteral("repAlstd.rtm");
        s.detailFile = QStringLiteral("ASSETDET.PDF");
        s.detailPrinter = QStringLiteral("P&rinter");
    }
    {
        ReportConfig& c = add(
            otherList(mod::PrintGainLossOnDisposalOfAssets, QStringLiteral("Print Gain/Loss On Asset Disposal Report"),
                      QStringLiteral("Asset Codes (Press F2 To Select)"), QStringLiteral("Disposal Dates"),
                      QStringLiteral("repGainl.rtm"), QStringLiteral("GAINLOSS.PDF"), QStringLiteral("qryGainloss"),
                      QStringLiteral("pDbgainloss"), 9000195));
        c.reportKey = QStringLiteral("repgainl");
        c.branch = branch(BranchKind::GainLoss);
    }
    {
        // A second range with stock and salesman lookups, printed on wide paper.
        ReportConfig& c =
            add(otherList(mod::PrintPriceTableList, QStringLiteral("Print Price Table List"),
                          QStringLiteral("Debtor Codes (Press F2 To Select)"), QStringLiteral("Applicable Dates"),
                          QStringLiteral("repprtbl.rtm"), QStringLiteral("PRTABLE.PDF"), QStringLiteral("qryPrtbl"),
                          QStringLiteral("pDbprtbl"), 9800000));
        c.reportKey = QStringLiteral("repprtbllst");
        c.branch = branch(BranchKind::PriceTable);
        c.range2Shown = true;
        c.stockLookup = 9800100;
        c.spLookup = 9800105;
        c.printerCaption = kWide;
    }
    // Debtors' and creditors' consignment status share template and query; only the creditors' row
    // prints from kCsncstatSql.
    struct CsnStatus {
        int tag;
        const char* party;
        int lookup;
        const char* key;
    };
    for (const CsnStatus& s :
         {CsnStatus{mod::PrintDebtorsConsignmentStatusReport, "Debtor", 9800000, "repcsnstat"},
          CsnStatus{mod::PrintCreditorsConsignmentStatusReport, "Creditor", 9800050, "repcsncstat"}}) {
        const QString party = QString::fromLatin1(s.party);
        ReportConfig& c = add(otherList(s.tag, QStringLiteral("Print ") + party + QStringLiteral(" Consignment Status Report"),
                                        party + QStringLiteral(" Codes (Press F2 To Select)"), QString(),
                                        QStringLiteral("repCsnst.rtm"), QStringLiteral("CSNSTAT.PDF"),
                                        QStringLiteral("qryCsnstat"), QStringLiteral("pDbcsnstat"), s.lookup));
        // A second stock range and three switches: summary and omit-completed checked, separate
        // page unchecked.
        c.stock2Shown = true;
        c.stock2Lookup = 9800100;
        c.criteriaShown = true;
        c.summary = sw(kSummary, true);
        c.taxformat = sw(QStringLiteral("&Omit Completed"), true);
        c.simple = sw(QStringLiteral("Separate Pa&ge"), false);
        if (s.tag == mod::PrintCreditorsConsignmentStatusReport) c.fixedSql = kCsncstatSql;
        c.reportKey = QString::fromLatin1(s.key);
        c.branch = branch(BranchKind::ConsignmentStatus);
    }

    // ---- GST reports and cheque lists
    const QString period = QStringLiteral("Taxable Period");
    {
        // Both GST summary sheets read qrySumacq through pDbsumacq, each on its own template.
        ReportConfig& c = add(otherList(mod::PrintSummaryListOfAcquisitions,
                                        QStringLiteral("Print GST Summary Sheet For Total Acquisitions And Input Tax"),
                                        QString(), period, QStringLiteral("repSacq.rtm"), QStringLiteral("SUMACQ.PDF"),
                                        QStringLiteral("qrySumacq"), QStringLiteral("pDbsumacq"), 9800115));
        c.reportKey = QStringLiteral("repsumacq");
        c.branch = branch(BranchKind::GstSummarySheet);
        c.focus = FirstFocus::Dates;
    }
    {
        ReportConfig& c = add(otherList(mod::PrintSummaryListOfSupplies,
                                        QStringLiteral("Print GST Summary Sheet For Total Supplies And Output Tax"),
                                        QString(), period, QStringLiteral("repSsup.rtm"), QStringLiteral("SUMSUP.PDF"),
                                        QStringLiteral("qrySumacq"), QStringLiteral("pDbsumacq"), 9800115));
        c.reportKey = QStringLiteral("repsumsup");
        c.branch = branch(BranchKind::GstSummarySheet);
        c.focus = FirstFocus::Dates;
    }
    {
        // The summary slot holds the Print For Debtors switch, checked.
        ReportConfig& c =
            add(otherList(mod::PrintCreditNoteWorkingSheet, QStringLiteral("Print Credit/Debit Note Working Sheet"),
                          QString(), period, QStringLiteral("repWkcdn.rtm"), QStringLiteral("WKCDN.PDF"),
                          QStringLiteral("qryWorkcdn"), QStringLiteral("pDbWorkcdn"), 9800115));
        c.focus = FirstFocus::Dates;
        c.reportKey = QStringLiteral("repworkcdn");
        c.branch = branch(BranchKind::GstNoteSheet);
        c.criteriaShown = true;
        c.summary = sw(QStringLiteral("Print For De&btors"), true);
    }
    {
        ReportConfig& c = add(
            otherList(mod::PrintBadDebtClaimsWorkingSheet, QStringLiteral("Print Bad Debts Working Sheet"), QString(),
                      QStringLiteral("Tax Dates"), QStringLiteral("repWkbd.rtm"), QStringLiteral("WKBD.PDF"),
                      QStringLiteral("qryWorkbd"), QStringLiteral("pDbWorkbd"), 9800115));
        c.reportKey = QStringLiteral("repworkbd");
        c.branch = branch(BranchKind::GstBadDebtsSheet);
        c.focus = FirstFocus::Dates;
    }
    {
        // GST-03 sets no branch, so it keeps the default kind. It shows the file field and an
        // update button in the gstsub slot.
        ReportConfig& c =
            add(otherList(mod::PrintGST03FilingReport, QStringLiteral("Print GST-03 Tax Return And Export TAP File"),
                          QString(), period, QStringLiteral("repGst3r.rtm"), QStringLiteral("GST03.PDF"),
                          QStringLiteral("qryGst03"), QStringLiteral("pDbgst03ret"), 9800115));
        c.focus = FirstFocus::Dates;
        c.reportKey = QStringLiteral("repgst03");
        c.fileShown = true;
        c.gstsubShown = true;
        c.gstsubCaption = QStringLiteral("Upd. Sub.");
        c.msicLookup = 9000420;
    }
    {
        // The purchase and supply listings share query and template and differ by tax type P or S.
        // The listing without tax codes sets no tax-type filter.
        ReportConfig& c = add(otherList(mod::PrintPurchaseListing, QStringLiteral("Print Purchase Listing"),
                                        QStringLiteral("Tax Codes (F2 To Select)"), QStringLiteral("Date Range"),
                                        QStringLiteral("repPurls.rtm"), QStringLiteral("PURLIST.PDF"),
                                        QStringLiteral("qryPurlist"), QStringLiteral("pDbpurlist"), 9000255));
        c.reportKey = QStringLiteral("reppurlist");
        c.branch = branch(BranchKind::GstTransactionList);
        c.taxTypeFilter = QStringLiteral("P");
    }
    {
        ReportConfig& c = add(otherList(mod::PrintSupplyListing, QStringLiteral("Print Supply Listing"),
                                        QStringLiteral("Tax Codes (F2 To Select)"), QStringLiteral("Date Range"),
                                        QStringLiteral("repPurls.rtm"), QStringLiteral("SUPLIST.PDF"),
                                        QStringLiteral("qryPurlist"), QStringLiteral("pDbpurlist"), 9000255));
        c.reportKey = QStringLiteral("repsuplist");
        c.branch = branch(BranchKind::GstTransactionList);
        c.taxTypeFilter = QStringLiteral("S");
    }
    {
        ReportConfig& c = add(otherList(
            mod::PrintTransactionsWithoutTaxCodes, QStringLiteral("Print Transactions Without Tax Codes Listing"),
            QString(), QStringLiteral("Date Range"), QStringLiteral("reptwotx.rtm"), QStringLiteral("TWOTLIST.PDF"),
            QStringLiteral("qryPurlist"), QStringLiteral("pDbpurlist"), 9800115));
        c.reportKey = QStringLiteral("reptranwotax");
        c.branch = branch(BranchKind::GstTransactionList);
        c.focus = FirstFocus::Dates;
    }
    {
        ReportConfig& c = add(otherList(
            mod::PrintCapitalGoodsAdjustmentCGAReport, QStringLiteral("Print Capital Goods Adjustment Report"),
            QStringLiteral("Asset Codes With CGA (F2 To Select)"), QStringLiteral("Interval Period"),
            QStringLiteral("repCga.rtm"), QStringLiteral("CGA.PDF"), QStringLiteral("qryCga"), QStringLiteral("pDbcga"),
            9000335));
        c.reportKey = QStringLiteral("repcga");
        c.branch = branch(BranchKind::GstCgaReport);
    }
    {
        ReportConfig& c = add(otherList(mod::PrintChequePaymentList, QStringLiteral("Print Cheque Payment List"),
                                        QStringLiteral("Bank Codes (F2 To Select)"), QStringLiteral("Cheque Dates"),
                                        QStringLiteral("repChqpy.rtm"), QStringLiteral("CHQPAY.PDF"),
                                        QStringLiteral("qryChqpay"), QStringLiteral("pDbchqpay"), 9000290));
        c.reportKey = QStringLiteral("repchqpaylst");
        c.branch = branch(BranchKind::ChequePayments);
    }
    {
        ReportConfig& c = add(otherList(mod::PrintAllocatedChequeList, QStringLiteral("Print Allocated Cheque List"),
                                        QStringLiteral("Bank Codes (F2 To Select)"), QString(),
                                        QStringLiteral("repAlchq.rtm"), QStringLiteral("ALLOCHQ.PDF"),
                                        QStringLiteral("qryAllochq"), QStringLiteral("pDballochq"), 9000290));
        c.reportKey = QStringLiteral("repallochqlst");
        c.branch = branch(BranchKind::AllocatedCheques);
        c.criteriaShown = true;
        c.summary = sw(QStringLiteral("Include Used Che&ques"), true);
    }

    // ---- claims lists printed through this dialog
    {
        // The warranty and expense claim rows all take the ClaimDocuments branch.
        ReportConfig& c = add(otherList(
            mod::PrintWarrantyClaimInvoiceList, QStringLiteral("Print Warranty Claim Invoice List"),
            QStringLiteral("Invoice Numbers (Press F2 To Select)"), QString(), QStringLiteral("repWcilst.rtm"),
            QStringLiteral("WCINVLST.PDF"), QStringLiteral("qryWcinvlst"), QStringLiteral("pDbWcinvlst"), 9800115));
        c.reportKey = QStringLiteral("listwcinv");
        c.branch = branch(BranchKind::ClaimDocuments);
    }
    {
        ReportConfig& c = add(otherList(
            mod::PrintWarrantyClaimInvoices, QStringLiteral("Print Warranty Claim Invoices"),
            QStringLiteral("Invoice Numbers (Press F2 To Select)"), QString(), QStringLiteral("repWcinv.rtm"),
            QStringLiteral("WCINV.PDF"), QStringLiteral("qryWcinvlst"), QStringLiteral("pDbWcinvlst"), 9800115));
        c.reportKey = QStringLiteral("printwcinv");
        c.branch = branch(BranchKind::ClaimDocuments);
    }
    {
        ReportConfig& c =
            add(otherList(mod::PrintExpenseClaimPaymentList, QStringLiteral("Print Expense Claim Payment List"), tran,
                          QString(), QStringLiteral("repExpay.rtm"), QStringLiteral("EXPAYLST.PDF"),
                          QStringLiteral("qryExpaylst"), QStringLiteral("pDbexpaylst"), 9800115));
        c.reportKey = QStringLiteral("listexpay");
        c.branch = branch(BranchKind::ClaimDocuments);
    }
    return rows;
}

const std::map<int, Row>& table()
{
    // Built once, on the first call, from makeRows; emplace keeps the first row of a tag and drops
    // any later one.
    static const std::map<int, Row> rows = [] {
        std::map<int, Row> m;
        for (Row& r : makeRows()) m.emplace(r.config.tag, std::move(r));
        return m;
    }();
    return rows;
}

}  // namespace

// formName stays empty unless the third query module exists and its GL format query is open with a
// row. The financial-statement captions then end in " ()".
ReportContext CurrentReportContext()
{
    ReportContext c;
    c.batchesOn = Settings[slot::BatchesOn].toBool();
    c.gstOn = Settings[slot::GstOn].toBool();
    c.batchId = Settings[slot::BatchId].toString();
    c.modeWord = Settings[slot::ModeWord].toString();
    if (dtaQry3 && dtaQry3->qryGlformat.active() && !dtaQry3->qryGlformat.isEmpty())
        c.formName = dtaQry3->qryGlformat.fieldByName(QStringLiteral("formname")).asString();
    return c;
}

// Tags come out in ascending order, as the map keeps them.
QVector<int> ReportTags()
{
    QVector<int> tags;
    for (const auto& [tag, row] : table()) tags.append(tag);
    return tags;
}

// False for tags without a row.
bool IsDocumentPrintTag(int Tag)
{
    const auto found = table().find(Tag);
    return found != table().end() && found->second.documentPrint;
}

// Works on a copy, so the table stays as built. For example, the invoice print with GST and
// batches on and a mode word other than CSNS becomes "Print Tax Invoices (Batch ID: " plus the
// batch ID plus ")".
std::optional<ReportConfig> ReportConfigFor(int Tag, const ReportContext& Context)
{
    const auto found = table().find(Tag);
    if (found == table().end()) return std::nullopt;
    const Row& row = found->second;
    ReportConfig c = row.config;

    const QString batch = QStringLiteral(" (Batch ID: ") + Context.batchId + QLatin1Char(')');
    if (Tag == mod::PrintInvoiceDeliveryOrder && Context.gstOn) c.caption = QStringLiteral("Print Tax Invoices");
    // The batch summary caption reads "Print ", then the mode word, then " Batch Summary List".
    if (Tag == mod::PrintSummaryBatchList) c.caption = QStringLiteral("Print ") + Context.modeWord + c.caption;
    if (Tag == mod::PrintFinancialStatementFormat || Tag == mod::PrintFinancialStatementFromFormat)
        c.caption += QStringLiteral(" (") + Context.formName + QLatin1Char(')');
    // A Batch row with batches off keeps its plain caption.
    if (row.suffix == Suffix::Batch && Context.batchesOn) c.caption += batch;
    // With the CSNS mode word, the consignment note takes precedence over the batch ID.
    if (row.suffix == Suffix::Caller) {
        if (Context.modeWord == QLatin1String("CSNS")) c.caption += QStringLiteral(" (Called From Consignment Sales)");
        else if (Context.batchesOn) c.caption += batch;
    }

    // The tax-format switch of the document prints starts checked exactly
    // when GST is on; where it takes the summary switch's place the group
    // goes without GST.
    if (row.documentPrint && c.criteriaShown) {
        // The switch shows and starts checked only when GST is on.
        c.taxformat = ReportSwitch{Context.gstOn, QStringLiteral("Ta&x Format"), Context.gstOn};
        // Called from consignment sales, the delivery-order switch is hidden, so the group shows
        // only for the tax-format switch.
        if (Tag == mod::PrintInvoiceDeliveryOrder && Context.modeWord == QLatin1String("CSNS")) {
            c.summary.shown = false;
            c.criteriaShown = Context.gstOn;
        }
    }
    // The gstSwitch rows are the quotation, the purchase order and the three note prints. Their
    // group shows only with GST, and the tax-format switch stands in the summary's place, starting
    // as GST is.
    if (row.gstSwitch) {
        c.criteriaShown = Context.gstOn;
        c.summary.shown = false;
        c.taxformat = ReportSwitch{true, QStringLiteral("Ta&x Format"), Context.gstOn};
    }
    // With batches off, the GL list drops the batch condition from its query text.
    if (Tag == mod::ListGLTransactions && !Context.batchesOn)
        c.replacements.append({QStringLiteral("and (a.batchrecno=:nBatchrecno)"), QString()});

    // Range edits keep the typed case only where the numbers are not codes.
    if (c.invoiceCaption.contains(QLatin1String("Codes")) && Tag != mod::PrintAuditTrail) c.keepCase = false;
    return c;
}

// The invoice list and asset list key on the summary switch, and the batch summary on the mode
// word: mode X gives "sumXbatch". Other tags give the row's key, or an empty string when there is
// no row.
QString ReportKeyFor(int Tag, bool Summary, const QString& ModeWord)
{
    if (Tag == mod::PrintSummarySalesList) return Summary ? QStringLiteral("printsumms") : QStringLiteral("detivlst");
    if (Tag == mod::PrintAssetList) return Summary ? QStringLiteral("repalsts") : QStringLiteral("repalstd");
    if (Tag == mod::PrintSummaryBatchList) return QStringLiteral("sum") + ModeWord + QStringLiteral("batch");
    const auto found = table().find(Tag);
    return found == table().end() ? QString() : found->second.config.reportKey;
}

// Applies the replacements in order, each to the text left by the earlier ones and only at its
// first match. With "sales " to "quote " then "salesdet " to "quote2 ", "from sales a join
// salesdet b" becomes "from quote a join quote2 b". A from-text not found is added to Missed, when
// given, and skipped.
QString ApplySqlReplacements(const QString& Sql, const QVector<SqlReplacement>& Replacements, QStringList* Missed)
{
    QString s = Sql;
    for (const SqlReplacement& r : Replacements) {
        const qsizetype at = s.indexOf(r.from);
        if (at < 0) {
            if (Missed) Missed->append(r.from);
            continue;
        }
        s.replace(at, r.from.size(), r.to);
    }
    return s;
}

// Looks in the third module when reportQueryModule3 is set, otherwise in the first; null when that
// module is not there.
db::Query* ReportQueryOf(const ReportConfig& Config)
{
    const QueryModule* module = Config.reportQueryModule3 ? static_cast<const QueryModule*>(dtaQry3)
                                                         : static_cast<const QueryModule*>(dtaQry);
    return module ? module->FindQuery(Config.reportQuery) : nullptr;
}

// Lookup queries come only from the third module.
db::Query* LookupQueryOf(const ReportConfig& Config)
{
    return dtaQry3 ? dtaQry3->FindQuery(Config.lookupQuery) : nullptr;
}

// Rows without a swap change nothing and answer true only for the invoice print. Analyses act on
// Clicked 0 by enabling the amount and order switches as Summary is, then swapping. Clicked 2 with
// Simple and Taxformat both on disables the amount switch, and other clicks return without
// swapping. Lists swap on any click.
bool ApplyCriteriaSwitch(ReportConfig& Config, int Clicked, bool Summary, bool Taxformat, bool Simple,
                         SwitchEffect& Effect)
{
    const SummarySwap& s = Config.summarySwap;
    if (!s.swaps()) return Config.tag == mod::PrintInvoiceDeliveryOrder;
    if (s.analysis) {
        // The amount and order switches count only for the summary; the
        // amount order gives way to the simple order.
        if (Clicked == 0) {
            Effect.taxformatEnabled = Summary;
            Effect.simpleEnabled = Summary;
        } else {
            if (Clicked == 2) Effect.taxformatEnabled = !(Simple && Taxformat);
            return true;
        }
    }
    // Template and file follow Summary every time; the printer caption changes only where the swap
    // names one, as the asset list's does.
    Config.templateName = Summary ? s.summaryTemplate : s.detailTemplate;
    Config.defaultFileName = Summary ? s.summaryFile : s.detailFile;
    const QString& printer = Summary ? s.summaryPrinter : s.detailPrinter;
    if (!printer.isEmpty()) Config.printerCaption = printer;
    const QString& query = Summary ? s.summaryQuery : s.detailQuery;
    // A swap that names queries moves the report to that query and pipeline, and clears
    // reportQueryModule3 so ReportQueryOf looks them up in the first module.
    if (!query.isEmpty()) {
        Config.reportQuery = query;
        Config.pipeline = Summary ? s.summaryPipeline : s.detailPipeline;
        Config.reportQueryModule3 = false;
    }
    return true;
}
