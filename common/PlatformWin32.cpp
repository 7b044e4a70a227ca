// The platform seam on Windows: the module's own file name, the system's ANSI code page, the file
// calls of the Windows API, the C runtime's heap, process handles, GetAsyncKeyState and the
// user's locale.
#include <malloc.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextCodec.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Another program (a virus scanner, an indexer, the host itself) may hold the target open for
// a moment; the save waits this long for it before it gives up.
constexpr auto kReplaceRetryTime = std::chrono::seconds(2);
constexpr DWORD kReplaceRetryPauseMs = 50;

const wchar_t* Wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

// The ANSI code page as the system had it when the program started.
struct TCodePage {
  UINT id = CP_ACP;
  bool leadByte[256] = {};
};

const TCodePage& AnsiCodePage() {
  static const TCodePage page = [] {
    TCodePage p;
    p.id = GetACP();
    CPINFO info{};
    if (GetCPInfo(p.id, &info)) {
      // Pairs of bounds, ended by a pair of zeros.
      for (int k = 0; k + 1 < MAX_LEADBYTES && info.LeadByte[k] != 0; k += 2) {
        for (unsigned b = info.LeadByte[k]; b <= info.LeadByte[k + 1] && b < 256; ++b) {
          p.leadByte[b] = true;
        }
      }
    }
    return p;
  }();
  return page;
}

// Windows may use UTF-8 as its ANSI code page. The byte-wise decoding below knows only lead
// bytes of double-byte code pages, and WideCharToMultiByte takes none of our flags for UTF-8.
std::size_t AppendUtf8Run(std::string_view bytes, std::u16string& out) {
  std::size_t end = 0;
  while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
  out += Utf8ToUtf16(bytes.substr(0, end));
  return end;
}

void AppendUtf8Bytes(std::u16string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const bool pair =
        i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
    const std::size_t len = pair ? 2 : 1;
    if (!pair && (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))) {
      out.push_back('?');
    } else {
      out += Utf16ToUtf8(text.substr(i, len));
    }
    i += len;
  }
}

// Windows gives the bytes a code page leaves unused a C1 control or a private-use character
// instead of refusing them; they are no more text than on POSIX.
bool IsUnusedBytePlaceholder(wchar_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

// One character of at most two bytes, or false when they are not one whole character.
bool DecodeCharacter(UINT cp, const char* bytes, int count, std::u16string& out) {
  wchar_t w[2];
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes, count, w, 2);
  if (n <= 0 || (count == 1 && n == 1 && IsUnusedBytePlaceholder(w[0]))) return false;
  out.append(reinterpret_cast<const char16_t*>(w), static_cast<std::size_t>(n));
  return true;
}

bool HasAttribute(const std::filesystem::path& p, DWORD attribute) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & attribute) != 0;
}

// MoveFileExW refuses while another program has the target open without sharing its deletion,
// which only lasts as long as that program needs. A folder or a read-only file in the target's
// place refuses the same way, but for good.
DWORD MoveIntoPlace(const std::filesystem::path& temp, const std::filesystem::path& target) {
  const auto deadline = std::chrono::steady_clock::now() + kReplaceRetryTime;
  for (;;) {
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || HasAttribute(target, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY) ||
        std::chrono::steady_clock::now() >= deadline) {
      return error;
    }
    Sleep(kReplaceRetryPauseMs);
  }
}

// The marks of the replaced file that the user or the system set on purpose. Read-only is not
// among them: a read-only file is never replaced.
DWORD KeptAttributes(const std::filesystem::path& target) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD a = GetFileAttributesW(target.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) != 0 || (a & kKept) == 0) {
    return FILE_ATTRIBUTE_NORMAL;
  }
  return a & kKept;
}

HANDLE Handle(TFileHandle file) { return reinterpret_cast<HANDLE>(file); }

TSystemError LastError() { return static_cast<TSystemError>(GetLastError()); }

TSystemError Checked(BOOL done) { return done ? kNoError : LastError(); }

// Opens an existing file on the disk, as opposed to a device, a pipe or a folder.
TSystemError OpenDiskFile(const std::filesystem::path& path, DWORD access, DWORD share,
                          TFileHandle& file) {
  file = kNoFile;
  const HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return ERROR_INVALID_FUNCTION;  // no place for text
  }
  file = reinterpret_cast<TFileHandle>(h);
  return kNoError;
}

