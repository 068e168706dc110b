#pragma once
// The financial-statement format checker: tests a format text against the
// language line by line, marks the faulty lines, lists the accounts the
// format misses or should not name, and gives the text to store.

#include <QString>
#include <QVector>

struct ChartAccount {
    QString glcode, gltype;
    bool informat = false;
};

// The chart of accounts as the checker reads it (`glac`).
QVector<ChartAccount> LoadFormatChart();

struct FormatCheckResult {
    int errors = 0;
    QString text;     // what the format stores after the check
    bool changed = false;  // text differs from what was read
    QString message;  // "Check completed. ..." as shown to the user
};

// Checks Text, a format whose `gltype` is GlTypes (comma-separated codes out
// of BS, PL, RE, DL, CL; empty: all), against Chart.
FormatCheckResult CheckFormat(const QString& Text, const QString& GlTypes, const QVector<ChartAccount>& Chart);
