#pragma once

#include <functional>

namespace db {

// While it lives, the thread's statements that begin to wait for another
// workstation's lock call OnWait first (on this thread, once per wait), so
// that a window can say why it stands still. Every notice alive on the
// thread is told, the innermost first.
class LockWaitNotice {
public:
    explicit LockWaitNotice(std::function<void()> OnWait);
    ~LockWaitNotice();
    LockWaitNotice(const LockWaitNotice&) = delete;
    LockWaitNotice& operator=(const LockWaitNotice&) = delete;
    // Called by the lock wait of this thread's connections.
    static void waitBegins();

private:
    std::function<void()> onWait_;
    LockWaitNotice* outer_;
};

}  // namespace db
