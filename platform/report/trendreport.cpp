/*
 * Keeps one static function yielding the trend report; trendReport calls it when set, else returns
 * nullptr.
 */
#include "platform/report/trendreport.h"

namespace report {

namespace {
std::function<Report*()>& provider()
{
    static std::function<Report*()> p;
    return p;
}
}  // namespace

void setTrendReport(std::function<Report*()> p)
{
    provider() = std::move(p);
}

Report* trendReport()
{
    return provider() ? provider()() : nullptr;
}

}  // namespace report
