#pragma once
// GL transaction types (`gltype`): the source-document code of a type and the
// program's lists of type numbers and short codes.

#include <QString>

// SrcDoc := `srcdoc` of the `gltype` row whose `typeno` is TypeNo; "??" when
// there is none.
void GetSourceDocOfGLType(const QString& TypeNo, QString& SrcDoc);
// Fills GLTypeNos and GLTypeCodes with `typeno` and `shortcode` of every
// `gltype` row, in `typeno` order.
void LoadGLTypeCodes();
// LoadGLTypeCodes when GLTypeNos is empty.
void EnsureGLTypeCodes();
