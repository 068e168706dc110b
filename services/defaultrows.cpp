/*
 * Fills a company's tables with starter rows and brings rows written by older versions up to date.
 * The routines that take a db::Table mostly add rows only when the table is empty, writing through
 * appendRow and changeRow; changeRow edits whatever row the table is positioned on, so callers
 * locate the row first. SetPreferenceDefaults, SetGLTypeDefaults and CorrectTaxCodes also correct
 * rows that already exist. SetQueryDefaults seeds tables behind a query, chosen by a token: it
 * writes with SQL through cdata while the query is closed, then reopens the query so the new row
 * shows. The area, business-type and salesman adders return the new record, or 0 when they add
 * nothing, and LinkDebtorsToDefaults gives those records to debtors that have none.
 */
#include "services/defaultrows.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "core/gltypes.h"
#include "services/companydata.h"

#include <QDate>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Sets each named field of the current row, in list order. The row must already be in append or
// edit state; posting is left to the caller, so the caller can set further fields before posting.
void setFields(db::DataSet& t, Values values)
{
    for (const auto& [name, value] : values) t.fieldByName(QString::fromLatin1(name)).setValue(value);
}

// Appends one row and returns its record number.
int appendRow(db::Table& t, Values values)
{
    // The record number is read after post, from the row just written, so it is the number the row
    // was posted with.
    t.append();
    setFields(t, values);
    t.post();
    return t.fieldByName(QStringLiteral("record")).asInteger();
}

// Edits the row the table is positioned on, so the caller must have moved to the right row first,
// for example with findCode.
void changeRow(db::Table& t, Values values)
{
    t.edit();
    setFields(t, values);
    t.post();
}

// The record a statement selects first (QueryInt on "MyData"), 0 without one.
int recordOf(const QString& sql)
{
    return QueryInt(sql, QStringLiteral("record"), QStringLiteral("Default"), QStringLiteral("MyData"));
}

// Moves the table's cursor to the first row whose code matches, and reports whether one was found.
// The other helpers and changeRow rely on this cursor move.
bool findCode(db::Table& t, const QString& code)
{
    return t.locate(QStringLiteral("code"), code);
}

// Puts a blank line between lines, as CR LF twice, so three lines give two separators.
QString paragraphs(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n\r\n"));
}

QString firstReminderText()
{
    return paragraphs({QStringLiteral("Our records indicate that the invoices detailed in the statement of accounts "
                                      "attached for the amount of &odamt remain outstanding for payment."),
                       QStringLiteral("We would be grateful if you could prepare and remit the payment to us as soon "
                                      "as possible."),
                       QStringLiteral("If you have any queries, please do not hesitate to contact us."),
                       QStringLiteral("Kindly ignore this reminder if payment has been made.")});
}

QString secondReminderText()
{
    return paragraphs({QStringLiteral("Our records indicate that despite our earlier reminder(s), the invoices "
                                      "detailed in the statement of accounts attached for the amount of &odamt "
                                      "remain outstanding for payment."),
                       QStringLiteral("We would be grateful if you could prepare and remit the payment to us as soon "
                                      "as possible."),
                       QStringLiteral("If you have any queries, please do not hesitate to contact us."),
                       QStringLiteral("Kindly ignore this reminder if payment has been made.")});
}

QString statementMailText()
{
    return paragraphs({QStringLiteral("Your statement is attached."),
                       QStringLiteral("Thank you for your prompt payment of the account balance."),
                       QStringLiteral("If you have any queries, please do not hesitate to contact us."),
                       QStringLiteral("Accounts Department")});
}

// Comes from the system clock, not from ProgramDate. The seeded entry period and batch dates
// follow the real year, while the report dates in SetPreferenceDefaults follow ProgramDate.
int thisYear()
{
    return QDate::currentDate().year();
}

}  // namespace

