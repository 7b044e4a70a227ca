// Whole text files: read with their byte-order mark, as a whole or line by line, whole or not at
// all; saved so that a failure never leaves less than the old file, also from a text handed over
// while it is made; and what a killed save left cleared away. Everything inside the program is
// UTF-16; the bytes reach the disk through the platform seam's file calls.
//
// A file is named by its text, as everywhere in the program, and only the seam's PathOf turns
// that text into the system's name: on POSIX a name's bytes that are not UTF-8 travel as lone
// surrogates, a mapping that std::filesystem's own conversions do not know.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/Platform.h"

// The bytes of a regular file, read to its real end. False when it is not a regular file or
// cannot be read.
bool ReadFileBytes(const std::u16string& fileName, std::string& bytes);
// The same bytes handed to `onPiece` a piece at a time, in order, none of them held after its
// call; `onPiece` returns false to read no further. False as ReadFileBytes, after the pieces
// read until then.
bool ReadFilePieces(const std::u16string& fileName,
                    const std::function<bool(std::string_view)>& onPiece);
// How a text without a byte-order mark is decoded: in the ANSI code page, as the host writes it;
// or, for a file people edit by hand, as UTF-8 when all of it is valid UTF-8 and not all ASCII,
// which is how today's editors save without a mark.
enum class TUnmarkedText { Ansi, Utf8WhenValid };
// A whole text file as LoadTextFile read it.
struct TLoadedText {
  bool read = false;
  std::u16string text;    // empty when the file could not be read
  bool wasUtf8 = false;   // read as UTF-8, in which an answer to it is then written
  std::u16string whyNot;  // the system's words for why it could not be read
  explicit operator bool() const { return read; }
};
// Loads a whole text file: the encoding from a byte-order mark (UTF-8, UTF-16 LE or BE, the
// mark removed), else as `unmarked` says. The text stops at the first NUL; line ends are kept
// as they were.
TLoadedText LoadTextFile(const std::u16string& fileName,
                         TUnmarkedText unmarked = TUnmarkedText::Ansi);
// The text of bytes already read, decoded as LoadTextFile decodes a file's: for a caller that
// needs the bytes themselves as well and so reads the file once.
TLoadedText TextOfBytes(std::string_view bytes, TUnmarkedText unmarked = TUnmarkedText::Ansi);
// Reads a whole text file as LoadTextFile does and hands its lines, split as SplitLines splits
// them, to `onLine` in order while it decodes, so that a large file is never held decoded as a
// whole, neither as its bytes nor decoded. False when the file was not read whole: it cannot be
// opened as a regular file (then no line was handed over), reading fails or memory runs out on
// the way, or text follows the NUL that ended it, which only NULs and line ends may (padding).
// The lines decoded until then were handed over all the same; the caller undoes them.
bool ReadTextLines(const std::u16string& fileName, bool& wasUtf8,
                   const std::function<void(std::u16string_view)>& onLine);
// A save of text that is handed over while it is made, so that it is never held whole: the way to
// save is chosen when it opens, as SaveUnitsFile chooses it, and the text goes to the disk a piece
// at a time. Until Finish says it is whole, the file is not touched but in the way of a rewrite in
// place, which reads as its interim line meanwhile; a save given up (Restart aside, by its
// destructor or a failure) leaves the old file as it was, or reading as the interim line where even
// the old bytes could not be put back, and no temporary file behind.
class TStreamedSave {
 public:
  TStreamedSave();
  ~TStreamedSave();
  TStreamedSave(const TStreamedSave&) = delete;
  TStreamedSave& operator=(const TStreamedSave&) = delete;

  // Makes the save of `fileName` ready, with the rules of SaveUnitsFile: a temporary file beside
  // it, or, where the folder takes none, the old bytes read and the interim line written over the
  // file's start. False when the save cannot be made; Finish then tells why.
  bool Open(const std::u16string& fileName, bool utf8, std::string_view interimLine);
  // More of the text, as the bytes of AppendUnitsAsUtf8, ending where a character ends. False
  // once the save has failed: nothing more is written, and Finish tells why.
  bool Write(std::string_view units);
  // Takes back all the text written so far, as if none had been: the temporary file is cut back
  // to its start; in place, the interim line stays and the text begins again behind it.
  bool Restart();
  // The text is whole: the file becomes it, or the save fails and is undone.
  TSaveResult Finish();
  // Gives the save up, undone, for a reason the caller found (memory ran out, say): Finish then
  // tells it.
  void Abandon(TErrorName reason);
  bool Failed() const;
  // How much text a caller holds before handing it on: a piece as the save writes it, so that
  // handing the text on costs no more calls than saving it whole.
  std::size_t PieceUnits() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// SaveTextFile for text held as the bytes of AppendUnitsAsUtf8: the file gets exactly the bytes
// SaveTextFile would write for the text they hold. `interimLine` (ASCII, a few bytes) is a line
// that the file's reader takes for "nothing to do": where the file has to be rewritten in place,
// it stands at the file's start until the new text is whole, so that no moment of the rewrite,
// nor a failure that cannot even put the old bytes back, reads as part of the new text. Empty:
// the new text is written in one go and then cut to its length, as SaveTextFile does.
TSaveResult SaveUnitsFile(const std::u16string& fileName, std::string_view units, bool utf8,
                          std::string_view interimLine);
// Writes `text` (lines already ended with CR LF) as UTF-8 with a byte-order mark, or in the
// ANSI code page. A symbolic link is written through to the file it ends at. The file is
// replaced atomically, through a temporary file beside it, so a failure leaves the old file as
// it was and no temporary file behind. Only when its folder takes no new file is the file
// rewritten where it stands instead; a failure then puts the old bytes back. A crash between the
// write and the cut leaves the new text with the old one's tail behind it; one inside a write of
// more than a page, the new text's first pages with the old one's rest. A file marked
// read-only is left as it is and the save fails. On failure the result says why in the system's
// words.
TSaveResult SaveTextFile(const std::u16string& fileName, std::u16string_view text, bool utf8);
// A failed save for a reason the program found itself (memory ran out, say), in the same words
// the system would use for it.
TSaveResult SaveFailure(TErrorName reason);
// Deletes the temporary files that SaveTextFile left in `folder` when the process writing them
// ended midway (killed, or the machine stopped): files named as SaveTextFile names them whose
// process no longer runs. Nothing else in the folder is touched. Returns how many went.
int RemoveStaleTemporaryFiles(const std::u16string& folder);
