// Test helper: crash_helper FOLDER MODE
// Installs the crash reporter with its report file in FOLDER and then fails
// the way MODE says:
//   throw  an unhandled std::runtime_error("helper failure")
//   segv   a write through a null pointer (SIGSEGV)
//   abort  std::abort() (SIGABRT)
// Exits with 2 on bad arguments (and 3 if it somehow survives).

#include "platform/crash/crash.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/resource.h>

namespace {

// Kept out of line so that the backtrace shows a frame of the helper's own.
// The null store is the point of "segv": the undefined-behaviour check stays
// out of it, so that under the sanitizers too the fault reaches the crash
// reporter as the signal it is.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void failNow(const char* mode)
{
    if (std::strcmp(mode, "throw") == 0) {
        throw std::runtime_error("helper failure");
    }
    if (std::strcmp(mode, "segv") == 0) {
        // The address comes from a volatile, so the compiler cannot see the
        // null pointer and turn the store into a trap instruction.
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int*>(address) = 1;
        return;
    }
    if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "throw") != 0 && std::strcmp(argv[2], "segv") != 0
                      && std::strcmp(argv[2], "abort") != 0)) {
        std::fprintf(stderr, "usage: crash_helper FOLDER throw|segv|abort\n");
        return 2;
    }
    // No core files from the crashes the tests ask for.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    crash::install(QString::fromLocal8Bit(argv[1]));
    crash::setTitleBar(QStringLiteral("Crash Helper"));
    crash::setVersion(QStringLiteral("1.2.3"));

    failNow(argv[2]);
    return 3;
}
