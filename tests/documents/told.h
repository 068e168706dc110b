#pragma once
// What the user is told by a save or an operation that did not go through,
// as a refusal; anything else is shown as such, so that a table of roads
// reads each road's words or what went wrong instead.

#include "documents/documentsave.h"
#include "services/saveoutcome.h"

#include <QString>

#include <exception>
#include <functional>

namespace testsupport {

inline QString told(const DocumentSaveResult& r)
{
    return r.outcome == DocumentSaveResult::Refused ? r.message : QStringLiteral("<not refused> ") + r.message;
}

inline QString told(bool ok, const SaveResult& r)
{
    return !ok && r.outcome == SaveOutcome::Refused ? r.message : QStringLiteral("<not refused> ") + r.message;
}

inline QString told(const std::function<void()>& work)
{
    try {
        work();
    } catch (const SaveRefusal& e) {
        return e.why;
    } catch (const std::exception& e) {
        return QStringLiteral("<failed> ") + QString::fromLocal8Bit(e.what());
    }
    return QStringLiteral("<not refused>");
}

}  // namespace testsupport
