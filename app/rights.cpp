#include "app/rights.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// P-: the cheque-writing menu is shown, so its rights are offered too.
const QString kOfferedGroups = QStringLiteral("A-B-C-O-G-D-N-H-F-L-M-P-");

// Functions the main window offers whose catalogue row is not in use (or
// missing), with what their windows ask in turn: without them on offer
// nobody, the supervisor included, could pass their access check. Each is
// offered in its catalogue group and words where the catalogue has the row.
struct MenuModule {
    const char* modtype;
    const char* module;
    const char* moddesc;
};
constexpr MenuModule kMenuModules[] = {
    {"B-GLEDGER", "5000050", "Perform year-end closing"},
    {"F-SLEDGER", "1001960", "Bring forward stock ledger"},
    // The price table and what its window does.
    {"C-DLEDGER", "1000800", "Manage price table data"},
    {"C-DLEDGER", "1000805", "   Add price table data"},
    {"C-DLEDGER", "1000810", "   Change price table data"},
    {"C-DLEDGER", "1000815", "   Display price table data"},
    {"C-DLEDGER", "1000820", "   Delete price table data"},
    {"C-DLEDGER", "1000825", "   Change salesmen"},
    {"C-DLEDGER", "1000830", "   Change prices"},
    {"C-DLEDGER", "1000835", "   Fast price addition"},
    {"C-DLEDGER", "1000840", "   Fast price deletion"},
    {"C-DLEDGER", "4000045", "Print price table list"},
    // The capital goods adjustment and what its window does.
    {"L-GST", "4000905", "   Add capital goods adjustment (CGA) data"},
    {"L-GST", "4000910", "   Change capital goods adjustment (CGA) data"},
    {"L-GST", "4000915", "   Display capital goods adjustment (CGA) data"},
    {"L-GST", "4000920", "   Delete capital goods adjustment (CGA) data"},
    {"L-GST", "4000925", "Manage capital goods adjustment (CGA) data"},
    // The budgets.
    {"B-GLEDGER", "2007155", "Manage budgets"},
    // The format editor: the financial statements by format and the budgets
    // against the actual figures.
    {"B-GLEDGER", "2008500", "Manage financial statement formats"},
    {"B-GLEDGER", "2008505", "   Add financial statement formats"},
    {"B-GLEDGER", "2008510", "   Change financial statement formats"},
    {"B-GLEDGER", "2008515", "   Display financial statement formats"},
    {"B-GLEDGER", "2008520", "   Delete financial statement formats"},
    {"B-GLEDGER", "2008525", "   Check financial statement formats"},
    {"B-GLEDGER", "2008530", "   Print financial statement format"},
    {"B-GLEDGER", "2008535", "   Print financial statement from format"},
    // The sales orders the ribbon's Orders button lists.
    {"C-DLEDGER", "1000995", "   Extract sales orders"},
    // The GST verification status of debtors and of creditors.
    {"C-DLEDGER", "4001180", "Print debtors' GST verification status report"},
    {"D-CLEDGER", "4001185", "Print creditors' GST verification status report"},
    // A new asset from the asset list that a GL line on an asset account
    // opens (its Add button); the asset menu stays hidden.
    {"T-FAREG", "2004110", "   Add assets"},
};

QString token(const QString& code)
{
    return QLatin1Char('_') + code + QLatin1Char('_');
}

}  // namespace

QVector<OfferedModule> OfferedModules()
{
    QVector<OfferedModule> rows;
    const db::Result q =
        cdata::select(QStringLiteral("select modtype, module, moddesc, proc from mdaccess order by modtype, module"));
    QSet<QString> listed;
    for (int row = 0; row < q.rows.size(); ++row) {
        OfferedModule m;
        m.modtype = q.value(row, QStringLiteral("modtype")).toString();
        m.module = q.value(row, QStringLiteral("module")).toString().trimmed();
        m.moddesc = q.value(row, QStringLiteral("moddesc")).toString();
        const bool menu = std::any_of(std::begin(kMenuModules), std::end(kMenuModules),
                                      [&m](const MenuModule& k) { return m.module == QLatin1String(k.module); });
        if (!q.value(row, QStringLiteral("proc")).toBool() && !menu) continue;
        const QString group = m.modtype.left(2);
        if (group.size() < 2 || !kOfferedGroups.contains(group)) continue;
        if (m.module == QLatin1String("5000095")) continue;
        listed.insert(m.module);
        rows << m;
    }
    for (const MenuModule& k : kMenuModules) {
        if (listed.contains(QLatin1String(k.module))) continue;
        rows << OfferedModule{QLatin1String(k.modtype), QLatin1String(k.module), QLatin1String(k.moddesc), false};
    }
    std::stable_sort(rows.begin(), rows.end(), [](const OfferedModule& a, const OfferedModule& b) {
        return std::tie(a.modtype, a.module) < std::tie(b.modtype, b.module);
    });
    return rows;
}

