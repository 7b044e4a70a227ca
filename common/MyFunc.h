// Small free functions shared by the exchange library and the tool: the number forms of the
// exchange file, 0-based text slicing and filters, plane geometry of points, circles and
// ellipse arcs, and whole text files, file tests and the Escape key built on the platform seam
// (Platform.h, which this header brings along).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Platform.h"

// ---- Storage ----------------------------------------------------------------------------

// Empties a vector and gives its storage back. Assigning {} would only empty it: the capacity,
// and the memory with it, would stay.
template <class T>
void ReleaseStorage(std::vector<T>& a) {
  std::vector<T>().swap(a);
}

// ---- Numbers ----------------------------------------------------------------------------

// Invalid or empty texts give 0; callers never need to tell that apart from a real 0.
int StrToIntZ(std::u16string_view s);
std::u16string IntToText(int v);
double StrToFloatZ(std::u16string_view s);
// The number form of every exchange-file line: always "." whatever the user's region says,
// because the host reads the file back with "." only.
std::u16string FloatToText(double v);
// The same appended to `out`, with no text of its own: the writer formats millions.
void AppendFloatText(std::u16string& out, double v);
// Shown to the user only, so it follows the user's regional separators.
std::u16string FloatToFixedN(int n, double v);
// The regional separators FloatToFixedN uses; "." and "," until someone sets others (the window
// sets the user's, from UserNumberSeparators).
void SetNumberSeparators(char16_t decimalSeparator, char16_t thousandsSeparator);

// ---- Text (positions are 0-based, -1 is "not found") -------------------------------------

int TextLength(std::u16string_view s);
std::u16string CharAt(std::u16string_view s, int index);
int TextPos(std::u16string_view sub, std::u16string_view s);
std::u16string TextFrom(std::u16string_view s, int index);
std::u16string TextMid(std::u16string_view s, int index, int count);
std::u16string StripSpaces(std::u16string_view s);
std::u16string StripQuotes(std::u16string_view s);
bool IsHalfWidth(std::u16string_view s);
int SurrogateKind(std::u16string_view s);

// ---- Files and the Escape key -------------------------------------------------------------

bool FileExistsSafe(const std::u16string& fileName);
bool DeleteFileSafe(const std::u16string& fileName);
// Asks the installed probe; with none installed the key is never down.
bool EscapePressed();
// The window installs the real key query (SystemEscapeKeyDown); tests install their own. An
// empty probe restores the default.
void SetEscapeProbe(std::function<bool()> probe);
int MakeRGB(int r, int g, int b);

// ---- Plane geometry ----------------------------------------------------------------------

void SwapReal(double& a, double& b);
double RotateX(double x, double y, double cx, double cy, double angle);
double RotateY(double x, double y, double cx, double cy, double angle);
void RotatePoint(double x, double y, double cx, double cy, double angleDeg, double& outX,
                 double& outY);
double AngleOf(double dx, double dy);
double AngleOfDeg(double dx, double dy);
double Distance(double x1, double y1, double x2, double y2);
bool IsSame(double a, double b);
double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py);
bool CircleBy3Points(double x0, double y0, double x1, double y1, double x2, double y2, double& cx,
                     double& cy, double& r, double& sa, double& ea, bool& ccw);
// The ellipse model of every arc: semi-axes r and r·f about (cx, cy), the first axis turned by
// t degrees counter-clockwise. The point at parameter theta (radians) is
// RotatePoint(cx + r·cos theta, cy + r·f·sin theta, cx, cy, t).
void EllipsePoint(double cx, double cy, double r, double f, double t, double theta, double& x,
                  double& y);
// The sweep of an arc from sa to ea counter-clockwise, in degrees: ea − sa, plus a full turn
// when that is negative. Equal angles sweep nothing, so a closed arc has no length.
double ArcSweepDeg(double sa, double ea);
double EllipseArcLength(double cx, double cy, double r, double f, double sa, double ea, double t);
void EllipsePointAtLength(double px, double py, double dir, double len, double cx, double cy,
                          double r, double f, double sa, double ea, double t, double& x, double& y);
// The smallest rectangle that holds every point added whose coordinates are numbers; empty until
// one is added.
struct TExtent {
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(double x, double y);
};
// Whether an arc of flatness f is a circle, which the two above measure in closed form; on any
// other ellipse they take up to 3600 steps.
bool IsCircle(double f);

// ---- Text files and encodings -------------------------------------------------------------

std::string Utf16ToUtf8(std::u16string_view s);
// Invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
// UTF-16 text as UTF-8 bytes that keep every code unit: a surrogate without its partner is
// written as the three bytes of its own value, which UTF-8 proper has no form for. Text without
// such a surrogate gives exactly its UTF-8, in about half the memory of the UTF-16.
void AppendUnitsAsUtf8(std::u16string_view s, std::string& out);
// The same written from `out`, which has room for kMostUtf8PerUnit bytes a unit; returns the end.
inline constexpr std::size_t kMostUtf8PerUnit = 3;
char* WriteUnitsAsUtf8(std::u16string_view s, char* out);
// The units back from such bytes.
void AppendUnitsFromUtf8(std::string_view s, std::u16string& out);
// The ANSI code page (cp932 on POSIX, the system's own on Windows). Characters it cannot hold
// become "?".
std::string Utf16ToAnsi(std::u16string_view s);
// Bytes that do not decode become U+FFFD.
std::u16string AnsiToUtf16(std::string_view s);

// The bytes of a regular file, read to its real end. False when it is not a regular file or
// cannot be read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);
// The same bytes handed to `onPiece` a piece at a time, in order, none of them held after its
// call; `onPiece` returns false to read no further. False as ReadFileBytes, after the pieces
// read until then.
bool ReadFilePieces(const std::filesystem::path& path,
                    const std::function<bool(std::string_view)>& onPiece);
// How a text without a byte-order mark is decoded: in the ANSI code page, as the host writes it;
// or, for a file people edit by hand, as UTF-8 when all of it is valid UTF-8 and not all ASCII,
// which is how today's editors save without a mark.
enum class TUnmarkedText { Ansi, Utf8WhenValid };
// Loads a whole text file: the encoding from a byte-order mark (UTF-8, UTF-16 LE or BE, the
// mark removed), else as `unmarked` says. The text stops at the first NUL; line ends are kept
// as they were. False, with an empty text, when the file cannot be read; `whyNot`, if given,
// then holds the system's words for why.
bool LoadTextFile(const std::u16string& fileName, std::u16string& text, bool& wasUtf8,
                  TUnmarkedText unmarked = TUnmarkedText::Ansi, std::u16string* whyNot = nullptr);
// Reads a whole text file as LoadTextFile does and hands its lines, split as SplitLines splits
// them, to `onLine` in order while it decodes, so that a large file is never held decoded as a
// whole, neither as its bytes nor decoded. False when the file was not read whole: it cannot be
// opened as a regular file (then no line was handed over), reading fails or memory runs out on
// the way, or text follows the NUL that ended it, which only NULs and line ends may (padding).
// The lines decoded until then were handed over all the same; the caller undoes them.
bool ReadTextLines(const std::u16string& fileName, bool& wasUtf8,
                   const std::function<void(std::u16string_view)>& onLine);
// Splits a loaded text at CR LF, CR and LF. A last line without a line end counts; nothing
// after a final line end does. The views point into `text`.
void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines);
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

// The folder of the running executable, with a trailing separator.
std::u16string ExecutableDir();
