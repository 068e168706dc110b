// Seed rows of the report-template list: 111 rows, records 111 to 221 in list
// order. The 36 rows of module "NONE" have a null repdesc; rep3p marks the
// nine document formats. The last five are templates of the report dialogs
// that the first list lacked, described so that the report-file update
// offers them.

#include "database/referencetables.h"

namespace {

// One replist row, with its members in the same order as the column list that ReportListSeed
// builds; each member becomes one value of the row.
struct ReportRow {
    // Written as the row's record value; the array runs in the same order as the records.
    int record;
    // Template file name, upper case with the .RTM extension on every row.
    const char* repname;
    // A null is not an empty string: ReportListSeed passes QVariant() for nullptr rather than
    // empty text.
    const char* repdesc;  // nullptr: null
    // Passed through as a bool, so the column receives true or false and never null.
    bool rep3p;
    // Never null; the rows with a null description are exactly those whose module is "NONE".
    const char* module;
};

// ReportListSeed appends rows in exactly this order. Up to record 215 (REPWORK.RTM) the rows run
// in ascending repname order, REP12ASS.RTM first. From record 216 on they do not, so a row added
// at the end takes the next record rather than its alphabetical place.
const ReportRow kReports[] = {
    {111, "REP12ASS.RTM", nullptr, false, "NONE"},
    {112, "REPACAT.RTM", nullptr, false, "NONE"},
    {113, "REPADEPN.RTM", nullptr, false, "NONE"},
    {114, "REPALBL.RTM", nullptr, false, "NONE"},
    {115, "REPALCHQ.RTM", nullptr, false, "NONE"},
    {116, "REPALSTD.RTM", nullptr, false, "NONE"},
    {117, "REPALSTS.RTM", nullptr, false, "NONE"},
    {118, "REPANADJ.RTM", nullptr, false, "NONE"},
    {119, "REPARCN.RTM", "(Debtor CN/DN and Credit DN)", true, "DL"},
    {120, "REPATRAI.RTM", "(Audit trail)", false, "COM"},
    {121, "REPAWAR.RTM", nullptr, false, "NONE"},
    {122, "REPBANKR.RTM", "(Bank reconciliation)", false, "GL"},
    {123, "REPBLBL.RTM", "(Bin label)", false, "SL"},
    {124, "REPBSPL.RTM", "(BSPL format)", false, "GL"},
    {125, "REPBSPL2.RTM", "(BSPL format 2)", false, "GL"},
    {126, "REPCGA.RTM", nullptr, false, "NONE"},
    {127, "REPCHART.RTM", "(Chart of accounts)", false, "GL"},
    {128, "REPCHQPY.RTM", nullptr, false, "NONE"},
    {129, "REPCLIST.RTM", "(Creditor list)", false, "CL"},
    {130, "REPCNLST.RTM", "(CN list)", false, "DL"},
    {131, "REPCOSTD.RTM", nullptr, false, "NONE"},
    {132, "REPCSN.RTM", "(Consignment note)", true, "CSN"},
    {133, "REPCSNLS.RTM", "(Consignment sales, receipts, returns list)", false, "CSN"},
    {134, "REPCSNST.RTM", "(Consignment status report)", false, "CSN"},
    {135, "REPCUSTL.RTM", "(Customer list)", false, "DL"},
    {136, "REPDAGED.RTM", "(DR ageing-days)", false, "DL"},
    {137, "REPDAGEM.RTM", "(DR ageing-months)", false, "DL"},
    {138, "REPDLGR.RTM", "(Debtors' ledger)", false, "DL"},
    {139, "REPDRASM.RTM", "(DR/CR account balances)", false, "DL"},
    {140, "REPDSTMT.RTM", "(Debtor Statement)", true, "GL"},
    {141, "REPEMP.RTM", nullptr, false, "NONE"},
    {142, "REPEXAN2.RTM", nullptr, false, "NONE"},
    {143, "REPEXANL.RTM", nullptr, false, "NONE"},
    {144, "REPEXANY.RTM", nullptr, false, "NONE"},
    {145, "REPEXCLM.RTM", nullptr, false, "NONE"},
    {146, "REPEXLMT.RTM", nullptr, false, "NONE"},
    {147, "REPEXPYL.RTM", nullptr, false, "NONE"},
    {148, "REPFASTP.RTM", "(Fast paying)", false, "DL"},
    {149, "REPFINS2.RTM", nullptr, false, "NONE"},
    {150, "REPFINST.RTM", nullptr, false, "NONE"},
    {151, "REPFORM.RTM", nullptr, false, "NONE"},
    {152, "REPGAF.RTM", "(GAF)", false, "GST"},
    {153, "REPGAINL.RTM", nullptr, false, "NONE"},
    {154, "REPGLASM.RTM", "(GL account balances)", false, "GL"},
    {155, "REPGLGR.RTM", "(General ledger)", false, "GL"},
    {156, "REPGLTAX.RTM", "(GL transaction with tax codes)", false, "GL"},
    {157, "REPGLTL2.RTM", "(GL transaction list 2)", false, "GL"},
    {158, "REPGLTLS.RTM", "(GL transaction list)", false, "GL"},
    {159, "REPGRREP.RTM", "(Group report)", false, "GL"},
    {160, "REPGST03.RTM", "(GST-03)", false, "GST"},
    {161, "REPGST3R.RTM", "(GST-03 return)", false, "GST"},
    {162, "REPGSTVS.RTM", "(GST verification status)", false, "DL"},
    {163, "REPIMPGI.RTM", nullptr, false, "NONE"},
    {164, "REPINV.RTM", "(Invoice)", true, "DL"},
    {165, "REPINVS.RTM", "(Invoice summary)", false, "DL"},
    {166, "REPITDN.RTM", nullptr, false, "NONE"},
    {167, "REPITEM2.RTM", nullptr, false, "NONE"},
    {168, "REPIVLST.RTM", "(Invoice list)", false, "DL"},
    {169, "REPJV.RTM", "(Journal Voucher)", true, "GL"},
    {170, "REPLA.RTM", nullptr, false, "NONE"},
    {171, "REPLBL.RTM", "(Mailing labels)", false, "SL"},
    {172, "REPOPR.RTM", nullptr, false, "NONE"},
    {173, "REPOUTDR.RTM", "(DR outstanding)", false, "DL"},
    {174, "REPPCVR.RTM", nullptr, false, "NONE"},
    {175, "REPPRTBL.RTM", nullptr, false, "NONE"},
    {176, "REPPURLS.RTM", "(Purchase listing)", false, "GST"},
    {177, "REPPVR.RTM", "(Payment voucher)", true, "GL"},
    {178, "REPRCT.RTM", "(Receipt)", true, "GL"},
    {179, "REPRCTSU.RTM", "(Receipt summary)", false, "GL"},
    {180, "REPREORD.RTM", "(Reorder report)", false, "SL"},
    {181, "REPRMD.RTM", "(Reminder)", true, "DL"},
    {182, "REPSAARP.RTM", "(Sales analysis by DR)", false, "DL"},
    {183, "REPSACQ.RTM", "(Summary acquisition)", false, "GST"},
    {184, "REPSADD.RTM", nullptr, false, "NONE"},
    {185, "REPSADS.RTM", "(Sales analysis by DR/stock)", false, "DL"},
    {186, "REPSANLY.RTM", "(Sales analysis)", false, "DL"},
    {187, "REPSASTK.RTM", "(Sales analysis by stock)", false, "DL"},
    {188, "REPSBI.RTM", nullptr, false, "NONE"},
    {189, "REPSSUP.RTM", "(Summary sheet-total supplies)", false, "GST"},
    {190, "REPSTADJ.RTM", "(Stock adjustment)", false, "SL"},
    {191, "REPSTAKE.RTM", "(Stocktake worksheet)", false, "SL"},
    {192, "REPSTEXP.RTM", "(Stock expiry)", false, "SL"},
    {193, "REPSTKV.RTM", "(Stock valuation)", false, "SL"},
    {194, "REPSTLS2.RTM", "(Stock list 2)", false, "SL"},
    {195, "REPSTLSS.RTM", "(Stock list summary)", false, "SL"},
    {196, "REPSTLST.RTM", "(Stock list)", false, "SL"},
    {197, "REPSTMVD.RTM", "(Stock movement)", false, "SL"},
    {198, "REPSTPR.RTM", "(Stock price)", false, "SL"},
    {199, "REPSTRCT.RTM", nullptr, false, "NONE"},
    {200, "REPSUMAC.RTM", "(Summary of total acquisitions)", false, "GST"},
    {201, "REPSUMAI.RTM", "(DR invoice list)", false, "DL"},
    {202, "REPSUMGL.RTM", "(Batch summary list)", false, "COM"},
    {203, "REPSUMR.RTM", "(Summary payment list)", false, "CL"},
    {204, "REPSUMS.RTM", "(Summary sales list)", false, "DL"},
    {205, "REPSUPEX.RTM", "(Supply/expense tax analysis)", false, "GST"},
    {206, "REPTB.RTM", "(Trial balance)", false, "GL"},
    {207, "REPTREND.RTM", "(Trend analysis)", false, "GL"},
    {208, "REPTWOTX.RTM", "(Transactions without tax codes)", false, "GST"},
    {209, "REPVERR.RTM", "(Validation error)", false, "COM"},
    {210, "REPWCIVL.RTM", nullptr, false, "NONE"},
    {211, "REPWCLST.RTM", nullptr, false, "NONE"},
    {212, "REPWKBD.RTM", "(Worksheet-bad debtors)", false, "GST"},
    {213, "REPWKCDN.RTM", "(Worksheet-CN/DN)", false, "GST"},
    {214, "REPWLIST.RTM", nullptr, false, "NONE"},
    {215, "REPWORK.RTM", "(Worksheet-others)", false, "GST"},
    {216, "REPCSNCS.RTM", "(Statement of sales/returns)", true, "CSNC"},
    {217, "REPBCODE.RTM", "(Barcodes)", false, "SL"},
    {218, "REPEXPAY.RTM", "(Expense claim payment list)", false, "GL"},
    {219, "REPGLNON.RTM", "(GL transactions with non-normal GST)", false, "GL"},
    {220, "REPWCILST.RTM", "(Warranty claim invoice list)", false, "DL"},
    {221, "REPWCINV.RTM", "(Warranty claim invoice)", false, "DL"},
};

}  // namespace

