/*
 * Opens and closes the company's tables and the query modules' queries by name, filling empty
 * tables with their default rows along the way. OpenTables walks the fixed steps list in order,
 * matching each token against an underscore-bracketed copy of the caller's names. Each chosen step
 * opens its components, directly or through OpenTable, and writes its default rows in one
 * transaction. A Run carries the records of the default area, salesman and business type to the
 * debtor link made after the arptype step, so the step order matters. OpenQueries does the same
 * over queryTokens, setting file names and parameters first. Status text and error boxes appear
 * only on the main thread, and OpenTables restores the status text on return.
 */
#include "services/opentables.h"

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/prompter.h"
#include "services/defaultrows.h"
#include "services/modulerights.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <functional>
#include <memory>

// When left empty, no status text is read; reading is StatusKeeper's use.
std::function<QString()> MainStatusTextHook;
// When left empty, showStatus shows nothing.
std::function<void(const QString& Text)> SetMainStatusTextHook;

namespace {

const QString kTablesFailed = QStringLiteral("One or more tables could not opened. Please contact technical support.");

// The main window's status panel and message boxes belong to the main
// thread: a job that opens tables on its worker shows neither (its failure
// is its own to report).
bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object, every thread counts as the main thread.
    return !app || QThread::currentThread() == app->thread();
}

void showStatus(const QString& text)
{
    if (SetMainStatusTextHook && onMainThread()) SetMainStatusTextHook(text);
}

// Puts the status panel's text back however the call ends.
class StatusKeeper {
public:
    // The text is saved only on the main thread and with a reader hook. On the main thread without
    // MainStatusTextHook, the destructor therefore sets the panel to empty text.
    StatusKeeper() : saved_(MainStatusTextHook && onMainThread() ? MainStatusTextHook() : QString()) {}
    ~StatusKeeper() { showStatus(saved_); }

private:
    QString saved_;
};

// Sets the order an index gives. A table whose definition lacks the index
// but has the field of that name is ordered by the field.
void applyIndex(db::Table& table, const QString& name)
{
    // An empty name leaves the table in whatever order it already has.
    if (name.isEmpty()) return;
    const db::TableDef& def = table.tableDef();
    for (const db::IndexDef& i : def.indexes) {
        // Matched without case, and the definition's own spelling is what gets set.
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) {
            table.setIndexName(i.name);
            return;
        }
    }
    if (def.findField(name)) {
        table.setIndexFieldNames(name);
        return;
    }
    table.setIndexName(name);  // the engine reports the missing index
}

TdtaMod& tableModule()
{
    if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
    return *dtaMod;
}

// Throws for a component the module does not know, or one without an entry. Inside OpenTables that
// throw ends the call through its catch.
const TdtaMod::Entry& entryOf(TdtaMod& m, const QString& component)
{
    db::Table* t = m.FindTable(component);
    const TdtaMod::Entry* e = t ? m.EntryOf(*t) : nullptr;
    if (!e) throw db::Error(db::ErrEngine, QStringLiteral("No table component %1").arg(component));
    return *e;
}

// ---------------------------------------------------------------- the tables

// Records of the default rows appended in one call, for the debtors' links.
struct Run {
    TdtaMod& m;
    // Each stays 0 unless the matching default routine appended a row during this call.
    int area = 0;
    int salesman = 0;
    int businessType = 0;
};

using Defaults = std::function<void(Run&, db::Table&)>;

struct Step {
    // Matched whole against the caller's names, and the first half of "Opening TOKEN.DAT...".
    QString token;
    QStringList components;  // the first one gets the default rows
    bool inlineOpen;         // progress as "Opening TOKEN.DAT...", defaults before the index
    Defaults defaults;
};

