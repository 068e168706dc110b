#include "maintenance/importgi.h"
#include "tests/support/companyfixture.h"
#include "tests/support/paradoxfile.h"
#include "tests/support/recordingsink.h"

namespace {

const QVector<testsupport::ParadoxField> kGiFields{{"date", pxfDate, 0},          {"type", pxfAlpha, 10},         {"amount", pxfCurrency, 0},
                                                    {"debit_ac_no", pxfAlpha, 10},  {"credit_ac_no", pxfAlpha, 10}, {"receipt_no", pxfAlpha, 10},
                                                    {"payment_part", pxfAlpha, 20}, {"description", pxfAlpha, 100}, {"customer", pxfAlpha, 60}};

QVector<QVariant> giRow(const QDate& D, const QString& Type, double Amount, const QString& Dr, const QString& Cr, const QString& Rct = {})
{
    return {D, Type, Amount, Dr, Cr, Rct, "Part", "Premium", "Customer Sdn Bhd"};
}

}  // namespace

class ImportGiTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into prefer (coname, entrydate1, entrydate2) values ('Test Co', '2024-01-01', '2024-12-31')");
        for (const char* c : {"A", "B", "C"}) sql("insert into glac (glcode, glname, gltype) values (:c, :c, 'PL')", {{"c", c}});
        sql("insert into glac (glcode, glname, gltype) values ('DR', 'Debtors', 'DL')");
        sql("insert into batch (batchid, module) values ('GT1', 'GT')");
        sql("insert into gltype (typeno, desc, srcdoc) values ('2', 'Payment', 'PV')");
        sql("insert into gltype (typeno, desc, srcdoc) values ('3', 'Journal', 'JV')");
        CurrentUserRecNo = 1;
        file_ = temp_.path() + "/GIS.DB";
    }
    void write(const QVector<QVector<QVariant>>& Rows) { ASSERT_TRUE(testsupport::writeParadoxTable(file_, kGiFields, Rows)); }
    QStringList errors()
    {
        QStringList out;
        for (const auto& r : sql("select error from impgi order by record").rows) out << r.value(0).toString();
        return out;
    }
    QString file_;
};

TEST_F(ImportGiTest, RowsReachImpgiAndAreChecked)
{
    const QDate d(2024, 3, 1);
    write({giRow(d, "PAYMENT", 10, "A", "B", "R1"),
           giRow(QDate(), "PAYMENT", 10, "A", "B"),
           giRow(QDate(2023, 12, 31), "PAYMENT", 10, "A", "B"),
           giRow(d, "PAYMENT", -1, "A", "B"),
           giRow(d, "Journal", 10, "A", "B"),
           giRow(d, "journal", 10, "A", ""),
           giRow(d, "PAYMENT", 10, "X", "B"),
           giRow(d, "PAYMENT", 10, "DR", "B"),
           giRow(d, "PAYMENT", 10, "A", "Y")});
    const GiLoadOutcome l = LoadGiFile(file_);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.rows, 9);
    const db::Row first = sql("select date, type, amount, dracno, cracno, rctno, paypart, desc, customer from impgi order by record").rows.value(0);
    EXPECT_EQ(first.value(0).toDate(), d);
    EXPECT_EQ(first.value(2).toDouble(), 10.0);
    EXPECT_EQ(first.value(5).toString(), "R1");
    EXPECT_EQ(first.value(8).toString(), "Customer Sdn Bhd");

    const GiValidation v = ValidateGiRows();
    // Stored cut to the 50 characters of the field.
    QStringList expected{"", "Date is blank", "Date is not within the preference's allowed date range of 01/01/2024 to 31/12/2024",
                         "Amount cannot be negative", "Debit and credit accounts cannot be both filled for journals",
                         "Debit and credit accounts must both be filled for non-journals", "Debit account is not valid",
                         "Control account not allowed", "Credit account is not valid"};
    for (QString& e : expected) e = e.left(50);
    EXPECT_EQ(errors().join("|").toStdString(), expected.join("|").toStdString());
    EXPECT_EQ(expected.at(5), "Debit and credit accounts must both be filled for ");
    EXPECT_EQ(v.errors, 8);
    EXPECT_FALSE(v.unequal);
    EXPECT_EQ(v.message(), "Validation completed. 8 errors encountered.");
}

TEST_F(ImportGiTest, UnequalTotalsAreOneMoreError)
{
    write({giRow(QDate(2024, 3, 1), "Journal", 1000, "A", ""), giRow(QDate(2024, 3, 1), "Journal", 999.99, "", "B")});
    ASSERT_TRUE(LoadGiFile(file_).ok);
    const GiValidation v = ValidateGiRows();
    EXPECT_TRUE(v.unequal);
    EXPECT_EQ(v.errors, 1);
    EXPECT_EQ(v.totalsWarning, "The total for debits is 1,000.00 while the total for credits is 999.99");
    EXPECT_EQ(v.message(), "Validation completed. 1 error encountered.");
}

