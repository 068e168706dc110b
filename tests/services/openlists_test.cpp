// The lists of names the program's own windows and routines hand to
// OpenTables, OpenQueries, OpenTableList and OpenQueryList name only tables
// and queries those routines know: an unknown name is passed over at run
// time, so a typing error would leave a table closed without a word.

#include "services/opentables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Checks that every table or query name written literally in the program's source is one that
// OpenTables or OpenQueries accepts. namesIn scans source text with regular expressions and
// records each literal name as a Use, with its file and which family of routines it goes to.
// unknown asks IsOpenTablesName or IsOpenQueriesName about each Use and keeps the rejected ones.
// The first test proves the scan on a sample holding every form of call. The second runs the scan
// over the program's source folders and fails on any rejected name.
struct Use {
    QString where;
    QString name;
    bool tables;  // OpenTables / OpenTableList, else the query routines
};

// The names of every call with literal names in the text.
QVector<Use> namesIn(const QString& text, const QString& where)
{
    QVector<Use> uses;
    // Captures the routine and its first argument when that argument is a string literal, bare or
    // wrapped in QStringLiteral(. A name held in a variable does not match, so it is not checked.
    static const QRegularExpression single(
        QStringLiteral(R"((OpenTables|OpenQueries)\s*\(\s*(?:QStringLiteral\s*\(\s*)?"([^"]*)\")"));
    // Captures the text inside the braces up to the first closing brace; the literals in it are
    // then taken one by one by the third expression.
    static const QRegularExpression list(QStringLiteral(R"((OpenTableList|OpenQueryList)\s*\(\s*\{([^}]*)\})"));
    static const QRegularExpression literal(QStringLiteral(R"("([^"]*)\")"));
    for (auto it = single.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const bool tables = m.captured(1) == QLatin1String("OpenTables");
        QString names = m.captured(2);
        // OpenTables takes names separated by commas with optional blanks, while OpenQueries
        // splits only on "_". For example "prefer, glac,nosuch" becomes "prefer_glac_nosuch",
        // giving three uses, but an OpenQueries argument "a,b" stays one name.
        if (tables) {
            names.remove(QLatin1Char(' '));
            names.replace(QLatin1Char(','), QLatin1Char('_'));
        }
        for (const QString& n : names.split(QLatin1Char('_'), Qt::SkipEmptyParts)) uses << Use{where, n, tables};
    }
    for (auto it = list.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const bool tables = m.captured(1) == QLatin1String("OpenTableList");
        for (auto l = literal.globalMatch(m.captured(2)); l.hasNext();) {
            const QString n = l.next().captured(1);
            // An empty literal names nothing, so it is skipped rather than reported.
            if (!n.isEmpty()) uses << Use{where, n, tables};
        }
    }
    return uses;
}

// Returns "file: name" for each rejected use, in scan order. Uses from single-argument calls come
// before uses from lists, because namesIn collects them in that order.
QStringList unknown(const QVector<Use>& uses)
{
    QStringList bad;
    for (const Use& u : uses) {
        const bool known = u.tables ? IsOpenTablesName(u.name) : IsOpenQueriesName(u.name);
        if (!known) bad << u.where + QStringLiteral(": ") + u.name;
    }
    return bad;
}

}  // namespace

// Traced: OpenTables gives prefer, glac and nosuch (3); OpenQueries splits on "_" into prefer,
// colist and qnosuch (3); OpenTableList gives ardata and tnosuch (2); OpenQueryList gives cosele
// and ALL (2), ten in all. ALL is rejected as a query name.
TEST(OpenLists, TheScanFindsEveryFormOfCall)
{
    const QString sample = QStringLiteral(
        "OpenTables(QStringLiteral(\"prefer, glac,nosuch\"), true);\n"
        "OpenQueries(\"prefer_colist_qnosuch\", false);\n"
        "OpenTableList({QStringLiteral(\"ardata\"), \"tnosuch\"}, true);\n"
        "OpenQueryList({QStringLiteral(\"cosele\"), QStringLiteral(\"ALL\")}, true);\n");
    const QVector<Use> uses = namesIn(sample, QStringLiteral("sample"));
    EXPECT_EQ(uses.size(), 10);
    EXPECT_EQ(unknown(uses), QStringList({"sample: nosuch", "sample: qnosuch", "sample: tnosuch", "sample: ALL"}));
}

TEST(OpenLists, TheProgramNamesOnlyKnownTablesAndQueries)
{
    // The source root comes from the LEDGRO_SOURCE_DIR compile definition, so the test reads the
    // tree it was built from.
    const QString root = QStringLiteral(LEDGRO_SOURCE_DIR);
    QStringList bad;
    int files = 0;
    for (const char* folder : {"core", "services", "masters", "documents", "ledger", "reports", "maintenance", "assets",
                               "app"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(folder);
        // A folder that is absent is skipped. The files count checked below keeps a wrong root
        // from passing by scanning nothing.
        if (!QDir(dir).exists()) continue;
        QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            // The path relative to the root goes into each report, so a failure names the file to
            // change.
            bad << unknown(namesIn(QString::fromUtf8(f.readAll()), QDir(root).relativeFilePath(path)));
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
}
