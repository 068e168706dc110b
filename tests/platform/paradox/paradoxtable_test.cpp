#include "platform/paradox/paradoxtable.h"
#include "tests/support/paradoxfile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

// The threads of this process, and the processes it started that still
// exist (ended but not yet reaped ones too).
struct Leftovers {
    int threads = 0;
    int children = 0;
    bool operator==(const Leftovers&) const = default;
};
Leftovers leftovers()
{
    Leftovers l;
    l.threads = static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold blanks, so from its ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1) == self) ++l.children;
    }
    return l;
}

}  // namespace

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

// Damaged copies of a good table, made by the test from a fixed seed: bytes
// of the header and the field descriptions changed, header words set to
// extreme values, blocks chained into loops, the file cut. Each is read or
// refused with a paradox::Error, never a crash, and quickly.
TEST(ParadoxTable, DamagedFilesAreRefusedWithoutCrashOrHang)
{
    testsupport::TempFolder t;
    const QString good = t.path() + "/GOOD.DB";
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 120; ++i) rows << QVector<QVariant>{QString("Row %1").arg(i), QDate(2024, 1, 1).addDays(i), double(i) / 4, i, i % 2 == 0};
    ASSERT_TRUE(testsupport::writeParadoxTable(
        good, {{"name", pxfAlpha, 40}, {"when", pxfDate, 0}, {"amount", pxfNumber, 0}, {"big", pxfLong, 0}, {"ok", pxfLogical, 0}}, rows));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    ASSERT_EQ(paradox::readTable(good).rows.size(), 120);
    const int headerSize = static_cast<unsigned char>(bytes[2]) | (static_cast<unsigned char>(bytes[3]) << 8);
    const int blockSize = static_cast<unsigned char>(bytes[5]) * 1024;

    std::mt19937 random(20240607);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto put16 = [](QByteArray& b, int at, int v) {
        if (at + 1 >= b.size()) return;
        b[at] = char(v & 0xff);
        b[at + 1] = char((v >> 8) & 0xff);
    };
    constexpr int kFiles = 300;
    int refused = 0;
    const Leftovers before = leftovers();
    for (int n = 0; n < kFiles; ++n) {
        QByteArray b = bytes;
        switch (n % 6) {
        case 0:  // random bytes of the header
            for (int k = 0, m = 1 + pick(6); k < m; ++k) b[pick(headerSize)] = char(pick(256));
            break;
        case 1:  // a header word at an extreme value
            put16(b, std::vector<int>{0x00, 0x02, 0x0a, 0x0c, 0x0e, 0x10, 0x21}[pick(7)], std::vector<int>{0, 1, 0x7fff, 0xffff, pick(0x10000)}[pick(5)]);
            break;
        case 2:  // a field description changed (type or length)
            b[0x78 + pick(10)] = char(std::vector<int>{0, 1, 2, 3, 4, 6, 9, 0x0c, 0x17, 0x7f, 0xff}[pick(11)]);
            break;
        case 3: {  // a block pointing back into the chain or past the end
            const int block = pick(4);
            put16(b, headerSize + block * blockSize, std::vector<int>{block + 1, 1, 0xffff, pick(8)}[pick(4)]);
            break;
        }
        case 4:  // a block's record count changed
            put16(b, headerSize + pick(4) * blockSize + 4, std::vector<int>{-1, 0x7fff, 0x8000, pick(0x10000)}[pick(4)] & 0xffff);
            break;
        default:  // cut short, or random bytes anywhere
            if (pick(2))
                b.truncate(pick(static_cast<int>(b.size())));
            else
                for (int k = 0; k < 8; ++k) b[pick(static_cast<int>(b.size()))] = char(pick(256));
            break;
        }
        const QString path = t.path() + QString("/DAMAGED%1.DB").arg(n);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(b);
        out.close();
        SCOPED_TRACE(path.toStdString());
        try {
            const paradox::Table table = paradox::readTable(path);
            for (const auto& row : table.rows) EXPECT_EQ(row.size(), table.fields.size());
        } catch (const paradox::Error& e) {
            ++refused;
            EXPECT_FALSE(e.text().isEmpty());
        }
        // Nothing of the reader runs on after the answer.
        EXPECT_TRUE(leftovers() == before);
    }
    EXPECT_GT(refused, kFiles / 2);
}

// A reader that does not finish in time is ended at the limit, and one that
// dies is a refusal: the caller gets its answer and nothing of the reader
// remains.
TEST(ParadoxTable, AReaderStoppedAtTheLimitOrDyingLeavesNothingBehind)
{
    testsupport::TempFolder t;
    const QString path = t.path() + "/GIS.DB";
    ASSERT_TRUE(testsupport::writeParadoxTable(path, {{"name", pxfAlpha, 20}}, {{"First"}}));
    const Leftovers before = leftovers();
    struct Case {
        const char* what;
        int limitMs;
        std::function<void()> started;
        QString error;
    };
    const std::vector<Case> cases{
        {"stalls", 200, [] {
             for (;;) ::pause();
         },
         "The file " + path + " is not a Paradox table: it could not be read in time"},
        {"dies", 60000, [] { std::raise(SIGKILL); }, "The file " + path + " is not a Paradox table: the reader ended without reading it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paradox::ReadLimits limits;
        limits.limitMs = c.limitMs;
        limits.started = c.started;
        try {
            paradox::readTable(path, limits);
            ADD_FAILURE() << "read";
        } catch (const paradox::Error& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        EXPECT_TRUE(leftovers() == before);
    }
    // The same file read in a reader left alone.
    EXPECT_EQ(paradox::readTable(path).rows.value(0).value(0).toString(), "First");
}
