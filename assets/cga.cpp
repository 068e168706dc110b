/*
 * Keeps an asset's CGA schedule in cgacalc, one row per interval, each row holding the whole
 * calculation. ComputeCgaCalendar lays out consecutive one-year intervals from the schedule's two
 * dates; RecalcCga derives claimed amounts, baselines, adjustments and totals from each interval's
 * incurred and pe values; LoadCga reads stored rows back into a CgaData; SaveCga and DeleteCga
 * replace or remove all of an asset's rows inside RunSave, together with a user-log row.
 */
#include "assets/cga.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

namespace {

QString monthYear(const QDate& d)
{
    // Month and two-digit year: a date in March of a year ending in 24 gives "03/24".
    return d.toString(S("MM")) + S("/") + d.toString(S("yyyy")).right(2);
}

}  // namespace

bool IsLandAndBuildingType(const QString& AssetType)
{
    // Trimmed and upper-cased, so " l " counts as land.
    const QString t = AssetType.trimmed().toUpper();
    return t == S("L") || t == S("B");
}

void ComputeCgaCalendar(CgaData& Data)
{
    QDate start = Data.date1;
    QDate end = Data.date2;
    for (int i = 0; i < CgaMaxIntervals; ++i) {
        CgaInterval& in = Data.intervals[static_cast<size_t>(i)];
        // The first interval keeps date1 to date2 as given; each later one starts the day after
        // the previous end and runs one year less a day, so an interval ending 30 June is followed
        // by 1 July to 30 June. An invalid date2 leaves every later date invalid, and their words
        // blank.
        if (i > 0) {
            start = end.addDays(1);
            // Qt takes a 29 February to the 28th in a year without one.
            end = start.addYears(1).addDays(-1);
        }
        in.date1 = start;
        in.date2 = end;
        in.words = (i < Data.count() && start.isValid() && end.isValid())
                       ? S("(") + monthYear(start) + S(" - ") + monthYear(end) + S(")")
                       : QString();
    }
}

void RecalcCga(CgaData& Data)
{
    const int n = Data.count();
    auto& in = Data.intervals;
    double claimedBefore = 0.0;
    for (int k = 0; k < n; ++k) {
        CgaInterval& c = in[static_cast<size_t>(k)];
        // Worked example with three intervals of incurred 1000 and pe 40, 30 and 50: claimed is
        // 400, 300 and 500.
        c.claimed = RoundDecimals(2, c.incurred * c.pe * 0.01);
        // toAdjust is the incurred of all earlier intervals (0, 1000, 2000 in the example), since
        // each adds the previous interval's incurred to the previous total.
        c.toAdjust = k == 0 ? 0.0 : in[static_cast<size_t>(k - 1)].toAdjust + in[static_cast<size_t>(k - 1)].incurred;
        // The first two intervals take interval 1's pe as baseline; later ones use the
        // claimed-so-far share of incurred-so-far: interval 3 gives 700 / 2000 * 100 = 35.
        c.baseline = k < 2 ? in[0].pe : RoundDecimals(2, SafeDivide(claimedBefore, c.toAdjust) * 100.0);
        c.cgaPercent = c.pe - c.baseline;
        // Interval 3: cgaPercent 50 - 35 = 15, amount 2000 / 3 * 0.15 = 100; interval 1 always
        // gets amount 0, as its toAdjust is 0.
        c.amount = RoundDecimals(2, c.toAdjust / n * c.cgaPercent * 0.01);
        claimedBefore += c.claimed;
    }
    // Derived values of the unused slots are cleared so they add nothing to the claimed and amount
    // totals.
    for (int k = n; k < CgaMaxIntervals; ++k) {
        CgaInterval& c = in[static_cast<size_t>(k)];
        c.claimed = c.baseline = c.toAdjust = c.cgaPercent = c.amount = 0.0;
    }
    double incurred = 0.0, claimed = 0.0, amount = 0.0;
    for (const CgaInterval& c : in) {
        incurred += c.incurred;
        claimed += c.claimed;
        amount += c.amount;
    }
    Data.totalIncurred = RoundDecimals(2, incurred);
    Data.totalClaimed = RoundDecimals(2, claimed);
    Data.totalAmount = RoundDecimals(2, amount);
}

bool FindCgaAsset(const QString& Code, CgaData& Data)
{
    const db::Result r = cdata::select(S("select a.record, a.sname, c.assettype from asset a left join assetcat c on "
                                         "c.record=a.catrecno where a.code=:cCode"),
                                       {{S("cCode"), Code}});
    // No match leaves Data unchanged.
    if (r.rows.isEmpty()) return false;
    Data.assetRecord = r.rows.first().value(0).toInt();
    Data.code = Code;
    Data.name = r.rows.first().value(1).toString();
    // The category is left-joined, so an asset without one is still found, with a blank type that
    // is not land and building.
    Data.landAndBuilding = IsLandAndBuildingType(r.rows.first().value(2).toString());
    return true;
}

