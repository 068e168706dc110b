#pragma once
// The maintenance mark a routine that rewrites the company folder wholesale
// (a reset, a restore) holds while it runs, taken by the routine itself so
// that every caller has it, a window or none.

#include "platform/db/maintenancemark.h"

#include <QString>

#include <memory>

// This workstation's name as the user log and the mark give it.
QString ThisWorkstation();

// Marks the company folder (DataDir) under maintenance for Job on this
// workstation. Throws db::Error (ErrMaintenance, the text naming the job and
// the workstation) when another workstation holds the mark.
std::unique_ptr<db::MaintenanceMark> MarkCompanyFolder(const QString& Job);

// Empty when no other workstation has the company folder (DataDir) open;
// otherwise the refusal naming them, for a routine that would replace or
// empty its files (Action: "restored", "reset").
QString OpenElsewhereRefusal(const QString& Action);
