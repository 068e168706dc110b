#pragma once
// Tests set no time limit: a loaded machine may take any time over a step.
// Waits that need a limit are given this one, which is never reached first.

#include <limits>

namespace testsupport {
constexpr int kNoLimit = std::numeric_limits<int>::max();
}  // namespace testsupport