void SetPreferenceDefaults(db::Table& Prefer)
{
    // Only an empty table gets the placeholder company row. The two tax records are looked up by
    // code and are 0 when no such tax code exists yet.
    if (Prefer.isEmpty()) {
        const int year = thisYear();
        Prefer.append();
        setFields(Prefer,
                  {
                      {"conumber", QStringLiteral("123456-X")},
                      {"coadd1", QStringLiteral("Address Line 1")},
                      {"coadd2", QStringLiteral("Address Line 2")},
                      {"coadd3", QStringLiteral("Address Line 3")},
                      {"cotel1", QStringLiteral("03-0000 0000")},
                      {"cotel2", QStringLiteral("03-0000 0001")},
                      {"cocontact", QStringLiteral("Contact Person")},
                      {"coemail", QStringLiteral("accounts@example.com")},
                      {"cowebsite", QStringLiteral("www.example.com")},
                      {"cofax", QString()},
                      {"codesignate", QStringLiteral("Manager")},
                      {"entrydate1", QDate(year, 1, 1)},
                      {"entrydate2", QDate(year, 12, 31)},
                      {"currentyear", year},
                      {"defpurtaxrecno", recordOf(QStringLiteral("select record from taxcode where code='TX' "))},
                      {"defsaletaxrecno", recordOf(QStringLiteral("select record from taxcode where code='SR' "))},
                  });
        Prefer.post();
        // Gives reports a company name for the newly seeded folder.
        ReportParams[1] = QStringLiteral("SAMPLE COMPANY");
    }
    // Each later check fills a single field only when it is null or empty, so values the user has
    // set are kept. This also lets a row from an older folder gain newly added fields.
    Prefer.first();
    if (Prefer.fieldByName(QStringLiteral("lastrepdate1")).isNull()) {
        // The last report period runs from the first day of ProgramDate's month to ProgramDate
        // itself.
        changeRow(Prefer,
                  {{"lastrepdate1", QDate(ProgramDate.year(), ProgramDate.month(), 1)}, {"lastrepdate2", ProgramDate}});
    }
    if (Prefer.fieldByName(QStringLiteral("rmdtext1")).asString().isEmpty()) {
        changeRow(Prefer, {{"rmdtext1", firstReminderText()}});
    }
    if (Prefer.fieldByName(QStringLiteral("rmdtext2")).asString().isEmpty()) {
        changeRow(Prefer, {{"rmdtext2", firstReminderText()}});
    }
    if (Prefer.fieldByName(QStringLiteral("rmdtext3")).asString().isEmpty()) {
        changeRow(Prefer, {{"rmdtext3", secondReminderText()}});
    }
    if (Prefer.fieldByName(QStringLiteral("emailbody")).asString().isEmpty()) {
        changeRow(Prefer, {{"emailbody", statementMailText()}});
    }
    // Unlike the checks above, this one overwrites any different value, so the field always ends
    // up "2.0".
    if (Prefer.fieldByName(QStringLiteral("gafversion")).asString() != QLatin1String("2.0")) {
        changeRow(Prefer, {{"gafversion", QStringLiteral("2.0")}});
    }
}

void AddFirstDebtor(db::Table& Ardata)
{
    // Seeds a debtor only into an empty table. A table that already has any debtor is left
    // unchanged.
    if (!Ardata.isEmpty()) return;
    appendRow(Ardata,
              {{"arpcode", QStringLiteral("D1")}, {"arpname", QStringLiteral("First Debtor")}, {"arpterms", 0}});
}

void AddFirstCreditor(db::Table& Apdata)
{
    if (!Apdata.isEmpty()) return;
    appendRow(Apdata, {{"arpcode", QStringLiteral("C1")}, {"arpname", QStringLiteral("First Creditor")}});
}

int AddDefaultArea(db::Table& Area)
{
    // Returns 0 when areas already exist, so LinkDebtorsToDefaults then leaves the debtors' areas
    // alone.
    if (!Area.isEmpty()) return 0;
    return appendRow(Area, {{"code", QStringLiteral("KL")}, {"name", QStringLiteral("Kuala Lumpur")}});
}

int AddDefaultSalesman(db::Table& Sp)
{
    // Checks for the code "NS" through the code index rather than for an empty table. The salesman
    // is added even when others exist, and only 0 comes back when "NS" is already there.
    Sp.setIndexName(QStringLiteral("code"));
    if (Sp.findKey({QStringLiteral("NS")})) return 0;
    return appendRow(Sp, {{"code", QStringLiteral("NS")}, {"name", QStringLiteral("No Salesman")}});
}

