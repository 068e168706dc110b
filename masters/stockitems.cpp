/*
 * Builds, reads, checks and saves the stock item rows of `stokdat` as maps keyed by column name,
 * and makes the SQL and parameter for the stock search. NewStockItem and CopyStockItem give an
 * unsaved map with record 0. StockItemLinks turns the stored record numbers into typed codes for
 * the form. SaveStockItem turns those codes back into record numbers inside its save, then writes
 * the fields of saveFields in that order. The Check functions return an empty string when a value
 * passes and a message otherwise, and query the company data through the small helpers above them.
 */
#include "masters/stockitems.h"

#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <exception>

namespace {

// Returns the first column of the first row, or a null QVariant when no row comes back, so a
// caller's toInt gives 0 and toString gives an empty string.
QVariant first(const QString& sql, const QVariantMap& params = {})
{
    const db::Result r = cdata::select(sql, params);
    return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
}

// Pairs each column name with that row's value; row must be an index within r.rows.
QVariantMap rowMap(const db::Result& r, int row)
{
    QVariantMap m;
    for (int c = 0; c < r.columns.size(); ++c) m.insert(r.columns.at(c), r.rows.at(row).value(c));
    return m;
}

const QStringList& numberFields()
{
    // Written as doubles by the save; NewStockItem sets all of them to 0.0 before raising
    // baseprice and msrp to 1.0.
    static const QStringList f{"baseprice", "baseprice1", "baseprice2", "baseprice3", "baseprice4", "baseprice5",
                               "reorder", "minimum", "maximum", "stdcost", "msrp"};
    return f;
}

// The fields the save writes, in order.
const QStringList& saveFields()
{
    // record and qtyonhand are not listed, so the save never writes them; NewStockItem seeds every
    // field listed here with a null value.
    static const QStringList f{"code", "nonstock", "taxrecno", "purtaxrecno", "barcode", "name", "fulldesc", "ums",
                               "baseprice", "baseprice1", "baseprice2", "baseprice3", "baseprice4", "baseprice5",
                               "reorder", "minimum", "maximum", "costmethod", "stdcost", "binno", "supp1recno",
                               "supp2recno", "packing", "salerecno", "purrecno", "msrp", "iscsnc", "catrecno", "hide"};
    return f;
}

// How a field's value is written: 'l' logical, 'n' number, 'c' text.
QChar valueKind(const QString& field)
{
    // Logical wins first; integers and numberFields both give 'n', and the save then tells them
    // apart. For example "hide" gives 'l', "taxrecno" and "baseprice" give 'n', "binno" gives 'c'.
    static const QStringList logical{"nonstock", "iscsnc", "hide"};
    static const QStringList integers{"taxrecno", "purtaxrecno", "supp1recno", "supp2recno", "salerecno", "purrecno",
                                      "catrecno"};
    return logical.contains(field) ? u'l' : (integers.contains(field) || numberFields().contains(field)) ? u'n' : u'c';
}

int recordOf(const QString& table, const QString& field, const QString& code)
{
    // A blank or all-space code gives 0 without a query, and a code with no match also gives 0,
    // because first returns null. Only the code is bound as a parameter; table and field go into
    // the SQL text as given.
    if (code.trimmed().isEmpty()) return 0;
    return first(QStringLiteral("select record from ") + table + QStringLiteral(" where ") + field +
                     QStringLiteral("=:cCode and record>0"),
                 {{QStringLiteral("cCode"), code}})
        .toInt();
}

QString codeOf(const QString& table, const QString& field, int record)
{
    // A record of 0 or below means no link and gives an empty string without a query.
    if (record <= 0) return {};
    return first(QStringLiteral("select ") + field + QStringLiteral(" from ") + table +
                     QStringLiteral(" where record=:nRecord"),
                 {{QStringLiteral("nRecord"), record}})
        .toString();
}

// Reads one column of the first preferences row; with no row it gives an empty string, which
// NewStockItem's toInt turns into 0.
QString prefer(const char* field) { return first(QStringLiteral("select ") + QString::fromLatin1(field) + QStringLiteral(" from prefer")).toString(); }

}  // namespace

