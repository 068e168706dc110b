/*
 * Serves one report-control row built from the run's headings, fetched only on the first value
 * asked after open or close; a single next ends the row.
 */
#include "reports/headingspipeline.h"

HeadingsPipeline::HeadingsPipeline(std::function<ReportHeadings()> Headings)
    : report::Pipeline(QStringLiteral("pDbrepctrl")), headings_(std::move(Headings))
{
}

void HeadingsPipeline::open(const QVariantMap& params)
{
    (void)params;
    read_ = false;
    done_ = false;
}

QVariant HeadingsPipeline::value(const QString& field) const
{
    if (!read_) {
        row_ = ReportControlRow(headings_());
        read_ = true;
    }
    // The field is looked up by its lowercased name.
    return row_.value(field.toLower());
}

void HeadingsPipeline::close()
{
    read_ = false;
    done_ = false;
}
