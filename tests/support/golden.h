#pragma once
// Golden files: a text the code produces, compared with a checked-in copy of
// what it should be. When a change is meant (a field widened, a table added),
// the copy is rewritten by running the test with LEDGRO_UPDATE_GOLDEN=1 in the
// environment, and the difference is reviewed in the commit:
//
//     LEDGRO_UPDATE_GOLDEN=1 build/tests/test_database --gtest_filter='TableDefinitions.*'

#include <gtest/gtest.h>

#include <QString>

namespace testsupport {

// Success when text equals the file at relativePath (from the source root).
// On a difference, the failure shows the lines that differ and how to rewrite
// the file. With LEDGRO_UPDATE_GOLDEN=1 the file is rewritten with text and
// the result is a success.
::testing::AssertionResult matchesGoldenFile(const QString& relativePath, const QString& text);

}  // namespace testsupport
