/*
 * Builds the shared module of table cursors. The constructor first registers each db::Table member
 * through add, giving it its table, its database and the index it opens on. It then attaches
 * lookup and calculated fields in defineFields and error and calc handlers in bindHandlers, so
 * both steps refer to cursors that are already bound. The entries_ list that add fills is what
 * FindTable, EntryOf and CloseAll walk. Edit and post errors of many cursors go to
 * tblSalesEditError, which reads the row again and then retries or abandons. The single instance
 * lives in the global dtaMod, made by CreateTableModule and freed by FreeTableModule.
 */
#include "core/dtamod.h"

#include "core/globals.h"
#include "core/qrydefs.h"
#include "platform/db/dataset.h"
#include "platform/db/sql.h"
#include "platform/ui/prompter.h"
#include "core/gltypes.h"

// Null until CreateTableModule runs and null again after FreeTableModule, so any code that reaches
// cursors through it must run between those two calls.
TdtaMod* dtaMod = nullptr;

namespace {

// The connection name that every cursor here binds, except tblColist, which passes its own name.
const QString kData = QStringLiteral("MyData");
// These two give an openIndex that is present but holds no index name (kPrimary) or one left unset
// (kNotOpened); the Entry comment in the header gives how OpenTables reads each.
const std::optional<QString> kPrimary = QString();
const std::optional<QString> kNotOpened;

// True in the two states where a pending change exists that a post can save or a cancel can drop.
bool editing(const db::DataSet& ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// Shared by the sales and consignment calc handlers, each passing its own mode word. While a
// rebuild runs, or when the current mode word differs, it returns without writing Arpnamebrow.
// Otherwise a name typed into csarpname wins, and an empty one falls back to the Arpname lookup.
// For example, csarpname "" with Arpname "ABC" gives "ABC", while csarpname "Walk-in" gives
// "Walk-in" whatever the lookup holds.
void browseName(db::DataSet& ds, const QString& mode)
{
    if (Settings[slot::RebuildRunning].toBool() || Settings[slot::ModeWord].toString() != mode) return;
    const QString typed = ds.fieldByName(QStringLiteral("csarpname")).asString();
    ds.fieldByName(QStringLiteral("Arpnamebrow"))
        .setAsString(typed.isEmpty() ? ds.fieldByName(QStringLiteral("Arpname")).asString() : typed);
}

}  // namespace

// Order matters: every cursor gets its table and database from add before defineFields links
// lookups between cursors and before bindHandlers sets their events.
TdtaMod::TdtaMod()
{
// The macro turns each member into its own component name, so tblSales is registered as
// "tblSales", the same string FindTable later matches without case.
#define TBL(member, table, database, index) add(member, QStringLiteral(#member), QStringLiteral(table), database, index)
    // gstsub holds the company's own GST submissions (the GST-lock date and
    // the GST forms read it on "MyData"), so its cursor binds the company
    // folder too; the program folder has no such table.
    TBL(tblPrefer, "prefer", kData, kPrimary);
    TBL(tblArdata, "ardata", kData, QStringLiteral("arpname"));
    TBL(tblArea, "area", kData, QStringLiteral("code"));
    TBL(tblArptype, "arptype", kData, QStringLiteral("code"));
    TBL(tblMnmodcod, "mnmodcod", kData, QStringLiteral("module"));
    TBL(tblMnpsmain, "mnpsmain", kData, kPrimary);
    TBL(tblPrice, "price", kData, QStringLiteral("arprecno"));
    TBL(tblSales, "sales", kData, QStringLiteral("date"));
    TBL(tblSalesdet, "salesdet", kData, QStringLiteral("salerecno"));
    TBL(tblSp, "sp", kData, QStringLiteral("code"));
    TBL(tblStokdat, "stokdat", kData, QStringLiteral("code"));
    TBL(tblRepctrl, "repctrl", kData, QStringLiteral("reportname"));
    TBL(tblMdaccess, "mdaccess", kData, QStringLiteral("module"));
    TBL(tblCctype, "cctype", kData, QStringLiteral("code"));
    TBL(tblBankname, "bankname", kData, QStringLiteral("code"));
    TBL(tblPaytype, "paytype", kData, QStringLiteral("code"));
    // Cursors given kNotOpened are still registered, so FindTable, EntryOf and CloseAll reach
    // them; only their entry carries no opening index.
    TBL(tblReceipt, "receipt", kData, kNotOpened);
    TBL(tblReceipt2, "receipt2", kData, kNotOpened);
    TBL(tblArledger, "arledger", kData, QStringLiteral("arprecno"));
    TBL(tblArcn, "arcn", kData, QStringLiteral("date"));
    TBL(tblArcn2, "arcn2", kData, QStringLiteral("salerecno"));
    TBL(tblApdata, "apdata", kData, QStringLiteral("arpname"));
    TBL(tblApledger, "apledger", kData, QStringLiteral("arprecno"));
    TBL(tblApinv, "apinv", kData, QStringLiteral("date"));
    TBL(tblApinv2, "apinv2", kData, QStringLiteral("salerecno"));
    TBL(tblArinv, "arinv", kData, kNotOpened);
    TBL(tblArinv2, "arinv2", kData, kNotOpened);
    TBL(tblGlac, "glac", kData, kPrimary);
    TBL(tblGledger, "gledger", kData, QStringLiteral("glrecno"));
    TBL(tblGltran, "gltran", kData, QStringLiteral("trandate"));
    TBL(tblGltran2, "gltran2", kData, QStringLiteral("gltranrecno"));
    // A second cursor on glac, with its own position, so the Grpcode lookup of tblGlac reads group
    // codes from it rather than moving tblGlac itself.
    TBL(tblGlacref, "glac", kData, QStringLiteral("glcode"));
    TBL(tblPayment, "payment", kData, kNotOpened);
    TBL(tblPayment2, "payment2", kData, kNotOpened);
    TBL(tblApdn, "apdn", kData, QStringLiteral("date"));
    TBL(tblApdn2, "apdn2", kData, QStringLiteral("salerecno"));
    TBL(tblStokmove, "stokmove", kData, QStringLiteral("trandate"));
    TBL(tblStokrct, "stokrct", kData, kNotOpened);
    TBL(tblStokrct2, "stokrct2", kData, kNotOpened);
    TBL(tblStokadj, "stokadj", kData, QStringLiteral("date"));
    TBL(tblStokadj2, "stokadj2", kData, QStringLiteral("tranrecno"));
    TBL(tblStokob, "stokob", kData, QStringLiteral("stkrecno"));
    TBL(tblAsset, "asset", kData, kNotOpened);
    TBL(tblAssetcat, "assetcat", kData, kNotOpened);
    TBL(tblAledger, "aledger", kData, kNotOpened);
    TBL(tblCountry, "country", kData, QStringLiteral("code"));
    TBL(tblChildren, "children", kData, kNotOpened);
    TBL(tblEaben, "eaben", kData, kNotOpened);
    TBL(tblEmployer, "employer", kData, kNotOpened);
    TBL(tblEmployee, "employee", kData, kNotOpened);
    TBL(tblLeave, "leave", kData, kNotOpened);
    TBL(tblLeaveemp, "leaveemp", kData, kNotOpened);
    TBL(tblStmtage, "stmtage", kData, QStringLiteral("arprecno"));
    TBL(tblBatch, "batch", kData, QStringLiteral("modulebatchid"));
    TBL(tblWarranty, "warranty", kData, kNotOpened);
    TBL(tblWperiod, "wperiod", kData, kNotOpened);
    TBL(tblWclaims, "wclaims", kData, kNotOpened);
    TBL(tblWcbill, "wcbill", kData, kNotOpened);
    TBL(tblWcbill2, "wcbill2", kData, kNotOpened);
    TBL(tblExlimit, "exlimit", kData, kNotOpened);
    TBL(tblExclaim, "exclaim", kData, kNotOpened);
    TBL(tblExclaim2, "exclaim2", kData, kNotOpened);
    TBL(tblExpay, "expay", kData, kNotOpened);
    TBL(tblExpay2, "expay2", kData, kNotOpened);
    TBL(tblIdcode, "idcode", kData, QStringLiteral("code"));
    TBL(tblPaymap, "paymap", kData, kNotOpened);
    TBL(tblPayroll, "payroll", kData, kNotOpened);
    TBL(tblPaymap2, "paymap2", kData, kNotOpened);
    // The one cursor bound to "MyMainData" rather than kData.
    TBL(tblColist, "colist", QStringLiteral("MyMainData"), QStringLiteral("coname"));
    TBL(tblArpgl, "arpgl", kData, QStringLiteral("gltranrecno"));
    TBL(tblBspl, "bspl", kData, QStringLiteral("pl"));
    TBL(tblValerror, "valerror", kData, kPrimary);
    TBL(tblTaxcode, "taxcode", kData, QStringLiteral("code"));
    TBL(tblTaxanly, "taxanly", kData, QStringLiteral("code"));
    TBL(tblArship, "arship", kData, QStringLiteral("arprecno"));
    TBL(tblGltype, "gltype", kData, QStringLiteral("typeno"));
    TBL(tblArcninv, "arcninv", kData, kNotOpened);
    TBL(tblArdn, "ardn", kData, QStringLiteral("date"));
    TBL(tblArdn2, "ardn2", kData, QStringLiteral("salerecno"));
    TBL(tblArdninv, "ardninv", kData, kNotOpened);
    TBL(tblApcn, "apcn", kData, QStringLiteral("date"));
    TBL(tblApcn2, "apcn2", kData, QStringLiteral("salerecno"));
    TBL(tblApcninv, "apcninv", kData, kNotOpened);
    TBL(tblApdninv, "apdninv", kData, kNotOpened);
    TBL(tblVaqcmd, "vaqcmd", kData, kNotOpened);
    TBL(tblVaqfld, "vaqfld", kData, kNotOpened);
    TBL(tblBdebts, "bdebts", kData, QStringLiteral("taxperiodclaim1"));
    TBL(tblRemind, "remind", kData, QStringLiteral("expdate"));
    TBL(tblRmdcat, "rmdcat", kData, QStringLiteral("name"));
    TBL(tblDefefile, "defefile", kData, QStringLiteral("userrecno"));
    TBL(tblQuote, "quote", kData, QStringLiteral("date"));
    TBL(tblQuote2, "quote2", kData, QStringLiteral("salerecno"));
    TBL(tblPorder, "porder", kData, QStringLiteral("date"));
    TBL(tblPorder2, "porder2", kData, QStringLiteral("salerecno"));
    TBL(tblCwbank, "cwbank", kData, kNotOpened);
    TBL(tblCwchq, "cwchq", kData, kNotOpened);
    TBL(tblCwlog, "cwlog", kData, kNotOpened);
    TBL(tblConames, "conames", kData, QStringLiteral("coname"));
    TBL(tblImpgi, "impgi", kData, kNotOpened);
    TBL(tblItem2inv, "item2inv", kData, kNotOpened);
    TBL(tblGlformat, "glformat", kData, QStringLiteral("formname"));
    TBL(tblFinstmt, "finstmt", kData, QStringLiteral("glformrecno"));
    TBL(tblStokbal, "stokbal", kData, QStringLiteral("record"));
    // A third cursor on glac, apart from tblGlac and tblGlacref, opened on the record index.
    TBL(tblGlacwork, "glac", kData, QStringLiteral("record"));
    TBL(tblRace, "race", kData, kNotOpened);
    TBL(tblAtrntype, "atrntype", kData, kNotOpened);
    TBL(tblUserlog, "userlog", kData, QStringLiteral("datetime"));
    TBL(tblCgacalc, "cgacalc", kData, kNotOpened);
    TBL(tblIndcode, "indcode", kData, QStringLiteral("code"));
    TBL(tblCurrency, "currency", kData, QStringLiteral("code"));
    TBL(tblGstsub, "gstsub", kData, QStringLiteral("taxdate1"));
    TBL(tblConsign, "consign", kData, QStringLiteral("date"));
    TBL(tblConsign2, "consign2", kData, QStringLiteral("salerecno"));
    TBL(tblCsnsale, "csnsale", kData, QStringLiteral("date"));
    TBL(tblCsnsale2, "csnsale2", kData, QStringLiteral("salerecno"));
    TBL(tblCsnretn, "csnretn", kData, QStringLiteral("date"));
    TBL(tblCsnretn2, "csnretn2", kData, QStringLiteral("salerecno"));
    TBL(tblCsncrct, "csncrct", kData, QStringLiteral("date"));
    TBL(tblCsncrct2, "csncrct2", kData, QStringLiteral("salerecno"));
    TBL(tblCsncret, "csncret", kData, QStringLiteral("date"));
    TBL(tblCsncret2, "csncret2", kData, QStringLiteral("salerecno"));
    TBL(tblReplist, "replist", kData, QStringLiteral("rep3p"));
    TBL(tblCsncsal, "csncsal", kData, QStringLiteral("date"));
    TBL(tblCsncsal2, "csncsal2", kData, QStringLiteral("salerecno"));
    TBL(tblStokcat, "stokcat", kData, QStringLiteral("code"));
#undef TBL
    // Runs after the last add so every lookup target named in defineFields is already a bound
    // cursor.
    defineFields();
    bindHandlers();
}

// Binds one cursor and records it. The listener captures the table by reference, and the table is
// a member of this module, so the capture lives as long as the module that owns both. Every Reset
// of an active cursor reapplies the column pictures, so each reopening formats the new fields
// again.
void TdtaMod::add(db::Table& table, const QString& name, const QString& tableName, const QString& databaseName,
                  const std::optional<QString>& openIndex)
{
    table.setDatabaseName(databaseName);
    table.setTableName(tableName);
    // Amounts, quantities and dates take the program's display pictures.
    table.addListener([&table](db::DataChange change, int) {
        // A Reset while the cursor is closed is ignored; only an open cursor has fields to format.
        if (change == db::DataChange::Reset && table.active()) ApplyColumnFormats(table);
    });
    // Entries keep registration order, the order Tables returns and CloseAll walks.
    entries_.append(Entry{name, tableName, databaseName, openIndex, &table});
}

// Each lookup reads a key column of this cursor, matches it against a key column of another cursor
// and shows one of that cursor's columns. For example, a sales row with arprecno 12 shows in
// Arpname the arpname of the tblArdata row whose record is 12. Calculated fields get their values
// from the handlers that bindHandlers attaches.
void TdtaMod::defineFields()
{
    using db::FieldType;
    const QString arpname = QStringLiteral("Arpname");
    // Debtor-side documents read the name from tblArdata, and the creditor side below reads it
    // from tblApdata, so the same field name Arpname means debtor or creditor depending on the
    // cursor.
    for (db::Table* t : {&tblSales, &tblReceipt, &tblArcn, &tblArdn, &tblArinv, &tblWarranty, &tblWcbill, &tblBdebts,
                         &tblQuote, &tblItem2inv, &tblConsign}) {
        t->addLookupField(arpname, FieldType::String, 50, QStringLiteral("arprecno"), &tblArdata,
                          QStringLiteral("record"), QStringLiteral("arpname"));
    }
    for (db::Table* t : {&tblApinv, &tblApdn, &tblApcn, &tblStokrct, &tblPorder, &tblPayment}) {
        t->addLookupField(arpname, FieldType::String, 50, QStringLiteral("arprecno"), &tblApdata,
                          QStringLiteral("record"), QStringLiteral("arpname"));
    }
    tblGlac.addLookupField(QStringLiteral("Grpcode"), FieldType::String, 10, QStringLiteral("grprecno"), &tblGlacref,
                           QStringLiteral("record"), QStringLiteral("glcode"));
    tblStokob.addLookupField(QStringLiteral("Code"), FieldType::String, 20, QStringLiteral("stkrecno"), &tblStokdat,
                             QStringLiteral("record"), QStringLiteral("code"));
    tblStokob.addLookupField(QStringLiteral("Name"), FieldType::String, 50, QStringLiteral("stkrecno"), &tblStokdat,
                             QStringLiteral("record"), QStringLiteral("name"));
    tblAsset.addLookupField(QStringLiteral("Catcode"), FieldType::String, 10, QStringLiteral("catrecno"), &tblAssetcat,
                            QStringLiteral("record"), QStringLiteral("code"));
    tblBatch.addLookupField(QStringLiteral("Username"), FieldType::String, 10, QStringLiteral("userrecno"),
                            &tblMnpsmain, QStringLiteral("record"), QStringLiteral("name"));
    tblWclaims.addLookupField(QStringLiteral("Wno"), FieldType::String, 20, QStringLiteral("wrecno"), &tblWarranty,
                              QStringLiteral("record"), QStringLiteral("wno"));
    // An integer lookup of size 0 carrying the warranty's debtor record into the claim row;
    // tblWclaimsCalcFields turns it into the debtor's name.
    tblWclaims.addLookupField(QStringLiteral("Arprecno"), FieldType::Integer, 0, QStringLiteral("wrecno"), &tblWarranty,
                              QStringLiteral("record"), QStringLiteral("arprecno"));
    // tblPaymap gets Empname here and Empcode and Iddesc below.
    for (db::Table* t : {&tblExlimit, &tblExclaim, &tblPaymap}) {
        t->addLookupField(QStringLiteral("Empname"), FieldType::String, 50, QStringLiteral("emprecno"), &tblEmployee,
                          QStringLiteral("record"), QStringLiteral("ename"));
    }
    tblPaymap.addLookupField(QStringLiteral("Empcode"), FieldType::String, 15, QStringLiteral("emprecno"), &tblEmployee,
                             QStringLiteral("record"), QStringLiteral("eno"));
    tblPaymap.addLookupField(QStringLiteral("Iddesc"), FieldType::String, 50, QStringLiteral("idrecno"), &tblIdcode,
                             QStringLiteral("record"), QStringLiteral("desc"));
    for (db::Table* t : {&tblExlimit, &tblExclaim2}) {
        t->addLookupField(QStringLiteral("Glname"), FieldType::String, 50, QStringLiteral("glrecno"), &tblGlac,
                          QStringLiteral("record"), QStringLiteral("glname"));
    }
    tblCwbank.addLookupField(QStringLiteral("Glcode"), FieldType::String, 10, QStringLiteral("glrecno"), &tblGlac,
                             QStringLiteral("record"), QStringLiteral("glcode"));
    tblCwbank.addLookupField(QStringLiteral("Glname"), FieldType::String, 50, QStringLiteral("glrecno"), &tblGlac,
                             QStringLiteral("record"), QStringLiteral("glname"));
    // Unlike the other lookups, these two match dracno and cracno against glcode rather than
    // record.
    tblImpgi.addLookupField(QStringLiteral("Drglname"), FieldType::String, 50, QStringLiteral("dracno"), &tblGlac,
                            QStringLiteral("glcode"), QStringLiteral("glname"));
    tblImpgi.addLookupField(QStringLiteral("Crglname"), FieldType::String, 50, QStringLiteral("cracno"), &tblGlac,
                            QStringLiteral("glcode"), QStringLiteral("glname"));

    // Only tblSales, tblConsign, tblWclaims and tblExpay get calc handlers in bindHandlers; the
    // tblGltran and tblAsset calculated fields receive no handler in this module.
    tblSales.addCalculatedField(QStringLiteral("Arpnamebrow"), FieldType::String, 50);
    tblConsign.addCalculatedField(QStringLiteral("Arpnamebrow"), FieldType::String, 50);
    tblWclaims.addCalculatedField(QStringLiteral("Sdesc"), FieldType::String, 50);
    tblWclaims.addCalculatedField(arpname, FieldType::String, 50);
    tblExpay.addCalculatedField(QStringLiteral("Trantypedesc"), FieldType::String, 10);
    tblGltran.addCalculatedField(QStringLiteral("Trantypedesc"), FieldType::String, 5);
    tblGltran.addCalculatedField(QStringLiteral("Descpayee"), FieldType::String, 50);
    // tcost is the only calculated field given a display picture here.
    tblAsset.addCalculatedField(QStringLiteral("tcost"), FieldType::Float)
        .setDisplayFormat(QStringLiteral("#,###,##0.00"));
    tblAsset.addCalculatedField(QStringLiteral("Glcode"), FieldType::String, 10);
    tblAsset.addCalculatedField(QStringLiteral("IsValError"), FieldType::Boolean);
}

// editError passes every edit error to tblSalesEditError, which handles the record-changed code
// and aborts on any other. postError passes on only the record-changed code; for any other post
// error, Action stays as the engine set it.
void TdtaMod::bindHandlers()
{
    const auto editError = [this](db::DataSet& ds, const db::Error& e, db::DataAction& action) {
        tblSalesEditError(ds, e, action);
    };
    // Our engine notices a row changed by another user when the edit is
    // posted, so error 8708 of a post takes the same path; other post errors
    // go to the caller as they are.
    const auto postError = [this](db::DataSet& ds, const db::Error& e, db::DataAction& action) {
        if (e.code() == db::ErrRecordChanged) tblSalesEditError(ds, e, action);
    };
    // These cursors share both handlers; the others get no error handler from this module.
    for (db::Table* t :
         {&tblPrefer,   &tblSales,   &tblArledger, &tblApledger, &tblGlac,     &tblGledger,  &tblStokmove, &tblAledger,
          &tblQuote,    &tblUserlog, &tblConsign,  &tblCsnsale,  &tblCsnsale2, &tblCsnretn,  &tblCsnretn2, &tblCsncrct,
          &tblCsncrct2, &tblCsncret, &tblCsncret2, &tblReplist,  &tblCsncsal,  &tblCsncsal2, &tblStokcat}) {
        t->OnEditError = editError;
        t->OnPostError = postError;
    }
    // Each lambda calls a member function, so the handlers use this module's own cursors, such as
    // tblArdata.
    tblSales.OnCalcFields = [this](db::DataSet& ds) { tblSalesCalcFields(ds); };
    tblConsign.OnCalcFields = [this](db::DataSet& ds) { tblConsignCalcFields(ds); };
    tblWclaims.OnCalcFields = [this](db::DataSet& ds) { tblWclaimsCalcFields(ds); };
    tblExpay.OnCalcFields = [this](db::DataSet& ds) { tblExpayCalcFields(ds); };
}

// A linear, case-insensitive search in registration order. The constructor registers each member
// name once, so the first match is the only one.
db::Table* TdtaMod::FindTable(const QString& Name) const
{
    for (const Entry& e : entries_) {
        if (e.name.compare(Name, Qt::CaseInsensitive) == 0) return e.table;
    }
    return nullptr;
}

// Compares addresses, so a copy of a cursor, or any table not registered here, gives nullptr.
const TdtaMod::Entry* TdtaMod::EntryOf(const db::Table& Table) const
{
    for (const Entry& e : entries_) {
        if (e.table == &Table) return &e;
    }
    return nullptr;
}

// Closes in registration order, including cursors that were never opened.
void TdtaMod::CloseAll()
{
    for (const Entry& e : entries_) e.table->close();
}

// Any code other than record-changed shows its message and aborts. For record-changed, the path
// depends on whether a change is pending.
void TdtaMod::tblSalesEditError(db::DataSet& DataSet, const db::Error& E, db::DataAction& Action)
{
    if (E.code() != db::ErrRecordChanged) {
        ui::showError(E.message());
        Action = db::DataAction::Abort;
        return;
    }
    bool gone = false;
    // During a post, the row is read again without dropping the pending change, so a retry posts
    // that change onto the fresh row.
    if (editing(DataSet)) {
        // A post: read the row again under the edit, keeping the fields
        // the user changed (a refresh would post the edit again).
        try {
            DataSet.refreshRecord();
        } catch (const db::Error& again) {
            // A second record-changed means the row itself is gone; any other error goes up to the
            // caller unchanged.
            if (again.code() != db::ErrRecordChanged) throw;
            gone = true;
            // The pending change is dropped before the whole dataset is refreshed, so the refresh
            // has no edit to carry.
            DataSet.cancel();
            DataSet.refresh();
        }
    } else {
        // Outside an edit, the dataset is refreshed and the bookmark key is compared before and
        // after. For example, a key of 42 before and 57 after, or an invalid bookmark after,
        // counts as the row gone.
        const db::Bookmark before = DataSet.getBookmark();
        DataSet.refresh();
        const db::Bookmark after = DataSet.getBookmark();
        gone = !after.isValid() || after.key != before.key;
    }
    // Abort abandons the operation after the message; Retry repeats the edit or post on the row
    // just read.
    if (gone) {
        ui::showError(QStringLiteral("That record has been deleted or its ID changed"));
        Action = db::DataAction::Abort;
    } else {
        Action = db::DataAction::Retry;
    }
}

void TdtaMod::tblSalesCalcFields(db::DataSet& DataSet)
{
    // Mode word "DI" selects browsing of sales.
    browseName(DataSet, QStringLiteral("DI"));
}

void TdtaMod::tblConsignCalcFields(db::DataSet& DataSet)
{
    // Mode word "DN" selects browsing of consignments.
    browseName(DataSet, QStringLiteral("DN"));
}

void TdtaMod::tblWclaimsCalcFields(db::DataSet& DataSet)
{
    // Sdesc is written only while a change is pending; in browse state this handler leaves it
    // alone.
    if (editing(DataSet)) {
        // The cut to 50 comes before the replace, so each "\r\n" uses two of the 50 characters but
        // becomes one. For example, "Screen\r\ncracked" gives "Screen;cracked", and a cut that
        // falls between \r and \n leaves a lone \r.
        QString text = DataSet.fieldByName(QStringLiteral("desc")).asString().left(50);
        text.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
        DataSet.fieldByName(QStringLiteral("Sdesc")).setAsString(text);
    }
    const db::Field& debtor = DataSet.fieldByName(QStringLiteral("Arprecno"));
    QString name;
    // A null Arprecno skips the query, so Arpname is set to an empty string.
    if (!debtor.isNull()) {
        // The name is read by SQL on tblArdata's connection, because the debtor key comes through
        // the warranty lookup rather than a lookup to tblArdata on the claim itself.
        name = db::runSql(*db::connectionFor(tblArdata.databaseName()),
                          QStringLiteral("select arpname from ardata where record=:nRecord"),
                          {{QStringLiteral("nRecord"), debtor.asInteger()}})
                   .rows.value(0)
                   .value(0)
                   .toString();
    }
    DataSet.fieldByName(QStringLiteral("Arpname")).setAsString(name);
}

void TdtaMod::tblExpayCalcFields(db::DataSet& DataSet)
{
    QString srcdoc;
    // GetSourceDocOfGLType fills srcdoc through its out parameter, and whatever it leaves there is
    // written, an empty string included.
    GetSourceDocOfGLType(DataSet.fieldByName(QStringLiteral("trantype")).asString(), srcdoc);
    DataSet.fieldByName(QStringLiteral("Trantypedesc")).setAsString(srcdoc);
}

TdtaMod* CreateTableModule()
{
    // Builds the module only when none exists; repeated calls return the same instance without
    // rebuilding cursors.
    if (!dtaMod) dtaMod = new TdtaMod;
    return dtaMod;
}

void FreeTableModule()
{
    // Deleting the module destroys every cursor member, so pointers obtained from FindTable or
    // EntryOf must not be used afterwards; a later CreateTableModule builds a fresh module.
    delete dtaMod;
    dtaMod = nullptr;
}
