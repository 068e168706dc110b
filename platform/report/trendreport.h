#pragma once
// The report that prints the trend analysis is kept by the program's report
// container (with its chart series and the band event that fills it), which
// the report dialogs cannot reach directly: the frame hands it over here at
// start.

#include <functional>

namespace report {

class Report;

// Installs (or, with an empty function, removes) the trend report's source.
void setTrendReport(std::function<Report*()> provider);
// The trend report; nullptr when none was installed.
Report* trendReport();

}  // namespace report
