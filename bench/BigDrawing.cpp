/*
 * Builds the text of a drawing in one UTF-16 string. A line writer appends fields to it, and a
 * number generator supplies the scattered coordinates, radii and angles. The settings go first,
 * then the indicated point, then the chain if there is one, and last the entities, whose kind
 * follows from their index modulo 20. The generator's state carries over from one entity to the
 * next, so adding, dropping or reordering a draw changes every random value after it.
 */
#include "BigDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/MyFunc.h"

namespace {

// A fixed generator, so that every run and every benchmark sees the same drawing.
class Numbers {
 public:
  double Next(double lo, double hi) {
    // Unsigned arithmetic wraps modulo 2^64, which the generator relies on. The top 53 bits fit a
    // double exactly, so unit is at least 0 and below 1.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const double unit = static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    return lo + (hi - lo) * unit;
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

class Lines {
 public:
  explicit Lines(std::u16string& out) : out_(out) {}
  Lines& Word(const char* s) {
    Separate();
    while (*s) out_.push_back(static_cast<unsigned char>(*s++));
    return *this;
  }
  Lines& Text(std::u16string_view s) {
    Separate();
    out_.append(s);
    return *this;
  }
  // The number forms the host writes.
  Lines& Real(double v) { return Text(FloatToText(v)); }
  Lines& Int(int v) { return Text(IntToText(v)); }
  void End() {
    out_.append(u"\r\n");
    fresh_ = true;
  }

 private:
  void Separate() {
    if (!fresh_) out_.push_back(u' ');
    fresh_ = false;
  }
  // Borrowed, so the string must outlive the writer.
  std::u16string& out_;
  bool fresh_ = true;
};

void WriteSettings(Lines& l) {
  l.Word("hk").Real(0).End();
  l.Word("hs");
  // Sixteen values on one line: eight times 100, then eight times 50.
  for (int k = 0; k < 16; ++k) l.Real(k < 8 ? 100 : 50);
  l.End();
  l.Word("hzs").Real(841).Real(594).End();
  const char* kinds[] = {"hcw", "hch", "hcd"};
  for (const char* kind : kinds) {
    l.Word(kind);
    // The third letter picks the values: hcd gets 0.5 ten times, the other two get 2.5 up to 11.5.
    for (int k = 1; k <= 10; ++k) l.Real(kind[2] == 'd' ? 0.5 : 1.5 + k);
    l.End();
  }
  l.Word("hcc");
  for (int k = 1; k <= 10; ++k) l.Int(k % 9 + 1);
  l.End();
  l.Word("hn").Real(0).Real(0).Real(841).Real(594).End();
  l.Text(u"file=C:\\図面\\sample drawing.zmn").End();
  l.Word("lg0").Int(2).End();
  l.Word("ly0").Int(2).End();
  l.Text(u"lgn").Text(u"基本").End();
  l.Word("lc1").End();
  l.Word("lt1").End();
  l.Word("lw0").End();
  l.Text(u"cn\"$<ＭＳ ゴシック>").End();
  l.Word("cn1").End();
  l.Word("cc0").End();
  l.Word("pn1").End();
}

// The others' square, and how far the walk of lines may step.
constexpr double kSquare = 5000, kWalkStep = 300;

// Rows 2 * kTurnRadius apart, each kRowLines lines of kMeanderStep, from a start whose digits
// run out only at the number's precision.
constexpr double kMeanderStep = 45, kTurnRadius = 11;
// 222 * 45 = 9990, so a row's lines run from about x = -4999.88 to 4990.12.
constexpr int kRowLines = 222;
constexpr double kMeanderStartX = -4999.876543210987, kMeanderStartY = -4999.012345678901;

void WriteMeander(Lines& l, int chain) {
  double cx = kMeanderStartX, cy = kMeanderStartY;
  const double r = kTurnRadius;
  int written = 0, row = 0;
  // Counts even an arc it leaves out, so written may pass chain, but exactly chain elements are
  // output. With chain 223, the row takes 222, the first arc is written, and the second only
  // raises the count to 224, which ends the loop.
  const auto arc = [&](double x, double y, double from, double to) {
    if (written++ < chain)
      l.Word("ci").Real(x).Real(y).Real(r).Real(from).Real(to).Real(1).Real(0).End();
  };
  while (written < chain) {
    const double direction = row % 2 == 0 ? 1 : -1;
    for (int k = 0; k < kRowLines && written < chain; ++k, ++written) {
      l.Real(cx).Real(cy).Real(cx + direction * kMeanderStep).Real(cy).End();
      cx += direction * kMeanderStep;
    }
    // Up to the next row: left at the right end, right at the left end, a quarter at a time.
    if (direction > 0) {
      arc(cx, cy + r, 270, 360);
      arc(cx, cy + r, 0, 90);
    } else {
      // Angles are stored counter-clockwise although the curve runs clockwise here: it enters this
      // lower quarter at 270 and leaves at 180, where the upper one takes over.
      arc(cx, cy + r, 180, 270);
      arc(cx, cy + r, 90, 180);
    }
    cy += 2 * r;
    ++row;
  }
}

}  // namespace

std::u16string MakeBigDrawing(int entities, int chain, bool meander) {
  std::u16string out;
  // Negative counts reserve nothing. The 96 characters per element only save reallocations; a
  // longer text still grows the string.
  out.reserve(static_cast<std::size_t>(std::max(entities, 0) + std::max(chain, 0)) * 96 + 4096);
  Lines l(out);
  Numbers r;
  WriteSettings(l);

  // Start of the entities' walk of lines. The chain never moves it, so without meander both begin
  // at the indicated point.
  double x = 100, y = 100;
  if (meander) {
    l.Word("hp1").Real(kMeanderStartX).Real(kMeanderStartY).End();
    l.Word("lc6").End();
    WriteMeander(l, chain);
    l.Word("lc1").End();
  } else {
    l.Word("hp1").Real(x).Real(y).End();
  }
  if (chain > 0 && !meander) {
    // Quarter circles of radius 2 turning left, joined by straight pieces of 3 along +x.
    l.Word("lc6").End();
    double cx = x, cy = y;
    for (int k = 0; k < chain; ++k) {
      // Nine lines and an arc advance the chain by 29 in x and 2 in y. The arc goes from the
      // bottom of its circle to its right side, where the next line starts.
      if (k % 10 == 9) {
        l.Word("ci").Real(cx).Real(cy + 2).Real(2).Real(270).Real(360).Real(1).Real(0).End();
        cx += 2;
        cy += 2;
      } else {
        l.Real(cx).Real(cy).Real(cx + 3).Real(cy).End();
        cx += 3;
      }
    }
    l.Word("lc1").End();
  }
  for (int k = 0; k < entities; ++k) {
    // At k = 63 this gives ly0 and lc2, at 127 ly1 and lc2, at 191 ly0 and lc5.
    if (k % 64 == 63) {  // the host writes an attribute line only where it changes
      l.Word(k % 128 == 127 ? "ly1" : "ly0").End();
      l.Word(k % 192 == 191 ? "lc5" : "lc2").End();
    }
    // Drawn for every entity, even for the walk's lines, which don't use them.
    const double cx = r.Next(-kSquare, kSquare), cy = r.Next(-kSquare, kSquare);
    switch (k % 20) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8: {
        // With meander, a step past the edge is mirrored about its starting point: from x = 4900 a
        // step of 250 would reach 5150, so it goes to 4650 instead.
        double nx = x + r.Next(-kWalkStep, kWalkStep), ny = y + r.Next(-kWalkStep, kWalkStep);
        // Turned back at the square's edge.
        if (meander && std::abs(nx) > kSquare) nx = 2 * x - nx;
        if (meander && std::abs(ny) > kSquare) ny = 2 * y - ny;
        l.Real(x).Real(y).Real(nx).Real(ny).End();
        x = nx;
        y = ny;
        break;
      }
      case 9:
        // Opens a group that the next entity, case 10, closes with #. An attribute line can't fall
        // between them, since those come at odd k and case 10 has even k.
        l.Word("pl").End();
        l.Real(cx).Real(cy).Real(cx + 50).Real(cy).End();
        break;
      case 10:
        l.Real(cx).Real(cy).Real(cx).Real(cy + 50).End();
        l.Word("#").End();
        break;
      case 11:
        l.Word("ci").Real(cx).Real(cy).Real(r.Next(1, 500)).End();
        break;
      case 12:
        l.Word("ci")
            .Real(cx)
            .Real(cy)
            .Real(r.Next(1, 500))
            .Real(r.Next(0, 360))
            .Real(r.Next(0, 360));
        // Every third of these arcs draws two more numbers: k = 12 does, while k = 32 and 52 write
        // 1 and 0.
        l.Real(k % 3 ? 1 : r.Next(0.1, 1)).Real(k % 3 ? 0 : r.Next(0, 180)).End();
        break;
      case 13:
        l.Word("ch").Real(cx).Real(cy).Real(1).Real(0);
        l.Text(u"\"寸法").Int(k).Text(u"番の文字").End();
        break;
      case 14:
        l.Word("pt").Real(cx).Real(cy).End();
        break;
      case 15:
        l.Word("pt").Real(cx).Real(cy).Real(1).Real(r.Next(0, 360)).Int(k % 4 + 1).End();
        break;
      case 16:
        l.Word("BL").Real(cx).Real(cy).Text(u"\"部品").Int(k % 50).End();
        break;
      case 17:
        l.Word("lc10").Int(k & 0xFFFFFF).End();
        // The corners go round a square of side 10, counter-clockwise from the lower left.
        l.Word("sl").Real(cx).Real(cy).Real(cx + 10).Real(cy).Real(cx + 10).Real(cy + 10);
        l.Real(cx).Real(cy + 10).End();
        break;
      case 18:
        l.Word("sc").Real(cx).Real(cy).Real(20).Real(1).Real(0).Real(0).Real(90).Int(0).End();
        break;
      case 19:
        l.Word("msg").End();
        l.Real(cx).Real(cy).Real(cx + 1000).Real(cy).End();
        // The text sits at the middle of the line, 2 above it, and names its length.
        l.Word("cs").Real(cx + 500).Real(cy + 2).Real(1).Real(0).Text(u"\"1000").End();
        l.Word("#").End();
        break;
    }
  }
  return out;
}
