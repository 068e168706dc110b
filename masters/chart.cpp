/*
 * Keeps the chart of accounts in the glac table. It provides fixed lists of account types and
 * financial categories, field checks that compare against other rows, the save and deletion of one
 * account, and the replacement of the whole chart by a built-in sample. SaveGlCode normalises the
 * data and reruns the field checks inside its transaction. It then inserts the row, writes only
 * the changed fields or rewrites the row, logs the action and commits. CreateSampleChart also
 * works in one transaction: it keeps the record of each referenced account and deletes the rest.
 * It then writes the sample rows and points the preference defaults and the fixed-asset
 * depreciation links at the resulting records.
 */
#include "masters/chart.h"

#include "core/literal.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"

#include <QSet>

#include <cmath>
#include <stdexcept>

namespace {

// Record of the row a select finds; 0 when none.
int recordOf(const QString& sql, const QVariantMap& params)
{
    // A null value is reported as 0, so callers test for a record above 0 rather than checking for
    // a row.
    const QVariant v = cdata::scalar(sql, params);
    return v.isNull() ? 0 : v.toInt();
}

// Whether any row other than Record passes the select of records.
bool takenByOther(const QString& sql, const QVariantMap& params, int Record)
{
    const db::Result q = cdata::select(sql, params);
    // A row whose record equals Record is the account itself and does not count. While adding,
    // Record is 0, so every row found counts, because the selects pass only records above 0.
    for (int row = 0; row < q.rows.size(); ++row)
        if (q.value(row, QStringLiteral("record")).toInt() != Record) return true;
    return false;
}

}  // namespace

const QVector<CodeAndText>& GlTypeList()
{
    // Built once on the first call and shared by reference. The first two characters of each text
    // repeat the stored value, which is why the checks take Type.left(2).
    static const QVector<CodeAndText> list = {
        {S("BS"), S("BS - Balance Sheet")},       {S("PL"), S("PL - Profit And Loss")},
        {S("RE"), S("RE - Retained Earnings")},   {S("DL"), S("DL - Debtors' Control")},
        {S("CL"), S("CL - Creditors' Control")},
        // The asset account of a fixed-asset category; a balance-sheet
        // account, and unlike DL, CL and RE one per category may exist.
        {S("AL"), S("AL - Asset Control")},
    };
    return list;
}

const QVector<CodeAndText>& FinCategoryList()
{
    // NormalFinCategory accepts exactly these eleven values. Some texts pad the code with spaces,
    // but only the value is stored.
    static const QVector<CodeAndText> list = {
        {S("IN"), S("IN  - Income")},
        {S("CG"), S("CG - Cost of goods sold")},
        {S("SM"), S("SM - Selling and administrative expenses")},
        {S("OI"), S("OI  - Other income/expenses")},
        {S("FA"), S("FA  - Fixed assets")},
        {S("AD"), S("AD  - Accumulated depreciation")},
        {S("CA"), S("CA  - Current asset")},
        {S("CL"), S("CL  - Current liabilities")},
        {S("LL"), S("LL - Long term liabilities")},
        {S("IA"), S("IA  - Intangible assets")},
        {S("SF"), S("SF - Shareholders' funds")},
    };
    return list;
}

QString CheckGlCodeText(const QString& Code, int Record)
{
    // The blank test trims, but the duplicate test compares Code as given, untrimmed.
    if (Code.trimmed().isEmpty()) return S("Code cannot be blank");
    if (takenByOther(S("select record from glac where glcode=:cGlcode and record>0 "), {{S("cGlcode"), Code}},
                     Record))
        return S("Duplicate code found");
    return QString();
}

QString CheckGlNameText(const QString& Name)
{
    return Name.trimmed().isEmpty() ? S("Name cannot be blank") : QString();
}

