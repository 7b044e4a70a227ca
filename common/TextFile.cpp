// Whole text files: reading one with its byte-order mark, as a whole or line by line, whole or not
// at all; saving one so that a failure never leaves less than the old file; and clearing away what
// a killed save left. Everything inside the program is UTF-16; the bytes are decoded and encoded
// in TextCodec.cpp and reach the disk through the seam's file calls, written once here for both
// systems.
#include "common/TextFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextCodec.h"

namespace {

// Decoding a large file a piece at a time keeps the decoded text small and warm in the cache.
constexpr std::size_t kChunkBytes = 1 << 16;

// A file's text after its byte-order mark, and how it is encoded. For the 8-bit encodings the
// text already stops at the first NUL byte; UTF-16 can only stop once decoded.
struct TTextAfterMark {
  std::string_view bytes;
  TTextEncoding encoding;
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

TTextAfterMark SplitAtMark(std::string_view b) {
  if (b.starts_with(kUtf8Mark)) {
    const std::string_view rest = b.substr(3);
    return {rest.substr(0, rest.find('\0')), TTextEncoding::Utf8};
  }
  if (b.substr(0, 2) == "\xFF\xFE") return {b.substr(2), TTextEncoding::Utf16LE};
  if (b.substr(0, 2) == "\xFE\xFF") return {b.substr(2), TTextEncoding::Utf16BE};
  return {b.substr(0, b.find('\0')), TTextEncoding::Ansi};
}

// Temporary files are "~q208-<process id>-<number>.tmp": short, so that no file name is too long
// for its temporary twin, and telling whose they are, so that a later run can clear away those
// of a process that was killed midway without touching a save still going on.
constexpr std::u16string_view kTemporaryPrefix = u"~q208-";
constexpr std::u16string_view kTemporarySuffix = u".tmp";
// Names another file already has are skipped; this many in a row means something else is wrong.
constexpr int kTemporaryNameAttempts = 100;

std::u16string Decimal(std::uint32_t value) {
  char digits[10];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  return ec == std::errc() ? std::u16string(digits, end) : std::u16string();
}

std::u16string TemporaryName(std::uint32_t processId, std::uint32_t number) {
  return std::u16string(kTemporaryPrefix) + Decimal(processId) + u"-" + Decimal(number) +
         std::u16string(kTemporarySuffix);
}

// The digits at the front of `s` as a number, taking them off `s`; false when there are none or
// they do not fit.
bool TakeNumber(std::u16string_view& s, std::uint32_t& value) {
  std::string digits;
  while (!s.empty() && s.front() >= u'0' && s.front() <= u'9' && digits.size() <= 10) {
    digits.push_back(static_cast<char>(s.front()));
    s.remove_prefix(1);
  }
  const char* end = digits.data() + digits.size();
  const auto [stop, ec] = std::from_chars(digits.data(), end, value);
  return !digits.empty() && ec == std::errc() && stop == end;
}

// The process id in a name made by TemporaryName; false for every other name, even one that
// differs only by a leading zero.
bool TemporaryNameProcess(std::u16string_view name, std::uint32_t& processId) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  std::u16string_view rest = name.substr(kTemporaryPrefix.size());
  std::uint32_t number = 0;
  if (!TakeNumber(rest, processId) || !rest.starts_with(u'-')) return false;
  rest.remove_prefix(1);
  return TakeNumber(rest, number) && processId != 0 && TemporaryName(processId, number) == name;
}

TSaveResult FailedBy(TSystemError error) { return {false, ErrorReason(error)}; }

// All of `bytes` at `offset`, however few bytes each call takes.
TSystemError WriteWhole(TFileCalls& calls, TFileHandle file, std::uint64_t offset,
                        std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    const TSystemError error =
        Retried([&] { return calls.WriteAt(file, offset, bytes.data(), bytes.size(), written); });
    if (error != kNoError) return error;
    // Nothing taken and no reason given: going round again would never end.
    if (written == 0) return SystemError(TErrorName::Io);
    offset += written;
    bytes.remove_prefix(std::min(written, bytes.size()));
  }
  return kNoError;
}

