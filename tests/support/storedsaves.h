#pragma once
// Saves a user starts, made while their commit goes in but the folder cannot
// be synced after it (UnsyncedCommits): each is stored, said as stored with
// the engine's note on a second line, and Save pressed again stores nothing
// twice.

#include "platform/ui/prompter.h"
#include "tests/support/faultvfs.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// The first words of the engine's note on a commit that is not durable.
inline QString notDurableNote()
{
    return QStringLiteral("The work was saved, but the folder \"");
}

// One kind of save: Press presses Save on its window (true when the window
// took the save); Stored counts what the save stores (rows, numbers used,
// stock moved), as text so that a doubled row shows.
struct StoredSaveCase {
    const char* name;
    std::function<bool()> press;
    std::function<QString()> stored;
    QString expected;   // what Stored gives after one save
    QString firstLine;  // what the window says first ("The record has been saved." unless its own)
    // The save commits one file alone (a write outside a transaction): its
    // commit is durable once made, and the window says only its own words,
    // if any. A transaction begins IMMEDIATE on every file its connection
    // holds (tables.dat and secure.dat at least), so SQLite commits it over
    // a super-journal and syncs the folder, whatever it wrote.
    bool oneFile = false;
};

// Runs Case: Save under unsynced commits, then Save again with the disk
// back. Returns what went wrong, empty when nothing did.
inline QString runStoredSave(const StoredSaveCase& Case, ui::ScriptedPrompter& Prompter)
{
    QStringList wrong;
    Prompter.clear();
    bool took = false;
    int unsynced = 0;
    {
        UnsyncedCommits disk;
        took = Case.press();
        unsynced = disk.unsynced();
    }
    if (Case.oneFile != (unsynced == 0))
        wrong << (Case.oneFile ? QStringLiteral("the save wrote both files") : QStringLiteral("the save wrote one file only"));
    if (!took) wrong << QStringLiteral("the window did not take the save");
    const QStringList said = Prompter.messages();
    const QString last = said.value(said.size() - 1);
    const bool right = Case.oneFile ? !last.contains(notDurableNote()) && (Case.firstLine.isEmpty() ? said.isEmpty() : last == Case.firstLine)
                                    : last.startsWith(Case.firstLine + QLatin1Char('\n') + notDurableNote());
    if (!right) wrong << QStringLiteral("said: ") + said.join(QStringLiteral(" | "));
    for (const ui::ScriptedPrompter::Record& r : Prompter.records())
        if (r.message.kind == ui::MessageKind::Error) wrong << QStringLiteral("an error was shown: ") + r.message.text;
    const QString once = Case.stored();
    if (once != Case.expected) wrong << QStringLiteral("stored after the save: ") + once;
    Prompter.clear();
    Case.press();
    const QString again = Case.stored();
    if (again != Case.expected) wrong << QStringLiteral("stored after Save again: ") + again;
    return wrong.join(QLatin1Char('\n'));
}

}  // namespace testsupport