int AddDefaultBusinessType(db::Table& Arptype)
{
    if (!Arptype.isEmpty()) return 0;
    return appendRow(Arptype, {{"code", QStringLiteral("TRADE")}, {"name", QStringLiteral("Trading")}});
}

// Builds up to three update statements and runs them in one call. A record of 0 or less skips its
// statement, so when all three are 0 nothing is executed. Only debtors whose link is 0 or negative
// are changed; debtors already linked keep their link.
void LinkDebtorsToDefaults(int AreaRecNo, int BusinessTypeRecNo, int SalesmanRecNo)
{
    QString sql;
    if (AreaRecNo > 0) {
        sql += QStringLiteral("update ardata set arparearecno=%1 where arparearecno<=0; ").arg(AreaRecNo);
    }
    if (BusinessTypeRecNo > 0) {
        sql += QStringLiteral("update ardata set arpdtyperecno=%1 where arpdtyperecno<=0; ").arg(BusinessTypeRecNo);
    }
    if (SalesmanRecNo > 0) {
        sql += QStringLiteral("update ardata set arpsprecno=%1 where arpsprecno<=0; ").arg(SalesmanRecNo);
    }
    if (!sql.trimmed().isEmpty()) cdata::execute(sql);
}

void AddPaymentTypes(db::Table& Paytype)
{
    // The three payment types are appended in this order. Only the card type is flagged ccard.
    if (!Paytype.isEmpty()) return;
    appendRow(Paytype, {{"code", QStringLiteral("CASH")}, {"name", QStringLiteral("Cash")}});
    appendRow(Paytype, {{"code", QStringLiteral("CCARD")},
                        {"name", QStringLiteral("Credit Card - VISA/MASTERCARD")},
                        {"ccard", true}});
    appendRow(Paytype, {{"code", QStringLiteral("ACCOUNT")}, {"name", QStringLiteral("Account credit")}});
}

void AddCardTypes(db::Table& Cctype)
{
    if (!Cctype.isEmpty()) return;
    appendRow(Cctype, {{"code", QStringLiteral("VISA")}, {"name", QStringLiteral("VISA")}});
    appendRow(Cctype, {{"code", QStringLiteral("MC")}, {"name", QStringLiteral("MasterCard")}});
}

void AddDefaultBank(db::Table& Bankname)
{
    if (!Bankname.isEmpty()) return;
    appendRow(Bankname, {{"code", QStringLiteral("RHB")}, {"name", QStringLiteral("RHB Bank Berhad")}});
}

void AddNonStockItem(db::Table& Stokdat)
{
    Stokdat.setIndexName(QStringLiteral("code"));
    if (!Stokdat.isEmpty()) return;
    appendRow(Stokdat,
              {{"code", QStringLiteral("!NS")}, {"name", QStringLiteral("Non-Stock Item")}, {"nonstock", true}});
}

void AddStatementLayouts(db::Table& Bspl)
{
    // Each layout is a two-column statement with fixed display options. The first layout is the
    // profit and loss one (pl true), comparing month-to-date with year-to-date; the second is the
    // balance sheet, comparing this year's year-to-date with last year's.
    if (!Bspl.isEmpty()) return;
    const auto layout = [&Bspl](const QString& name, const QString& title, const QString& col1, const QString& col2,
                                bool pl) {
        appendRow(Bspl, {{"name", name},
                         {"is12months", false},
                         {"skipallzero", false},
                         {"grouping", false},
                         {"capsonpltext", true},
                         {"showvar", false},
                         {"showvarprct", false},
                         {"reporttitle", title},
                         {"col1form", col1},
                         {"col2form", col2},
                         {"pl", pl}});
    };
    layout(QStringLiteral("CY Month-To-Date Vs CY Year-To-Date"), QStringLiteral("PROFIT AND LOSS ACCOUNT"),
           QStringLiteral("1MTDCY"), QStringLiteral("YTDCY"), true);
    layout(QStringLiteral("CY Year-To-Date Vs LY Year-To-Date"), QStringLiteral("BALANCE SHEET"),
           QStringLiteral("YTDCY"), QStringLiteral("YTDLY"), false);
}

