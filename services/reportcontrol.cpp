/*
 * Moves report headings between the ReportHeadings struct, the ReportParams slots, the in-memory
 * report-control query row and the repctrl table, and keeps each user's report dates in repdate
 * and export file names in defefile. reportControlValues is the single column list that
 * PublishReportHeadings (through showInQuery), ReportControlRow and WriteReportControl build from.
 * It puts reportname first, and the lookups through values.first() rely on that order. The repctrl
 * and repdate writes ask the table for an existing row inside a transaction, then insert or
 * update. DefefileScope switches defefile to its userrecno index for one call and restores the
 * earlier index afterwards.
 */
#include "services/reportcontrol.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "database/companytabledefs.h"
#include "services/reportdialogs.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/values.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

// Width of the key fields of `repdate` and `defefile`.
constexpr int kKeyWidth = 10;

// The `repctrl` columns and their values for Headings, in the order of the
// report variables.
QVector<QPair<QString, QVariant>> reportControlValues(const ReportHeadings& h)
{
    const auto& rp = ReportParams;
    // An invalid date becomes a null variant, so the column gets null rather than an invalid date.
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    QVector<QPair<QString, QVariant>> out;
    out.append({QStringLiteral("reportname"), h.reportname});
    out.append({QStringLiteral("coname"), AsciiUpper(ReportCompanyName())});
    out.append({QStringLiteral("prgdate"), date(h.prgdate)});
    out.append({QStringLiteral("repdate"), date(h.repdate)});
    out.append({QStringLiteral("str1"), h.str1});
    out.append({QStringLiteral("str2"), h.str2});
    out.append({QStringLiteral("int1"), h.int1});
    out.append({QStringLiteral("bool1"), h.bool1});
    out.append({QStringLiteral("bool2"), h.bool2});
    // Yields columns sstr0 to sstr24 from the 25-element array, matching ReportParams items 9 to
    // 33 in CurrentReportHeadings.
    for (size_t i = 0; i < h.sstr.size(); ++i) out.append({QStringLiteral("sstr%1").arg(i), h.sstr[i]});
    out.append({QStringLiteral("float1"), h.float1});
    out.append({QStringLiteral("float2"), h.float2});
    // The company number and program module come from ReportParams items 36 and 37, not from h.
    out.append({QStringLiteral("conumber"), AsciiUpper(rp[36].toString())});
    out.append({QStringLiteral("prgmodule"), rp[37].toString()});
    // The user who printed, for page footers: a field of its own, as runs
    // fill the numbered texts with their column labels.
    out.append({QStringLiteral("username"), CurrentUserName});
    return out;
}

// The in-memory row of the report-control query, for the pipelines bound
// to it.
void showInQuery(const QVector<QPair<QString, QVariant>>& values)
{
    // Without the query module, or while the query is closed, nothing is shown.
    if (!dtaQry3 || !dtaQry3->qryRepctrl.active()) return;
    db::Query& q = dtaQry3->qryRepctrl;
    // A pending edit or insert is dropped so that locate and edit start from browse state.
    if (q.state() != db::DataSetState::Browse) q.cancel();
    // values.first() is reportname; a matching row is edited, otherwise a new row is appended.
    if (q.locate(QStringLiteral("reportname"), values.first().second)) {
        q.edit();
    } else {
        q.append();
    }
    for (const auto& [name, value] : values) {
        // Columns the query lacks are skipped without error.
        if (db::Field* f = q.findField(name)) f->setValue(value);
    }
    q.post();
}

}  // namespace

ReportHeadings CurrentReportHeadings()
{
    const auto& rp = ReportParams;
    ReportHeadings h;
    // Item 1, the company name, is not part of the headings; items 9 to 33 hold sstr0 to sstr24.
    h.reportname = rp[0].toString();
    h.prgdate = rp[2].toDate();
    h.repdate = rp[3].toDate();
    h.str1 = rp[4].toString();
    h.str2 = rp[5].toString();
    h.int1 = rp[6].toInt();
    h.bool1 = rp[7].toBool();
    h.bool2 = rp[8].toBool();
    for (size_t i = 0; i < h.sstr.size(); ++i) h.sstr[i] = rp[9 + i].toString();
    h.float1 = rp[34].toDouble();
    h.float2 = rp[35].toDouble();
    return h;
}

