/*
 * Checks and inserts fixed-asset categories and assets, each insert made in a db::Transaction that
 * CommitSave finishes, with a user-log entry written first. The Check functions return an empty
 * string when the value passes, or else the message to show. The save functions throw the first
 * message through fail, so a refused save never reaches its insert. Checks on the record's own
 * fields run before the transaction opens, while checks that read tables (duplicate codes, GL
 * codes) run inside it, next to the insert. ComputeAssetFigures and AssetShortName only derive
 * values from an asset's fields and read no table.
 */
#include "masters/assets.h"

#include "core/literal.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/companydata.h"
#include "services/validation.h"

#include <stdexcept>

namespace {
// Each refusal leaves as std::runtime_error whose text is the user-facing message, so callers can
// show what() as it stands.
void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }
}  // namespace

// A blank or whitespace-only code is refused. A duplicate is any assetcat row with a positive
// record and this code.
QString CheckCategoryCodeText(const QString& Code)
{
    if (Code.trimmed().isEmpty()) return S("Code cannot be blank");
    if (!cdata::select(S("select record from assetcat where code=:cCode and record>0 "), {{S("cCode"), Code}})
             .rows.isEmpty())
        return S("Duplicate code found");
    return QString();
}

// Inclusive range 0 to 100: 100 passes, 100.01 and -0.01 fail.
QString CheckDepreciationRate(double Rate)
{
    if (Rate < 0) return S("Depreciation rate cannot be negative");
    if (Rate > 100) return S("Depreciation rate cannot be more than 100.00%");
    return QString();
}

// A blank code is allowed only for the depreciation and provision fields, and only when DepnRate
// is 0; the asset field always needs a code. Otherwise the code must exist in glac. Provision then
// needs fincategory AD and Asset needs gltype AL, and no field may use the debtors' or creditors'
// control account from prefer. Name is cleared first and filled with glname only when every check
// passes.
QString CheckCategoryGlCode(CategoryGlField Which, const QString& Code, double DepnRate, QString* Name)
{
    if (Name) Name->clear();
    if (Code.trimmed().isEmpty()) {
        if (Which != CategoryGlField::Asset && DepnRate == 0) return QString();
        return S("Blank GL code not allowed");
    }
    const db::Result q = cdata::select(S("select record, glname, gltype, fincategory from glac where glcode=:cGlcode"),
                                       {{S("cGlcode"), Code}});
    if (q.rows.isEmpty()) return S("GL code is not valid");
    const int record = q.value(0, S("record")).toInt();
    if (Which == CategoryGlField::Provision && q.value(0, S("fincategory")).toString() != QLatin1String("AD"))
        return S("GL code does not have the ") + S("AD category");
    if (Which == CategoryGlField::Asset && q.value(0, S("gltype")).toString() != QLatin1String("AL"))
        return S("GL code does not have the ") + S("AL type");
    // Compared by record number, so the control accounts are caught whatever code they carry.
    if (record == cdata::scalar(S("select defdrctrl from prefer")).toInt())
        return S("Debtors' control code is not allowed");
    if (record == cdata::scalar(S("select defcrctrl from prefer")).toInt())
        return S("Creditors' control code is not allowed");
    if (Name) *Name = q.value(0, S("glname")).toString();
    return QString();
}

// The asset field must hold a code of gltype AL, while the depreciation and provision fields must
// hold one that is not AL.
QString CheckChosenCategoryGlCode(CategoryGlField Which, const QString& Code)
{
    const bool assetControl =
        cdata::scalar(S("select gltype from glac where glcode=:cGlcode"), {{S("cGlcode"), Code}}).toString() ==
        QLatin1String("AL");
    if (Which == CategoryGlField::Asset && !assetControl) return S("GL code ") + S("is not") + S(" an asset control code");
    if (Which != CategoryGlField::Asset && assetControl) return S("GL code ") + S("cannot be") + S(" an asset control code");
    return QString();
}

// A blank code is stored as 0 in the category's GL links, with no lookup.
static int glRecord(const QString& code)
{
    if (code.trimmed().isEmpty()) return 0;
    return cdata::scalar(S("select record from glac where glcode=:cGlcode"), {{S("cGlcode"), code}}).toInt();
}