// A handle of the file calls, given back once on every path, even where memory runs out while
// it is open. A caller that must know how the close went asks Close for it. (The stand-in's
// TDescriptor owns POSIX descriptors that bypass these calls, which is why the two stay apart.)
class TOwnedFile {
 public:
  explicit TOwnedFile(TFileCalls& calls) : calls_(calls) {}
  ~TOwnedFile() { Close(); }
  TOwnedFile(const TOwnedFile&) = delete;
  TOwnedFile& operator=(const TOwnedFile&) = delete;
  // Where an open call puts the handle.
  TFileHandle& Slot() { return handle_; }
  TFileHandle Get() const { return handle_; }
  TSystemError Close() {
    if (handle_ == kNoFile) return kNoError;
    const TFileHandle handle = std::exchange(handle_, kNoFile);
    return calls_.Close(handle);
  }

 private:
  TFileCalls& calls_;
  TFileHandle handle_ = kNoFile;
};

// Brings what was written to the disk, then gives the handle back: before the file is put in
// its place, which Windows refuses for an open file. A close that fails once the data is safe on
// the disk takes nothing from the save.
TSystemError FlushAndClose(TFileCalls& calls, TOwnedFile& file, TSystemError error) {
  if (error == kNoError) error = Retried([&] { return calls.Flush(file.Get()); });
  file.Close();
  return error;
}

// Hands the file to `onPiece` a piece at a time; kNoError also when `onPiece` asked to stop.
TSystemError ReadPieces(const std::filesystem::path& path,
                        const std::function<bool(std::string_view)>& onPiece) {
  TFileCalls& calls = FileCalls();
  TOwnedFile file(calls);
  TSystemError error = Retried([&] { return calls.OpenToRead(path, file.Slot()); });
  if (error != kNoError) return error;
  // Read on to the real end, whatever the size said: the file may still be growing.
  std::vector<char> buffer(kChunkBytes);
  for (;;) {
    std::size_t got = 0;
    error = Retried([&] { return calls.Read(file.Get(), buffer.data(), buffer.size(), got); });
    if (error != kNoError || got == 0 || !onPiece(std::string_view(buffer.data(), got))) break;
  }
  // A file read to its end is read, whatever its close says.
  file.Close();
  return error;
}