void PublishReportHeadings(const ReportHeadings& h)
{
    auto& rp = ReportParams;
    // Items 1, 36 and 37 are left as they are.
    rp[0] = h.reportname;
    rp[2] = h.prgdate;
    rp[3] = h.repdate;
    rp[4] = h.str1;
    rp[5] = h.str2;
    rp[6] = h.int1;
    rp[7] = h.bool1;
    rp[8] = h.bool2;
    for (size_t i = 0; i < h.sstr.size(); ++i) rp[9 + i] = h.sstr[i];
    rp[34] = h.float1;
    rp[35] = h.float2;
    // The query row is built from h directly, plus the company name, number, module and user that
    // reportControlValues adds.
    showInQuery(reportControlValues(h));
}

void SaveReportHeadings(const ReportHeadings& Headings)
{
    // The variables must be set first, because WriteReportControl reads them back through
    // CurrentReportHeadings.
    PublishReportHeadings(Headings);
    WriteReportControl();
}

QVariantMap ReportControlRow(const ReportHeadings& Headings)
{
    // Typed by the table's own columns, as the report-control query would
    // show them: a text cut to its column's width, a date, a Boolean.
    const db::TableDef* table = FindCompanyTableDef(QStringLiteral("repctrl"));
    QVariantMap row;
    for (const auto& [name, value] : reportControlValues(Headings)) {
        const db::FieldDef* def = nullptr;
        if (table)
            for (const db::FieldDef& f : table->fields)
                if (f.name == name) def = &f;
        // Without the table definition or a matching column, the raw value goes in unchanged.
        row.insert(name, def ? db::editValue(*def, value) : value);
    }
    return row;
}

void ClearReportVariables()
{
    auto& rp = ReportParams;
    rp[0] = QString();
    rp[2] = ProgramDate;
    rp[3] = ProgramDate;
    rp[4] = QString();
    rp[5] = QString();
    rp[6] = 0;
    rp[7] = false;
    rp[8] = false;
    // Items 9 to 33 are emptied first, so that sstr10 (item 19) can then take the user's name.
    for (int i = 9; i <= 33; ++i) rp[i] = QString();
    rp[9 + 10] = CurrentUserName;  // sstr10
    rp[34] = 0.0;
    rp[35] = 0.0;
    rp[37] = Settings[slot::ModuleList].toString();
}

void WriteReportControl()
{
    // Writes what ReportParams holds now, not any headings a caller has in hand.
    const auto values = reportControlValues(CurrentReportHeadings());
    QVariantMap params;
    QStringList columns;
    QStringList names;
    QStringList assignments;
    for (const auto& [name, value] : values) {
        // For example, column str1 becomes parameter :pstr1, giving "str1=:pstr1" in the update.
        const QString param = QStringLiteral("p") + name;
        params.insert(param, value);
        columns << name;
        names << QLatin1Char(':') + param;
        assignments << name + QLatin1Char('=') + QLatin1Char(':') + param;
    }

    // Whether the row exists is asked of the table, not of the query's
    // snapshot, which another workstation may have overtaken: one row per
    // report name.
    db::Transaction tx(cdata::database());
    // The existence check runs inside the same transaction as the insert or update.
    const QVariant existing = cdata::scalar(QStringLiteral("select record from repctrl where reportname=:cName"),
                                            {{QStringLiteral("cName"), values.first().second}});
    if (existing.isNull()) {
        cdata::execute(QStringLiteral("insert into repctrl (") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       params);
    } else {
        // cName is bound only for the update; the insert statement does not use it.
        params.insert(QStringLiteral("cName"), values.first().second);
        cdata::execute(QStringLiteral("update repctrl set ") + assignments.join(QStringLiteral(", ")) +
                           QStringLiteral(" where reportname=:cName"),
                       params);
    }
    tx.commit();
    // Runs only after the commit, so an engine error thrown earlier leaves the query row
    // unchanged.
    showInQuery(values);
}

