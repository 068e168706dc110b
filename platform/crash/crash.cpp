#include "platform/crash/crash.h"

#include "platform/sys/workstation.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace crash {

namespace {

constexpr size_t kPathSize = 4096;
constexpr size_t kSubjectSize = 512;
constexpr size_t kHeaderSize = 4096;
constexpr size_t kTextSize = 8192;
constexpr size_t kMessageMax = 3000;
constexpr int kMaxFrames = 64;
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

// Everything the signal path needs, prepared beforehand. Two of them: a
// setter fills the one not in use and then publishes it, so a handler never
// reads a half-written one (unless two settings change while it runs).
struct Snapshot {
    char path[kPathSize];        // report file; empty: standard error only
    char subject[kSubjectSize];  // the heading of a report
    char header[kHeaderSize];    // the fixed lines of a report
    long utcOffset;              // seconds east of UTC when last published
};

Snapshot g_slots[2];
Snapshot g_empty;  // before anything is published: no file, no header
std::atomic<Snapshot*> g_current{nullptr};

std::mutex g_mutex;  // guards the QString settings and publishing
QString g_reportFile;
QString g_title;
QString g_subject;
QString g_version;
bool g_installed = false;

// Set once a fatal report has been written: the SIGABRT that follows the
// terminate handler's abort() is then not reported a second time.
volatile sig_atomic_t g_reported = 0;
// The thread writing a fatal report (0: none), so that a second crashing
// thread waits for it instead of killing the process half-way.
std::atomic<long> g_writer{0};

timespec g_start{};
struct StartClock {
    StartClock() { clock_gettime(CLOCK_MONOTONIC, &g_start); }
} g_startClock;

alignas(16) char g_altStack[64 * 1024];

static_assert(std::atomic<long>::is_always_lock_free, "the signal path needs lock-free atomics");
static_assert(std::atomic<Snapshot*>::is_always_lock_free, "the signal path needs lock-free atomics");

// ---------------------------------------------------------------- async-signal-safe text

// Appends to a fixed buffer, cutting what does not fit; no allocation.
class Buf {
public:
    Buf(char* data, size_t capacity) : d_(data), cap_(capacity) { d_[0] = '\0'; }
    Buf& add(const char* s)
    {
        if (s) {
            while (*s && len_ + 1 < cap_) {
                d_[len_++] = *s++;
            }
            d_[len_] = '\0';
        }
        return *this;
    }
    Buf& add(const char* s, size_t n)
    {
        for (size_t i = 0; i < n && s[i] && len_ + 1 < cap_; ++i) {
            d_[len_++] = s[i];
        }
        d_[len_] = '\0';
        return *this;
    }
    Buf& num(unsigned long long v, int width = 0)
    {
        char tmp[24];
        int n = 0;
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 24);
        for (int i = n; i < width; ++i) {
            add("0");
        }
        while (n > 0 && len_ + 1 < cap_) {
            d_[len_++] = tmp[--n];
        }
        d_[len_] = '\0';
        return *this;
    }
    Buf& snum(long long v)
    {
        if (v < 0) {
            add("-");
            return num(static_cast<unsigned long long>(-(v + 1)) + 1);
        }
        return num(static_cast<unsigned long long>(v));
    }
    Buf& hex(uintptr_t v)
    {
        char tmp[2 * sizeof v];
        int n = 0;
        do {
            tmp[n++] = "0123456789abcdef"[v & 0xF];
            v >>= 4;
        } while (v != 0);
        add("0x");
        while (n > 0 && len_ + 1 < cap_) {
            d_[len_++] = tmp[--n];
        }
        d_[len_] = '\0';
        return *this;
    }
    Buf& label(const char* name)
    {
        // "name              : " with the colon in column 19, so that the values
        // of a report stand in one column whatever the length of their names.
        const size_t start = len_;
        add(name);
        while (len_ - start < 18 && len_ + 1 < cap_) {
            d_[len_++] = ' ';
        }
        d_[len_] = '\0';
        return add(": ");
    }
    const char* data() const { return d_; }
    size_t size() const { return len_; }

private:
    char* d_;
    size_t cap_;
    size_t len_ = 0;
};

void writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) {
        ++y;
    }
}

