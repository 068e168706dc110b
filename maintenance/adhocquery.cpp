#include "maintenance/adhocquery.h"

#include "core/globals.h"
#include "platform/db/commitsave.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/db/scriptrun.h"
#include "platform/db/sql.h"
#include "platform/sys/ownfiles.h"
#include "services/companydata.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <optional>

#include <xlsxwriter.h>

namespace {

// The table of the workstation's first scratch name: the start-up reserves
// names as files ("nc1C8B.dat"), the engine knows the table as nc1c8b.
QString scratchTable()
{
    QString name = Settings[slot::ScratchName1].toString().trimmed();
    if (name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) name.chop(4);
    return name.toLower();
}

// What a typed script may do: work on the company's rows in the run's own
// transaction, make and drop only "zz" tables and the workstation's scratch
// tables, and never see or set a user's password.
db::ScriptLimits scriptLimits()
{
    db::ScriptLimits limits;
    limits.scratchTables << QStringLiteral("zz*");
    for (int s = ScratchNameFirstSlot; s < ScratchNameFirstSlot + ScratchNameCount; ++s) {
        QString name = Settings[s].toString().trimmed();
        if (name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) name.chop(4);
        if (!name.isEmpty()) limits.scratchTables << name;
    }
    limits.hiddenColumns << QStringLiteral("mnpsmain.password");
    return limits;
}

// A field of the scratch table for a result column.
db::FieldDef scratchField(const QString& Name, const db::FieldDef& Source)
{
    db::FieldDef f = Source;
    f.name = Name;
    f.defaultValue = QString();
    f.upperCase = false;
    switch (f.type) {
    case db::FieldType::AutoInc:
        f.type = db::FieldType::Integer;
        f.typeText = QStringLiteral("Integer");
        break;
    case db::FieldType::Invalid:
        f.type = db::FieldType::Memo;
        f.typeText = QStringLiteral("Memo");
        f.size = 0;
        break;
    case db::FieldType::String:
        if (f.size <= 0) f.size = 255;
        break;
    default:
        break;
    }
    return f;
}

}  // namespace

