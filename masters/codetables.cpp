/*
 * Describes each code-table browse window as a CodeTableInfo held in one static list, and handles
 * the reads, checks, saves and deletes of the small code tables (salesmen, stock categories,
 * business types, industry codes, payment types and locations). Each list entry starts from the
 * defaults that plain fills in and is then tailored with another code field, browse select, column
 * set or rights. CodeTableForTag finds an entry by module tag, and DeleteCodeTableRow works from
 * the entry's table and code field. Saves and deletes run inside RunSave, with the user-log row
 * written in the same call.
 */
#include "masters/codetables.h"

#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <exception>

namespace {

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    // Converts a brace list of UTF-8 literals, so an entry can set its columns or headers in one
    // line.
    for (const char* s : items) out << QString::fromUtf8(s);
    return out;
}

CodeTableInfo plain(int tag, const char* table, const char* caption, const char* form, int add, int change,
                    int display, int del, const char* word)
{
    // Fills the defaults most tables share: the code lives in field code, and the browse selects
    // the whole table ordered by it. It shows Code and Name columns and lists only the table
    // itself in queries. The texts are read as Latin-1.
    CodeTableInfo i;
    i.tag = tag;
    i.table = QString::fromLatin1(table);
    i.caption = QString::fromLatin1(caption);
    i.detailForm = QString::fromLatin1(form);
    i.addCode = add;
    i.changeCode = change;
    i.displayCode = display;
    i.deleteCode = del;
    i.word = QString::fromLatin1(word);
    i.codeField = QStringLiteral("code");
    i.querySql = QStringLiteral("select * from ") + i.table + QStringLiteral(" order by code");
    i.columns = L({"code", "name"});
    i.headers = L({"Code", "Name"});
    i.queries = QStringList{i.table};
    return i;
}

// Another row than Record holds the value in the field.
bool duplicate(const QString& table, const QString& field, const QString& value, int record)
{
    const db::Result r = cdata::select(QStringLiteral("select record from ") + table + QStringLiteral(" where ") +
                                           field + QStringLiteral("=:cValue and record>0 "),
                                       {{QStringLiteral("cValue"), value}});
    // When record is 0 or below (adding), any row is a duplicate. Otherwise only another record's
    // row is, so an unchanged value passes on its own row.
    for (const db::Row& row : r.rows)
        if (record <= 0 || row.value(0).toInt() != record) return true;
    return false;
}

}  // namespace