// Every byte of the regular file `path`, or why not.
TSystemError ReadWhole(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  TFileStatus status;
  if (FileCalls().Status(path, status) == kNoError && status.size > 0 &&
      status.size < bytes.max_size()) {
    bytes.reserve(static_cast<std::size_t>(status.size));
  }
  return ReadPieces(path, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
}

// A text goes into a file where it stands with `head` covering its first bytes meanwhile:
//   1. the head over the start, flushed: from here on the file reads as the interim line;
//   2. the rest of the text behind the head, the file cut to the text's length, flushed;
//   3. the text's own first bytes over the head, flushed: only now does the file read as the text.
// The cut comes before step 3, or a text shorter than what stood there would show its first
// line with the old tail behind it. Each step stops at the first call that fails, so that what
// the flushes have made safe stays safe.
// Steps 1 and 3 are each one write of a few bytes at the very start, within the first sector:
// systems take such a write whole or not at all (a killed process never stops one midway, a disk
// writes a sector whole), as a database keeps its control record within one sector for the same
// reason.
// Without a head, steps 1 and 3 fall away and the text goes in before the cut.

// Step 1.
TSystemError PutHead(TFileCalls& calls, TFileHandle file, std::string_view head) {
  if (head.empty()) return kNoError;
  const TSystemError error = WriteWhole(calls, file, 0, head);
  return error != kNoError ? error : Retried([&] { return calls.Flush(file); });
}

// The end of step 2 and step 3, once the text's bytes behind the head are written: `first` are
// its bytes under the head, `length` its length, `longest` as long as the file may be now.
TSystemError CloseUnderHead(TFileCalls& calls, TFileHandle file, std::string_view head,
                            std::string_view first, std::uint64_t length, std::uint64_t longest) {
  const auto flush = [&] { return Retried([&] { return calls.Flush(file); }); };
  const auto cut = [&](std::uint64_t size) {
    return Retried([&] { return calls.Truncate(file, size); });
  };
  // A text shorter than the head keeps the whole head until step 3, which cuts to its length
  // before writing it.
  const std::uint64_t keep = std::max<std::uint64_t>(head.size(), length);
  TSystemError error = longest > keep ? cut(keep) : kNoError;
  if (error == kNoError) error = flush();
  if (error != kNoError || head.empty()) return error;
  if (length < head.size()) error = cut(length);
  if (error == kNoError) error = WriteWhole(calls, file, 0, first);
  if (error == kNoError) error = flush();
  return error;
}

// All three steps for a text held whole: the old text put back after a failure.
TSystemError WriteBehindHead(TFileCalls& calls, TFileHandle file, std::string_view head,
                             std::string_view text, std::uint64_t longest) {
  TSystemError error = PutHead(calls, file, head);
  if (error != kNoError) return error;
  const std::size_t covered = std::min(head.size(), text.size());
  error = WriteWhole(calls, file, covered, text.substr(covered));
  if (error != kNoError) return error;
  return CloseUnderHead(calls, file, head, text.substr(0, covered), text.size(),
                        std::max<std::uint64_t>(longest, head.size()));
}

// A surrogate's own three bytes start ED A0..ED BF; a character of UTF-8 proper never does.
bool HoldsLoneSurrogate(std::string_view s) {
  for (std::size_t k = s.find('\xED'); k != std::string_view::npos; k = s.find('\xED', k + 1)) {
    if (k + 1 < s.size() && static_cast<unsigned char>(s[k + 1]) >= 0xA0) return true;
  }
  return false;
}

// The bytes that text held as AppendUnitsAsUtf8 is saved as. In UTF-8 that is the text as it is
// held unless it holds a lone surrogate, which UTF-8 writes as U+FFFD; in the ANSI code page each
// piece is encoded from its units, into `scratch`.
std::string_view SavedBytes(std::string_view units, bool utf8, std::string& scratch) {
  if (utf8 && !HoldsLoneSurrogate(units)) return units;
  std::u16string text;
  AppendUnitsFromUtf8(units, text);
  scratch = utf8 ? Utf16ToUtf8(text) : Utf16ToAnsi(text);
  return scratch;
}

// A large text is encoded while it is written, a piece at a time, and never held encoded whole.
constexpr std::size_t kUtf8Piece = 1 << 20, kAnsiPiece = 1 << 16;

}  // namespace

// Where a save stands. Through a temporary file, a reader or a crash only ever meets the old
// file or the whole new one: the temporary file is written, flushed and put in the place of the
// target in one step. In place, the steps of PutHead and CloseUnderHead make every moment safe to
// read instead: the file reads as the old text, as the interim line, or as the whole new text.
struct TStreamedSave::TState {
  enum class TPhase { Open, Failed, Finished };
  explicit TState(TFileCalls& c) : calls(c), file(c) {}

  TFileCalls& calls;
  TPhase phase = TPhase::Open;
  TSaveResult failure;
  bool utf8 = false;
  bool markDue = false;  // the byte-order mark goes before the next text, or at the finish
  std::filesystem::path target;
  std::filesystem::path temporary;  // empty until it exists
  bool inPlace = false;             // opened to be rewritten: a failure puts the old bytes back
  TOwnedFile file;
  std::string head;           // in place: what covers the file's start until the text is whole
  std::string old;            // in place: the bytes the roll-back puts back
  std::string held;           // in place: the text's bytes under the head, which go there last
  std::uint64_t at = 0;       // the text's length so far, where its next bytes go
  std::uint64_t longest = 0;  // in place: as long as the file may be now
  std::string scratch;

