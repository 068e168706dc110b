/*
 * Replaces this company's codes, users, preferences, invoices, ledgers and GL transactions with
 * the contents of an earlier edition's folder. CheckEarlierEditionFolder tests the folder, Source
 * opens it on a connection of its own, and checkEarlierTables reads every value the import will
 * take (described by earlierTables) against the field it goes into, so a refusal comes before
 * anything is written. The rebuild then runs in one transaction: each step deletes a group of
 * tables and copies the earlier rows in. Codes are stored in capitals, and earlier record-number
 * links are rewritten through maps from code to new record (records, recordOf). Steps that resolve
 * links run after the tables they point into are filled. After the commit the current user is
 * looked up again among the imported users.
 */
#include "maintenance/importearlier.h"
#include "maintenance/importvalues.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "platform/db/statementjournal.h"
#include "platform/db/values.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/passwords.h"
#include "services/postingplan.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>


#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The caption of the IMPORT entry written to the user log once every step has run, just before the
// commit.
const QString kCaption = QStringLiteral("Import Data From Pre-MIRA (VELTA) Software");

// The earlier folder, read through a connection of its own: its tables by
// their plain names.
class Source {
public:
    // ImportEarlierEdition builds this inside a try that catches db::Error, and runs the whole
    // check before any write to the company.
    explicit Source(const QString& Folder) : db_(QString(), QDir::cleanPath(Folder))
    {
        db_.setPrivate(true);
        db_.connect();
    }
    // Returns the name unchanged; every statement on the earlier folder builds its table names
    // through it.
    QString table(const QString& Name) const { return Name; }
    // The table names are read on the first call and kept in lowercase, so the test ignores case;
    // a folder with no tables at all reads the names again on every call, because the set stays
    // empty.
    bool has(const QString& Table) const
    {
        if (tables_.isEmpty()) {
            for (const QString& t : db::tableNames(db_)) tables_.insert(t.toLower());
        }
        return tables_.contains(Table.toLower());
    }
    // Read afresh from the table's definition on each call and lowercased, so that
    // checkEarlierTable can compare them with the lowercase names of EarlierField.
    QSet<QString> fields(const QString& Table) const
    {
        QSet<QString> out;
        for (const db::FieldDef& f : db::readTableDef(db_, Table).fields) out.insert(f.name.toLower());
        return out;
    }
    // Returns every row at once; the steps that walk rows by index, or read one table more than
    // once, use this rather than stream.
    db::Result select(const QString& Sql, const QVariantMap& P = {}) const { return db::runSql(db_, Sql, P); }
    // The rows one at a time, none held: the source is only read, and
    // nobody else writes it while the import runs.
    std::unique_ptr<db::Cursor> stream(const QString& Sql) const
    {
        auto c = std::make_unique<db::Cursor>(db_, Sql);
        c->setStreamed(true);
        return c;
    }

private:
    // Mutable because the const accessors still run statements and fill the cache, and the steps
    // only ever hold a const Source.
    mutable db::Database db_;
    mutable QSet<QString> tables_;
};

// Lowercase field names of this company's table, read on each call; copyTable uses them to leave
// out fields the target lacks.
QStringList targetFields(const QString& Table)
{
    QStringList out;
    for (const db::FieldDef& f : db::readTableDef(cdata::database(), Table).fields) out << f.name.toLower();
    return out;
}

// Copies the rows of a source table into the target, field by field for the
// fields both have; Upper names the code field that goes in capitals.
void copyTable(const Source& S, const QString& From, const QString& To, const QStringList& Fields, const QString& Upper)
{
    // Reads the whole source table. Fields, not the source's columns, decides what is copied, and
    // a field is left out when the source or the target has no such column.
    const db::Result r = S.select(QStringLiteral("select * from ") + S.table(From));
    const QStringList target = targetFields(To);
    for (int i = 0; i < r.rows.size(); ++i) {
        db::FieldValues v;
        for (const QString& f : Fields) {
            if (r.columnIndex(f) < 0 || !target.contains(f)) continue;
            QVariant value = r.value(i, f);
            // Only the named code field is put in capitals; prefer passes an empty Upper, which
            // matches no field, so nothing of it changes case.
            if (f == Upper) value = value.toString().toUpper();
            v.append({f, value});
        }
        // One insert per source row; a row whose fields were all left out is still inserted, with
        // no values.
        cdata::insert(To, v);
    }
}

// Maps each code, as stored, to its record. Rows are read in record order and only the first is
// kept, so when two rows share a code the lowest record wins.
QHash<QString, qint64> records(const QString& Table, const QString& CodeField)
{
    QHash<QString, qint64> out;
    for (const db::Row& r : cdata::select(QStringLiteral("select record, ") + CodeField + QStringLiteral(" from ") + Table + QStringLiteral(" order by record")).rows) {
        const QString code = r.value(1).toString();
        if (!out.contains(code)) out.insert(code, r.value(0).toLongLong());
    }
    return out;
}

qint64 recordOf(const QHash<QString, qint64>& Map, const QVariant& Code)
{
    // A null code, as a left join gives when it finds no row, becomes -1, the same value as a code
    // that is not in the map; every link the import cannot resolve is written as -1.
    if (Code.isNull() || !Code.isValid()) return -1;
    // As the code was stored: in capitals, nothing trimmed (a code with a
    // space at its end is another code, and its rows keep their party).
    return Map.value(Code.toString().toUpper(), -1);
}

// The lowest record, or 0 when the table is empty; the debtor step uses it as the area, salesman
// or type of a debtor whose earlier link was 0 or less.
qint64 firstRecord(const QString& Table)
{
    const QVariant v = cdata::scalar(QStringLiteral("select record from ") + Table + QStringLiteral(" order by record"));
    return v.isValid() ? v.toLongLong() : 0;
}

// numbered("glb", 1, 3) gives glb1, glb2 and glb3; From greater than To gives an empty list.
QStringList numbered(const QString& Stem, int From, int To)
{
    QStringList out;
    for (int i = From; i <= To; ++i) out << Stem + QString::number(i);
    return out;
}

// The fields each code table takes over as they are, when the earlier table
// has them.
QStringList glFields()
{
    // Names as the earlier glac table has them; the check and the copy both skip any that the
    // earlier or this company's table lacks.
    QStringList out{"glcode", "glname", "gltype", "finorder", "fincategory", "glcurr", "glcurr0", "glast", "glast0"};
    out << numbered(QStringLiteral("glcurr"), 1, 24) << numbered(QStringLiteral("glast"), 1, 24) << numbered(QStringLiteral("glb"), 1, 24);
    return out;
}

QStringList preferFields()
{
    // Each document stem gives four fields: "inv" gives invprefix, invsuffix, invlpad and
    // nextinvno.
    QStringList out{"coname", "conumber", "coadd1", "coadd2", "coadd3", "cotel1", "cotel2", "cofax", "cocontact", "coemail", "cowebsite"};
    for (const char* stem : {"inv", "rct", "cn", "dn", "grn", "pc", "pv", "jv", "do", "bl", "ccn", "cdn"}) {
        const QString s = QLatin1String(stem);
        out << s + QStringLiteral("prefix") << s + QStringLiteral("suffix") << s + QStringLiteral("lpad") << QStringLiteral("next") + s + QStringLiteral("no");
    }
    out << QStringList{"fiscalmonth1", "currentyear", "entrydate1", "entrydate2", "viewdate1", "viewdate2", "age1", "age2", "age3", "age4", "age5",
                       "odmonth", "pltitle", "wantdledger", "wantcledger", "showbeta", "svrinitpath", "clientno", "prncompdetvr", "showtodo",
                       "expandcolist", "grppl", "grpbs", "lastarinvcode", "lastapinvcode"};
    return out;
}