// The calls of TFileCalls as the Windows API makes them. No call here is ever interrupted by a
// signal; the portable code's retries only meet an interruption that a test injects.
class TWin32FileCalls final : public TFileCalls {
 public:
  TSystemError OpenToRead(const std::filesystem::path& path, TFileHandle& file) override {
    // Whoever else has the file open may go on with it: the host, an editor, a virus scanner.
    return OpenDiskFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        file);
  }
  TSystemError Read(TFileHandle file, char* buffer, std::size_t want, std::size_t& got) override {
    got = 0;
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(want, 1u << 30));
    if (!ReadFile(Handle(file), buffer, ask, &n, nullptr)) return LastError();
    got = n;
    return kNoError;
  }
  TSystemError CreateNew(const std::filesystem::path& path, const std::filesystem::path& like,
                         TFileHandle& file) override {
    file = kNoFile;
    // Made with the old file's marks, so a hidden settings file stays hidden.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 KeptAttributes(like), nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    file = reinterpret_cast<TFileHandle>(h);
    return kNoError;
  }
  TSystemError OpenToRewrite(const std::filesystem::path& path, TFileHandle& file) override {
    return OpenDiskFile(path, GENERIC_WRITE, FILE_SHARE_READ, file);
  }
  TSystemError WriteAt(TFileHandle file, std::uint64_t offset, const char* bytes, std::size_t size,
                       std::size_t& written) override {
    written = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(Handle(file), bytes, want, &n, &at)) return LastError();
    if (n == 0 && size > 0) return ERROR_WRITE_FAULT;
    written = n;
    return kNoError;
  }
  TSystemError Truncate(TFileHandle file, std::uint64_t size) override {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(Handle(file), at, nullptr, FILE_BEGIN)) return LastError();
    return Checked(SetEndOfFile(Handle(file)));
  }
  TSystemError Flush(TFileHandle file) override { return Checked(FlushFileBuffers(Handle(file))); }
  TSystemError Close(TFileHandle file) override { return Checked(CloseHandle(Handle(file))); }
  TSystemError Replace(const std::filesystem::path& from,
                       const std::filesystem::path& to) override {
    return MoveIntoPlace(from, to);
  }
  TSystemError Remove(const std::filesystem::path& path) override {
    return Checked(DeleteFileW(path.c_str()));
  }
  // MOVEFILE_WRITE_THROUGH has made the move lasting already.
  void FlushFolderOf(const std::filesystem::path&) override {}
  TSystemError Status(const std::filesystem::path& path, TFileStatus& status) override {
    status = TFileStatus{};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                 ? kNoError
                 : static_cast<TSystemError>(error);
    }
    status.exists = true;
    status.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.folder;
    status.readOnly = status.regular && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return kNoError;
  }
};

// A locale string that is exactly one code unit; an empty one gives u'\0' when `emptyAllowed`.
bool LocaleSeparator(LCTYPE type, bool emptyAllowed, char16_t& c) {
  wchar_t buf[8] = {};
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 8);  // counts the NUL
  if (n == 2 || (n == 1 && emptyAllowed)) {
    c = static_cast<char16_t>(buf[0]);
    return true;
  }
  return false;
}

}  // namespace

std::u16string ExecutablePath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) return std::u16string(name.begin(), name.begin() + n);
    name.resize(name.size() * 2);  // truncated: ask again with more room
  }
}

bool IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

std::filesystem::path PathOf(const std::u16string& fileName) {
  return std::filesystem::path(std::wstring(fileName.begin(), fileName.end()));
}

std::u16string PathText(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  return std::u16string(native.begin(), native.end());
}

// Character by character, so that a byte which does not decode gives one U+FFFD and the next
// byte starts afresh, as the POSIX decoder does; a whole call would drop or replace the run.
std::size_t AppendAnsiRun(std::string_view bytes, std::u16string& out) {
  const TCodePage& cp = AnsiCodePage();
  if (cp.id == CP_UTF8) return AppendUtf8Run(bytes, out);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) break;
    const int count = cp.leadByte[b] && i + 1 < bytes.size() ? 2 : 1;
    if (DecodeCharacter(cp.id, bytes.data() + i, count, out)) {
      i += static_cast<std::size_t>(count);
    } else {
      out.push_back(kReplacement);
      ++i;
    }
  }
  return i;
}

