// The program-wide values and their defaults.

#include "core/globals.h"
#include "platform/ui/formchanges.h"
#include "platform/ui/registry.h"

#include <gtest/gtest.h>

#include <QMetaType>

namespace {

// Every test starts and ends with ResetGlobals(), so values changed in one test cannot leak into
// another.
class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
};

// One expected Settings entry; both the QVariant's type and its value are checked, so an int 0 and
// a double 0.0 count as different.
struct SlotDefault {
    int slot;
    QVariant value;
};

// The Settings defaults (the Date slots are checked apart).
const SlotDefault kSettingsDefaults[] = {
    {0, 0},       {1, 0},       {2, 0},       {4, 0},       {5, QString("")},
    {6, QString("")}, {7, 0.0},  {8, 0.0},     {9, 0.0},     {10, 0.0},
    {11, false},  {12, false},  {14, 0.0},    {15, QString("")}, {16, QString("")},
    {17, 0.0},    {18, 0.0},    {19, 0.0},    {20, 0},      {21, 0.0},
    {22, 0.0},    {23, QString("")}, {24, -1}, {25, QString("")}, {26, 0},
    {27, QString("")}, {28, false}, {32, 0},  {34, 0},      {35, 0},
    {36, QString("")}, {39, QString("")}, {44, QString("FIFO")}, {45, true}, {46, true},
    {47, false},  {48, false},  {51, false},  {52, -1},     {56, 0.0},
    {57, QString("")}, {58, 0}, {59, 1},      {60, 0.0},    {61, QString("")},
    {62, QString("")}, {63, 0.0}, {66, QString("")}, {67, 4},
    {68, QString("#,0.0000;-#,0.0000")}, {70, QString("")}, {71, QString("")}, {72, false},
    {73, QString("")}, {74, false}, {75, 100}, {77, 1},      {78, 1},
    {79, false},  {80, QString("")}, {81, false}, {82, 2},  {83, QString("#,0.00;-#,0.00")},
    {85, QString("_GL_DL_CL_IV_SL_GST_QT_PO_")}, {86, false}, {87, QString("")}, {88, false},
    {91, 0},      {92, false},  {94, true},   {95, QString("")}, {96, QString("")},
    {98, QString("")}, {99, QString("")}, {100, false}, {101, false}, {103, 0},
    {104, false}, {105, false}, {122, false}, {126, false}, {127, false},
    {128, false}, {129, true},  {130, false}, {131, 0},     {132, QString("")},
    {133, 1},     {134, QString("EAN13")},
};

// Checks the defaults of the plain globals and shows that ResetGlobals() sets them without any
// login having taken place.
TEST_F(GlobalsTest, ScalarDefaultsBeforeAnyLogin)
{
    EXPECT_EQ(CurrentUserName, "Unknown");
    EXPECT_EQ(CurrentUserRecNo, -1);
    EXPECT_EQ(CurrentUserAccess, 9);
    EXPECT_FALSE(CurrentUserOverride);
    EXPECT_EQ(ProgramVersion, "");
    EXPECT_EQ(ProgramDir, "");
    EXPECT_EQ(DataDir, "");
    // ProgramDate starts as the day the reset ran, not at a fixed date.
    EXPECT_EQ(ProgramDate, QDate::currentDate());
    EXPECT_FALSE(AccessGranted);
    EXPECT_FALSE(AccessLoginMode);
    EXPECT_FALSE(StartupDone);
    EXPECT_FALSE(ExitWithoutAsking);
    EXPECT_FALSE(DeveloperMode);
    EXPECT_FALSE(DeveloperParentMode);
    EXPECT_TRUE(LocalDatabase);
    EXPECT_TRUE(PreviewPrintEnabled);
    EXPECT_FALSE(FormatAccessGranted);
    EXPECT_EQ(VersionFileName, "version.chk");
    EXPECT_EQ(ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(ShortTimeFormat, "hh:mm");
    EXPECT_EQ(DateSeparator, QChar('/'));
    EXPECT_FALSE(FieldsChanged);
    EXPECT_FALSE(DetailFieldsChanged);
    EXPECT_FALSE(DialogFieldsChanged);
    EXPECT_FALSE(OpenedFromForm);
    EXPECT_EQ(NotInListValue, "");
    EXPECT_EQ(HelpSelection, "");
    EXPECT_EQ(HelpFilter, "");
    EXPECT_EQ(HelpLastCode, "");
    EXPECT_EQ(CodeTableModule, 0);
    EXPECT_EQ(FormModeText, "");
    EXPECT_EQ(ReportTitle, "");
    EXPECT_EQ(SessionTempRecNo, -1);
    EXPECT_FALSE(BatchEntryOpen);
    EXPECT_EQ(GLBatchNo, 0);
    EXPECT_EQ(APBatchNo, 0);
    EXPECT_EQ(ARBatchNo, 0);
    EXPECT_FALSE(WorkQuery1);
    EXPECT_FALSE(WorkQuery2);
    EXPECT_FALSE(WorkQuery3);
    EXPECT_TRUE(GLTypeNos.isEmpty());
    EXPECT_TRUE(GLTypeCodes.isEmpty());
}

TEST_F(GlobalsTest, PasswordsHaveTheirFixedLengths)
{
    // Only the lengths are checked, so the password values themselves never appear in the test.
    EXPECT_EQ(TablePassword.size(), 11);
    EXPECT_EQ(FormatPassword.size(), 6);
}

TEST_F(GlobalsTest, SettingsDefaultsMatchTheTable)
{
    for (const SlotDefault& d : kSettingsDefaults) {
        SCOPED_TRACE(d.slot);
        const QVariant& v = Settings[d.slot];
        // The type is compared before the value, since QVariant equality alone could treat 0 and
        // 0.0 as equal.
        EXPECT_EQ(v.typeId(), d.value.typeId());
        EXPECT_EQ(v, d.value);
    }
}

TEST_F(GlobalsTest, DateSlotsStartToday)
{
    const QDate today = QDate::currentDate();
    // Slots 3, 29, 30 and 106 are not in kSettingsDefaults because their value depends on the day
    // of the run.
    for (int slot : {3, 29, 30, 106}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Settings[slot].typeId(), QMetaType::QDate);
        EXPECT_EQ(Settings[slot].toDate(), today);
    }
}

