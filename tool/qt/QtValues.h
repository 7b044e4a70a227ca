// The program's values as Qt takes them, for the window and its pane alike.
#pragma once

#include <QColor>

#include "tool/Form1Layout.h"

inline QColor ColourOf(const TColour& c) { return QColor(c.r, c.g, c.b); }
