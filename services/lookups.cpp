/*
 * Answers three questions about master records: whether any other table still refers to a record,
 * which record number a typed code or name maps to, and which code a record number carries.
 * Reference checks come from a fixed map of probes keyed by kind. Each probe is a table and a
 * condition on the :nRecord parameter, and the probes are run one by one until a row turns up.
 * Code and number translation goes through sourceOf, which pairs a kind with a query and a table
 * module cursor, and uses the cursor instead while the rebuild flag in Settings is set.
 */
#include "services/lookups.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

namespace {

// One probe: a table and the condition on :nRecord that finds a reference.
struct Probe {
    // Usually a table name, but for "cosele" a quoted file path that stands where the table name
    // goes in the SQL.
    QString table;
    // Must use :nRecord, because that is the only parameter IsRecordInUse binds.
    QString where;
};

// Gives one probe per table, all testing the same field. For example {"cwchq", "cwlog"} with
// "cwbankrecno" gives "cwbankrecno=:nRecord" on each of the two tables.
QVector<Probe> linkProbes(const QStringList& tables, const QString& field)
{
    QVector<Probe> out;
    for (const QString& t : tables) out.append({t, field + QStringLiteral("=:nRecord")});
    return out;
}

QVector<Probe> probesOf(const QString& kind)
{
    // Built once, on the first call, and shared by every later call. The order of a kind's probes
    // is the order IsRecordInUse tries them, and it stops at the first hit.
    static const QHash<QString, QVector<Probe>> probes = [] {
        QHash<QString, QVector<Probe>> p;
        auto S = [](const char* s) { return QString::fromLatin1(s); };
        auto L = [](std::initializer_list<const char*> names) {
            QStringList out;
            for (const char* n : names) out << QString::fromLatin1(n);
            return out;
        };
        p[S("sp")] = {{S("sales"), S("sprecno=:nRecord")},
                      {S("ardata"), S("arpsprecno=:nRecord")},
                      {S("price"), S("arpsprecno=:nRecord")}};
        p[S("area")] = {{S("sales"), S("arearecno=:nRecord")}, {S("ardata"), S("arparearecno=:nRecord")}};
        p[S("arptype")] = {{S("ardata"), S("arpdtyperecno=:nRecord")}};
        p[S("indcode")] = {{S("arptype"), S("indcoderecno=:nRecord")}};
        p[S("paytype")] = {{S("sales"), S("payrecno=:nRecord")}};
        p[S("stokdat")] =
            linkProbes(L({"salesdet", "price", "arcn2", "ardn2", "apcn2", "apdn2", "apinv2", "item2inv", "stokadj2"}),
                       S("stkrecno"));
        // Customers and suppliers both sit in arpgl under arprecno, and the debtor flag tells them
        // apart. A customer and a supplier with the same record number therefore never answer for
        // each other.
        p[S("ardata")] = {{S("sales"), S("arprecno=:nRecord")},
                          {S("price"), S("arprecno=:nRecord")},
                          {S("arcn"), S("arprecno=:nRecord")},
                          {S("ardn"), S("arprecno=:nRecord")},
                          {S("arpgl"), S("debtor and arprecno=:nRecord")},
                          {S("bdebts"), S("arprecno=:nRecord")},
                          {S("item2inv"), S("arprecno=:nRecord")},
                          {S("quote"), S("arprecno=:nRecord")}};
        p[S("apdata")] = {{S("apinv"), S("arprecno=:nRecord")},
                          {S("apcn"), S("arprecno=:nRecord")},
                          {S("apdn"), S("arprecno=:nRecord")},
                          {S("arpgl"), S("not debtor and arprecno=:nRecord")},
                          {S("porder"), S("arprecno=:nRecord")}};
        p[S("warranty")] = {{S("wclaims"), S("wrecno=:nRecord")}};
        p[S("assetcat")] = {{S("asset"), S("catrecno=:nRecord")}};
        p[S("asset")] = {{S("aledger"), S("farecno=:nRecord")}};
        p[S("leave")] = {{S("leaveemp"), S("leaverecno=:nRecord")}};
        p[S("taxanly")] = {{S("taxcode"), S("anlyrecno=:nRecord")}};
        p[S("taxcode")] = linkProbes(L({"stokdat", "gltran2", "sales", "salesdet", "arcn", "arcn2", "ardn", "ardn2",
                                        "apinv", "apinv2", "apcn", "apcn2", "apdn", "apdn2"}),
                                     S("taxrecno"));
        // gltran stores the type number rather than the gltype record, so the record is turned
        // into its typeno through a subquery.
        p[S("gltype")] = {{S("gltran"), S("trantype in (select typeno from gltype where record=:nRecord)")}};
        p[S("batchgt")] = linkProbes(L({"gltran"}), S("batchrecno"));
        p[S("batchdi")] = linkProbes(L({"sales"}), S("batchrecno"));
        p[S("batchdc")] = linkProbes(L({"arcn"}), S("batchrecno"));
        p[S("batchdd")] = linkProbes(L({"ardn"}), S("batchrecno"));
        p[S("batchdn")] = linkProbes(L({"consign"}), S("batchrecno"));
        p[S("batchci")] = linkProbes(L({"apinv"}), S("batchrecno"));
        p[S("batchcc")] = linkProbes(L({"apcn"}), S("batchrecno"));
        p[S("batchcd")] = linkProbes(L({"apdn"}), S("batchrecno"));
        p[S("batchsa")] = linkProbes(L({"stokadj"}), S("batchrecno"));
        p[S("glac")] = {{S("gltran2"), S("glrecno=:nRecord")},
                        {S("gledger"), S("glrecno=:nRecord")},
                        {S("apinv"), S("ctrlrecno=:nRecord")},
                        {S("apinv2"), S("glrecno=:nRecord")},
                        {S("arcn"), S("ctrlrecno=:nRecord")},
                        {S("arcn2"), S("glrecno=:nRecord")},
                        {S("arinv"), S("ctrlrecno=:nRecord")},
                        {S("arinv2"), S("glrecno=:nRecord")},
                        {S("receipt"), S("bchargerecno=:nRecord or bankrecno=:nRecord or ctrlrecno=:nRecord")},
                        {S("receipt2"), S("glrecno=:nRecord")},
                        {S("sales"), S("ctrlrecno=:nRecord")},
                        {S("salesdet"), S("glrecno=:nRecord")},
                        {S("cwbank"), S("glrecno=:nRecord")},
                        {S("exlimit"), S("glrecno=:nRecord")},
                        {S("item2inv"), S("glrecno=:nRecord")}};
        p[S("quote")] = {{S("sales"), S("qtrecno=:nRecord")}};
        p[S("porder")] = {{S("apinv"), S("porecno=:nRecord")}};
        p[S("cwbank")] = linkProbes(L({"cwchq", "cwlog"}), S("cwbankrecno"));
        p[S("employee")] = linkProbes(L({"exclaim", "exlimit"}), S("emprecno"));
        p[S("user")] = linkProbes(L({"userlog", "remind", "gledger", "aledger", "arledger", "apledger", "gltran"}),
                                  S("userrecno"));
        p[S("stokcat")] = {{S("stokdat"), S("catrecno=:nRecord")}};
        p[S("csncrct")] = linkProbes(L({"csncsal2", "csncret2"}), S("csnrecno"));
        p[S("sales")] = {{S("csnsale"), S("invrecno=:nRecord")}};
        return p;
    }();
    // Built on each call, so it uses ProgramDir as it stands then, not as it stood when the map
    // was filled. The path is wrapped in double quotes so that it can stand as a table name.
    if (kind == QLatin1String("cosele")) {
        // The company list of the program folder, named by its path.
        return {{QLatin1Char('"') + ProgramDir + QStringLiteral("/colist.dat\""), QStringLiteral("corecno=:nRecord")}};
    }
    // An unknown kind gives an empty vector, which IsRecordInUse reads as not in use.
    return probes.value(kind);
}

// The source query, table, code field and name field of a kind.
struct CodeSource {
    db::Query* query;
    db::Table* table;
    QString codeField;
    QString nameField;
};

// Every kind other than the four named falls through to the salesmen's query and table, with
// fields code and name. GetCodeOfRecord relies on that "code" when it reads any other table by its
// kind.
CodeSource sourceOf(const QString& kind)
{
    if (!dtaMod || !dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The data modules have not been created"));
    if (kind == QLatin1String("ardata")) {
        return {&dtaQry3->qryArdata, &dtaMod->tblArdata, QStringLiteral("arpcode"), QStringLiteral("arpname")};
    }
    if (kind == QLatin1String("apdata")) {
        return {&dtaQry3->qryApdata, &dtaMod->tblApdata, QStringLiteral("arpcode"), QStringLiteral("arpname")};
    }
    if (kind == QLatin1String("stokdat")) {
        return {&dtaQry3->qryStokdat, &dtaMod->tblStokdat, QStringLiteral("code"), QStringLiteral("name")};
    }
    if (kind == QLatin1String("glac")) {
        return {&dtaQry3->qryGlac, &dtaMod->tblGlac, QStringLiteral("glcode"), QStringLiteral("glname")};
    }
    return {&dtaQry3->qrySp, &dtaMod->tblSp, QStringLiteral("code"), QStringLiteral("name")};
}

bool rebuildRunning()
{
    return Settings[slot::RebuildRunning].toBool();
}

}  // namespace

bool IsRecordInUse(int RecordNo, const QString& Kind)
{
    const QVector<Probe> probes = probesOf(Kind);
    // Returns before the busy cursor appears, so a kind without probes costs no query.
    if (probes.isEmpty()) return false;
    svc::BusyCursor busy;
    for (const Probe& p : probes) {
        // For kind "paytype" and RecordNo 7 this gives "select record from sales where
        // payrecno=:nRecord top 1 " with nRecord bound to 7. One row is enough to answer true.
        const QString sql = QStringLiteral("select record from ") + p.table + QStringLiteral(" where ") + p.where +
                            QStringLiteral(" top 1 ");
        const db::Result q = cdata::select(sql, {{QStringLiteral("nRecord"), RecordNo}});
        if (!q.rows.isEmpty()) return true;
    }
    return false;
}

int GetRecordNoOfCode(const QString& Value, const QString& Kind, bool ByName)
{
    const CodeSource src = sourceOf(Kind);
    // For "glac", ByName gives glname and otherwise glcode.
    const QString keyField = ByName ? src.nameField : src.codeField;
    if (rebuildRunning()) {
        // During the rebuild the table cursor is searched. A negative result is turned into 0, the
        // value callers take as not found.
        const int record = FindKeyInt(Value, *src.table, keyField, QStringLiteral("record"), true);
        return record < 0 ? 0 : record;
    }
    return LocateInt(Value, *src.query, keyField, QStringLiteral("record"), false);
}

void GetCodeOfRecord(int RecordNo, const QString& Kind, QString& Code)
{
    const CodeSource src = sourceOf(Kind);
    // The salesmen's query and cursor answer for salesmen only; the code of
    // a record of any other table is read from that table.
    static const QStringList ownSources = {QStringLiteral("ardata"), QStringLiteral("apdata"),
                                           QStringLiteral("stokdat"), QStringLiteral("glac"), QStringLiteral("sp")};
    // "sp" is listed although sourceOf reaches its source only by falling through.
    const bool ownSource = ownSources.contains(Kind);
    if (ownSource && rebuildRunning()) {
        Code = FindKeyStr(RecordNo, *src.table, QStringLiteral("record"), src.codeField, true);
        return;
    }
    // The query is only used when it is already open; it is never opened here.
    if (ownSource && src.query->active()) {
        Code = LocateStr(RecordNo, *src.query, QStringLiteral("record"), src.codeField, false);
        return;
    }
    // Kind names the table here; it comes from the program, never from what
    // a user typed, and is checked to be a plain name.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // Kind is pasted into the SQL text as the table name, so only a plain identifier gets through.
    // "paytype" passes; "sales det" fails and throws before any query runs.
    if (!plainName.match(Kind).hasMatch()) {
        throw db::Error(db::ErrEngine, QStringLiteral("Not a table name: %1").arg(Kind));
    }
    // For "paytype" and RecordNo 7 this runs "select code from paytype where record=:nRecord". For
    // "glac" with its query closed, it runs "select glcode from glac where record=:nRecord".
    Code = cdata::scalar(QStringLiteral("select ") + src.codeField + QStringLiteral(" from ") + Kind +
                             QStringLiteral(" where record=:nRecord"),
                         {{QStringLiteral("nRecord"), RecordNo}})
               .toString();
}
