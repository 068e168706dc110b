#pragma once
// Tests set no time limit: a loaded machine may take any time over a step.
// Waits that need a limit are given this one, which is never reached first.

#include <limits>

namespace testsupport {
constexpr int kNoLimit = std::numeric_limits<int>::max();

// The limit of a wait for a state that a faulty program may never reach (a
// row read, a job's end): far longer than any loaded machine takes, so that
// only a hang reaches it, and the test then fails instead of hanging the run.
constexpr int kHangLimit = 10 * 60 * 1000;
}  // namespace testsupport
