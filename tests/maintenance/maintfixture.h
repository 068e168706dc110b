/*
 * A fresh company per test, with SetUp fixing the job options that maintenance jobs run with.
 * addItem and addMove write stock and movement rows straight into the tables, and each returns the
 * number the insert gives back, as an int. dump turns whole tables into text so that snapshots
 * taken before and after a job can be compared.
 */
#pragma once
// A company for the maintenance jobs: the data modules on a fresh company
// folder, with helpers to add stock items and movements and to dump tables
// so that a failed job can be shown to have changed nothing.

#include "tests/support/companyfixture.h"

#include "core/utils.h"
#include "platform/db/schema.h"
#include "platform/ui/jobrunner.h"

#include <QDate>
#include <QStringList>

class MaintFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, so these options are set on a company that already exists.
        CompanyFixture::SetUp();
        options.databaseName = QStringLiteral("MyData");
        // A short lock wait, so a job that meets a held lock gives up quickly.
        options.lockWaitMs = 300;
    }

    int addItem(const QString& code, bool nonstock = false, bool stale = false, double qtyonhand = 0)
    {
        // Every item costs 1.5 in all its cost fields, and lot1 mirrors qtyonhand, so addItem("A",
        // false, false, 4) holds one lot of 4 at 1.5. Setting stale sets rfshcost.
        return static_cast<int>(db::insertRow(conn(), QStringLiteral("stokdat"),
                                              {{QStringLiteral("code"), code},
                                               {QStringLiteral("name"), code},
                                               {QStringLiteral("nonstock"), nonstock},
                                               {QStringLiteral("rfshcost"), stale},
                                               {QStringLiteral("qtyonhand"), qtyonhand},
                                               {QStringLiteral("avgcost"), 1.5},
                                               {QStringLiteral("currcost"), 1.5},
                                               {QStringLiteral("lot1"), qtyonhand},
                                               {QStringLiteral("cost1"), 1.5},
                                               {QStringLiteral("lastdate"), QDate(2020, 1, 1)}}));
    }

    // One movement; the direction flags as the posting routines set them.
    int addMove(int stkrecno, const QDate& date, const QString& trantype, double qty, double unitamt, bool isin,
                bool isreceipt, int tranrecno = -1)
    {
        // netamt is qty times unitamt rounded to 2 places: qty 3 at 0.333 gives 0.999, stored as
        // 1.00. avgunitcost is always 9.99, and tranrecno is -1 unless given.
        return static_cast<int>(db::insertRow(conn(), QStringLiteral("stokmove"),
                                              {{QStringLiteral("stkrecno"), stkrecno},
                                               {QStringLiteral("trandate"), date},
                                               {QStringLiteral("trantype"), trantype},
                                               {QStringLiteral("qty"), qty},
                                               {QStringLiteral("unitamt"), unitamt},
                                               {QStringLiteral("netamt"), RoundDecimals(2, qty * unitamt)},
                                               {QStringLiteral("avgunitcost"), 9.99},
                                               {QStringLiteral("isin"), isin},
                                               {QStringLiteral("isreceipt"), isreceipt},
                                               {QStringLiteral("tranrecno"), tranrecno}}));
    }

    // Every row of the tables, in record order, one text per row.
    QStringList dump(const QStringList& tables)
    {
        QStringList out;
        for (const QString& t : tables) {
            // Ordering by record keeps two dumps of the same table row-for-row comparable.
            const db::Result r = sql(QStringLiteral("select * from ") + t + QStringLiteral(" order by record"));
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (const QVariant& v : row) cells << v.toString();
                // Each row becomes the table name, a colon and its cells joined by '|', such as
                // "stokmove:...".
                out << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    ui::JobOptions options;
};