void SaveReportDates(const QString& User, const QString& Module, const QDate& DateFrom, const QDate& DateTo)
{
    // Both save and load cut User and Module to 10 characters, so they find the same row;
    // "RECEIVABLES" becomes "RECEIVABLE".
    const QVariantMap key{{QStringLiteral("cUser"), User.left(kKeyWidth)},
                          {QStringLiteral("cModule"), Module.left(kKeyWidth)}};
    db::Transaction tx(cdata::database());
    const QVariant record =
        cdata::scalar(QStringLiteral("select record from repdate where user=:cUser and module=:cModule"), key);
    if (record.isNull()) {
        QVariantMap p = key;
        p.insert(QStringLiteral("dFrom"), DateFrom);
        p.insert(QStringLiteral("dTo"), DateTo);
        cdata::execute(
            QStringLiteral(
                "insert into repdate (user, module, repdate1, repdate2) values (:cUser, :cModule, :dFrom, :dTo)"),
            p);
    } else {
        // Updates the row found by its record number rather than matching the key again.
        cdata::execute(QStringLiteral("update repdate set repdate1=:dFrom, repdate2=:dTo where record=:nRecord"),
                       {{QStringLiteral("dFrom"), DateFrom},
                        {QStringLiteral("dTo"), DateTo},
                        {QStringLiteral("nRecord"), record}});
    }
    tx.commit();
}

void LoadReportDates(const QString& User, const QString& Module, QDate& DateFrom, QDate& DateTo)
{
    const db::Result q = cdata::select(
        QStringLiteral("select repdate1, repdate2 from repdate where user=:cUser and module=:cModule"),
        {{QStringLiteral("cUser"), User.left(kKeyWidth)}, {QStringLiteral("cModule"), Module.left(kKeyWidth)}});
    // With no saved range, the range runs from FirstDayOfMonth of the program date to the program
    // date.
    if (q.rows.isEmpty()) {
        DateFrom = FirstDayOfMonth(ProgramDate);
        DateTo = ProgramDate;
        return;
    }
    // When several rows match, only the first is read.
    DateFrom = q.value(0, QStringLiteral("repdate1")).toDate();
    DateTo = q.value(0, QStringLiteral("repdate2")).toDate();
}

namespace {

// The export-name cursor opened on its (userrecno, module) index, its
// order and open state put back afterwards.
class DefefileScope {
public:
    // close_ is built in the initializer list, before the body may open the table.
    DefefileScope() : table_(table()), close_(table_)
    {
        if (!table_.active()) table_.open();
        oldIndex_ = table_.indexName();
        oldFields_ = table_.indexFieldNames();
        table_.setIndexName(QStringLiteral("userrecno"));
    }
    ~DefefileScope()
    {
        // Every exception is swallowed: a throw from a destructor, especially during unwinding
        // from a failed save, would end the program.
        try {
            if (!table_.active()) return;
            if (table_.state() != db::DataSetState::Browse) table_.cancel();
            // Index field names, when set, take precedence over the index name.
            if (!oldFields_.isEmpty()) {
                table_.setIndexFieldNames(oldFields_);
            } else {
                table_.setIndexName(oldIndex_);
            }
        } catch (...) {
        }
    }
    db::Table& operator*() { return table_; }

private:
    static db::Table& table()
    {
        if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
        return dtaMod->tblDefefile;
    }
    db::Table& table_;
    svc::CloseIfClosed close_;
    QString oldIndex_;
    QString oldFields_;
};

}  // namespace