QString CheckQueryScript(const QString& Script)
{
    const QString s = Script.trimmed();
    if (s.isEmpty()) return QStringLiteral("Field cannot be blank");
    static const QRegularExpression into(QStringLiteral("(^|\\s)into\\s+(.{0,2})"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto it = into.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2).compare(QStringLiteral("zz"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("INTO file name must start with ") + QStringLiteral("\"zz\"") + QStringLiteral(" (without quotes)");
    }
    return QString();
}

QString CheckQueryName(const QString& Name, qint64 Record)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    const db::Result r = cdata::select(QStringLiteral("select record from vaqcmd where name=:cName and record>0 "),
                                       {{QStringLiteral("cName"), Name.trimmed()}});
    for (const db::Row& row : r.rows) {
        if (row.value(0).toLongLong() != Record) return QStringLiteral("Duplicate name found");
    }
    return QString();
}

QString NormaliseExportFileName(const QString& Typed)
{
    QString t = Typed.trimmed();
    if (t.isEmpty()) return t;
    const qsizetype slash = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
    QString folder = t.left(slash + 1), file = t.mid(slash + 1).toUpper();
    if (!file.endsWith(QStringLiteral(".XLS"))) {
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        return (dot < 0 ? file : file.left(dot)) + QStringLiteral(".XLS");
    }
    return folder + file;
}

QString NextNewQueryName()
{
    int n = 1;
    for (; n < 10; ++n) {
        const QString name = QStringLiteral("New Query ") + QString::number(n);
        if (cdata::select(QStringLiteral("select record from vaqcmd where name=:cName"), {{QStringLiteral("cName"), name}}).rows.isEmpty()) break;
    }
    return QStringLiteral("New Query ") + QString::number(n);
}

QueryRunOutcome RunQueryScript(const QString& Script, bool Test, const std::function<bool()>& StopRequested)
{
    QueryRunOutcome out;
    if (Script.trimmed().isEmpty()) return out;
    try {
        db::Database& data = cdata::database();
        // A script that writes runs in one transaction, undone by Test or by
        // a failure. A script that only reads takes no write lock, and reads
        // a copy of the company's tables taken at its start: a long read of
        // the tables themselves would hold their file's lock, and keep every
        // other workstation from saving, for as long as it ran.
        std::optional<db::Transaction> t;
        std::optional<db::ReadSnapshot> copy;
        qint64 affected = 0;
        db::Result r;
        bool onlyReads = false;
        {
            // Under the limits already: looking at a statement resolves the
            // folders it names, and a folder the script may not name must
            // not be opened for it.
            db::ScriptGuard guard(data, scriptLimits());
            onlyReads = db::scriptOnlyReads(data, Script);
        }
        if (onlyReads) {
            try {
                copy.emplace(data, StopRequested);
            } catch (const db::Error&) {
                // No room for the copy: the script reads the tables
                // themselves rather than not at all.
                if (StopRequested && StopRequested()) throw;
            }
        } else {
            t.emplace(data);
        }
        {
            db::Database& source = copy ? copy->database() : data;
            db::ScriptGuard guard(source, scriptLimits());
            const db::ScriptStop stop(source, StopRequested);
            r = db::runSql(source, Script, {}, &affected);
        }
        copy.reset();
        out.rows = r.columns.isEmpty() ? static_cast<int>(affected) : static_cast<int>(r.rows.size());
        if (Test) {
            // The test only checks the script: whatever it changed is undone
            // when the transaction goes out of scope.
            out.ok = true;
            return out;
        }
        const QString scratch = scratchTable();
        if (!r.columns.isEmpty() && !scratch.isEmpty()) {
            if (!t) t.emplace(data);
            db::TableDef def;
            def.name = scratch;
            for (int c = 0; c < r.columns.size(); ++c) def.fields << scratchField(r.columns.at(c), r.fields.value(c));
            if (db::tableExists(data, scratch)) db::dropTable(data, scratch);
            db::createTable(data, def);
            for (const db::Row& row : r.rows) {
                db::FieldValues values;
                for (int c = 0; c < r.columns.size(); ++c) values.append({r.columns.at(c), row.value(c)});
                db::insertRow(data, scratch, values);
            }
            r = db::runSql(data, QStringLiteral("select * from ") + scratch);
        }
        out.result = r;
        if (t) out.notDurable = CommitSave(*t);
        out.ok = true;
    } catch (const db::Error& e) {
        out = QueryRunOutcome();
        out.stopped = StopRequested && StopRequested();
        out.diskFull = !out.stopped && e.code() == db::ErrDiskFull;
    }
    return out;
}

QString ExportQueryResult(const db::Result& Result, const QString& FileName)
{
    QString file = FileName;
    if (file.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) file += file.endsWith(QStringLiteral(".XLS")) ? QStringLiteral("X") : QStringLiteral("x");
    // Never through a link planted under its name (the default folder is
    // the company folder): the library writes the working file by its
    // descriptor, and the whole file then takes the name.
    sys::OwnFileReplacement out(file);
    if (!out.open()) return QString();
    const QByteArray name = QFile::encodeName(out.deviceName());
    lxw_workbook* book = workbook_new(name.constData());
    if (!book) return QString();
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* stampFormat = workbook_add_format(book);
    format_set_num_format(stampFormat, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < Result.columns.size(); ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), Result.columns.at(c).toUtf8().constData(), nullptr);
    }
    for (int r = 0; r < Result.rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < Result.columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const QVariant v = Result.rows.at(r).value(c);
            if (v.isNull() || !v.isValid()) continue;
            switch (v.typeId()) {
            case QMetaType::Bool:
                worksheet_write_string(sheet, row, col, v.toBool() ? "True" : "False", nullptr);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &dt, dateFormat);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime d = v.toDateTime();
                lxw_datetime dt = {d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(), double(d.time().second())};
                worksheet_write_datetime(sheet, row, col, &dt, stampFormat);
                break;
            }
            default:
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
                break;
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR || !out.commit()) return QString();
    return file;
}