  // Undoes the save: the old bytes put back in place, the temporary file removed. Allocates
  // nothing, so that a save is undone even where memory has run out.
  void Undo() {
    if (phase != TPhase::Open) return;
    phase = TPhase::Failed;
    if (inPlace) {
      WriteBehindHead(calls, file.Get(), head, old, std::max<std::uint64_t>(old.size(), longest));
      file.Close();
    } else if (!temporary.empty()) {
      file.Close();  // Windows removes no open file
      Retried([&] { return calls.Remove(temporary); });
    }
    std::string().swap(old);
    std::string().swap(held);
    std::string().swap(scratch);
  }
  // Undoes the save for `why`, the first reason only: should the roll-back fail too, the save's
  // own reason is the one told.
  bool Fail(TSaveResult why) {
    if (phase != TPhase::Open) return false;
    Undo();
    failure = std::move(why);
    return false;
  }
  bool Fail(TSystemError error) {
    if (phase != TPhase::Open) return false;
    Undo();
    try {
      failure = FailedBy(error);
    } catch (const std::exception&) {
      // Without the system's words the save has failed all the same.
    }
    return false;
  }

  // A new file beside the target, under a name no other file has. `folderRefuses` tells that
  // none could be made because the folder takes no new file from us.
  TSystemError CreateTemporary(bool& folderRefuses) {
    static std::atomic<std::uint32_t> counter{0};
    folderRefuses = false;
    const std::uint32_t self = CurrentProcessId();
    const std::filesystem::path folder = target.parent_path();
    TSystemError error = kNoError;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
      std::filesystem::path name = folder / PathOf(TemporaryName(self, counter++));
      error = Retried([&] { return calls.CreateNew(name, target, file.Slot()); });
      if (error != kNoError && ErrorKindOf(error) == TErrorKind::NameTaken) continue;
      if (error == kNoError) {
        temporary = std::move(name);
      } else {
        folderRefuses = ErrorKindOf(error) == TErrorKind::FolderRefuses;
      }
      return error;
    }
    return error;
  }

  // The file read whole for the roll-back, then opened, then the head over its start.
  TSystemError OpenInPlace(std::string_view interimLine) {
    if (const TSystemError error = ReadWhole(target, old); error != kNoError) return error;
    if (!interimLine.empty()) {
      head = utf8 ? kUtf8Mark : std::string_view();
      head += interimLine;
      head += "\r\n";
      held.reserve(head.size());
    }
    const TSystemError error = Retried([&] { return calls.OpenToRewrite(target, file.Slot()); });
    if (error != kNoError) return error;
    inPlace = true;
    longest = std::max<std::uint64_t>(old.size(), head.size());
    return PutHead(calls, file.Get(), head);
  }

  // The text's next bytes where they go. In place, those under the head are held back; without
  // a head all of them are, so that the text goes in as one write and a crash finds the file
  // holding either the old text whole or the new text first.
  TSystemError Put(std::string_view bytes) {
    if (inPlace && (head.empty() || at < head.size())) {
      const std::size_t under =
          head.empty() ? bytes.size()
                       : std::min(head.size() - static_cast<std::size_t>(at), bytes.size());
      held.append(bytes.substr(0, under));
      at += under;
      bytes.remove_prefix(under);
    }
    if (bytes.empty()) return kNoError;
    const TSystemError error = WriteWhole(calls, file.Get(), at, bytes);
    at += bytes.size();
    longest = std::max(longest, at);
    return error;
  }

  TSystemError PutText(std::string_view units) {
    if (markDue) {
      markDue = false;
      if (const TSystemError error = Put(kUtf8Mark); error != kNoError) return error;
    }
    return units.empty() ? kNoError : Put(SavedBytes(units, utf8, scratch));
  }

  TSystemError Close() {
    if (inPlace) {
      TSystemError error = kNoError;
      if (head.empty()) {
        error = WriteWhole(calls, file.Get(), 0, held);
        longest = std::max(longest, at);
      }
      if (error == kNoError) error = CloseUnderHead(calls, file.Get(), head, held, at, longest);
      if (error == kNoError) file.Close();
      return error;
    }
    TSystemError error = FlushAndClose(calls, file, kNoError);
    if (error == kNoError) error = Retried([&] { return calls.Replace(temporary, target); });
    if (error != kNoError) return error;
    temporary.clear();
    calls.FlushFolderOf(target);
    return kNoError;
  }
};

