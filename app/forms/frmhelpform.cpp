#include "app/forms/frmhelpform.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/qrydefs.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/windowkit.h"
#include "services/moduleaccess.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kGridWidth = 601;
constexpr int kCodeWidth = 129;
constexpr int kNameWidth = 407;
constexpr int kThirdWidth = 63;
const Qt::Alignment kCentred = Qt::AlignCenter;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

LookupColumn col(const char* field, const char* caption, int width = 0, Qt::Alignment a = {})
{
    return {s(field), s(caption), width, a};
}

LookupColumn codeCol(const char* field = "code", const char* caption = "Code")
{
    return col(field, caption, kCodeWidth);
}

LookupColumn nameCol(const char* field = "name", const char* caption = "Name")
{
    return col(field, caption, kNameWidth);
}

bool drillDown()
{
    return Settings[slot::DrillDownOpen].toBool();
}

int slotInt(int n)
{
    return Settings[n].toInt();
}

QString slotText(int n)
{
    return Settings[n].toString();
}

// A table name handed over in a slot: a plain name (an optional ".dat" of
// the scratch names dropped), never statement text.
QString plainTableName(const QString& name)
{
    QString t = name.trimmed();
    if (t.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) t.chop(4);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(t).hasMatch()) {
        throw db::Error(db::ErrEngine, QStringLiteral("\"%1\" is not a valid table name").arg(name));
    }
    return t;
}