const QVector<CodeTableInfo>& CodeTables()
{
    // The lambda builds the list once on first use and it is never changed afterwards, so pointers
    // from CodeTableForTag stay valid.
    static const QVector<CodeTableInfo> tables = [] {
        QVector<CodeTableInfo> t;
        t << plain(mod::ManageSalesmenData, "sp", "Manage Salesmen", "TfrmSpdet", mod::AddSalesmenData, mod::ChangeSalesmenData, mod::DisplaySalesmenData, mod::DeleteSalesmenData, "salesman");
        t << plain(mod::ManageBusinessTypes, "arptype", "Manage Business Types", "TfrmAreadet", mod::AddBusinessTypes, mod::ChangeBusinessTypes, mod::DisplayBusinessTypes, mod::DeleteBusinessTypes,
                   "business type");
        // The business-type entry also lists indcode, the table its rows link to through
        // indcoderecno.
        t.last().queries << QStringLiteral("indcode");
        t << plain(mod::ManagePaymentTypes, "paytype", "Manage Payment Types", "TfrmAreadet", mod::AddPaymentTypes, mod::ChangePaymentTypes, mod::DisplayPaymentTypes, mod::DeletePaymentTypes,
                   "payment type");
        // Displaying an industry code is allowed by the location display right.
        t << plain(mod::ManageIndustryCodes, "indcode", "Manage Industry Codes", "TfrmAreadet", mod::AddIndustryCodes, mod::ChangeIndustryCodes, mod::DisplayLocations, mod::DeleteIndustryCodes,
                   "industry code");
        t << plain(mod::ManageLocations, "area", "Manage Locations", "TfrmAreadet", mod::AddLocations, mod::ChangeLocations, mod::DisplayLocations, mod::DeleteLocations,
                   "location");

        // Debtors keep their code in arpcode and browse through DebtorBrowseSql, whose aliases
        // supply the location, business, salesman and industry columns.
        CodeTableInfo ar = plain(mod::ManageDebtors, "ardata", "Manage Debtors", "TfrmArpcode", mod::AddDebtors, mod::ChangeDebtors, mod::DisplayDebtors,
                                 mod::DeleteDebtors, "debtor");
        ar.codeField = QStringLiteral("arpcode");
        ar.querySql = DebtorBrowseSql();
        ar.columns = L({"arpcode", "arpname", "location", "busitype", "sp", "ind"});
        ar.headers = L({"Code", "Name", "Location", "Business", "Salesman", "Industry"});
        ar.queries = L({"ardata", "area", "arptype", "sp", "arship"});
        t << ar;

        // Creditors change only the code field, the select and the columns, so their headers stay
        // the default Code and Name.
        CodeTableInfo ap = plain(mod::ManageCreditors, "apdata", "Manage Creditors", "TfrmArpcode", mod::AddCreditors, mod::ChangeCreditors, mod::DisplayCreditors,
                                 mod::DeleteCreditors, "creditor");
        ap.codeField = QStringLiteral("arpcode");
        ap.querySql = QStringLiteral("select * from apdata order by arpcode");
        ap.columns = L({"arpcode", "arpname"});
        t << ap;

        // Stock categories have no display right: the button is hidden.
        t << plain(mod::ManageStockCategories, "stokcat", "Manage Stock Categories", "TfrmSpdet", mod::AddStockCategories, mod::ChangeStockCategories, 0, mod::DeleteStockCategories,
                   "stock category");

        CodeTableInfo st = plain(mod::ManageStockData, "stokdat", "Manage Stock Data", "TfrmStockdet", mod::AddStockData, mod::ChangeStockData, mod::DisplayStockData,
                                 mod::DeleteStockData, "stock");
        // Stock has two extra rights beyond the four shared ones, for adding from an existing item
        // and for searching codes.
        st.addFromCode = mod::AddFromStockData;
        st.searchCode = mod::SearchStockCodes;
        st.columns = L({"code", "name", "ums", "hide"});
        st.headers = L({"Code", "Name", "Unit", "Hide"});
        st.queries = L({"stokdat", "apdata", "taxcode", "glac", "prefer", "stokcat"});
        t << st;

        // GL transaction types have no display right and their form adds and
        // changes only: Display is not offered.
        CodeTableInfo gl = plain(mod::ManageGLTransactionTypes, "gltype", "Manage GL Transaction Types", "TfrmGltypedet", mod::AddGLTransactionTypes, mod::ChangeGLTransactionTypes,
                                 0, mod::DeleteGLTransactionTypes, "GL transaction type");
        // GL transaction types browse in typeno order. srcdoc is the field DeleteCodeTableRow
        // reads to name the row in the log.
        gl.codeField = QStringLiteral("srcdoc");
        gl.querySql = QStringLiteral("select * from gltype order by typeno");
        gl.columns = L({"typeno", "shortcode", "desc", "srcdoc"});
        gl.headers = L({"Number", "Code", "Description", "Src. Doc."});
        t << gl;

        CodeTableInfo tx = plain(mod::ManageTaxCodes, "taxcode", "Manage Tax Codes", "TfrmTaxdet", mod::AddTaxCodes, mod::ChangeTaxCodes, mod::DisplayTaxCodes,
                                 mod::DeleteTaxCodes, "tax code");
        // The ttype alias, the first character of type, groups the tax codes by type before code.
        tx.querySql = QStringLiteral("select *, left(type,1) as ttype from taxcode order by ttype,code");
        tx.columns = L({"type", "code", "desc"});
        tx.headers = L({"Type", "Code", "Description"});
        tx.queries = L({"taxcode", "glac", "taxanly"});
        t << tx;
        return t;
    }();
    return tables;
}

const CodeTableInfo* CodeTableForTag(int Tag)
{
    // Returns the first entry with the tag, or nullptr when no entry has it.
    for (const CodeTableInfo& i : CodeTables())
        if (i.tag == Tag) return &i;
    return nullptr;
}

QString DebtorBrowseSql()
{
    // The left joins keep debtors that lack a location, business type or salesman, with those
    // columns null. The industry is reached through the business type, so a debtor without one
    // shows no industry.
    return QStringLiteral(
        "select a.*, b.code as location, b.name as locname, c.code as busitype, c.name as businame, d.code as sp, "
        "d.name as spname, e.code as ind, e.name as indname from ardata a left join area b on "
        "(a.arparearecno=b.record) left join arptype c on (a.arpdtyperecno=c.record) left join sp d on "
        "(a.arpsprecno=d.record) left join indcode e on (c.indcoderecno=e.record) order by a.arpcode ");
}

