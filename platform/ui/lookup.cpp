/*
 * Keeps the installed lookup runner in a function-local static; runLookup forwards to it, or
 * returns an unchosen, empty choice.
 */
#include "platform/ui/lookup.h"

namespace ui {

namespace {

LookupRunner& runner()
{
    static LookupRunner r;
    return r;
}

}  // namespace

void setLookupRunner(LookupRunner Runner) { runner() = std::move(Runner); }

LookupChoice runLookup(int LookupCode, const QString& Typed)
{
    if (!runner()) return {};
    return runner()(LookupCode, Typed);
}

}  // namespace ui