// Packages kReports as the replist seed: the table name, the five column names, the counter value
// and one value list per row, in array order.
ReferenceSeed ReportListSeed()
{
    ReferenceSeed seed;
    seed.table = QStringLiteral("replist");
    // The values in each row list below must follow this column order. A swap would put values in
    // the wrong columns, and nothing in this function checks it.
    seed.fields = QStringList{QStringLiteral("record"), QStringLiteral("repname"), QStringLiteral("repdesc"),
                              QStringLiteral("rep3p"), QStringLiteral("module")};
    // Set to 221, the highest record in kReports, just as the taxanly counter is set to its
    // highest record.
    seed.lastAutoInc = 221;
    // Every array entry becomes a row; nothing is filtered or deduplicated here.
    for (const auto& r : kReports) {
        // Each row converts in order: record as int, repname as Latin-1 text, repdesc as text or a
        // null QVariant, rep3p as bool and module as text. For example, record 119 yields 119,
        // "REPARCN.RTM", "(Debtor CN/DN and Credit DN)", true, "DL".
        seed.rows.append(QVariantList{r.record, QString::fromLatin1(r.repname),
                                      r.repdesc ? QVariant(QString::fromLatin1(r.repdesc)) : QVariant(), r.rep3p,
                                      QString::fromLatin1(r.module)});
    }
    return seed;
}