int SaveAssetCategory(AssetCategoryData& Data)
{
    // Both rates and the name are checked before the transaction opens. The code and GL checks
    // read tables, so they run inside it.
    QString why = CheckDepreciationRate(Data.depnrate);
    if (why.isEmpty()) why = CheckDepreciationRate(Data.odepnrate);
    if (why.isEmpty() && Data.name.trimmed().isEmpty()) why = S("Field cannot be blank");
    if (!why.isEmpty()) fail(why);
    db::Transaction tx(cdata::database());
    why = CheckCategoryCodeText(Data.code);
    if (why.isEmpty()) why = CheckCategoryGlCode(CategoryGlField::Depreciation, Data.depncode, Data.depnrate);
    if (why.isEmpty()) why = CheckCategoryGlCode(CategoryGlField::Provision, Data.provcode, Data.depnrate);
    if (why.isEmpty()) why = CheckCategoryGlCode(CategoryGlField::Asset, Data.assetcode, Data.depnrate);
    if (!why.isEmpty()) fail(why);
    // catnextno and catlpad are raised to at least 1 (0 or -3 is stored as 1). Code, prefix and
    // suffix are stored upper-cased.
    const int record = static_cast<int>(cdata::insert(S("assetcat"), {{S("code"), Data.code.toUpper()},
                                                                      {S("name"), Data.name},
                                                                      {S("assettype"), Data.assettype},
                                                                      {S("depnrate"), Data.depnrate},
                                                                      {S("depnrated"), Data.depnrated},
                                                                      {S("odepnrate"), Data.odepnrate},
                                                                      {S("depnrecno"), glRecord(Data.depncode)},
                                                                      {S("dprovrecno"), glRecord(Data.provcode)},
                                                                      {S("assetrecno"), glRecord(Data.assetcode)},
                                                                      {S("catnextno"), qMax(1, Data.catnextno)},
                                                                      {S("catprefix"), Data.catprefix.toUpper()},
                                                                      {S("catsuffix"), Data.catsuffix.toUpper()},
                                                                      {S("catlpad"), qMax(1, Data.catlpad)}}));
    WriteUserLog(S("Add") + S(" FA Category Data"), S("ADD"), Data.code.toUpper());
    // The record number is returned whatever CommitSave reports. Its result only goes to
    // notDurable for the caller.
    Data.notDurable = CommitSave(tx);
    return record;
}

// Example: pcost 1000 and addcost 200 give cost 1200; dpnbf 300 and dpncurr 100 give 400
// depreciation and net book value 800. nomonth 60 less nomonthbf 24 and nomonthcurr 12 leaves 24
// months.
AssetFigures ComputeAssetFigures(const AssetData& Data)
{
    AssetFigures f;
    f.totalCost = Data.pcost + Data.addcost;
    f.totalDepreciation = Data.dpnbf + Data.dpncurr;
    f.netBookValue = f.totalCost - f.totalDepreciation;
    f.remainingMonths = Data.nomonth - Data.nomonthbf - Data.nomonthcurr;
    return f;
}

QString CheckAssetCodeText(const QString& Code)
{
    // A blank code passes because SaveAsset then numbers the asset itself.
    if (Code.trimmed().isEmpty()) return QString();
    if (!cdata::select(S("select record from asset where code=:cCode and record>0 "), {{S("cCode"), Code}})
             .rows.isEmpty())
        return S("Duplicate code found");
    return QString();
}

// CRLF pairs are removed before lone LF and CR, so the lines run together with no separator. The
// result is cut to its first 50 characters, e.g. for the sname column.
QString AssetShortName(const QString& Description)
{
    QString s = Description;
    s.remove(S("\r\n"));
    s.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return s.left(50);
}

// Only the mode word "GT" links the new asset to a GL transaction, through trantype GLTRAN and
// TempRecNo. Any other mode leaves both at their defaults.
AssetData NewAssetDefaults(int CategoryRecNo, const QDate& ProgramDate, const QString& ModeWord, int TempRecNo)
{
    AssetData d;
    d.catrecno = CategoryRecNo;
    d.pdate = ProgramDate;
    if (ModeWord == QLatin1String("GT")) {
        d.trantype = S("GLTRAN");
        d.tranrecno = TempRecNo;
    }
    return d;
}