// "yyyy-mm-dd hh:mm:ss (UTC+hh:mm)" of the current time, local by `utcOffset`.
void addDateTime(Buf& b, long utcOffset)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long t = static_cast<long long>(now.tv_sec) + utcOffset;
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(days, y, m, d);
    b.num(static_cast<unsigned long long>(y), 4).add("-").num(m, 2).add("-").num(d, 2);
    b.add(" ").num(static_cast<unsigned long long>(secs / 3600), 2).add(":");
    b.num(static_cast<unsigned long long>(secs / 60 % 60), 2).add(":");
    b.num(static_cast<unsigned long long>(secs % 60), 2);
    const long off = utcOffset < 0 ? -utcOffset : utcOffset;
    b.add(" (UTC").add(utcOffset < 0 ? "-" : "+").num(static_cast<unsigned long long>(off / 3600), 2);
    b.add(":").num(static_cast<unsigned long long>(off / 60 % 60), 2).add(")");
}

long currentThreadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

// The text of a report up to "backtrace:".
void composeText(Buf& b, const Snapshot* s, const char* event, const char* cls, const char* message)
{
    b.add("==============================================================================\n");
    b.add(s->subject[0] ? s->subject : "Error Report").add("\n\n");
    b.label("date/time");
    addDateTime(b, s->utcOffset);
    b.add("\n").add(s->header);
    b.label("process id").snum(static_cast<long long>(::getpid())).add("\n");
    b.label("thread id").snum(currentThreadId()).add("\n");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ms = (static_cast<long long>(now.tv_sec) - g_start.tv_sec) * 1000
                   + (now.tv_nsec - g_start.tv_nsec) / 1000000;
    if (ms < 0) {
        ms = 0;
    }
    b.label("program up time").num(static_cast<unsigned long long>(ms / 1000)).add(".");
    b.num(static_cast<unsigned long long>(ms % 1000), 3).add(" s\n");
    b.label("event").add(event).add("\n");
    if (cls && cls[0]) {
        b.label("exception class").add(cls).add("\n");
    }
    b.label("exception message").add(message, kMessageMax).add("\n");
    b.add("\nbacktrace:\n");
}