// Character by character with no best fit: "é" must become "?" in cp932, not "e", and a
// surrogate pair one "?".
void AppendAnsiBytes(std::u16string_view text, std::string& out) {
  const TCodePage& cp = AnsiCodePage();
  if (cp.id == CP_UTF8) return AppendUtf8Bytes(text, out);
  for (std::size_t i = 0; i < text.size();) {
    const bool pair =
        i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
    const int count = pair ? 2 : 1;
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int n = IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])
                      ? 0
                      : WideCharToMultiByte(cp.id, WC_NO_BEST_FIT_CHARS, Wide(text.data() + i),
                                            count, bytes, sizeof bytes, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
      out.push_back('?');
    } else {
      out.append(bytes, static_cast<std::size_t>(n));
    }
    i += static_cast<std::size_t>(count);
  }
}

TSaveResult ResolveSaveTarget(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return {true, {}};
  // A link: the system follows the whole chain when it opens the file, and names where it ended.
  // A link whose target is gone cannot be opened; it is then replaced itself, as any file is.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {true, {}};
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
  if (n >= name.size()) {  // too small: n is the room needed
    name.resize(n);
    n = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (n == 0 || n >= name.size()) {
    target.clear();
    return {false, ErrorReason(n == 0 ? error : ERROR_INSUFFICIENT_BUFFER)};
  }
  name.resize(n);
  target = std::filesystem::path(name);
  return {true, {}};
}

// The system's words for an error, in the user's language, without the line end it comes with.
std::u16string ErrorReason(TSystemError error) {
  wchar_t buf[512] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, buf, static_cast<DWORD>(std::size(buf)), nullptr);
  while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) --n;
  if (n == 0) return u"Windows error " + IntToText(static_cast<int>(error));
  return std::u16string(buf, buf + n);
}

const TErrorCodes& SystemErrorCodes() {
  static constexpr TErrorCodes kCodes{
      .named = {ERROR_IO_DEVICE, ERROR_DISK_FULL, ERROR_OPERATION_ABORTED, ERROR_ACCESS_DENIED,
                ERROR_FILE_NOT_FOUND, ERROR_INVALID_FUNCTION, ERROR_NOT_ENOUGH_MEMORY},
      .interrupted = {ERROR_OPERATION_ABORTED},
      .nameTaken = {ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS},
      .folderRefuses = {ERROR_ACCESS_DENIED, ERROR_PRIVILEGE_NOT_HELD, ERROR_FILENAME_EXCED_RANGE}};
  return kCodes;
}

TFileCalls& SystemFileCalls() {
  static TWin32FileCalls calls;
  return calls;
}

// The heap already maps large blocks (of about a mebibyte and more) apart and frees them whole.
bool KeepLargeBlocksApart() { return true; }

// The heap gives back whole the blocks it mapped of their own, the large arrays among them, and
// decommits big free stretches as it goes; _heapmin asks it to coalesce what is left and decommit
// that too. Wine's heap does not: there it gives nothing back.
bool GiveBackFreedMemory() { return _heapmin() == 0; }

std::uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

bool IsProcessRunning(std::uint32_t id) {
  if (id == 0) return true;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  // No such process is the one refusal that says so; any other (no right to ask) may hide one.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

bool DisplayReachable() { return true; }

bool SystemEscapeKeyDown() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

void UserNumberSeparators(char16_t& decimalSeparator, char16_t& thousandsSeparator) {
  decimalSeparator = u'.';
  thousandsSeparator = u',';
  char16_t c = 0;
  if (LocaleSeparator(LOCALE_SDECIMAL, false, c)) decimalSeparator = c;
  if (LocaleSeparator(LOCALE_STHOUSAND, true, c)) thousandsSeparator = c;
}

void WriteStandardErrorLine(std::u16string_view line) {
  // A program of the windows subsystem started without handles has none, or an invalid one; a
  // parent that passes its own pipe gets the line there.
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::string bytes = Utf16ToUtf8(line) + '\n';
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(bytes.size() - at);
    if (!WriteFile(error, bytes.data() + at, want, &written, nullptr) || written == 0) return;
    at += written;
  }
}