QStringList stockFields()
{
    // The base price is listed alone and then as baseprice1 to baseprice5.
    QStringList out{"code", "nonstock", "barcode", "name", "fulldesc", "ums", "baseprice"};
    out << numbered(QStringLiteral("baseprice"), 1, 5) << QStringList{"reorder", "minimum", "maximum", "costmethod", "stdcost", "binno", "supp1", "supp2", "packing"};
    return out;
}

QStringList partyFields()
{
    // The fields debtors and creditors share; creditors take only these.
    return {"arpcode", "arpname", "arpadd1", "arpadd2", "arpadd3", "arptel1", "arptel2", "arpfax", "arpcp", "arpterms", "arpcredit", "arpemail", "arpwebsite"};
}

QStringList debtorFields()
{
    // Debtors add the four fields below, which only ardata takes over.
    return partyFields() + QStringList{"arpsp", "arpstmt", "arprmd", "arpstmtbyemail"};
}

// The earlier preferences' default accounts (record numbers of the earlier
// GL codes) and the preferences they set here.
const std::pair<const char*, const char*> kDefaultAccounts[] = {
    {"defdrctrl", "defdrctrl"},       {"defsales", "defsales"},         {"defsalesreturn", "defsalesretn"}, {"defcrctrl", "defcrctrl"},
    {"defglcode", "defglcode"},       {"defpurchases", "defpurchases"}, {"defpurchasesreturn", "defpurchasesretn"},
    {"defrcvbank", "defrcvbank"},     {"defpaybank", "defpaybank"},     {"defbankcharge", "defbcharge"},
    {"defdiscallowed", "defdiscallowed"}, {"defdiscreceived", "defdiscrcv"}};

// What the import reads of an earlier table. Each field names the field of
// this company its values go into ("sales.grossamt"), and is checked as that
// field takes values; a field without one holds record numbers that link
// the earlier rows. Required fields are read by the import's statements;
// the others are taken over when the earlier table has them.
struct EarlierField {
    // As the earlier table names it, in lowercase so that it matches Source::fields.
    QString name;
    // Empty for a link; targetField then checks the value as a LargeInt record number.
    QString target;
    // When the earlier table lacks the field, a required one refuses the import and any other is
    // skipped.
    bool required = true;
};
struct EarlierTable {
    QString name;
    std::vector<EarlierField> fields;
    QString code;  // the field of the table's codes, one row each in capitals
};

// Each field goes into the field of the same name in Target and is optional: copied("area",
// {"code", "name"}) gives area.code and area.name.
std::vector<EarlierField> copied(const QString& Target, const QStringList& Fields)
{
    std::vector<EarlierField> out;
    for (const QString& f : Fields) out.push_back({f, Target + QLatin1Char('.') + f, false});
    return out;
}

