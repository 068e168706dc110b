/*
 * Keeps the program's named SQL queries and their field set-up. QueryModule stores the statement
 * definitions by name. As each db::Query member is added, it binds the query to
 * QueryModuleDatabase, gives it its SQL text and parameters, and records it; checkComplete then
 * insists that every definition got a query. ApplyColumnFormats sets display and edit pictures by
 * field type, and both modules call it whenever an open cursor resets. TdtaQry adds lookup and
 * calculated fields and the scroll, edit and post handlers that keep follow-up queries in step,
 * and CreateQueryModules makes it together with dtaQry3.
 */
#include "core/dtaqry.h"

#include "core/globals.h"
#include "platform/ui/prompter.h"

#include <QDate>

#include <stdexcept>

// ================================================================ QueryModule

QueryModule::QueryModule(const QVector<QueryDef>& defs)
{
    // A name defined twice throws at construction rather than letting the second statement replace
    // the first.
    for (const QueryDef& d : defs) {
        if (defs_.contains(d.name)) throw std::logic_error("Two statements for " + d.name.toStdString());
        defs_.insert(d.name, d);
    }
}

db::Query* QueryModule::FindQuery(const QString& name) const
{
    for (const Entry& e : entries_) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return e.query;
    }
    return nullptr;
}

// Unless withoutStatement is set, the query must have exactly one definition under its name; with
// it set, it must have none. A name already added, compared without case, also throws. The
// data-source name drops the first three characters and lowercases the rest, so qryArdatahelp
// gives "dtsQryardatahelp".
db::Query& QueryModule::add(db::Query& query, const QString& name, bool withoutStatement)
{
    if (FindQuery(name)) throw std::logic_error("Two queries named " + name.toStdString());
    Entry e;
    e.name = name;
    e.dataSource = QStringLiteral("dtsQry") + name.mid(3).toLower();
    e.query = &query;
    query.setDatabaseName(QueryModuleDatabase);
    const auto it = defs_.constFind(name);
    if (withoutStatement) {
        if (it != defs_.cend()) throw std::logic_error(name.toStdString() + " has a statement");
    } else {
        if (it == defs_.cend()) throw std::logic_error("No statement for " + name.toStdString());
        // The statement's lines are joined with newlines into one SQL text.
        query.setSqlText(it->sql.join(QLatin1Char('\n')));
        e.params = it->params;
    }
    query.addListener([&query](db::DataChange change, int) {
        if (change == db::DataChange::Reset && query.active()) ApplyColumnFormats(query);
    });
    entries_ << e;
    return query;
}

// Meant to run after the last add: any definition left without a query throws, so the definition
// lists and the query members cannot drift apart unnoticed.
void QueryModule::checkComplete() const
{
    for (const QueryDef& d : defs_) {
        if (!FindQuery(d.name)) throw std::logic_error("No query for the statement " + d.name.toStdString());
    }
}

void ApplyColumnFormats(db::DataSet& DataSet)
{
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        db::Field& f = DataSet.field(i);
        // Only data fields get pictures here; lookup and calculated fields are skipped.
        if (f.kind() != db::FieldKind::Data) continue;
        QString display, edit;
        switch (f.dataType()) {
        case db::FieldType::BCD:
            // BCD fields of size 2 get two-place pictures and size 4 get four-place ones; other
            // BCD sizes get empty pictures, which leave the field unchanged.
            if (f.size() == 2) {
                display = QStringLiteral("#,0.00;-#,0.00");
                edit = QStringLiteral("#0.00;-#0.00");
            } else if (f.size() == 4) {
                display = QStringLiteral("#,0.0000;-#,0.0000");
                edit = QStringLiteral("#0.0000;-#0.0000");
            }
            break;
        case db::FieldType::Date:
            // Dates get a display picture only; date-times use one picture for both display and
            // edit.
            display = QStringLiteral("dd/mm/yyyy");
            break;
        case db::FieldType::DateTime:
            display = edit = QStringLiteral("dd/mm/yyyy hh:mm");
            break;
        default:
            break;
        }
        // A picture set beforehand (a zero shown blank, say) stays; the
        // edit picture still follows the type.
        if (f.displayFormat().isEmpty()) f.setDisplayFormat(display);
        if (f.editFormat().isEmpty()) f.setEditFormat(edit);
    }
}

// ================================================================ TdtaQry

TdtaQry* dtaQry = nullptr;

