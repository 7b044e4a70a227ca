// The program's values as the Win32 API takes them, for the window and its pane alike.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "tool/Form1Layout.h"

inline COLORREF Rgb(const TColour& c) { return RGB(c.r, c.g, c.b); }
// Windows' wide characters are UTF-16 code units, as the program's text is.
inline std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
