/*
 * Checks the listing and deletion of asset transactions against journals that a real depreciation
 * run posts. SetUp makes asset A1, bought 15/03/2024 through a NEW row, and A2, held since 2022
 * through an OB row. It then runs depreciation for March and April 2024 into the DEP batch, and
 * each test reads those journals back by type and asset.
 */
#include "assets/assettransactions.h"
#include "assets/depreciation.h"
#include "tests/assets/assetfixture.h"

#include <gtest/gtest.h>

namespace {

class AssetTransactions : public AssetFixture {
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        // At the fixture's 20% rate the run charges 12000 × 20% / 12 = 200 a month on A1 and 6000
        // × 20% / 12 = 100 on A2.
        a1 = asset("A1", QDate(2024, 3, 15), 12000, 0, category, true);
        a2 = asset("A2", QDate(2022, 1, 1), 6000, 0, category);
        DepreciationRun run;
        run.startDate = QDate(2024, 3, 1);
        run.endDate = QDate(2024, 4, 30);
        run.batchId = "DEP";
        ASSERT_TRUE(RunDepreciation(run).ok);
    }

    static std::string list(const QList<AssetTransaction>& l)
    {
        QStringList out;
        for (const AssetTransaction& t : l) out << t.tranno + ":" + QString::number(t.amt, 'f', 2);
        return out.join(' ').toStdString();
    }

    int a1 = 0, a2 = 0;
};

TEST_F(AssetTransactions, ExtractionByTypeAndAsset)
{
    EXPECT_EQ(AssetTransactionTypeNames(), QStringList({"!ALL", "ADD", "DEPN", "NEW", "SALE"}));
    // Four journals in all, numbered from JV00001: A1's two at 200, then A2's two at 100.
    EXPECT_EQ(list(ExtractAssetTransactions("!ALL", 0)),
              "JV00001:200.00 JV00002:200.00 JV00003:100.00 JV00004:100.00");
    EXPECT_EQ(list(ExtractAssetTransactions("DEPN", a1)), "JV00001:200.00 JV00002:200.00");
    EXPECT_EQ(list(ExtractAssetTransactions("SALE", 0)), "");
    EXPECT_EQ(ExtractAssetTransactions("!ALL", 0).first().trantypedesc, "JV");
    EXPECT_EQ(AssetTransactionBatch(ExtractAssetTransactions("!ALL", 0).first().batchrecno).batchid, "DEP");
    // An unknown batch record yields placeholder values rather than failing, with its start date
    // taken from ProgramDate.
    const AssetTranBatch gone = AssetTransactionBatch(9999);
    EXPECT_EQ(gone.batchid, "UNKNOWN");
    EXPECT_EQ(gone.description, "Unknown batch record");
    EXPECT_EQ(gone.startdate, ProgramDate);
}

TEST_F(AssetTransactions, DeletingAJournalTakesItsRowsAndTheAssetsFigure)
{
    const int journal = ExtractAssetTransactions("DEPN", a1).first().record;
    ASSERT_TRUE(DeleteAssetTransaction(journal, "DEPN, A1"));
    EXPECT_EQ(scalar("select count(*) from gltran where record=:r", {{"r", journal}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from gltran2 where gltranrecno=:r", {{"r", journal}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=:r", {{"r", journal}}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from aledger where tranrecno=:r and trantype='GLTRAN'", {{"r", journal}}).toInt(), 0);
    // A1's figure falls from 400 to 200 once one of its two months is gone.
    EXPECT_DOUBLE_EQ(scalar("select dpncurr from asset where record=:a", {{"a", a1}}).toDouble(), 200.0);
    EXPECT_EQ(scalar("select remarks from userlog where action='DELEASSTRAN'").toString(), "DEPN, A1");

    const int other = ExtractAssetTransactions("DEPN", a2).first().record;
    // The trigger makes the delete on gltran abort; the routine returns false, and A2 keeps both
    // ledger rows and its 200 of depreciation, two months at 100.
    native("create trigger fail_delete before delete on gltran begin select raise(abort, 'forced failure'); end;");
    EXPECT_FALSE(DeleteAssetTransaction(other, "x"));
    native("drop trigger fail_delete");
    EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=:r", {{"r", other}}).toInt(), 2);
    EXPECT_DOUBLE_EQ(scalar("select dpncurr from asset where record=:a", {{"a", a2}}).toDouble(), 200.0);
}

}  // namespace
