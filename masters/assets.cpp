#include "masters/assets.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "masters/boundstatements.h"
#include "services/validation.h"

#include <stdexcept>

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }
void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }
}  // namespace

QString CheckCategoryCodeText(const QString& Code)
{
    if (Code.trimmed().isEmpty()) return S("Code cannot be blank");
    if (!masters::select(S("select record from assetcat where code=:cCode and record>0 "), {{S("cCode"), Code}})->isEmpty())
        return S("Duplicate code found");
    return QString();
}

QString CheckDepreciationRate(double Rate)
{
    if (Rate < 0) return S("Depreciation rate cannot be negative");
    if (Rate > 100) return S("Depreciation rate cannot be more than 100.00%");
    return QString();
}

QString CheckCategoryGlCode(CategoryGlField Which, const QString& Code, double DepnRate, QString* Name)
{
    if (Name) Name->clear();
    if (Code.trimmed().isEmpty()) {
        if (Which != CategoryGlField::Asset && DepnRate == 0) return QString();
        return S("Blank GL code not allowed");
    }
    auto q = masters::select(S("select record, glname, gltype, fincategory from glac where glcode=:cGlcode"),
                         {{S("cGlcode"), Code}});
    if (q->isEmpty()) return S("GL code is not valid");
    const int record = q->fieldByName(S("record")).asInteger();
    if (Which == CategoryGlField::Provision && q->fieldByName(S("fincategory")).asString() != QLatin1String("AD"))
        return S("GL code does not have the ") + S("AD category");
    if (Which == CategoryGlField::Asset && q->fieldByName(S("gltype")).asString() != QLatin1String("AL"))
        return S("GL code does not have the ") + S("AL type");
    if (record == masters::scalar(S("select defdrctrl from prefer")).toInt()) return S("Debtors' control code is not allowed");
    if (record == masters::scalar(S("select defcrctrl from prefer")).toInt())
        return S("Creditors' control code is not allowed");
    if (Name) *Name = q->fieldByName(S("glname")).asString();
    return QString();
}

QString CheckChosenCategoryGlCode(CategoryGlField Which, const QString& Code)
{
    const bool assetControl =
        masters::scalar(S("select gltype from glac where glcode=:cGlcode"), {{S("cGlcode"), Code}}).toString() ==
        QLatin1String("AL");
    if (Which == CategoryGlField::Asset && !assetControl) return S("GL code ") + S("is not") + S(" an asset control code");
    if (Which != CategoryGlField::Asset && assetControl) return S("GL code ") + S("cannot be") + S(" an asset control code");
    return QString();
}

static int glRecord(const QString& code)
{
    if (code.trimmed().isEmpty()) return 0;
    return masters::scalar(S("select record from glac where glcode=:cGlcode"), {{S("cGlcode"), code}}).toInt();
}

int SaveAssetCategory(AssetCategoryData& Data)
{
    QString why = CheckDepreciationRate(Data.depnrate);
    if (why.isEmpty()) why = CheckDepreciationRate(Data.odepnrate);
    if (why.isEmpty() && Data.name.trimmed().isEmpty()) why = S("Field cannot be blank");
    if (!why.isEmpty()) fail(why);
    db::Transaction tx(svc::dataDatabase());
    why = CheckCategoryCodeText(Data.code);
    if (why.isEmpty()) why = CheckCategoryGlCode(CategoryGlField::Depreciation, Data.depncode, Data.depnrate);
    if (why.isEmpty()) why = CheckCategoryGlCode(CategoryGlField::Provision, Data.provcode, Data.depnrate);
    if (why.isEmpty()) why = CheckCategoryGlCode(CategoryGlField::Asset, Data.assetcode, Data.depnrate);
    if (!why.isEmpty()) fail(why);
    masters::execute(S("insert into assetcat (code, name, assettype, depnrate, depnrated, odepnrate, depnrecno, "
                   "dprovrecno, assetrecno, catnextno, catprefix, catsuffix, catlpad) values (:cCode, :cName, "
                   ":cAssettype, :nDepnrate, :dDepnrated, :nOdepnrate, :nDepnrecno, :nDprovrecno, :nAssetrecno, "
                   ":nCatnextno, :cCatprefix, :cCatsuffix, :nCatlpad)"),
                 {{S("cCode"), Data.code.toUpper()},
                  {S("cName"), Data.name},
                  {S("cAssettype"), Data.assettype},
                  {S("nDepnrate"), Data.depnrate},
                  {S("dDepnrated"), Data.depnrated},
                  {S("nOdepnrate"), Data.odepnrate},
                  {S("nDepnrecno"), glRecord(Data.depncode)},
                  {S("nDprovrecno"), glRecord(Data.provcode)},
                  {S("nAssetrecno"), glRecord(Data.assetcode)},
                  {S("nCatnextno"), qMax(1, Data.catnextno)},
                  {S("cCatprefix"), Data.catprefix.toUpper()},
                  {S("cCatsuffix"), Data.catsuffix.toUpper()},
                  {S("nCatlpad"), qMax(1, Data.catlpad)}});
    const int record = masters::scalar(S("select lastautoinc('assetcat') as record from assetcat top 1 ")).toInt();
    WriteUserLog(S("Add") + S(" FA Category Data"), S("ADD"), Data.code.toUpper());
    tx.commit();
    return record;
}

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
    if (Code.trimmed().isEmpty()) return QString();
    if (!masters::select(S("select record from asset where code=:cCode and record>0 "), {{S("cCode"), Code}})->isEmpty())
        return S("Duplicate code found");
    return QString();
}