// Writes one report to the report file (appending) and to standard error.
// `symbols` is the backtrace already turned into text (the exception path), or
// null for backtrace_symbols_fd (the signal path). Returns whether the report
// file was written.
bool emitReport(const Snapshot* s, const Buf& text, void* const* frames, int count, const char* symbols,
          size_t symbolsSize)
{
    bool written = false;
    int fd = -1;
    if (s->path[0]) {
        do {
            fd = ::open(s->path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    const int targets[2] = {fd, STDERR_FILENO};
    for (int target : targets) {
        if (target < 0) {
            continue;
        }
        writeAll(target, text.data(), text.size());
        if (symbols) {
            writeAll(target, symbols, symbolsSize);
        } else if (count > 0) {
            backtrace_symbols_fd(frames, count, target);
        }
        writeAll(target, "\n", 1);
    }
    if (fd >= 0) {
        written = ::fsync(fd) == 0 || errno == EINVAL;
        written = (::close(fd) == 0) && written;
    }
    return written;
}

// ---------------------------------------------------------------- preparing

// The fixed header lines; under g_mutex.
void publishLocked()
{
    Snapshot* cur = g_current.load(std::memory_order_acquire);
    Snapshot* next = (cur == &g_slots[0]) ? &g_slots[1] : &g_slots[0];

    const QByteArray path = QFile::encodeName(g_reportFile);
    if (static_cast<size_t>(path.size()) < kPathSize) {
        std::memcpy(next->path, path.constData(), static_cast<size_t>(path.size()) + 1);
    } else {
        next->path[0] = '\0';  // a cut path would write somewhere else
    }

    Buf subject(next->subject, kSubjectSize);
    subject.add(g_subject.toUtf8().constData());

    Buf h(next->header, kHeaderSize);
    h.label("computer name").add(sys::computerName().toUtf8().constData()).add("\n");
    if (!g_title.isEmpty()) {
        h.label("application").add(g_title.toUtf8().constData()).add("\n");
    }
    if (!g_version.isEmpty()) {
        h.label("version").add(g_version.toUtf8().constData()).add("\n");
    }
    char exe[kPathSize] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        h.label("executable").add(exe).add("\n");
    }
    utsname u{};
    if (::uname(&u) == 0) {
        h.label("operating system").add(u.sysname).add(" ").add(u.release).add(" ").add(u.machine).add("\n");
    }
    if (!g_reportFile.isEmpty()) {
        h.label("report file").add(path.constData()).add("\n");
    }

    const time_t now = time(nullptr);
    tm local{};
    next->utcOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    g_current.store(next, std::memory_order_release);
}

const Snapshot* snapshotForThread()
{
    const Snapshot* s = g_current.load(std::memory_order_acquire);
    return s ? s : &g_empty;
}

// A snapshot for the exception path. A report the program asks for is
// published afresh (the local time's UTC offset may have changed since the
// last setting). The fatal path takes the published one as it stands: the
// terminate handler may run while a setter holds the lock (nothing unwinds an
// uncaught exception), and memory may be exhausted.
const Snapshot* snapshotFor(bool fatal)
{
    if (!fatal) {
        std::lock_guard lock(g_mutex);
        publishLocked();
    }
    return snapshotForThread();
}

// ---------------------------------------------------------------- exception path
// Fixed buffers only, apart from what __cxa_demangle and backtrace_symbols
// allocate (both give null when memory is exhausted, and the plain texts serve).

// The demangled `name` (the name itself when it does not demangle) into `b`.
void addDemangled(Buf& b, const char* name)
{
    if (!name || !name[0]) {
        b.add("unknown");
        return;
    }
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    b.add(status == 0 && out ? out : name);
    std::free(out);
}

struct Description {
    char cls[512];
    char message[kMessageMax + 1];
};

void describe(std::exception_ptr e, Description& d)
{
    Buf cls(d.cls, sizeof d.cls);
    Buf message(d.message, sizeof d.message);
    if (!e) {
        message.add("std::terminate was called without an active exception");
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        addDemangled(cls, typeid(ex).name());
        message.add(ex.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        addDemangled(cls, type ? type->name() : nullptr);
        message.add("(an exception that is not a std::exception)");
    }
}

// backtrace_symbols with the C++ names demangled:
// "module(_ZN3foo3barEv+0x12) [0x...]" -> "module(foo::bar()+0x12) [0x...]".
// False when the symbols cannot be had (the caller then uses the plain ones).
bool symbolize(void* const* frames, int count, Buf& out)
{
    char** lines = backtrace_symbols(frames, count);
    if (!lines) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const char* line = lines[i] ? lines[i] : "";
        const char* open = std::strchr(line, '(');
        const char* plus = open ? std::strchr(open, '+') : nullptr;
        if (open && plus && plus > open + 1) {
            char mangled[1024];
            Buf name(mangled, sizeof mangled);
            name.add(open + 1, static_cast<size_t>(plus - open - 1));
            out.add(line, static_cast<size_t>(open + 1 - line));
            addDemangled(out, mangled);
            out.add(plus);
        } else {
            out.add(line);
        }
        out.add("\n");
    }
    std::free(lines);
    return true;
}

bool reportFromCode(bool fatal, const char* event, const char* cls, const char* message)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const Snapshot* s = snapshotFor(fatal);
    // The fatal path has the static buffers to itself (claimFatal lets one
    // thread in); a report the program asks for takes its own from the heap.
    constexpr size_t kSymbolsSize = kMaxFrames * 512;
    static char fatalText[kTextSize];
    static char fatalSymbols[kSymbolsSize];
    std::unique_ptr<char[]> ownText;
    std::unique_ptr<char[]> ownSymbols;
    if (!fatal) {
        ownText.reset(new (std::nothrow) char[kTextSize]);
        ownSymbols.reset(new (std::nothrow) char[kSymbolsSize]);
        if (!ownText || !ownSymbols) {
            return false;
        }
    }
    Buf b(fatal ? fatalText : ownText.get(), kTextSize);
    composeText(b, s, event, cls, message);
    Buf sym(fatal ? fatalSymbols : ownSymbols.get(), kSymbolsSize);
    const bool haveSymbols = symbolize(frames, count, sym);
    return emitReport(s, b, frames, count, haveSymbols ? sym.data() : nullptr, sym.size());
}

// Claims the right to write the fatal report. False when another thread holds
// it (after waiting a while for it to finish) or the report is written already.
bool claimFatal()
{
    if (g_reported) {
        return false;
    }
    const long self = currentThreadId();
    long expected = 0;
    if (g_writer.compare_exchange_strong(expected, self)) {
        return true;
    }
    if (expected != self) {
        // Another thread is writing; the process ends when it is done.
        for (int i = 0; i < 50 && !g_reported; ++i) {
            timespec pause{0, 100 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    return false;  // this thread crashed while writing: do not start over
}

[[noreturn]] void onTerminate()
{
    if (claimFatal()) {
        static Description d;
        describe(std::current_exception(), d);
        reportFromCode(true, "unhandled exception (std::terminate)", d.cls, d.message);
        g_reported = 1;
    }
    std::abort();
}

// ---------------------------------------------------------------- signal path

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGBUS: return "SIGBUS";
    default: return "signal";
    }
}

const char* signalText(int sig)
{
    switch (sig) {
    case SIGSEGV: return "Segmentation fault";
    case SIGABRT: return "Aborted";
    case SIGFPE: return "Floating-point exception";
    case SIGILL: return "Illegal instruction";
    case SIGBUS: return "Bus error";
    default: return "Fatal signal";
    }
}

void onSignal(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if (claimFatal()) {
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        char message[256];
        Buf m(message, sizeof message);
        m.add(signalText(sig)).add(" (signal ").num(static_cast<unsigned>(sig)).add(")");
        if (info) {
            if (info->si_code <= 0) {
                if (info->si_pid == ::getpid()) {
                    m.add(", raised by the program itself");
                } else {
                    m.add(", sent by process ").snum(info->si_pid);
                }
            } else if (sig != SIGABRT) {
                m.add(" at address ").hex(reinterpret_cast<uintptr_t>(info->si_addr));
            }
        }
        char text[kTextSize];
        Buf b(text, kTextSize);
        const Snapshot* s = snapshotForThread();
        composeText(b, s, "fatal signal", signalName(sig), message);
        emitReport(s, b, frames, count, nullptr, 0);
        g_reported = 1;
    }
    // End the way the signal would have ended the process without us: default
    // action (core dump where enabled). The signal is blocked while this
    // handler runs, so raise() takes effect when it returns.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
    errno = savedErrno;
}

// ---------------------------------------------------------------- diagnostics log

constexpr const char* kDiagnosticsMark = "==== ";

std::mutex g_diagnosticsMutex;  // one writer of this program at a time

// Keeps the newer entries of an overgrown log (fd open and flocked): from the
// first entry that starts in the last half of the allowed size.
void trimDiagnostics(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= kDiagnosticsMaxBytes) {
        return;
    }
    const off_t keepFrom = st.st_size - kDiagnosticsMaxBytes / 2;
    QByteArray tail(static_cast<qsizetype>(st.st_size - keepFrom), '\0');
    const ssize_t n = ::pread(fd, tail.data(), static_cast<size_t>(tail.size()), keepFrom);
    if (n <= 0) {
        return;
    }
    tail.truncate(n);
    const QByteArray mark = QByteArray("\n") + kDiagnosticsMark;
    const qsizetype start = tail.indexOf(mark);
    tail = start < 0 ? QByteArray() : tail.mid(start + 1);
    if (::ftruncate(fd, 0) != 0) {
        return;
    }
    writeAll(fd, tail.constData(), static_cast<size_t>(tail.size()));
}

}  // namespace

