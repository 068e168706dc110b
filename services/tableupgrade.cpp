/*
 * Defines the company folder's structure upgrade as an ordered list of groups, each a progress
 * text with statements that add, redefine or rename columns and create indexes, and runs them as
 * engine script. buildGroups assembles the list once from clause texts that parseClause splits
 * into UpgradeClause values, and StructureUpgradeGroups hands it out. RunStructureUpgrade walks
 * the groups in order; runGroup adapts each statement to the columns the folder already holds
 * before UpgradeStatementText renders it. Data mends follow on the company folder, and then the
 * statements on a few tables run again on the program folder.
 */
#include "services/tableupgrade.h"

#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "services/folderschema.h"
#include "services/passwords.h"
#include "services/postingplan.h"

#include <QDate>

#include <initializer_list>
#include <memory>

namespace {

using Clauses = QStringList;

// "add name type [default v]", "redefine name type [default v]" or
// "rename old new" as one clause.
UpgradeClause parseClause(const QString& text)
{
    // The op is the first word and the column the second; what follows is the new name of a
    // rename, or else the type with an optional default. Example: "add comaxpcb integer default
    // 16000" gives Add, column comaxpcb, type "integer" and default "16000".
    UpgradeClause c;
    QString rest = text.trimmed();
    const QString op = rest.section(QLatin1Char(' '), 0, 0);
    rest = rest.section(QLatin1Char(' '), 1);
    c.column = rest.section(QLatin1Char(' '), 0, 0);
    rest = rest.section(QLatin1Char(' '), 1);
    // A rename takes everything after the old name as the new one, so "rename errmsg valerror"
    // gives column errmsg and newName valerror.
    if (op == QLatin1String("rename")) {
        c.op = UpgradeClause::Rename;
        c.newName = rest.trimmed();
        return c;
    }
    // Any op other than "rename" or "redefine" is taken as Add.
    c.op = op == QLatin1String("redefine") ? UpgradeClause::Redefine : UpgradeClause::Add;
    // The default is split off at the first " default " (9 characters with its blanks), so a
    // quoted default holding blanks, such as 'Nature of Business', stays whole. Without one the
    // default stays a null QString and clauseText writes no default.
    const qsizetype d = rest.indexOf(QLatin1String(" default "));
    if (d >= 0) {
        c.type = rest.left(d).trimmed();
        c.defaultValue = rest.mid(d + 9).trimmed();
    } else {
        c.type = rest.trimmed();
    }
    return c;
}

// An index whose columns default to its own name. The column list is split at commas with no
// trimming, so idx("arpinvref", "arprecno,invref,trandate") names three columns and
// idx("cwrecord") one.
UpgradeIndex idx(const QString& name, const QString& columns = QString())
{
    return UpgradeIndex{name, (columns.isEmpty() ? name : columns).split(QLatin1Char(','))};
}

UpgradeStatement alter(const QString& table, const Clauses& clauses, std::initializer_list<UpgradeIndex> indexes = {})
{
    UpgradeStatement s;
    s.table = table;
    // Clauses keep the order they are listed in, and the rendered alter statement lists them in
    // that same order.
    for (const QString& c : clauses) s.clauses << parseClause(c);
    s.indexes = indexes;
    return s;
}

// A statement with no clauses renders only its create-index lines.
UpgradeStatement indexesOnly(const QString& table, std::initializer_list<UpgradeIndex> indexes)
{
    return alter(table, {}, indexes);
}

// The clause pattern with %1 replaced by each number from first to last.
Clauses numbered(const QString& pattern, int first, int last)
{
    // Example: the pattern "add pcbpayamt%1 float default 0.00" with 1 and 12 gives twelve
    // clauses, pcbpayamt1 to pcbpayamt12, in rising order; a first number above the last gives
    // none.
    Clauses c;
    for (int i = first; i <= last; ++i) c << pattern.arg(i);
    return c;
}

UpgradeGroup group(const QString& progress, QVector<UpgradeStatement> statements)
{
    // An ordinary group: after its progress text shows, its statements run together as one script.
    return UpgradeGroup{progress, std::move(statements), UpgradeSpecial::None};
}

Clauses preferClauses()
{
    // The preferences table's columns, all in one alter statement. The numbered runs put
    // pcbpayamt1 to 12 and pcbpayrct1 to 12, and later arpcode1 to 10, between the listed clauses.
    Clauses c = {
        // Payroll and statutory returns.
        "add coepfno varchar(20)",
        "add cosocsono varchar(20)",
        "add coitaxno varchar(20)",
        "add cohphone varchar(15)",
        "add cogstno varchar(16)",
        "add comaxpcb integer default 16000",
        "add comaxpcbrate float default 24.00",
        "add coresidrate float default 29.00",
        "add coeeepf integer default 11",
        "add coerepf integer default 12",
        "add coepfmax integer default 20000",
        "add mcleave1 float default 14.00",
        "add mcleave2 float default 18.00",
        "add mcleave3 float default 22.00",
        "add anleave1 float default 8.00",
        "add anleave2 float default 12.00",
        "add anleave3 float default 16.00",
        "add uplvedate1 date",
        "add uplvedate2 date",
        "add payprocym integer default 200901",
        "add cnposition varchar(30)",
        "add cnbranch varchar(20)",
        "add cnicno varchar(15)",
        "add irdadd1 varchar(30) default 'JABATAN HASIL DALAM NEGERI'",
        "add irdadd2 varchar(30) default 'Cawangan Pungutan'",
        "add irdadd3 varchar(30) default 'Tingkat 11, Blok 8A'",
        "add irdadd4 varchar(30) default 'Kompleks Bangunan Kerajaan'",
        "add irdadd5 varchar(30) default 'Jalan Duta'",
        "add irdadd6 varchar(30) default 'Karung Berkunci 11061'",
        "add irdadd7 varchar(30) default '50990 KUALA LUMPUR'",
    };
    c << numbered(QStringLiteral("add pcbpayamt%1 float default 0.00"), 1, 12);
    c << numbered(QStringLiteral("add pcbpayrct%1 varchar(15)"), 1, 12);
    c << Clauses{
        "add conature varchar(40) default 'Nature of Business'",
        "add coyearend integer default 2009",
        "add coassessno varchar(15)",
        "add epfdataexp varchar(12) default 'EPFORMA'",
        "add epfaddexp varchar(12) default 'EPFADDR'",
        "add epfinitimp varchar(12) default 'EPFINIT'",
        "add socdataexp varchar(12) default 'BRG8A.TXT'",
        "add pcbdataexp varchar(12) default 'CP39'",
        "add eadataexp varchar(12) default 'EAKOMP'",
        "add usealtepf boolean default False",
        "add coeeepf2 integer default 9",
        "add coerepf2 integer default 12",
        "add coepfmax2 integer default 20000",
        "add epfformname varchar(16) default 'EPF MTHLY FORM A'",
        "add y2kforepf boolean default False",
        "add y2kforsocso boolean default False",
        "add mergeulve boolean default False",
        "add epf4pcb integer default 500",
        "add proctype integer default 0",
        "add useepfcol integer default 11",
        // Document numbering.
        "add nextwcno integer default 1",
        "add wcprefix varchar(10) default 'WC'",
        "add wcsuffix varchar(10)",
        "add wclpad integer default 5",
        "add nextexno integer default 1",
        "add exprefix varchar(10) default 'EX'",
        "add exsuffix varchar(10)",
        "add nextqtno integer default 1",
        "add qtprefix varchar(10) default 'QT'",
        "add qtsuffix varchar(10)",
        "add qtlpad integer default 5",
        "add nextpono integer default 1",
        "add poprefix varchar(10) default 'PO'",
        "add posuffix varchar(10)",
        "add polpad integer default 5",
        // Bank reconciliation, reports and files.
        "add defcode4recon varchar(10)",
        "add defdate1recon date",
        "add defdate2recon date",
        "add exlpad integer default 5",
        "add capsbs boolean default False",
        "add ask4date boolean default False",
        "add backupdir varchar(100)",
        "add backuponexit boolean default False",
        "add dwinvdir varchar(100)",
        "add lastrepdate1 date",
        "add lastrepdate2 date",
        // Stock, GST audit file and batches.
        "add stkcostmethod varchar(10) default 'FIFO'",
        "add allownegstkqty boolean default False",
        "add rfshcost boolean default False",
        "add lastbackup varchar(100)",
        "add gafversion varchar(12) default 'GAFv2.0'",
        "add defintaxrecno integer",
        "add defouttaxrecno integer",
        "add batches boolean default True",
        "add key4rep integer default 9",
        "add gafname varchar(15) default 'GAFNAME.TXT'",
        "add gafdir varchar(50)",
        "add rmdtext1 memo",
        "add rmdtext2 memo",
        "add rmdtext3 memo",
        // E-mail of statements (placeholders as in a new company).
        "add emailsvr varchar(50) default 'mail.example.com'",
        "add emailname varchar(50) default 'username'",
        "add emailpass varchar(30) default 'password'",
        "add emailport integer default 25",
        "add emailfrom varchar(50) default 'Sender Name <sender@example.com>'",
        "add emailto varchar(50) default 'Recipient Name <recipient@example.com>'",
        "add emailsubject varchar(80) default 'Statement Of Accounts For [coname] From [daterange]'",
        "add emailbody memo",
        "add emailpausecnt integer default 30",
        "add emailpausetime integer default 2",
        "add emaillog memo",
        "add emailtested boolean default False",
        // Control flags and codes.
        "add validqt4inv boolean default True",
        "add one2oneqt4inv boolean default True",
        "add validpo4apinv boolean default True",
        "add one2onepo4apinv boolean default True",
        "add uconame varchar(50)",
        "add impqodir varchar(100)",
        "add impgifile varchar(100)",
        "add decplaces integer default 2",
        "add emailyes boolean default False",
        "add emailsecure boolean default False",
        "add loguser boolean default False",
        "add loglines integer default 2000",
        "add gstrefundcf boolean default False",
        "add defsaletaxrecno integer default 0",
        "add autoassignonly boolean default False",
        "add defcashsale integer default 0",
        "add defcashpur integer default 0",
        "add qtydecplaces integer default 2",
        "add gstretnmonth integer default 3",
        "add rounding boolean default False",
        "add defroundingadj integer default 0",
        "add skiprep memo",
        "add stmtremarks memo",
        "add gstlock boolean default False",
        "add saprefix varchar(10)",
        "add sasuffix varchar(10)",
        "add salpad integer default 5",
        "add nextsano integer default 1",
        "add clearlog integer default 10",
        "add lastclosedate date",
        "add allowprevyrupd boolean default False",
        "add updrepdir varchar(100)",
    };
    c << numbered(QStringLiteral("add arpcode%1 varchar(10)"), 1, 10);
    c << Clauses{
        "add postnetsales boolean default True",
        "add lastbackupdate timestamp",
        "add tapdir varchar(50)",
        "add flatgstrate decimal(12,2) default 2.00",
        "add srcrepdir varchar(100)",
        "add agefollowmonth boolean default False",
        // Consignment numbering and dates.
        "add csnprefix varchar(10) default 'CSND'",
        "add csnsuffix varchar(10)",
        "add csnlpad integer default 5",
        "add nextcsnno integer default 1",
        "add posprefix varchar(10) default 'POS'",
        "add possuffix varchar(10)",
        "add poslpad integer default 5",
        "add nextposno integer default 1",
        "add csnsaleprefix varchar(10) default 'CSNS'",
        "add csnsalesuffix varchar(10)",
        "add csnsalelpad integer default 5",
        "add nextcsnsaleno integer default 1",
        "add csnretnprefix varchar(10) default 'CSNR'",
        "add csnretnsuffix varchar(10)",
        "add csnretnlpad integer default 5",
        "add nextcsnretnno integer default 1",
        "add csncretnprefix varchar(10) default 'CSNCR'",
        "add csncretnsuffix varchar(10)",
        "add csncretnlpad integer default 5",
        "add nextcsncretnno integer default 1",
        "add csncsaleprefix varchar(10) default 'CSNCS'",
        "add csncsalesuffix varchar(10)",
        "add csncsalelpad integer default 5",
        "add nextcsncsaleno integer default 1",
        "add csnsaledate date",
        "add csnretndate date",
        "add csncrctdate date",
        "add csncretndate date",
        "add csncsaledate date",
        // Last.
        "add defmsic varchar(10)",
        "add ordprefix varchar(10)",
        "add ordsuffix varchar(10)",
        "add ordnextno integer default 1",
        "add ordlpad integer default 5",
        "add rmdrefresh integer default 0",
        "add barcodetype varchar(10) default 'EAN13'",
        // The preferences dialog keeps whether Reset Data Files is shown.
        "add showreset boolean default True",
        "redefine conumber varchar(30)",
    };
    // The closing redefinition widens conumber to varchar(30), unless the folder already holds it
    // wider, which adaptedToFolder keeps.
    return c;
}

QVector<UpgradeGroup> buildGroups()
{
    // Groups run in the order they are appended here, and each group's statements run in order
    // within one script, so a later group finds the columns an earlier one added.
    QVector<UpgradeGroup> g;
    // Every preferences clause goes into this group's single statement.
    g << group("Checking Table Structure for PREFER.DAT ....", {alter("prefer", preferClauses())});
    g << group("Checking Table Structure for ARDATA.DAT ....",
               {alter("ardata",
                      {"add arpagebydays boolean default True", "add arpreminder boolean default True",
                       "add arpinvoice boolean default True", "add arpodinv boolean default True",
                       "add arpocinv boolean default True", "add arpbrnno varchar(16)", "add arpgstdate date",
                       "add arpgstno varchar(16)", "add arpsbappno varchar(15)", "add arpsbappdate date",
                       "add arpcurrency varchar(4) default 'MYR'", "add cwrecord varchar(75)"},
                      {idx("cwrecord")})});
    g << group("Checking Table Structure for APDATA.DAT ....",
               {alter("apdata", {"add arpbrnno varchar(16)", "add arpgstdate date", "add arpgstno varchar(16)",
                                 "add arpsbappno varchar(15)", "add arpsbappdate date",
                                 "add arpcurrency varchar(4) default 'MYR'"})});
    // The arpgl amount becomes decimal(12,2) unless the folder's column is already wider, in which
    // case the wider type stays.
    g << group("Checking Table Structure for ARPGL.DAT...",
               {alter("arpgl",
                      {"add gltranrecno2 integer default -1", "add invdate date",
                       "add invamt decimal(12,2) default 0.00", "redefine amt decimal(12,2) default 0.00"},
                      {idx("gltranrecno2")})});
    {
        QVector<UpgradeStatement> s;
        // The four credit and debit note tables take the same three clauses and share one group,
        // whose progress text names ARCNINV only.
        for (const char* t : {"arcninv", "ardninv", "apcninv", "apdninv"}) {
            s << alter(t, {"add invdate date", "add invamt decimal(12,2) default 0.00",
                           "redefine amt decimal(12,2) default 0.00"});
        }
        g << group("Checking Table Structure for ARCNINV.DAT...", s);
    }
    g << group("Checking Table Structure for REMIND.DAT...",
               {alter("remind",
                      {"add foruserlist memo", "add isdemo boolean default False", "add dodemo varchar(10)",
                       "redefine desc varchar(100) default '*Change Me*'"},
                      {idx("isdemo")})});
    {
        // sstr10 to sstr24 come before the listed clauses. prgmodule is both added when missing
        // and redefined, so a narrower existing column still reaches varchar(50).
        Clauses c = numbered(QStringLiteral("add sstr%1 varchar(50)"), 10, 24);
        c << Clauses{"add sstr0 varchar(50)",       "add remarks memo",
                     "add coname varchar(50)",      "redefine reportname varchar(20)",
                     "add repdate date",            "add float2 float default 0.00",
                     "add prgdate date",            "add conumber varchar(15)",
                     "add prgmodule varchar(50)",   "redefine prgmodule varchar(50)",
                     "add username varchar(50)"};
        g << group("Checking Table Structure for REPCTRL.DAT...", {alter("repctrl", c)});
    }
    g << group("Checking Table Structure for SALES.DAT...",
               {alter("sales",
                      {"add wrecno integer", "add qtrecno integer default 0", "add qtno varchar(20)",
                       "add do4supp boolean default False", "add cashsale boolean default False",
                       "add csarpname varchar(50)", "add csarpadd1 varchar(50)", "add csarpadd2 varchar(50)",
                       "add csarpadd3 varchar(50)", "add csarpcp varchar(50)", "add csarphp varchar(20)",
                       "add roundamt decimal(12,2) default 0.00", "add fromcsn boolean default False",
                       "add csncproc boolean default False", "add sono varchar(20)"},
                      {idx("qtrecno"), idx("fromcsn"), idx("csncproc")})});
    // impdeclform is added and then redefined. The redefinition is adapted against the definition
    // read before the script runs, so a folder already holding a wider impdeclform keeps it.
    g << group("Checking Table Structure for SALESDET.DAT...",
               {alter("salesdet",
                      {"add wrecno integer", "add gltran4dep varchar(20)", "add do4supp varchar(20)",
                       "add invno varchar(20)", "add remarks varchar(50)", "add impdeclform varchar(30)",
                       "add cntryrecno integer default 0", "add currecno integer default 0",
                       "add fxamtexgst float default 0.00000", "add fxamtgst float default 0.00000",
                       "add invdate date", "add csnrecno integer default 0", "add csnsalerecno integer default 0",
                       "redefine adddesc memo", "redefine unitp decimal(12,4) default 0.0000",
                       "redefine qty decimal(12,4) default 0.0000", "redefine impdeclform varchar(30)"},
                      {idx("csnrecno"), idx("csnsalerecno")})});
    g << group("Checking Table Structure for ASSET.DAT...",
               {alter("asset",
                      {"add valerror varchar(50)", "add disposed boolean default False",
                       "add trantype varchar(10) default 'NONE'", "add tranrecno integer default 0",
                       "add sold decimal(20,2) default 0.00", "add assid varchar(10)", "add warranty date",
                       "add nomonthbf integer default 0", "add solddate date", "add sname varchar(50)"},
                      {idx("trantype"), idx("tranrecno")})});
    // The colist index is a statement of its own in the same group, so it is rendered after the
    // alter statement.
    g << group("Checking Table Structure for COLIST.DAT...",
               {alter("colist", {"add hide boolean default False", "add corecno integer default 0",
                                 "add conamex varchar(200)", "add error boolean default False"}),
                indexesOnly("colist", {idx("corecno")})});
    // One group alters six tables in one script. gltran, arinv and apinv give batchno the default
    // 1, while the three ledgers give it -1.
    g << group("Checking Table Structures for BATCHNO field....",
               {alter("gltran",
                      {"add batchno integer default 1", "add prnchq boolean default False", "add impgid varchar(10)",
                       "add defglrecno integer default 0", "redefine valerror varchar(50)"},
                      {idx("batchno"), idx("prnchq"), idx("impgid")}),
                alter("gledger", {"add batchno integer default -1"}),
                alter("apledger", {"add batchno integer default -1"}),
                alter("arledger", {"add batchno integer default -1"}),
                alter("arinv", {"add batchno integer default 1"}, {idx("batchno")}),
                alter("apinv", {"add batchno integer default 1", "add porecno integer default 0"},
                      {idx("batchno"), idx("porecno")})});
    {
        // This group has no progress text of its own: runGroup shows one per table, and only for a
        // table that lacks the invoice index.
        UpgradeGroup ledgers;
        ledgers.special = UpgradeSpecial::LedgerInvoiceIndex;
        // Both ledgers get arpinvref on arprecno, invref and trandate. runGroup drops any index of
        // that name first, since "create index if not exists" would keep an older arpinvref on
        // other columns.
        ledgers.statements << indexesOnly("arledger", {idx("arpinvref", "arprecno,invref,trandate")})
                           << indexesOnly("apledger", {idx("arpinvref", "arprecno,invref,trandate")});
        g << ledgers;
    }
    {
        // col6 to col13, then coltotal.
        Clauses c = numbered(QStringLiteral("add col%1 varchar(26)"), 6, 13);
        c << QStringLiteral("add coltotal varchar(26)");
        g << group("Checking field structures for BSPLTEMP.DAT...", {alter("bspltemp", c)});
    }
    g << group("Checking field structures for MDACCESS.DAT...",
               {alter("mdaccess", {"add proc boolean default True", "add advonly boolean default False",
                                   "add web boolean default False"})});
    {
        // These statements carry only table names. The PrimaryOnRecord path moves each table's
        // primary key to record, and does so only where the primary index is RecordID alone.
        UpgradeGroup keys;
        keys.special = UpgradeSpecial::PrimaryOnRecord;
        keys.statements << alter("mdaccess", {}) << alter("stokdat", {}) << alter("prefer", {});
        g << keys;
    }
    {
        // The stock item columns are added in one statement, then the four indexes, then the 33
        // redefinitions: eight named columns, baseprice1 to 5, and cost and lot 1 to 10 in pairs.
        // All of them run as one script.
        Clauses add = {"add taxrecno integer",
                       "add supp1recno integer",
                       "add supp2recno integer",
                       "add salerecno integer default 0",
                       "add purrecno integer default 0",
                       "add purtaxrecno integer",
                       "add valerror varchar(50)",
                       "add rfshcost boolean default False",
                       "add msrp decimal(12,2) default 1.00",
                       "add iscsnc boolean default False",
                       "add catrecno integer default 0",
                       "add hide boolean default False",
                       "add qtycount decimal(12,4) default 0.00",
                       "add gibaseprice decimal(12,4) default 0.0000"};
        add << numbered(QStringLiteral("add gibaseprice%1 decimal(12,4) default 0.0000"), 1, 5);
        add << numbered(QStringLiteral("add lot%1 decimal(12,4) default 0.0000"), 1, 10);
        add << numbered(QStringLiteral("add cost%1 decimal(12,4) default 0.0000"), 1, 10);
        Clauses redefine;
        for (const char* f : {"baseprice", "lastcost", "stdcost", "avgcost", "reorder", "minimum", "maximum",
                              "qtyonhand"}) {
            redefine << QStringLiteral("redefine %1 decimal(12,4) default 0.0000").arg(QLatin1String(f));
        }
        redefine << numbered(QStringLiteral("redefine baseprice%1 decimal(12,4) default 0.0000"), 1, 5);
        for (int n = 1; n <= 10; ++n) {
            redefine << QStringLiteral("redefine cost%1 decimal(12,4) default 0.0000").arg(n)
                     << QStringLiteral("redefine lot%1 decimal(12,4) default 0.0000").arg(n);
        }
        // adaptedToFolder reads the definition before this script runs. A column the first
        // statement adds is therefore redefined with the clause's own type, the same one it was
        // just added with.
        g << group("Checking field structures for STOKDAT.DAT...",
                   {alter("stokdat", add),
                    indexesOnly("stokdat", {idx("iscsnc"), idx("catrecno"), idx("hide"), idx("barcode")}),
                    alter("stokdat", redefine)});
    }
    g << group("Checking field structures for STOKADJ2.DAT...",
               {alter("stokadj2", {"add expdate date", "add unitamt decimal(12,4) default 0.0000",
                                   "add netamt decimal(12,2) default 0.00",
                                   "redefine unitamt decimal(12,4) default 0.0000",
                                   "redefine qty decimal(12,4) default 0.0000"})});
    g << group("Checking field structures for STOKMOVE.DAT...",
               {alter("stokmove",
                      {"add avgunitcost decimal(12,4) default 0.0000", "add sellprice decimal(12,2) default 0.00",
                       "add batchrecno integer default 0", "redefine avgunitcost decimal(12,4) default 0.0000",
                       "redefine unitamt decimal(12,4) default 0.0000",
                       "redefine qty decimal(12,4) default 0.0000",
                       // The longest code posted, "STADJINCQTY", must be kept
                       // whole or its movements are never found to reverse.
                       "redefine trantype varchar(12)"})});
    g << group("Checking field structures for STOKRCT2.DAT...",
               {alter("stokrct2", {"redefine unitamt decimal(12,4) default 0.0000",
                                   "redefine qty decimal(12,4) default 0.0000"})});
    g << group("Checking field structures for STOKOB.DAT...",
               {alter("stokob", {"add valerror varchar(50)", "redefine unitamt decimal(12,4) default 0.0000",
                                 "redefine qty decimal(12,4) default 0.0000"})});
    g << group("Checking field structures for QUOTE2.DAT...",
               {alter("quote2", {"add invno varchar(20)", "add invdate date", "add remarks varchar(50)",
                                 "redefine qty decimal(12,4) default 0.0000",
                                 "redefine unitp decimal(12,4) default 0.0000"})});
    g << group("Checking field structures for PORDER2.DAT...",
               {alter("porder2", {"add invno varchar(20)", "add invdate date", "add remarks varchar(50)",
                                  "add mancalc boolean default False", "redefine qty decimal(12,4) default 0.0000",
                                  "redefine unitp decimal(12,4) default 0.0000"})});
    // The rename is left out when taxcode has no errmsg or already has valerror, so a folder
    // upgraded before keeps its valerror as it is.
    g << group("Checking field structures for TAXCODE.DAT...",
               {alter("taxcode", {"add showinhelp boolean default True", "add suppexporder integer default 1",
                                  "add gst03mapexp varchar(10)", "add gst03maptax varchar(10)",
                                  "add claimable boolean default True", "add isflatrate boolean default False",
                                  "redefine type varchar(2) default 'PS'", "rename errmsg valerror"})});
    g << group("Checking field structures for GLTRAN.DAT...",
               {alter("gltran", {"add batchrecno integer default 0", "add compdepn boolean default False"},
                      {idx("compdepn")})});
    {
        // Five keyed columns and then thirteen boolean flags that default to False, 18 clauses in
        // all.
        Clauses c = {"add taxrecno integer default 0", "add taxdebit decimal(12,2) default 0.00",
                     "add taxcredit decimal(12,2) default 0.00", "add farecno integer default 0",
                     "add fatrnrecno integer default 0"};
        for (const char* f : {"dep4supply", "bdrlf", "impgoods", "bdrcv", "cga", "ntadj", "mt6", "pvcprint",
                              "isdebit", "payos2cr", "otinadj", "oscrinvmt6", "otoutadj"}) {
            c << QStringLiteral("add %1 boolean default False").arg(QLatin1String(f));
        }
        g << group("Checking field structures for GLTRAN2.DAT...",
                   {alter("gltran2", c, {idx("farecno"), idx("fatrnrecno")})});
    }
    g << group("Checking field structures for GLEDGER.DAT...",
               {alter("gledger", {"add batchrecno integer default 0"})});
    g << group("Checking Table Structure for BATCH.DAT...",
               {alter("batch",
                      {"add batchid varchar(6) default 'NEW'", "add allowedusers memo",
                       "add hide boolean default False"},
                      {idx("modulebatchid", "module,batchid")})});
    g << group("Checking Table Structure for ALEDGER.DAT...",
               {alter("aledger",
                      {"add fatrnrecno integer default 0", "add compdepn boolean default False",
                       "add compdepndate date"},
                      {idx("fatrnrecno"), idx("compdepn"), idx("compdepndate")})});
    g << group("Checking Table Structure for CWBANK.DAT...",
               {alter("cwbank", {"add bankaddress varchar(30) default 'Malaysia'",
                                 "add bankacno varchar(20) default '1-2345678-90'", "redefine bankname varchar(30) default 'Bank Name'"})});
    g << group("Checking Table Structure for CONAMES.DAT...",
               {alter("conames", {"add conamex varchar(100)", "redefine coname varchar(100)"})});
    g << group("Checking Table Structure for CWCHQ.DAT...", {alter("cwchq", {"add cwlogrecno integer default 0"})});
    g << group("Checking Table Structure for ITEM2INV.DAT...",
               {alter("item2inv", {"add dnote boolean default True", "add consol boolean default True",
                                   "add invno varchar(20)", "add invdate date", "add remarks varchar(50)",
                                   "redefine unitp decimal(12,4) default 0.0000",
                                   "redefine qty decimal(12,4) default 0.0000"})});
    g << group("Checking Table Structure for GLAC.DAT...",
               {alter("glac", {"add informat boolean default True", "add bsplcol1 decimal(12,2) default 0.00",
                               "add bsplcol2 decimal(12,2) default 0.00"})});
    g << group("Checking Table Structure for EMPLOYEE.DAT...", {alter("employee", {"add picname varchar(50)"})});
    g << group("Checking Table Structure for ARPTYPE.DAT...",
               {alter("arptype", {"add indcoderecno integer default 0"})});
    // The password column takes the salted hash stored in place of the
    // password an earlier program kept as typed.
    g << group("Checking Table Structure for MNPSMAIN.DAT...",
               {alter("mnpsmain", {"add sigfile varchar(50)", "redefine password varchar(255)"})});
    g << group("Checking Table Structure for QUOTE.DAT...",
               {alter("quote", {"add siguserrecno integer default 0", "add attn varchar(60)"})});
    g << group("Checking Table Structure for PORDER.DAT...",
               {alter("porder", {"add siguserrecno integer default 0", "add attn varchar(60)"})});
    g << group("Checking Table Structure for APINV.DAT...", {alter("apinv", {"add cashsale boolean default False"})});
    g << group("Checking Table Structure for GLTYPE.DAT...",
               {alter("gltype", {"add shortcode varchar(2) default 'NA'"})});
    g << group("Checking Table Structure for VALERROR.DAT...",
               {alter("valerror", {"redefine errmsg varchar(100)"})});
    g << group("Checking Table Structure for BDEBTS.DAT...",
               {alter("bdebts", {"add claim boolean default True", "add rcvdate date"})});
    g << group("Checking Table Structure for GSTSUB.DAT...",
               {alter("gstsub", {"add claimcf boolean default False", "add remarks memo"})});
    g << group("Checking Table Structure for REPLIST.DAT...",
               {alter("replist", {"add module varchar(5) default 'GL'"}, {idx("module")})});
    g << group("Checking Table Structure for CONSIGN.DAT...", {alter("consign", {"add inuse boolean default False"})});
    // Three tables in one group and one script. exlimit and exclaim2 redefine amt with default
    // 1.00, and exclaim with 0.00.
    g << group("Checking Table Structures for EXLIMIT/EXCLAIM/EXCLAIM2.DAT...",
               {alter("exlimit", {"redefine amt decimal(12,2) default 1.00"}),
                alter("exclaim", {"add posted boolean default False", "add payglrecno integer",
                                  "add paytype varchar(2) default 'PV'", "add valerror varchar(50)",
                                  "add gltranrecno integer default 0", "redefine amt decimal(12,2) default 0.00"}),
                alter("exclaim2", {"add taxamt decimal(12,2) default 0.00", "add taxrecno integer",
                                   "add valerror varchar(50)", "redefine amt decimal(12,2) default 1.00"})});
    // Each line table gets a group of its own, titled with its upper-case name, and its clauses
    // depend on the table as set out below.
    for (const char* t : {"arcn2", "ardn2", "apinv2", "apcn2", "apdn2"}) {
        const QString name = QString::fromLatin1(t);
        // Every line table gets invno, invdate and remarks. apinv2 also gets the import, country,
        // currency and foreign-amount columns, the three purchase line tables get mancalc, and
        // arcn2 gets csnrecno.
        Clauses c = {"add invno varchar(20)", "add invdate date", "add remarks varchar(50)"};
        if (name == QLatin1String("apinv2")) {
            c << Clauses{"add impdeclform varchar(30)", "add cntryrecno integer default 0",
                         "add currecno integer default 0", "add fxamtexgst float default 0.00000",
                         "add fxamtgst float default 0.00000"};
        }
        if (name == QLatin1String("apinv2") || name == QLatin1String("apcn2") || name == QLatin1String("apdn2")) {
            c << QStringLiteral("add mancalc boolean default False");
        }
        if (name == QLatin1String("arcn2")) c << QStringLiteral("add csnrecno integer default 0");
        c << Clauses{"redefine adddesc memo", "redefine unitp decimal(12,4) default 0.0000",
                     "redefine qty decimal(12,4) default 0.0000"};
        // For apinv2 alone, impdeclform is added and then redefined, so an existing narrower
        // column reaches varchar(30).
        if (name == QLatin1String("apinv2")) c << QStringLiteral("redefine impdeclform varchar(30)");
        UpgradeStatement s = alter(name, c);
        // Every line table except apinv2 gets an invno index, and arcn2 also gets one on csnrecno.
        if (name != QLatin1String("apinv2")) s.indexes << idx("invno");
        if (name == QLatin1String("arcn2")) s.indexes << idx("csnrecno");
        g << group(QStringLiteral("Checking Table Structure for ") + name.toUpper() + QStringLiteral(".DAT..."), {s});
    }
    // All six header tables get pono, and all except apinv and apcn also get siguserrecno and
    // attn.
    for (const char* t : {"sales", "arcn", "ardn", "apinv", "apcn", "apdn"}) {
        const QString name = QString::fromLatin1(t);
        Clauses c = {"add pono varchar(30)"};
        if (name != QLatin1String("apinv") && name != QLatin1String("apcn")) {
            c << Clauses{"add siguserrecno integer default 0", "add attn varchar(60)"};
        }
        g << group(QStringLiteral("Checking Table Structure for ") + name.toUpper() + QStringLiteral(".DAT..."),
                   {alter(name, c)});
    }
    // The document number check looks numbers up regardless of case.
    UpgradeIndex number = idx(QStringLiteral("invnocase"), QStringLiteral("invno"));
    // The invnocase index renders as "create nocase index".
    number.noCase = true;
    QVector<UpgradeStatement> numbers;
    for (const char* t : {"sales", "consign", "arcn", "ardn", "quote", "porder", "apinv", "apcn", "apdn"})
        numbers << indexesOnly(QString::fromLatin1(t), {number});
    // With an empty progress text this group runs without a message, like the two that follow.
    g << group(QString(), numbers);
    // The document manager and the GL transaction manager read a batch in
    // date order, a page at a time.
    QVector<UpgradeStatement> batchLists;
    // Each table gets an index named batchdate. A table that already has an index of that name
    // keeps it, whatever its columns.
    for (const char* t : {"sales", "consign", "arcn", "ardn", "apinv", "apcn", "apdn"})
        batchLists << indexesOnly(QString::fromLatin1(t), {idx(QStringLiteral("batchdate"), QStringLiteral("batchrecno,date"))});
    // stokadj orders by tranno after the date. gltran's date column is trandate.
    batchLists << indexesOnly(QStringLiteral("stokadj"), {idx(QStringLiteral("batchdate"), QStringLiteral("batchrecno,date,tranno"))});
    batchLists << indexesOnly(QStringLiteral("gltran"), {idx(QStringLiteral("batchdate"), QStringLiteral("batchrecno,trandate"))});
    g << group(QString(), batchLists);
    // The trial balance and the balance sheet sum each account's postings
    // from the index alone.
    g << group(QString(), {indexesOnly(QStringLiteral("gledger"),
                                       {idx(QStringLiteral("glsum"), QStringLiteral("glrecno,trandate,debit,credit"))})});
    // Action words such as "CHANGEPRICE" and "CLEAR CLAIMS" are logged whole.
    g << group("Checking Table Structure for USERLOG.DAT...", {alter("userlog", {"redefine action varchar(20)"})});
    // The module a user-log row names is written whole, window captions
    // included.
    g << group("Checking Table Structure for USERLOG.DAT...", {alter("userlog", {"redefine module varchar(80)"})});
    return g;
}

// ------------------------------------------------------------------ running

QString clauseText(const UpgradeClause& c)
{
    // Renders one clause as engine text. Example: "add comaxpcb integer default 16000" becomes
    // "add if not exists comaxpcb integer default 16000", and "rename errmsg valerror" becomes
    // "redefine if exists errmsg valerror".
    switch (c.op) {
        case UpgradeClause::Rename:
            return QStringLiteral("redefine if exists ") + c.column + QLatin1Char(' ') + c.newName;
        case UpgradeClause::Redefine:
        case UpgradeClause::Add: {
            // An addition is guarded with "if not exists", so a column already present is left as
            // it is. A redefinition carries no guard.
            QString t = (c.op == UpgradeClause::Add ? QStringLiteral("add if not exists ") : QStringLiteral("redefine ")) +
                        c.column + QLatin1Char(' ') + c.type;
            // A null default, meaning none was given, writes no default clause.
            if (!c.defaultValue.isNull()) t += QStringLiteral(" default ") + c.defaultValue;
            return t;
        }
    }
    // Reached only for an op outside the three cases.
    return QString();
}

// The type text that keeps what the folder holds when the clause would
// narrow it: a shorter text, fewer decimals, or a text in place of a memo.
QString widenedType(const db::FieldDef& existing, const QString& type)
{
    // The clause's type is parsed into a field definition under a placeholder name, so its kind
    // and size can be compared with the folder's column.
    const db::FieldDef wanted = db::dialect::dialectField(QStringLiteral("x"), type);
    if (wanted.type == db::FieldType::String) {
        // A memo column is never narrowed to text: a redefinition to varchar keeps it memo.
        if (existing.type == db::FieldType::Memo) return QStringLiteral("memo");
        // Example: a folder column of varchar(50) meeting the clause varchar(30) gives
        // "varchar(50)". A shorter existing column takes the clause's type.
        if (existing.type == db::FieldType::String && existing.size > wanted.size) {
            return QStringLiteral("varchar(%1)").arg(existing.size);
        }
    }
    // When the folder's decimal column has the larger size, that size is written as the scale and
    // the precision as 12, giving "decimal(12,n)".
    if (wanted.type == db::FieldType::BCD && existing.type == db::FieldType::BCD && existing.size > wanted.size) {
        return QStringLiteral("decimal(12,%1)").arg(existing.size);
    }
    // Other kinds, and a clause as wide as the folder's column or wider, keep the clause's type.
    return type;
}

// Where the folder's table already holds a wider column than a redefinition
// asks for, the redefinition keeps the wider one; a rename whose new name is
// taken already is left out (the old column stays as it is).
UpgradeStatement adaptedToFolder(const FolderSchema& folder, const UpgradeStatement& s)
{
    // The statement is copied, so the shared static groups are never changed.
    UpgradeStatement out = s;
    // A statement with no clauses, or on a table the folder lacks, passes through as it stands.
    if (s.clauses.isEmpty() || !folder.exists(s.table)) return out;
    // The definition is read once, before any statement of the group runs.
    const db::TableDef def = folder.definition(s.table);
    out.clauses.clear();
    for (UpgradeClause c : s.clauses) {
        if (c.op == UpgradeClause::Rename) {
            // A rename is dropped unless the old column exists and the new name is free, so a
            // second run of the upgrade leaves it out.
            if (!def.findField(c.column) || def.findField(c.newName)) continue;
        } else if (c.op == UpgradeClause::Redefine) {
            // An addition keeps its type as written; clauseText guards it when it is rendered.
            if (const db::FieldDef* f = def.findField(c.column)) c.type = widenedType(*f, c.type);
        }
        out.clauses << c;
    }
    return out;
}

void execute(const FolderSchema& folder, const QString& script)
{
    // A blank script is not sent, which is what a group gives when all its statements render
    // empty.
    if (!script.trimmed().isEmpty()) folder.run(script);
}

// The index on arprecno, invref and trandate under any name.
bool hasInvoiceIndex(const FolderSchema& folder, const QString& table)
{
    // Matches any index whose first three fields are these, in this order and in any case. Extra
    // trailing fields still match, and an index with fewer fields is passed over.
    const QStringList wanted = {QStringLiteral("arprecno"), QStringLiteral("invref"), QStringLiteral("trandate")};
    for (const db::IndexDef& i : folder.definition(table).indexes) {
        if (i.fields.size() < wanted.size()) continue;
        bool match = true;
        for (int k = 0; k < wanted.size(); ++k) {
            if (i.fields.at(k).compare(wanted.at(k), Qt::CaseInsensitive) != 0) match = false;
        }
        if (match) return true;
    }
    return false;
}

bool primaryOnRecordId(const FolderSchema& folder, const QString& table)
{
    // The first primary index decides: the result is true only when it holds the single field
    // RecordID, in any case. A table with no primary index gives false.
    for (const db::IndexDef& i : folder.definition(table).indexes) {
        if (i.primary) {
            return i.fields.size() == 1 && i.fields.first().compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

// One group on one folder. With onlyExisting the tables the folder lacks
// are passed over (the program folder holds a few of them only); the tables
// named in madeNow are passed over too.
void runGroup(const FolderSchema& folder, const UpgradeGroup& g, bool onlyExisting,
              const std::function<void(const QString&)>& progress, const QStringList& madeNow = {})
{
    // The statements are filtered before any message shows, so a group whose tables are all passed
    // over shows no progress and runs nothing.
    QVector<UpgradeStatement> statements;
    for (const UpgradeStatement& s : g.statements) {
        // onlyExisting passes over the tables the folder lacks.
        if (onlyExisting && !folder.exists(s.table)) continue;
        // Tables in madeNow match regardless of case.
        if (madeNow.contains(s.table, Qt::CaseInsensitive)) continue;
        statements << s;
    }
    if (statements.isEmpty()) return;
    switch (g.special) {
        case UpgradeSpecial::None: {
            // Each group shows one progress text, before its script runs. A group with an empty
            // text runs silently.
            if (progress && !g.progress.isEmpty()) progress(g.progress);
            QString script;
            // Each statement is adapted to the folder and appended, so the whole group goes to the
            // engine in one run call.
            for (const UpgradeStatement& s : statements) script += UpgradeStatementText(adaptedToFolder(folder, s));
            execute(folder, script);
            break;
        }
        case UpgradeSpecial::LedgerInvoiceIndex:
            for (const UpgradeStatement& s : statements) {
                // A ledger that already holds the invoice index under any name is left alone, and
                // no message shows for it.
                if (hasInvoiceIndex(folder, s.table)) continue;
                if (progress) {
                    progress(QStringLiteral("Updating index structures for ") + s.table.toUpper() +
                             QStringLiteral(".DAT..."));
                }
                // Because arpinvref is dropped first, the create that follows builds the index
                // afresh even where an arpinvref on other columns existed.
                execute(folder, QStringLiteral("drop index if exists ") + s.table + QStringLiteral(".arpinvref; ") +
                                    UpgradeStatementText(s));
            }
            break;
        case UpgradeSpecial::PrimaryOnRecord:
            // The primary index moves to record; the rows, the encryption
            // and the last automatic number stay as they are.
            for (const UpgradeStatement& s : statements) {
                // Only a table whose primary key is still RecordID alone is redefined, so a
                // repeated upgrade leaves the table alone.
                if (!primaryOnRecordId(folder, s.table)) continue;
                execute(folder,
                        QStringLiteral("alter table ") + s.table + QStringLiteral(" redefine primary key (record); "));
            }
            break;
    }
}

// Cleared bank rows stored without their source line (a GL transaction's
// or an expense-claim payment's rows saved without the line's record, a document's own rows rebuilt
// without the document's record) get it, so that the next rebuild finds them
// again and keeps their marks. Only cleared rows still without it change.
void mendClearedRowKeys(const FolderSchema& folder)
{
    // There is nothing to mend without a general ledger, and each mend below also needs its own
    // source tables.
    if (!folder.exists(QStringLiteral("gledger"))) return;
    if (folder.exists(QStringLiteral("gltran2")) && folder.exists(QStringLiteral("taxcode"))) {
        // A GLTRAN row takes the lowest line record of its transaction that has the row's account,
        // debit and credit. Failing that, it takes one whose tax code posts to the row's account
        // with taxdebit equal to the row's debit plus credit. coalesce keeps the old value when no
        // line matches. Example: a cleared row of debit 6 matches a line with taxdebit 6 whose tax
        // code posts to that row's account.
        execute(folder, QStringLiteral(
                            "update gledger set tranrecno2=coalesce((select min(l.record) from gltran2 l left join taxcode t "
                            "on t.record=l.taxrecno where l.gltranrecno=gledger.tranrecno and ((l.glrecno=gledger.glrecno "
                            "and l.debit=gledger.debit and l.credit=gledger.credit) or (l.taxrecno>0 and "
                            "t.glrecno=gledger.glrecno and l.taxdebit=gledger.debit+gledger.credit))), tranrecno2) "
                            "where trantype='GLTRAN' and cleared and tranrecno2<1; "));
    }
    // An expense-claim payment's rows were written without their line.
    if (folder.exists(QStringLiteral("expay2"))) {
        // An EXPAY row takes the lowest expay2 line of its transaction with the same account,
        // debit and credit. A row with no such line keeps its value.
        execute(folder, QStringLiteral(
                            "update gledger set tranrecno2=coalesce((select min(l.record) from expay2 l where "
                            "l.gltranrecno=gledger.tranrecno and l.glrecno=gledger.glrecno and l.debit=gledger.debit and "
                            "l.credit=gledger.credit), tranrecno2) where trantype='EXPAY' and cleared and tranrecno2<1; "));
    }
    // A document's rows of its lines and their tax carry no line; its own
    // rows (control, discount, rounding, header tax) carry its record.
    const struct {
        const char* trantype;
        const char* lines;
    } documents[] = {{"INV", "salesdet"}, {"ARCN", "arcn2"}, {"ARDN", "ardn2"},
                     {"APINV", "apinv2"}, {"APCN", "apcn2"}, {"APDN", "apdn2"}};
    // The document mend needs taxcode for the tax accounts, so without it the function ends here.
    if (!folder.exists(QStringLiteral("taxcode"))) return;
    for (const auto& d : documents) {
        const QString lines = QLatin1String(d.lines);
        if (!folder.exists(lines)) continue;
        // A cleared row whose tranrecno2 is 0 takes the document's own record when no line of that
        // document (salerecno equal to tranrecno) posts to its account, either directly or through
        // its tax code. Rows on a line's account stay at 0. Unlike the two mends above, only 0
        // counts as missing here, not negative values.
        execute(folder, QStringLiteral("update gledger set tranrecno2=tranrecno where trantype='%1' and cleared and "
                                       "tranrecno2=0 and not exists (select l.record from %2 l left join taxcode t on "
                                       "t.record=l.taxrecno where l.salerecno=gledger.tranrecno and "
                                       "(l.glrecno=gledger.glrecno or t.glrecno=gledger.glrecno)); ")
                            .arg(QLatin1String(d.trantype), lines));
    }
}

// Books closed before the closings were recorded get a record of their last
// closing, the only one the preferences kept (`lastclosedate`), in the way
// the books still show. A keep-data closing never removes a ledger row: the
// closed year's postings stay. A bring-forward closing removes every one of
// them (but for the consignment movements, which it leaves standing). So the
// closing kept its data exactly when a row that is not an opening row is
// dated on or before it; otherwise it brought the balances forward, whatever
// became of its opening rows since (the opening-balance window writes the
// GL ones again with its own date).
void recordEarlierClosing(const FolderSchema& folder)
{
    // All three tables are needed; if any of them is missing, nothing is recorded.
    for (const char* t : {"glclose", "prefer", "gledger"}) {
        if (!folder.exists(QLatin1String(t))) return;
    }
    // Once glclose holds any row nothing more is added, so after one closing is recorded, later
    // runs leave the table alone.
    if (folder.run(QStringLiteral("select count(*) from glclose")).rows.first().value(0).toInt() > 0) return;
    const db::Result prefer = folder.run(QStringLiteral("select lastclosedate from prefer"));
    // Only the first preferences row is read. An empty table, or a null or invalid lastclosedate,
    // records nothing.
    if (prefer.rows.isEmpty()) return;
    const QDate closed = prefer.rows.first().value(0).toDate();
    if (!closed.isValid()) return;
    const struct {
        const char* table;
        const char* rows;  // the rows a bring-forward closing removes
    } ledgers[] = {{"gledger", "not ob"},
                   {"arledger", "not ob"},
                   {"apledger", "not ob"},
                   {"stokmove", nullptr}};
    // The stock movements a consolidation takes in: all but those that
    // move a quantity without value.
    const QString consolidated =
        QStringLiteral("not ob and not coalesce(trantype,'') in (") + UnconsolidatedConsignmentCodesSql() + QStringLiteral(")");
    // The ledgers are tried in order, and the first one with a posting on or before the closing
    // date settles the answer; the rest are not queried. Example: a non-opening gledger row dated
    // on the closing date gives keepdata True, and arledger is never queried.
    bool postings = false;
    for (const auto& l : ledgers) {
        if (postings || !folder.exists(QLatin1String(l.table))) continue;
        // The stock movement entry has no rows text, so the consolidated condition takes its
        // place.
        postings = folder
                       .run(QStringLiteral("select count(*) from %1 where trandate<=:dClose and %2")
                                .arg(QLatin1String(l.table), l.rows ? QString::fromLatin1(l.rows) : consolidated),
                            {{QStringLiteral("dClose"), closed}})
                       .rows.first()
                       .value(0)
                       .toInt() > 0;
    }
    // The single glclose row holds the closing date and whether any posting was found on or before
    // it.
    folder.insert(QStringLiteral("glclose"), {{QStringLiteral("closedate"), closed}, {QStringLiteral("keepdata"), postings}});
}

// The asset transaction types the asset ledger gives meaning to, each added
// where the folder lacks its code: a new company gets all six, an older one
// those it misses. Rows a user has (another name for a code, types of their
// own) stay as they are.
void addAssetTransactionTypes(const FolderSchema& folder)
{
    // Needs atrntype; without it nothing is added.
    if (!folder.exists(QStringLiteral("atrntype"))) return;
    for (const AssetTransactionType& t : AssetTransactionTypes()) {
        const QVariantMap code{{QStringLiteral("cCode"), QString::fromLatin1(t.code)}};
        // The stored code is upper-cased before the comparison, so a row coded "depn" counts as
        // DEPN and no second DEPN row is added.
        if (folder.run(QStringLiteral("select count(*) from atrntype where upper(code)=:cCode"), code)
                .rows.first()
                .value(0)
                .toInt() > 0)
            continue;
        // Only code and name are written; every other column of the new row is left to the table.
        folder.insert(QStringLiteral("atrntype"),
                      {{QStringLiteral("code"), QString::fromLatin1(t.code)},
                       {QStringLiteral("name"), QString::fromLatin1(t.name)}});
    }
}

}  // namespace

const QVector<AssetTransactionType>& AssetTransactionTypes()
{
    // The codes are upper case, as addAssetTransactionTypes needs because it compares them with
    // upper(code).
    static const QVector<AssetTransactionType> types = {
        {"DEPN", "Depreciation/amortisation"}, {"NEW", "Purchase of a new asset"},
        {"ADD", "Addition to cost"},           {"REVALUE", "Revaluation"},
        {"SALE", "Disposal by sale"},          {"SCRAP", "Scrapped (written off)"},
    };
    return types;
}

const QVector<UpgradeGroup>& StructureUpgradeGroups()
{
    // The groups are built on the first call and kept, so every run sees the same groups in the
    // same order.
    static const QVector<UpgradeGroup> groups = buildGroups();
    return groups;
}

QString UpgradeStatementText(const UpgradeStatement& Statement)
{
    // Renders a statement as one alter table line with its clauses joined by commas, then one
    // create-index line per index, each ending "; ". Example: alter("cwchq", {"add cwlogrecno
    // integer default 0"}) gives "alter table cwchq add if not exists cwlogrecno integer default
    // 0; ".
    QString text;
    // With no clauses no alter line is written, so an index-only statement gives just its index
    // lines and an empty statement gives an empty text.
    if (!Statement.clauses.isEmpty()) {
        QStringList clauses;
        for (const UpgradeClause& c : Statement.clauses) clauses << clauseText(c);
        text = QStringLiteral("alter table ") + Statement.table + QLatin1Char(' ') + clauses.join(QStringLiteral(", ")) +
               QStringLiteral("; ");
    }
    // Each index is guarded with "if not exists", so a name already present keeps its old columns;
    // only the ledger group drops it first.
    for (const UpgradeIndex& i : Statement.indexes) {
        text += (i.noCase ? QStringLiteral("create nocase index if not exists ") : QStringLiteral("create index if not exists ")) + i.name + QStringLiteral(" on ") + Statement.table +
                QStringLiteral(" (") + i.columns.join(QLatin1Char(',')) + QStringLiteral("); ");
    }
    return text;
}

const QStringList& ProgramFolderUpgradeTables()
{
    // The tables whose statements also run on the program folder. The names are lower case, like
    // the statements' table names, because the match below is case-sensitive.
    static const QStringList tables = {QStringLiteral("colist"), QStringLiteral("conames"), QStringLiteral("cosele"),
                                       QStringLiteral("mdaccess"), QStringLiteral("replist")};
    return tables;
}

void RunStructureUpgrade(const QString& DatabaseName, const std::function<void(const QString&)>& Progress,
                         const QStringList& MadeNow)
{
    // On the company folder the groups run first, then the password hashing, then the data mends,
    // in this order.
    const FolderSchema company(DatabaseName);
    // With onlyExisting false every statement is kept, and only the tables named in MadeNow are
    // passed over.
    for (const UpgradeGroup& g : StructureUpgradeGroups()) runGroup(company, g, false, Progress, MadeNow);
    // Runs after the groups, so mnpsmain's password column has already been redefined to
    // varchar(255) when the hashes are written.
    HashPlainUserPasswords(DatabaseName);
    mendClearedRowKeys(company);
    recordEarlierClosing(company);
    addAssetTransactionTypes(company);

    // The company list and the master catalogues live in the program folder.
    const db::Database* prg = db::Database::find(QStringLiteral("MyPrgdir"));
    // The program folder part needs the "MyPrgdir" database with a directory; otherwise the
    // upgrade ends after the company folder.
    if (!prg || prg->directory().isEmpty()) return;
    const FolderSchema program(QStringLiteral("MyPrgdir"));
    // When both databases lead to one folder, its tables were upgraded above and are not altered a
    // second time.
    if (program.sameFolderAs(company)) return;
    for (const UpgradeGroup& g : StructureUpgradeGroups()) {
        // Each group's copy keeps its progress text and special path but only the statements on
        // the program folder's tables. The primary-key group's mdaccess statement therefore moves
        // the program folder's key as well.
        UpgradeGroup mine = g;
        mine.statements.clear();
        for (const UpgradeStatement& s : g.statements) {
            if (ProgramFolderUpgradeTables().contains(s.table)) mine.statements << s;
        }
        // Program folder tables that are missing are passed over, and no progress shows. A group
        // left with no statements does nothing.
        runGroup(program, mine, true, {});
    }
}
