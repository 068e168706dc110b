#include "platform/ui/jobrunner.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/ui/prompter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <deque>
#include <optional>
#include <utility>

namespace ui {

namespace {

// The engine's busy timeout, given back after a shorter wait for the start.
constexpr int kEngineBusyTimeoutMs = 10000;

const char* gaugeText(GaugeCommand c)
{
    switch (c) {
    case GaugeCommand::Max:
        return "max";
    case GaugeCommand::Progress:
        return "prg";
    case GaugeCommand::Done:
        return "done";
    }
    return "";
}

// Passes every hand-over on and keeps the finish message for after the
// commit.
class FinishKeeper : public JobReport {
public:
    explicit FinishKeeper(JobReport& to) : to_(to) {}
    void status(const QString& text) override { to_.status(text); }
    void log(const QString& line) override { to_.log(line); }
    void done(const QString& suffix) override { to_.done(suffix); }
    void gauge(GaugeCommand command, int value) override { to_.gauge(command, value); }
    void busy(bool on) override { to_.busy(on); }
    void finish(const QString& text) override
    {
        text_ = text;
        to_.finish(text);
    }
    const QString& text() const { return text_; }

private:
    JobReport& to_;
    QString text_;
};

// A committed job: its finish message, and what its commits could not make
// safe on the disk, said as a stored save is.
void committed(JobResult& r, const QString& finishText, const QString& notDurable)
{
    r.end = JobEnd::Committed;
    r.finishAsError = finishText.startsWith(QLatin1String("1:"));
    r.finishText = r.finishAsError ? finishText.mid(2) : finishText;
    if (notDurable.isEmpty()) return;
    r.message = notDurable;
    r.finishText = db::savedMessage(notDurable, r.finishText);
}

bool isLock(const db::Error& e)
{
    return e.code() == db::ErrTableLocked || e.code() == db::ErrRecordLocked;
}

// After the job: the lock warning or the failure, through the prompter.
void tellOutcome(const JobResult& r, bool failureAsWarning)
{
    if (r.end == JobEnd::Locked) {
        showWarning(r.message);
    } else if (r.end == JobEnd::Failed) {
        if (failureAsWarning) showWarning(r.message);
        else showError(r.message);
    }
}

// The text of the exception being handled.
QString exceptionText()
{
    try {
        throw;
    } catch (const db::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("The job ended with an unknown error.");
    }
}

// The main thread's step before the worker; false, with the failure in
// Result, when it throws.
bool runBefore(const JobOptions& options, JobResult& result)
{
    if (!options.before) return true;
    try {
        options.before();
        return true;
    } catch (...) {
        result.end = JobEnd::Failed;
        result.message = exceptionText();
        return false;
    }
}

// The main thread's step after the worker; its failure is shown.
void runAfter(const std::function<void()>& after)
{
    if (!after) return;
    try {
        after();
    } catch (...) {
        showWarning(exceptionText());
    }
}

}  // namespace

QString JobLockMessage()
{
    return QStringLiteral("The table you are trying to access is currently locked. Please retry at a later time.");
}

QString LockMessage(int code)
{
    if (code == db::ErrRecordLocked) {
        return QStringLiteral("The record you are trying to access is currently locked. Please retry at a later time.");
    }
    return JobLockMessage();
}

JobResult RunJobInTransaction(const JobOptions& options, JobReport& report, const JobFunction& job)
{
    JobResult r;
    FinishKeeper keeper(report);
    try {
        if (!options.transaction) {
            job(keeper);
            committed(r, keeper.text(), QString());
            return r;
        }
        std::unique_ptr<db::Database> local;
        db::Database* d = db::Database::find(options.databaseName);
        if (!d) {
            local = std::make_unique<db::Database>(QString(), options.databaseName);
            d = local.get();
        }
        if (options.lockWaitMs >= 0) d->setBusyTimeout(options.lockWaitMs);
        std::optional<db::Transaction> tx;
        try {
            tx.emplace(*d, db::Transaction::Immediate);
        } catch (const db::Error& e) {
            if (options.lockWaitMs >= 0) d->setBusyTimeout(kEngineBusyTimeoutMs);
            if (!isLock(e)) throw;
            r.end = JobEnd::Locked;
            r.message = LockMessage(e.code());
            return r;
        }
        if (options.lockWaitMs >= 0) d->setBusyTimeout(kEngineBusyTimeoutMs);
        job(keeper);
        // A commit that went in but is not durable is said so, with what
        // may still be lost.
        const QString notDurable = CommitSave(*tx);
        committed(r, keeper.text(), notDurable);
    } catch (const db::Error& e) {
        r.end = JobEnd::Failed;
        r.message = e.message();
    } catch (const std::exception& e) {
        r.end = JobEnd::Failed;
        r.message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        r.end = JobEnd::Failed;
        r.message = QStringLiteral("The job ended with an unknown error.");
    }
    return r;
}

// ---------------------------------------------------------------------------
// The window's runner.

// Hand-overs waiting for the main thread, in order. A gauge position that
// follows one not yet delivered replaces it, so a job that reports every row
// does not flood the window. Status texts are steps the user reads: each is
// delivered, in order, unless a job reports them faster than the window
// takes them; then, once kStatusBacklog wait, a new one replaces the last.
struct JobRunner::Queue {
    enum Kind { Status, Log, Done, Gauge, Busy };
    struct Item {
        Kind kind;
        QString text;
        GaugeCommand command = GaugeCommand::Max;
        int value = 0;
    };
    QMutex mutex;
    std::deque<Item> items;
    static constexpr int kStatusBacklog = 16;
    int statuses = 0;  // status texts among the items
    bool posted = false;
    JobResult result;  // written by the worker before it ends
};

JobRunner::JobRunner(QObject* parent) : QObject(parent) {}

JobRunner::~JobRunner()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
}

