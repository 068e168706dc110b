#pragma once
// The program date: the working date of the run.

#include <QDate>

// The dates the program date may take: 01/01/1980 to 31/12/2999.
QDate FirstProgramDate();
QDate LastProgramDate();
// A date moved into those limits.
QDate LimitProgramDate(const QDate& D);

// ProgramDate = New; the user-log row "Change Date", "CHANGE", Old + " To " +
// New (dd/mm/yyyy), written also when the two are equal; the main window's
// status bar shows the new date.
void ChangeProgramDate(const QDate& Old, const QDate& New);
