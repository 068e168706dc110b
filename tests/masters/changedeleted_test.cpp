// A change saved to a master record that another workstation deleted while
// it stood in the form: the save fails, and neither the row nor a log row
// appears. A code another workstation added meanwhile refuses the addition.

#include "masters/codetables.h"
#include "masters/parties.h"
#include "masters/stockitems.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ChangeOfADeletedRecord = CompanyFixture;

TEST_F(ChangeOfADeletedRecord, FailsAndWritesNothing)
{
    Settings[slot::LogUser] = true;
    struct Case {
        const char* table;
        const char* changeLog;
        // Adds a record, then saves a change of it; returns what each save returned.
        std::function<int(bool change, int record)> save;
    };
    const Case cases[] = {
        {"ardata", "Change Debtors",
         [](bool change, int record) {
             QVariantMap d = change ? ReadParty(true, record) : NewParty(true);
             d["arpcode"] = "D1";
             if (change) d["record"] = record;
             return SaveParty(true, d, {});
         }},
        {"stokdat", "Change Stock Data",
         [](bool change, int record) {
             QVariantMap item = change ? ReadStockItem(record) : NewStockItem();
             item["code"] = "BOLT";
             item["baseprice"] = 1.0;
             return SaveStockItem(change ? StockSaveMode::Change : StockSaveMode::Add, item, StockItemLinks(item));
         }},
        {"sp", "Change Salesman Data",
         [](bool change, int record) {
             return SaveCodeRow(CodeKind::Salesman, CodeRow{change ? record : 0, "S1", "Salesman", 5, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int record = c.save(false, 0);
        ASSERT_GT(record, 0);
        sql(QStringLiteral("delete from %1").arg(QString::fromLatin1(c.table)));
        EXPECT_EQ(c.save(true, record), 0);
        EXPECT_EQ(count(QString::fromLatin1(c.table)), 0);
        EXPECT_EQ(scalar("select count(*) from userlog where module=:m", {{"m", c.changeLog}}).toInt(), 0);
    }
}

// Two workstations add the same code, each having left the code field while
// it was free: the second save is refused as a duplicate and writes nothing.
TEST_F(ChangeOfADeletedRecord, AnAdditionOfACodeAnotherWorkstationTookMeanwhileIsRefused)
{
    struct Case {
        const char* table;
        std::function<int(SaveResult*)> add;
    };
    const Case cases[] = {
        {"ardata",
         [](SaveResult* r) {
             QVariantMap d = NewParty(true);
             d["arpcode"] = "D1";
             return SaveParty(true, d, {}, {}, r);
         }},
        {"stokdat",
         [](SaveResult* r) {
             QVariantMap item = NewStockItem();
             item["code"] = "BOLT";
             item["baseprice"] = 1.0;
             return SaveStockItem(StockSaveMode::Add, item, StockItemLinks(item), {}, r);
         }},
        {"sp", [](SaveResult* r) { return SaveCodeRow(CodeKind::Salesman, CodeRow{0, "S1", "Salesman", 5, 0}, {}, r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_GT(c.add(nullptr), 0);
        SaveResult second;
        EXPECT_EQ(c.add(&second), 0);
        EXPECT_EQ(second.outcome, SaveOutcome::Refused);
        EXPECT_EQ(second.message, QStringLiteral("Duplicate code found"));
        EXPECT_EQ(count(QString::fromLatin1(c.table)), 1);
    }
}

}  // namespace