QString CheckGlTypeText(const QString& Type, int Record)
{
    // Only the first two characters count, so the list text "DL - Debtors' Control" checks as
    // "DL". A second account of type RE, DL or CL is refused, while BS, PL and AL may repeat
    // freely.
    const QString t = Type.left(2);
    if (t.trimmed().isEmpty()) return S("Type cannot be blank");
    if (S("DL_CL_RE").contains(t) &&
        takenByOther(S("select record from glac where gltype=:cGltype and record>0 "), {{S("cGltype"), t}}, Record))
        return S("Duplicate ") + t + S(" type found");
    return QString();
}

QString NormalFinCategory(const QString& Category)
{
    // Returns the first two characters only when they match a list value exactly. "FA  - Fixed
    // assets" gives "FA", while "XX", lower-case "fa" or an empty text gives "IN".
    const QString c = Category.left(2);
    for (const CodeAndText& e : FinCategoryList())
        if (e.value == c) return c;
    return S("IN");
}

void ApplyFinCategoryRule(GlCodeData& Data)
{
    // Applied before every save, so a depreciation link survives only on a fixed-asset account; on
    // any other category fadepnrecno is reset to 0.
    Data.fincategory = NormalFinCategory(Data.fincategory);
    if (Data.fincategory != QLatin1String("FA")) Data.fadepnrecno = 0;
}

bool ReadGlCodeAndName(int Record, QString& Code, QString& Name)
{
    // Both outputs are cleared first, so a false return never leaves stale text. A record of 0 or
    // below is not looked up at all.
    Code.clear();
    Name.clear();
    if (Record <= 0) return false;
    const db::Result q = cdata::select(S("select glcode, glname from glac where record=:nRecord "), {{S("nRecord"), Record}});
    if (q.rows.isEmpty()) return false;
    Code = q.value(0, S("glcode")).toString();
    Name = q.value(0, S("glname")).toString();
    return true;
}

static QVector<GlAccountRef> accounts(const QString& sql)
{
    // Turns each row into a GlAccountRef, keeping the select's order. The select must return
    // columns named record, glcode and glname.
    QVector<GlAccountRef> out;
    const db::Result q = cdata::select(sql);
    for (int row = 0; row < q.rows.size(); ++row)
        out.push_back({q.value(row, S("record")).toInt(), q.value(row, S("glcode")).toString(),
                       q.value(row, S("glname")).toString()});
    return out;
}

QVector<GlAccountRef> DepreciationAccounts()
{
    return accounts(S("select record, glcode, glname from glac where fincategory='AD' order by glcode "));
}

QVector<GlAccountRef> AllGlAccounts()
{
    return accounts(S("select record, glcode, glname from glac order by glcode "));
}

