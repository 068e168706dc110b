#include "documents/documentsave.h"

#include "core/globals.h"
#include "core/qrydefs.h"
#include "core/utils.h"
#include "documents/documentchecks.h"
#include "documents/documentlines.h"
#include "documents/documentoperations.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/arap_posting.h"
#include "services/childrows.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace {

// Settings slot ReverseConsignmentSales for the length of one reversal.
class ConsignmentSalesReversal {
public:
    explicit ConsignmentSalesReversal(bool On) { Settings[slot::ReverseConsignmentSales] = On; }
    ~ConsignmentSalesReversal() { Settings[slot::ReverseConsignmentSales] = false; }
    ConsignmentSalesReversal(const ConsignmentSalesReversal&) = delete;
    ConsignmentSalesReversal& operator=(const ConsignmentSalesReversal&) = delete;
};

using K = DocKind;

QString L1(const char* s)
{
    return QString::fromLatin1(s);
}

bool isInvoice(K k)
{
    return k == K::SalesInvoice || k == K::ApInvoice;
}

// The header columns of the kind in their order, with their values.
db::FieldValues headerValues(const DocumentSaveRequest& R, const DocHeader& h, const QString& number, int arprecno,
                             int ctrlrecno)
{
    const K k = R.kind;
    const DocTotals& t = R.totals;
    db::FieldValues v{
        {"invno", number},
        {"date", h.date},
        {"sprecno", h.sprecno},
        {"arearecno", h.arearecno},
        {"shiprecno", h.shiprecno},
        {"payrecno", h.payrecno},
        {"payref", h.payref},
        {"pono", h.pono},
        {"othrref", h.othrref},
        {"cancelled", false},
        {"grossamt", t.gross},
        {"discprct", h.discprct},
        {"discamt", h.discprct > 0 ? 0.0 : h.discamt},
        {"cdiscamt", h.discprct > 0 ? t.headerDisc : 0.0},
        {"netamt", t.net},
        {"taxamt", t.lineTax},
        {"arprecno", arprecno},
        {"ctrlrecno", ctrlrecno},
        {"userrecno", CurrentUserRecNo},
        {"valerror", QString()},
        {"htaxamt", h.htaxamt},
        {"taxrecno", h.taxrecno},
        {"remarks", h.remarks},
    };
    if (k == K::SalesInvoice) v.append({"sono", h.sono});
    if (k == K::SalesInvoice && R.cashSale) {
        v.append({"csarpname", h.csarpname});
        v.append({"csarpadd1", h.csarpadd1});
        v.append({"csarpadd2", h.csarpadd2});
        v.append({"csarpadd3", h.csarpadd3});
        v.append({"csarpcp", h.csarpcp});
        v.append({"csarphp", h.csarphp});
    }
    if (k == K::SalesInvoice || k == K::Consignment || k == K::ArCreditNote || k == K::ArDebitNote ||
        k == K::Quotation || k == K::PurchaseOrder)
        v.append({"attn", h.attn});
    if (k == K::SalesInvoice || k == K::Consignment) v.append({"roundamt", RoundDecimals(2, R.shownRounding)});
    if (k == K::SalesInvoice && !R.itemsToInvoice) {
        int qt = 0;
        if (!R.linkNumber.isEmpty()) {
            qt = cdata::scalar(QStringLiteral("select record from quote where invno=:cInvno"), {{"cInvno", R.linkNumber}})
                     .toInt();
        }
        v.append({"qtrecno", qt});
        v.append({"qtno", R.linkNumber});
    }
    if (k == K::ApInvoice) {
        int po = 0;
        if (!R.linkNumber.isEmpty()) {
            po = cdata::scalar(QStringLiteral("select record from porder where invno=:cInvno"), {{"cInvno", R.linkNumber}})
                     .toInt();
        }
        v.append({"porecno", po});
    }
    if (k == K::SalesInvoice || k == K::Consignment) v.append({"do4supp", R.do4supp});
    if (k == K::SalesInvoice || k == K::ApInvoice || k == K::Consignment) v.append({"cashsale", R.cashSale});
    if (k != K::Quotation && k != K::PurchaseOrder) v.append({"batchrecno", h.batchrecno});
    if (k != K::ApInvoice && k != K::ApCreditNote) {
        int sig = 0;
        if (R.signingUser != QLatin1String("<Manual>") && !R.signingUser.isEmpty()) {
            sig = cdata::scalar(QStringLiteral("select record from mnpsmain where realname=:cRealname"),
                                {{"cRealname", R.signingUser}})
                      .toInt();
        }
        v.append({"siguserrecno", sig});
    }
    return v;
}