QString AssetShortName(const QString& Description)
{
    QString s = Description;
    s.remove(S("\r\n"));
    s.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return s.left(50);
}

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
    if (Data.catrecno <= 0) why = S("Asset category is not valid");
    if (why.isEmpty() && Data.name.trimmed().isEmpty()) why = S("Field cannot be blank");
    for (const QString& t : {Data.invoice, Data.pfrom, Data.sizeunit, Data.location, Data.owner})
        if (why.isEmpty() && t.trimmed().isEmpty()) why = S("Field cannot be blank");
    for (double v : {Data.size, double(Data.nomonth), double(Data.nomonthcurr), double(Data.nomonthbf), Data.dpnmonth,
                     Data.dpnlast})
        if (why.isEmpty() && v < 0) why = S("Value cannot be negative");
    if (why.isEmpty() && !ValidateEntryDate(why, Data.pdate)) {
    }
    if (why.isEmpty() && Data.warranty.isValid() && !ValidateEntryDate(why, Data.warranty)) {
    }
    if (!why.isEmpty()) fail(why);

    db::Transaction tx(svc::dataDatabase());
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
        why = CheckAssetCodeText(Data.code);
        if (!why.isEmpty()) fail(why);
        result.code = Data.code.toUpper();
    }
    masters::execute(S("insert into asset (catrecno, code, name, sname, pdate, keyindate, invoice, addref, pfrom, "
                   "serialno, location, size, sizeunit, owner, assid, warranty, pcost, addcost, dpnbf, dpncurr, nomonth, "
                   "nomonthcurr, nomonthbf, dpnmonth, dpnlast, sold, solddate, disposed, ob, trantype, tranrecno) "
                   "values (:nCatrecno, :cCode, :cName, :cSname, :dPdate, :dKeyindate, :cInvoice, :cAddref, :cPfrom, "
                   ":cSerialno, :cLocation, :nSize, :cSizeunit, :cOwner, :cAssid, :dWarranty, :nPcost, :nAddcost, "
                   ":nDpnbf, :nDpncurr, :nNomonth, :nNomonthcurr, :nNomonthbf, :nDpnmonth, :nDpnlast, :nSold, "
                   ":dSolddate, :lDisposed, False, :cTrantype, :nTranrecno)"),
                 {{S("nCatrecno"), Data.catrecno},
                  {S("cCode"), result.code},
                  {S("cName"), Data.name},
                  {S("cSname"), AssetShortName(Data.name)},
                  {S("dPdate"), Data.pdate},
                  {S("dKeyindate"), QDate::currentDate()},
                  {S("cInvoice"), Data.invoice},
                  {S("cAddref"), Data.addref},
                  {S("cPfrom"), Data.pfrom},
                  {S("cSerialno"), Data.serialno},
                  {S("cLocation"), Data.location},
                  {S("nSize"), Data.size},
                  {S("cSizeunit"), Data.sizeunit.toUpper()},
                  {S("cOwner"), Data.owner},
                  {S("cAssid"), Data.assid},
                  {S("dWarranty"), Data.warranty},
                  {S("nPcost"), Data.pcost},
                  {S("nAddcost"), Data.addcost},
                  {S("nDpnbf"), Data.dpnbf},
                  {S("nDpncurr"), Data.dpncurr},
                  {S("nNomonth"), Data.nomonth},
                  {S("nNomonthcurr"), Data.nomonthcurr},
                  {S("nNomonthbf"), Data.nomonthbf},
                  {S("nDpnmonth"), Data.dpnmonth},
                  {S("nDpnlast"), Data.dpnlast},
                  {S("nSold"), Data.sold},
                  {S("dSolddate"), Data.solddate},
                  {S("lDisposed"), Data.sold > 0},
                  {S("cTrantype"), Data.trantype},
                  {S("nTranrecno"), Data.tranrecno}});
    result.record = masters::scalar(S("select lastautoinc('asset') as record from asset top 1 ")).toInt();
    WriteUserLog(S("Add") + S(" ") + S(" Asset Data"), S("ADD"), result.code);
    tx.commit();
    return result;
}