QVariantMap NewStockItem(const QString& Name)
{
    QVariantMap m;
    // Seeds every save field as null first, so the map carries fields not set below, such as
    // barcode, binno and packing.
    for (const QString& f : saveFields()) m.insert(f, QVariant());
    const QString name = Name.isEmpty() ? QStringLiteral("*New Name") : Name;
    m[QStringLiteral("record")] = 0;
    m[QStringLiteral("code")] = QStringLiteral("NEW CODE");
    m[QStringLiteral("name")] = name;
    m[QStringLiteral("fulldesc")] = name;
    m[QStringLiteral("ums")] = QStringLiteral("EA");
    m[QStringLiteral("taxrecno")] = prefer("defsaletaxrecno").toInt();
    m[QStringLiteral("purtaxrecno")] = prefer("defpurtaxrecno").toInt();
    m[QStringLiteral("salerecno")] = prefer("defsales").toInt();
    m[QStringLiteral("purrecno")] = prefer("defpurchases").toInt();
    m[QStringLiteral("costmethod")] = QStringLiteral("FIFO");
    // The category with the lowest code; 0 when stokcat has no rows.
    m[QStringLiteral("catrecno")] = first(QStringLiteral("select record from stokcat order by code")).toInt();
    // Must run before the two lines after it, which raise baseprice and msrp from 0.0 to 1.0.
    for (const QString& f : numberFields()) m[f] = 0.0;
    m[QStringLiteral("baseprice")] = 1.0;
    m[QStringLiteral("msrp")] = 1.0;
    m[QStringLiteral("qtyonhand")] = 0.0;
    m[QStringLiteral("supp1recno")] = 0;
    m[QStringLiteral("supp2recno")] = 0;
    m[QStringLiteral("nonstock")] = false;
    m[QStringLiteral("iscsnc")] = false;
    m[QStringLiteral("hide")] = false;
    return m;
}

QVariantMap ReadStockItem(int RecordNo)
{
    const db::Result r = cdata::select(QStringLiteral("select * from stokdat where record=:nRecord"),
                                       {{QStringLiteral("nRecord"), RecordNo}});
    // An empty map when no row has this record; CopyStockItem relies on that to fall back to a
    // plain new item.
    return r.rows.isEmpty() ? QVariantMap() : rowMap(r, 0);
}

QVariantMap CopyStockItem(int RecordNo)
{
    const QVariantMap src = ReadStockItem(RecordNo);
    // Fields not in the copied list keep the new item's defaults, and record stays 0, so saving
    // the copy adds a row.
    QVariantMap m = NewStockItem();
    if (src.isEmpty()) return m;
    static const QStringList copied{"nonstock", "taxrecno", "purtaxrecno", "name", "fulldesc", "ums", "baseprice",
                                    "baseprice1", "baseprice2", "baseprice3", "baseprice4", "baseprice5", "reorder",
                                    "minimum", "maximum", "salerecno", "purrecno", "stdcost", "costmethod", "msrp",
                                    "iscsnc", "catrecno", "hide", "binno", "supp1", "supp2", "supp1recno",
                                    "supp2recno", "packing"};
    for (const QString& f : copied) m[f] = src.value(f);
    // The code is cleared, so CheckStockCode answers "Code cannot be blank" until a code is typed.
    m[QStringLiteral("code")] = QString();
    m[QStringLiteral("barcode")] = QString();
    m[QStringLiteral("qtyonhand")] = 0.0;
    // sourcecode is not a save field, so it is never written to stokdat.
    m[QStringLiteral("sourcecode")] = src.value(QStringLiteral("code"));
    return m;
}

StockLinks StockItemLinks(const QVariantMap& Item)
{
    StockLinks l;
    // Each record number is looked up in its own table; 0, or a record that matches nothing, gives
    // a blank code.
    l.taxcode = codeOf(QStringLiteral("taxcode"), QStringLiteral("code"), Item.value(QStringLiteral("taxrecno")).toInt());
    l.purtaxcode = codeOf(QStringLiteral("taxcode"), QStringLiteral("code"), Item.value(QStringLiteral("purtaxrecno")).toInt());
    l.supp1 = codeOf(QStringLiteral("apdata"), QStringLiteral("arpcode"), Item.value(QStringLiteral("supp1recno")).toInt());
    l.supp2 = codeOf(QStringLiteral("apdata"), QStringLiteral("arpcode"), Item.value(QStringLiteral("supp2recno")).toInt());
    l.salecode = codeOf(QStringLiteral("glac"), QStringLiteral("glcode"), Item.value(QStringLiteral("salerecno")).toInt());
    l.purcode = codeOf(QStringLiteral("glac"), QStringLiteral("glcode"), Item.value(QStringLiteral("purrecno")).toInt());
    return l;
}

QString CheckStockCode(const QString& Code, int Record)
{
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    // Only rows with record above 0 count.
    const db::Result r = cdata::select(QStringLiteral("select record from stokdat where code=:cCode and record>0 "),
                                       {{QStringLiteral("cCode"), Code}});
    // Any match other than the item itself is a duplicate; while adding (Record 0), any match at
    // all is. If code "A1" is held by record 7, Record 7 passes, while Record 0 or 9 gets
    // "Duplicate code found".
    for (const db::Row& row : r.rows)
        if (Record <= 0 || row.value(0).toInt() != Record) return QStringLiteral("Duplicate code found");
    return {};
}

