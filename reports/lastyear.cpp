#include "reports/lastyear.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QStringList>
#include <QVariantMap>

void SaveLastYearBalances(int Record, const LastYearBalances& Values, const QString& Caption, const QString& Glcode)
{
    QStringList sets;
    QVariantMap params{{QStringLiteral("nRecord"), Record}};
    for (int n = 0; n <= 24; ++n) {
        sets << QStringLiteral(" glast%1=:nGlast%1").arg(n);
        params[QStringLiteral("nGlast%1").arg(n)] = Values[static_cast<size_t>(n)];
    }
    db::Transaction tx(cdata::database());
    cdata::execute(QStringLiteral("update glac set") + sets.join(QLatin1Char(',')) + QStringLiteral(" where record=:nRecord"), params);
    WriteUserLog(Caption, QStringLiteral("CHANGE"), Glcode);
    CommitSave(tx);
}
