#pragma once
// A window settled: the work that Qt and the program leave to the event loop
// to do at once (a layout, a grid's read of its next rows, a posted call)
// has all been done. Tests that look at what such work does wait for this
// state, never for a span of time: a loaded machine only takes longer.

#include "tests/support/nolimit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTest>

namespace testsupport {

// True when no event is left posted and no object of Root's tree has a
// zero-time timer waiting. Posted events are sent first (what they start is
// then seen).
inline bool settled(QObject* Root)
{
    QCoreApplication::sendPostedEvents();
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    QList<QObject*> objects = Root->findChildren<QObject*>();
    objects << Root;
    for (QObject* o : objects) {
        for (const QAbstractEventDispatcher::TimerInfo& t : loop->registeredTimers(o)) {
            if (t.interval == 0) return false;
        }
    }
    return true;
}

// Runs the event loop until Root has settled; false only when it has not
// within kHangLimit (a hang).
[[nodiscard]] inline bool settle(QObject* Root)
{
    return QTest::qWaitFor([Root] { return settled(Root); }, kHangLimit);
}

}  // namespace testsupport
