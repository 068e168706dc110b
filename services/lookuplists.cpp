// The lists of the lookup dialog: for each lookup code its rows (a shared
// query of the query module, or a statement with bound values), columns,
// title, the column handed back and the form of Add. A subsystem adds its
// lists here; the dialog only shows them.

#include "services/lookups.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/companydata.h"

#include <QRegularExpression>

namespace {

// The column widths of the lists. Code and name together span 536, which the single-column lists
// use; kGridWidth less 200 leaves 401 for the first column beside a 200-wide amount.
constexpr int kGridWidth = 601;
constexpr int kCodeWidth = 129;
constexpr int kNameWidth = 407;
constexpr int kThirdWidth = 63;
const Qt::Alignment kCentred = Qt::AlignCenter;

// Turns a UTF-8 literal into a QString, so the tables and calls below can name queries, fields and
// captions as plain char pointers.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A column given no width keeps 0 and no alignment.
LookupColumn col(const char* field, const char* caption, int width = 0, Qt::Alignment a = {})
{
    return {s(field), s(caption), width, a};
}

LookupColumn codeCol(const char* field = "code", const char* caption = "Code")
{
    return col(field, caption, kCodeWidth);
}

LookupColumn nameCol(const char* field = "name", const char* caption = "Name")
{
    return col(field, caption, kNameWidth);
}

// DescribeLookup reads this once per description, so every branch of one list sees the same
// drill-down value.
bool drillDown()
{
    return Settings[slot::DrillDownOpen].toBool();
}

// The caller's values arrive in numbered Settings slots and are read here by number. A slot that
// converts to 0 or empty text adds no condition in the branches below.
int slotInt(int n)
{
    return Settings[n].toInt();
}

QString slotText(int n)
{
    return Settings[n].toString();
}

// A table name handed over in a slot: a plain name (an optional ".dat" of
// the scratch names dropped), never statement text.
QString plainTableName(const QString& name)
{
    // Example: " Expay.DAT " becomes "Expay". A table name cannot be a bound value, so the name is
    // checked instead: letters, digits and underscores, not starting with a digit.
    QString t = name.trimmed();
    if (t.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) t.chop(4);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(t).hasMatch()) {
        // A name such as "my table" throws an engine error before any statement is built, so
        // DescribeLookup does not return.
        throw db::Error(db::ErrEngine, QStringLiteral("\"%1\" is not a valid table name").arg(name));
    }
    return t;
}

