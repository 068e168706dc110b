#pragma once
// Fixed-asset categories (`assetcat`) and assets (`asset`): checks and
// saves. Each save writes its row and user-log row in one transaction, the
// log row only with the row it records.

#include <QDate>
#include <QString>

struct AssetCategoryData {
    QString code = QStringLiteral("NEW CODE");
    QString name = QStringLiteral("New Name");
    QString assettype = QStringLiteral("O");
    double depnrate = 0;
    QDate depnrated;
    double odepnrate = 0;
    QString depncode;   // depreciation expense account
    QString provcode;   // accumulated-depreciation account
    QString assetcode;  // asset account (type AL)
    int catnextno = 1;
    QString catprefix;
    QString catsuffix;
    int catlpad = 5;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

enum class CategoryGlField { Depreciation, Provision, Asset };

QString CheckCategoryCodeText(const QString& Code);
QString CheckDepreciationRate(double Rate);
// The GL code rules of a category's three accounts; Name receives the
// account's name when the code is valid.
QString CheckCategoryGlCode(CategoryGlField Which, const QString& Code, double DepnRate, QString* Name = nullptr);
// A code chosen in the GL code lookup: the asset account must be an asset
// control code (type AL), the depreciation and provision accounts must not.
QString CheckChosenCategoryGlCode(CategoryGlField Which, const QString& Code);
// Saves the new category and its user-log row; returns its record.
// std::runtime_error when a check fails, db::Error when the write fails.
int SaveAssetCategory(AssetCategoryData& Data);

struct AssetData {
    int catrecno = 0;
    QString code;  // blank: drawn from the category's numbering
    QString name = QStringLiteral("Some Asset Name");
    QDate pdate;
    QString invoice = QStringLiteral("*Some Invoice*");
    QString addref;
    QString pfrom = QStringLiteral("*Somebody*");
    QString serialno;
    QString location = QStringLiteral("*Somewhere*");
    double size = 0;
    QString sizeunit = QStringLiteral("EA");
    QString owner = QStringLiteral("*Someone*");
    QString assid;
    QDate warranty;
    int nomonth = 0;
    int nomonthcurr = 0;
    int nomonthbf = 0;
    double dpnmonth = 0;
    double dpnlast = 0;
    // Costs and depreciation come from the asset's transactions; a new asset
    // is registered at a cost of 1.00.
    double pcost = 1;
    double addcost = 0;
    double dpnbf = 0;
    double dpncurr = 0;
    double sold = 0;
    QDate solddate;
    QString valerror;  // latest validation message
    QString trantype = QStringLiteral("NONE");
    int tranrecno = 0;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// What the asset form shows beside the stored figures.
struct AssetFigures {
    double totalCost = 0;          // pcost + addcost
    double totalDepreciation = 0;  // dpnbf + dpncurr
    double netBookValue = 0;       // total cost - total depreciation
    int remainingMonths = 0;       // nomonth - nomonthbf - nomonthcurr
};
AssetFigures ComputeAssetFigures(const AssetData& Data);

// "Duplicate code found" for a typed code another asset has; a blank code passes.
QString CheckAssetCodeText(const QString& Code);
// The description's first 50 characters without line breaks.
QString AssetShortName(const QString& Description);
// The defaults of a new asset; an asset added while a GL transaction is
// entered (ModeWord "GT") is tied to it.
AssetData NewAssetDefaults(int CategoryRecNo, const QDate& ProgramDate, const QString& ModeWord, int TempRecNo);

struct AssetSaveResult {
    int record = 0;
    QString code;
    bool codeAssigned = false;
};
// Draws a code when blank (the category's next code no asset uses), then
// writes the asset and its user-log row in one transaction.
// std::runtime_error when a check fails, db::Error when a write fails.
AssetSaveResult SaveAsset(AssetData& Data);
