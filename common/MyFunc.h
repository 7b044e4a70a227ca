// Small free functions shared by the exchange library and the tool: the number forms of the
// exchange file, 0-based text slicing and filters, plane geometry of points, circles and
// ellipse arcs, text encodings, and file tests and the Escape key built on the platform seam
// (Platform.h, which this header brings along). Whole text files are TextFile.h's.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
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
// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char16_t c);
// The regional separators FloatToFixedN uses; "." and "," until someone sets others (the window
// sets the user's, from UserNumberSeparators).
void SetNumberSeparators(char16_t decimalSeparator, char16_t thousandsSeparator);

// ---- Points ------------------------------------------------------------------------------

// A point of the plane, for the geometry that answers with one.
struct TPoint {
  double x = 0, y = 0;
};

// Whether two points are one: no further apart than `tolerance` in x and in y, or nearer than it
// where the bound is strict. Each caller keeps its own tolerance and bound.
enum class TBound { Inclusive, Strict };
inline bool SamePoint(double ax, double ay, double bx, double by, double tolerance,
                      TBound bound = TBound::Inclusive) {
  const double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
  return bound == TBound::Inclusive ? dx <= tolerance && dy <= tolerance
                                    : dx < tolerance && dy < tolerance;
}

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

// ---- Colours ------------------------------------------------------------------------------

int MakeRGB(int r, int g, int b);

// ---- Plane geometry ----------------------------------------------------------------------

void SwapReal(double& a, double& b);
double RotateX(double x, double y, double cx, double cy, double angle);
double RotateY(double x, double y, double cx, double cy, double angle);
// p turned counter-clockwise about `about` by angleDeg degrees. RotatePoint gives the same as
// two out-parameters.
TPoint Rotated(TPoint p, TPoint about, double angleDeg);
void RotatePoint(double x, double y, double cx, double cy, double angleDeg, double& outX,
                 double& outY);
double AngleOf(double dx, double dy);
double AngleOfDeg(double dx, double dy);
double Distance(double x1, double y1, double x2, double y2);
bool IsSame(double a, double b);
double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py);
// The circle through three points, and its arc from the first point through the middle one to
// the last: sa to ea counter-clockwise, in radians, with ccw telling whether the way from the
// first point to the last runs that way. None when the points lie too nearly on one line.
struct TThreePointArc {
  TPoint c;
  double r = 0, sa = 0, ea = 0;
  bool ccw = false;
};
std::optional<TThreePointArc> ArcBy3Points(TPoint p0, TPoint p1, TPoint p2);
// The same as out-parameters, every one of them 0 (and ccw false) when there is no circle.
bool CircleBy3Points(double x0, double y0, double x1, double y1, double x2, double y2, double& cx,
                     double& cy, double& r, double& sa, double& ea, bool& ccw);
// The ellipse model of every arc: semi-axes r and r·f about the centre, the first axis turned by
// t degrees counter-clockwise. The point at parameter theta (radians) is
// Rotated(centre + (r·cos theta, r·f·sin theta), centre, t); EllipsePoint gives it as two
// out-parameters.
TPoint PointOnEllipse(TPoint centre, double r, double f, double t, double theta);
// The parameter theta of a point of that ellipse, in [0, 2π): turned back by the tilt and
// stretched back to the circle.
double EllipseParameter(TPoint p, double cx, double cy, double f, double t);
void EllipsePoint(double cx, double cy, double r, double f, double t, double theta, double& x,
                  double& y);
// The sweep of an arc from sa to ea counter-clockwise, in degrees: ea − sa, plus a full turn
// when that is negative. Equal angles sweep nothing, so a closed arc has no length.
double ArcSweepDeg(double sa, double ea);
double EllipseArcLength(double cx, double cy, double r, double f, double sa, double ea, double t);
void EllipsePointAtLength(double px, double py, double dir, double len, double cx, double cy,
                          double r, double f, double sa, double ea, double t, double& x, double& y);
// An arc of the ellipse model above: centre, first semi-axis r, flatness f, from sa to ea
// degrees, the first axis turned by t degrees.
struct TEllipseArc {
  double cx = 0, cy = 0, r = 0, f = 1, sa = 0, ea = 0, t = 0;
};
// What EllipsePointAtLength gives, as a value: the point `len` along the arc from `from`,
// counter-clockwise, or clockwise where dir is negative.
TPoint PointAlongEllipse(const TEllipseArc& arc, TPoint from, double dir, double len);
// The smallest rectangle that holds every point added whose coordinates are numbers; empty until
// one is added.
struct TExtent {
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(double x, double y);
};
// Whether an arc of flatness f is a circle, which EllipseArcLength and PointAlongEllipse measure
// in closed form; on any other ellipse they take up to 3600 steps.
bool IsCircle(double f);

// ---- Encodings --------------------------------------------------------------------------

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

// Splits a loaded text at CR LF, CR and LF. A last line without a line end counts; nothing
// after a final line end does. The views point into `text`.
void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines);

// Where the file name starts in `path`: just after its last separator, 0 without one.
std::size_t FileNameStart(std::u16string_view path);
// The folder part of `path`, with its trailing separator; empty without one.
std::u16string FolderOf(std::u16string_view path);