QString InUseMessage(const CodeTableInfo& Info)
{
    // With word "salesman" this reads "This salesman code cannot be deleted currently because it
    // is being used".
    return QStringLiteral("This ") + Info.word + QStringLiteral(" code cannot be deleted currently because it is being used");
}

QString DeleteQuestion(const CodeTableInfo& Info)
{
    return QStringLiteral("Are you sure you want to delete this ") + Info.word + QStringLiteral("'s data?");
}

// For example "Delete " + "stock category", passed through ProperCase to give the log module.
QString DeleteLogModule(const CodeTableInfo& Info) { return ProperCase(QStringLiteral("Delete ") + Info.word); }

SaveResult DeleteCodeTableRow(const CodeTableInfo& Info, int RecordNo)
{
    // A record of 0 or below is refused without touching the database.
    if (RecordNo <= 0) return SaveResult{SaveOutcome::Refused, QString()};
    bool gone = false;
    const SaveResult deleted = RunSave(QStringLiteral("DeleteCodeTableRow"), [&] {
        // Reads the code first, both to learn whether the row still exists and to name it in the
        // log row written before the delete.
        const db::Result r = cdata::select(QStringLiteral("select ") + Info.codeField + QStringLiteral(" from ") +
                                               Info.table + QStringLiteral(" where record=:nRecord"),
                                           {{QStringLiteral("nRecord"), RecordNo}});
        gone = r.rows.isEmpty();
        if (gone) return;
        WriteUserLog(DeleteLogModule(Info), QStringLiteral("DELETE"), r.rows.first().value(0).toString());
        cdata::execute(QStringLiteral("delete from ") + Info.table + QStringLiteral(" where record=:nRecord"),
                       {{QStringLiteral("nRecord"), RecordNo}});
        // A debtor's arship rows, linked by arprecno, are deleted in the same call.
        if (Info.table == QLatin1String("ardata"))
            cdata::execute(QStringLiteral("delete from arship where arprecno=:nRecord"),
                           {{QStringLiteral("nRecord"), RecordNo}});
    });
    // A row gone already has nothing to say beyond the window's own message.
    if (deleted.saved() && gone) return SaveResult{SaveOutcome::Refused, QString()};
    // Otherwise RunSave's outcome, saved or failed, is returned unchanged.
    return deleted;
}

// ---- the small code tables -------------------------------------------------------

QString CodeKindTable(CodeKind Kind)
{
    // Location, and any value outside the listed cases, falls through to the area table.
    switch (Kind) {
    case CodeKind::Salesman: return QStringLiteral("sp");
    case CodeKind::StockCategory: return QStringLiteral("stokcat");
    case CodeKind::BusinessType: return QStringLiteral("arptype");
    case CodeKind::IndustryCode: return QStringLiteral("indcode");
    case CodeKind::PaymentType: return QStringLiteral("paytype");
    case CodeKind::Location: break;
    }
    return QStringLiteral("area");
}

QString CodeKindTitle(CodeKind Kind)
{
    // Location falls through to the title after the switch, as in CodeKindTable.
    switch (Kind) {
    case CodeKind::Salesman: return QStringLiteral("Salesman");
    case CodeKind::StockCategory: return QStringLiteral("Stock Category");
    case CodeKind::BusinessType: return QStringLiteral("Business Type");
    case CodeKind::IndustryCode: return QStringLiteral("Industry Code");
    case CodeKind::PaymentType: return QStringLiteral("Payment Type");
    case CodeKind::Location: break;
    }
    return QStringLiteral("Location");
}

CodeKind AreaKindOfModule(int Module)
{
    // Every other module, ManageLocations among them, maps to Location.
    switch (Module) {
    case mod::ManageBusinessTypes: return CodeKind::BusinessType;
    case mod::ManageIndustryCodes: return CodeKind::IndustryCode;
    case mod::ManagePaymentTypes: return CodeKind::PaymentType;
    default: return CodeKind::Location;
    }
}