void AddBatches(db::Table& Batch, db::Table& Users)
{
    if (!Batch.isEmpty()) return;
    // Reads the first user's record to own the batches, or 0 when there are no users. The table is
    // closed again afterwards if it was closed on entry, so the caller finds it as it left it.
    const bool wasOpen = Users.active();
    Users.open();
    Users.first();
    const int user = Users.isEmpty() ? 0 : Users.fieldByName(QStringLiteral("record")).asInteger();
    if (!wasOpen) Users.close();

    const int year = thisYear();
    const std::pair<const char*, const char*> batches[] = {
        {"GT", "GL Transactions"},         {"DI", "Debtors' Invoices"},      {"DC", "Debtors' Credit Notes"},
        {"DD", "Debtors' Debit Notes"},    {"DN", "Debtors' Consignments"},  {"CI", "Creditors' Invoices"},
        {"CC", "Creditors' Credit Notes"}, {"CD", "Creditors' Debit Notes"}, {"SA", "Stock Adjustments"},
    };
    // Appends nine batches, one for each module code, each with batch id "1" and covering this
    // calendar year.
    for (const auto& [module, description] : batches) {
        appendRow(Batch, {{"module", QString::fromLatin1(module)},
                          {"description", QString::fromLatin1(description)},
                          {"batchid", QStringLiteral("1")},
                          {"userrecno", user},
                          {"startdate", QDate(year, 1, 1)},
                          {"enddate", QDate(year, 12, 31)}});
    }
}

void SetGLTypeDefaults(db::Table& Gltype)
{
    if (Gltype.isEmpty()) {
        // Only an empty table gets these five types. Each description is its number, a dash and
        // its name, for example "1 - Petty Cash Payment".
        const char* types[][3] = {
            {"1", "PC", "Petty Cash Payment"},
            {"2", "PV", "Cheque Payment"},
            {"3", "JV", "Journal Adjustment"},
            {"4", "RT", "Receipt"},
            {"5", "OT", "Others"},
        };
        for (const auto& t : types) {
            const QString no = QString::fromLatin1(t[0]);
            const QString code = QString::fromLatin1(t[1]);
            appendRow(Gltype, {{"typeno", no},
                               {"shortcode", code},
                               {"desc", no + QStringLiteral(" - ") + QString::fromLatin1(t[2])},
                               {"srcdoc", code}});
        }
    }
    // Rows of older folders hold "NA" until they get their source document.
    for (Gltype.first(); !Gltype.eof(); Gltype.next()) {
        // On a matching row the short code is replaced by the row's own srcdoc value. Rows with
        // any other short code are left as they are.
        if (Gltype.fieldByName(QStringLiteral("shortcode")).asString() == QLatin1String("NA")) {
            changeRow(Gltype, {{"shortcode", Gltype.fieldByName(QStringLiteral("srcdoc")).asString()}});
        }
    }
    // GLTypeNos is loaded only when it is empty, so codes already loaded are not reloaded.
    if (GLTypeNos.isEmpty()) LoadGLTypeCodes();
}