db::FieldValues lineValues(K k, const DocLine& l, int record)
{
    db::FieldValues v{
        {"salerecno", record},     {"glrecno", l.glrecno},   {"stkrecno", l.stkrecno}, {"maindesc", l.maindesc},
        {"adddesc", l.adddesc},    {"qty", l.qty},           {"unitp", l.unitp},       {"grossamt", l.grossamt},
        {"discamt", l.discamt},    {"discprct", l.discprct}, {"cdiscamt", l.cdiscamt}, {"total", l.total},
        {"taxamt", l.taxamt},      {"taxrecno", l.taxrecno}, {"expdate", l.expdate},
    };
    if (k == K::SalesInvoice || k == K::Consignment) {
        v.append({"gltran4dep", l.gltran4dep});
        v.append({"do4supp", l.do4supp});
    }
    if (IsNoteKind(k)) {
        v.append({"invno", l.invno});
        v.append({"invdate", l.invdate});
        v.append({"remarks", l.remarks});
    }
    if (k == K::SalesInvoice || k == K::ApInvoice || k == K::Consignment) {
        v.append({"impdeclform", l.impdeclform});
        v.append({"cntryrecno", l.cntryrecno});
        v.append({"currecno", l.currecno});
        v.append({"fxamtexgst", l.fxamtexgst});
        v.append({"fxamtgst", l.fxamtgst});
    }
    if (k == K::ApInvoice || k == K::PurchaseOrder || k == K::ApCreditNote || k == K::ApDebitNote)
        v.append({"mancalc", l.mancalc});
    // An invoice made from consignment sales keeps its lines' links to the
    // delivery and the sale, which a later cancellation needs.
    if (k == K::SalesInvoice) {
        v.append({"csnrecno", l.csnrecno});
        v.append({"csnsalerecno", l.csnsalerecno});
    }
    return v;
}

// The document's lines as stored now.
QVector<DocLine> storedLines(K k, int record)
{
    db::Query q;
    q.setDatabaseName(QueryModuleDatabase);
    q.setSqlText(LineListSql(k));
    q.paramByName(QStringLiteral("nSalerecno")).setValue(record);
    q.open();
    QVector<DocLine> lines = ReadLines(q);
    q.close();
    return lines;
}

// The lines as a save writes them, in the order it writes them (that of
// their "Ord", list order among equals).
QVector<DocLine> inWrittenOrder(QVector<DocLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const DocLine& a, const DocLine& b) { return a.ordrec < b.ordrec; });
    return lines;
}

QVector<db::FieldValues> lineRows(K k, const QVector<DocLine>& lines, int record)
{
    QVector<db::FieldValues> rows;
    for (const DocLine& l : lines) rows << lineValues(k, l, record);
    return rows;
}

