/*
 * Reserves and releases this workstation's scratch-table names, keyed by its IP address in
 * tfilelst. "start" tops up the reserved names inside one transaction, each made by
 * newScratchName, then reads the workstation's names through dtaQry3->qryTfilelst into the
 * Settings slots. "end" reads the same list and drops each name's table, leaving the rows in
 * place. tableOf maps a name to the table the existence checks look for.
 */
#include "services/scratchtables.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "services/companydata.h"
#include "services/postingsupport.h"

#include <optional>
#include <QRegularExpression>

namespace {

// The table a scratch name gives ("nc1A2F.dat" is the table nc1a2f).
QString tableOf(const QString& scratchName)
{
    QString base = scratchName;
    // The ".dat" suffix is cut in any case and the rest lowered, so names differing only in case
    // map to one table.
    if (base.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) base.chop(4);
    return base.toLower();
}

// A name that no workstation holds and no table of the folder bears.
QString newScratchName(db::Database& data, const QString& folder)
{
    // The first ".tmp" in the made name is turned into ".dat".
    static const QRegularExpression tmp(QStringLiteral("\\.tmp"), QRegularExpression::CaseInsensitiveOption);
    // Gives up with an engine error after 1000 names that are all taken.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QString name = MakeTempFileName(folder, QStringLiteral("nc"), true);
        if (name.isEmpty()) {
            throw db::Error(db::ErrEngine, QStringLiteral("No scratch name can be made in %1").arg(folder));
        }
        const QRegularExpressionMatch m = tmp.match(name);
        if (m.hasMatch()) name.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(".dat"));
        // Compared in lower case, so "nc1A2F.dat" and "NC1a2f.DAT" count as the same reserved
        // name.
        const bool held = cdata::scalar(QStringLiteral("select count(*) as nCount from tfilelst where "
                                                       "lower(filename)=lower(:cName)"),
                                        {{QStringLiteral("cName"), name}})
                              .toInt() > 0;
        const QString table = tableOf(name);
        // A name is refused when its table exists on disk or as an in-memory table.
        if (!held && !db::tableExists(data, table) && !db::tableExists(data, QStringLiteral("\\memory\\") + table))
            return name;
    }
    throw db::Error(db::ErrEngine, QStringLiteral("No free scratch name in %1").arg(folder));
}

}  // namespace

bool ManageWorkstationTempFiles(const QString& Action)
{
    // The hourglass while the names are handled (main thread only).
    posting::Hourglass hourglass;
    const QString address = GetLocalIpAddress();
    // Returns before touching any data or opening a transaction.
    if (address.isEmpty()) return false;
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    const QVariantMap byAddress = {{QStringLiteral("cIpadd"), address}};

    db::Database& data = cdata::database();
    // Reserving is one write transaction, so two workstations starting
    // together never take the same name.
    std::optional<db::Transaction> reserve;
    // Only "start" writes, so only it holds a transaction; "end" and unknown actions run without
    // one.
    if (Action == QLatin1String("start")) reserve.emplace(data);

    // Names this address already holds; with 7 held and a count of 10, the loop below makes three
    // more.
    int count =
        cdata::scalar(QStringLiteral("select count(filename) as nCount from tfilelst where ipadd=:cIpadd"), byAddress)
            .toInt();

    db::Query& list = dtaQry3->qryTfilelst;
    if (Action == QLatin1String("start")) {
        // Each name is inserted inside the same transaction before the next is made, so the
        // tfilelst check in newScratchName sees names taken earlier in this loop.
        for (; count < ScratchNameCount; ++count) {
            const QString name = newScratchName(data, data.directory());
            cdata::execute(QStringLiteral("insert into tfilelst (ipadd, filename) values (:cIpadd, :cFilename) "),
                           {{QStringLiteral("cIpadd"), address}, {QStringLiteral("cFilename"), name}});
        }
        // Committed before the list is read, so the query sees the new rows.
        if (reserve) reserve->commit();
        list.close();
        list.paramByName(QStringLiteral("cIpadd")).setAsString(address);
        list.open();
        int slot = ScratchNameFirstSlot;
        // Slots are filled in the query's row order; rows beyond the count are ignored, and with
        // fewer rows the remaining slots keep what they held.
        for (list.first(); !list.eof() && slot < ScratchNameFirstSlot + ScratchNameCount; list.next()) {
            Settings[slot++] = list.fieldByName(QStringLiteral("filename")).asString();
        }
        list.close();
        return true;
    }
    if (Action == QLatin1String("end")) {
        list.close();
        list.paramByName(QStringLiteral("cIpadd")).setAsString(address);
        list.open();
        // Every name held by this address is dropped, with no cap at the slot count.
        for (list.first(); !list.eof(); list.next()) {
            DropTempTable(list.fieldByName(QStringLiteral("filename")).asString());
        }
        list.close();
        return true;
    }
    return false;
}