void CorrectTaxCodes(db::Table& Taxcode)
{
    db::Table& t = Taxcode;
    const auto setType = [&t](const QString& code, const QString& type) {
        // Changes the type only when the code exists and its type differs, so running this again
        // writes nothing.
        if (findCode(t, code) && t.fieldByName(QStringLiteral("type")).asString() != type) {
            changeRow(t, {{"type", type}});
        }
    };
    setType(QStringLiteral("TX"), QStringLiteral("PS"));
    setType(QStringLiteral("ZP"), QStringLiteral("PZ"));

    // A renamed code must not make a second row of the new code.
    const auto rename = [&t](const QString& from, const QString& to, const QString& desc = QString()) {
        // Does nothing when the target code already exists or the source code is missing. Because
        // the target is looked up first, the final lookup leaves the cursor on the source row,
        // which is the row edited. The description is changed only when one is given.
        if (findCode(t, to) || !findCode(t, from)) return;
        t.edit();
        t.fieldByName(QStringLiteral("code")).setAsString(to);
        if (!desc.isEmpty()) t.fieldByName(QStringLiteral("desc")).setAsString(desc);
        t.post();
    };
    rename(QStringLiteral("CG"), QStringLiteral("TX-CG"),
           QStringLiteral("Purchase with GST incurred for capital goods acquisition"));

    // Each listed code is renamed by appending " (?)", for example "EP" becomes "EP (?)". A code
    // already renamed is skipped, because its new name exists.
    for (const char* retired : {"EP", "GP", "IM-RE", "TX-ER", "NP", "RP", "ES-GU", "OS-OVN", "OS-OV", "OS-ER"}) {
        const QString code = QString::fromLatin1(retired);
        rename(code, code + QStringLiteral(" (?)"));
    }

    // These records are looked up once, before the loop, and are 0 when their code is absent. Rows
    // added below then carry 0 for that link.
    const int capital = recordOf(QStringLiteral("select record from taxanly where code='CAP'"));
    const int inputTax = recordOf(QStringLiteral("select record from glac where glcode='INPTAX'"));
    const int zeroTax = recordOf(QStringLiteral("select record from glac where glcode='ZEROTAX'"));
    const int outputTax = recordOf(QStringLiteral("select record from glac where glcode='OUTTAX'"));
    struct Missing {
        const char* code;
        const char* type;
        int order;
        const char* desc;
        int rate;
        int anly;
        int gl;
        const char* mapExp;
        const char* mapTax;
        bool notClaimable;
    };
    const Missing missing[] = {
        {"TX-CG", "PS", 63, "Purchase with GST incurred for capital goods acquisition", 6, capital, inputTax, "6a",
         "6b", false},
        {"IM-CG", "PS", 63, "Importation of capital goods with GST incurred", 6, capital, inputTax, "6a", "6b", false},
        {"TX-FRS", "PS", 70, "Purchase under Flat Rate Scheme", 2, 0, inputTax, "6a", "6b", false},
        {"TX-NC", "PS", 75, "GST incurred and choose not to claim the input tax", 6, 0, zeroTax, nullptr, nullptr,
         true},
        {"SR-MS", "SS", 55, "Standard-rated supplies under Margin Scheme", 6, 0, outputTax, "5a", "5b", false},
        {"SR-JWS", "SZ", 60, "Supplies under Approved Jeweller Scheme (AJS)", 0, 0, zeroTax, nullptr, nullptr, false},
        {"OS-TXM", "SZ", 65, "Out-of-scope supplies made outside Malaysia which will be taxable if made in Malaysia", 0,
         0, zeroTax, nullptr, nullptr, false},
        {"NTX", "SZ", 70, "Supplies with no tax chargeable", 0, 0, zeroTax, nullptr, nullptr, false},
        {"NS", "SZ", 75, "Matters to be treated as neither a supply of goods nor a supply of services", 0, 0, zeroTax,
         nullptr, nullptr, false},
        {"ZDA", "SZ", 80, "Supply of goods from Malaysia to Designated Area (Langkawi, Labuan & Tioman)", 0, 0, zeroTax,
         nullptr, nullptr, false},
    };
    // Only codes not yet present are appended, so existing rows keep their values and a second run
    // adds nothing.
    for (const Missing& m : missing) {
        if (findCode(t, QString::fromLatin1(m.code))) continue;
        t.append();
        setFields(t, {{"code", QString::fromLatin1(m.code)},
                      {"type", QString::fromLatin1(m.type)},
                      {"suppexporder", m.order},
                      {"desc", QString::fromLatin1(m.desc)},
                      {"rate", m.rate},
                      {"anlyrecno", m.anly},
                      {"glrecno", m.gl},
                      {"showinhelp", true}});
        // The two mapping fields are set only for entries that give them, and claimable is cleared
        // only for entries marked not claimable. Fields not set here keep the table's own default.
        if (m.mapExp) t.fieldByName(QStringLiteral("gst03mapexp")).setAsString(QString::fromLatin1(m.mapExp));
        if (m.mapTax) t.fieldByName(QStringLiteral("gst03maptax")).setAsString(QString::fromLatin1(m.mapTax));
        if (m.notClaimable) t.fieldByName(QStringLiteral("claimable")).setAsBoolean(false);
        t.post();
    }

    // The mapping is written only while TX's gst03mapexp is empty, so once it is set, later runs
    // skip this block. Each listed code gets both mappings when it is found; AJP gets only the tax
    // mapping.
    if (findCode(t, QStringLiteral("TX")) && t.fieldByName(QStringLiteral("gst03mapexp")).asString().isEmpty()) {
        for (const char* code : {"TX", "IM", "TX-43", "TX-RE"}) {
            if (findCode(t, QString::fromLatin1(code))) {
                changeRow(t, {{"gst03mapexp", QStringLiteral("6a")}, {"gst03maptax", QStringLiteral("6b")}});
            }
        }
        if (findCode(t, QStringLiteral("AJP"))) changeRow(t, {{"gst03maptax", QStringLiteral("6b")}});
    }

    // Writes only when BL is found and still claimable, so a row already not claimable is not
    // rewritten.
    if (findCode(t, QStringLiteral("BL")) && t.fieldByName(QStringLiteral("claimable")).asBoolean()) {
        changeRow(t, {{"claimable", false}});
    }

    // These renames go through the same guard, so a folder that already has the new code keeps
    // both rows unchanged.
    rename(QStringLiteral("TX-N43"), QStringLiteral("TX-ES"));
    rename(QStringLiteral("TX-E43"), QStringLiteral("TX-IES"));
    rename(QStringLiteral("ES43"), QStringLiteral("IES"));
}