const QVector<Step>& steps()
{
    // Built once, on first use. Its order is the order OpenTables visits the steps.
    static const QVector<Step> list = [] {
        QVector<Step> s;
        const auto plain = [&s](const char* token, bool inlineOpen, Defaults defaults = {}) {
            QString t = QString::fromLatin1(token);
            // The component name is "tbl" plus the token with its first letter raised, e.g.
            // "arptype" gives "tblArptype" and "stokadj2" gives "tblStokadj2".
            const QString component = QStringLiteral("tbl") + t.left(1).toUpper() + t.mid(1);
            s.append(Step{t, {component}, inlineOpen, std::move(defaults)});
        };
        const bool Inline = true;
        const bool ByOpenTable = false;
        plain("prefer", Inline, [](Run&, db::Table& t) { SetPreferenceDefaults(t); });
        plain("ardata", Inline, [](Run&, db::Table& t) { AddFirstDebtor(t); });
        // The area, salesman and business type steps come before the arptype check in OpenTables.
        // All three records are therefore known when the debtors are linked.
        plain("area", Inline, [](Run& r, db::Table& t) { r.area = AddDefaultArea(t); });
        plain("sp", Inline, [](Run& r, db::Table& t) { r.salesman = AddDefaultSalesman(t); });
        plain("arptype", Inline, [](Run& r, db::Table& t) { r.businessType = AddDefaultBusinessType(t); });
        plain("paytype", Inline, [](Run&, db::Table& t) { AddPaymentTypes(t); });
        plain("cctype", Inline, [](Run&, db::Table& t) { AddCardTypes(t); });
        plain("bankname", Inline, [](Run&, db::Table& t) { AddDefaultBank(t); });
        plain("arship", ByOpenTable);
        plain("apdata", Inline, [](Run&, db::Table& t) { AddFirstCreditor(t); });
        plain("rmdcat", ByOpenTable);
        plain("remind", ByOpenTable);
        plain("stokbal", ByOpenTable);
        plain("stokcat", ByOpenTable);
        plain("stokdat", Inline, [](Run&, db::Table& t) { AddNonStockItem(t); });
        for (const char* t : {"stokmove", "stokadj", "stokadj2", "stokob"}) plain(t, Inline);
        plain("mnpsmain", Inline, [](Run&, db::Table& t) { AddFirstUser(t); });
        plain("mnmodcod", Inline);  // merged with the catalogue before it opens
        for (const char* t : {"valerror", "sales",   "salesdet", "quote", "quote2", "price",    "repctrl", "mdaccess",
                              "arledger", "arcn",    "arcn2",    "ardn",  "ardn2",  "apledger", "apinv",   "apinv2",
                              "porder",   "porder2", "apcn",     "apcn2", "apdn",   "apdn2"}) {
            plain(t, Inline);
        }
        // The only step with two components. Only tblGlac would get defaults, and it has none;
        // both are opened and indexed.
        s.append(Step{QStringLiteral("glac"), {QStringLiteral("tblGlac"), QStringLiteral("tblGlacref")}, Inline, {}});
        for (const char* t : {"gledger", "gltran", "gltran2"}) plain(t, Inline);
        plain("arpgl", ByOpenTable);
        plain("bspl", ByOpenTable, [](Run&, db::Table& t) { AddStatementLayouts(t); });
        for (const char* t : {"country", "currency"}) plain(t, Inline);
        plain("idcode", ByOpenTable);
        for (const char* t : {"stmtage", "colist"}) plain(t, Inline);
        // Besides the batch table, AddBatches receives the module's users table tblMnpsmain.
        plain("batch", ByOpenTable, [](Run& r, db::Table& t) { AddBatches(t, r.m.tblMnpsmain); });
        plain("gltype", ByOpenTable, [](Run&, db::Table& t) { SetGLTypeDefaults(t); });
        plain("taxcode", ByOpenTable, [](Run&, db::Table& t) { CorrectTaxCodes(t); });
        for (const char* t :
             {"taxanly", "bdebts", "defefile", "conames", "glformat", "finstmt", "glacwork", "userlog"}) {
            plain(t, ByOpenTable);
        }
        plain("indcode", ByOpenTable, [](Run&, db::Table& t) { AddIndustryCodes(t); });
        for (const char* t : {"gstsub", "consign", "consign2", "csnsale", "csnsale2", "csnretn", "csnretn2", "csncrct",
                              "csncrct2", "csncret", "csncret2", "csncsal", "csncsal2", "replist"}) {
            plain(t, ByOpenTable);
        }
        // The claims windows' own tables.
        for (const char* t : {"employee", "exclaim", "wcbill", "expay"}) plain(t, Inline);
        return s;
    }();
    return list;
}

// The default rows of one table are written together or not at all: a start
// that fails half way leaves the table empty, so the next start writes them
// all (a table with some rows gets no defaults).
void addDefaults(Run& run, const Step& step, db::Table& table)
{
    // A step without default rows opens no transaction.
    if (!step.defaults) return;
    // The transaction is on the table's own database. An exception from the defaults leaves before
    // the commit.
    db::Transaction tr(table.databaseName());
    step.defaults(run, table);
    tr.commit();
}