int SaveGlCode(GlCodeData& Data, const QVariantMap& AsRead)
{
    // A negative group record is stored as 0, the value that means no group.
    if (Data.grprecno < 0) Data.grprecno = 0;
    ApplyFinCategoryRule(Data);
    // These steps run before the transaction opens, so an order outside 1 to 999 is refused with
    // nothing started. The rule above has already cleared any link on a non-FA account.
    if (Data.finorder < 1 || Data.finorder > 999) throw std::runtime_error("The order must lie between 1 and 999");
    // A record of 0 or below means a new account, whose record is known only after the insert.
    const bool adding = Data.record <= 0;
    db::Transaction tx(cdata::database());
    // Checked again under the write lock: another workstation may have taken
    // the code or the type since the fields were left.
    QString why = CheckGlCodeText(Data.glcode, Data.record);
    if (why.isEmpty()) why = CheckGlNameText(Data.glname);
    if (why.isEmpty()) why = CheckGlTypeText(Data.gltype, Data.record);
    // A link must name an existing row whose category is AD. A link to, say, a PL account finds no
    // row, so recordOf returns 0 and the save is refused.
    if (why.isEmpty() && Data.fadepnrecno > 0 &&
        recordOf(S("select record from glac where record=:nRecord and fincategory='AD'"),
                 {{S("nRecord"), Data.fadepnrecno}}) == 0)
        why = S("The depreciation code must be an accumulated depreciation account");
    // The first failing check wins and is thrown as std::runtime_error after the transaction has
    // opened.
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    // One parameter map serves the insert, the full update and the record lookup below. The type
    // is cut to two characters, exactly as the check saw it.
    const QVariantMap p = {{S("cGlcode"), Data.glcode},         {S("cGlname"), Data.glname},
                           {S("cGltype"), Data.gltype.left(2)}, {S("cFincategory"), Data.fincategory},
                           {S("nFinorder"), Data.finorder},     {S("nGrprecno"), Data.grprecno},
                           {S("nFadepnrecno"), Data.fadepnrecno}, {S("nRecord"), Data.record}};
    if (adding) {
        cdata::execute(S("insert into glac (glcode, glname, gltype, fincategory, finorder, grprecno, fadepnrecno) "
                       "values (:cGlcode, :cGlname, :cGltype, :cFincategory, :nFinorder, :nGrprecno, :nFadepnrecno) "),
                     p);
    } else if (!AsRead.isEmpty()) {
        // With the row as the window read it, only the fields that differ from AsRead are written,
        // so another workstation's change to other fields survives.
        cdata::updateChanged(S("glac"), Data.record, AsRead,
                             {{S("glcode"), Data.glcode},
                              {S("glname"), Data.glname},
                              {S("gltype"), Data.gltype.left(2)},
                              {S("fincategory"), Data.fincategory},
                              {S("finorder"), Data.finorder},
                              {S("grprecno"), Data.grprecno},
                              {S("fadepnrecno"), Data.fadepnrecno}});
    } else {
        // Without AsRead every field is rewritten. An update that affects other than exactly one
        // row is reported as db::Error 8708.
        if (cdata::execute(S("update glac set glcode=:cGlcode, glname=:cGlname, gltype=:cGltype, "
                           "fincategory=:cFincategory, finorder=:nFinorder, grprecno=:nGrprecno, "
                           "fadepnrecno=:nFadepnrecno where record=:nRecord"),
                         p) != 1)
            throw db::Error(8708, S("The GL code was deleted by another user"));
    }
    // The log row is written inside the same transaction, before the commit.
    WriteUserLog(adding ? S("Add GL Code") : S("Change GL Code"), adding ? S("ADD") : S("CHANGE"), Data.glcode);
    // The insert path does not return the record, so it is read back by code, which the checks
    // made unique. For a change, the new code finds the same row.
    const int record = recordOf(S("select record from glac where glcode=:cGlcode"), p);
    // CommitSave's note, empty or a not-yet-durable warning, is kept for the caller. Data.record
    // changes only after the commit has returned.
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}

QString GlCodeDeleteRefusal(int Record)
{
    // The usage probe runs first, and its message takes precedence over the amount test.
    if (IsRecordInUse(Record, S("glac")))
        return S("This general ledger code cannot be deleted currently because it is being used");
    QStringList cols;
    // Builds the 25 column names glast0 to glast24.
    for (int i = 0; i <= 24; ++i) cols << S("glast") + QString::number(i);
    const db::Result q = cdata::select(S("select ") + cols.join(S(", ")) + S(" from glac where record=:nRecord"),
                         {{S("nRecord"), Record}});
    if (!q.rows.isEmpty())
        for (const QString& c : cols)
            if (std::llround(q.value(0, c).toDouble() * 100) != 0)
                return S("This general ledger code cannot be deleted because it has previous year's amounts");
    return QString();
}

void DeleteGlCode(int Record)
{
    db::Transaction tx(cdata::database());
    // The code is read before the delete so that the log row can still name it. This function does
    // not itself consult GlCodeDeleteRefusal.
    const QString code = cdata::scalar(S("select glcode from glac where record=:nRecord"), {{S("nRecord"), Record}})
                             .toString();
    cdata::execute(S("delete from glac where record=:nRecord"), {{S("nRecord"), Record}});
    WriteUserLog(S("Delete GL Code"), S("DELETE"), code);
    CommitSave(tx);
}