TEST_F(ImportGiTest, PostingNumbersGroupsAndReplacesByImportId)
{
    const QDate d(2024, 3, 1);
    write({giRow(d, "PAYMENT", 10, "A", "B"), giRow(d, "PAYMENT", 20, "A", "B"), giRow(d, "Journal", 100, "A", ""),
           giRow(d, "Journal", 60, "", "B"), giRow(d, "Journal", 40, "", "C")});
    ASSERT_TRUE(LoadGiFile(file_).ok);
    ASSERT_EQ(ValidateGiRows().errors, 0);
    sql("insert into gltran (tranno, impgid) values ('OTHER', 'OTHERID')");
    EXPECT_EQ(DefaultGiImportId(QDate(2023, 1, 15)), "G20230115");
    EXPECT_EQ(GiImportIdStatus("G1"), "New ID");
    testsupport::RecordingSink progress;
    EXPECT_EQ(PostGiRows("NONE", "G1", progress).result, GiPostOutcome::Invalid);
    EXPECT_EQ(progress.seen, QStringList{"Preparing..."});
    progress.seen.clear();
    GiPostOutcome p = PostGiRows("GT1", "G1", progress);
    ASSERT_EQ(p.result, GiPostOutcome::Done) << p.error.toStdString();
    EXPECT_EQ(progress.seen, (QStringList{"Preparing...", "0/5", "Removing...", "Posting...", "1/5", "2/5", "3/5",
                                          "4/5", "5/5", "5/5", "Completed"}));
    EXPECT_EQ(p.transactions, 3);
    EXPECT_EQ(count("impgi"), 0);
    EXPECT_EQ(GiImportIdStatus("G1"), "ID already used. Previous transactions will be removed first.");
    QStringList trannos;
    for (const auto& r : sql("select tranno, trantype, amt from gltran where impgid='G1' order by record").rows)
        trannos << r.value(0).toString() + "/" + r.value(1).toString() + "/" + QString::number(r.value(2).toDouble());
    EXPECT_EQ(trannos, QStringList({"G1-1/3/100", "G1-2/2/10", "G1-3/2/20"}));
    const qint64 journal = scalar("select record from gltran where tranno='G1-1'").toLongLong();
    EXPECT_EQ(scalar("select count(*) from gltran2 where gltranrecno=:r", {{"r", journal}}).toInt(), 3);

    // A second posting under the same ID replaces them and counts from 1 again.
    write({giRow(d, "PAYMENT", 5, "A", "B")});
    ASSERT_TRUE(LoadGiFile(file_).ok);
    ValidateGiRows();
    ASSERT_EQ(PostGiRows("GT1", "G1").result, GiPostOutcome::Done);
    EXPECT_EQ(scalar("select count(*) from gltran where impgid='G1'").toInt(), 1);
    EXPECT_EQ(scalar("select tranno from gltran where impgid='G1'").toString(), "G1-1");
    EXPECT_EQ(scalar("select count(*) from gltran2 where gltranrecno=:r", {{"r", journal}}).toInt(), 0);

    // An ID written to break out of a statement deletes nothing else.
    ASSERT_TRUE(LoadGiFile(file_).ok);
    ValidateGiRows();
    ASSERT_EQ(PostGiRows("GT1", "X' or ''='").result, GiPostOutcome::Done);
    EXPECT_EQ(scalar("select count(*) from gltran where tranno='OTHER'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from gltran where impgid='G1'").toInt(), 1);
}

TEST_F(ImportGiTest, UnreadableFilesLeaveImpgiEmpty)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 100; ++i) rows << giRow(QDate(2024, 3, 1), "PAYMENT", 10, "A", "B");
    write(rows);
    ASSERT_TRUE(LoadGiFile(file_).ok);
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // A block chained to itself: the reader would walk it for ever.
    QByteArray looped = bytes;
    const int headerSize = static_cast<unsigned char>(bytes[2]) | (static_cast<unsigned char>(bytes[3]) << 8);
    looped[headerSize] = 1;
    looped[headerSize + 1] = 0;
    // A date field whose length says 40 bytes.
    QByteArray wide = bytes;
    wide[0x78 + 1] = 40;
    for (const QByteArray& content : {bytes.left(bytes.size() / 2), QByteArray("not a table\n"), looped, wide}) {
        QFile out(temp_.path() + "/BAD.DB");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        const GiLoadOutcome l = LoadGiFile(out.fileName());
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.error, "File is not in the correct format");
        EXPECT_EQ(count("impgi"), 0);
    }
    EXPECT_EQ(CheckGiFile(""), "File cannot be blank");
    EXPECT_EQ(CheckGiFile(temp_.path() + "/NONE.DB"), "File does not exist");
    EXPECT_EQ(CheckGiFile(DataDir + "/tables.dat"), "File is not in the correct format");
    EXPECT_EQ(CheckGiFile(file_), "");
}
