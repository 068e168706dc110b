#include "tests/support/golden.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

bool updateRequested()
{
    return qEnvironmentVariable("LEDGRO_UPDATE_GOLDEN") == QLatin1String("1");
}

// The lines that differ, as a diff shows them: "-" for a line of the file the
// code no longer produces, "+" for a line it produces that the file lacks,
// each with its line number; at most limit lines.
QString difference(const QStringList& expected, const QStringList& actual, int limit)
{
    // Lines equal at both ends need no comparison.
    qsizetype head = 0;
    while (head < expected.size() && head < actual.size() && expected[head] == actual[head]) ++head;
    qsizetype tail = 0;
    while (tail < expected.size() - head && tail < actual.size() - head &&
           expected[expected.size() - 1 - tail] == actual[actual.size() - 1 - tail]) {
        ++tail;
    }
    const qsizetype n = expected.size() - head - tail;
    const qsizetype m = actual.size() - head - tail;
    QStringList out;
    const auto removed = [&](qsizetype i) {
        out << QStringLiteral("-%1: %2").arg(head + i + 1).arg(expected[head + i]);
    };
    const auto added = [&](qsizetype j) { out << QStringLiteral("+%1: %2").arg(head + j + 1).arg(actual[head + j]); };
    if (n * m > 50'000'000) {
        // Too far apart to pair lines up: the whole middle of both.
        for (qsizetype i = 0; i < n; ++i) removed(i);
        for (qsizetype j = 0; j < m; ++j) added(j);
    } else {
        // The longest common run of lines, counted from each pair of ends.
        std::vector<int> common(size_t((n + 1) * (m + 1)), 0);
        const auto at = [&](qsizetype i, qsizetype j) -> int& { return common[size_t(i * (m + 1) + j)]; };
        for (qsizetype i = n - 1; i >= 0; --i) {
            for (qsizetype j = m - 1; j >= 0; --j) {
                at(i, j) = expected[head + i] == actual[head + j] ? at(i + 1, j + 1) + 1
                                                                  : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        qsizetype i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && expected[head + i] == actual[head + j]) {
                ++i;
                ++j;
            } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
                removed(i++);
            } else {
                added(j++);
            }
        }
    }
    const qsizetype shown = std::min<qsizetype>(out.size(), limit);
    QString text = out.mid(0, shown).join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (out.size() > shown) text += QStringLiteral("... and %1 more differing lines\n").arg(out.size() - shown);
    return text;
}

}  // namespace

::testing::AssertionResult matchesGoldenFile(const QString& relativePath, const QString& text)
{
    const QString path = QStringLiteral(LEDGRO_SOURCE_DIR "/") + relativePath;
    if (updateRequested()) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) != text.toUtf8().size()) {
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        }
        return ::testing::AssertionSuccess() << "rewrote " << path.toStdString();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        return ::testing::AssertionFailure()
               << "cannot read " << path.toStdString() << "; run with LEDGRO_UPDATE_GOLDEN=1 to write it";
    }
    const QString expected = QString::fromUtf8(in.readAll());
    if (expected == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << relativePath.toStdString() << " differs from what the code produces:\n"
           << difference(expected.split(QLatin1Char('\n')), text.split(QLatin1Char('\n')), 40).toStdString()
           << "If the change is meant, rewrite the file with LEDGRO_UPDATE_GOLDEN=1 in the environment and review "
              "the difference before committing it.";
}

}  // namespace testsupport