// A condition joined to the statement: behind " where" the first time,
// behind " and" after.
void addCondition(QString& sql, const QString& condition)
{
    sql += sql.contains(QLatin1String(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
    sql += condition;
}

// The batch suffix of the title while batch processing is on.
QString batchSuffix()
{
    if (!Settings[slot::BatchesOn].toBool()) return {};
    if (!slotText(25).isEmpty()) return QStringLiteral(" (Batch ID: ") + slotText(25) + QStringLiteral(")");
    if (slotText(36) == QLatin1String("CSNS")) return QStringLiteral(" (Created From Consignment Sales)");
    return {};
}

// The date and party-name columns of the document lists.
void dateAndParty(LookupList& l, bool debtors, const char* dateField = "date")
{
    l.columns << col(dateField, "Date", 120, kCentred)
              << LookupColumn{QStringLiteral("arpname"),
                              debtors ? QStringLiteral("Debtor's Name") : QStringLiteral("Creditor's Name"), 550};
}

void sharedList(LookupList& l, const char* query)
{
    l.sharedQuery = s(query);
}

}  // namespace

LookupList DescribeLookup(int code)
{
    LookupList l;
    const bool drill = drillDown();

    // The Add forms.
    const struct {
        int lookup;
        int add;
        const char* form;
    } adds[] = {
        {9000120, 1000505, "TfrmAreadet"}, {9000125, 1000205, "TfrmAreadet"}, {9000130, 1000405, "TfrmAreadet"},
        {9000135, 1000305, "TfrmAreadet"}, {9000155, 2007010, "TfrmGlcode"},  {9000195, 2004110, "TfrmAssetdet"},
        {9000235, 2007005, "TfrmAreadet"}, {9800000, 1000605, "TfrmArpcode"}, {9800050, 2000010, "TfrmArpcode"},
        {9800100, 1000705, "TfrmStockdet"}, {9800105, 1000105, "TfrmSpdet"},
    };
    for (const auto& a : adds) {
        if (a.lookup == code) {
            l.addCode = a.add;
            l.addForm = s(a.form);
        }
    }
    switch (code) {
    case 9800000:
    case 9800050:
    case 9000155:
    case 9800100:
        l.addOffered = !drill;
        break;
    case 9000235:
    case 9800105:
    case 9000120:
    case 9000125:
    case 9000135:
    case 9000130:
    case 9000195:
        l.addOffered = true;
        break;
    default:
        break;
    }

    // The stock list: the list of every code no other row names.
    const auto stockList = [&] {
        l.title = QStringLiteral("Code Selection for Stock Data");
        sharedList(l, drill ? "qryDrillglac" : "qryStockhelp");
        l.columns = {codeCol(), nameCol(), col("ums", "UMS", kThirdWidth)};
    };
    const auto glList = [&](const char* query, const char* title) {
        sharedList(l, query);
        l.title = s(title);
        l.columns = {codeCol("glcode"), nameCol("glname"), col("gltype", "Type", kThirdWidth)};
        l.returned = QStringLiteral("glcode");
        l.sortFirstColumn = true;
    };
    const auto ownList = [&](const QString& sql, const QString& title, const QString& returned) {
        l.sql = sql;
        l.title = title;
        l.returned = returned;
    };
    // Invoices and similar documents with their date and party.
    const auto documents = [&](const char* table, bool debtors, const char* numberField) {
        QString sql = QStringLiteral("select a.%1, a.date, b.arpname from %2 a left join %3 b on (a.arprecno=b.record)")
                          .arg(s(numberField), s(table), debtors ? QStringLiteral("ardata") : QStringLiteral("apdata"));
        return sql;
    };
    const auto batchCondition = [&](QString& sql, const char* field) {
        if (slotInt(26) > 0) {
            addCondition(sql, s(field) + QStringLiteral("=:nBatchrecno"));
            l.params.insert(QStringLiteral("nBatchrecno"), slotInt(26));
        }
    };
    const auto numberTitle = [](const QString& party, const QString& kind) {
        return QStringLiteral("Selection Of ") + party + kind + QStringLiteral(" Numbers");
    };
    const QString debtorsWord = QStringLiteral("Debtors' ");
    const QString creditorsWord = QStringLiteral("Creditors' ");

    switch (code) {
    // ---- master codes
    case 9800000:
    case 9800050: {
        const bool debtors = code == 9800000;
        sharedList(l, drill ? "qryDrillglac" : (debtors ? "qryArdatahelp" : "qryApdatahelp"));
        l.columns = {codeCol("arpcode"), nameCol("arpname")};
        l.returned = QStringLiteral("arpcode");
        l.sortFirstColumn = true;
        l.title = QStringLiteral("Code Selection for ") + (debtors ? QStringLiteral("Debtors'") : QStringLiteral("Creditors'")) +
                  QStringLiteral(" Data");
        break;
    }
    case 9800105:
        sharedList(l, "qrySphelp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Salesmen Data");
        break;
    case 9000120:
        sharedList(l, "qryAreahlp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Location Data");
        break;
    case 9000125:
        sharedList(l, "qryArptypehelp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Business Types");
        break;
    case 9000135:
        sharedList(l, "qryPaytypehelp");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Payment Types");
        break;
    case 9000130:
        sharedList(l, "qryCctypehelp");
        l.columns = {col("name", "Credit Card Name", kCodeWidth + kNameWidth)};
        l.returned = QStringLiteral("name");
        l.title = QStringLiteral("Selection for Credit Card Types");
        break;
    case 9800110:
        sharedList(l, "qryStartdate");
        l.columns = {col("startdate", "Start Date", kCodeWidth), col("enddate", "End Date", kNameWidth)};
        l.returned = QStringLiteral("startdate");
        l.title = QStringLiteral("Selection for Price Table Start Dates");
        break;
    case 9000195:
        sharedList(l, "qryAsset");
        l.columns = {codeCol(), nameCol("sname")};
        l.title = QStringLiteral("Code Selection for Assets");
        break;
    case 9000245:
        sharedList(l, "qryAssetcat");
        l.columns = {codeCol(), nameCol()};
        l.title = QStringLiteral("Code Selection for Asset Categories");
        break;
    case 9000335:
        sharedList(l, "qryCgasum");
        l.columns = {codeCol(), nameCol("sname")};
        l.title = QStringLiteral("Selection for Asset Codes With Capital Goods Adjustments");
        break;
    case 9000200:
        sharedList(l, "qryWno");
        l.columns = {codeCol("wno"), nameCol("arpname", "Debtor's Name")};
        l.returned = QStringLiteral("wno");
        l.title = QStringLiteral("Code Selection for Warranties");
        break;
    case 9000235:
        sharedList(l, "qryIdcode");
        l.columns = {codeCol(), nameCol("desc")};
        l.title = QStringLiteral("Code Selection for Income/Deduction Data");
        break;
    case 9000250:
        sharedList(l, "qryTaxanly");
        l.columns = {codeCol(), nameCol("desc")};
        l.title = QStringLiteral("Selection for Tax Analysis Codes");
        break;
    case 9000255:
        l.columns = {codeCol(), nameCol("desc"), col("rate", "Rate", kThirdWidth)};
        l.title = QStringLiteral("Selection for GST Tax Codes");
        if (HelpFilter.isEmpty()) {
            sharedList(l, "qryTaxcode");
        } else {
            // The filter is a value: bound, never part of the text.
            l.sql = QStringLiteral("select type, code||' ('||type||')' as code, desc, rate from taxcode "
                                   "where left(type,1)=:cType and showinhelp order by type, code");
            l.params.insert(QStringLiteral("cType"), HelpFilter);
            l.title += QStringLiteral(" (") +
                       (HelpFilter == QLatin1String("S") ? QStringLiteral("Supplies") : QStringLiteral("Purchases")) +
                       QStringLiteral(" Only)");
        }
        break;
    case 9000155:
        glList(drill ? "qryDrillglac" : "qryGlac", "Code Selection for General Ledger");
        break;
    case 9000240:
        glList("qryGlgrphlp", "Code Selection for GL Groups");
        break;
    case 9000230:
        glList("qryExcgl", "Expense Code Selection For Employee");
        l.sharedParams.insert(QStringLiteral("nEmprecno"), slotInt(32));
        l.reopenShared = true;
        break;
    case 9000315:
        glList("", "Expense Code Selection");
        l.sharedQuery.clear();
        l.sql = QStringLiteral("select distinct b.glcode, b.glname, b.gltype from exclaim2 a left join glac b "
                               "on (a.glrecno=b.record) order by b.glcode ");
        break;
    case 9000215:
        sharedList(l, "qryGlac");
        l.columns = {col("glname", "Name", kCodeWidth + kNameWidth)};
        l.returned = QStringLiteral("glname");
        l.sortFirstColumn = true;
        l.title = QStringLiteral("Expense Description Selection");
        break;
    case 9000210:
        sharedList(l, "qryEmphelp");
        l.columns = {codeCol("eno"), nameCol("ename")};
        l.returned = QStringLiteral("eno");
        l.title = QStringLiteral("Code Selection for Employee Data");
        break;
    case 9000320:
        ownList(QStringLiteral("select eno, ename from employee where record in (select distinct emprecno from exlimit) "
                               "order by eno "),
                QStringLiteral("Code Selection for Employee Data In Expense Limits Table"), QStringLiteral("eno"));
        l.columns = {codeCol("eno"), nameCol("ename")};
        break;
    case 9000220:
        sharedList(l, "qryEmphelp");
        l.columns = {col("ename", "Name", kCodeWidth + kNameWidth)};
        l.returned = QStringLiteral("ename");
        l.sortFirstColumn = true;
        l.title = QStringLiteral("Employee Name Selection");
        break;
    case 9000260: {
        // The batches of the module the caller set on the shared query,
        // leaving out one batch (or, for a module word with a second batch
        // ID, limited to that module and leaving that batch out).
        db::Query* batches = dtaQry ? dtaQry->FindQuery(QStringLiteral("qrySelebatch")) : nullptr;
        const db::Param* module = batches ? batches->findParam(QStringLiteral("cModule")) : nullptr;
        l.sql = QStringLiteral("select * from batch where module=:cModule and left(batchid,2)<>'!!' and not hide");
        l.params.insert(QStringLiteral("cModule"), module ? module->value() : QVariant(QString()));
        if (!slotText(36).isEmpty() && !slotText(98).isEmpty()) {
            l.sql += QStringLiteral(" and module=:cFilterModule and batchid<>:cExclude");
            l.params.insert(QStringLiteral("cFilterModule"), slotText(36));
            l.params.insert(QStringLiteral("cExclude"), slotText(98));
        } else {
            l.sql += QStringLiteral(" and batchid<>:cExclude");
            l.params.insert(QStringLiteral("cExclude"), slotText(95));
        }
        l.sql += QStringLiteral(" order by batchid");
        l.columns = {codeCol("batchid", "Batch ID"), nameCol("description", "Description")};
        l.returned = QStringLiteral("batchid");
        l.title = QStringLiteral("Selection for Batch IDs");
        break;
    }

    // ---- document numbers
    case 9000170:
    case 9000340:
    case 9800115:
    case 9000385: {
        const bool debtors = code == 9800115 || code == 9000385;
        const char* table = code == 9800115 ? "sales" : code == 9000385 ? "consign" : "apinv";
        QString sql = documents(table, debtors, "invno");
        batchCondition(sql, "a.batchrecno");
        if (code == 9000340) addCondition(sql, QStringLiteral("b.arpsbappno<>''"));
        if (code == 9800115 && slotText(36) == QLatin1String("CSNS")) addCondition(sql, QStringLiteral("a.fromcsn"));
        sql += QStringLiteral(" order by a.invno ");
        l.sql = sql;
        l.returned = QStringLiteral("invno");
        l.columns = {codeCol("invno", code == 9000385 ? "CSN No." : "Invoice Number")};
        if (code != 9000340) dateAndParty(l, debtors);
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord,
                              code == 9000385 ? QStringLiteral("Consignment ") : QStringLiteral("Invoice"));
        if (code == 9800115 || code == 9000385) l.title += batchSuffix();
        break;
    }
    case 9000390:
    case 9000395:
    case 9000400:
    case 9000405:
    case 9000415: {
        const bool debtors = code == 9000390 || code == 9000395;
        const char* table = code == 9000390   ? "csnsale"
                            : code == 9000395 ? "csnretn"
                            : code == 9000400 ? "csncrct"
                            : code == 9000405 ? "csncret"
                                              : "csncsal";
        const char* word = code == 9000390 || code == 9000415 ? "Sales" : code == 9000400 ? "Receipt" : "Return";
        l.sql = documents(table, debtors, "tranno") + QStringLiteral(" order by a.tranno ");
        l.returned = QStringLiteral("tranno");
        const char* caption = code == 9000390 ? "CSN Sales No." : code == 9000395 ? "CSN Retn No." : "Invoice Number";
        l.columns = {codeCol("tranno", caption)};
        dateAndParty(l, debtors);
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord, QStringLiteral("Consignment ") + s(word));
        break;
    }
    case 9000205:
        ownList(QStringLiteral("select invno from wcbill where invno<>'' order by invno "),
                numberTitle(QStringLiteral("Warranty Claim "), QStringLiteral("Invoice")), QStringLiteral("invno"));
        l.columns = {codeCol("invno", "Invoice Number")};
        break;
    case 9000355:
    case 9000360: {
        // The party's invoices with what is left of them: the ledger rows
        // summed per invoice (the earliest date), keeping those still owed.
        const bool debtors = code == 9000355;
        l.sql = QStringLiteral("select invno, trandate, debit from (select invref as invno, min(trandate) as trandate, "
                               "sum(debit) as debit from %1 where arprecno=:nArprecno group by invref) "
                               "where debit%2 order by invno")
                    .arg(debtors ? QStringLiteral("arledger") : QStringLiteral("apledger"),
                         debtors ? QStringLiteral(">0.00") : QStringLiteral("<0.00"));
        l.params.insert(QStringLiteral("nArprecno"), slotInt(2));
        l.returned = QStringLiteral("invno");
        l.columns = {codeCol("invno", "Invoice Number"), col("trandate", "Date", kNameWidth - 50, kCentred),
                     col("debit", "Amount", kThirdWidth + 50, Qt::AlignRight | Qt::AlignVCenter)};
        l.amountField = QStringLiteral("debit");
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord, QStringLiteral("Invoice"));
        break;
    }
    case 9000375: {
        const QString mode = slotText(36).toUpper();
        const bool debtors = !mode.isEmpty() && QStringLiteral("_ARCN_ARDN_").contains(mode);
        l.sql = QStringLiteral("select invno, date as trandate from %1 where arprecno=:nArprecno and record in "
                               "(select salerecno from %2 where stkrecno=:nStkrecno) order by invno, trandate")
                    .arg(debtors ? QStringLiteral("sales") : QStringLiteral("apinv"),
                         debtors ? QStringLiteral("salesdet") : QStringLiteral("apinv2"));
        l.params.insert(QStringLiteral("nArprecno"), slotInt(2));
        l.params.insert(QStringLiteral("nStkrecno"), slotInt(91));
        l.returned = QStringLiteral("invno");
        l.columns = {codeCol("invno", "Invoice Number"), col("trandate", "Date", kNameWidth, kCentred)};
        l.title = numberTitle(debtors ? debtorsWord : creditorsWord, QStringLiteral("Invoice")) +
                  QStringLiteral(" With Stock Code ") + slotText(6);
        break;
    }

    // ---- transaction numbers
    case 9000150:
    case 9000265:
    case 9000270:
    case 9000180:
    case 9000280:
    case 9000285: {
        const struct {
            int code;
            const char* table;
            bool debtors;
            bool byParty;
            const char* shortWord;
            const char* longWord;
        } rows[] = {
            {9000150, "arcn", true, false, "C/Note", "Credit Note"},
            {9000265, "ardn", true, false, "D/Note", "Debit Note"},
            {9000270, "apcn", false, false, "C/Note", "Credit Note"},
            {9000180, "apdn", false, false, "D/Note", "Debit Note"},
            {9000280, "quote", true, true, "Quote", "Quotation"},
            {9000285, "porder", false, true, "P/Order", "Purchase Order"},
        };
        for (const auto& r : rows) {
            if (r.code != code) continue;
            QString sql = QStringLiteral("select a.invno as tranno, a.date, b.arpname from %1 a left join %2 b "
                                         "on (a.arprecno=b.record)")
                              .arg(s(r.table), r.debtors ? QStringLiteral("ardata") : QStringLiteral("apdata"));
            if (r.byParty) {
                if (slotInt(20) > 0) {
                    addCondition(sql, QStringLiteral("a.arprecno=:nArprecno"));
                    l.params.insert(QStringLiteral("nArprecno"), slotInt(20));
                }
            } else {
                batchCondition(sql, "a.batchrecno");
            }
            l.sql = sql + QStringLiteral(" order by a.invno ");
            l.returned = QStringLiteral("tranno");
            l.columns = {codeCol("tranno", "")};
            l.columns[0].caption = s(r.shortWord) + QStringLiteral(" No.");
            dateAndParty(l, r.debtors);
            l.title = QStringLiteral("Selection for ") + s(r.longWord) + QStringLiteral(" Numbers");
        }
        break;
    }
    case 9000165: {
        // The payee, or the description when there is none.
        QString sql = QStringLiteral("select tranno, trandate, case when payee<>'' then payee else desc end as payee "
                                     "from gltran");
        batchCondition(sql, "batchrecno");
        if (!slotText(80).isEmpty()) {
            addCondition(sql, QStringLiteral("trantype=:cTrantype"));
            l.params.insert(QStringLiteral("cTrantype"), slotText(80));
        }
        l.sql = sql + QStringLiteral(" order by tranno ");
        l.returned = QStringLiteral("tranno");
        l.columns = {codeCol("tranno", "Tran. No."), col("trandate", "Date", 120, kCentred),
                     col("payee", "Payee/Description", 550)};
        l.title = QStringLiteral("Selection for GL Transaction Numbers") + batchSuffix();
        break;
    }
    case 9000190: {
        QString sql = QStringLiteral("select tranno, date, desc from stokadj");
        batchCondition(sql, "batchrecno");
        l.sql = sql + QStringLiteral(" order by tranno ");
        l.returned = QStringLiteral("tranno");
        l.columns = {codeCol("tranno", "Tran. No."), col("date", "Date", 120, kCentred), col("desc", "Description", 550)};
        l.title = QStringLiteral("Selection for Stock Adjustment Numbers");
        break;
    }
    case 9000175:
    case 9000185:
    case 9000225:
    case 9000325: {
        const char* table = code == 9000175 ? "payment" : code == 9000185 ? "stokrct" : "expay";
        const QString name = code == 9000325 ? plainTableName(slotText(73)) : s(table);
        l.sql = QStringLiteral("select tranno from %1 order by tranno").arg(name);
        l.returned = QStringLiteral("tranno");
        const QString word = code == 9000175   ? QStringLiteral("Transaction")
                             : code == 9000185 ? QStringLiteral("Stock Receipt")
                                               : QStringLiteral("Asset Transaction");
        if (code == 9000225) {
            l.columns = {col("tranno", "Expense Claim Transaction Numbers", kCodeWidth + kNameWidth)};
            l.title = QStringLiteral("Selection for Expense Claim Transaction Numbers");
        } else {
            l.columns = {LookupColumn{QStringLiteral("tranno"), word + QStringLiteral(" No."), kCodeWidth + kNameWidth}};
            l.title = QStringLiteral("Selection for ") + word + QStringLiteral(" Numbers");
        }
        break;
    }

    // ---- other lists
    case 9000290:
        ownList(QStringLiteral("select b.glcode, a.bankname from cwbank a left join glac b on (a.glrecno=b.record) "
                               "order by b.glcode "),
                QStringLiteral("Selection Of Bank Accounts For Cheque Writing"), QStringLiteral("glcode"));
        l.columns = {codeCol("glcode"), nameCol("bankname")};
        break;
    case 9000295:
        ownList(QStringLiteral("select chequeno from cwchq where cwbankrecno=:nCwbankrecno and not used order by chequeno "),
                QStringLiteral("Selection Of Unused Cheque Numbers"), QStringLiteral("chequeno"));
        l.params.insert(QStringLiteral("nCwbankrecno"), slotInt(52));
        l.columns = {col("chequeno", "Cheque Number", kCodeWidth + kNameWidth)};
        break;
    case 9000300:
        sharedList(l, "qrySelemanchq");
        l.sharedParams.insert(QStringLiteral("nCwbankrecno"), slotInt(52));
        l.reopenShared = true;
        l.returned = QStringLiteral("payee");
        l.columns = {col("payee", "Payee", kGridWidth - 200), col("credit", "Amount", 200, Qt::AlignRight | Qt::AlignVCenter)};
        l.title = QStringLiteral("Selection Of Manual Transactions For Cheque Writing");
        break;
    case 9000330:
        ownList(QStringLiteral("select realname from mnpsmain order by realname"), QStringLiteral("Selection Of User Names"),
                QStringLiteral("realname"));
        l.columns = {col("realname", "User Name", kCodeWidth + kNameWidth)};
        break;
    case 9000310:
        ownList(QStringLiteral("select distinct impgid from gltran where impgid<>'' order by impgid "),
                QStringLiteral("Selection Of Import IDs"), QStringLiteral("impgid"));
        l.columns = {col("impgid", "Import ID", kCodeWidth + kNameWidth)};
        break;
    case 9000345:
        ownList(QStringLiteral("select tranno from gltran where record in (select gltranrecno from gltran2 where dep4supply) "
                               "order by tranno "),
                QStringLiteral("Selection Of GL Transaction Number With Deposits For Supply"), QStringLiteral("tranno"));
        l.columns = {col("tranno", "GL Transaction Number", kCodeWidth + kNameWidth)};
        break;
    case 9000350:
        ownList(QStringLiteral("select invno from sales where do4supp order by invno "),
                QStringLiteral("Selection Of Delivery Order Numbers Issued For Future Supplies"), QStringLiteral("invno"));
        l.columns = {col("invno", "Delivery Order Number", kCodeWidth + kNameWidth)};
        break;
    case 9000365:
    case 9000370:
    case 9000420: {
        const QString table = code == 9000365 ? QStringLiteral("country")
                              : code == 9000370 ? QStringLiteral("currency")
                                                : QStringLiteral("indcode");
        const QString word = code == 9000365 ? QStringLiteral("Country")
                             : code == 9000370 ? QStringLiteral("Currency")
                                               : QStringLiteral("Industry");
        ownList(QStringLiteral("select code, name from %1 order by code ").arg(table),
                QStringLiteral("Selection Of ") + word + QStringLiteral(" Codes"), QStringLiteral("code"));
        l.columns = {codeCol(), nameCol()};
        break;
    }
    case 9000380:
    case 9000410: {
        const bool debtors = code == 9000380;
        l.sql = QStringLiteral("select a.maindesc, b.%1 as csnno, a.qty-a.qtysold-a.qtyretn as qtybal from %2 a "
                               "left join %3 b on (a.salerecno=b.record) where b.arprecno=:nArprecno and "
                               "a.stkrecno=:nStkrecno and a.qty-a.qtysold-a.qtyretn>0 order by csnno, a.maindesc ")
                    .arg(debtors ? QStringLiteral("invno") : QStringLiteral("tranno"),
                         debtors ? QStringLiteral("consign2") : QStringLiteral("csncrct2"),
                         debtors ? QStringLiteral("consign") : QStringLiteral("csncrct"));
        l.params.insert(QStringLiteral("nArprecno"), slotInt(20));
        l.params.insert(QStringLiteral("nStkrecno"), slotInt(91));
        l.returned = QStringLiteral("csnno");
        l.columns = {codeCol("csnno", "CSN No."), nameCol("maindesc", "Stock Description"),
                     col("qtybal", "Bal. Qty", kThirdWidth, Qt::AlignRight | Qt::AlignVCenter)};
        // The stock item's code by its record.
        db::Query stock(QueryModuleDatabase, QStringLiteral("select code from stokdat where record=:nRecord"));
        stock.paramByName(QStringLiteral("nRecord")).setAsInteger(slotInt(91));
        stock.open();
        const QString stockCode = stock.isEmpty() ? QString() : stock.fieldByName(QStringLiteral("code")).asString();
        l.title = QStringLiteral("Selection Of ") + (debtors ? QStringLiteral("Debtor") : QStringLiteral("Creditor")) +
                  QStringLiteral(" Consignment Numbers With Quantities For Stock ") + stockCode;
        break;
    }
    case 9000275:
        sharedList(l, "qryBdinvno");
        l.sharedParams.insert(QStringLiteral("nArprecno"), slotInt(20));
        l.returned = QStringLiteral("invref");
        l.columns = {col("invref", "Invoice No.", 100), col("trandate", "Inv. Date", 100, kCentred),
                     col("debit", "Outstanding", kGridWidth - 200, Qt::AlignRight | Qt::AlignVCenter)};
        l.title = QStringLiteral("Selection for Invoice Numbers");
        break;
    default:
        stockList();
        break;
    }
    return l;
}

