/*
 * Checks a financial-statement format's fields and writes or removes its `glformat` row.
 * SaveFormat stores the content together with a line-number column built by FormatLineNumbers,
 * writes the row and a user-log entry in one transaction, and finishes with CommitSave.
 * DeleteFormat reads the name, logs it and deletes the row in one transaction. StoreFormatText
 * replaces only the text, and only while the stored text still matches what was read.
 */
#include "reports/formatstore.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QRegularExpression>

QString FormatLineNumbers(const QString& Content)
{
    QString t = Content;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // CR LF is folded to LF first so each line counts once. A trailing line break adds an empty
    // last piece, so "a\r\nb\r\n" counts 3 lines and empty content still counts 1.
    const qsizetype lines = t.split(QLatin1Char('\n')).size();
    QString out;
    for (qsizetype i = 1; i <= lines; ++i) out += QString::number(i) + QLatin1String("\r\n");
    return out;
}

QString CheckFormatName(const QString& Name, int Record)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    // Rows with record 0 or below are left out, so they never count as duplicates.
    const db::Result r = cdata::select(QStringLiteral("select record from glformat where formname=:cFormname and record>0 "),
                                       {{QStringLiteral("cFormname"), Name}});
    if (r.rows.isEmpty()) return {};
    // When changing a row, a single match that is that same row is not a duplicate; while adding
    // (Record 0), any match is one.
    if (Record > 0 && r.rows.size() == 1 && r.value(0, QStringLiteral("record")).toInt() == Record) return {};
    return QStringLiteral("Duplicate name found");
}

QString CheckFormatGlTypes(const QString& Types)
{
    QString rest = Types;
    // Every allowed code, comma and space is stripped; anything left over fails. "BS, PL" leaves
    // nothing and passes, while "BSX" leaves "X" and fails.
    rest.remove(QRegularExpression(QStringLiteral("BS|PL|RE|DL|CL|,| ")));
    return rest.isEmpty() ? QString() : QStringLiteral("Field contains invalid types or characters");
}

QString CheckFormatContent(const QString& Content)
{
    return Content.trimmed().isEmpty() ? QStringLiteral("Content cannot be blank") : QString();
}

SavedRecord SaveFormat(int Record, const QString& Name, const QString& GlTypes, const QString& Content,
                       const QDateTime& Created, const QVariantMap& AsRead)
{
    db::Transaction tx(cdata::database());
    const db::FieldValues values{{QStringLiteral("formname"), Name},
                                 {QStringLiteral("gltype"), GlTypes},
                                 {QStringLiteral("formlines"), FormatLineNumbers(Content)},
                                 {QStringLiteral("formcontent"), Content},
                                 {QStringLiteral("created"), Created}};
    int record = Record;
    // With AsRead, only the differing fields are written through updateChanged. Without it, every
    // field is overwritten; a new row takes the record the insert returns.
    if (Record > 0 && !AsRead.isEmpty()) cdata::updateChanged(QStringLiteral("glformat"), Record, AsRead, values, {QStringLiteral("created")});
    else if (Record > 0) cdata::update(QStringLiteral("glformat"), Record, values);
    else record = static_cast<int>(cdata::insert(QStringLiteral("glformat"), values));
    // The action is chosen from Record as passed, so an add logs "ADD" even though record now
    // holds the new row's number.
    WriteUserLog(Record > 0 ? QStringLiteral("Change Format") : QStringLiteral("Add Format"),
                 Record > 0 ? QStringLiteral("CHANGE") : QStringLiteral("ADD"), Name);
    return {record, CommitSave(tx)};
}

void DeleteFormat(int Record)
{
    db::Transaction tx(cdata::database());
    // The name is read before the delete so that the log entry can still name the format.
    const QString name = cdata::scalar(QStringLiteral("select formname from glformat where record=:r"), {{QStringLiteral("r"), Record}}).toString();
    WriteUserLog(QStringLiteral("Delete Format"), QStringLiteral("DELETE"), name);
    cdata::execute(QStringLiteral("delete from glformat where record=:r"), {{QStringLiteral("r"), Record}});
    CommitSave(tx);
}

void StoreFormatText(int Record, const QString& Content, const QString& AsRead)
{
    // The last map holds the update against the text as read.
    cdata::update(QStringLiteral("glformat"), Record, {{QStringLiteral("formcontent"), Content}},
                  {{QStringLiteral("formcontent"), AsRead}});
}
