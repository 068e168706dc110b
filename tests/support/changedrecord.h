#pragma once
// What a window says when another workstation changed the record it saves
// since it read it: the engine's words naming the record as the user knows
// it, and what to do.

#include <QString>

namespace testsupport {

inline QString changedRecordRefusal(const char* Record)
{
    return QStringLiteral("Record has been changed by another user in this ") + QLatin1String(Record) +
           QStringLiteral("\nClose the window and open the record again to see the other change; what you typed is "
                          "still here");
}

}  // namespace testsupport