bool JobRunner::start(const JobOptions& options, JobFunction job)
{
    if (thread_) return false;
    emit started();
    failureAsWarning_ = options.failureAsWarning;
    JobResult refused;
    if (!runBefore(options, refused)) {
        result_ = refused;
        tellOutcome(result_, failureAsWarning_);
        emit finished(result_);
        return true;
    }
    after_ = options.after;
    auto queue = std::make_shared<Queue>();
    queue_ = queue;

    // The worker's side: queue a hand-over and, when none is waiting to be
    // delivered, ask the main thread to deliver.
    class Report : public JobReport {
    public:
        Report(JobRunner* runner, std::shared_ptr<Queue> q) : runner_(runner), q_(std::move(q)) {}
        void status(const QString& text) override { push({Queue::Status, text}, true); }
        void log(const QString& line) override { push({Queue::Log, line}, false); }
        void done(const QString& suffix) override { push({Queue::Done, suffix}, false); }
        void gauge(GaugeCommand command, int value) override
        {
            push({Queue::Gauge, QString(), command, value}, command == GaugeCommand::Progress);
        }
        void busy(bool on) override { push({Queue::Busy, QString(), GaugeCommand::Max, on ? 1 : 0}, false); }
        // Shown by the runner after the commit.
        void finish(const QString&) override {}

    private:
        void push(Queue::Item item, bool coalesce)
        {
            bool post = false;
            {
                QMutexLocker lock(&q_->mutex);
                const bool isStatus = item.kind == Queue::Status;
                if (coalesce && !q_->items.empty() && (!isStatus || q_->statuses >= Queue::kStatusBacklog)) {
                    Queue::Item& last = q_->items.back();
                    if (last.kind == item.kind && last.command == item.command) {
                        last = std::move(item);
                        return;
                    }
                }
                if (isStatus) ++q_->statuses;
                q_->items.push_back(std::move(item));
                if (!q_->posted) {
                    q_->posted = true;
                    post = true;
                }
            }
            if (post) QMetaObject::invokeMethod(runner_, &JobRunner::drain, Qt::QueuedConnection);
        }
        JobRunner* runner_;
        std::shared_ptr<Queue> q_;
    };

    thread_ = QThread::create([this, queue, options, job = std::move(job)]() {
        Report report(this, queue);
        queue->result = RunJobInTransaction(options, report, job);
        db::Session::closeAll();
    });
    QThread* t = thread_;
    connect(t, &QThread::finished, this, [this, t]() {
        if (thread_ == t) ended();
    }, Qt::QueuedConnection);
    t->start();
    return true;
}

