/*
 * Serves the report one row of the named table. open reads the row whose arprecno matches the
 * arprecno parameter and keeps its columns under lower-cased names. eof is true when no row
 * matched, and next ends it after that row.
 */
#include "reports/partyrowpipeline.h"

#include "services/companydata.h"

PartyRowPipeline::PartyRowPipeline(const QString& Name, const QString& Table) : report::Pipeline(Name), table_(Table) {}

void PartyRowPipeline::open(const QVariantMap& params)
{
    row_.clear();
    const db::Result r = cdata::select(QStringLiteral("select * from \"") + table_ + QStringLiteral("\" where arprecno=:p"),
                                       {{QStringLiteral("p"), params.value(QStringLiteral("arprecno"))}});
    if (!r.rows.isEmpty())
        for (int i = 0; i < r.columns.size(); ++i) row_.insert(r.columns.at(i).toLower(), r.rows.first().value(i));
    done_ = row_.isEmpty();
}

QVariant PartyRowPipeline::value(const QString& field) const
{
    return done_ ? QVariant() : row_.value(field.toLower());
}