bool GeneralLedgerHasEntries()
{
    // A single row found is enough to answer true.
    return !cdata::select(S("select record from gledger top 1")).rows.isEmpty();
}

const QVector<SampleAccount>& SampleChart()
{
    // CreateSampleChart writes these rows in this order. DL and CL use their type as their code,
    // and 06050 is the only RE row, so the sample holds one account of each unique type.
    static const QVector<SampleAccount> chart = {
        {"01000", "Leasehold Land", "BS", "FA", 1},
        {"01050", "Freehold Land", "BS", "FA", 2},
        {"01100", "Building", "BS", "FA", 3},
        {"01150", "Computer Equipment", "BS", "FA", 4},
        {"01200", "Furniture an Fittings", "BS", "FA", 5},
        {"01250", "Kitchen Utensils", "BS", "FA", 6},
        {"01300", "Plant and Machinery", "BS", "FA", 7},
        {"01350", "Manufacturing Equipment", "BS", "FA", 8},
        {"01400", "Motor Vehicles", "BS", "FA", 9},
        {"01450", "Office Equipment", "BS", "FA", 10},
        {"01500", "Renovation", "BS", "FA", 11},
        {"01550", "Signboard", "BS", "FA", 12},
        {"01600", "Tools and Equipment", "BS", "FA", 13},
        {"01650", "Computer Software", "BS", "FA", 14},
        {"01700", "Air-Conditioners", "BS", "FA", 15},
        {"01800", "Asset Clearing", "BS", "CL", 15},
        {"02000", "Prov. for Amort. - Leasehold Land", "BS", "AD", 1},
        {"02100", "Prov. for Depn. - Building", "BS", "AD", 3},
        {"02150", "Prov. for Depn. - Computer Equipment", "BS", "AD", 4},
        {"02200", "Prov. for Depn. - Furniture And Fittings", "BS", "AD", 5},
        {"02250", "Prov. for Depn. - Kitchen Utensils", "BS", "AD", 6},
        {"02300", "Prov. for Depn. - Plant And Machinery", "BS", "AD", 7},
        {"02350", "Prov. for Depn. - Manufacturing Equipment", "BS", "AD", 8},
        {"02400", "Prov. for Depn. - Motor Vehicles", "BS", "AD", 9},
        {"02450", "Prov. for Depn. - Office Equipment", "BS", "AD", 10},
        {"02500", "Prov. for Depn. - Renovation", "BS", "AD", 11},
        {"02550", "Prov. for Depn. - Signboard", "BS", "AD", 12},
        {"02600", "Prov. for Depn. - Tools And Equipment", "BS", "AD", 13},
        {"02650", "Prov. for Depn. - Computer Software", "BS", "AD", 14},
        {"02700", "Prov. for Depn. - Air-Conditioners", "BS", "AD", 15},
        {"DL", "Debtors' Control Account", "DL", "CA", 2},
        {"03000", "Stock", "BS", "CA", 1},
        {"03050", "Amount Owing By Directors", "BS", "CA", 3},
        {"03100", "Cash At Bank", "BS", "CA", 4},
        {"03150", "Cash In Hand", "BS", "CA", 5},
        {"03200", "Deposits", "BS", "CA", 6},
        {"03250", "Loan Debtors", "BS", "CA", 7},
        {"03300", "Other Debtors", "BS", "CA", 8},
        {"03350", "Prepayments", "BS", "CA", 9},
        {"03400", "Staff Loans", "BS", "CA", 10},
        {"03450", "Petty Cash", "BS", "CA", 11},
        {"CL", "Creditors' Control Account", "CL", "CL", 1},
        {"04000", "Amount Owing To Directors", "BS", "CL", 2},
        {"04050", "Hire Purchase Creditors", "BS", "CL", 3},
        {"04150", "Hire Purchase Interest In Suspense", "BS", "CL", 4},
        {"04200", "Loan Creditors", "BS", "CL", 5},
        {"04250", "Accruals", "BS", "CL", 6},
        {"04300", "Other Creditors", "BS", "CL", 7},
        {"04350", "Provision For Taxation", "BS", "CL", 8},
        {"04400", "Bank Overdraft", "BS", "CL", 9},
        {"05000", "Goodwill", "BS", "IA", 1},
        {"05050", "Pre-operating Expenses", "BS", "IA", 2},
        {"05150", "Preliminary Expenses", "BS", "IA", 3},
        {"06000", "Share Capital", "BS", "SF", 1},
        {"06050", "Retained Earnings", "RE", "SF", 2},
        {"06100", "Proprietor's Current Account", "BS", "SF", 3},
        {"06150", "Partner 1's Current Account", "BS", "SF", 4},
        {"06200", "Partner 2's Current Account", "BS", "SF", 5},
        {"06250", "Drawings", "BS", "SF", 6},
        {"07000", "Sales - Product A", "PL", "IN", 1},
        {"07050", "Sales - Product B", "PL", "IN", 2},
        {"07100", "Income - Servicing", "PL", "IN", 3},
        {"07150", "Sales Returns", "PL", "IN", 4},
        {"08000", "Dividend Income", "PL", "OI", 1},
        {"08050", "Income On Sale Of Investments", "PL", "OI", 2},
        {"08100", "Profit On Sale Of Assets", "PL", "OI", 3},
        {"09000", "Opening Stock", "PL", "CG", 1},
        {"09050", "Purchases", "PL", "CG", 2},
        {"09070", "Purchases Returns", "PL", "CG", 2},
        {"09100", "Carriage Inwards", "PL", "CG", 3},
        {"09150", "Direct Labour Salaries", "PL", "CG", 4},
        {"09200", "Manufacturing Expenses", "PL", "CG", 5},
        {"09250", "Packaging Expenses", "PL", "CG", 6},
        {"09300", "Closing Stock", "PL", "CG", 7},
        {"10000", "Advertisement", "PL", "SM", 1},
        {"10050", "Auditors' Remuneration", "PL", "SM", 2},
        {"10100", "Bad Debts Written Off", "PL", "SM", 3},
        {"10150", "Bank Charges", "PL", "SM", 4},
        {"10200", "Bank Interest", "PL", "SM", 5},
        {"10250", "Carriage Outwards", "PL", "SM", 6},
        {"10300", "Computer Consumables", "PL", "SM", 7},
        {"10350", "Depreciation", "PL", "SM", 8},
        {"10355", "Discount Allowed", "PL", "SM", 8},
        {"10360", "Discount Received", "PL", "SM", 8},
        {"10400", "Directors' Fees", "PL", "SM", 9},
        {"10450", "Donations", "PL", "SM", 10},
        {"10500", "Electricity", "PL", "SM", 11},
        {"10550", "Employees' Provident Fund", "PL", "SM", 12},
        {"10600", "Entertainment and Refreshment", "PL", "SM", 13},
        {"10650", "General Expenses", "PL", "SM", 14},
        {"10700", "Hire Purchase Interest", "PL", "SM", 15},
        {"10750", "Leasing Of Equipment", "PL", "SM", 16},
        {"10800", "Legal Fees", "PL", "SM", 17},
        {"10850", "Loan Interest", "PL", "SM", 18},
        {"10900", "Loss On Sale Of Assets", "PL", "SM", 19},
        {"10950", "Loss On Sale Of Investments", "PL", "SM", 20},
        {"11000", "Medical Fees", "PL", "SM", 21},
        {"11050", "Messing", "PL", "SM", 22},
        {"11100", "Office Rental", "PL", "SM", 23},
        {"11150", "Postages", "PL", "SM", 24},
        {"11200", "Printing And Stationery", "PL", "SM", 25},
        {"11250", "Quit Rent And Assessment", "PL", "SM", 26},
        {"11255", "Rounding Adjustments", "PL", "SM", 26},
        {"11300", "Socso", "PL", "SM", 27},
        {"11350", "Staff Salaries", "PL", "SM", 28},
        {"11400", "Subscriptions", "PL", "SM", 29},
        {"11450", "Travelling Expenses", "PL", "SM", 30},
        {"11500", "Upkeep of M/V - Fuel", "PL", "SM", 31},
        {"11550", "Upkeep of M/V - Parking", "PL", "SM", 32},
        {"11600", "Upkeep of M/V - Toll", "PL", "SM", 33},
        {"11650", "Upkeep of M/V - Road Tax And Insurance", "PL", "SM", 34},
        {"11700", "Upkeep of M/V - Repairs And Maintenance", "PL", "SM", 35},
        {"11750", "Upkeep of M/V - Miscellaneous", "PL", "SM", 36},
        {"11800", "Upkeep of Office", "PL", "SM", 37},
        {"11850", "Upkeep of Office Equipment", "PL", "SM", 38},
        {"11900", "Water And Sewerage", "PL", "SM", 39},
    };
    return chart;
}