AssetSaveResult SaveAsset(AssetData& Data)
{
    QString why;
    // Checks run in order and only the first failure is kept. Later checks are skipped once why
    // holds a message.
    if (Data.catrecno <= 0) why = S("Asset category is not valid");
    if (why.isEmpty() && Data.name.trimmed().isEmpty()) why = S("Field cannot be blank");
    for (const QString& t : {Data.invoice, Data.pfrom, Data.sizeunit, Data.location, Data.owner})
        if (why.isEmpty() && t.trimmed().isEmpty()) why = S("Field cannot be blank");
    for (double v : {Data.size, double(Data.nomonth), double(Data.nomonthcurr), double(Data.nomonthbf), Data.dpnmonth,
                     Data.dpnlast})
        if (why.isEmpty() && v < 0) why = S("Value cannot be negative");
    // ValidateEntryDate writes its own message into why, so the empty bodies are enough. The
    // warranty date is checked only when one is set.
    if (why.isEmpty() && !ValidateEntryDate(why, Data.pdate)) {
    }
    if (why.isEmpty() && Data.warranty.isValid() && !ValidateEntryDate(why, Data.warranty)) {
    }
    if (!why.isEmpty()) fail(why);

    db::Transaction tx(cdata::database());
    AssetSaveResult result;
    if (Data.code.trimmed().isEmpty()) {
        // The counter moves past every number tried; a number a code typed by
        // hand took is skipped.
        QString code;
        do NextAssetCode(Data.catrecno, code);
        while (!CheckAssetCodeText(code).isEmpty());
        result.code = code;
        result.codeAssigned = true;
    } else {
        // A code typed by hand is checked for duplicates and stored upper-cased. A generated code
        // is stored exactly as NextAssetCode gave it.
        why = CheckAssetCodeText(Data.code);
        if (!why.isEmpty()) fail(why);
        result.code = Data.code.toUpper();
    }
    // disposed is derived from sold, true for any positive value. ob is always false for assets
    // added here, and keyindate is today's date rather than pdate.
    result.record = static_cast<int>(cdata::insert(S("asset"), {{S("catrecno"), Data.catrecno},
                                                                {S("code"), result.code},
                                                                {S("name"), Data.name},
                                                                {S("sname"), AssetShortName(Data.name)},
                                                                {S("pdate"), Data.pdate},
                                                                {S("keyindate"), QDate::currentDate()},
                                                                {S("invoice"), Data.invoice},
                                                                {S("addref"), Data.addref},
                                                                {S("pfrom"), Data.pfrom},
                                                                {S("serialno"), Data.serialno},
                                                                {S("location"), Data.location},
                                                                {S("size"), Data.size},
                                                                {S("sizeunit"), Data.sizeunit.toUpper()},
                                                                {S("owner"), Data.owner},
                                                                {S("assid"), Data.assid},
                                                                {S("warranty"), Data.warranty},
                                                                {S("pcost"), Data.pcost},
                                                                {S("addcost"), Data.addcost},
                                                                {S("dpnbf"), Data.dpnbf},
                                                                {S("dpncurr"), Data.dpncurr},
                                                                {S("nomonth"), Data.nomonth},
                                                                {S("nomonthcurr"), Data.nomonthcurr},
                                                                {S("nomonthbf"), Data.nomonthbf},
                                                                {S("dpnmonth"), Data.dpnmonth},
                                                                {S("dpnlast"), Data.dpnlast},
                                                                {S("sold"), Data.sold},
                                                                {S("solddate"), Data.solddate},
                                                                {S("disposed"), Data.sold > 0},
                                                                {S("ob"), false},
                                                                {S("trantype"), Data.trantype},
                                                                {S("tranrecno"), Data.tranrecno}}));
    WriteUserLog(S("Add") + S(" ") + S(" Asset Data"), S("ADD"), result.code);
    // As with categories, the new record and code go back to the caller whatever CommitSave
    // reports in notDurable.
    Data.notDurable = CommitSave(tx);
    return result;
}