TStreamedSave::TStreamedSave() = default;

TStreamedSave::~TStreamedSave() { Abandon(TErrorName::Io); }

bool TStreamedSave::Open(const std::u16string& fileName, bool utf8, std::string_view interimLine) {
  Abandon(TErrorName::Io);
  state_.reset();
  try {
    state_ = std::make_unique<TState>(FileCalls());
    TState& s = *state_;
    s.utf8 = s.markDue = utf8;
    if (fileName.empty()) return s.Fail(SystemError(TErrorName::NotFound));
    if (TSaveResult resolved = ResolveSaveTarget(PathOf(fileName), s.target); !resolved) {
      return s.Fail(std::move(resolved));
    }
    TFileStatus status;
    if (const TSystemError error = Retried([&] { return s.calls.Status(s.target, status); });
        error != kNoError) {
      return s.Fail(error);
    }
    // Windows refuses to replace a file marked read-only, yet a rename over it elsewhere, and
    // even on Windows under emulation, goes through and drops the mark. The rule is kept here, the
    // same on every system: the user marked the file to keep it.
    if (status.readOnly) {
      TSaveResult refused = SaveFailure(TErrorName::AccessDenied);
      refused.readOnly = true;
      return s.Fail(std::move(refused));
    }
    bool folderRefuses = false;
    TSystemError error = s.CreateTemporary(folderRefuses);
    // A folder that takes no new file (read-only to us) may still hold a file we may write; an
    // answer written in place beats one not written at all.
    if (error != kNoError && folderRefuses && status.exists) error = s.OpenInPlace(interimLine);
    return error == kNoError || s.Fail(error);
  } catch (const std::exception&) {
    if (state_) return state_->Fail(SystemError(TErrorName::OutOfMemory));
    return false;
  }
}

bool TStreamedSave::Write(std::string_view units) {
  if (!state_ || state_->phase != TState::TPhase::Open) return false;
  TState& s = *state_;
  const std::size_t piece = PieceUnits();
  try {
    while (!units.empty()) {
      // Pieces of one size, and the last one what is left with them: no piece is smaller than
      // that size but a text's only one.
      std::size_t end = units.size();
      if (end >= 2 * piece) {
        end = piece;
        while (end > 1 && (units[end] & 0xC0) == 0x80) --end;
      }
      if (const TSystemError error = s.PutText(units.substr(0, end)); error != kNoError) {
        return s.Fail(error);
      }
      units.remove_prefix(end);
    }
  } catch (const std::exception&) {
    return s.Fail(SystemError(TErrorName::OutOfMemory));
  }
  return true;
}

bool TStreamedSave::Restart() {
  if (!state_ || state_->phase != TState::TPhase::Open) return false;
  TState& s = *state_;
  s.markDue = s.utf8;
  s.held.clear();
  if (!s.inPlace && s.at > 0) {
    const TSystemError error = Retried([&] { return s.calls.Truncate(s.file.Get(), 0); });
    if (error != kNoError) return s.Fail(error);
  }
  s.at = 0;
  return true;
}

TSaveResult TStreamedSave::Finish() {
  if (!state_) return SaveFailure(TErrorName::OutOfMemory);
  TState& s = *state_;
  if (s.phase == TState::TPhase::Open) {
    try {
      TSystemError error = s.PutText({});
      if (error == kNoError) error = s.Close();
      if (error != kNoError) s.Fail(error);
    } catch (const std::exception&) {
      s.Fail(SystemError(TErrorName::OutOfMemory));
    }
  }
  const bool done = s.phase == TState::TPhase::Open;
  TSaveResult result = done ? TSaveResult{true, {}} : std::move(s.failure);
  if (done) s.phase = TState::TPhase::Finished;
  state_.reset();
  return result;
}

void TStreamedSave::Abandon(TErrorName reason) {
  if (state_) state_->Fail(SystemError(reason));
}

bool TStreamedSave::Failed() const { return !state_ || state_->phase != TState::TPhase::Open; }

