#pragma once
// Long jobs (ledger rebuild, stock cost refresh, year-end closing, the
// consignment jobs...) run through one job runner: the job function runs on
// a worker thread with that thread's own database connection, inside one
// write transaction, while its window stays disabled. What the job shows
// (status text, log lines, the gauge, the closing message) is handed to the
// window by queued signals, so the worker never waits on the window.
//
// The transaction is the runner's, not the job's (a job that keeps its own
// transactions or files runs without it: JobOptions::transaction):
// - it begins before the job function runs (BEGIN IMMEDIATE). When another
//   workstation holds the write lock longer than the lock wait, the user is
//   told as the lock messages say ("The table you are trying to access is
//   currently locked. Please retry at a later time.") and the job function
//   never runs: nothing changes;
// - when the job function returns, the transaction commits, and only then is
//   the job's finish message shown (an information box; a warning, with the
//   engine's note on a second line, when the commit went in but could not
//   be made safe on the disk: the work is stored all the same);
// - any exception (an engine error, a lock that outlasts the wait during the
//   job, a std::exception of the job's own) rolls the whole job back; its
//   text is the job's failure message, shown as an error. Log lines already
//   handed over stay in the window; no finish message appears.
//
// Usage from a window (main thread):
//
//   runner_ = new ui::JobRunner(this);
//   connect(runner_, &ui::JobRunner::status, staMsg, &QLabel::setText);
//   ... logLine, lineDone, gauge, busy, finishing, finished ...
//   ui::JobOptions o;                       // database "MyData"
//   runner_->start(o, [=](ui::JobReport& r) { MyJob(r, flags); });
//
// and the same job function in a headless test:
//
//   ui::SyncJobRunner runner;
//   ui::JobResult res = runner.run(o, [&](ui::JobReport& r) { MyJob(r, flags); });
//   EXPECT_EQ(runner.handOvers(), QStringList{"status:Preparing...", ...});

#include "platform/sys/progress.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace ui {

// The gauge commands: "max" sets the maximum, "prg" the position, "done"
// moves the position to the maximum.
enum class GaugeCommand { Max, Progress, Done };

// What a job hands to its window. The job calls these on the worker thread;
// none of them waits for the window. A job passes its report on as the
// progress of the routines it calls: their steps become status texts, their
// positions the gauge and their log lines the job's log.
class JobReport : public ProgressSink {
public:
    ~JobReport() override = default;
    // The status panel's text.
    virtual void status(const QString& text) = 0;
    // A new log line (a step begins: "Removing Posted Data...").
    virtual void log(const QString& line) = 0;
    // The last log line gets "Done" + suffix (a step ends; the suffix is
    // usually empty, or a note such as " (Errors encountered)").
    virtual void done(const QString& suffix = QString()) = 0;
    // The gauge: Max with the row count, Progress with a running count, Done.
    virtual void gauge(GaugeCommand command, int value = 0) = 0;
    // Hourglass (true) or normal cursor (false), or any other busy sign the
    // window shows, such as its "do not interrupt" warning line.
    virtual void busy(bool on) = 0;
    // The closing message of a successful job: shown in an information box
    // after the transaction has committed, never before. The last call wins.
    // A text beginning "1:" is an outcome the user must heed though the
    // job's writes stand (nothing was found to do): shown, without those two
    // characters, in an error box.
    virtual void finish(const QString& text) = 0;

    void step(const QString& text) final { status(text); }
    // A new maximum is handed over only when it changes.
    void position(int position, int maximum) final
    {
        if (maximum != gaugeMax_) {
            gaugeMax_ = maximum;
            gauge(GaugeCommand::Max, maximum);
        }
        gauge(GaugeCommand::Progress, position);
    }
    void logLine(const QString& line) final { log(line); }
    void lineDone(const QString& suffix) final { done(suffix); }

private:
    int gaugeMax_ = -1;
};

