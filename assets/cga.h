#pragma once
// The capital goods adjustment of one asset: per adjustment interval the
// input tax incurred and the percentage of taxable use, from which the
// claimed input tax, the baseline percentage, the input tax to be adjusted,
// the CGA percentage and the CGA amount are computed. Land and building has
// 10 intervals, every other asset 5.

#include "services/saveoutcome.h"

#include <QDate>
#include <QString>

#include <array>

constexpr int CgaMaxIntervals = 10;

struct CgaInterval {
    QDate date1{};
    QDate date2{};
    QString words{};  // "(07/16 - 06/17)"; blank beyond the asset's intervals
    double incurred = 0.0;
    double pe = 0.0;
    double claimed = 0.0;
    double baseline = 0.0;
    double toAdjust = 0.0;
    double cgaPercent = 0.0;
    double amount = 0.0;
};

struct CgaData {
    int assetRecord = 0;
    QString code{};
    QString name{};
    QDate date1{};
    QDate date2{};
    bool landAndBuilding = false;
    std::array<CgaInterval, CgaMaxIntervals> intervals{};
    double totalIncurred = 0.0;
    double totalClaimed = 0.0;
    double totalAmount = 0.0;

    int count() const { return landAndBuilding ? 10 : 5; }
};

// True for a category type of land ("L") or building ("B").
bool IsLandAndBuildingType(const QString& AssetType);

// Fills each interval's dates and label from the first period: interval 1
// runs from date1 to date2, each later one from the day after the one
// before to the day before the same day a year on.
void ComputeCgaCalendar(CgaData& Data);

// Computes the claimed, baseline, to-be-adjusted, CGA % and amount columns
// and the totals from the incurred and PE % columns.
void RecalcCga(CgaData& Data);

// The asset of that code (looked up literally): its record, name and
// whether its category is land and building. False when there is none.
bool FindCgaAsset(const QString& Code, CgaData& Data);

// True when the asset already holds CGA rows.
bool AssetHasCgaRows(int AssetRecord);

// Reads the asset's stored rows (intervals 1 to its count) into Data.
void LoadCga(int AssetRecord, CgaData& Data);

// Replaces the asset's rows by its 5 or 10 intervals and writes the user-log
// row ("Add CGA" / "Change CGA"), in one transaction. While Adding, an asset
// that holds rows by then is refused. False on any failure, with nothing
// written; Outcome, when given, tells why (a refusal, a lock, the folder
// under maintenance, the engine's failure).
bool SaveCga(const CgaData& Data, bool Adding, SaveResult* Outcome = nullptr);

// Removes the asset's rows with the user-log row, in one transaction.
bool DeleteCga(int AssetRecord, const QString& Code, const QString& Name, SaveResult* Outcome = nullptr);