QString CheckStockName(const QString& Name)
{
    return Name.trimmed().isEmpty() ? QStringLiteral("Name cannot be blank") : QString();
}

QString CheckStockUnit(const QString& Unit)
{
    return Unit.trimmed().isEmpty() ? QStringLiteral("Unit of measure cannot be blank") : QString();
}

QString CheckBarcode(const QString& Text, bool Ean13)
{
    // Only the EAN-13 type is checked; any text passes otherwise.
    if (Text.isEmpty() || !Ean13) return {};
    // Needs 12 or 13 characters that pass IsDigits. Eleven digits fail, and so does a 13-character
    // value holding a space.
    if (Text.size() >= 12 && Text.size() <= 13 && IsDigits(Text)) return {};
    return QStringLiteral("Field can only contain 12 digits (or 13, if a check digit is included)");
}

QString CheckDefaultPrice(const QString& Code, const QString& Text)
{
    // Rounded to four decimals before comparing, so "0.00004" becomes 0.
    const double v = RoundDecimals(4, ParseAmount(Text));
    // A code beginning with "!" may have a price of 0. For example, "0" passes with code "!SVC"
    // but fails with code "A1".
    if (Code.startsWith(QLatin1Char('!'))) return v < 0 ? QStringLiteral("Value cannot be negative") : QString();
    return v > 0 ? QString() : QStringLiteral("Value must be more than 0.00");
}

QString CheckNotNegativeAmount(const QString& Text)
{
    // Also rounded to four decimals, so "-0.00004" counts as 0 and passes.
    return RoundDecimals(4, ParseAmount(Text)) < 0 ? QStringLiteral("Value cannot be negative") : QString();
}

QString CheckTaxCode(const QString& Typed, QChar Kind)
{
    const QString Code = Typed.trimmed();
    if (Code.isEmpty()) return {};
    // A null type means no tax code has this code.
    const QVariant type = first(QStringLiteral("select type from taxcode where code=:cCode"), {{QStringLiteral("cCode"), Code}});
    if (type.isNull()) return QStringLiteral("Tax code is not valid");
    // The type must start with Kind. The message says "purchase" for any Kind other than 'S'.
    if (!type.toString().startsWith(Kind))
        return QStringLiteral("Tax code is not a ") + (Kind == u'S' ? QStringLiteral("supply") : QStringLiteral("purchase")) +
               QStringLiteral(" type");
    return {};
}

QString CheckSupplierCode(const QString& Typed)
{
    const QString Code = Typed.trimmed();
    // Blank passes; otherwise the code must match an apdata row with a record above 0.
    if (Code.isEmpty() || recordOf(QStringLiteral("apdata"), QStringLiteral("arpcode"), Code) > 0) return {};
    return QStringLiteral("Code is not valid");
}

QString CheckGLCode(const QString& Typed)
{
    const QString Code = Typed.trimmed();
    if (Code.isEmpty() || recordOf(QStringLiteral("glac"), QStringLiteral("glcode"), Code) > 0) return {};
    return QStringLiteral("Code is not valid");
}

QString TaxCodeDescription(const QString& Typed)
{
    const QString Code = Typed.trimmed();
    if (Code.isEmpty()) return {};
    // Empty for a blank code or for one that matches no tax code.
    return first(QStringLiteral("select desc from taxcode where code=:cCode"), {{QStringLiteral("cCode"), Code}}).toString();
}

QString SupplierName(const QString& Typed)
{
    const QString Code = Typed.trimmed();
    if (Code.isEmpty()) return {};
    return first(QStringLiteral("select arpname from apdata where arpcode=:cCode"), {{QStringLiteral("cCode"), Code}}).toString();
}

QString GLCodeName(const QString& Typed)
{
    const QString Code = Typed.trimmed();
    if (Code.isEmpty()) return {};
    return first(QStringLiteral("select glname from glac where glcode=:cCode"), {{QStringLiteral("cCode"), Code}}).toString();
}