// The lines a change of the document stores: the user's, or, where the user
// left the lines as the window read them, those stored now (another
// workstation's change of them with them). Lines are compared by what they
// hold and their place, never by their record: every save writes them
// anew. Lines changed here and there too refuse the save (db::Error 8708).
QVector<DocLine> heldLines(K k, const QString& table, int record, const QVector<DocLine>& typed,
                           QVector<DocLine> asRead)
{
    std::stable_sort(asRead.begin(), asRead.end(), [](const DocLine& a, const DocLine& b) {
        return std::tie(a.ordrec, a.record) < std::tie(b.ordrec, b.record);
    });
    cdata::ChildRows read;
    for (const db::FieldValues& row : lineRows(k, asRead, record)) {
        QVariantMap m;
        for (const auto& [name, value] : row) m.insert(name.toLower(), value);
        read << m;
    }
    const QVector<DocLine> lines = inWrittenOrder(typed);
    if (cdata::holdChildRows(table, QStringLiteral("salerecno"), record, read, lineRows(k, lines, record),
                             cdata::RowOrder::Kept) == cdata::ChildRowsWrite::Write)
        return lines;
    return storedLines(k, record);
}

// The creditors' consignment items of a debtors' invoice and their
// quantities, as stored (Lines null) or as the save would store them.
QHash<int, double> consignedQuantities(int Record, const QVector<DocLine>* Lines)
{
    QHash<int, double> out;
    if (!Lines) {
        const db::Result r = cdata::select(
            QStringLiteral("select a.stkrecno, sum(a.qty) from salesdet a join stokdat b on (a.stkrecno=b.record) "
                           "where a.salerecno=:nRecord and b.iscsnc group by a.stkrecno"),
            {{QStringLiteral("nRecord"), Record}});
        for (const db::Row& row : r.rows) out.insert(row.value(0).toInt(), RoundDecimals(4, row.value(1).toDouble()));
        return out;
    }
    for (const DocLine& l : *Lines) {
        if (l.stkrecno <= 0 || !cdata::scalar(QStringLiteral("select iscsnc from stokdat where record=:nRecord"),
                                              {{QStringLiteral("nRecord"), l.stkrecno}})
                                   .toBool())
            continue;
        out[l.stkrecno] = RoundDecimals(4, out.value(l.stkrecno) + l.qty);
    }
    return out;
}

// Why a change of the debtors' invoice Record to Number and Lines is
// refused: a numbered creditors' consignment sale accounts its consigned
// goods to their creditor as sold, and would go on doing so whatever the
// invoice came to say; its lines name the invoice by its number too (the
// creditor's statement of sales prints it). Empty when nothing stands on
// the invoice or both are unchanged.
QString consignedGoodsChangeRefusal(int Record, const QString& Number, const QVector<DocLine>& Lines)
{
    const QString sale = CreditorConsignmentSaleOfInvoice(Record);
    if (sale.isEmpty()) return QString();
    const QString stored =
        cdata::scalar(QStringLiteral("select invno from sales where record=:nRecord"), {{QStringLiteral("nRecord"), Record}})
            .toString()
            .trimmed();
    if (stored == Number.trimmed() && consignedQuantities(Record, nullptr) == consignedQuantities(Record, &Lines))
        return QString();
    return QStringLiteral("Creditor's consignment sale ") + sale +
           QStringLiteral(" accounts the consignment items of this invoice as sold: the invoice's number and those "
                          "items' quantities cannot be changed. Delete or cancel that consignment sale first");
}

// Whether a held change leaves the lines as the window read them, so that
// the save keeps the lines stored now (heldLines).
bool linesLeftAsRead(const DocumentSaveRequest& R, int record)
{
    if (R.adding || R.headerAsRead.isEmpty()) return false;
    QVector<DocLine> asRead = R.linesAsRead;
    std::stable_sort(asRead.begin(), asRead.end(), [](const DocLine& a, const DocLine& b) {
        return std::tie(a.ordrec, a.record) < std::tie(b.ordrec, b.record);
    });
    return lineRows(R.kind, asRead, record) == lineRows(R.kind, inWrittenOrder(R.lines), record);
}

int preferInt(const QString& field)
{
    return cdata::scalar(QStringLiteral("select %1 from prefer").arg(field)).toInt();
}

