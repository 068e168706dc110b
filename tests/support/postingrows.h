#pragma once
// The rows the posting routines write, as text for golden files: every row
// of `gledger`, `arledger`, `apledger` and `stokmove`, and the quantity on
// hand and cost layers of every stock item. A row is one
// line of its fields with a value (empty texts, zeros, False and empty dates
// are left out, and so is the record number, which depends on the order of
// the writes); the lines of each table are sorted, so that the text shows
// what was posted and not the order it was posted in.
//
// A posting test writes its input, then compares:
//
//     EXPECT_TRUE(testsupport::matchesPostingGolden("debtors_invoice", "An invoice ...", conn()));
//
// which reads tests/services/postings/debtors_invoice.golden. After a meant
// change, rewrite the files and review the difference before committing:
//
//     LEDGRO_UPDATE_GOLDEN=1 build/tests/test_maintenance --gtest_filter='Cases/Postings.*'

#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "tests/support/golden.h"

#include <QDate>
#include <QStringList>

#include <cmath>

namespace testsupport {

// A value as the golden files show it: numbers without trailing zeros, texts
// quoted with their line breaks and quotes escaped, dates as yyyy-mm-dd.
// Empty for a value that is left out.
inline QString postingValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong() == 0 ? QString() : QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::fabs(d) < 0.00005) return {};
        QString text = QString::number(d, 'f', 4);
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        return text;
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default: {
        QString text = v.toString();
        if (text.isEmpty()) return {};
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    }
}

// One table's rows of a select, as sorted lines under a heading.
inline QString postingSection(db::Database& Data, const QString& Heading, const QString& Select)
{
    const db::Result r = db::runSql(Data, Select);
    QStringList lines;
    for (const db::Row& row : r.rows) {
        QStringList fields;
        for (int i = 0; i < row.size() && i < r.columns.size(); ++i) {
            if (r.columns.at(i).compare(QLatin1String("record"), Qt::CaseInsensitive) == 0) continue;
            const QString value = postingValue(row.at(i));
            if (!value.isEmpty()) fields << r.columns.at(i) + QLatin1Char('=') + value;
        }
        lines << QStringLiteral("  ") + fields.join(QLatin1Char(' '));
    }
    lines.sort();
    return Heading + QLatin1Char('\n') + (lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Every row the postings wrote, as described above.
inline QString postingRows(db::Database& Data)
{
    QString text;
    for (const char* table : {"gledger", "arledger", "apledger", "stokmove"}) {
        text += postingSection(Data, QString::fromLatin1(table), QStringLiteral("select * from ") + QLatin1String(table));
    }
    QString layers;
    for (int i = 1; i <= 10; ++i) layers += QStringLiteral(", lot%1, cost%1").arg(i);
    text += postingSection(Data, QStringLiteral("stokdat"),
                           QStringLiteral("select code, qtyonhand") + layers + QStringLiteral(" from stokdat"));
    return text;
}

// Success when the rows the postings wrote, under the heading Title, equal
// tests/services/postings/<Name>.golden (rewritten with LEDGRO_UPDATE_GOLDEN=1).
inline ::testing::AssertionResult matchesPostingGolden(const QString& Name, const QString& Title, db::Database& Data)
{
    return matchesGoldenFile(QStringLiteral("tests/services/postings/") + Name + QStringLiteral(".golden"),
                             QStringLiteral("# ") + Title + QLatin1Char('\n') + postingRows(Data));
}

}  // namespace testsupport