int SaveStockItem(StockSaveMode Mode, const QVariantMap& Item, const StockLinks& Links, const QVariantMap& AsRead,
                  SaveResult* Outcome)
{
    // Add and AddFrom both insert a new row; only Change updates the existing one.
    const bool adding = Mode != StockSaveMode::Change;
    const int record = Item.value(QStringLiteral("record")).toInt();
    QVariantMap row = Item;
    const QString code = row.value(QStringLiteral("code")).toString();
    // nonstock is always derived from the code and overrides the map's value; for example,
    // "!FREIGHT" gives true.
    row[QStringLiteral("nonstock")] = code.startsWith(QLatin1Char('!'));
    // A change returns the item's own record; an insert replaces it with the new record.
    int saved = record;
    // The lambda returns the reason for refusing, or an empty string once everything is written;
    // result.saved() then decides between the record and 0.
    const SaveResult result = RunSave(QStringLiteral("SaveStockItem"), [&]() -> QString {
        // Checked again under the write lock: another workstation may have
        // taken the code since the field was left.
        if (const QString why = CheckStockCode(code, adding ? 0 : record); !why.isEmpty()) return why;
        // The links are resolved inside the save, so a code removed since it was typed gives 0,
        // and so does a blank code.
        row[QStringLiteral("supp1recno")] = recordOf(QStringLiteral("apdata"), QStringLiteral("arpcode"), Links.supp1);
        row[QStringLiteral("supp2recno")] = recordOf(QStringLiteral("apdata"), QStringLiteral("arpcode"), Links.supp2);
        row[QStringLiteral("salerecno")] = recordOf(QStringLiteral("glac"), QStringLiteral("glcode"), Links.salecode);
        row[QStringLiteral("purrecno")] = recordOf(QStringLiteral("glac"), QStringLiteral("glcode"), Links.purcode);
        row[QStringLiteral("taxrecno")] = recordOf(QStringLiteral("taxcode"), QStringLiteral("code"), Links.taxcode);
        row[QStringLiteral("purtaxrecno")] = recordOf(QStringLiteral("taxcode"), QStringLiteral("code"), Links.purtaxcode);

        const QString module = Mode == StockSaveMode::Add       ? QStringLiteral("Add")
                               : Mode == StockSaveMode::AddFrom ? QStringLiteral("Add From")
                                                                : QStringLiteral("Change");
        const QString action = Mode == StockSaveMode::Add       ? QStringLiteral("ADD")
                               : Mode == StockSaveMode::AddFrom ? QStringLiteral("ADDFROM")
                                                                : QStringLiteral("CHANGE");
        // Written before the stock row, in the same save, so a refusal or failure later in the
        // lambda leaves neither row kept.
        WriteUserLog(module + QStringLiteral(" Stock Data"), action, code);

        // Built in saveFields order. Logical fields go in as bools, numberFields as doubles, the
        // other 'n' fields as ints, and text as strings, with a null value becoming an empty
        // string.
        db::FieldValues values;
        for (const QString& f : saveFields()) {
            const QChar kind = valueKind(f);
            const QVariant v = row.value(f);
            if (kind == u'l')
                values.append({f, v.toBool()});
            else if (numberFields().contains(f))
                values.append({f, v.toDouble()});
            else if (kind == u'n')
                values.append({f, v.toInt()});
            else
                values.append({f, v.isNull() ? QString() : v.toString()});
        }
        // A change of an item deleted meanwhile fails (db::Error) rather
        // than reporting the save of a row that is not there.
        if (adding)
            saved = static_cast<int>(cdata::insert(QStringLiteral("stokdat"), values));
        else
            cdata::updateChanged(QStringLiteral("stokdat"), record, AsRead, values);
        return QString();
    });
    // Outcome is optional; pass it to learn why the result is 0.
    if (Outcome) *Outcome = result;
    return result.saved() ? saved : 0;
}

QString StockSearchSql(int By)
{
    // By 1 searches barcode, 2 searches code, and any other value searches name.
    const QString field = By == 1 ? QStringLiteral("barcode") : By == 2 ? QStringLiteral("code") : QStringLiteral("name");
    // upper() on the column matches the capitals of StockSearchPattern, and escape '\' matches its
    // escaping; :cSearch takes that pattern.
    return QStringLiteral("select record, barcode, code, name, ums from stokdat where upper(") + field +
           QStringLiteral(") like :cSearch escape '\\' order by ") + field;
}

QString StockSearchPattern(const QString& Text)
{
    QString t = Text.toUpper();
    // Backslashes are doubled first, so the backslashes added for "%" and "_" are not doubled
    // again.
    t.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    t.replace(QLatin1String("%"), QLatin1String("\\%"));
    t.replace(QLatin1String("_"), QLatin1String("\\_"));
    // For example, "50%_a" becomes "%50\%\_A%".
    return QLatin1Char('%') + t + QLatin1Char('%');
}

QString StockSearchCountText(int Count)
{
    // Only a count of 1 is singular, so 0 gives "0 records found".
    return QString::number(Count) + QStringLiteral(" record") + (Count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" found");
}