bool AssetHasCgaRows(int AssetRecord)
{
    // Only rows with a positive record count.
    return cdata::scalar(S("select count(record) as nRecords from cgacalc where assrecno=:nAssrecno and record>0 "),
                         {{S("nAssrecno"), AssetRecord}})
               .toInt() > 0;
}

void LoadCga(int AssetRecord, CgaData& Data)
{
    const db::Result r = cdata::select(
        S("select a.code, a.sname, c.assettype, g.date1, g.date2, g.interval, g.intaxin, g.pe, g.intaxcl, g.cgabase, "
          "g.intaxadj, g.cgaprct, g.cgaamt from cgacalc g join asset a on a.record=g.assrecno left join assetcat c "
          "on c.record=a.catrecno where g.assrecno=:nAssrecno order by g.assrecno, g.interval"),
        {{S("nAssrecno"), AssetRecord}});
    // Data is reset first so nothing of a previously loaded asset survives; with no rows only
    // assetRecord is set.
    Data = CgaData{};
    Data.assetRecord = AssetRecord;
    if (r.rows.isEmpty()) return;
    const db::Row& first = r.rows.first();
    Data.code = first.value(0).toString();
    Data.name = first.value(1).toString();
    Data.landAndBuilding = IsLandAndBuildingType(first.value(2).toString());
    // The schedule dates come from the first row; SaveCga writes the same date1 and date2 on every
    // row.
    Data.date1 = first.value(3).toDate();
    Data.date2 = first.value(4).toDate();
    for (const db::Row& row : r.rows) {
        const int k = row.value(5).toInt();
        // Rows whose interval falls outside 1 to Data.count() are skipped, so a stray row cannot
        // write past the used slots.
        if (k < 1 || k > Data.count()) continue;
        CgaInterval& c = Data.intervals[static_cast<size_t>(k - 1)];
        // Stored derived values are taken as saved, not recalculated; only the calendar (interval
        // dates and words) and the totals are rebuilt below.
        c.incurred = row.value(6).toDouble();
        c.pe = row.value(7).toDouble();
        c.claimed = row.value(8).toDouble();
        c.baseline = row.value(9).toDouble();
        c.toAdjust = row.value(10).toDouble();
        c.cgaPercent = row.value(11).toDouble();
        c.amount = row.value(12).toDouble();
    }
    ComputeCgaCalendar(Data);
    double incurred = 0.0, claimed = 0.0, amount = 0.0;
    for (const CgaInterval& c : Data.intervals) {
        incurred += c.incurred;
        claimed += c.claimed;
        amount += c.amount;
    }
    Data.totalIncurred = RoundDecimals(2, incurred);
    Data.totalClaimed = RoundDecimals(2, claimed);
    Data.totalAmount = RoundDecimals(2, amount);
}

bool SaveCga(const CgaData& Data, bool Adding, SaveResult* Outcome)
{
    // The lambda's non-empty return text refuses the save with that message; an empty return lets
    // it go ahead.
    const SaveResult r = RunSave(S("SaveCga"), [&]() -> QString {
        // Another workstation added the asset's rows since the form opened.
        if (Adding && AssetHasCgaRows(Data.assetRecord))
            return S("This record could not be saved at this time. Please try again later.");
        // Every row of the asset is deleted and the used intervals inserted again, so a schedule
        // shortened since the last save leaves no extra rows.
        cdata::execute(S("delete from cgacalc where assrecno=:nAssrecno"), {{S("nAssrecno"), Data.assetRecord}});
        for (int k = 0; k < Data.count(); ++k) {
            const CgaInterval& c = Data.intervals[static_cast<size_t>(k)];
            cdata::insert(S("cgacalc"), {{S("assrecno"), Data.assetRecord},
                                         {S("date1"), Data.date1},
                                         {S("date2"), Data.date2},
                                         {S("interval"), k + 1},
                                         {S("intwords"), c.words},
                                         {S("intdate1"), c.date1},
                                         {S("intdate2"), c.date2},
                                         {S("intaxin"), c.incurred},
                                         {S("pe"), c.pe},
                                         {S("intaxcl"), c.claimed},
                                         {S("cgabase"), c.baseline},
                                         {S("intaxadj"), c.toAdjust},
                                         {S("cgaprct"), c.cgaPercent},
                                         {S("cgaamt"), c.amount}});
        }
        WriteUserLog((Adding ? S("Add") : S("Change")) + S(" CGA"), Adding ? S("ADD") : S("CHANGE"),
                     Data.code + S(", ") + Data.name);
        return {};
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}

bool DeleteCga(int AssetRecord, const QString& Code, const QString& Name, SaveResult* Outcome)
{
    const SaveResult r = RunSave(S("DeleteCga"), [&] {
        // The log row is written before the delete inside the same RunSave; Code and Name only
        // form the log text, the delete goes by AssetRecord.
        WriteUserLog(S("Delete CGA"), S("DELETE"), Code + S(", ") + Name);
        cdata::execute(S("delete from cgacalc where assrecno=:nAssrecno"), {{S("nAssrecno"), AssetRecord}});
    });
    if (Outcome) *Outcome = r;
    return r.saved();
}