namespace {

QVector<QueryDef> allDefs()
{
    // A name present in two of the lists makes the QueryModule constructor throw.
    return LookupQueryDefs() + WorkQueryDefs() + ReportQueryDefs();
}

// Amounts of the ledger grids: a zero shows as blank.
const QString kBlankZero = QStringLiteral("#,0.00;-#,0.00; ");

bool followUpOn()
{
    // Every AfterScroll handler below checks this first and does nothing while it is off.
    return Settings[slot::ReportFollowUp].toBool();
}

bool editing(const db::DataSet& ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

}  // namespace

// The base constructor has loaded every definition before the first add. The lookup tables are
// bound first, so the lookup fields defined later have a table to read.
TdtaQry::TdtaQry() : QueryModule(allDefs())
{
    glacLookup_.setDatabaseName(QueryModuleDatabase);
    glacLookup_.setTableName(QStringLiteral("glac"));
    stokdatLookup_.setDatabaseName(QueryModuleDatabase);
    stokdatLookup_.setTableName(QStringLiteral("stokdat"));
    leaveLookup_.setDatabaseName(QueryModuleDatabase);
    leaveLookup_.setTableName(QStringLiteral("leave"));

// Each query here must have a definition of its own name.
#define QRY(q) add(q, QStringLiteral(#q))
    QRY(qryArdatahelp);
    QRY(qryStockhelp);
    QRY(qrySphelp);
    QRY(qryStartdate);
    QRY(qryInvno);
    QRY(qryAreahlp);
    QRY(qryArptypehelp);
    QRY(qryCctypehelp);
    QRY(qryPaytypehelp);
    QRY(qryRctno);
    QRY(qryGlac);
    QRY(qryApdatahelp);
    QRY(qryAsset);
    QRY(qryWno);
    QRY(qryEmphelp);
    QRY(qryExcgl);
    QRY(qryIdcode);
    QRY(qryGlgrphlp);
    QRY(qryAssetcat);
    QRY(qryTaxanly);
    QRY(qryTaxcode);
    QRY(qrySelebatch);
    QRY(qryBdinvno);
    QRY(qrySelemanchq);
    QRY(qryCgasum);
    QRY(qryDrillglac);
    QRY(qryModule);
    QRY(qryUsername);
    QRY(qryAllowedusers);
    QRY(qryUserlist);
    QRY(qrySrchbcode);
    QRY(qryTransrch);
    // qryTemp is added without a statement, and add throws if a definition of that name exists.
    add(qryTemp, QStringLiteral("qryTemp"), true);
    QRY(qryPrice);
    QRY(qrySalesdet);
    QRY(qryRctdet);
    QRY(qrySeleinv);
    QRY(qryArob);
    QRY(qryApob);
    QRY(qryArinvdet);
    QRY(qryApinvdet);
    QRY(qryStokrctdet);
    QRY(qryStokadjdet);
    QRY(qryGlob);
    QRY(qryGltran);
    QRY(qryChildren);
    QRY(qryLeaveemp);
    QRY(qryWperiod);
    QRY(qryExclaim2);
    QRY(qryExverify);
    QRY(qryExpay);
    QRY(qryPaymapdet);
    QRY(qryArpgldr);
    QRY(qryArpglcr);
    QRY(qryGltbrow);
    QRY(qryGltranb);
    QRY(qryArcninv);
    QRY(qryArpgl);
    QRY(qryBankrec);
    QRY(qryPbankrec);
    QRY(qryCwbank);
    QRY(qryCwchq);
    QRY(qryChqlst);
    QRY(qryBspl);
    QRY(qryBudget);
    QRY(qryFormat);
    QRY(qryFinstmt);
    QRY(qryCgacalc);
    QRY(qryAsstran);
    QRY(qryDrilldown);
    QRY(qryDdar);
    QRY(qryDdap);
    QRY(qryDdst);
    QRY(qryPricechk);
    QRY(qryRemind);
    QRY(qryGaf);
    QRY(qrySales);
    QRY(qrySumsales);
    QRY(qrySanaly);
    QRY(qryDetsales);
    QRY(qrySabydrstk);
    QRY(qrySumrct);
    QRY(qrySumarcn);
    QRY(qrySumarinv);
    QRY(qryItem2inv);
    QRY(qrySbi);
    QRY(qryCustlist);
    QRY(qryDlgr);
    QRY(qryDstmt);
    QRY(qryDageing);
    QRY(qryDracsum);
    QRY(qryOutdrinv);
    QRY(qryLbl);
    QRY(qryFastpay);
    QRY(qryRmd);
    QRY(qryGstvstat);
    QRY(qryStocklst);
    QRY(qryPrtbl);
    QRY(qryStkrctlst);
    QRY(qryStkadjlst);
    QRY(qrystkmv);
    QRY(qryStexpiry);
    QRY(qryStkv);
    QRY(qryBarcode);
    QRY(qryRctsupp);
    QRY(qryCsnstat);
    QRY(qryCsncsr);
    QRY(qryGltranlst);
    QRY(qryTb);
    QRY(qryChartac);
    QRY(qryGlgr);
    QRY(qryGlacsum);
    QRY(qrySumglb);
    QRY(qryGrprep);
    QRY(qryTrend);
    QRY(qryPvr);
    QRY(qryPvr2);
    QRY(qryGltrantax);
    QRY(qryValerror);
    QRY(qryImpgi);
    QRY(qryAtrail);
    QRY(qrySumacq);
    QRY(qryWorkcdn);
    QRY(qryWorkbd);
    QRY(qryWork);
    QRY(qrySuppexp);
    QRY(qrySuppexp2);
    QRY(qryAnadj);
    QRY(qryGst03);
    QRY(qryGstsum);
    QRY(qryPurlist);
    QRY(qryGst03ret);
    QRY(qryAssetlst);
    QRY(qryCostdepn);
    QRY(qryGainloss);
    QRY(qryAsscat);
    QRY(qryWarexp);
    QRY(qryAsslbl);
    QRY(qryAssdepn);
    QRY(qry12ass);
    QRY(qryCga);
    QRY(qryWlist);
    QRY(qryWclist);
    QRY(qryWcinvlst);
    QRY(qryExlimit);
    QRY(qryExclaimlst);
    QRY(qryExpaylst);
    QRY(qryExanly);
    QRY(qryEmp);
    QRY(qryCwpaylst);
    QRY(qryChqpay);
    QRY(qryAllochq);
#undef QRY
    // Runs after the last add and before fields are defined; it throws if any definition has no
    // query.
    checkComplete();

    // These pictures are fixed before the queries open, and ApplyColumnFormats keeps a display
    // picture already set, so zeros in these columns stay blank.
    for (db::Query* q : {&qryGlob, &qryGltran, &qryBankrec, &qryDrilldown}) {
        q->defineField(QStringLiteral("debit")).setDisplayFormat(kBlankZero);
        q->defineField(QStringLiteral("credit")).setDisplayFormat(kBlankZero);
    }
    for (const char* name : {"taxdebit", "taxcredit", "tdebit", "tcredit"}) {
        qryGltran.defineField(QLatin1String(name)).setDisplayFormat(kBlankZero);
    }

    for (db::Query* q : {&qryArinvdet, &qryApinvdet, &qryExclaim2}) {
        q->addLookupField(QStringLiteral("Glname"), db::FieldType::String, 50, QStringLiteral("glrecno"), &glacLookup_,
                          QStringLiteral("record"), QStringLiteral("glname"));
        // Opening any of these queries first opens glacLookup_, so the Glname lookup has rows
        // whichever query opens first.
        q->BeforeOpen = [this](db::DataSet&) { glacLookup_.open(); };
    }
    qryWperiod.addLookupField(QStringLiteral("Stkname"), db::FieldType::String, 50, QStringLiteral("stkrecno"),
                              &stokdatLookup_, QStringLiteral("record"), QStringLiteral("name"));
    qryWperiod.BeforeOpen = [this](db::DataSet&) { stokdatLookup_.open(); };
    qryLeaveemp.addLookupField(QStringLiteral("Name"), db::FieldType::String, 50, QStringLiteral("leaverecno"),
                               &leaveLookup_, QStringLiteral("record"), QStringLiteral("name"));
    qryLeaveemp.BeforeOpen = [this](db::DataSet&) { leaveLookup_.open(); };

    qryRemind.addCalculatedField(QStringLiteral("Daysleft"), db::FieldType::Integer);
    qryRemind.OnCalcFields = [this](db::DataSet& ds) { qryRemindCalcFields(ds); };

    qryDstmt.AfterScroll = [this](db::DataSet& ds) { qryDstmtAfterScroll(ds); };
    // qryDageing shares the qryDstmt handler, which reads arprecno from the dataset passed in.
    qryDageing.AfterScroll = [this](db::DataSet& ds) { qryDstmtAfterScroll(ds); };
    qryGltranlst.AfterScroll = [this](db::DataSet& ds) { qryGltranlstAfterScroll(ds); };
    qryCustlist.AfterScroll = [this](db::DataSet& ds) { qryCustlistAfterScroll(ds); };
    qryDetsales.AfterScroll = [this](db::DataSet& ds) { qryDetsalesAfterScroll(ds); };

    // BeforeEdit saves the line's ordrec and BeforePost puts it back when the value about to be
    // posted is zero or negative.
    qrySalesdet.BeforeEdit = [this](db::DataSet& ds) { qrySalesdetBeforeEdit(ds); };
    qrySalesdet.BeforePost = [this](db::DataSet& ds) { qrySalesdetBeforePost(ds); };
    qryGltran.BeforePost = [this](db::DataSet& ds) { qryGltranBeforePost(ds); };
}

// Bound to qryDstmt and qryDageing: the brought-forward ageing follows the
// debtor of the row scrolled to. The row is read from the query that scrolled,
// so the ageing report works while qryDstmt is closed.
void TdtaQry::qryDstmtAfterScroll(db::DataSet& DataSet)
{
    // Does nothing unless follow-up is on, the second module exists and qryStmtage is already
    // open; locate then moves it to the same arprecno.
    if (!followUpOn() || !dtaQry3 || !dtaQry3->qryStmtage.active()) return;
    dtaQry3->qryStmtage.locate(QStringLiteral("arprecno"), DataSet.fieldByName(QStringLiteral("arprecno")).value());
}

void TdtaQry::qryGltranlstAfterScroll(db::DataSet&)
{
    if (!followUpOn()) return;
    // The query is closed before the parameter changes, so the open runs the statement again for
    // the current qryGltranlst row.
    qryArpgl.close();
    qryArpgl.paramByName(QStringLiteral("nGltranrecno"))
        .setAsInteger(qryGltranlst.fieldByName(QStringLiteral("record")).asLargeInt());
    qryArpgl.open();
}

void TdtaQry::qryCustlistAfterScroll(db::DataSet&)
{
    if (!followUpOn() || !dtaQry3) return;
    db::Query& ship = dtaQry3->qryArship;
    const qint64 record = qryCustlist.fieldByName(QStringLiteral("record")).asLargeInt();
    ship.close();
    // Both parameters take the same debtor record.
    ship.paramByName(QStringLiteral("nArprecno1")).setAsInteger(record);
    ship.paramByName(QStringLiteral("nArprecno2")).setAsInteger(record);
    ship.open();
}

void TdtaQry::qryDetsalesAfterScroll(db::DataSet&)
{
    if (!followUpOn()) return;
    qryArcninv.close();
    qryArcninv.paramByName(QStringLiteral("nSalerecno"))
        .setAsInteger(qryDetsales.fieldByName(QStringLiteral("record")).asLargeInt());
    qryArcninv.open();
}

void TdtaQry::qryRemindCalcFields(db::DataSet& DataSet)
{
    db::Field& daysLeft = DataSet.fieldByName(QStringLiteral("Daysleft"));
    const QDate expdate = DataSet.fieldByName(QStringLiteral("expdate")).asDate();
    // A reminder without a date has no days left to count.
    if (!expdate.isValid()) {
        daysLeft.clear();
        return;
    }
    daysLeft.setAsInteger(QDate::currentDate().daysTo(expdate));
}

void TdtaQry::qrySalesdetBeforeEdit(db::DataSet& DataSet)
{
    // Kept in the shared Settings slot, so only the last line edited has its number held.
    Settings[slot::SalesLineNo] = DataSet.fieldByName(QStringLiteral("ordrec")).asInteger();
}

void TdtaQry::qrySalesdetBeforePost(db::DataSet& DataSet)
{
    db::Field& ordrec = DataSet.fieldByName(QStringLiteral("ordrec"));
    // For example, an ordrec of 0 at post time, after an edit that saved 5, posts as 5.
    if (ordrec.asInteger() <= 0) ordrec.setAsInteger(Settings[slot::SalesLineNo].toInt());
}

void TdtaQry::qryGltranBeforePost(db::DataSet& DataSet)
{
    // The post goes ahead unless pvcprint is set and credit is not above zero; for example, credit
    // 0 with pvcprint set is refused.
    if (!DataSet.fieldByName(QStringLiteral("pvcprint")).asBoolean() ||
        DataSet.fieldByName(QStringLiteral("credit")).asFloat() > 0.0) {
        return;
    }
    ui::showWarning(QStringLiteral("The Print option cannot be used for a debit amount"));
    // The pending change is cancelled before db::Abort is thrown, so the abandoned post leaves no
    // edit open.
    if (editing(qryGltran)) qryGltran.cancel();
    throw db::Abort();
}

// ================================================================ creation

void CreateQueryModules()
{
    // Each module is made only when missing, dtaQry before dtaQry3.
    if (!dtaQry) dtaQry = new TdtaQry;
    if (!dtaQry3) dtaQry3 = new TdtaQry3;
}

void FreeQueryModules()
{
    // Freed in the reverse order of creation.
    delete dtaQry3;
    dtaQry3 = nullptr;
    delete dtaQry;
    dtaQry = nullptr;
}
