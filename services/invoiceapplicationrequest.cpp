/*
 * Looks up one debtor (ardata) or creditor (apdata) by code, by record or as the first by code,
 * through one shared statement builder. Each lookup returns a party with record 0 when no row
 * matches.
 */
#include "services/invoiceapplicationrequest.h"

#include "core/literal.h"
#include "services/companydata.h"

namespace {
ApplicationParty partyWhere(bool debtor, const QString& rest, const QVariantMap& p)
{
    // The caller's text follows the table name, so it must begin with a space; the values are
    // bound through p.
    const db::Result r =
        cdata::select(S("select record, arpcode, arpname from ") + (debtor ? S("ardata") : S("apdata")) + rest, p);
    // No match returns a default-built party: record 0 with empty code and name.
    if (r.rows.isEmpty()) return {};
    return {r.value(0, S("record")).toInt(), r.value(0, S("arpcode")).toString(), r.value(0, S("arpname")).toString()};
}
}  // namespace

ApplicationParty FindApplicationParty(bool Debtor, const QString& Code)
{
    return partyWhere(Debtor, S(" where arpcode=:c"), {{S("c"), Code}});
}

ApplicationParty ApplicationPartyOfRecord(bool Debtor, int Record)
{
    return partyWhere(Debtor, S(" where record=:r"), {{S("r"), Record}});
}

ApplicationParty FirstApplicationParty(bool Debtor)
{
    return partyWhere(Debtor, S(" order by arpcode top 1"), {});
}