// A takes its copy by value, so the sum is a new vector; it joins the optional copied fields with
// the required ones.
std::vector<EarlierField> operator+(std::vector<EarlierField> A, const std::vector<EarlierField>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The order here is the order checkEarlierTables walks, and so which refusal is found first. A
// field may be listed twice, as glcode in glac is (copied and required): the check reads it once,
// but the required entry still refuses the import when the field is missing.
std::vector<EarlierTable> earlierTables()
{
    // Required, since the import joins on it, and read as a record number because it has no
    // target.
    const EarlierField record{QStringLiteral("record"), QString()};
    auto to = [](const char* Field, const char* Target) { return EarlierField{QLatin1String(Field), QLatin1String(Target)}; };
    auto link = [](const char* Field) { return EarlierField{QLatin1String(Field), QString()}; };
    std::vector<EarlierField> preferences = copied(QStringLiteral("prefer"), preferFields());
    // The default accounts are read as optional record numbers, not as preference fields: they
    // hold earlier glac records, which the preference step translates through the GL codes.
    for (const auto& [from, target] : kDefaultAccounts) preferences.push_back({QLatin1String(from), QString(), false});
    std::vector<EarlierTable> out{
        {QStringLiteral("area"), copied(QStringLiteral("area"), {"code", "name"}) + std::vector{record}, QStringLiteral("code")},
        {QStringLiteral("sp"), copied(QStringLiteral("sp"), {"code", "name", "commrate"}) + std::vector{record}, QStringLiteral("code")},
        {QStringLiteral("arptype"), copied(QStringLiteral("arptype"), {"code", "name"}) + std::vector{record}, QStringLiteral("code")},
        {QStringLiteral("mnpsmain"),
         {to("name", "mnpsmain.name"), to("password", "mnpsmain.password"), to("access", "mnpsmain.access"), to("override", "mnpsmain.override")},
         QString()},
        {QStringLiteral("glac"), copied(QStringLiteral("glac"), glFields()) + std::vector{record, to("glcode", "glac.glcode"), link("fadepnrecno"), link("grprecno")},
         QStringLiteral("glcode")},
        {QStringLiteral("prefer"), preferences, QString()},
        {QStringLiteral("stokdat"), copied(QStringLiteral("stokdat"), stockFields()), QStringLiteral("code")},
        {QStringLiteral("ardata"),
         copied(QStringLiteral("ardata"), debtorFields()) +
             std::vector{record, to("arpcode", "ardata.arpcode"), link("arparearecno"), link("arpsprecno"), link("arpdtyperecno")},
         QStringLiteral("arpcode")},
        {QStringLiteral("apdata"), copied(QStringLiteral("apdata"), partyFields()) + std::vector{record, to("arpcode", "apdata.arpcode")},
         QStringLiteral("arpcode")},
        {QStringLiteral("gledger"),
         {link("glcoderecno"), to("trandate", "gledger.trandate"), to("vref", "gledger.tranno"), to("ckoref", "gledger.addref"),
          to("desc", "gledger.desc"), to("sdesc", "gledger.sdesc"), to("debit", "gledger.debit"), to("credit", "gledger.credit"), to("ob", "gledger.ob")},
         QString()},
        {QStringLiteral("gltran"),
         {record, to("trantype", "gltran.trantype"), to("trandate", "gltran.trandate"), to("vref", "gltran.tranno"), to("ckoref", "gltran.addref"),
          to("desc", "gltran.desc"), to("amt", "gltran.amt"), to("payee", "gltran.payee"), to("entrytype", "gltran.entrytype")},
         QString()},
        {QStringLiteral("gltran2"),
         {link("gltranrecno"), link("glcoderecno"), to("desc", "gltran2.desc"), to("debit", "gltran2.debit"), to("credit", "gltran2.credit")},
         QString()},
        {QStringLiteral("arpgl"), {link("gltranrecno"), to("invref", "arpgl.invref"), to("amt", "arpgl.amt"), to("debtor", "arpgl.debtor"), link("arprecno")},
         QString()},
    };
    // Debtor and creditor invoices are described alike and differ only in their tables: arinv goes
    // into sales, salesdet and arledger, and apinv into apinv, apinv2 and apledger.
    for (const bool Debtors : {true, false}) {
        const QString hdr = Debtors ? QStringLiteral("arinv") : QStringLiteral("apinv");
        const QString target = Debtors ? QStringLiteral("sales") : QStringLiteral("apinv");
        const QString lines = Debtors ? QStringLiteral("salesdet") : QStringLiteral("apinv2");
        const QString ledger = Debtors ? QStringLiteral("arledger") : QStringLiteral("apledger");
        out.push_back({hdr,
                       {record, link("arprecno"), {QStringLiteral("tranno"), target + QStringLiteral(".invno")},
                        {QStringLiteral("trandate"), target + QStringLiteral(".date")}, {QStringLiteral("ref"), target + QStringLiteral(".othrref")},
                        {QStringLiteral("amt"), target + QStringLiteral(".grossamt")}, link("glrecno"),
                        {QStringLiteral("remarks"), target + QStringLiteral(".remarks")}},
                       QString()});
        // The lines table is the header's name with "2" (arinv2, apinv2); its amount is checked as
        // the unit price, which importInvoices writes it to.
        out.push_back({hdr + QLatin1Char('2'), {link("tranrecno"), link("glrecno"), {QStringLiteral("amt"), lines + QStringLiteral(".unitp")}}, QString()});
        // The party link first; the seven fields after it go into the fields of the same name in
        // the ledger and, built with a target and no flag, they are all required.
        std::vector<EarlierField> ledgerFields{link("arprecno")};
        for (const char* f : {"trandate", "invref", "ref", "ckoref", "debit", "left", "ob"})
            ledgerFields.push_back({QLatin1String(f), ledger + QLatin1Char('.') + QLatin1String(f)});
        out.push_back({ledger, ledgerFields, QString()});
    }
    return out;
}

// The field a value of the earlier folder goes into: "table.field" of this
// company, or a record number; none when that table has no such field.
std::optional<db::FieldDef> targetField(const EarlierField& F, QHash<QString, db::TableDef>& Defs)
{
    // "sales.grossamt" is split at the first dot into the table "sales" and the field "grossamt";
    // each table's definition is read once into Defs, which checkEarlierTables keeps across every
    // table.
    if (F.target.isEmpty()) return db::field(F.name, QStringLiteral("LargeInt"));
    const QString table = F.target.section(QLatin1Char('.'), 0, 0), field = F.target.section(QLatin1Char('.'), 1);
    auto it = Defs.find(table);
    if (it == Defs.end()) it = Defs.insert(table, db::readTableDef(cdata::database(), table));
    const db::FieldDef* f = it->findField(field);
    // This company has no such field: the earlier value is then neither read nor checked.
    if (!f) return std::nullopt;
    return *f;
}

// What a value the import reads as its field's type would lose: the field
// holds it in another form than that type (a number written as text with
// commas, a date as "31/01/2024"), which the import would read as 0 or no
// value at all.
QString heldAs(const db::FieldDef& Field)
{
    // Only names the form for the refusal message; every type other than a date or a Boolean is
    // called a number.
    switch (Field.type) {
    case db::FieldType::Date: return QStringLiteral("a date");
    case db::FieldType::Boolean: return QStringLiteral("True or False");
    default: return QStringLiteral("a number");
    }
}

QString checkEarlierTable(const Source& S, const EarlierTable& t, QHash<QString, db::TableDef>& defs, double& total,
                          const ClosedYear& closed);

// Every value the import reads from the earlier folder, checked against the
// field it goes into as the GI and UBS imports check theirs: the first that
// does not fit refuses the import, said by its table, row and field. Codes
// are refused when two would become one in capitals, and a date of a
// posted row that lies in a period the recorded closings shut
// (CheckClosedPeriod).
QString checkEarlierTables(const Source& S)
{
    // Both are kept across all the tables: the definitions are read once each, and the running
    // total makes the range check one of the whole folder, not of each table.
    QHash<QString, db::TableDef> defs;
    double total = 0;
    // The recorded closings are read once and passed to every table's check.
    const ClosedYear closed = ReadClosedYear();
    for (const EarlierTable& t : earlierTables()) {
        const QString table = t.name.toUpper();
        // Each table has its own try so that a read that fails is reported with the name of its
        // table.
        try {
            const QString refused = checkEarlierTable(S, t, defs, total, closed);
            // The first refusal ends the check; the tables after it are not read.
            if (!refused.isEmpty()) return refused;
        } catch (const db::Error& e) {
            // A page of the file that cannot be read.
            return QStringLiteral("Table %1 cannot be read (%2)").arg(table, e.message());
        }
    }
    return QString();
}

QString checkEarlierTable(const Source& S, const EarlierTable& t, QHash<QString, db::TableDef>& defs, double& total,
                          const ClosedYear& closed)
{
    // Every amount the rebuild posts, which it adds up.
    static const QStringList posted{"gledger", "gltran", "gltran2", "arpgl", "sales", "salesdet", "apinv", "apinv2", "arledger", "apledger"};
    {
        // In capitals for the messages only; lookups use the name as listed.
        const QString table = t.name.toUpper();
        // Checked without regard to case through Source::has.
        if (!S.has(t.name)) return QStringLiteral("Table %1 is missing from the directory").arg(table);
        const QSet<QString> present = S.fields(t.name);
        QStringList names;
        QVector<db::FieldDef> targets;
        QVector<bool> postedAt;
        for (const EarlierField& f : t.fields) {
            if (!present.contains(f.name)) {
                if (f.required) return QStringLiteral("Table %1 has no field %2").arg(table, f.name);
                continue;
            }
            // A field listed twice is read once, at its first entry.
            if (names.contains(f.name)) continue;
            // Taken over only into the fields this company has.
            const std::optional<db::FieldDef> target = targetField(f, defs);
            if (!target) continue;
            names << f.name;
            targets << *target;
            // A link field has an empty target, so its table part is empty and it counts as not
            // posted; "sales.date" gives "sales", which is posted.
            postedAt << posted.contains(f.target.section(QLatin1Char('.'), 0, 0));
        }
        // -1 when the table has no code field or its code field was not read, because the earlier
        // table or this company lacks it; the code check is then skipped.
        const int codeAt = t.code.isEmpty() ? -1 : static_cast<int>(names.indexOf(t.code));
        QHash<QString, int> codes;  // in capitals, the row holding each
        // Named through the table, as "desc" and "left" are words of the SQL.
        QStringList columns;
        for (const QString& n : names) columns << QStringLiteral("x.") + n;
        const std::unique_ptr<db::Cursor> rows =
            S.stream(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + S.table(t.name) + QStringLiteral(" x"));
        // Rows are counted from 1 for the messages.
        int row = 0;
        while (rows->next()) {
            ++row;
            const db::PackedRow raw = rows->packedRow();
            // The message reads, for instance, "Table ARINV, row 3, field amt: " and the problem.
            const auto refuse = [&](int At, const QString& Problem) {
                return QStringLiteral("Table %1, row %2, field %3: %4").arg(table).arg(row).arg(names.at(At), Problem);
            };
            for (int i = 0; i < names.size(); ++i) {
                const db::FieldDef& target = targets.at(i);
                // The raw cell is converted as the target field takes values; any problem reported
                // refuses the import at this row and field.
                const ImportedValue v = ImportedFieldValue(db::rawValue(raw.cell(i)), target);
                if (!v.problem.isEmpty()) return refuse(i, v.problem);
                // The import reads the value as its earlier field's type.
                if (db::storageValue(target, rows->value(i)) != db::storageValue(target, v.value))
                    return refuse(i, QStringLiteral("\"%1\" is stored as text, not as %2").arg(ShownValue(db::rawValue(raw.cell(i)).toString()), heldAs(target)));
                // A posted row of a closed period would change it (or, in a
                // year brought forward, never be posted).
                if (target.type == db::FieldType::Date && postedAt.at(i) && !v.value.isNull()) {
                    // A null date is skipped; any non-empty reason from CheckClosedPeriod refuses
                    // the row.
                    if (const QString shut = CheckClosedPeriod(v.value.toDate(), closed); !shut.isEmpty())
                        return refuse(i, shut);
                }
                if ((target.type == db::FieldType::BCD || target.type == db::FieldType::Float) && !v.value.isNull() &&
                    postedAt.at(i)) {
                    // The absolute value is added, so amounts of +100 and -100 count as 200
                    // towards the range.
                    total += std::fabs(v.value.toDouble());
                    if (!AmountRangeProblem(total).isEmpty()) return refuse(i, QStringLiteral("the amounts of the directory add up beyond the range of amounts"));
                }
            }
            if (codeAt >= 0) {
                const QString code = rows->value(codeAt).toString();
                // Checked after every field of the row, so a field problem of the same row is said
                // first.
                const QString problem = ImportedCodeProblem(code);
                if (!problem.isEmpty()) return refuse(codeAt, problem);
                const auto at = codes.constFind(code.toUpper());
                // Compared in capitals: "abc" in row 2 and "ABC" in row 5 refuse row 5, naming row
                // 2.
                if (at != codes.cend())
                    return refuse(codeAt, QStringLiteral("the code \"%1\" is the code of row %2 once in capitals").arg(ShownValue(code)).arg(*at));
                codes.insert(code.toUpper(), row);
            }
        }
    }
    return QString();
}

}  // namespace