void openStep(Run& run, const Step& step, bool showProgress)
{
    TdtaMod& m = run.m;
    // For a step opened through OpenTable only this first component is opened.
    const TdtaMod::Entry& first = entryOf(m, step.components.first());
    if (!step.inlineOpen) {
        // OpenTable returns at once for a table already open, but the default routine still runs
        // and decides for itself whether rows are needed.
        OpenTable(true, showProgress, *first.table, first.openIndex.value_or(QString()));
        addDefaults(run, step, *first.table);
        return;
    }
    if (showProgress) showStatus(QStringLiteral("Opening ") + step.token.toUpper() + QStringLiteral(".DAT..."));
    // Runs each time this step is chosen, so every open brings the module list in step with the
    // program folder's catalogue.
    if (step.token == QLatin1String("mnmodcod")) MergeModuleCatalogue();
    for (const QString& c : step.components) entryOf(m, c).table->open();
    addDefaults(run, step, *first.table);
    // Orders are set only after the default rows are written, on every component of the step.
    for (const QString& c : step.components) {
        const TdtaMod::Entry& e = entryOf(m, c);
        applyIndex(*e.table, e.openIndex.value_or(QString()));
    }
}

// ---------------------------------------------------------------- the queries

const QStringList& queryTokens()
{
    // OpenQueries opens the chosen queries in this order, not in the caller's order.
    static const QStringList tokens = {
        "apcn2",    "apdata",   "apinv",    "apinv2",   "apcn",     "apcn2",    "apdn",     "apdn2",    "arcn",
        "arcn2",    "ardn",     "ardn2",    "ardata",   "area",     "arinv",    "arinv2",   "arptype",  "arship",
        "bankname", "batch",    "bdebts",   "colist",   "conames",  "consign",  "consign2", "cosele",   "country",
        "csnretn",  "csnretn2", "csncret",  "csncret2", "csncrct",  "csncrct2", "csncsal",  "csncsal2", "csnsale",
        "csnsale2", "currency", "finstmt",  "glac",     "glacref",  "glacref2", "glacwork", "glformat", "gltran",
        "gltran2",  "gltype",   "gstsub",   "indcode",  "item2inv", "mnmodcod", "mnpsmain", "order",    "payment",
        "payment2", "paytype",  "porder",   "porder2",  "prefer",   "price",    "quote",    "quote2",   "receipt",
        "receipt2", "remind",   "repctrl",  "replist",  "sales",    "salesdet", "sp",       "stmtage",  "stokadj",
        "stokadj2", "stokrct",  "stokrct2", "stokbal",  "stokcat",  "stokdat",  "stokob",   "taxanly",  "taxcode",
        "tfilelst", "userlist",
    };
    return tokens;
}

// These queries take a batch range, nBatchrecno1 to nBatchrecno2.
const QSet<QString>& batchBound()
{
    static const QSet<QString> tokens = {"apinv",   "apcn",   "apdn",  "arcn",   "ardn",
                                         "consign", "gltran", "sales", "stokadj"};
    return tokens;
}

db::Query& queryOf(const QString& token)
{
    // userlist belongs to the first query module; every other token is looked up in dtaQry3 as
    // "qry" + token.
    if (token == QLatin1String("userlist")) {
        if (!dtaQry) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
        return dtaQry->qryUserlist;
    }
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    db::Query* q = dtaQry3->FindQuery(QStringLiteral("qry") + token);
    if (!q) throw db::Error(db::ErrEngine, QStringLiteral("No query for %1").arg(token));
    return *q;
}

// The company lists live in the program folder: their statements name the
// program folder's file.
void pointAtProgramFolder(const QString& token, db::Query& q)
{
    // A statement that already holds a double quote already names a file and is left alone. The
    // rewrite therefore happens once per query.
    if (q.sqlText().contains(QLatin1Char('"'))) return;
    const QString file = QLatin1Char('"') + ProgramDir + QLatin1Char('/') + token + QStringLiteral(".dat\"");
    // colist is ordered by company code and year end, cosele by company name, and conames has no
    // order.
    if (token == QLatin1String("colist")) {
        q.setSqlText(QStringLiteral("select record, cocode, yearend, corecno, replace('&&' with '&' in coname) as "
                                    "coname, conamex, dirname, altdirname, remarks, defcompany, hide, error  from ") +
                     file + QStringLiteral(" order by ") + QStringLiteral("cocode, yearend "));
    } else if (token == QLatin1String("conames")) {
        q.setSqlText(QStringLiteral("select * from ") + file);
    } else {
        q.setSqlText(QStringLiteral("select * from ") + file + QStringLiteral(" order by coname "));
    }
}

void openQuery(const QString& token)
{
    db::Query& q = queryOf(token);
    if (token == QLatin1String("colist") || token == QLatin1String("conames") || token == QLatin1String("cosele")) {
        pointAtProgramFolder(token, q);
    }
    if (token == QLatin1String("userlist")) {
        // Closed before the parameter is set, so the reopen below reads the rows of whoever is the
        // current user at this call.
        q.close();
        q.paramByName(QStringLiteral("nUserrecno")).setAsInteger(CurrentUserRecNo);
    }
    // Only a closed query with both bounds null gets the range 1 to 99999. A range a window set
    // earlier is kept.
    if (batchBound().contains(token) && !q.active()) {
        db::Param* from = q.findParam(QStringLiteral("nBatchrecno1"));
        db::Param* to = q.findParam(QStringLiteral("nBatchrecno2"));
        if (from && to && from->isNull() && to->isNull()) {
            from->setAsInteger(1);
            to->setAsInteger(99999);
        }
    }
    q.open();
    SetQueryDefaults(token, q);
}

}  // namespace