std::size_t TStreamedSave::PieceUnits() const {
  return state_ && !state_->utf8 ? kAnsiPiece : kUtf8Piece;
}

bool ReadFileBytes(const std::u16string& fileName, std::string& bytes) {
  try {
    return ReadWhole(PathOf(fileName), bytes) == kNoError;
  } catch (const std::bad_alloc&) {
    bytes.clear();
    bytes.shrink_to_fit();
    return false;
  }
}

bool ReadFilePieces(const std::u16string& fileName,
                    const std::function<bool(std::string_view)>& onPiece) {
  try {
    return ReadPieces(PathOf(fileName), onPiece) == kNoError;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

TLoadedText Refused(TSystemError error) {
  TLoadedText refused;
  refused.whyNot = ErrorReason(error);
  return refused;
}

}  // namespace

TLoadedText TextOfBytes(std::string_view bytes, TUnmarkedText unmarked) {
  try {
    TLoadedText loaded;
    TTextAfterMark body = SplitAtMark(bytes);
    // Only UTF-8 is valid UTF-8 with non-ASCII bytes in practice; cp932 text almost never is.
    if (body.encoding == TTextEncoding::Ansi && unmarked == TUnmarkedText::Utf8WhenValid &&
        std::any_of(body.bytes.begin(), body.bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
        IsValidUtf8(body.bytes)) {
      body.encoding = TTextEncoding::Utf8;
    }
    std::u16string& text = loaded.text;
    DecodeText(body.encoding, body.bytes, true, text);
    text.resize(std::min(text.size(), text.find(u'\0')));
    loaded.wasUtf8 = body.encoding == TTextEncoding::Utf8;
    loaded.read = true;
    return loaded;
  } catch (const std::bad_alloc&) {  // a text larger than memory: as if unreadable
    return Refused(SystemError(TErrorName::OutOfMemory));
  }
}

TLoadedText LoadTextFile(const std::u16string& fileName, TUnmarkedText unmarked) {
  if (fileName.empty()) return Refused(SystemError(TErrorName::NotFound));
  try {
    std::string bytes;
    if (const TSystemError error = ReadWhole(PathOf(fileName), bytes); error != kNoError) {
      return Refused(error);
    }
    return TextOfBytes(bytes, unmarked);
  } catch (const std::bad_alloc&) {  // a file larger than memory: as if unreadable
    return Refused(SystemError(TErrorName::OutOfMemory));
  }
}

namespace {

// A file's bytes decoded into lines as they come, a piece at a time, so that a large file is
// never held whole, neither as its bytes nor decoded. The mark is taken off as LoadTextFile takes
// it; the text ends at the first NUL, and what follows that is only looked at: NULs and line ends
// are padding, anything else is text the file was not read without.
class TLineDecoder {
 public:
  explicit TLineDecoder(const std::function<void(std::u16string_view)>& onLine) : cutter_(onLine) {}

  // One more piece of the file; false once text after the end shows it cannot be read whole.
  bool Feed(std::string_view piece) {
    if (ended_) {
      LookPastEnd(piece, false);
    } else {
      bytes_.append(piece);
      // A piece that offers no place to stop waits for the next one.
      if (bytes_.size() >= kChunkBytes) Decode(false);
    }
    return !textAfter_;
  }
  // The file's end: the rest decoded and the last line handed over. False as Feed.
  bool Finish() {
    if (!ended_) {
      Decode(true);
    } else {
      LookPastEnd({}, true);
    }
    cutter_.Finish(text_);
    return !textAfter_;
  }
  bool WasUtf8() const { return encoding_ == TTextEncoding::Utf8; }

 private:
  static bool IsPadding(char16_t c) { return c == u'\0' || c == u'\r' || c == u'\n'; }
  bool EightBit() const {
    return encoding_ == TTextEncoding::Utf8 || encoding_ == TTextEncoding::Ansi;
  }

  void LookPastEnd(std::string_view more, bool atEnd) {
    if (EightBit()) {
      textAfter_ = textAfter_ || !std::all_of(more.begin(), more.end(), [](char c) {
                     return IsPadding(static_cast<unsigned char>(c));
                   });
      return;
    }
    bytes_.append(more);
    std::u16string past;
    bytes_.erase(0, DecodeText(encoding_, bytes_, atEnd, past));
    textAfter_ = textAfter_ || !std::all_of(past.begin(), past.end(), IsPadding);
  }

  // Decodes what is held as far as a character ends, or all of it at the end of the file.
  void Decode(bool atEnd) {
    if (!marked_) {
      marked_ = true;
      encoding_ = SplitAtMark(bytes_).encoding;
      bytes_.erase(0, WasUtf8() ? 3 : encoding_ == TTextEncoding::Ansi ? 0 : 2);
    }
    // The 8-bit encodings end at the first NUL byte, UTF-16 at the first NUL it decodes to.
    if (EightBit()) {
      const std::size_t nul = bytes_.find('\0');
      if (nul != std::string::npos) {
        LookPastEnd(std::string_view(bytes_).substr(nul), true);
        bytes_.resize(nul);
        atEnd = ended_ = true;
      }
    }
    const std::size_t from = text_.size();
    bytes_.erase(0, DecodeText(encoding_, bytes_, atEnd, text_));
    const std::size_t nul = text_.find(u'\0', from);
    if (nul != std::u16string::npos) {
      textAfter_ =
          !std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(nul), text_.end(), IsPadding);
      text_.resize(nul);
      ended_ = true;
    }
    cutter_.Feed(text_);
  }

  TLineCutter cutter_;
  std::string bytes_;  // read, not decoded yet
  std::u16string text_;
  bool marked_ = false;  // the byte-order mark looked at and taken off
  TTextEncoding encoding_ = TTextEncoding::Ansi;
  bool ended_ = false;      // a NUL ended the text
  bool textAfter_ = false;  // and more than padding came after it: the file was not read whole
};

}  // namespace

bool ReadTextLines(const std::u16string& fileName, bool& wasUtf8,
                   const std::function<void(std::u16string_view)>& onLine) {
  wasUtf8 = false;
  if (fileName.empty()) return false;
  try {
    TLineDecoder decoder(onLine);
    const bool read = ReadFilePieces(
        fileName, [&decoder](std::string_view piece) { return decoder.Feed(piece); });
    const bool whole = decoder.Finish();
    wasUtf8 = decoder.WasUtf8();
    return read && whole;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

TSaveResult SaveFailure(TErrorName reason) { return FailedBy(SystemError(reason)); }

// The text as the bytes of AppendUnitsAsUtf8 first: half its size, and then saved as an answer
// is, encoded while it is written.
TSaveResult SaveTextFile(const std::u16string& fileName, std::u16string_view text, bool utf8) {
  std::string units;
  try {
    AppendUnitsAsUtf8(text, units);
  } catch (const std::bad_alloc&) {
    return SaveFailure(TErrorName::OutOfMemory);
  }
  return SaveUnitsFile(fileName, units, utf8, {});
}

TSaveResult SaveUnitsFile(const std::u16string& fileName, std::string_view units, bool utf8,
                          std::string_view interimLine) {
  TStreamedSave save;
  save.Open(fileName, utf8, interimLine);
  save.Write(units);
  return save.Finish();
}

int RemoveStaleTemporaryFiles(const std::u16string& folder) {
  if (folder.empty()) return 0;
  int removed = 0;
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(PathOf(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      std::uint32_t owner = 0;
      if (!TemporaryNameProcess(PathText(it->path().filename()), owner)) continue;
      // Only plain files: a link or a folder under such a name is not ours.
      std::error_code statusError;
      if (!it->is_regular_file(statusError) || it->is_symlink(statusError)) continue;
      if (owner == CurrentProcessId() || IsProcessRunning(owner)) continue;
      if (Retried([&] { return FileCalls().Remove(it->path()); }) == kNoError) ++removed;
    }
  } catch (const std::bad_alloc&) {
    // What is left stays for the next run.
  }
  return removed;
}
