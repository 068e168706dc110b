/*
 * Holds two fixed Qt style sheets, maps a skin name to its sheet, and applies that sheet to the
 * whole application while remembering the name. skinStyleSheet matches the name exactly against
 * snowLeopardSkin() and notesLeatherSkin(); applySkin goes through skinStyleSheet, so any name
 * outside skinNames() changes nothing and returns false. g_current is written only by a successful
 * applySkin and read only by currentSkin. The sheets style some widgets by object name (sideBar,
 * sideBarItem, statusPanel, ribbon, ribbonPage, ribbonBarCaption), so a widget picks up those
 * rules only if it sets the matching name.
 */
#include "platform/ui/widgets/skins.h"

#include <QApplication>

namespace ui {

namespace {

// Empty until applySkin first succeeds; a failed call leaves it untouched, so currentSkin() keeps
// naming the sheet that is still in effect.
QString g_current;

// Silver window faces, white boxes with blue-grey borders, glossy buttons
// and a blue selection.
const char* const kSnowLeopard = R"(
QWidget { font-family: Verdana, "DejaVu Sans"; font-size: 8pt; }
QMainWindow, QDialog { background-color: #E8E8E8; }
QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F6F6F6, stop:1 #D8D8D8); border-bottom: 1px solid #A8A8A8; }
QMenuBar::item:selected { background: #3875D7; color: white; }
QMenu { background: #F8F8F8; border: 1px solid #A0A0A0; }
QMenu::item:selected { background: #3875D7; color: white; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:0.5 #F0F0F0, stop:0.51 #E2E2E2, stop:1 #EDEDED);
              border: 1px solid #8E8E8E; border-radius: 4px; padding: 3px 12px; min-height: 17px; }
QPushButton:hover { border-color: #5C8FD6; }
QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #C9D9F0, stop:1 #A9C2E8); }
QPushButton:default { border: 1px solid #3875D7; }
QPushButton:disabled { background: #E4E4E4; color: #A0A0A0; border-color: #C0C0C0; }
QLineEdit, QPlainTextEdit, QTextEdit {
              background-color: white; border: 1px solid #9DA8B8; border-radius: 2px; padding: 1px 2px;
              selection-background-color: #3875D7; selection-color: white; }
QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid #3875D7; }
QLineEdit:read-only, QPlainTextEdit[readOnly="true"], QTextEdit[readOnly="true"], QAbstractSpinBox:read-only {
              background-color: #E4E4E4; border-color: #B8BEC8; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { background-color: #E4E4E4; color: #808080; }
QComboBox { combobox-popup: 0; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: #808080; }
QGroupBox { border: 1px solid #B4B4B4; border-radius: 4px; margin-top: 8px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #1E3F78; }
QTabWidget::pane { border: 1px solid #B0B0B0; background: #F2F2F2; }
QTabBar::tab { background: #DCDCDC; border: 1px solid #B0B0B0; padding: 3px 10px; }
QTabBar::tab:selected { background: #F2F2F2; border-bottom-color: #F2F2F2; }
#ribbon::pane { border: none; }
#ribbonPage { border-bottom: 1px solid #A8A8A8;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FDFDFD, stop:1 #DADADA); }
#ribbonBarCaption { color: #4A4A4A; }
QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px 3px; }
QToolButton:hover { border-color: #8FB1E3; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F3F8FF, stop:1 #D6E5FA); }
QToolButton:pressed { background: #B9D0F2; }
#sideBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E4EAF2, stop:1 #D3DCE8); border: 1px solid #A9B6C8; }
#sideBarItem { color: #1E3F78; }
#statusPanel { background-color: #ECECEC; border: 1px solid #B4B4B4; }
QToolTip { background-color: #FFFFE1; color: black; border: 1px solid #767676; }
)";

// Warm leather browns with cream boxes and brass-coloured accents.
const char* const kNotesLeather = R"(
QWidget { font-family: Verdana, "DejaVu Sans"; font-size: 8pt; color: #2B1B0E; }
QMainWindow, QDialog { background-color: #C9AE8A; }
QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8A6040, stop:1 #6B4529); color: #F6E7CF; }
QMenuBar::item:selected { background: #B8893F; color: white; }
QMenu { background: #F3E6D0; border: 1px solid #6B4529; }
QMenu::item:selected { background: #8A6040; color: white; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E7D2AE, stop:1 #C7A673);
              border: 1px solid #6B4529; border-radius: 3px; padding: 3px 12px; min-height: 17px; color: #2B1B0E; }
QPushButton:hover { border-color: #B8893F; }
QPushButton:pressed { background: #B08C58; }
QPushButton:disabled { background: #D2BC98; color: #8C7A66; border-color: #9C8466; }
QLineEdit, QPlainTextEdit, QTextEdit {
              background-color: #FFF8EA; border: 1px solid #8A6A48; border-radius: 2px; padding: 1px 2px;
              selection-background-color: #8A6040; selection-color: white; }
QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid #B8893F; }
QLineEdit:read-only, QPlainTextEdit[readOnly="true"], QTextEdit[readOnly="true"], QAbstractSpinBox:read-only {
              background-color: #DCC8A6; border-color: #A68A66; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { background-color: #DCC8A6; color: #8C7A66; }
QComboBox { combobox-popup: 0; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: #8C7A66; }
QGroupBox { border: 1px solid #8A6A48; border-radius: 4px; margin-top: 8px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #5A2E0E; }
QTabWidget::pane { border: 1px solid #8A6A48; background: #D8C19F; }
QTabBar::tab { background: #B99A70; border: 1px solid #8A6A48; padding: 3px 10px; }
QTabBar::tab:selected { background: #D8C19F; }
#ribbon::pane { border: none; }
#ribbonPage { border-bottom: 1px solid #3E2612;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8E6646, stop:1 #5E3E22); }
#ribbonBarCaption { color: #F3E2C6; }
#ribbon QToolButton { color: #FFF4E0; }
QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px 3px; }
QToolButton:hover { border-color: #E0B870; background: rgba(255, 230, 180, 60); }
QToolButton:pressed { background: rgba(60, 30, 10, 80); }
#sideBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #B8966C, stop:1 #A6845B); border: 1px solid #6B4529; }
#sideBarItem { color: #2B1B0E; }
#statusPanel { background-color: #D8C19F; border: 1px solid #8A6A48; }
QToolTip { background-color: #FFF8EA; color: #2B1B0E; border: 1px solid #6B4529; }
)";

}  // namespace

// This text is both the name shown for the skin and the key skinStyleSheet compares against, so
// changing it changes which names applySkin accepts.
QString snowLeopardSkin()
{
    return QStringLiteral("Snow Leopard (internal)");
}

QString notesLeatherSkin()
{
    return QStringLiteral("Notes Leather (internal)");
}

// The first entry is the kSnowLeopard sheet and the second is the kNotesLeather sheet.
QStringList skinNames()
{
    return {snowLeopardSkin(), notesLeatherSkin()};
}

QString skinStyleSheet(const QString& name)
{
    // QString's == is exact and case-sensitive, so a name that differs only in letter case falls
    // through to the empty result.
    if (name == snowLeopardSkin()) return QString::fromUtf8(kSnowLeopard);
    if (name == notesLeatherSkin()) return QString::fromUtf8(kNotesLeather);
    // An empty sheet is how applySkin tells that the name is unknown; neither sheet is empty, so a
    // real skin never looks unknown.
    return QString();
}

bool applySkin(const QString& name)
{
    const QString sheet = skinStyleSheet(name);
    // Without a QApplication there is nothing to style, so the call fails before g_current changes
    // and currentSkin() stays truthful.
    if (sheet.isEmpty() || !qApp) return false;
    // This replaces the previous application sheet rather than adding to it. A widget's own style
    // sheet still takes effect over it, which is how the status bar's panel colours survive a skin
    // change.
    qApp->setStyleSheet(sheet);
    // The name is stored only after the sheet is set, so g_current never names a skin that was not
    // applied.
    g_current = name;
    return true;
}

QString currentSkin()
{
    return g_current;
}

}  // namespace ui