void AddIndustryCodes(db::Table& Indcode)
{
    if (!Indcode.isEmpty()) return;
    // Appends five codes, padded to five digits, "00014" through "00018", each named "Industry "
    // followed by its code.
    for (int n = 14; n <= 18; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        appendRow(Indcode, {{"code", code}, {"name", QStringLiteral("Industry ") + code}});
    }
}

// ---------------------------------------------------------------- queries

namespace {

// Closing and reopening makes the query fetch again, so it shows rows written since it was last
// opened.
void reopen(db::Query& q)
{
    q.close();
    q.open();
}

void reopenWhenOpen(db::Query& q)
{
    // A closed query is left closed.
    if (q.active()) reopen(q);
}

QString programFolderTable(const QString& file)
{
    // Gives a quoted path in ProgramDir that the SQL uses as a table name, for example
    // "<ProgramDir>/colist.dat" in double quotes.
    return QLatin1Char('"') + ProgramDir + QLatin1Char('/') + file + QLatin1Char('"');
}

void addNonStockItemBySql()
{
    // The category "GEN" when there is one, else the first category.
    const db::Result categories = cdata::select(QStringLiteral("select record, code from stokcat "));
    // Starts from the first category and switches to "GEN" when found. With categories (5, "A")
    // and (9, "GEN") the item gets 9. With no categories it gets 0.
    int category = categories.rows.isEmpty() ? 0 : categories.value(0, QStringLiteral("record")).toInt();
    for (int row = 0; row < categories.rows.size(); ++row) {
        if (categories.value(row, QStringLiteral("code")).toString() == QLatin1String("GEN")) {
            category = categories.value(row, QStringLiteral("record")).toInt();
            break;
        }
    }
    cdata::execute(QStringLiteral("insert into stokdat (catrecno, code, name, fulldesc, nonstock) values (:nCatrecno, "
                                  "'!NS', 'Non-Stock Item', 'Non-Stock Item', True) "),
                   {{QStringLiteral("nCatrecno"), category}});
}

}  // namespace