bool IsOpenTablesName(const QString& Name)
{
    // Only the exact lowercase "all" counts.
    if (Name == QLatin1String("all")) return true;
    for (const Step& s : steps()) {
        if (s.token == Name) return true;
    }
    return false;
}

bool IsOpenQueriesName(const QString& Name)
{
    return queryTokens().contains(Name);
}

bool OpenTables(const QString& Names, bool Active, bool ShowProgress)
{
    StatusKeeper status;
    try {
        TdtaMod& m = tableModule();
        QString text = Names;
        // Names are normalised before matching: spaces are removed, commas become underscores and
        // the text is bracketed, so "area, sp" becomes "_area_sp_".
        text.remove(QLatin1Char(' '));
        text.replace(QLatin1Char(','), QLatin1Char('_'));
        text = QLatin1Char('_') + text + QLatin1Char('_');
        // Names of no entry below (and "ALL" in capitals) select nothing.
        const bool all = text == QLatin1String("_all_");
        Run run{m};
        for (const Step& step : steps()) {
            // Whole tokens only: "_stokadj_" does not match inside "_stokadj2_".
            if (all || text.contains(QLatin1Char('_') + step.token + QLatin1Char('_'))) {
                if (Active) {
                    openStep(run, step, ShowProgress);
                } else {
                    for (const QString& c : step.components) entryOf(m, c).table->close();
                }
            }
            // Checked after the arptype step whether or not it was chosen. The link is made when
            // any of the three defaults was appended, then the records are reset so it happens
            // once.
            if (step.token == QLatin1String("arptype") && (run.area > 0 || run.salesman > 0 || run.businessType > 0)) {
                LinkDebtorsToDefaults(run.area, run.businessType, run.salesman);
                run.area = run.salesman = run.businessType = 0;
            }
        }
        return true;
    } catch (...) {
        // Any exception stops the walk at that step, and the tables opened before it stay open.
        if (onMainThread()) ui::showError(kTablesFailed);
        return false;
    }
}

bool OpenQueries(const QString& Names, bool Active)
{
    try {
        // Names of no query below select nothing.
        const QString text = QLatin1Char('_') + Names + QLatin1Char('_');
        for (const QString& token : queryTokens()) {
            if (!text.contains(QLatin1Char('_') + token + QLatin1Char('_'))) continue;
            if (Active) {
                openQuery(token);
            } else {
                queryOf(token).close();
            }
        }
        return true;
    } catch (...) {
        // Fails silently, unlike OpenTables, which shows an error box.
        return false;
    }
}

void OpenTable(bool Active, bool ShowProgress, db::Table& Table, const QString& IndexName)
{
    if (!Active) {
        Table.close();
        return;
    }
    // A table already open is not reordered, even when IndexName differs.
    if (Table.active()) return;
    if (ShowProgress) {
        // Shows the module entry's name when the table has one, else the table's own name.
        const TdtaMod::Entry* e = dtaMod ? dtaMod->EntryOf(Table) : nullptr;
        showStatus(QStringLiteral("Opening ") + (e ? e->name : Table.tableName()) + QStringLiteral("..."));
    }
    Table.open();
    applyIndex(Table, IndexName);
}

void OpenTableList(const QStringList& Names, bool Active)
{
    QString text;
    for (const QString& n : Names) {
        // Empty names are skipped. When every name is empty, OpenTables is not called at all.
        if (!n.isEmpty()) text += n + QLatin1Char(',');
    }
    if (!text.isEmpty()) OpenTables(text, Active, false);
}

void OpenQueryList(const QStringList& Names, bool Active)
{
    // Joined with underscores because OpenQueries does not turn commas into separators. A size
    // above 1 means at least one name was added.
    QString text = QStringLiteral("_");
    for (const QString& n : Names) {
        if (!n.isEmpty()) text += n + QLatin1Char('_');
    }
    if (text.size() > 1) OpenQueries(text, Active);
}

const QStringList& OpenQueryNames()
{
    return queryTokens();
}

bool OpenListQuery(db::Query& Query)
{
    try {
        // An open query is refreshed in place rather than closed and reopened.
        if (Query.active()) Query.refresh();
        else Query.open();
        return true;
    } catch (const std::exception&) {
        ui::showWarning(kTablesFailed);
        return false;
    }
}