CodeRow ReadCodeRow(CodeKind Kind, int RecordNo)
{
    CodeRow row;
    const db::Result r =
        cdata::select(QStringLiteral("select * from ") + CodeKindTable(Kind) + QStringLiteral(" where record=:nRecord"),
                      {{QStringLiteral("nRecord"), RecordNo}});
    // A missing row gives back the default CodeRow unchanged.
    if (r.rows.isEmpty()) return row;
    row.record = r.value(0, QStringLiteral("record")).toInt();
    row.code = r.value(0, QStringLiteral("code")).toString();
    row.name = r.value(0, QStringLiteral("name")).toString();
    // commrate and indcoderecno are read only for the kinds whose tables carry them.
    if (Kind == CodeKind::Salesman) row.commrate = r.value(0, QStringLiteral("commrate")).toDouble();
    if (Kind == CodeKind::BusinessType) row.indcoderecno = r.value(0, QStringLiteral("indcoderecno")).toInt();
    return row;
}

QString CheckCodeRowCode(CodeKind Kind, const QString& Code, int Record)
{
    // The blank test trims, but the duplicate test uses the text as given and searches only this
    // kind's table.
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    if (duplicate(CodeKindTable(Kind), QStringLiteral("code"), Code, Record)) return QStringLiteral("Duplicate code found");
    return {};
}

QString CheckIndustryCodeDigits(const QString& Code)
{
    // Needs exactly five characters that IsDigits accepts: "01234" passes, while "1234" and
    // "12a45" fail.
    if (Code.size() != 5 || !IsDigits(Code)) return QStringLiteral("Field can only contain 5 digits");
    return {};
}

QString CheckCodeRowName(CodeKind Kind, const QString& Name, int Record)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Name cannot be blank");
    // Only industry codes need a unique name; the other kinds check only that the name is not
    // blank.
    if (Kind == CodeKind::IndustryCode && duplicate(QStringLiteral("indcode"), QStringLiteral("name"), Name, Record))
        return QStringLiteral("Duplicate name found");
    return {};
}

QString CheckCommissionRate(const QString& Text)
{
    // The bounds apply after rounding to two places, so text that rounds to 100.00 passes while
    // 100.01 is refused.
    const double rate = RoundDecimals(2, ParseAmount(Text));
    if (rate < 0) return QStringLiteral("Commission rate cannot be negative");
    if (rate > 100) return QStringLiteral("Commission rate cannot be more than 100.00%");
    return {};
}

int SaveCodeRow(CodeKind Kind, const CodeRow& Row, const QVariantMap& AsRead, SaveResult* Outcome)
{
    const QString table = CodeKindTable(Kind);
    const bool adding = Row.record <= 0;
    const bool sp = Kind == CodeKind::Salesman;
    const bool bt = Kind == CodeKind::BusinessType;
    // values holds only the fields this kind stores: code and name, plus commrate rounded to two
    // places for salesmen or indcoderecno for business types.
    db::FieldValues values{{QStringLiteral("code"), Row.code}, {QStringLiteral("name"), Row.name}};
    if (sp) values.append({QStringLiteral("commrate"), RoundDecimals(2, Row.commrate)});
    if (bt) values.append({QStringLiteral("indcoderecno"), Row.indcoderecno});
    // Starts as the edited record so that a change reports it; an insert replaces it with the new
    // record.
    int record = Row.record;
    const SaveResult result = RunSave(QStringLiteral("SaveCodeRow"), [&]() -> QString {
        // Checked again under the write lock: another workstation may have
        // taken the code or the name since the fields were left.
        QString why = CheckCodeRowCode(Kind, Row.code, Row.record);
        if (why.isEmpty()) why = CheckCodeRowName(Kind, Row.name, Row.record);
        // A returned reason ends the work before the log row or any write is made.
        if (!why.isEmpty()) return why;
        // The log module reads, for example, "Add Salesman Data" or "Change Location Data".
        WriteUserLog((adding ? QStringLiteral("Add ") : QStringLiteral("Change ")) + CodeKindTitle(Kind) +
                         QStringLiteral(" Data"),
                     adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), Row.code);
        // A change of a row deleted meanwhile fails (db::Error) rather than
        // reporting the save of a row that is not there.
        if (adding)
            record = static_cast<int>(cdata::insert(table, values));
        else
            cdata::updateChanged(table, Row.record, AsRead, values);
        return QString();
    });
    // Outcome may be null when the caller needs only the record.
    if (Outcome) *Outcome = result;
    // 0 means the row was not saved, whether refused or failed.
    return result.saved() ? record : 0;
}
