// The platform seam on Linux and other POSIX systems: /proc for the executable, path bytes that
// need not be UTF-8, iconv for cp932, the file calls of the C library, glibc's malloc_trim for
// freed memory, kill(2) for processes, the X server for the display and the Escape key, and the
// C library's locale data for the number separators.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextCodec.h"

// Last: Xlib defines macros (None, Bool, Status ...) that would rename names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>
// Nothing below uses Xlib's Status type, and TFileCalls has a member of that name.
#undef Status

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The host is a Japanese program, so the ANSI code page it writes is cp932.
constexpr const char* kAnsiCodePage = "CP932";

class TConverter {
 public:
  TConverter(const char* to, const char* from) : to_(to), from_(from) {}
  ~TConverter() {
    if (opened_ && ok()) iconv_close(cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Converts as much as it can into `out`. Returns false with `in` at the first sequence that
  // does not convert; the caller decides how far to skip.
  bool Convert(const char*& in, std::size_t& inLeft, std::string& out) {
    if (!Open()) return false;
    char buf[4096];
    while (inLeft > 0) {
      char* src = const_cast<char*>(in);
      char* dst = buf;
      std::size_t dstLeft = sizeof buf;
      const std::size_t r = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
      in = src;
      out.append(buf, sizeof buf - dstLeft);
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

 private:
  // Opened on first use: text that is all ASCII never needs the converter.
  bool Open() {
    if (!opened_) cd_ = iconv_open(to_, from_);
    opened_ = true;
    return ok();
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  const char* to_;
  const char* from_;
  bool opened_ = false;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// One converter each way per thread, kept for the thread's life: a file is decoded run by run,
// and opening a converter costs more than most runs.
TConverter& AnsiDecoder() {
  thread_local TConverter conv("UTF-16LE", kAnsiCodePage);
  return conv;
}

TConverter& AnsiEncoder() {
  thread_local TConverter conv(kAnsiCodePage, "UTF-16LE");
  return conv;
}

bool IsAnsiLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The end of a run of non-ASCII cp932 characters starting at i. A lead byte takes the next
// byte with it even when that byte looks like ASCII, so a run never ends inside a character.
std::size_t AnsiRunEnd(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) break;
    i += IsAnsiLeadByte(b) && i + 1 < s.size() ? 2 : 1;
  }
  return i;
}

void AppendUtf16LE(std::string_view le, std::u16string& out) {
  for (std::size_t k = 0; k + 1 < le.size(); k += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(le[k]) |
                                        static_cast<unsigned char>(le[k + 1]) << 8));
  }
}

// The separators are bytes in the locale's own codeset; one that does not decode to a single
// code unit is not used.
bool DecodeSeparator(const char* bytes, const char* codeset, char16_t& c) {
  if (bytes == nullptr || codeset == nullptr) return false;
  const std::string_view s(bytes);
  std::string le;
  TConverter conv("UTF-16LE", codeset);
  const char* in = s.data();
  std::size_t left = s.size();
  if (!conv.Convert(in, left, le) || le.size() != 2) return false;
  c = static_cast<char16_t>(static_cast<unsigned char>(le[0]) | static_cast<unsigned char>(le[1])
                                                                    << 8);
  return true;
}

// The locale the environment names for numbers, looked up as setlocale(LC_NUMERIC, "") would.
std::string NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsCLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

// Follows no more links than the kernel itself would before it says ELOOP.
constexpr int kMostLinksFollowed = 40;

// A byte outside valid UTF-8 travels as U+DC00 plus the byte; only 0x80..0xFF can be one.
constexpr char16_t kEscapedByteBase = 0xDC00;

// Overlong forms, encoded surrogates and values past U+10FFFF are not valid UTF-8, so their bytes
// are escaped one by one.
std::u16string DecodePathBytes(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t start = 0;  // of the run that is valid UTF-8
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = ValidUtf8Length(s, i);
    if (n != 0) {
      i += n;
      continue;
    }
    out += Utf8ToUtf16(s.substr(start, i - start));
    out.push_back(static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(s[i])));
    start = ++i;
  }
  out += Utf8ToUtf16(s.substr(start));
  return out;
}

std::string EncodePathText(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;  // of the run that is plain text
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool escapedByte = c >= kEscapedByteBase + 0x80 && c <= kEscapedByteBase + 0xFF;
    const bool secondOfPair = i > 0 && IsHighSurrogate(s[i - 1]) && IsLowSurrogate(c);
    if (!escapedByte || secondOfPair) continue;
    out += Utf16ToUtf8(s.substr(start, i - start));
    out.push_back(static_cast<char>(c - kEscapedByteBase));
    start = i + 1;
  }
  out += Utf16ToUtf8(s.substr(start));
  return out;
}

