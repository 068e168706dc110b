#include "platform/paradox/paradoxtable.h"
#include "tests/support/paradoxfile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

TEST(ParadoxTable, ReadsFieldsAndTypedRows)
{
    testsupport::TempFolder t;
    const QString path = t.path() + "/GIS.DB";
    ASSERT_TRUE(testsupport::writeParadoxTable(path,
                                               {{"name", pxfAlpha, 20},
                                                {"when", pxfDate, 0},
                                                {"amount", pxfCurrency, 0},
                                                {"rate", pxfNumber, 0},
                                                {"count", pxfShort, 0},
                                                {"big", pxfLong, 0},
                                                {"ok", pxfLogical, 0}},
                                               {{"First", QDate(2024, 2, 29), 1234.56, 0.5, 7, 70000, true},
                                                {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    const paradox::Table table = paradox::readTable(path);
    ASSERT_EQ(table.fields.size(), 7);
    EXPECT_EQ(table.fields.at(0).name, "name");
    EXPECT_EQ(table.fields.at(0).type, paradox::FieldType::Alpha);
    EXPECT_EQ(table.fields.at(0).size, 20);
    EXPECT_EQ(table.fields.at(1).type, paradox::FieldType::Date);
    EXPECT_EQ(table.fields.at(2).type, paradox::FieldType::Currency);
    EXPECT_EQ(table.fields.at(3).type, paradox::FieldType::Number);
    EXPECT_EQ(table.fields.at(4).type, paradox::FieldType::Short);
    EXPECT_EQ(table.fields.at(5).type, paradox::FieldType::Long);
    EXPECT_EQ(table.fields.at(6).type, paradox::FieldType::Logical);
    EXPECT_EQ(table.fieldIndex("AMOUNT"), 2);
    ASSERT_EQ(table.rows.size(), 2);
    const auto& r = table.rows.at(0);
    EXPECT_EQ(r.at(0).toString(), "First");
    EXPECT_EQ(r.at(1).toDate(), QDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(r.at(2).toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(r.at(3).toDouble(), 0.5);
    EXPECT_EQ(r.at(4).toInt(), 7);
    EXPECT_EQ(r.at(5).toLongLong(), 70000);
    EXPECT_TRUE(r.at(6).toBool());
    for (int i = 0; i < table.rows.at(1).size(); ++i) EXPECT_TRUE(table.rows.at(1).at(i).isNull()) << i;
}

TEST(ParadoxTable, FilesThatAreNoTableOrDamagedAreErrors)
{
    testsupport::TempFolder t;
    const QString good = t.path() + "/GOOD.DB";
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 200; ++i) rows << QVector<QVariant>{QString("Row %1").arg(i), double(i)};
    ASSERT_TRUE(testsupport::writeParadoxTable(good, {{"name", pxfAlpha, 40}, {"amount", pxfNumber, 0}}, rows));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    struct Case {
        const char* name;
        QByteArray content;
    };
    const std::vector<Case> cases{{"cut.DB", bytes.left(bytes.size() / 2)}, {"text.DB", "this is not a table\n"}, {"empty.DB", ""}};
    for (const Case& c : cases) {
        QFile out(t.path() + "/" + c.name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        EXPECT_THROW(paradox::readTable(out.fileName()), paradox::Error) << c.name;
    }
    EXPECT_THROW(paradox::readTable(t.path() + "/none.DB"), paradox::Error);
}
