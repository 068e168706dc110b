#pragma once
// Helpers the rebuild's stages share.

#include "maintenance/rebuild.h"

#include "platform/db/cursor.h"
#include "platform/ui/jobrunner.h"
#include "services/companydata.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace rebuild {

// The nine kinds of transaction that belong to a batch: log name, table,
// batch module and number field.
struct BatchedKind {
    const char* name;
    const char* table;
    const char* module;
    const char* number;
};
inline constexpr BatchedKind kBatchedKinds[] = {
    {"general ledger", "gltran", "GT", "tranno"},
    {"debtors' invoice", "sales", "DI", "invno"},
    {"debtors' credit note", "arcn", "DC", "invno"},
    {"debtors' debit note", "ardn", "DD", "invno"},
    {"creditors' invoice", "apinv", "CI", "invno"},
    {"creditors' credit note", "apcn", "CC", "invno"},
    {"creditors' debit note", "apdn", "CD", "invno"},
    {"debtors' consignment", "consign", "DN", "invno"},
    {"stock adjustment", "stokadj", "SA", "tranno"},
};

// A step's log line and, when it ends, "Done" (and the suffix).
inline void step(RebuildRun& Run, const QString& Line)
{
    Run.Report.log(Line);
}
inline void stepDone(RebuildRun& Run, int Findings = 0)
{
    Run.Report.done(Findings > 0 ? QStringLiteral(" (Errors encountered)") : QString());
    if (Findings > 0) Run.ErrorsFound = true;
}

// A value of the cursor's current row by column name; Default when the
// table has no such column.
inline QVariant field(const db::Cursor& C, const QString& Name, const QVariant& Default = QVariant())
{
    const int i = C.columnIndex(Name);
    return i < 0 ? Default : C.value(i);
}

// One column of a small table as a map from `record` (accounts, tax codes,
// parties): read once per stage, not once per row.
inline QHash<int, QVariant> recordMap(const QString& Table, const QString& Column)
{
    QHash<int, QVariant> m;
    db::Cursor c(cdata::database(), QStringLiteral("select record, ") + Column + QStringLiteral(" from ") + Table);
    while (c.next()) m.insert(c.value(0).toInt(), c.value(1));
    return m;
}

// The rows of a table in `record` order, read a block at a time, so that a
// stage walking a large table never holds all of it. Select is the
// statement up to its FROM clause's table ("select * from sales"); Where an
// extra condition (or empty). Rows written meanwhile with a higher record
// are read too, as a cursor over the table would read them.
class RecordPages {
public:
    RecordPages(const QString& Select, const QString& Where = QString(), const QVariantMap& Params = {}, int Block = 1000)
        : select_(Select), where_(Where), params_(Params), block_(Block)
    {
    }
    bool next()
    {
        for (;;) {
            if (cursor_ && cursor_->next()) {
                ++inBlock_;
                after_ = cursor_->value(QStringLiteral("record")).toLongLong();
                return true;
            }
            if (cursor_ && inBlock_ < block_) return false;
            QVariantMap p = params_;
            p.insert(QStringLiteral("nPageAfter"), after_);
            cursor_ = std::make_unique<db::Cursor>(
                cdata::database(),
                select_ + QStringLiteral(" where record>:nPageAfter") +
                    (where_.isEmpty() ? QString() : QStringLiteral(" and (") + where_ + QLatin1Char(')')) +
                    QStringLiteral(" order by record top %1").arg(block_),
                p);
            inBlock_ = 0;
            if (!cursor_->next()) return false;
            ++inBlock_;
            after_ = cursor_->value(QStringLiteral("record")).toLongLong();
            return true;
        }
    }
    const db::Cursor& row() const { return *cursor_; }
    QVariant value(int Column) const { return cursor_->value(Column); }

private:
    QString select_, where_;
    QVariantMap params_;
    int block_;
    qint64 after_ = 0;
    int inBlock_ = 0;
    std::unique_ptr<db::Cursor> cursor_;
};

inline qint64 count(const QString& Sql, const QVariantMap& Params = {})
{
    return cdata::scalar(Sql, Params).toLongLong();
}

// The table module's cursors that a stage reads or writes through, opened
// on the job's own thread (a cursor opened on another thread would write
// through that thread's connection, outside the job's transaction) and
// closed again at the end. A name may carry the index to open the cursor
// in: "tblStokdat:record".
class WorkerTables {
public:
    explicit WorkerTables(const QStringList& Names);
    ~WorkerTables();
    WorkerTables(const WorkerTables&) = delete;
    WorkerTables& operator=(const WorkerTables&) = delete;

private:
    QStringList names_;
};

// The table module's cursors closed for the length of a stage, so that the
// posting routines, which write through such a cursor while it is open,
// write by their statements on the job's own connection instead. A cursor
// reads its whole list of rows again after any other write of the job,
// which made each appended row cost as much as the table held.
class PostingByStatements {
public:
    explicit PostingByStatements(const QStringList& Names);
    ~PostingByStatements();
    PostingByStatements(const PostingByStatements&) = delete;
    PostingByStatements& operator=(const PostingByStatements&) = delete;

private:
    QStringList names_;
};

}  // namespace rebuild
