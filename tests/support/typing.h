#pragma once
// Typing into a window's boxes as a user would, for the window tests: the
// window active, the box focused, its text replaced by keys and the box left
// with Tab, so that the checks run the way they run for a user.

#include "tests/support/nolimit.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Shows the window and makes it the active one; false when it never became so.
inline bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, testsupport::kNoLimit);
}

// Replaces the box's text with these keys (none: the box emptied) and
// leaves it with Tab.
inline void typeAndTab(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

}  // namespace testsupport