void SetQueryDefaults(const QString& Token, db::Query& Query)
{
    static const QStringList seeded = {QStringLiteral("ardata"), QStringLiteral("apdata"),  QStringLiteral("colist"),
                                       QStringLiteral("cosele"), QStringLiteral("indcode"), QStringLiteral("stokcat"),
                                       QStringLiteral("stokdat")};
    // Tokens outside this list return at once and leave the query untouched.
    if (!seeded.contains(Token)) return;
    if (Token == QLatin1String("stokdat")) {
        // The stock table is checked for any code starting with "!", not for emptiness. A table
        // holding only ordinary items still gets the non-stock item.
        if (!Query.isEmpty()) {
            const int special =
                cdata::scalar(QStringLiteral("select record from stokdat where left(code,1)='!' ")).toInt();
            if (special >= 1) return;
        }
        // The query is closed while the row is inserted and then opened again, so it shows the new
        // item.
        Query.close();
        addNonStockItemBySql();
        Query.open();
        return;
    }
    // The other tokens are seeded only when their query has no rows.
    if (!Query.isEmpty()) return;
    Query.close();
    if (Token == QLatin1String("apdata")) {
        cdata::execute(QStringLiteral("insert into apdata (arpcode, arpname) values ('C1', 'First Creditor') "));
    } else if (Token == QLatin1String("ardata")) {
        cdata::execute(QStringLiteral("insert into ardata (arpcode, arpname) values ('D1', 'First Debtor') "));
    } else if (Token == QLatin1String("colist")) {
        const db::Database* data = db::Database::find(QStringLiteral("MyData"));
        // Before any company is chosen no name is held for reports: the
        // entry is then named as the company list names a new company, so
        // that the list and its entry form agree and the entry links to it.
        QString name = ReportParams[1].toString();
        // When no report name is held, the company name from prefer is tried next. If reading it
        // throws, the name is cleared, and an empty name becomes "NEW COMPANY".
        if (name.trimmed().isEmpty()) {
            try {
                name = cdata::scalar(QStringLiteral("select coname from prefer")).toString();
            } catch (const std::exception&) {
                name.clear();
            }
        }
        if (name.trimmed().isEmpty()) name = QStringLiteral("NEW COMPANY");
        // The new entry is marked as the default company for this year. Its directory is that of
        // the "MyData" database when it is found, and DataDir otherwise.
        cdata::execute(
            QStringLiteral("insert into ") + programFolderTable(QStringLiteral("colist.dat")) +
                QStringLiteral(" (cocode, yearend, coname, dirname, remarks, defcompany) values ('MAIN', %1, "
                               ":cConame, :cDirname, 'Default Company', True) ")
                    .arg(thisYear()),
            {{QStringLiteral("cConame"), name}, {QStringLiteral("cDirname"), data ? data->directory() : DataDir}});
    } else if (Token == QLatin1String("cosele")) {
        cdata::execute(QStringLiteral("insert into ") + programFolderTable(QStringLiteral("cosele.dat")) +
                       QStringLiteral(" (coname) values ('NEW COMPANY') "));
    } else if (Token == QLatin1String("indcode")) {
        const qint64 record =
            cdata::insert(QStringLiteral("indcode"), {{QStringLiteral("code"), QStringLiteral("00001")},
                                                      {QStringLiteral("name"), QStringLiteral("Trade Industry Code")}});
        // The new industry code is given to business types that have none (0 or less). The
        // business-type query is refetched only when dtaQry3 exists and that query is open.
        cdata::execute(QStringLiteral("update arptype set indcoderecno=:nRecord where indcoderecno<=0 "),
                       {{QStringLiteral("nRecord"), record}});
        if (dtaQry3) reopenWhenOpen(dtaQry3->qryArptype);
    } else if (Token == QLatin1String("stokcat")) {
        const qint64 record =
            cdata::insert(QStringLiteral("stokcat"), {{QStringLiteral("code"), QStringLiteral("GEN")},
                                                      {QStringLiteral("name"), QStringLiteral("General Stock")}});
        // The query is reopened before the stock update, and this branch returns early so it is
        // not opened a second time below. Only stock rows whose category is exactly 0 get the new
        // category.
        Query.open();
        cdata::execute(QStringLiteral("update stokdat set catrecno=:nRecord where catrecno=0 "),
                       {{QStringLiteral("nRecord"), record}});
        if (dtaQry3) reopenWhenOpen(dtaQry3->qryStokdat);
        return;
    }
    Query.open();
}
