#pragma once
// The workstation's scratch tables. Each workstation owns ten scratch-table
// names in the company folder, kept per IP address in `tfilelst` and handed
// to the program in Settings slots 110 to 119.

#include <QString>

// "start": tops this workstation's names up to ten (each "nc" + four
// hexadecimal digits + ".dat", used by no workstation and no table of the
// company folder) and puts its first ten names into slots 110 to 119.
// "end": drops the scratch tables of this workstation's names; the names stay
// reserved for the next start. False when the workstation has no IP address
// or the action is neither word (compared exactly). Engine errors reach the
// caller.
bool ManageWorkstationTempFiles(const QString& Action);