// ---------------------------------------------------------------- public

void install(const QString& companyFolder)
{
    std::lock_guard lock(g_mutex);
    if (!companyFolder.isEmpty()) {
        g_reportFile = companyFolder + QLatin1Char('/') + QLatin1String(kReportFileName);
    }
    publishLocked();
    if (g_installed) {
        return;
    }
    g_installed = true;

    // backtrace() loads libgcc_s on its first call, which is not safe inside a
    // signal handler: call it once now.
    void* warm[4];
    backtrace(warm, 4);

    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    alt.ss_flags = 0;
    sigaltstack(&alt, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = onSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) {
        sigaddset(&sa.sa_mask, sig);  // one report at a time
    }
    for (int sig : kFatalSignals) {
        sigaction(sig, &sa, nullptr);
    }
    std::set_terminate(onTerminate);
}

bool isInstalled()
{
    std::lock_guard lock(g_mutex);
    return g_installed;
}

void setCompanyFolder(const QString& folder)
{
    setReportFile(folder.isEmpty() ? QString()
                                   : folder + QLatin1Char('/') + QLatin1String(kReportFileName));
}

void setReportFile(const QString& path)
{
    std::lock_guard lock(g_mutex);
    g_reportFile = path;
    publishLocked();
}

QString reportFile()
{
    std::lock_guard lock(g_mutex);
    return g_reportFile;
}