TEST_F(GlobalsTest, GstLockDateStarts7300DaysBeforeToday)
{
    EXPECT_EQ(Settings[slot::GstLockDate].typeId(), QMetaType::QDate);
    // 7300 days back from today; the next check confirms this is more than 19 years back whatever
    // the day of the run.
    EXPECT_EQ(Settings[slot::GstLockDate].toDate(), QDate::currentDate().addDays(-7300));
    EXPECT_LT(Settings[slot::GstLockDate].toDate(), QDate::currentDate().addYears(-19));
}

TEST_F(GlobalsTest, PreferenceCopiesHaveTheirDefaultsUntilLoaded)
{
    EXPECT_EQ(Settings[slot::LogLines].toInt(), 100);
    EXPECT_FALSE(Settings[slot::LogUser].toBool());
    EXPECT_EQ(Settings[slot::PriceDecimals].toInt(), 4);
    EXPECT_EQ(Settings[slot::PriceFormat].toString(), "#,0.0000;-#,0.0000");
    EXPECT_EQ(Settings[slot::QuantityDecimals].toInt(), 2);
    EXPECT_EQ(Settings[slot::QuantityFormat].toString(), "#,0.00;-#,0.00");
}

TEST_F(GlobalsTest, ScratchNameSlotsAreEmptyTexts)
{
    // Every slot from ScratchNameFirstSlot up to ScratchNameFirstSlot + ScratchNameCount must hold
    // an empty QString, not an unassigned QVariant.
    for (int i = 0; i < ScratchNameCount; ++i) {
        const QVariant& v = Settings[ScratchNameFirstSlot + i];
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_TRUE(v.toString().isEmpty());
    }
    EXPECT_EQ(ScratchNameFirstSlot, 110);
}

TEST_F(GlobalsTest, UnlistedAndUnusedSlotsAreUnassigned)
{
    // These slots inside the assigned range have no default, so they must stay invalid QVariants.
    for (int slot : {13, 31, 33, 37, 38, 40, 41, 42, 43, 49, 50, 53, 54, 55, 64, 65, 69, 76, 89, 90, 93, 97,
                     102, 107, 108, 109, 120, 121, 123, 124, 125}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(Settings[slot].isValid());
    }
    // Every slot from 135 up to SettingsCount is also left unassigned.
    for (int slot = 135; slot < SettingsCount; ++slot) {
        EXPECT_FALSE(Settings[slot].isValid());
    }
    // An unassigned slot reads as False / 0 / empty, as callers expect.
    EXPECT_FALSE(Settings[33].toBool());
    // An invalid QVariant converts to false and 0, so callers that read an unassigned slot get
    // those values.
    EXPECT_EQ(Settings[33].toInt(), 0);
}

TEST_F(GlobalsTest, ReportParamsDefaults)
{
    const QDate today = QDate::currentDate();
    // Asserted first so that the indexed checks below never read past the end.
    ASSERT_EQ(ReportParams.size(), 38u);
    EXPECT_EQ(ReportParams[0], QVariant(QString("")));
    EXPECT_EQ(ReportParams[1], QVariant(QString("")));
    EXPECT_EQ(ReportParams[2].toDate(), today);
    EXPECT_EQ(ReportParams[3].toDate(), today);
    EXPECT_EQ(ReportParams[4], QVariant(QString("")));
    EXPECT_EQ(ReportParams[5], QVariant(QString("")));
    EXPECT_EQ(ReportParams[6], QVariant(0));
    EXPECT_EQ(ReportParams[7], QVariant(false));
    EXPECT_EQ(ReportParams[8], QVariant(false));
    // Entries 9 to 33 inclusive are all empty strings.
    for (int i = 9; i <= 33; ++i) {
        EXPECT_EQ(ReportParams[i], QVariant(QString(""))) << i;
    }
    EXPECT_EQ(ReportParams[34], QVariant(0.0));
    EXPECT_EQ(ReportParams[35], QVariant(0.0));
    EXPECT_EQ(ReportParams[36], QVariant(QString("")));
    EXPECT_EQ(ReportParams[37], QVariant(QString("")));
}