QString CheckEarlierEditionFolder(const QString& Folder)
{
    // Trimmed here and again by ImportEarlierEdition, so a folder typed with spaces around it is
    // accepted.
    const QString f = Folder.trimmed();
    if (f.isEmpty()) return QStringLiteral("Directory cannot be blank");
    // A path that is not a folder, or holds a double quote, gets the same message.
    if (!QFileInfo(f).isDir() || f.contains(QLatin1Char('"'))) return QStringLiteral("Directory does not exist");
    QSet<QString> tables;
    const QFileInfo file(QDir(f).filePath(QStringLiteral("tables.dat")));
    if (file.exists()) {
        // A file there that is no table file is said as such, not as a
        // folder without the earlier tables.
        if (file.size() == 0) return QStringLiteral("The file tables.dat in the directory is empty");
        // The folder is opened as a database only to list its tables, in lowercase; a failure is
        // reported with the library's message.
        try {
            db::Database source(QString(), f);
            source.setPrivate(true);
            source.connect();
            for (const QString& t : db::tableNames(source)) tables.insert(t.toLower());
        } catch (const db::Error& e) {
            return QStringLiteral("The file tables.dat in the directory cannot be read (%1)").arg(e.message());
        }
    }
    if (!tables.contains(QStringLiteral("giclass")) || !tables.contains(QStringLiteral("todolist")))
        return QStringLiteral("Directory does not contain GICLASS.DAT and TODOLIST.DAT to import data from");
    // Tested after the two tables above, so a folder lacking all three gets the first message.
    if (!tables.contains(QStringLiteral("prefer"))) return QStringLiteral("Directory does not contain PREFER.DAT");
    return QString();
}

