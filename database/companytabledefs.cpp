/*
 * Concatenates the per-topic definition lists into one vector, built once and kept static. A
 * definition is found by name through a lowercase index of positions in that vector.
 */
#include "database/companytabledefs.h"

#include <QHash>

namespace {

QVector<db::TableDef> buildCompanyTableDefs()
{
    QVector<db::TableDef> defs;
    defs += PreferenceTableDefs();
    defs += PartyTableDefs();
    defs += StockTableDefs();
    defs += ProgramTableDefs();
    defs += EmployeeTableDefs();
    defs += AssetTableDefs();
    defs += DebtorDocumentTableDefs();
    defs += CreditorDocumentTableDefs();
    defs += ConsignmentTableDefs();
    defs += LedgerTableDefs();
    defs += AccountTableDefs();
    return defs;
}

const QVector<db::TableDef>& companyTableDefs()
{
    static const QVector<db::TableDef> defs = buildCompanyTableDefs();
    return defs;
}

}  // namespace

QVector<db::TableDef> CompanyTableDefs()
{
    return companyTableDefs();
}

const db::TableDef* FindCompanyTableDef(const QString& name)
{
    // Built on the first lookup; if two definitions lowercase to the same name, insert keeps the
    // later position.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        const auto& defs = companyTableDefs();
        for (int i = 0; i < defs.size(); ++i) h.insert(defs[i].name.toLower(), i);
        return h;
    }();
    const auto it = byName.constFind(name.toLower());
    // The pointer points into the static vector, so it stays valid after the call.
    return it == byName.constEnd() ? nullptr : &companyTableDefs()[it.value()];
}