TEST_F(GlobalsTest, ResetBringsEveryDefaultBack)
{
    // Changes plain globals, Settings slots (including slot 140, which has no default) and a
    // ReportParams entry, so that one reset has to restore all three kinds.
    ProgramVersion = "2023.1.03";
    DataDir = "/somewhere";
    ProgramDate = QDate(2001, 1, 1);
    CurrentUserName = "S";
    CurrentUserRecNo = 1;
    CurrentUserAccess = 0;
    CurrentUserOverride = true;
    AccessGranted = true;
    FieldsChanged = true;
    HelpSelection = "X";
    SessionTempRecNo = -171319;
    GLTypeNos << "1";
    WorkQuery1 = std::shared_ptr<db::Query>(static_cast<db::Query*>(nullptr), [](db::Query*) {});
    Settings[slot::SavedRecNo] = 42;
    Settings[slot::StockCostMethod] = "LIFO";
    Settings[slot::GstLockDate] = QDate(2024, 6, 30);
    Settings[slot::CompanyFolder] = "/data";
    Settings[140] = "unused";
    ReportParams[1] = "ACME SDN BHD";

    ResetGlobals();

    EXPECT_EQ(ProgramVersion, "");
    EXPECT_EQ(DataDir, "");
    EXPECT_EQ(ProgramDate, QDate::currentDate());
    EXPECT_EQ(CurrentUserName, "Unknown");
    EXPECT_EQ(CurrentUserRecNo, -1);
    EXPECT_EQ(CurrentUserAccess, 9);
    EXPECT_FALSE(CurrentUserOverride);
    EXPECT_FALSE(AccessGranted);
    EXPECT_FALSE(FieldsChanged);
    EXPECT_EQ(HelpSelection, "");
    EXPECT_EQ(SessionTempRecNo, -1);
    EXPECT_TRUE(GLTypeNos.isEmpty());
    EXPECT_FALSE(WorkQuery1);
    EXPECT_EQ(Settings[slot::SavedRecNo], QVariant(0));
    EXPECT_EQ(Settings[slot::StockCostMethod], QVariant(QString("FIFO")));
    EXPECT_EQ(Settings[slot::GstLockDate].toDate(), QDate::currentDate().addDays(-7300));
    EXPECT_EQ(Settings[slot::CompanyFolder], QVariant(QString("")));
    // Slot 140 goes back to unassigned rather than keeping "unused" or becoming an empty string.
    EXPECT_FALSE(Settings[140].isValid());
    EXPECT_EQ(ReportParams[1], QVariant(QString("")));
    // After the reset the whole table of defaults must match again, not just the slots changed
    // above.
    for (const SlotDefault& d : kSettingsDefaults) {
        EXPECT_EQ(Settings[d.slot], d.value) << d.slot;
    }
}

TEST_F(GlobalsTest, TheKitKeepsTheChangedFlagsInTheGlobals)
{
    const struct {
        ui::FormLevel level;
        bool* global;
    } levels[] = {{ui::FormLevel::Form, &FieldsChanged},
                  {ui::FormLevel::Detail, &DetailFieldsChanged},
                  {ui::FormLevel::Dialog, &DialogFieldsChanged}};
    for (const auto& l : levels) {
        // changedFlag(level) refers to the same bool as the matching global: writing through the
        // kit sets the global and clearing the global clears the kit's flag.
        ui::changedFlag(l.level) = true;
        EXPECT_TRUE(*l.global) << int(l.level);
        *l.global = false;
        EXPECT_FALSE(ui::changedFlag(l.level)) << int(l.level);
    }
    DetailFieldsChanged = true;
    // Handing up from Detail clears the detail flag and sets the form-level flag.
    ui::formChanges().handUp(ui::FormLevel::Detail);
    EXPECT_FALSE(DetailFieldsChanged);
    EXPECT_TRUE(FieldsChanged);
}

TEST_F(GlobalsTest, AWindowsResultIsReadWhereTheWindowLeftIt)
{
    // The hook stands in for the window: it writes the record and the chosen code where a real
    // window would leave them, then returns ModalOk.
    ui::WindowHookScope hook([](const ui::WindowRequest&) -> std::optional<int> {
        Settings[slot::SavedRecNo] = 12;
        HelpSelection = QStringLiteral("D1");
        return ui::ModalOk;
    });
    const ui::WindowResult r = ui::RunWindow(QStringLiteral("TfrmArpcode"), 1000605);
    EXPECT_TRUE(r.accepted());
    // RunWindow builds its result from Settings[slot::SavedRecNo] and HelpSelection after the
    // window closes, so record is 12 and chosen is "D1".
    EXPECT_EQ(r.record, 12);
    EXPECT_EQ(r.chosen, QStringLiteral("D1"));
}

}  // namespace
