#pragma once
// The lookup dialog as the kit's windows reach it. The dialog itself, and the
// program-wide values it reads and leaves (the text to start from, the code
// chosen, whether a row was chosen), belong to the program; it installs the
// runner that opens it. Without a runner nothing is chosen.

#include <QString>

#include <functional>

namespace ui {

// What the lookup gave: whether a row was chosen and its code.
struct LookupChoice {
    bool chosen = false;
    QString code;
};

// Opens lookup LookupCode on the row of Typed.
using LookupRunner = std::function<LookupChoice(int LookupCode, const QString& Typed)>;

void setLookupRunner(LookupRunner Runner);
LookupChoice runLookup(int LookupCode, const QString& Typed);

}  // namespace ui