// ---------------------------------------------------------------- dialog

TfrmHelpform::TfrmHelpform(int Tag, QWidget* Parent) : QDialog(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmHelpform"));
    setWindowTitle(QStringLiteral("Help Display For Stock Codes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 7, 8);
    layout->setSpacing(8);
    grdGrid = new ui::Grid(this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    grdGrid->setIncrementalSearch(true);
    layout->addWidget(grdGrid, 1);
    auto* buttons = new QHBoxLayout;
    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setFocusPolicy(Qt::ClickFocus);
    cmdOK = new QPushButton(QStringLiteral("&Select"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setFocusPolicy(Qt::ClickFocus);
    // Enter belongs to the grid: no button is the default one.
    for (QPushButton* b : {cmdAdd, cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    buttons->addWidget(cmdAdd);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    resize(616, 465);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(grdGrid, &ui::Grid::rowActivated, this, [this] { cmdOKClick(); });
    grdGrid->view()->installEventFilter(this);

    try {
        FormShow();
    } catch (...) {
        // The grid goes before the list it reads.
        delete grdGrid;
        grdGrid = nullptr;
        throw;
    }
}

TfrmHelpform::~TfrmHelpform()
{
    if (!closed_) FormClose();
    // The grid's model goes before the query it reads.
    delete grdGrid;
    grdGrid = nullptr;
}

void TfrmHelpform::FormShow()
{
    struct Busy {
        Busy() { ui::windowKit().setBusyCursor(true); }
        ~Busy() { ui::windowKit().setBusyCursor(false); }
    } busy;
    list_ = DescribeLookup(tag_);
    setWindowTitle(list_.title);

    if (!list_.sql.isEmpty()) {
        own_ = std::make_unique<db::Query>(QueryModuleDatabase, list_.sql);
        for (auto it = list_.params.cbegin(); it != list_.params.cend(); ++it) {
            own_->paramByName(it.key()).setValue(it.value());
        }
        query_ = own_.get();
        openBefore_ = false;
    } else {
        if (!dtaQry) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
        query_ = dtaQry->FindQuery(list_.sharedQuery);
        if (!query_) throw db::Error(db::ErrEngine, QStringLiteral("Unknown query %1").arg(list_.sharedQuery));
        openBefore_ = query_->active();
        if (list_.reopenShared) query_->close();
        if (!query_->active()) {
            for (auto it = list_.sharedParams.cbegin(); it != list_.sharedParams.cend(); ++it) {
                query_->paramByName(it.key()).setValue(it.value());
            }
        }
    }
    if (!query_->active()) query_->open();
    if (!list_.amountField.isEmpty()) {
        if (db::Field* f = query_->findField(list_.amountField)) f->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    }

    // Columns whose field the rows lack (the drill-down account list has no
    // unit of measure) are left out.
    QStringList fields;
    QStringList headers;
    QList<LookupColumn> shown;
    for (const LookupColumn& c : list_.columns) {
        if (!query_->findField(c.field)) continue;
        fields << c.field;
        headers << c.caption;
        shown << c;
    }
    list_.columns = shown;
    grdGrid->setDataSet(query_, fields, headers);
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].width > 0) grdGrid->setColumnWidth(i, shown[i].width);
        if (shown[i].alignment) grdGrid->setColumnAlignment(i, shown[i].alignment);
    }
    grdGrid->view()->header()->setDefaultAlignment(Qt::AlignCenter);
    if (list_.sortFirstColumn && !shown.isEmpty()) grdGrid->datasetModel()->sort(0, Qt::AscendingOrder);

    cmdAdd->setVisible(list_.addOffered && list_.addCode > 0 && ui::windowRegistry().has(list_.addForm) &&
                       HasModuleAccessRefreshed(list_.addCode));

    if (!HelpSelection.isEmpty()) HelpLastCode = HelpSelection;
    query_->first();
    if (!HelpLastCode.isEmpty()) locateValue(HelpLastCode);
    grdGrid->view()->setFocus();
}

void TfrmHelpform::locateValue(const QString& Value)
{
    // Exact and case-sensitive; no match leaves the row where it is.
    if (!query_->findField(list_.returned) || query_->isEmpty()) return;
    query_->locate(list_.returned, Value);
}

QString TfrmHelpform::currentValue() const
{
    if (!query_ || !query_->active() || query_->isEmpty()) return {};
    const db::Field* f = query_->findField(list_.returned);
    return f ? f->asString() : QString();
}

void TfrmHelpform::cmdOKClick()
{
    QString value = currentValue();
    // Tax codes show as the code and its type in brackets.
    if (tag_ == 9000255 && value.contains(QLatin1Char('('))) value = value.left(value.indexOf(QLatin1Char('(')));
    // The code itself goes back, without the blanks of its column: a box
    // given "DS " would hold a code no check finds.
    HelpSelection = value.trimmed();
    if (!query_->isEmpty()) {
        if (tag_ == 9000300) Settings[63] = query_->fieldByName(QStringLiteral("credit")).value();
        if (tag_ == 9000375) Settings[16] = query_->fieldByName(QStringLiteral("trandate")).asDate();
    }
    Settings[1] = 1;
    accept();
}

void TfrmHelpform::cmdCancelClick()
{
    Settings[1] = 2;
    QDialog::reject();
}

void TfrmHelpform::cmdAddClick()
{
    if (list_.addCode <= 0 || !CheckModuleAccess(list_.addCode)) return;
    // The shared code form edits the table its caller names: the module of
    // the add code (1000205 adds a business type, 1000305 a payment type),
    // else a business type added here would be written as a location.
    const bool codeForm = list_.addForm == QLatin1String("TfrmAreadet");
    if (codeForm) CodeTableModule = list_.addCode - list_.addCode % 100;
    try {
        ui::OpenWindow(list_.addForm, list_.addCode);
    } catch (...) {
        if (codeForm) CodeTableModule = 0;
        throw;
    }
    if (codeForm) CodeTableModule = 0;
    // The list read again, on the row just added when the form left it.
    if (query_->active()) {
        query_->close();
        query_->open();
    }
    if (!HelpSelection.isEmpty()) locateValue(HelpSelection);
    grdGrid->view()->setFocus();
}

void TfrmHelpform::sortByColumn(int Column)
{
    if (Column < 0 || Column >= list_.columns.size()) return;
    grdGrid->datasetModel()->sort(Column, Qt::AscendingOrder);
}

bool TfrmHelpform::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == grdGrid->view() && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Space && grdGrid->searchText().isEmpty()) {
            sortByColumn(grdGrid->view()->currentIndex().column());
            return true;
        }
        if (key->key() == Qt::Key_Escape && grdGrid->searchText().isEmpty()) {
            cmdCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmHelpform::keyPressEvent(QKeyEvent* Event)
{
    // Esc is the Close button.
    if (Event->key() == Qt::Key_Escape) {
        cmdCancelClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmHelpform::done(int Result)
{
    if (!closed_) FormClose();
    QDialog::done(Result);
}

void TfrmHelpform::FormClose()
{
    closed_ = true;
    if (!query_) return;
    HelpLastCode = currentValue();
    // A shared list goes back as it was found: closed when it was closed.
    if (!own_ && !openBefore_) query_->close();
}

void RegisterHelpform(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmHelpform"), [](const ui::WindowRequest& r) {
        TfrmHelpform form(r.tag.value_or(0));
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
}
