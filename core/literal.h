#pragma once
// S("text"): a QString from a literal of the program's sources, read as UTF-8
// (the sources are UTF-8; an ASCII literal reads the same in any encoding).

#include <QString>

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}