// How a job runs.
struct JobOptions {
    // The named database ("MyData") or folder whose connection the job writes
    // through; the worker opens a connection of its own to that folder.
    QString databaseName = QStringLiteral("MyData");
    // How long the start waits for another workstation's write lock, in
    // milliseconds; negative keeps the engine's busy timeout. The job's own
    // statements always wait the engine's busy timeout.
    int lockWaitMs = -1;
    // The failure's message is shown as a warning instead of an error (jobs
    // whose failures are the user's to mend, not faults).
    bool failureAsWarning = false;
    // False for a job that keeps its own transactions or works on files (a
    // restore, a reset, an import): the job function runs on the worker's
    // connection with no transaction of the runner's around it and no lock
    // taken at the start. What it committed stays committed when it fails
    // afterwards; an exception still ends it as failed, with its text.
    bool transaction = true;
    // Short steps on the main thread around the worker's part, for what only
    // the main thread may touch (its open tables, its connection to a folder
    // whose files the job replaces). Before runs just before the worker
    // starts: when it throws, the job does not run and fails with its text.
    // After runs once the worker has ended, whatever its outcome, before any
    // message is shown and before finished(); when it throws, its text is
    // shown as a warning (the job's outcome stays as it was).
    std::function<void()> before;
    std::function<void()> after;
};

enum class JobEnd {
    Committed,  // the job function returned and its writes were committed
    Locked,     // the write lock could not be taken at the start: nothing ran
    Failed,     // an exception ended the job: its writes were rolled back
};

struct JobResult {
    JobEnd end = JobEnd::Failed;
    QString finishText;  // the job's finish message (only when Committed);
                         // after a commit not yet safe on the disk, the
                         // finish message (or "The record has been saved.")
                         // with the engine's note on a second line
    bool finishAsError = false;  // the finish message came as "1:" + text
    QString message;     // the lock message or the failure's text; when
                         // committed, what may not have reached the disk
    bool committed() const { return end == JobEnd::Committed; }
};

using JobFunction = std::function<void(JobReport&)>;

// Runs a job function on the calling thread: takes the write lock, runs the
// job, commits or rolls back (without options.transaction: runs the job
// only). Hand-overs go to Report as they come. Used by the runners below; a
// job never calls it itself. Neither runs options.before nor options.after.
JobResult RunJobInTransaction(const JobOptions& options, JobReport& report, const JobFunction& job);

// The runner a window owns. Lives on the main thread; start(), the
// signals and the message boxes all happen there.
class JobRunner : public QObject {
    Q_OBJECT
public:
    explicit JobRunner(QObject* parent = nullptr);
    // Waits for a running job to end (a window is disabled while its job
    // runs, so this only happens at program exit).
    ~JobRunner() override;

    // Emits started() at once (the window's start handler: disable itself,
    // clear its log, "Preparing..."), runs options.before, then the job on a
    // worker thread. False, and nothing happens, while a job is still
    // running. When options.before fails, its failure is shown and
    // finished() emitted before start() returns (true: the job has ended).
    bool start(const JobOptions& options, JobFunction job);
    bool running() const { return thread_ != nullptr; }

    // Blocks the calling (main) thread until the running job has ended and
    // its signals and messages have been delivered (tests and exit).
    void wait();

signals:
    void started();
    void status(const QString& text);
    void logLine(const QString& line);
    void lineDone(const QString& suffix);
    void gauge(ui::GaugeCommand command, int value);
    void busy(bool on);
    // A committed job with a finish message: the window restores itself
    // (normal cursor, gauge full, enabled) before the information box.
    void finishing(const QString& text);
    // Always last, after any message box (the terminate handler).
    void finished(const ui::JobResult& result);

private:
    struct Queue;
    void drain();
    void ended();
    QThread* thread_ = nullptr;
    std::shared_ptr<Queue> queue_;
    JobResult result_;
    bool failureAsWarning_ = false;
    std::function<void()> after_;
};

// Runs a job on a worker thread of its own (own connection, as the window's
// runner does), with options.before and options.after on the calling
// thread, and waits for it; records each hand-over in order as text:
// "status:<text>", "log:<line>", "done:<suffix>", "gauge:max:<n>",
// "gauge:prg:<n>", "gauge:done", "busy:on"/"busy:off", "finish:<text>".
// Shows the lock and failure messages through the prompter as the window's
// runner does (not the finish message: it is in the result).
class SyncJobRunner {
public:
    JobResult run(const JobOptions& options, const JobFunction& job);
    const QStringList& handOvers() const { return handOvers_; }
    // The hand-overs of one kind ("log", "status", ...), without the prefix.
    QStringList handOvers(const QString& kind) const;
    void clear() { handOvers_.clear(); }

private:
    QStringList handOvers_;
};

// The message shown when the job could not take the write lock.
QString JobLockMessage();
// The message of an engine lock error: the record's (ErrRecordLocked) or the
// table's (any other).
QString LockMessage(int code);

}  // namespace ui
