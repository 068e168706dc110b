// A company folder whose files were damaged: every changed byte of the
// headers of tables.dat and secure.dat is reported when the folder is opened
// and read (or by the integrity check), never read as good data, and never
// stalls the opening.

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "tests/support/companyfolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class DamagedFiles : public CompanyFolderFixture {
protected:
    struct Outcome {
        QString error;  // the engine's error, empty when none was thrown
        bool sound = false;
        QString rows;
    };

    // Opens the folder afresh, reads an encrypted and a plain table and runs
    // the integrity check, as the program does when it opens a company.
    Outcome openAndRead()
    {
        Outcome out;
        reopen();
        try {
            QStringList rows;
            for (const QString& sql : {QStringLiteral("select * from prefer"), QStringLiteral("select * from taxcode order by rowid")}) {
                for (const auto& row : db::runSql(conn(), sql).rows) {
                    QStringList cells;
                    for (const auto& v : row) cells << v.toString();
                    rows << cells.join('|');
                }
            }
            out.rows = rows.join('\n');
            out.sound = db::integrityCheck(conn());
        } catch (const db::Error& e) {
            out.error = e.message();
        }
        reopen();
        return out;
    }

    QByteArray readFile(const QString& name) const
    {
        QFile f(folder_ + '/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(folder_ + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(DamagedFiles, EveryChangedHeaderByteIsReported)
{
    createAll();
    db::insertRow(conn(), QStringLiteral("prefer"), {{"coname", "Kedai Runcit Sdn Bhd"}});
    const Outcome pristine = openAndRead();
    ASSERT_TRUE(pristine.error.isEmpty()) << pristine.error.toStdString();
    ASSERT_TRUE(pristine.sound);
    ASSERT_TRUE(pristine.rows.contains(QLatin1String("Kedai Runcit Sdn Bhd")));

    struct Case {
        const char* file;
        int headerBytes;
        // A byte that nothing checks (a counter, a version stamp) may change
        // without harm in a plain file; the encrypted file's header is
        // checked whole.
        bool mayBeHarmless;
    };
    // secure.dat's header fields end at byte 96 (the rest is zeros under
    // the same check); tables.dat's is SQLite's 100-byte header.
    const Case cases[] = {{"secure.dat", 96, false}, {"tables.dat", 100, true}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        const QByteArray original = readFile(name);
        ASSERT_GT(original.size(), c.headerBytes);
        for (int at = 0; at < c.headerBytes; ++at) {
            for (const unsigned char mask : {0x5a, 0x81}) {
                QByteArray damaged = original;
                damaged[at] = static_cast<char>(damaged[at] ^ mask);
                writeFile(name, damaged);
                const Outcome got = openAndRead();
                const std::string where = name.toStdString() + " byte " + std::to_string(at) + " ^ " + std::to_string(mask);
                if (!got.error.isEmpty()) {
                    EXPECT_TRUE(got.error.contains(QLatin1String("damaged"))) << where << ": " << got.error.toStdString();
                } else if (got.sound) {
                    EXPECT_TRUE(c.mayBeHarmless) << where << ": read as sound";
                    EXPECT_EQ(got.rows, pristine.rows) << where;
                }
            }
        }
        writeFile(name, original);
    }
    const Outcome restored = openAndRead();
    EXPECT_TRUE(restored.error.isEmpty()) << restored.error.toStdString();
    EXPECT_EQ(restored.rows, pristine.rows);
}

}  // namespace