// The calls of TFileCalls as the C library makes them.
class TPosixFileCalls final : public TFileCalls {
 public:
  TSystemError OpenToRead(const std::filesystem::path& path, TFileHandle& file) override {
    // Not blocking: a pipe in the file's place would wait for a writer for ever.
    return OpenRegular(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, file);
  }
  TSystemError Read(TFileHandle file, char* buffer, std::size_t want, std::size_t& got) override {
    got = 0;
    const ssize_t n = ::read(Fd(file), buffer, want);
    if (n < 0) return static_cast<TSystemError>(errno);
    got = static_cast<std::size_t>(n);
    return kNoError;
  }
  TSystemError CreateNew(const std::filesystem::path& path, const std::filesystem::path& like,
                         TFileHandle& file) override {
    file = kNoFile;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return static_cast<TSystemError>(errno);
    // The new file takes the old one's permission bits, or a file the user kept from others
    // would open up. Should that be refused, the answer still matters more than the bits.
    struct stat old {};
    if (::stat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    file = fd;
    return kNoError;
  }
  TSystemError OpenToRewrite(const std::filesystem::path& path, TFileHandle& file) override {
    return OpenRegular(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC, file);
  }
  TSystemError WriteAt(TFileHandle file, std::uint64_t offset, const char* bytes, std::size_t size,
                       std::size_t& written) override {
    written = 0;
    const ssize_t n = ::pwrite(Fd(file), bytes, size, static_cast<off_t>(offset));
    if (n < 0) return static_cast<TSystemError>(errno);
    if (n == 0 && size > 0) return EIO;  // nothing taken and no reason given
    written = static_cast<std::size_t>(n);
    return kNoError;
  }
  TSystemError Truncate(TFileHandle file, std::uint64_t size) override {
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? kNoError
                                                                : static_cast<TSystemError>(errno);
  }
  TSystemError Flush(TFileHandle file) override {
    return ::fsync(Fd(file)) == 0 ? kNoError : static_cast<TSystemError>(errno);
  }
  TSystemError Close(TFileHandle file) override {
    // Linux gives the descriptor back even when close says EINTR; closing it again could close
    // a file opened since.
    return ::close(Fd(file)) == 0 ? kNoError : static_cast<TSystemError>(errno);
  }
  TSystemError Replace(const std::filesystem::path& from,
                       const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? kNoError : static_cast<TSystemError>(errno);
  }
  TSystemError Remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? kNoError : static_cast<TSystemError>(errno);
  }
  void FlushFolderOf(const std::filesystem::path& file) override {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }
  TSystemError Status(const std::filesystem::path& path, TFileStatus& status) override {
    status = TFileStatus{};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      return errno == ENOENT || errno == ENOTDIR ? kNoError : static_cast<TSystemError>(errno);
    }
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.folder = S_ISDIR(st.st_mode);
    // The bits alone for root, whom access() lets write anything; access() for everyone else,
    // whose right may come from the group or from nowhere.
    status.readOnly = status.regular && ((st.st_mode & 0222) == 0 ||
                                         (::access(path.c_str(), W_OK) != 0 && errno == EACCES));
    status.size = static_cast<std::uint64_t>(st.st_size);
    return kNoError;
  }

 private:
  static int Fd(TFileHandle file) { return static_cast<int>(file); }

  static TSystemError OpenRegular(const std::filesystem::path& path, int flags, TFileHandle& file) {
    file = kNoFile;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return static_cast<TSystemError>(errno);
    struct stat st {};
    TSystemError error = kNoError;
    if (::fstat(fd, &st) != 0) {
      error = static_cast<TSystemError>(errno);
    } else if (!S_ISREG(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;  // no place for text
    }
    if (error != kNoError) {
      ::close(fd);
      return error;
    }
    file = fd;
    return kNoError;
  }
};

}  // namespace

std::u16string ExecutablePath() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::u16string() : PathText(p);
}

bool IsPathSeparator(char16_t c) { return c == u'/'; }

// Our own conversion both ways: the library's throws on a lone surrogate, and its UTF-8 would lose
// the bytes of a name that is not.
std::filesystem::path PathOf(const std::u16string& fileName) {
  return std::filesystem::path(EncodePathText(fileName));
}

std::u16string PathText(const std::filesystem::path& path) {
  return DecodePathBytes(path.native());
}

std::size_t AppendAnsiRun(std::string_view bytes, std::u16string& out) {
  const std::size_t end = AnsiRunEnd(bytes, 0);
  TConverter& conv = AnsiDecoder();
  thread_local std::string wide;
  const char* in = bytes.data();
  std::size_t left = end;
  while (left > 0) {
    wide.clear();
    const bool whole = conv.Convert(in, left, wide);
    AppendUtf16LE(wide, out);
    if (!whole && left > 0) {  // one byte that does not decode
      out.push_back(kReplacement);
      ++in;
      --left;
    }
  }
  return end;
}