// A condition joined to the statement: behind " where" the first time,
// behind " and" after.
void addCondition(QString& sql, const QString& condition)
{
    // The test looks for " where " anywhere in the text. For "select … from gltran" with a batch
    // and a type, this gives "… where batchrecno=:nBatchrecno and trantype=:cTrantype".
    sql += sql.contains(QLatin1String(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
    sql += condition;
}

// The batch suffix of the title while batch processing is on.
QString batchSuffix()
{
    // Nothing while batches are off. Slot 25's text, when set, wins over the consignment wording,
    // which needs slot 36 to be exactly "CSNS".
    if (!Settings[slot::BatchesOn].toBool()) return {};
    if (!slotText(25).isEmpty()) return QStringLiteral(" (Batch ID: ") + slotText(25) + QStringLiteral(")");
    if (slotText(36) == QLatin1String("CSNS")) return QStringLiteral(" (Created From Consignment Sales)");
    return {};
}

// The date and party-name columns of the document lists.
void dateAndParty(LookupList& l, bool debtors, const char* dateField = "date")
{
    // The date column is 120 wide and centred, and the name column 550; its caption follows the
    // side.
    l.columns << col(dateField, "Date", 120, kCentred)
              << LookupColumn{QStringLiteral("arpname"),
                              debtors ? QStringLiteral("Debtor's Name") : QStringLiteral("Creditor's Name"), 550};
}

void sharedList(LookupList& l, const char* query)
{
    l.sharedQuery = s(query);
}

}  // namespace

// Builds a fresh description for each call. The Add settings come from the adds table, then the
// rows, columns, title and returned field are chosen by code. Any code no case names falls to the
// stock list.
LookupList DescribeLookup(int code)
{
    LookupList l;
    const bool drill = drillDown();

    // The Add forms.
    const struct {
        int lookup;
        int add;
        const char* form;
    } adds[] = {
        {9000120, mod::AddLocations, "TfrmAreadet"}, {9000125, mod::AddBusinessTypes, "TfrmAreadet"}, {9000130, 1000405, "TfrmAreadet"},
        {9000135, mod::AddPaymentTypes, "TfrmAreadet"}, {9000155, mod::AddGLCodes, "TfrmGlcode"},  {9000195, mod::AddAssets, "TfrmAssetdet"},
        {9000235, mod::ManageGLCodes, "TfrmAreadet"}, {9800000, mod::AddDebtors, "TfrmArpcode"}, {9800050, mod::AddCreditors, "TfrmArpcode"},
        {9800100, mod::AddStockData, "TfrmStockdet"}, {9800105, mod::AddSalesmenData, "TfrmSpdet"},
        // The MSIC codes of a return are the company's own industry codes:
        // the list leaves out the placeholders a new company starts with,
        // so it is where the first real one is added.
        {9000420, mod::AddIndustryCodes, "TfrmAreadet"},
    };
    // The loop scans every row without stopping. A code absent from the table keeps addCode and
    // addForm at their defaults.
    for (const auto& a : adds) {
        if (a.lookup == code) {
            l.addCode = a.add;
            l.addForm = s(a.form);
        }
    }
    // The four lists that switch to qryDrillglac in drill-down offer Add only when drill-down is
    // off. The eight below always offer it, and every other code leaves addOffered at its default.
    switch (code) {
    case 9800000:
    case 9800050:
    case 9000155:
    case 9800100:
        l.addOffered = !drill;
        break;
    case 9000235:
    case 9800105:
    case 9000120:
    case 9000125:
    case 9000135:
    case 9000130:
    case 9000195:
    case 9000420:
        l.addOffered = true;
        break;
    default:
        break;
    }

    // The stock list: the list of every code no other row names.
    const auto stockList = [&] {
        l.title = QStringLiteral("Code Selection for Stock Data");
        sharedList(l, drill ? "qryDrillglac" : "qryStockhelp");
        l.columns = {codeCol(), nameCol(), col("ums", "UMS", kThirdWidth)};
    };
    // Every GL account list returns glcode and sorts on its first column.
    const auto glList = [&](const char* query, const char* title) {
        sharedList(l, query);
        l.title = s(title);
        l.columns = {codeCol("glcode"), nameCol("glname"), col("gltype", "Type", kThirdWidth)};
        l.returned = QStringLiteral("glcode");
        l.sortFirstColumn = true;
    };
    // A list with its own statement instead of a shared query; the caller still sets the columns.
    const auto ownList = [&](const QString& sql, const QString& title, const QString& returned) {
        l.sql = sql;
        l.title = title;
        l.returned = returned;
    };
    // Invoices and similar documents with their date and party.
    const auto documents = [&](const char* table, bool debtors, const char* numberField) {
        QString sql = QStringLiteral("select a.%1, a.date, b.arpname from %2 a left join %3 b on (a.arprecno=b.record)")
                          .arg(s(numberField), s(table), debtors ? QStringLiteral("ardata") : QStringLiteral("apdata"));
        return sql;
    };
    const auto batchCondition = [&](QString& sql, const char* field) {
        // The batch filter applies only when slot 26 holds a record above 0; the record is bound
        // as nBatchrecno.
        if (slotInt(26) > 0) {
            addCondition(sql, s(field) + QStringLiteral("=:nBatchrecno"));
            l.params.insert(QStringLiteral("nBatchrecno"), slotInt(26));
        }
    };
    // Example: ("Debtors' ", "Invoice") gives "Selection Of Debtors' Invoice Numbers".
    const auto numberTitle = [](const QString& party, const QString& kind) {
        return QStringLiteral("Selection Of ") + party + kind + QStringLiteral(" Numbers");
    };
    const QString debtorsWord = QStringLiteral("Debtors' ");
    const QString creditorsWord = QStringLiteral("Creditors' ");

    switch (code) {
    // ---- master codes
    case 9800000:
    case 9800050: {
        const bool debtors = code == 9800000;
        // In drill-down both sides use qryDrillglac, with the same columns and return field.
        sharedList(l, drill ? "qryDrillglac" : (debtors ? "qryArdatahelp" : "qryApdatahelp"));
        l.columns = {codeCol("arpcode"), nameCol("arpname")};
        l.returned = QStringLiteral("arpcode");
        l.sortFirstColumn = true;
        l.title = QStringLiteral("Code Selection for ") + (debtors ? QStringLiteral("Debtors'") : QStringLiteral("Creditors'")) +
                  QStringLiteral(" Data");
        break;
    }
    case 9800105:
        sharedList(l, "qrySphelp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Salesmen Data");
        break;
    case 9000120:
        sharedList(l, "qryAreahlp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Location Data");
        break;
    case 9000125:
        sharedList(l, "qryArptypehelp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Business Types");
        break;
    case 9000135:
        sharedList(l, "qryPaytypehelp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Payment Types");
        break;
    case 9000130:
        sharedList(l, "qryCctypehelp");
        l.columns = {col("name", "Credit Card Name", kCodeWidth + kNameWidth)};
        l.returned = QStringLiteral("name");
        l.title = QStringLiteral("Selection for Credit Card Types");
        break;
    case 9800110:
        sharedList(l, "qryStartdate");
        l.columns = {col("startdate", "Start Date", kCodeWidth), col("enddate", "End Date", kNameWidth)};
        l.returned = QStringLiteral("startdate");
        l.title = QStringLiteral("Selection for Price Table Start Dates");
        break;
    case 9000195:
        sharedList(l, "qryAsset");
        l.columns = {codeCol(), nameCol("sname")};
        l.title = QStringLiteral("Code Selection for Assets");
        break;
    case 9000245:
        sharedList(l, "qryAssetcat");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Asset Categories");
        break;
    case 9000335:
        sharedList(l, "qryCgasum");
        l.columns = {codeCol(), nameCol("sname")};
        l.title = QStringLiteral("Selection for Asset Codes With Capital Goods Adjustments");
        break;
    case 9000200:
        sharedList(l, "qryWno");
        l.columns = {codeCol("wno"), nameCol("arpname", "Debtor's Name")};
        l.returned = QStringLiteral("wno");
        l.title = QStringLiteral("Code Selection for Warranties");
        break;
    case 9000235:
        sharedList(l, "qryIdcode");
        l.columns = {codeCol(), nameCol("desc")};
        l.title = QStringLiteral("Code Selection for Income/Deduction Data");
        break;
    case 9000250:
        sharedList(l, "qryTaxanly");
        l.columns = {codeCol(), nameCol("desc")};
        l.title = QStringLiteral("Selection for Tax Analysis Codes");
        break;
    case 9000255:
        l.columns = {codeCol(), nameCol("desc"), col("rate", "Rate", kThirdWidth)};
        l.title = QStringLiteral("Selection for GST Tax Codes");
        // Without a filter the shared tax-code list is used. With one, only the codes whose type
        // starts with it are listed, shown as "code (type)". The title reads "Supplies" for "S"
        // and "Purchases" for any other value.
        if (HelpFilter.isEmpty()) {
            sharedList(l, "qryTaxcode");
        } else {
            // The filter is a value: bound, never part of the text.
            l.sql = QStringLiteral("select type, code||' ('||type||')' as code, desc, rate from taxcode "
                                   "where left(type,1)=:cType and showinhelp order by type, code");
            l.params.insert(QStringLiteral("cType"), HelpFilter);
            l.title += QStringLiteral(" (") +
                       (HelpFilter == QLatin1String("S") ? QStringLiteral("Supplies") : QStringLiteral("Purchases")) +
                       QStringLiteral(" Only)");
        }
        break;
    case 9000155:
        glList(drill ? "qryDrillglac" : "qryGlac", "Code Selection for General Ledger");
        break;
    case 9000240:
        glList("qryGlgrphlp", "Code Selection for GL Groups");
        break;
    case 9000230:
        glList("qryExcgl", "Expense Code Selection For Employee");
        // The employee record from slot 32 goes to the shared query as nEmprecno, with
        // reopenShared set.
        l.sharedParams.insert(QStringLiteral("nEmprecno"), slotInt(32));
        l.reopenShared = true;
        break;
    case 9000315:
        // glList sets the columns, return field and sorting. Its shared query is then cleared so
        // the dialog runs the statement instead, which lists each GL account used on any claim
        // line once.
        glList("", "Expense Code Selection");
        l.sharedQuery.clear();
        l.sql = QStringLiteral("select distinct b.glcode, b.glname, b.gltype from exclaim2 a left join glac b "
                               "on (a.glrecno=b.record) order by b.glcode ");
        break;
    case 9000215:
        sharedList(l, "qryGlac");
        l.columns = {col("glname", "Name", kCodeWidth + kNameWidth)};
        l.returned = QStringLiteral("glname");
        l.sortFirstColumn = true;
        l.title = QStringLiteral("Expense Description Selection");
        break;
    case 9000210:
        sharedList(l, "qryEmphelp");
        l.columns = {codeCol("eno"), nameCol("ename")};
        l.returned = QStringLiteral("eno");
        l.title = QStringLiteral("Code Selection for Employee Data");
        break;
    case 9000320:
        // Only employees who have at least one row in exlimit are listed.
        ownList(QStringLiteral("select eno, ename from employee where record in (select distinct emprecno from exlimit) "
                               "order by eno "),
                QStringLiteral("Code Selection for Employee Data In Expense Limits Table"), QStringLiteral("eno"));
        l.columns = {codeCol("eno"), nameCol("ename")};
        break;
    case 9000220:
        sharedList(l, "qryEmphelp");
        l.columns = {col("ename", "Name", kCodeWidth + kNameWidth)};
        l.returned = QStringLiteral("ename");
        l.sortFirstColumn = true;
        l.title = QStringLiteral("Employee Name Selection");
        break;
    case 9000260: {
        // The batches of the module the caller set on the shared query,
        // leaving out one batch (or, for a module word with a second batch
        // ID, limited to that module and leaving that batch out).
        db::Query* batches = dtaQry ? dtaQry->FindQuery(QStringLiteral("qrySelebatch")) : nullptr;
        const db::Param* module = batches ? batches->findParam(QStringLiteral("cModule")) : nullptr;
        // Batch IDs starting "!!" and hidden batches are always left out.
        l.sql = QStringLiteral("select * from batch where module=:cModule and left(batchid,2)<>'!!' and not hide");
        l.params.insert(QStringLiteral("cModule"), module ? module->value() : QVariant(QString()));
        // With slots 36 and 98 both set, the list is narrowed to slot 36's module and slot 98's
        // batch is excluded; otherwise slot 95's batch is excluded.
        if (!slotText(36).isEmpty() && !slotText(98).isEmpty()) {
            l.sql += QStringLiteral(" and module=:cFilterModule and batchid<>:cExclude");
            l.params.insert(QStringLiteral("cFilterModule"), slotText(36));
            l.params.insert(QStringLiteral("cExclude"), slotText(98));
        } else {
            l.sql += QStringLiteral(" and batchid<>:cExclude");
            l.params.insert(QStringLiteral("cExclude"), slotText(95));
        }
        l.sql += QStringLiteral(" order by batchid");
        l.columns = {codeCol("batchid", "Batch ID"), nameCol("description", "Description")};
        l.returned = QStringLiteral("batchid");
        l.title = QStringLiteral("Selection for Batch IDs");
        break;
    }

    // ---- document numbers
    case 9000170:
    case 9000340:
    case 9800115:
    case 9000385: {
        // 9800115 reads sales and 9000385 consign on the debtors' side; 9000170 and 9000340 read
        // apinv on the creditors' side.
        const bool debtors = code == 9800115 || code == 9000385;
        const char* table = code == 9800115 ? "sales" : code == 9000385 ? "consign" : "apinv";
        QString sql = documents(table, debtors, "invno");
        batchCondition(sql, "a.batchrecno");
        // 9000340 keeps only creditors with a non-empty arpsbappno, and at 651 it shows only the
        // number column.
        if (code == 9000340) addCondition(sql, QStringLiteral("b.arpsbappno<>''"));
        if (code == 9800115 && slotText(36) == QLatin1String("CSNS")) addCondition(sql, QStringLiteral("a.fromcsn"));
        sql += QStringLiteral(" order by a.invno ");
        l.sql = sql;
        l.returned = QStringLiteral("invno");
        l.columns = {codeCol("invno", code == 9000385 ? "CSN No." : "Invoice Number")};
        if (code != 9000340) dateAndParty(l, debtors);
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord,
                              code == 9000385 ? QStringLiteral("Consignment ") : QStringLiteral("Invoice"));
        // Only the two debtor lists carry the batch suffix in their title.
        if (code == 9800115 || code == 9000385) l.title += batchSuffix();
        break;
    }
    case 9000390:
    case 9000395:
    case 9000400:
    case 9000405:
    case 9000415: {
        const bool debtors = code == 9000390 || code == 9000395;
        const char* table = code == 9000390   ? "csnsale"
                            : code == 9000395 ? "csnretn"
                            : code == 9000400 ? "csncrct"
                            : code == 9000405 ? "csncret"
                                              : "csncsal";
        // 9000390 and 9000415 read "Sales", 9000400 "Receipt", and 9000395 and 9000405 "Return".
        const char* word = code == 9000390 || code == 9000415 ? "Sales" : code == 9000400 ? "Receipt" : "Return";
        l.sql = documents(table, debtors, "tranno") + QStringLiteral(" order by a.tranno ");
        l.returned = QStringLiteral("tranno");
        const char* caption = code == 9000390 ? "CSN Sales No." : code == 9000395 ? "CSN Retn No." : "Invoice Number";
        l.columns = {codeCol("tranno", caption)};
        dateAndParty(l, debtors);
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord, QStringLiteral("Consignment ") + s(word));
        break;
    }
    case 9000205:
        ownList(QStringLiteral("select invno from wcbill where invno<>'' order by invno "),
                numberTitle(QStringLiteral("Warranty Claim "), QStringLiteral("Invoice")), QStringLiteral("invno"));
        l.columns = {codeCol("invno", "Invoice Number")};
        break;
    case 9000355:
    case 9000360: {
        // The party's invoices with what is left of them: the ledger rows
        // summed per invoice (the earliest date), keeping those still owed.
        const bool debtors = code == 9000355;
        // Rows are summed per invoice reference for the party in slot 2. Example: an invoice with
        // debit rows 100.00 and -40.00 sums to 60.00 and is kept on the debtors' side. Creditors'
        // invoices are kept only while their sum is below 0.00. The date shown is the invoice's
        // earliest.
        l.sql = QStringLiteral("select invno, trandate, debit from (select invref as invno, min(trandate) as trandate, "
                               "sum(debit) as debit from %1 where arprecno=:nArprecno group by invref) "
                               "where debit%2 order by invno")
                    .arg(debtors ? QStringLiteral("arledger") : QStringLiteral("apledger"),
                         debtors ? QStringLiteral(">0.00") : QStringLiteral("<0.00"));
        l.params.insert(QStringLiteral("nArprecno"), slotInt(2));
        l.returned = QStringLiteral("invno");
        l.columns = {codeCol("invno", "Invoice Number"), col("trandate", "Date", kNameWidth - 50, kCentred),
                     col("debit", "Amount", kThirdWidth + 50, Qt::AlignRight | Qt::AlignVCenter)};
        l.amountField = QStringLiteral("debit");
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord, QStringLiteral("Invoice"));
        break;
    }
    case 9000375: {
        const QString mode = slotText(36).toUpper();
        // The empty check is needed because an empty string is contained in any string. Example:
        // "arcn" upper-cases to "ARCN" and reads sales and salesdet; "APCN" reads apinv and
        // apinv2.
        const bool debtors = !mode.isEmpty() && QStringLiteral("_ARCN_ARDN_").contains(mode);
        // Only the party's invoices with at least one line for the stock record in slot 91 are
        // listed; slot 6's text is appended to the title.
        l.sql = QStringLiteral("select invno, date as trandate from %1 where arprecno=:nArprecno and record in "
                               "(select salerecno from %2 where stkrecno=:nStkrecno) order by invno, trandate")
                    .arg(debtors ? QStringLiteral("sales") : QStringLiteral("apinv"),
                         debtors ? QStringLiteral("salesdet") : QStringLiteral("apinv2"));
        l.params.insert(QStringLiteral("nArprecno"), slotInt(2));
        l.params.insert(QStringLiteral("nStkrecno"), slotInt(91));
        l.returned = QStringLiteral("invno");
        l.columns = {codeCol("invno", "Invoice Number"), col("trandate", "Date", kNameWidth, kCentred)};
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord, QStringLiteral("Invoice")) +
                  QStringLiteral(" With Stock Code ") + slotText(6);
        break;
    }

    // ---- transaction numbers
    case 9000150:
    case 9000265:
    case 9000270:
    case 9000180:
    case 9000280:
    case 9000285: {
        const struct {
            int code;
            const char* table;
            bool debtors;
            bool byParty;
            const char* shortWord;
            const char* longWord;
        } rows[] = {
            {9000150, "arcn", true, false, "C/Note", "Credit Note"},
            {9000265, "ardn", true, false, "D/Note", "Debit Note"},
            {9000270, "apcn", false, false, "C/Note", "Credit Note"},
            {9000180, "apdn", false, false, "D/Note", "Debit Note"},
            {9000280, "quote", true, true, "Quote", "Quotation"},
            {9000285, "porder", false, true, "P/Order", "Purchase Order"},
        };
        // Only the row matching code is used. Quotations and purchase orders are filtered by the
        // party in slot 20 when it is above 0, and the notes by batch.
        for (const auto& r : rows) {
            if (r.code != code) continue;
            QString sql = QStringLiteral("select a.invno as tranno, a.date, b.arpname from %1 a left join %2 b "
                                         "on (a.arprecno=b.record)")
                              .arg(s(r.table), r.debtors ? QStringLiteral("ardata") : QStringLiteral("apdata"));
            if (r.byParty) {
                if (slotInt(20) > 0) {
                    addCondition(sql, QStringLiteral("a.arprecno=:nArprecno"));
                    l.params.insert(QStringLiteral("nArprecno"), slotInt(20));
                }
            } else {
                batchCondition(sql, "a.batchrecno");
            }
            l.sql = sql + QStringLiteral(" order by a.invno ");
            l.returned = QStringLiteral("tranno");
            // The column starts with an empty caption and is then given the row's word, e.g.
            // "C/Note No.".
            l.columns = {codeCol("tranno", "")};
            l.columns[0].caption = s(r.shortWord) + QStringLiteral(" No.");
            dateAndParty(l, r.debtors);
            l.title = QStringLiteral("Selection for ") + s(r.longWord) + QStringLiteral(" Numbers");
        }
        break;
    }
    case 9000165: {
        // The payee, or the description when there is none.
        QString sql = QStringLiteral("select tranno, trandate, case when payee<>'' then payee else desc end as payee "
                                     "from gltran");
        batchCondition(sql, "batchrecno");
        // A non-empty slot 80 narrows the list to that transaction type, bound as a value.
        if (!slotText(80).isEmpty()) {
            addCondition(sql, QStringLiteral("trantype=:cTrantype"));
            l.params.insert(QStringLiteral("cTrantype"), slotText(80));
        }
        l.sql = sql + QStringLiteral(" order by tranno ");
        l.returned = QStringLiteral("tranno");
        l.columns = {codeCol("tranno", "Tran. No."), col("trandate", "Date", 120, kCentred),
                     col("payee", "Payee/Description", 550)};
        l.title = QStringLiteral("Selection for GL Transaction Numbers") + batchSuffix();
        break;
    }
    case 9000190: {
        QString sql = QStringLiteral("select tranno, date, desc from stokadj");
        batchCondition(sql, "batchrecno");
        l.sql = sql + QStringLiteral(" order by tranno ");
        l.returned = QStringLiteral("tranno");
        l.columns = {codeCol("tranno", "Tran. No."), col("date", "Date", 120, kCentred), col("desc", "Description", 550)};
        l.title = QStringLiteral("Selection for Stock Adjustment Numbers");
        break;
    }
    case 9000175:
    case 9000185:
    case 9000225:
    case 9000325: {
        const char* table = code == 9000175 ? "payment" : code == 9000185 ? "stokrct" : "expay";
        // 9000225 and 9000325 both map to expay, but 9000325 reads its table name from slot 73.
        // That name is checked by plainTableName because it is written into the statement text.
        const QString name = code == 9000325 ? plainTableName(slotText(73)) : s(table);
        l.sql = QStringLiteral("select tranno from %1 order by tranno").arg(name);
        l.returned = QStringLiteral("tranno");
        // 9000325 takes "Asset Transaction"; 9000225 replaces both caption and title below.
        const QString word = code == 9000175   ? QStringLiteral("Transaction")
                             : code == 9000185 ? QStringLiteral("Stock Receipt")
                                               : QStringLiteral("Asset Transaction");
        if (code == 9000225) {
            l.columns = {col("tranno", "Expense Claim Transaction Numbers", kCodeWidth + kNameWidth)};
            l.title = QStringLiteral("Selection for Expense Claim Transaction Numbers");
        } else {
            l.columns = {LookupColumn{QStringLiteral("tranno"), word + QStringLiteral(" No."), kCodeWidth + kNameWidth}};
            l.title = QStringLiteral("Selection for ") + word + QStringLiteral(" Numbers");
        }
        break;
    }

    // ---- other lists
    case 9000290:
        ownList(QStringLiteral("select b.glcode, a.bankname from cwbank a left join glac b on (a.glrecno=b.record) "
                               "order by b.glcode "),
                QStringLiteral("Selection Of Bank Accounts For Cheque Writing"), QStringLiteral("glcode"));
        l.columns = {codeCol("glcode"), nameCol("bankname")};
        break;
    case 9000295:
        ownList(QStringLiteral("select chequeno from cwchq where cwbankrecno=:nCwbankrecno and not used order by chequeno "),
                QStringLiteral("Selection Of Unused Cheque Numbers"), QStringLiteral("chequeno"));
        // Only the unused cheques of the bank record in slot 52 are listed.
        l.params.insert(QStringLiteral("nCwbankrecno"), slotInt(52));
        l.columns = {col("chequeno", "Cheque Number", kCodeWidth + kNameWidth)};
        break;
    case 9000300:
        sharedList(l, "qrySelemanchq");
        // The same bank record from slot 52 goes to the shared query, with reopenShared set.
        l.sharedParams.insert(QStringLiteral("nCwbankrecno"), slotInt(52));
        l.reopenShared = true;
        l.returned = QStringLiteral("payee");
        l.columns = {col("payee", "Payee", kGridWidth - 200), col("credit", "Amount", 200, Qt::AlignRight | Qt::AlignVCenter)};
        l.title = QStringLiteral("Selection Of Manual Transactions For Cheque Writing");
        break;
    case 9000330:
        ownList(QStringLiteral("select realname from mnpsmain order by realname"), QStringLiteral("Selection Of User Names"),
                QStringLiteral("realname"));
        l.columns = {col("realname", "User Name", kCodeWidth + kNameWidth)};
        break;
    case 9000310:
        ownList(QStringLiteral("select distinct impgid from gltran where impgid<>'' order by impgid "),
                QStringLiteral("Selection Of Import IDs"), QStringLiteral("impgid"));
        l.columns = {col("impgid", "Import ID", kCodeWidth + kNameWidth)};
        break;
    case 9000345:
        ownList(QStringLiteral("select tranno from gltran where record in (select gltranrecno from gltran2 where dep4supply) "
                               "order by tranno "),
                QStringLiteral("Selection Of GL Transaction Number With Deposits For Supply"), QStringLiteral("tranno"));
        l.columns = {col("tranno", "GL Transaction Number", kCodeWidth + kNameWidth)};
        break;
    case 9000350:
        ownList(QStringLiteral("select invno from sales where do4supp order by invno "),
                QStringLiteral("Selection Of Delivery Order Numbers Issued For Future Supplies"), QStringLiteral("invno"));
        l.columns = {col("invno", "Delivery Order Number", kCodeWidth + kNameWidth)};
        break;
    case 9000365:
    case 9000370:
    case 9000420: {
        const QString table = code == 9000365 ? QStringLiteral("country")
                              : code == 9000370 ? QStringLiteral("currency")
                                                : QStringLiteral("indcode");
        const QString word = code == 9000365 ? QStringLiteral("Country")
                             : code == 9000370 ? QStringLiteral("Currency")
                                               : QStringLiteral("Industry");
        // The industry codes a new company starts with are placeholders
        // named after their codes, no MSIC code to report a return under.
        ownList(code == 9000420
                    ? QStringLiteral("select code, name from indcode where name<>'Industry ' + code order by code ")
                    : QStringLiteral("select code, name from %1 order by code ").arg(table),
                QStringLiteral("Selection Of ") + word + QStringLiteral(" Codes"), QStringLiteral("code"));
        l.columns = {codeCol(), nameCol()};
        break;
    }
    case 9000380:
    case 9000410: {
        const bool debtors = code == 9000380;
        // One row per delivery or receipt: where one holds the item on
        // several lines (books written before that was refused), their
        // balances are one balance, described as the first line.
        l.sql = QStringLiteral("select (select c.maindesc from %2 c where c.record=(select min(d.record) from %2 d where "
                               "d.salerecno=a.salerecno and d.stkrecno=a.stkrecno)) as maindesc, b.%1 as csnno, "
                               "sum(a.qty-a.qtysold-a.qtyretn) as qtybal from %2 a "
                               "left join %3 b on (a.salerecno=b.record) where b.arprecno=:nArprecno and "
                               "a.stkrecno=:nStkrecno group by a.salerecno, a.stkrecno, b.%1 "
                               "having sum(a.qty-a.qtysold-a.qtyretn)>0 order by csnno, maindesc ")
                    .arg(debtors ? QStringLiteral("invno") : QStringLiteral("tranno"),
                         debtors ? QStringLiteral("consign2") : QStringLiteral("csncrct2"),
                         debtors ? QStringLiteral("consign") : QStringLiteral("csncrct"));
        // Slot 20 is the party and slot 91 the stock record; debtors read consign and consign2 by
        // invno, creditors csncrct and csncrct2 by tranno.
        l.params.insert(QStringLiteral("nArprecno"), slotInt(20));
        l.params.insert(QStringLiteral("nStkrecno"), slotInt(91));
        l.returned = QStringLiteral("csnno");
        l.columns = {codeCol("csnno", "CSN No."), nameCol("maindesc", "Stock Description"),
                     col("qtybal", "Bal. Qty", kThirdWidth, Qt::AlignRight | Qt::AlignVCenter)};
        // The stock item's code by its record.
        const QString stockCode =
            cdata::scalar(QStringLiteral("select code from stokdat where record=:nRecord"), {{QStringLiteral("nRecord"), slotInt(91)}})
                .toString();
        l.title = QStringLiteral("Selection Of ") + (debtors ? QStringLiteral("Debtor") : QStringLiteral("Creditor")) +
                  QStringLiteral(" Consignment Numbers With Quantities For Stock ") + stockCode;
        break;
    }
    case 9000275:
        sharedList(l, "qryBdinvno");
        // The party in slot 20 goes to the shared query as nArprecno; unlike 9000230 and 9000300,
        // reopenShared is not set.
        l.sharedParams.insert(QStringLiteral("nArprecno"), slotInt(20));
        l.returned = QStringLiteral("invref");
        l.columns = {col("invref", "Invoice No.", 100), col("trandate", "Inv. Date", 100, kCentred),
                     col("debit", "Outstanding", kGridWidth - 200, Qt::AlignRight | Qt::AlignVCenter)};
        l.title = QStringLiteral("Selection for Invoice Numbers");
        break;
    default:
        // Every code no case names, 9800100 among them, shows the stock list.
        stockList();
        break;
    }
    return l;
}