EarlierImportOutcome ImportEarlierEdition(const QString& Folder, const ui::Progress& P)
{
    EarlierImportOutcome out;
    // A folder refusal is returned as it is, without the suffix refuse adds.
    out.error = CheckEarlierEditionFolder(Folder);
    if (!out.error.isEmpty()) return out;
    // Refusals found by the check say that nothing was imported; out is returned with ok still
    // false.
    const auto refuse = [&out](const QString& Problem) {
        out.error = Problem + QStringLiteral(". Nothing was imported.");
        return out;
    };
    // Opening the folder and the whole check run before any write; a db::Error here returns its
    // bare message.
    std::unique_ptr<Source> source;
    try {
        source = std::make_unique<Source>(Folder.trimmed());
        const QString refused = checkEarlierTables(*source);
        if (!refused.isEmpty()) return refuse(refused);
    } catch (const db::Error& e) {
        out.error = e.message();
        return out;
    }
    const Source& S = *source;
    // Each step logs its line first and marks it done when its work is over, so the progress shows
    // the step that is running.
    auto step = [&](const QString& Text) { P.logLine(Text); };
    auto done = [&] { P.lineDone(); };
    try {
        // The field rules on the company's tables make every insert of the
        // import's one long transaction keep a statement journal.
        const db::StatementJournalInMemory journal(cdata::database());
        // Every delete and insert below belongs to this transaction; a db::Error leaves the try
        // before CommitSave, so nothing is committed.
        db::Transaction t(cdata::database());
        step(QStringLiteral("Removing and importing area codes..."));
        // Areas, salesmen and debtor types come first because the debtor step looks their new
        // records up by code.
        cdata::execute(QStringLiteral("delete from area"));
        copyTable(S, QStringLiteral("area"), QStringLiteral("area"), {"code", "name"}, QStringLiteral("code"));
        done();
        step(QStringLiteral("Removing and importing salesmen codes..."));
        cdata::execute(QStringLiteral("delete from sp"));
        copyTable(S, QStringLiteral("sp"), QStringLiteral("sp"), {"code", "name", "commrate"}, QStringLiteral("code"));
        done();
        step(QStringLiteral("Removing and importing debtor type codes..."));
        cdata::execute(QStringLiteral("delete from arptype"));
        copyTable(S, QStringLiteral("arptype"), QStringLiteral("arptype"), {"code", "name"}, QStringLiteral("code"));
        done();
        step(QStringLiteral("Removing user logs..."));
        // The user log is only emptied; nothing of it is copied.
        cdata::execute(QStringLiteral("delete from userlog"));
        done();

        step(QStringLiteral("Removing and importing user names..."));
        cdata::execute(QStringLiteral("delete from mnpsmain"));
        QString rights;
        // Every module in mdaccess, trimmed and put between underscores: modules "GL" and "AR"
        // give "_GL__AR_", and each imported user gets this one list.
        for (const db::Row& r : cdata::select(QStringLiteral("select module from mdaccess order by record")).rows)
            rights += QLatin1Char('_') + r.value(0).toString().trimmed() + QLatin1Char('_');
        const db::Result users = S.select(QStringLiteral("select name, password, access, override from ") + S.table(QStringLiteral("mnpsmain")));
        for (const db::Row& u : users.rows) {
            // Stored as the program stores passwords: the old text hashed, so
            // that each user logs in with the password of the earlier edition.
            const QString plain = u.value(1).toString();
            // A value that already reads as a hash is kept as it is; any other is trimmed and
            // hashed.
            cdata::insert(QStringLiteral("mnpsmain"), {{QStringLiteral("name"), u.value(0)},
                                                       {QStringLiteral("password"), IsUserPasswordHash(plain) ? plain : HashUserPassword(plain.trimmed())},
                                                       {QStringLiteral("access"), u.value(2)},
                                                       {QStringLiteral("override"), u.value(3)},
                                                       {QStringLiteral("realname"), u.value(0)},
                                                       {QStringLiteral("modules"), rights}});
        }
        done();

        step(QStringLiteral("Removing and importing GL codes..."));
        cdata::execute(QStringLiteral("delete from glac"));
        // GL codes are copied before anything that links to them: the map of code to record built
        // next serves the invoices, the GL openings and the GL transactions.
        copyTable(S, QStringLiteral("glac"), QStringLiteral("glac"), glFields(), QStringLiteral("glcode"));
        QHash<QString, qint64> gl = records(QStringLiteral("glac"), QStringLiteral("glcode"));
        const db::Result srcGl = S.select(QStringLiteral("select record, glcode, fadepnrecno, grprecno from ") + S.table(QStringLiteral("glac")));
        QHash<qint64, QString> srcGlCode;
        // Earlier record to earlier code in capitals, so that earlier links can be followed to
        // their new records.
        for (const db::Row& r : srcGl.rows) srcGlCode.insert(r.value(0).toLongLong(), r.value(1).toString().toUpper());
        for (const db::Row& r : srcGl.rows) {
            const QString code = r.value(1).toString().toUpper();
            // Each earlier link is followed to the linked code and then to that code's new record:
            // earlier row 7 with grprecno 3, whose code is "1000", gets the new record of "1000"
            // in its grprecno.
            for (const auto& [link, field] : {std::pair{r.value(2).toLongLong(), QStringLiteral("fadepnrecno")}, std::pair{r.value(3).toLongLong(), QStringLiteral("grprecno")}}) {
                // A link of 0 or less, or to a record the earlier table lacks, leaves the field as
                // the insert made it.
                if (link <= 0 || !srcGlCode.contains(link)) continue;
                const QString other = srcGlCode.value(link);
                if (gl.contains(other) && gl.contains(code)) {
                    cdata::execute(QStringLiteral("update glac set ") + field + QStringLiteral("=:nLink where record=:nRecord"),
                                   {{QStringLiteral("nLink"), gl.value(other)}, {QStringLiteral("nRecord"), gl.value(code)}});
                }
            }
        }
        struct Gst {
            const char *code, *name, *category;
            int order;
        };
        for (const Gst& g : {Gst{"INPTAX", "GST - Input Tax", "CA", 3}, Gst{"OUTTAX", "GST - Output Tax", "CL", 2}, Gst{"ZEROTAX", "GST - Zero Tax", "CA", 3},
                             Gst{"XMTAX", "GST - Exempt", "CA", 3}}) {
            // Added only when the earlier GL codes lack them, and put in the map so that the later
            // lookups find them.
            if (gl.contains(QLatin1String(g.code))) continue;
            const qint64 rec = cdata::insert(QStringLiteral("glac"), {{QStringLiteral("glcode"), QLatin1String(g.code)},
                                                                      {QStringLiteral("glname"), QLatin1String(g.name)},
                                                                      {QStringLiteral("gltype"), QStringLiteral("BS")},
                                                                      {QStringLiteral("fincategory"), QLatin1String(g.category)},
                                                                      {QStringLiteral("finorder"), g.order}});
            gl.insert(QLatin1String(g.code), rec);
        }
        // Run only when some tax code points at a GL record that no longer exists, as happens
        // after the delete above.
        if (cdata::scalar(QStringLiteral("select coalesce(count(record),0) as nCount from taxcode where not glrecno in (select record from glac) ")).toInt() > 0) {
            // All four codes are in the map by now, either copied or added above.
            const QVariant in = gl.value(QStringLiteral("INPTAX")), outTax = gl.value(QStringLiteral("OUTTAX")), zero = gl.value(QStringLiteral("ZEROTAX")),
                           xm = gl.value(QStringLiteral("XMTAX"));
            // Purchases are told by the first letter of their type, as the
            // supplies are: the tax codes' types are two letters ("PS", "PZ").
            const std::pair<QVariant, const char*> links[] = {
                {in, " where left(type,1)='P' and rate>0 and left(code,2)<>'TX' and code<>'EP' "},
                {outTax, " where left(type,1)='S' and rate>0 and left(code,2)<>'ES' "},
                {zero, " where left(type,1)='P' and rate=0 and left(code,2)<>'TX' and code<>'EP'"},
                {zero, " where left(type,1)='S' and rate=0 and left(code,2)<>'ES'"},
                {xm, " where left(type,1)='P' and (left(code,2)='TX' or code='EP')"},
                {xm, " where left(type,1)='S' and left(code,2)='ES'"}};
            // Each clause sets one set of tax codes: positive-rate purchases go to INPTAX and
            // sales to OUTTAX, zero-rate ones to ZEROTAX, and the exempt codes (TX-prefixed and EP
            // on purchases, ES-prefixed on sales) to XMTAX.
            for (const auto& [rec, where] : links)
                cdata::execute(QStringLiteral("update taxcode set glrecno=:nRecord") + QLatin1String(where), {{QStringLiteral("nRecord"), rec}});
        }
        done();

        step(QStringLiteral("Removing and importing preferences..."));
        // Read before the delete, since these preferences are kept across the import.
        const db::Result kept = cdata::select(QStringLiteral("select impqodir, impgifile, loguser, loglines, decplaces from prefer "));
        cdata::execute(QStringLiteral("delete from prefer"));
        copyTable(S, QStringLiteral("prefer"), QStringLiteral("prefer"), preferFields(), QString());
        // The earlier preferences may hold no row; one empty row is added so that the updates
        // below have a row to set.
        if (cdata::select(QStringLiteral("select record from prefer")).rows.isEmpty()) cdata::insert(QStringLiteral("prefer"), {});
        // The kept directory is used when it is not blank; otherwise the folder imported from
        // becomes it.
        const QString keptDir = kept.rows.isEmpty() ? QString() : kept.rows.first().value(0).toString().trimmed();
        QVariantMap keep{{QStringLiteral("cDir"), keptDir.isEmpty() ? Folder.trimmed() : keptDir}};
        QString set = QStringLiteral("update prefer set impqodir=:cDir");
        // The other kept values are written back only when the company had a preferences row
        // before.
        if (!kept.rows.isEmpty()) {
            keep.insert(QStringLiteral("cFile"), kept.rows.first().value(1));
            keep.insert(QStringLiteral("lLog"), kept.rows.first().value(2));
            keep.insert(QStringLiteral("nLines"), kept.rows.first().value(3));
            keep.insert(QStringLiteral("nDec"), kept.rows.first().value(4));
            set += QStringLiteral(", impgifile=:cFile, loguser=:lLog, loglines=:nLines, decplaces=:nDec");
        }
        cdata::execute(set, keep);
        const db::Result srcPref = S.select(QStringLiteral("select * from ") + S.table(QStringLiteral("prefer")));
        // Only the first earlier row is read; each default account is followed from its earlier GL
        // record to the code and then to the new record.
        if (!srcPref.rows.isEmpty()) {
            for (const auto& [from, to] : kDefaultAccounts) {
                if (srcPref.columnIndex(QLatin1String(from)) < 0) continue;
                const qint64 link = srcPref.value(0, QLatin1String(from)).toLongLong();
                // A missing column, a link to no earlier GL code or a code not copied leaves that
                // preference unchanged.
                if (!srcGlCode.contains(link) || !gl.contains(srcGlCode.value(link))) continue;
                cdata::execute(QStringLiteral("update prefer set ") + QLatin1String(to) + QStringLiteral("=:nRecord"), {{QStringLiteral("nRecord"), gl.value(srcGlCode.value(link))}});
            }
        }
        // The default tax codes are the records of TX and SR in this company's tax codes.
        cdata::execute(QStringLiteral("update prefer set defpurtaxrecno=:nPur, defsaletaxrecno=:nSale, emailyes=False"),
                       {{QStringLiteral("nPur"), cdata::scalar(QStringLiteral("select record from taxcode where code='TX' "))},
                        {QStringLiteral("nSale"), cdata::scalar(QStringLiteral("select record from taxcode where code='SR' "))}});
        // Two statements in one call: a zero cash-sale or cash-purchase account takes the
        // receiving or paying bank.
        cdata::execute(QStringLiteral("update prefer set defcashsale=defrcvbank where defcashsale=0; update prefer set defcashpur=defpaybank where defcashpur=0"));
        done();

        step(QStringLiteral("Removing and importing stock codes..."));
        cdata::execute(QStringLiteral("delete from stokdat"));
        copyTable(S, QStringLiteral("stokdat"), QStringLiteral("stokdat"), stockFields(), QStringLiteral("code"));
        // Every invoice line is written against a non-stock item, so one is added when the copied
        // stock has none.
        if (cdata::select(QStringLiteral("select record from stokdat where nonstock")).rows.isEmpty()) {
            const QHash<QString, qint64> stock = records(QStringLiteral("stokdat"), QStringLiteral("code"));
            QString code = QStringLiteral("NS");
            // Stock codes are stored in capitals, so "NS" is compared as such; when it is taken
            // the first free code from NS1 to NS999 is used, and NSFOUND when all are taken.
            if (stock.contains(code)) {
                code = QStringLiteral("NSFOUND");
                for (int n = 1; n <= 999; ++n) {
                    if (!stock.contains(QStringLiteral("NS") + QString::number(n))) {
                        code = QStringLiteral("NS") + QString::number(n);
                        break;
                    }
                }
            }
            cdata::insert(QStringLiteral("stokdat"), {{QStringLiteral("code"), code},
                                                      {QStringLiteral("nonstock"), true},
                                                      {QStringLiteral("name"), QStringLiteral("Non-Stock Item")},
                                                      {QStringLiteral("fulldesc"), QStringLiteral("Non-Stock Item")},
                                                      {QStringLiteral("ums"), QStringLiteral("EA")}});
        }
        done();
        step(QStringLiteral("Removing stock receipts/adjustments/movement..."));
        // Stock receipts, adjustments, movements and opening stock are removed and not imported.
        cdata::execute(QStringLiteral("delete from stokrct; delete from stokrct2; delete from stokadj; delete from stokadj2; delete from stokmove; delete from stokob;"));
        done();
        step(QStringLiteral("Removing asset ledger..."));
        // The asset ledger, assets and asset categories are removed and not imported.
        cdata::execute(QStringLiteral("delete from aledger; delete from asset; delete from assetcat;"));
        done();

        step(QStringLiteral("Removing and importing debtor codes..."));
        cdata::execute(QStringLiteral("delete from ardata"));
        // Copied after areas, salesmen and types, whose new records the links below take.
        copyTable(S, QStringLiteral("ardata"), QStringLiteral("ardata"), debtorFields(), QStringLiteral("arpcode"));
        const QHash<QString, qint64> areas = records(QStringLiteral("area"), QStringLiteral("code")), sps = records(QStringLiteral("sp"), QStringLiteral("code")),
                                     types = records(QStringLiteral("arptype"), QStringLiteral("code"));
        const qint64 areaFallback = firstRecord(QStringLiteral("area")), spFallback = firstRecord(QStringLiteral("sp")),
                     typeFallback = firstRecord(QStringLiteral("arptype"));
        const QHash<QString, qint64> debtors = records(QStringLiteral("ardata"), QStringLiteral("arpcode"));
        // The earlier debtors with the codes of their area, salesman and type, in capitals as they
        // were stored here.
        const db::Result links = S.select(QStringLiteral("select upper(a.arpcode) as arpcode, upper(b.code) as areacode, upper(c.code) as spcode, upper(d.code) as dtypecode, "
                                                         "a.arparearecno, a.arpsprecno, a.arpdtyperecno from ") +
                                          S.table(QStringLiteral("ardata")) + QStringLiteral(" a left join ") + S.table(QStringLiteral("area")) +
                                          QStringLiteral(" b on (a.arparearecno=b.record) left join ") + S.table(QStringLiteral("sp")) +
                                          QStringLiteral(" c on (a.arpsprecno=c.record) left join ") + S.table(QStringLiteral("arptype")) +
                                          QStringLiteral(" d on (a.arpdtyperecno=d.record)"));
        for (int i = 0; i < links.rows.size(); ++i) {
            // A link without a code takes the first row; a code that is gone is -1.
            auto link = [&](const char* codeField, const char* linkField, const QHash<QString, qint64>& map, qint64 fallback) -> qint64 {
                const QVariant code = links.value(i, QLatin1String(codeField));
                // No code with an earlier link above 0 means the link pointed at a row that is
                // gone, and gives -1; no code with a link of 0 or less gives the first record of
                // the table.
                if (code.isNull() || code.toString().isEmpty()) return links.value(i, QLatin1String(linkField)).toLongLong() > 0 ? -1 : fallback;
                return map.value(code.toString(), -1);
            };
            cdata::execute(QStringLiteral("update ardata set arparearecno=:nArea, arpsprecno=:nSp, arpdtyperecno=:nType where record=:nRecord"),
                           {{QStringLiteral("nArea"), link("areacode", "arparearecno", areas, areaFallback)},
                            {QStringLiteral("nSp"), link("spcode", "arpsprecno", sps, spFallback)},
                            {QStringLiteral("nType"), link("dtypecode", "arpdtyperecno", types, typeFallback)},
                            {QStringLiteral("nRecord"), debtors.value(links.value(i, QStringLiteral("arpcode")).toString(), -1)}});
        }
        done();

        // Invoices of either side: their codes are looked up in capitals, as
        // the steps above stored them.
        const db::Result nonStock = cdata::select(QStringLiteral("select record, name from stokdat order by nonstock desc, record"));
        const qint64 nsRecord = nonStock.rows.isEmpty() ? -1 : nonStock.rows.first().value(0).toLongLong();
        const QString nsName = nonStock.rows.isEmpty() ? QString() : nonStock.rows.first().value(1).toString();
        auto importInvoices = [&](bool Debtors) {
            const QString hdr = Debtors ? QStringLiteral("arinv") : QStringLiteral("apinv");
            const QString party = Debtors ? QStringLiteral("ardata") : QStringLiteral("apdata");
            const QString target = Debtors ? QStringLiteral("sales") : QStringLiteral("apinv");
            const QString lines = Debtors ? QStringLiteral("salesdet") : QStringLiteral("apinv2");
            const QHash<QString, qint64> parties = records(party, QStringLiteral("arpcode"));
            // The first batch of the module, DI for debtors and CI for creditors; -1 is written
            // when there is none.
            const QVariant batch = cdata::scalar(QStringLiteral("select record from batch where module=:cModule order by module, batchid"),
                                                 {{QStringLiteral("cModule"), Debtors ? QStringLiteral("DI") : QStringLiteral("CI")}});
            // The ACCOUNT pay type, or the first pay type when there is no such code.
            QVariant payType = cdata::scalar(QStringLiteral("select record from paytype where code='ACCOUNT'"));
            if (!payType.isValid()) payType = cdata::scalar(QStringLiteral("select record from paytype order by record"));
            // Ordered by party code and invoice number, so the lines of one invoice follow each
            // other and one header serves them.
            const std::unique_ptr<db::Cursor> rows = S.stream(QStringLiteral("select c.arpcode, a.tranno, a.trandate as trandate, a.ref as ref, a.amt as hdramt, d.glcode as ctrlglcode, "
                                                            "a.remarks, e.glcode as detglcode, b.amt as detamt from ") +
                                             S.table(hdr) + QStringLiteral(" a left join ") + S.table(hdr + QStringLiteral("2")) +
                                             QStringLiteral(" b on (a.record=b.tranrecno) left join ") + S.table(party) +
                                             QStringLiteral(" c on (a.arprecno=c.record) left join ") + S.table(QStringLiteral("glac")) +
                                             QStringLiteral(" d on (a.glrecno=d.record) left join ") + S.table(QStringLiteral("glac")) +
                                             QStringLiteral(" e on (b.glrecno=e.record) order by c.arpcode, a.tranno "));
            // The salesman and area of every debtor, read once.
            QHash<qint64, std::pair<QVariant, QVariant>> debtorLinks;
            // Debtor invoices take their salesman and area from the debtor as it stands after the
            // step above.
            if (Debtors) {
                for (const db::Row& r : cdata::select(QStringLiteral("select record, arpsprecno, arparearecno from ardata")).rows)
                    debtorLinks.insert(r.value(0).toLongLong(), {r.value(1), r.value(2)});
            }
            QString lastKey;
            qint64 header = 0;
            const auto value = [&rows](const QString& name) { return rows->value(name); };
            while (rows->next()) {
                const QString code = value(QStringLiteral("arpcode")).toString();
                // The unit separator keeps code and number apart: "A" with invoice "12" and "A1"
                // with invoice "2" give different keys.
                const QString key = code + QLatin1Char('\x1f') + value(QStringLiteral("tranno")).toString();
                // A new header when the key changes, and for the first row, while header is still
                // 0.
                if (key != lastKey || header == 0) {
                    lastKey = key;
                    // -1 when the invoice's party code is not among the new parties.
                    const qint64 partyRec = recordOf(parties, code);
                    db::FieldValues h{{QStringLiteral("arprecno"), partyRec},
                                      {QStringLiteral("date"), value(QStringLiteral("trandate"))},
                                      {QStringLiteral("invno"), value(QStringLiteral("tranno"))},
                                      {QStringLiteral("othrref"), value(QStringLiteral("ref"))},
                                      {QStringLiteral("ctrlrecno"), recordOf(gl, value(QStringLiteral("ctrlglcode")))},
                                      {QStringLiteral("grossamt"), value(QStringLiteral("hdramt"))},
                                      {QStringLiteral("netamt"), value(QStringLiteral("hdramt"))},
                                      {QStringLiteral("remarks"), value(QStringLiteral("remarks"))},
                                      {QStringLiteral("batchrecno"), batch.isValid() ? batch.toLongLong() : -1}};
                    if (Debtors) {
                        const auto d = debtorLinks.constFind(partyRec);
                        h.append({QStringLiteral("payrecno"), payType});
                        // An invoice whose party was not found gets -1 for its salesman and area.
                        h.append({QStringLiteral("sprecno"), d == debtorLinks.cend() ? QVariant(-1) : d->first});
                        h.append({QStringLiteral("arearecno"), d == debtorLinks.cend() ? QVariant(-1) : d->second});
                    }
                    header = cdata::insert(target, h);
                }
                // An earlier header with no lines still comes as one row, with a null amount that
                // reads as 0, and so gets one line of 0.
                const double amount = value(QStringLiteral("detamt")).toDouble();
                // Each earlier line becomes a line of quantity 1 whose unit price, gross amount
                // and total are all the earlier amount.
                cdata::insert(lines, {{QStringLiteral("salerecno"), header},
                                      {QStringLiteral("glrecno"), recordOf(gl, value(QStringLiteral("detglcode")))},
                                      {QStringLiteral("stkrecno"), nsRecord},
                                      {QStringLiteral("maindesc"), nsName},
                                      {QStringLiteral("adddesc"), nsName},
                                      {QStringLiteral("qty"), 1},
                                      {QStringLiteral("unitp"), amount},
                                      {QStringLiteral("grossamt"), amount},
                                      {QStringLiteral("total"), amount}});
            }
        };
        step(QStringLiteral("Removing and importing debtor invoices..."));
        // Both tables are emptied before the debtor invoices go in.
        cdata::execute(QStringLiteral("delete from sales; delete from salesdet;"));
        importInvoices(true);
        done();
        step(QStringLiteral("Removing debtor credit notes..."));
        // Debtor credit notes, debit notes and their applications are removed and not imported.
        cdata::execute(QStringLiteral("delete from arcn; delete from arcn2; delete from arcninv;"));
        done();
        step(QStringLiteral("Removing debtor debit notes..."));
        cdata::execute(QStringLiteral("delete from ardn; delete from ardn2; delete from ardninv;"));
        done();
        step(QStringLiteral("Removing and importing creditor codes..."));
        cdata::execute(QStringLiteral("delete from apdata"));
        // Copied before the creditor invoices, whose party map importInvoices reads from apdata.
        copyTable(S, QStringLiteral("apdata"), QStringLiteral("apdata"), partyFields(), QStringLiteral("arpcode"));
        done();
        step(QStringLiteral("Removing and importing creditor invoices..."));
        cdata::execute(QStringLiteral("delete from apinv; delete from apinv2;"));
        importInvoices(false);
        done();
        step(QStringLiteral("Removing creditor credit notes..."));
        cdata::execute(QStringLiteral("delete from apcn; delete from apcn2; delete from apcninv;"));
        done();
        step(QStringLiteral("Removing creditor debit notes..."));
        cdata::execute(QStringLiteral("delete from apdn; delete from apdn2; delete from apdninv;"));
        done();

        step(QStringLiteral("Removing and importing opening GL balances..."));
        // Only earlier rows marked as openings (ob) are imported; all other GL ledger rows are
        // gone.
        cdata::execute(QStringLiteral("delete from gledger"));
        const db::Result openings = S.select(QStringLiteral("select b.glcode, a.trandate, a.vref as vref, a.ckoref as ckoref, a.desc, a.debit, a.credit, a.sdesc from ") +
                                             S.table(QStringLiteral("gledger")) + QStringLiteral(" a left join ") + S.table(QStringLiteral("glac")) +
                                             QStringLiteral(" b on (a.glcoderecno=b.record) where a.ob"));
        for (int i = 0; i < openings.rows.size(); ++i) {
            // Opening rows of the GL carry "GLOB", as every other part of the program writes them.
            cdata::insert(QStringLiteral("gledger"), {{QStringLiteral("glrecno"), recordOf(gl, openings.value(i, QStringLiteral("glcode")))},
                                                      {QStringLiteral("trandate"), openings.value(i, QStringLiteral("trandate"))},
                                                      {QStringLiteral("tranno"), openings.value(i, QStringLiteral("vref"))},
                                                      {QStringLiteral("addref"), openings.value(i, QStringLiteral("ckoref"))},
                                                      {QStringLiteral("desc"), openings.value(i, QStringLiteral("desc"))},
                                                      {QStringLiteral("sdesc"), openings.value(i, QStringLiteral("sdesc"))},
                                                      {QStringLiteral("debit"), openings.value(i, QStringLiteral("debit"))},
                                                      {QStringLiteral("credit"), openings.value(i, QStringLiteral("credit"))},
                                                      {QStringLiteral("trantype"), QStringLiteral("GLOB")},
                                                      {QStringLiteral("ob"), true}});
        }
        done();

        step(QStringLiteral("Removing and importing GL transactions..."));
        cdata::execute(QStringLiteral("delete from gltran; delete from gltran2; delete from arpgl;"));
        // The first GT batch, or -1 on each header when there is none.
        const QVariant gtBatch = cdata::scalar(QStringLiteral("select record from batch where module='GT' order by module, batchid"));
        // Read after both party steps, so that every application and ledger row finds the new
        // debtors and creditors.
        const QHash<QString, qint64> newDebtors = records(QStringLiteral("ardata"), QStringLiteral("arpcode")),
                                     newCreditors = records(QStringLiteral("apdata"), QStringLiteral("arpcode"));
        // The earlier headers joined to their lines and each line's GL code and type; a header
        // with no lines comes as one row with null line values.
        const db::Result trans = S.select(QStringLiteral("select a.record, a.trantype, a.trandate, a.vref as vref, a.ckoref as ckoref, a.desc as hdrdesc, a.amt as hdramt, "
                                                         "a.payee, a.entrytype, d.glcode, d.gltype, b.desc as detdesc, b.debit, b.credit from ") +
                                          S.table(QStringLiteral("gltran")) + QStringLiteral(" a left join ") + S.table(QStringLiteral("gltran2")) +
                                          QStringLiteral(" b on (a.record=b.gltranrecno) left join ") + S.table(QStringLiteral("glac")) +
                                          QStringLiteral(" d on (b.glcoderecno=d.record) where a.record>0"));
        QString lastVref;
        qint64 header = 0;
        bool debitApplied = false, creditApplied = false;
        for (int i = 0; i < trans.rows.size(); ++i) {
            const QString vref = trans.value(i, QStringLiteral("vref")).toString();
            // Headers are grouped by consecutive rows of the same reference, not by earlier
            // record.
            if (header == 0 || vref != lastVref) {
                lastVref = vref;
                // Each new header may again copy one application set on each side.
                debitApplied = creditApplied = false;
                header = cdata::insert(QStringLiteral("gltran"), {{QStringLiteral("trantype"), trans.value(i, QStringLiteral("trantype"))},
                                                                  {QStringLiteral("trandate"), trans.value(i, QStringLiteral("trandate"))},
                                                                  {QStringLiteral("tranno"), vref},
                                                                  {QStringLiteral("addref"), trans.value(i, QStringLiteral("ckoref"))},
                                                                  {QStringLiteral("payee"), trans.value(i, QStringLiteral("payee"))},
                                                                  {QStringLiteral("desc"), trans.value(i, QStringLiteral("hdrdesc"))},
                                                                  {QStringLiteral("amt"), trans.value(i, QStringLiteral("hdramt"))},
                                                                  {QStringLiteral("entrytype"), trans.value(i, QStringLiteral("entrytype"))},
                                                                  {QStringLiteral("batchrecno"), gtBatch.isValid() ? gtBatch.toLongLong() : -1},
                                                                  {QStringLiteral("userrecno"), CurrentUserRecNo}});
            }
            const double debit = trans.value(i, QStringLiteral("debit")).toDouble();
            const qint64 line = cdata::insert(QStringLiteral("gltran2"), {{QStringLiteral("gltranrecno"), header},
                                                                          {QStringLiteral("glrecno"), recordOf(gl, trans.value(i, QStringLiteral("glcode")))},
                                                                          {QStringLiteral("desc"), trans.value(i, QStringLiteral("detdesc"))},
                                                                          {QStringLiteral("debit"), debit},
                                                                          {QStringLiteral("credit"), trans.value(i, QStringLiteral("credit"))}});
            const QString type = trans.value(i, QStringLiteral("gltype")).toString().trimmed();
            // Applications belong only to lines on a debtor or creditor control account (types DL
            // and CL).
            if (type != QLatin1String("DL") && type != QLatin1String("CL")) continue;
            // Each application is copied once, onto the first control line of
            // its side: copying it for every such line would apply it twice.
            const bool isDebit = debit > 0;
            if ((isDebit && debitApplied) || (!isDebit && creditApplied)) continue;
            (isDebit ? debitApplied : creditApplied) = true;
            // The applications of the earlier header, with the party code from debtors or
            // creditors; only one of the two joins is read, as the debtor flag says.
            const db::Result apps = S.select(QStringLiteral("select a.invref, a.amt as appliedamt, a.debtor, b.arpcode as darpcode, c.arpcode as carpcode from ") +
                                                 S.table(QStringLiteral("arpgl")) + QStringLiteral(" a left join ") + S.table(QStringLiteral("ardata")) +
                                                 QStringLiteral(" b on (a.arprecno=b.record) left join ") + S.table(QStringLiteral("apdata")) +
                                                 QStringLiteral(" c on (a.arprecno=c.record) where a.gltranrecno=:nGltranrecno"),
                                             {{QStringLiteral("nGltranrecno"), trans.value(i, QStringLiteral("record"))}});
            for (int k = 0; k < apps.rows.size(); ++k) {
                const double applied = apps.value(k, QStringLiteral("appliedamt")).toDouble();
                // Positive applied amounts go with the debit line and negative ones with the
                // credit line; an amount of 0 is copied with neither.
                if (!((isDebit && applied > 0) || (!isDebit && applied < 0))) continue;
                // The flag also chooses which new parties the code is looked up in.
                const bool debtor = apps.value(k, QStringLiteral("debtor")).toBool();
                cdata::insert(QStringLiteral("arpgl"), {{QStringLiteral("gltranrecno"), header},
                                                        {QStringLiteral("gltranrecno2"), line},
                                                        {QStringLiteral("arprecno"), debtor ? recordOf(newDebtors, apps.value(k, QStringLiteral("darpcode")))
                                                                                            : recordOf(newCreditors, apps.value(k, QStringLiteral("carpcode")))},
                                                        {QStringLiteral("invref"), apps.value(k, QStringLiteral("invref"))},
                                                        {QStringLiteral("amt"), applied},
                                                        {QStringLiteral("debtor"), debtor}});
            }
        }
        done();

        for (const bool Debtors : {true, false}) {
            const QString party = Debtors ? QStringLiteral("ardata") : QStringLiteral("apdata");
            const QString ledger = Debtors ? QStringLiteral("arledger") : QStringLiteral("apledger");
            step(QStringLiteral("Removing and importing opening ") + (Debtors ? QStringLiteral("debtor") : QStringLiteral("creditor")) + QStringLiteral(" balances..."));
            // Each ledger is emptied and takes only the earlier rows marked as openings, written
            // with type OB.
            cdata::execute(QStringLiteral("delete from ") + ledger);
            // A copy of the chosen map, so one loop serves both sides.
            const QHash<QString, qint64> parties = Debtors ? newDebtors : newCreditors;
            const db::Result rows = S.select(QStringLiteral("select b.arpcode, a.trandate, a.invref, a.ref, a.ckoref, a.debit, a.left from ") + S.table(ledger) +
                                             QStringLiteral(" a left join ") + S.table(party) + QStringLiteral(" b on (a.arprecno=b.record) where a.ob"));
            for (int i = 0; i < rows.rows.size(); ++i) {
                cdata::insert(ledger, {{QStringLiteral("arprecno"), recordOf(parties, rows.value(i, QStringLiteral("arpcode")))},
                                       {QStringLiteral("trandate"), rows.value(i, QStringLiteral("trandate"))},
                                       {QStringLiteral("invref"), rows.value(i, QStringLiteral("invref"))},
                                       {QStringLiteral("ref"), rows.value(i, QStringLiteral("ref"))},
                                       {QStringLiteral("ckoref"), rows.value(i, QStringLiteral("ckoref"))},
                                       {QStringLiteral("debit"), rows.value(i, QStringLiteral("debit"))},
                                       {QStringLiteral("left"), rows.value(i, QStringLiteral("left"))},
                                       {QStringLiteral("trantype"), QStringLiteral("OB")},
                                       {QStringLiteral("ob"), true}});
            }
            done();
        }
        // Written inside the transaction, so the log entry is committed with the data.
        WriteUserLog(kCaption, QStringLiteral("IMPORT"), QString());
        // The commit's result is returned as notDurable; ok is set only after it.
        out.notDurable = CommitSave(t);
        out.ok = true;
    } catch (const db::Error& e) {
        // Any db::Error of the rebuild ends here with ok still false and no commit made.
        out.error = e.message();
        return out;
    }
    // The current user again, from the imported users.
    db::Result u = cdata::select(QStringLiteral("select record, name, access, override from mnpsmain where name=:cName"), {{QStringLiteral("cName"), CurrentUserName}});
    // Another user takes over only when the import brought no user of the current name.
    if (u.rows.isEmpty()) u = cdata::select(QStringLiteral("select record, name, access, override from mnpsmain order by record"));
    if (!u.rows.isEmpty()) {
        CurrentUserRecNo = u.rows.first().value(0).toInt();
        CurrentUserName = u.rows.first().value(1).toString();
        CurrentUserAccess = u.rows.first().value(2).toInt();
        CurrentUserOverride = u.rows.first().value(3).toBool();
    }
    // Marks the company's data as changed for the rest of the program.
    Settings[slot::DataChanged] = true;
    // A blank line in the log before the last message.
    step(QString());
    step(QStringLiteral("Import completed."));
    return out;
}
