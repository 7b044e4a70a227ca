// The Windows program: one window, one run, then the end. The tool takes no arguments of its
// own; its files are found beside the executable, wherever it was copied and started from.
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tool/win32/Form1Win32.h"

// The system's headers declare the entry point with their own parameter names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
  // The controls in the system's current look, which the manifest asks for.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  FollowUserNumberFormat();

  TForm1 form(ExecutablePath());
  if (!form.Show(instance, showCommand)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) form.Dispatch(msg);
  // Non-zero tells the host that the user's OK could not be written, not that it was cancelled.
  return form.ExitCode();
}