const QVector<QPair<QString, QString>>& SampleDepreciationLinks()
{
    // Pairs each FA code with its AD code. 01050 has no pair because the sample has no matching AD
    // account. A link is set only when both codes are found in glac.
    static const QVector<QPair<QString, QString>> links = {
        {S("01000"), S("02000")}, {S("01100"), S("02100")}, {S("01150"), S("02150")}, {S("01200"), S("02200")},
        {S("01250"), S("02250")}, {S("01300"), S("02300")}, {S("01350"), S("02350")}, {S("01400"), S("02400")},
        {S("01450"), S("02450")}, {S("01500"), S("02500")}, {S("01550"), S("02550")}, {S("01600"), S("02600")},
        {S("01650"), S("02650")}, {S("01700"), S("02700")},
    };
    return links;
}

namespace {

// Whether anything keeps the account's record: documents and ledgers (the
// in-use probes), stock items, tax codes and asset categories.
bool accountReferenced(int Record)
{
    // The general in-use test comes first. Each probe then asks for one row only, and the loop
    // stops at the first table that refers to the record.
    if (IsRecordInUse(Record, S("glac"))) return true;
    static const char* const probes[] = {
        "select record from taxcode where glrecno=:nRecord top 1",
        "select record from stokdat where salerecno=:nRecord or purrecno=:nRecord top 1",
        "select record from assetcat where depnrecno=:nRecord or dprovrecno=:nRecord or assetrecno=:nRecord "
        "or assetclearrecno=:nRecord top 1",
    };
    for (const char* sql : probes)
        if (!cdata::select(S(sql), {{S("nRecord"), Record}}).rows.isEmpty()) return true;
    return false;
}

}  // namespace

