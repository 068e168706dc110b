/*
 * Saves an account's last-year balances by pairing each glast column with its value as read and
 * its new value, then updating the changed columns and writing the user log in one transaction.
 */
#include "reports/lastyear.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QStringList>
#include <QVariantMap>

QString SaveLastYearBalances(int Record, const LastYearBalances& Values, const LastYearBalances& AsRead,
                          const QString& Caption, const QString& Glcode)
{
    QVariantMap read;
    db::FieldValues values;
    for (int n = 0; n <= 24; ++n) {
        const QString field = QStringLiteral("glast%1").arg(n);
        read.insert(field, AsRead[static_cast<size_t>(n)]);
        values.append({field, Values[static_cast<size_t>(n)]});
    }
    db::Transaction tx(cdata::database());
    cdata::updateChanged(QStringLiteral("glac"), Record, read, values);
    WriteUserLog(Caption, QStringLiteral("CHANGE"), Glcode);
    // Gives back the commit's note; an engine error thrown before this leaves nothing written.
    return CommitSave(tx);
}