void SaveExportFileName(const QString& Module, const QString& FileName)
{
    // A record number of zero or less means no user is logged in, so nothing is stored.
    if (CurrentUserRecNo <= 0) return;
    const QString module = Module.left(kKeyWidth);
    DefefileScope scope;
    db::Table& t = *scope;
    // The key matches the userrecno index the scope selected: user record number, then module.
    if (t.findKey({CurrentUserRecNo, module})) {
        t.edit();
    } else {
        t.append();
        // The key fields are filled only for a new row; an edited row keeps its own.
        t.fieldByName(QStringLiteral("userrecno")).setAsInteger(CurrentUserRecNo);
        t.fieldByName(QStringLiteral("module")).setAsString(module);
    }
    t.fieldByName(QStringLiteral("expfilename")).setAsString(FileName);
    PostTable(t);
}

void LoadExportFileName(const QString& Module, QString& FileName)
{
    // Cleared first so that every early return leaves an empty name.
    FileName.clear();
    if (CurrentUserRecNo <= 0) return;
    DefefileScope scope;
    db::Table& t = *scope;
    if (t.findKey({CurrentUserRecNo, Module.left(kKeyWidth)})) {
        FileName = t.fieldByName(QStringLiteral("expfilename")).asString();
    }
}

void MakeExportFileName(const QString& Name, int Kind, QString& FileName)
{
    // The chosen name keeps its case (on Linux "Invoice.pdf" and
    // "INVOICE.PDF" are two files) and only its extension changes; a dot in
    // a folder's name is no extension.
    const qsizetype slash = Name.lastIndexOf(QLatin1Char('/')) + 1;
    // slash is the position after the last "/", or 0 when there is none; "/out/Inv.v2.pdf" gives
    // base "Inv.v2".
    QString base = Name.mid(slash);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) base.truncate(dot);
    // "Inv.v2" has lowercase letters, so ExtensionFor gives ".pdf" and the result is
    // "/out/Inv.v2.pdf"; Kind 2 would give ".xlsx".
    FileName = Name.left(slash) + base + ExtensionFor(base, Kind == 2 ? QStringLiteral(".XLSX") : QStringLiteral(".PDF"));
}

void FindMissingSignatureFile(QString& Msg)
{
    Msg.clear();
    if (!dtaQry3) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
    db::Query& users = dtaQry3->qryMnpsmain;
    svc::CloseIfClosed keeper(users);
    // An open query is refreshed, so changes saved since it opened are seen.
    if (users.active()) {
        users.refresh();
    } else {
        users.open();
    }
    // Read row by row without moving the query's cursor.
    const int nameCol = users.fieldByName(QStringLiteral("name")).index();
    const int fileCol = users.fieldByName(QStringLiteral("sigfile")).index();
    const int rows = users.recordCount();
    // recordAt reads by position, so the loop follows the query's order.
    for (int i = 0; i < rows; ++i) {
        const db::Row row = users.recordAt(i);
        const QString file = row.value(fileCol).toString().trimmed();
        if (file.isEmpty()) continue;
        if (QFileInfo::exists(file)) continue;
        // A name without a suffix is accepted when it exists with ".jpg" added: "sig/user1" passes
        // if "sig/user1.jpg" exists.
        if (QFileInfo(file).suffix().isEmpty() && QFileInfo::exists(file + QStringLiteral(".jpg"))) continue;
        // The message uses the stored value untrimmed.
        Msg = row.value(fileCol).toString() + QStringLiteral(" for user ") + row.value(nameCol).toString();
        return;
    }
}

void SetCompanyName(const QString& Name, QString& Shown)
{
    Shown = Name;
    // A name already holding "&&" is left as typed: "A & B" becomes "A && B", but "A && B & C"
    // stays unchanged.
    if (Name.contains(QLatin1Char('&')) && !Name.contains(QStringLiteral("&&"))) {
        Shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    // Item 1 holds the doubled form, which ReportCompanyName undoes.
    ReportParams[1] = Shown;
}

QString ReportCompanyName()
{
    // The slot holds the caption's form, each "&" doubled so that it marks
    // no access key; a page shows the name as it was typed.
    return ReportParams[1].toString().replace(QStringLiteral("&&"), QStringLiteral("&"));
}