QString CreateSampleChart()
{
    QSet<QString> sampleCodes;
    // The codes the sample will write. They separate a kept account that the sample overwrites
    // from one it leaves as it is.
    for (const SampleAccount& a : SampleChart()) sampleCodes.insert(S(a.glcode));

    // The scan, the deletes, the sample rows and the default links below all share this one
    // transaction.
    db::Transaction tx(cdata::database());
    // The accounts something refers to keep their records, so that no
    // document, stock item or tax code is left pointing at nothing.
    QHash<QString, int> kept;
    const db::Result all = cdata::select(S("select record, glcode, gltype from glac order by glcode"));
    for (int row = 0; row < all.rows.size(); ++row) {
        const int record = all.value(row, S("record")).toInt();
        // An account that nothing references is not kept and falls to the deletes below.
        if (!accountReferenced(record)) continue;
        const QString code = all.value(row, S("glcode")).toString();
        const QString type = all.value(row, S("gltype")).toString();
        // The chart may hold one code of each of these types; the sample has its own.
        if (!sampleCodes.contains(code) && S("DL_CL_RE").contains(type) && type.size() == 2)
            return S("The sample codes cannot replace the chart because the ") + type + S(" code ") + code +
                   S(" is being used");
        // Keyed by code, so the sample loop can find the record to update instead of inserting a
        // new row.
        kept.insert(code, record);
    }
    if (kept.isEmpty()) {
        // With nothing kept, the whole table is emptied in one statement.
        cdata::execute(S("delete from glac"));
    } else {
        QVariantList keep;
        for (int r : std::as_const(kept)) keep << r;
        // Otherwise every record outside the kept set is deleted, one statement per record.
        const db::Result rows = cdata::select(S("select record from glac"));
        QVector<int> drop;
        for (int row = 0; row < rows.rows.size(); ++row) {
            const int r = rows.value(row, S("record")).toInt();
            if (!keep.contains(r)) drop << r;
        }
        for (int r : drop) cdata::execute(S("delete from glac where record=:nRecord"), {{S("nRecord"), r}});
    }
    for (const SampleAccount& a : SampleChart()) {
        const QVariantMap p = {{S("cGlcode"), S(a.glcode)},
                               {S("cGlname"), S(a.glname)},
                               {S("cGltype"), S(a.gltype)},
                               {S("cFincategory"), S(a.fincategory)},
                               {S("nFinorder"), a.finorder}};
        // A kept code keeps its record and its code; only the name, type, category and order take
        // the sample's values, so existing references stay valid.
        if (kept.contains(S(a.glcode))) {
            QVariantMap u = p;
            u.insert(S("nRecord"), kept.value(S(a.glcode)));
            cdata::execute(S("update glac set glname=:cGlname, gltype=:cGltype, fincategory=:cFincategory, "
                           "finorder=:nFinorder where record=:nRecord"),
                         u);
        } else {
            // New rows get no group and no depreciation link here; the links are set further down.
            cdata::execute(S("insert into glac (glcode, glname, gltype, fincategory, finorder) values "
                           "(:cGlcode, :cGlname, :cGltype, :cFincategory, :nFinorder)"),
                         p);
        }
    }
    const auto recordOfCode = [](const QString& code) {
        return recordOf(S("select record from glac where glcode=:cGlcode"), {{S("cGlcode"), code}});
    };
    // Each entry pairs a sample code with the preference text it fills. The text is spliced into
    // "update prefer set " + text + "=:nRecord", so the 03100 entry sets defrcvbank, defpaybank,
    // defcashsale and defcashpur to the same record.
    static const char* const defaults[][2] = {
        {"07000", "defsales"},
        {"07150", "defsalesretn"},
        {"10150", "defbcharge"},
        {"03100", "defrcvbank=:nRecord, defpaybank=:nRecord, defcashsale=:nRecord, defcashpur"},
        {"09050", "defpurchases"},
        {"09070", "defpurchasesretn"},
        {"10355", "defdiscallowed"},
        {"10360", "defdiscrcv"},
        {"DL", "defdrctrl"},
        {"CL", "defcrctrl"},
        {"11255", "defroundingadj"},
    };
    for (const auto& d : defaults) {
        const int record = recordOfCode(S(d[0]));
        // A code that is not found gives record 0 and leaves that preference as it was.
        if (record > 0)
            cdata::execute(S("update prefer set ") + S(d[1]) + S("=:nRecord"), {{S("nRecord"), record}});
    }
    for (const auto& link : SampleDepreciationLinks()) {
        // Points the FA account at the record of its AD partner, looked up by code after the
        // inserts above.
        const int record = recordOfCode(link.second);
        if (record > 0)
            cdata::execute(S("update glac set fadepnrecno=:nRecord where glcode=:cGlcode"),
                         {{S("nRecord"), record}, {S("cGlcode"), link.first}});
    }
    // Returns empty text on success; the note that CommitSave returns is not passed on.
    CommitSave(tx);
    return QString();
}