void JobRunner::wait()
{
    if (!thread_) return;
    thread_->wait();
    ended();
}

void JobRunner::drain()
{
    const std::shared_ptr<Queue> q = queue_;
    if (!q) return;
    std::deque<Queue::Item> items;
    {
        QMutexLocker lock(&q->mutex);
        items.swap(q->items);
        q->statuses = 0;
        q->posted = false;
    }
    for (const Queue::Item& i : items) {
        switch (i.kind) {
        case Queue::Status:
            emit status(i.text);
            break;
        case Queue::Log:
            emit logLine(i.text);
            break;
        case Queue::Done:
            emit lineDone(i.text);
            break;
        case Queue::Gauge:
            emit gauge(i.command, i.value);
            break;
        case Queue::Busy:
            emit busy(i.value != 0);
            break;
        }
    }
}

void JobRunner::ended()
{
    QThread* t = thread_;
    if (!t) return;
    t->wait();
    drain();
    thread_ = nullptr;
    delete t;
    result_ = queue_->result;
    queue_.reset();
    runAfter(std::exchange(after_, nullptr));
    if (result_.committed()) {
        if (!result_.finishText.isEmpty()) {
            emit finishing(result_.finishText);
            // Stored, but not yet safe on the disk: a warning, never a
            // failure (running the job again would do its work twice).
            if (!result_.message.isEmpty()) showWarning(result_.finishText);
            else if (result_.finishAsError) showError(result_.finishText);
            else showInformation(result_.finishText);
        }
    } else {
        tellOutcome(result_, failureAsWarning_);
    }
    emit finished(result_);
}

// ---------------------------------------------------------------------------
// The synchronous runner of the tests.

JobResult SyncJobRunner::run(const JobOptions& options, const JobFunction& job)
{
    class Recorder : public JobReport {
    public:
        explicit Recorder(QStringList& out) : out_(out) {}
        void status(const QString& text) override { add(QStringLiteral("status:") + text); }
        void log(const QString& line) override { add(QStringLiteral("log:") + line); }
        void done(const QString& suffix) override { add(QStringLiteral("done:") + suffix); }
        void gauge(GaugeCommand command, int value) override
        {
            if (command == GaugeCommand::Done) {
                add(QStringLiteral("gauge:done"));
            } else {
                add(QStringLiteral("gauge:%1:%2").arg(QLatin1String(gaugeText(command))).arg(value));
            }
        }
        void busy(bool on) override { add(on ? QStringLiteral("busy:on") : QStringLiteral("busy:off")); }
        void finish(const QString& text) override { add(QStringLiteral("finish:") + text); }

    private:
        void add(const QString& s)
        {
            QMutexLocker lock(&mutex_);
            out_ << s;
        }
        QMutex mutex_;
        QStringList& out_;
    };
    Recorder recorder(handOvers_);
    JobResult result;
    if (runBefore(options, result)) {
        QThread* t = QThread::create([&]() {
            result = RunJobInTransaction(options, recorder, job);
            db::Session::closeAll();
        });
        t->start();
        t->wait();
        delete t;
        runAfter(options.after);
    }
    tellOutcome(result, options.failureAsWarning);
    return result;
}

QStringList SyncJobRunner::handOvers(const QString& kind) const
{
    QStringList out;
    const QString prefix = kind + QLatin1Char(':');
    for (const QString& h : handOvers_) {
        if (h.startsWith(prefix)) out << h.mid(prefix.size());
    }
    return out;
}

}  // namespace ui
