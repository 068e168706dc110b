// Time to set up a new company folder: every company table and the six
// reference tables with their seed rows (CreateCompanyTables followed by
// CreateReferenceTables on an empty folder). Prints each run and the median
// of five; the target is under one second.

#include "database/createcompanytables.h"
#include "database/createreferencetables.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    db::Session::setTablePassword(QStringLiteral("Bench-Pass1"));

    constexpr int kRuns = 5;
    std::vector<double> ms;
    for (int run = 1; run <= kRuns; ++run) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-company-bench-XXXXXX"));
        QElapsedTimer t;
        t.start();
        CreateCompanyTables(dir.path());
        const double companyMs = t.nsecsElapsed() / 1e6;
        CreateReferenceTables(dir.path());
        const double totalMs = t.nsecsElapsed() / 1e6;
        db::Session::closeAll();
        ms.push_back(totalMs);
        out << QStringLiteral("run %1: %2 ms (company tables %3 ms, reference tables %4 ms)\n")
                   .arg(run)
                   .arg(totalMs, 0, 'f', 1)
                   .arg(companyMs, 0, 'f', 1)
                   .arg(totalMs - companyMs, 0, 'f', 1);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[kRuns / 2];
    out << QStringLiteral("new company folder (138 tables, 1114 seed rows): median of %1 runs %2 ms (target < 1000 ms)\n")
               .arg(kRuns)
               .arg(median, 0, 'f', 1);
    return 0;
}