void setTitleBar(const QString& title)
{
    std::lock_guard lock(g_mutex);
    g_title = title;
    g_subject = title + QLatin1String(kMailSubjectSuffix);
    publishLocked();
}

QString titleBar()
{
    std::lock_guard lock(g_mutex);
    return g_title;
}

void setMailSubject(const QString& subject)
{
    std::lock_guard lock(g_mutex);
    g_subject = subject;
    publishLocked();
}

QString mailSubject()
{
    std::lock_guard lock(g_mutex);
    return g_subject;
}

void setVersion(const QString& version)
{
    std::lock_guard lock(g_mutex);
    g_version = version;
    publishLocked();
}

QString version()
{
    std::lock_guard lock(g_mutex);
    return g_version;
}

Settings settings()
{
    std::lock_guard lock(g_mutex);
    return Settings{g_reportFile, g_title, g_subject, g_version};
}

bool reportException(std::exception_ptr e)
{
    if (!e) {
        return reportFromCode(false, "exception reported by the program", "", "no exception is being handled");
    }
    Description d;
    describe(e, d);
    return reportFromCode(false, "exception caught by the program", d.cls, d.message);
}

bool reportMessage(const QString& message)
{
    const QByteArray text = message.toUtf8();
    return reportFromCode(false, "error reported by the program", "", text.constData());
}

QString diagnosticsFile()
{
    const QString report = reportFile();
    if (report.isEmpty()) {
        return QString();
    }
    const qsizetype slash = report.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 ? QString() : report.left(slash + 1)) + QLatin1String(kDiagnosticsFileName);
}

bool logDiagnostics(const QString& routine, const QString& cause, const QString& user) noexcept
{
    try {
        const QString path = diagnosticsFile();
        if (path.isEmpty()) {
            return false;
        }
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        QByteArray entry;
        {
            char text[kTextSize];
            Buf b(text, sizeof text);
            const Snapshot* s = snapshotFor(false);
            b.add(kDiagnosticsMark).add("failure caught by the program\n");
            b.label("date/time");
            addDateTime(b, s->utcOffset);
            b.add("\n");
            b.label("routine").add(routine.toUtf8().constData()).add("\n");
            b.label("user").add(user.toUtf8().constData()).add("\n");
            b.label("computer name").add(sys::computerName().toUtf8().constData()).add("\n");
            b.label("process id").snum(static_cast<long long>(::getpid())).add("\n");
            b.label("thread id").snum(currentThreadId()).add("\n");
            b.label("cause").add(cause.toUtf8().constData(), kMessageMax).add("\n");
            b.add("\nbacktrace:\n");
            entry.append(b.data(), static_cast<qsizetype>(b.size()));
        }
        std::unique_ptr<char[]> symbols(new (std::nothrow) char[kMaxFrames * 512]);
        if (symbols) {
            Buf sym(symbols.get(), kMaxFrames * 512);
            if (symbolize(frames, count, sym)) {
                entry.append(sym.data(), static_cast<qsizetype>(sym.size()));
            }
        }
        entry.append('\n');

        std::lock_guard lock(g_diagnosticsMutex);
        const QByteArray name = QFile::encodeName(path);
        int fd = -1;
        do {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return false;
        }
        // Other workstations append to the same file.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat before {};
        const bool sized = ::fstat(fd, &before) == 0;
        writeAll(fd, entry.constData(), static_cast<size_t>(entry.size()));
        struct stat after {};
        const bool written = sized && ::fstat(fd, &after) == 0 && after.st_size >= before.st_size + entry.size();
        trimDiagnostics(fd);
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return written;
    } catch (...) {
        return false;
    }
}

}  // namespace crash
