#pragma once
// The difference of two lists of rows (ledger rows dumped as text), for a
// test that must show which rows a step wrote, changed or removed.

#include <QStringList>

#include <string>

namespace testsupport {

// The rows only one side holds, "- " before and "+ " after, one a line;
// empty when both hold the same rows.
inline std::string rowDifferences(const QStringList& before, const QStringList& after)
{
    QStringList out;
    QStringList a = before, b = after;
    for (const QString& row : before) {
        if (b.removeOne(row)) a.removeOne(row);
    }
    for (const QString& row : a) out << QStringLiteral("- ") + row;
    for (const QString& row : b) out << QStringLiteral("+ ") + row;
    return out.join(QLatin1Char('\n')).toStdString();
}

}  // namespace testsupport
