#include "common/MyFunc.h"

int MakeRGB(int r, int g, int b) { return r + g * 256 + b * 65536; }
