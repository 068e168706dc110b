/*
 * Provides what posting code shares: a busy-cursor guard limited to the main thread, a read of the
 * rebuild flag, a bounds-checked read of routine arguments, and a fixed-point sum of amounts.
 */
#include "services/postingsupport.h"

#include "core/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/sql.h"
#include "platform/ui/windowkit.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace posting {

namespace {

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, every thread counts as the main thread.
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace

Hourglass::Hourglass()
{
    // On a worker thread shown_ stays false, so the destructor leaves the cursor alone.
    if (!onMainThread()) return;
    ui::windowKit().setBusyCursor(true);
    shown_ = true;
}

Hourglass::~Hourglass()
{
    if (shown_) ui::windowKit().setBusyCursor(false);
}

bool rebuildRunning()
{
    return Settings[slot::RebuildRunning].toBool();
}

const QVariant& item(const QVariantList& Values, int Index, int Count, const char* Routine)
{
    // Count is checked, not Index, so the caller must keep Index below Count; for example, Count 3
    // with two values throws "… needs 3 values, 2 were given".
    if (Values.size() < Count) {
        throw db::Error(db::ErrEngine, QStringLiteral("%1 needs %2 values, %3 were given")
                                           .arg(QLatin1String(Routine))
                                           .arg(Count)
                                           .arg(Values.size()));
    }
    return Values.at(Index);
}

void ExactSum::add(double value)
{
    if (!std::isfinite(value)) throw db::Error(db::ErrEngine, QStringLiteral("An amount is not a number"));
    // Rounds to the nearest ten-thousandth, half away from zero: 0.1 adds 1000 units, so sums stay
    // exact integers.
    units_ += std::llround(value * 10000.0);
}

double ExactSum::value() const
{
    // For example, 12345 units gives back 1.2345.
    return static_cast<double>(units_) / 10000.0;
}

}  // namespace posting