// A row of the tax step: on the tax code's account and carrying the whole
// amount as its tax. The rows of the GL-code groups come before them.
bool isTaxRow(const GLEntry& e, const DocumentPostingContext& c)
{
    return e.tranrecno2 == 0 && e.taxrecno > 0 && e.glrecno == c.taxAccount.value(e.taxrecno) &&
           qFuzzyCompare(1.0 + std::abs(e.taxdebit), 1.0 + e.debit + e.credit);
}

// The general-ledger rows in their three steps: the GL-code groups, the tax
// amounts, then the document's own rows (control account, discount,
// rounding, header tax), which carry its record.
void writeGLRows(const PostingPlan& plan, const DocumentPostingContext& context, const ui::Progress& progress)
{
    enum { Groups, Tax, Document } stage = Groups;
    progress.step(QStringLiteral("Posting To General Ledger..."));
    for (const GLEntry& e : plan.gl) {
        if (stage == Groups && e.tranrecno2 == 0 && isTaxRow(e, context)) {
            stage = Tax;
            progress.step(QStringLiteral("Posting Tax Amounts..."));
        }
        if (stage != Document && e.tranrecno2 != 0) {
            if (stage == Groups) progress.step(QStringLiteral("Posting Tax Amounts..."));
            stage = Document;
            progress.step(QStringLiteral("Posting To General Ledger..."));
        }
        PostGLEntry(e);
    }
    if (stage == Groups) progress.step(QStringLiteral("Posting Tax Amounts..."));
    if (stage != Document) progress.step(QStringLiteral("Posting To General Ledger..."));
}

}  // namespace

QString DocumentSaveFailedMessage()
{
    return QStringLiteral("This transaction could not be saved at this time. Please try again later.");
}

QString CheckDocumentBeforeSave(const DocumentSaveRequest& R)
{
    const DocumentKindInfo& k = KindInfo(R.kind);
    if (R.lines.isEmpty())
        return L1(k.docWord) + QStringLiteral(" transaction cannot be saved if there are no details");
    if ((isInvoice(R.kind) || R.kind == K::Consignment) && R.totals.net < 0)
        return QStringLiteral("The ") + L1(k.kindWord) + QStringLiteral(" amount cannot be negative");
    // What is sold from and returned to a delivery is booked against its
    // line of the item: an item on two lines would be booked twice.
    if (R.kind == K::Consignment) {
        QVector<int> items;
        for (const DocLine& l : R.lines) items << l.stkrecno;
        return CheckConsignmentLinesOnce(items);
    }
    return {};
}

