/*
 * Runs the program from start to exit. RunProgram installs the prompter and the window kit for the
 * whole run, then calls StartProgramWindows. That function registers every window and hook and
 * hands ProgramStartup a StartupUi whose callbacks create the main window and drive the splash, a
 * TfrmAbout held in the global frmAbout. After a successful start-up the main window is shown and
 * the Qt event loop runs; a terminated start-up skips both and returns 1.
 */
#include "app/forms/programmain.h"

#include "app/forms/frmabout.h"
#include "app/forms/frmformat.h"
#include "app/forms/frmmyprevue.h"
#include "app/forms/frmmain.h"
#include "app/forms/registerappforms.h"
#include "app/startup.h"
#include "database/companytabledefs.h"
#include "database/referencetables.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/qtprompter.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "platform/ui/widgets/qtwindowkit.h"
#include "platform/ui/widgets/windowfit.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>

StartupResult StartProgramWindows(const QStringList& Arguments, const QString& ProgramFolder, TfrmMain*& Main)
{
    // Windows and hooks are registered before ProgramStartup, so any window it opens by name is
    // already known.
    RegisterProgramForms(ui::windowRegistry());
    InstallAppFormHooks();

    StartupUi startupUi;
    startupUi.createMainWindow = [&Main] { Main = new TfrmMain(); };
    startupUi.showSplash = [] {
        frmAbout = new TfrmAbout(0);
        frmAbout->lblVersion->setText(QStringLiteral("2023.1.03").trimmed());
        frmAbout->show();
        frmAbout->repaint();
        // processEvents lets the splash paint before the start-up's long work holds the event
        // loop.
        QCoreApplication::processEvents();
    };
    startupUi.splashStatus = [](const QString& text) {
        // Each splash callback checks frmAbout, so calls made while no splash exists do nothing.
        if (frmAbout) frmAbout->setStatus(text);
    };
    startupUi.splashGauge = [](bool visible) {
        if (frmAbout) frmAbout->showGauge(visible);
    };
    startupUi.splashGaugePosition = [](int percent) {
        if (frmAbout) frmAbout->setGauge(percent);
    };
    startupUi.hideSplash = [] {
        if (frmAbout) frmAbout->hide();
    };
    startupUi.busyCursor = [](bool on) {
        // Switching on pushes one wait cursor. Switching off pops every override cursor on the
        // stack, so nested on calls need only one off.
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        }
    };
    return ProgramStartup(Arguments, ProgramFolder, startupUi);
}

int RunProgram(const QStringList& Arguments, const QString& ProgramFolder)
{
    ui::QtPrompter prompter;
    // The scope objects keep the prompter and kit installed until the function returns, which is
    // after ProgramShutdown.
    ui::PrompterScope prompterScope(&prompter);
    ui::QtWindowKit kit;
    ui::WindowKitScope kitScope(&kit);
    RegisterFormatAccessForm(kit);
    // Windows open wide enough to be read, where the user last left them.
    ui::installWindowFitting();
    // Text boxes take no more than the fields they are saved in keep.
    ui::installTextBoxLimits(CompanyTableDefs() + ReferenceTableDefs());

    TfrmMain* main = nullptr;
    const StartupResult result = StartProgramWindows(Arguments, ProgramFolder, main);
    kit.setMainWindow(main);
    prompter.setParent(main);
    int code = 0;
    if (result.terminate) {
        // A failed set-up: the program ends without its first show.
        code = 1;
    } else {
        main->show();
        code = QApplication::exec();
    }
    // Deleting a null pointer does nothing, so this teardown also holds when start-up ended before
    // the main window or the splash was made.
    delete main;
    delete frmAbout;
    ProgramShutdown();
    UnregisterPreviewer();
    return code;
}