void AppendAnsiBytes(std::u16string_view text, std::string& out) {
  TConverter& conv = AnsiEncoder();
  std::string le;
  le.reserve(text.size() * 2);
  for (const char16_t c : text) {
    le.push_back(static_cast<char>(c & 0xFF));
    le.push_back(static_cast<char>(c >> 8));
  }
  const char* in = le.data();
  std::size_t left = le.size();
  while (left > 0) {
    if (conv.Convert(in, left, out) || left == 0) break;
    // A character the code page cannot hold: one "?" for it, a surrogate pair included.
    const std::size_t at = static_cast<std::size_t>(in - le.data()) / 2;
    const bool pair =
        at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]);
    const std::size_t skip = std::min<std::size_t>(pair ? 4 : 2, left);
    out.push_back('?');
    in += skip;
    left -= skip;
  }
}

TSaveResult ResolveSaveTarget(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int followed = 0;; ++followed) {
    struct stat st {};
    // Not there, or not a link: that is the file to write.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {true, {}};
    if (followed == kMostLinksFollowed) break;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      target.clear();
      return {false, ErrorReason(static_cast<TSystemError>(ec.value()))};
    }
    // A relative link is read from the folder the link stands in.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  target.clear();
  return {false, ErrorReason(ELOOP)};
}

// The C library's words, in the program's C locale: plain ASCII.
std::u16string ErrorReason(TSystemError error) {
  return Utf8ToUtf16(std::generic_category().message(static_cast<int>(error)));
}

const TErrorCodes& SystemErrorCodes() {
  static constexpr TErrorCodes kCodes{.named = {EIO, ENOSPC, EINTR, EACCES, ENOENT, EINVAL, ENOMEM},
                                      .interrupted = {EINTR},
                                      .nameTaken = {EEXIST},
                                      .folderRefuses = {EACCES, EPERM, ENAMETOOLONG}};
  return kCodes;
}

TFileCalls& SystemFileCalls() {
  static TPosixFileCalls calls;
  return calls;
}

// glibc maps blocks of its threshold and more apart, but raises the threshold to the size of
// each mapped block freed, up to 32 MiB: after the first big array is freed, the next ones and
// every growth step of a buffer come from the heap, and stay there once freed. A threshold set
// once stays where it is set.
bool KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  constexpr int kLargeBlock = 1 << 20;
  return ::mallopt(M_MMAP_THRESHOLD, kLargeBlock) == 1;
#else
  return false;
#endif
}

// glibc keeps the freed blocks below its mapping threshold, in each thread's arena; malloc_trim
// gives back the free pages of every arena, not only the top of the main one. Other C libraries
// have no such call.
bool GiveBackFreedMemory() {
#if defined(__GLIBC__)
  return ::malloc_trim(0) == 1;
#else
  return false;
#endif
}

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

bool IsProcessRunning(std::uint32_t id) {
  // kill(0, ...) would ask about our own process group, and a negative id about another group.
  if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX)) return true;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

bool DisplayReachable() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return true;
  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

bool SystemEscapeKeyDown() {
  // One connection for the process, opened on the first question: a run that never asks needs
  // no X server, and one without a display simply never sees the key.
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  static Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  static const KeyCode code = XKeysymToKeycode(display, XK_Escape);
  if (code == 0) return false;
  // One bit per key code, whatever window has the focus: the state of the key itself.
  char keys[32] = {};
  XQueryKeymap(display, keys);
  return ((static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1U) != 0;
}

void UserNumberSeparators(char16_t& decimalSeparator, char16_t& thousandsSeparator) {
  decimalSeparator = u'.';
  thousandsSeparator = u',';
  // The C locale names no region, though the C library gives it no grouping: a user who chose
  // none sees the usual '.' and ','.
  const std::string name = NumericLocaleName();
  if (IsCLocale(name)) return;
  // A locale object of our own, so the program's global locale stays "C" for every number the
  // exchange file holds.
  const locale_t region = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (region == static_cast<locale_t>(0)) return;  // not installed: as the C locale
  const char* codeset = nl_langinfo_l(CODESET, region);
  char16_t c = 0;
  if (DecodeSeparator(nl_langinfo_l(RADIXCHAR, region), codeset, c) && c != 0) {
    decimalSeparator = c;
  }
  const char* thousands = nl_langinfo_l(THOUSEP, region);
  if (thousands != nullptr && *thousands == '\0') {
    thousandsSeparator = u'\0';
  } else if (DecodeSeparator(thousands, codeset, c)) {
    thousandsSeparator = c;
  }
  freelocale(region);
}

void WriteStandardErrorLine(std::u16string_view line) {
  const std::string bytes = Utf16ToUtf8(line) + '\n';
  const int callersError = errno;
  // A reader that has gone would end the program by SIGPIPE, between a box and the save that
  // follows it. The signal is held back for the write, and taken away if the write raised it.
  sigset_t pipeSignal, previous, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  const bool pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  bool readerGone = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      readerGone = n < 0 && errno == EPIPE;
      break;
    }
  }
  if (readerGone && !pendingBefore) {
    const timespec noWait{};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = callersError;
}