DocumentSaveResult SaveDocument(DocumentSaveRequest& R, const ui::Progress& Progress)
{
    DocumentSaveResult result;
    result.message = CheckDocumentBeforeSave(R);
    if (!result.message.isEmpty()) {
        result.outcome = DocumentSaveResult::Refused;
        return result;
    }
    const K kind = R.kind;
    const DocumentKindInfo& k = KindInfo(kind);
    const QString tranType = L1(k.tranType);
    const DocHeader& h = R.header;
    QString number = h.invno;
    bool assigned = false;
    int record = R.adding ? 0 : h.record;

    try {
        db::Transaction tx(cdata::database());

        // A closed period is judged here as well as in the window, which can
        // be passed by, and before a number is drawn: the new date and, for
        // a change, the date the document is stored under (moving a
        // document out of a closed period changes it as much as moving one
        // in). Each date is judged by what moves stock on it: the lines the
        // save stores on the new date, the stored lines on the stored date;
        // a stock consolidation shuts its period to them, whenever it was
        // made. An invoice of items still to be invoiced ("!?") has posted
        // nothing under its stored date.
        if (KindKeepsToClosedPeriod(kind)) {
            const ClosedYear closed = ReadClosedYear();
            QVector<StockMovement> moves = DocumentLinesStockMoves(kind, h, R.lines);
            StoredDocument stored;
            if (!R.adding) {
                stored = ReadStoredDocument(tranType, record);
                if (!stored.trantype.isEmpty() && stored.number == QLatin1String("!?")) stored = StoredDocument();
            }
            QVector<StockMovement> storedMoves;
            if (!stored.trantype.isEmpty()) {
                storedMoves = DocumentStockMoves(stored, ReadDocumentPostingContext());
                // Lines left as the window read them are stored as they
                // stand now, another workstation's change with them.
                if (linesLeftAsRead(R, record)) moves += storedMoves;
            }
            QString shut = CheckSourceClosedPeriod(h.date, moves, closed);
            if (shut.isEmpty() && !stored.trantype.isEmpty())
                shut = CheckSourceClosedPeriod(stored.date, storedMoves, closed);
            if (!shut.isEmpty()) {
                result.outcome = DocumentSaveResult::Refused;
                result.message = shut;
                return result;
            }
        }

        if (kind == K::SalesInvoice && !R.adding) {
            if (const QString held = consignedGoodsChangeRefusal(record, number, R.lines); !held.isEmpty()) {
                result.outcome = DocumentSaveResult::Refused;
                result.message = held;
                return result;
            }
        }

        // The number: drawn inside this transaction, so that two workstations
        // never draw the same one; a typed number is checked again here,
        // where no other save can slip in between the check and the write.
        if (R.adding && number.isEmpty() && k.numberKey[0] != '\0') {
            Progress.step(QStringLiteral("Extracting Next Number..."));
            do {
                NextDocumentNumber(L1(k.numberKey), number);
            } while (DocumentNumberTaken(kind, number, 0));
            assigned = true;
        } else if (number != QLatin1String("!?") && DocumentNumberTaken(kind, number, record)) {
            result.outcome = DocumentSaveResult::Refused;
            result.message = QStringLiteral("Duplicate ") + L1(k.kindWord) + QStringLiteral(" number found");
            return result;
        }

        Progress.step(QStringLiteral("Saving Header Data..."));
        const int arprecno =
            cdata::scalar(QStringLiteral("select record from %1 where arpcode=:cArpcode").arg(L1(k.partyTable)),
                          {{"cArpcode", R.partyCode}})
                .toInt();
        const int ctrlrecno = preferInt(ControlAccountField(kind));

        WriteUserLog(R.module, R.adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), number);

        const db::FieldValues header = headerValues(R, h, number, arprecno, ctrlrecno);
        const QString headerTable = L1(k.headerTable);
        // The lines the save stores: the user's, or, where the user left the
        // lines as read, those stored now.
        QVector<DocLine> lines = R.lines;
        if (R.adding) {
            record = static_cast<int>(cdata::insert(headerTable, header));
        } else if (!R.headerAsRead.isEmpty()) {
            // Another workstation's changes to the fields left alone here
            // survive; one to a field changed here too refuses the save.
            cdata::updateChanged(headerTable, record, R.headerAsRead, header,
                                 {QStringLiteral("userrecno"), QStringLiteral("valerror")});
            lines = heldLines(kind, L1(k.lineTable), record, R.lines, R.linesAsRead);
        } else {
            cdata::update(headerTable, record, header);
        }

        // What the earlier save of the document wrote.
        const QVariantMap rec{{"nSalerecno", record}};
        if (k.postsStock) {
            Progress.step(QStringLiteral("Reversing Stock Posting..."));
            // An invoice made from consignment sales took its goods back
            // from the consignee before sending them out: both go, as its
            // plan posts both again.
            const bool fromConsignment =
                kind == K::SalesInvoice &&
                cdata::scalar(QStringLiteral("select fromcsn from sales where record=:nRecord"), {{"nRecord", record}})
                    .toBool();
            const ConsignmentSalesReversal withSales(fromConsignment);
            ReverseStockMovements(tranType, record, true);
        }
        if (k.partyPosting != PartyPosting::None) {
            Progress.step(QStringLiteral("Reversing Subsidiary Ledger Posting..."));
            ReverseArApLedgerEntries({tranType, record, 0, true});
        }
        // A debtors' invoice's earlier lines go with its stock reversal.
        if (kind != K::SalesInvoice) Progress.step(QStringLiteral("Reversing Body Data Posting..."));
        cdata::execute(QStringLiteral("delete from %1 where salerecno=:nSalerecno").arg(L1(k.lineTable)), rec);
        if (IsNoteKind(kind))
            cdata::execute(QStringLiteral("delete from %1 where salerecno=:nSalerecno").arg(L1(k.invRefTable)), rec);

        // What the document posts is worked out from it as stored, as the
        // ledger rebuild works it out again.
        const bool posts = k.postsStock || k.postsGL || k.partyPosting != PartyPosting::None;
        DocumentPostingContext context;
        if (posts) {
            context = ReadDocumentPostingContext();
            context.userrecno = CurrentUserRecNo;
        }
        // An invoice's own party-ledger row comes from its header alone, so
        // it is worked out and posted before the lines are stored (none for
        // a cash sale or goods still to be supplied).
        if (k.partyPosting == PartyPosting::Document) {
            const PostingPlan headerPlan = PlanDocumentPosting(ReadStoredDocument(tranType, record), context);
            if (!headerPlan.party.isEmpty()) {
                Progress.step(QStringLiteral("Posting To Subsidiary Ledger..."));
                for (const ArApLedgerEntry& e : headerPlan.party) PostArApLedgerEntry(e);
            }
        }
        // Before the lines are stored: the reversal of a creditors' invoice
        // also deletes its lines.
        if (k.postsGL) {
            Progress.step(QStringLiteral("Reversing GL Transaction Posting..."));
            ReverseGLEntries(tranType, record, true);
        }

        // The lines, in the order of their "Ord" (list order among equals):
        // stored in that order, they are posted in it.
        Progress.step(QStringLiteral("Posting Body Data..."));
        std::stable_sort(lines.begin(), lines.end(),
                         [](const DocLine& a, const DocLine& b) { return a.ordrec < b.ordrec; });
        const int lineCount = static_cast<int>(lines.size());
        for (int i = 0; i < lineCount; ++i) {
            cdata::insert(L1(k.lineTable), lineValues(kind, lines[i], record));
            Progress.position(i + 1, lineCount);
        }

        PostingPlan plan;
        if (posts) plan = PlanDocumentPosting(ReadStoredDocument(tranType, record), context);
        // The lines' postings: stock movements and, for notes, a party row
        // per line. An invoice's party row was posted above.
        if (k.partyPosting != PartyPosting::Document) {
            for (const ArApLedgerEntry& e : plan.party) PostArApLedgerEntry(e);
        }
        for (const StockMovement& m : plan.stock) PostStockMovement(m);
        // One mark for the save: the flag is the same however many lines moved.
        if (!plan.stock.isEmpty()) MarkStockCostsStale();
        if (k.postsGL && !(kind == K::SalesInvoice && R.do4supp)) {
            writeGLRows(plan, context, Progress);
        } else {
            for (const GLEntry& e : plan.gl) PostGLEntry(e);
        }
        // A changed delivery's lines were written again without what its sales
        // and returns booked on them.
        if (kind == K::Consignment && !R.adding) UpdateConsignmentQuantities(static_cast<int>(record));
        // Committed even when the folder's disk did not sync it: a retry
        // would post it twice.
        CommitSave(tx);
    } catch (...) {
        const SaveResult failed = SaveResultOf(std::current_exception(), QStringLiteral("SaveDocument"));
        result.outcome = DocumentSaveResult::Failed;
        result.ending = failed.outcome;
        result.message = SaveMessage(failed, DocumentSaveFailedMessage());
        return result;
    }

    R.header.record = record;
    R.header.invno = number;
    Settings[slot::SavedRecNo] = record;
    Settings[slot::DataChanged] = true;
    result.outcome = DocumentSaveResult::Saved;
    result.record = record;
    result.number = number;
    result.numberAssigned = assigned;
    if (assigned) result.message = L1(k.docWord) + QStringLiteral(" number successfully assigned");
    return result;
}
