// Tells the end-to-end test what a user would see of the tool's windows: every visible
// top-level window with the given caption, where it stands on the screen, and the kind, text
// and place of each control in it. One line each, in UTF-8, so a shell script can read it:
//   window  <class> <left> <top> <right> <bottom> <caption>
//   client  <left> <top> <right> <bottom>      (the window's client area)
//   control <class> <left> <top> <right> <bottom> <text>
// All in screen pixels.
// Exit code 0 when at least one such window was found, 1 when none.
//
// With "--hold FILE" it plays another program that has the file open and shares nothing: it
// opens FILE, says "holding" and keeps it open until its standard input ends.
//
// With "--dpi DPI CAPTION" it plays the system moving the window to a monitor of DPI: it sends
// WM_DPICHANGED with the rectangle Windows suggests, the window's outer size scaled from the
// screen's dpi at the same top left, and prints it:
//   suggested <left> <top> <right> <bottom>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
  }
  // One record per line, whatever the text holds.
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// WM_GETTEXT crosses into the other process, where GetWindowTextW would only give captions.
std::wstring TextOf(HWND w) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 5000, &copied)) {
    return {};
  }
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND w) {
  wchar_t name[256] = {};
  const int n = GetClassNameW(w, name, 256);
  return std::wstring(name, static_cast<std::size_t>(n > 0 ? n : 0));
}

void Print(const char* what, HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  std::printf("%s %s %ld %ld %ld %ld %s\n", what, Utf8(ClassOf(w)).c_str(), r.left, r.top, r.right,
              r.bottom, Utf8(TextOf(w)).c_str());
}

struct Search {
  std::wstring caption;
  int found = 0;
};

BOOL CALLBACK PrintControl(HWND w, LPARAM) {
  if (IsWindowVisible(w)) Print("control", w);
  return TRUE;
}

BOOL CALLBACK PrintWindow(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(w) || TextOf(w) != search->caption) return TRUE;
  ++search->found;
  Print("window", w);
  RECT client{};
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, origin.x + client.right,
              origin.y + client.bottom);
  EnumChildWindows(w, PrintControl, 0);
  return TRUE;
}

int Hold(const wchar_t* file) {
  const HANDLE held = CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  std::printf("holding\n");
  std::fflush(stdout);
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
         got > 0) {
  }
  CloseHandle(held);
  return 0;
}

int MoveToDpi(const wchar_t* caption, int dpi) {
  const HWND w = FindWindowW(nullptr, caption);
  if (w == nullptr) return 1;
  RECT outer{};
  GetWindowRect(w, &outer);
  const HDC screen = GetDC(nullptr);
  const int from = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const RECT suggested{outer.left, outer.top,
                       outer.left + MulDiv(outer.right - outer.left, dpi, from),
                       outer.top + MulDiv(outer.bottom - outer.top, dpi, from)};

  // The message carries a pointer, which the window reads in its own process: the rectangle is
  // put there, as the system would put it.
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) return 1;
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD_PTR result = 0;
  const bool sent =
      remote != nullptr &&
      WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr) &&
      SendMessageTimeoutW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                          SMTO_ABORTIFHUNG, 5000, &result);
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  if (!sent) return 1;
  std::printf("suggested %ld %ld %ld %ld\n", suggested.left, suggested.top, suggested.right,
              suggested.bottom);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--hold") return Hold(argv[2]);
  if (argc == 4 && std::wstring(argv[1]) == L"--dpi") return MoveToDpi(argv[3], _wtoi(argv[2]));
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: winprobe CAPTION | winprobe --hold FILE | winprobe --dpi DPI CAPTION\n");
    return 2;
  }
  Search search{argv[1]};
  EnumWindows(PrintWindow, reinterpret_cast<LPARAM>(&search));
  std::fflush(stdout);
  return search.found > 0 ? 0 : 1;
}