void TickModules(QVector<OfferedModule>& Rows, const QString& Rights)
{
    for (OfferedModule& m : Rows) m.allow = Rights.contains(token(m.module));
}

void SetAllAllow(QVector<OfferedModule>& Rows, bool Allow)
{
    for (OfferedModule& m : Rows) m.allow = Allow;
}

QString BuildRightsString(const QVector<OfferedModule>& Rows, const QString& OldRights)
{
    QString out;
    QSet<QString> offered;
    for (const OfferedModule& m : Rows) {
        offered.insert(m.module);
        if (m.allow) out += token(m.module);
    }
    static const QRegularExpression code(QStringLiteral("_(\\d+)_"));
    for (auto it = code.globalMatch(OldRights); it.hasNext();) {
        const QString c = it.next().captured(1);
        if (!offered.contains(c) && !out.contains(token(c))) out += token(c);
    }
    return out;
}

bool CloneRights(QVector<OfferedModule>& Rows, const QString& OtherName, const QString& EditedName)
{
    if (OtherName.isEmpty()) return false;
    if (OtherName == EditedName) {
        ui::showError(QStringLiteral("Cannot clone the same user"));
        return false;
    }
    const QVariant rights = cdata::scalar(QStringLiteral("select modules from mnpsmain where name=:cName"),
                                          {{QStringLiteral("cName"), OtherName}});
    if (rights.isNull() && !cdata::scalar(QStringLiteral("select count(*) from mnpsmain where name=:cName"),
                                          {{QStringLiteral("cName"), OtherName}})
                                .toInt()) {
        return false;
    }
    TickModules(Rows, rights.toString());
    return true;
}

namespace {

QStringList codesOf(const QString& Rights)
{
    static const QRegularExpression code(QStringLiteral("_(\\d+)_"));
    QStringList codes;
    for (auto it = code.globalMatch(Rights); it.hasNext();) codes << it.next().captured(1);
    return codes;
}

}  // namespace

std::optional<QString> MergeUserRights(const QString& Stored, const QString& AsRead, const QString& Rights)
{
    const QStringList read = codesOf(AsRead);
    const QStringList mine = codesOf(Rights);
    const QStringList stored = codesOf(Stored);
    QStringList all = stored;
    for (const QString& c : mine + read)
        if (!all.contains(c)) all << c;
    QString rights;
    for (const QString& c : all) {
        const bool wasRead = read.contains(c);
        const bool granted = mine.contains(c) != wasRead ? mine.contains(c) : stored.contains(c);
        // Changed here and there too.
        if (mine.contains(c) != wasRead && stored.contains(c) != wasRead) return std::nullopt;
        if (granted) rights += token(c);
    }
    return rights;
}

SavedRights SaveUserRights(int UserRecord, const QString& RealName, const QString& Rights, const QString& AsRead)
{
    try {
        db::Transaction work(cdata::database());
        const QVariantMap user = cdata::readRow(QStringLiteral("mnpsmain"), UserRecord);
        if (user.isEmpty())
            throw db::recordDeletedError(QStringLiteral("mnpsmain"));
        const QString stored = user.value(QStringLiteral("modules")).toString();
        // Another workstation may have changed this user's rights since the
        // window read them: the modules each changed are both kept; a module
        // changed on both refuses the save.
        const std::optional<QString> rights = stored == AsRead ? Rights : MergeUserRights(stored, AsRead, Rights);
        if (!rights)
            throw db::Error(db::ErrRecordChanged,
                            QStringLiteral("Record has been changed by another user in the table 'mnpsmain'"));
        WriteUserLog(QStringLiteral("Manage Module Access"), QStringLiteral("CHANGE"), RealName);
        cdata::update(QStringLiteral("mnpsmain"), UserRecord, {{QStringLiteral("modules"), *rights}},
                      {{QStringLiteral("modules"), stored}});
        const QString note = CommitSave(work);
        return {true, *rights, note};
    } catch (const std::exception&) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("SaveUserRights"),
                        QStringLiteral("The records could not be saved at this time. Please try again later."));
        return {};
    }
}
