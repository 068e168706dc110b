#pragma once
// What the frame's routines (first show, dispatch, reminders, exit) ask of
// the main window. TfrmMain implements it; tests implement it to record the
// calls. Every method does nothing by default, so a host implements only
// what it shows.

#include <QString>

#include <optional>

// A row of the reminder grid.
struct ReminderRow {
    int record = 0;
    int userrecno = 0;
    QString desc;
};

class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // The reminder timer on (interval from Settings[slot::ReminderRefresh], grid reloaded
    // at once) or off.
    virtual void setReminderTimer(bool On) {}
    // Reloads the reminder grid (Reset clears the user's sort order first).
    virtual void refreshReminderGrid(bool Reset) {}
    // The grid's current row (record 0 when the grid is empty) and the move
    // to the next row (nothing when it ran past the end).
    virtual ReminderRow currentReminder() { return {}; }
    virtual std::optional<ReminderRow> nextReminder() { return std::nullopt; }
    // "save" or "restore" the grid's column widths.
    virtual void reminderGridLayout(const QString& Mode) {}
    // Closes the reminder query.
    virtual void closeReminderQuery() {}

    // Recomputes and shows the last-backup status; rewrites the banner.
    virtual void showLastBackup() {}
    virtual void showBackupBanner() {}

    // Visibility of a menu item or button by component name ("mnuReset").
    virtual void setItemVisible(const QString& Name, bool Visible) {}
    // The menus for the logged-in user.
    virtual void applyUserMenus() {}

    // Suspends (true) or resumes window updates; repaints the window.
    virtual void suspendUpdates(bool On) {}
    virtual void repaint() {}
    // Closes the splash screen.
    virtual void closeSplash() {}
    // Presses the Exit button: the main window closes (asking unless
    // ExitWithoutAsking is set).
    virtual void pressExit() {}
    // The program ends as soon as possible (the message loop stops).
    virtual void terminate() {}
    // A wait box while a refresh works; closed with false.
    virtual void showWait(bool On) {}
    // The Rmd button: the backup banner rolled in and the side bar hidden,
    // or the other way round.
    virtual void toggleBanner() {}
};
