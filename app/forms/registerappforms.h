#pragma once
// The frame's windows in the window registry, and the hooks through which
// the data services open them.

namespace ui {
class WindowRegistry;
}

// Registers the frame's windows: TfrmAbout, TfrmAccess, TfrmHelpform and the
// company windows.
void RegisterAppForms(ui::WindowRegistry& Registry);
// The company list, company entry and company names windows.
void RegisterCompanyForms(ui::WindowRegistry& Registry);
// Every window of the program: the frame's and each subsystem's.
void RegisterProgramForms(ui::WindowRegistry& Registry);
// The access check's login prompt (TfrmAccess), the lookup dialog
// (TfrmHelpform) and the browse forms' access check; reports sent to the
// screen open TfrmMyprevue.
void InstallAppFormHooks();
