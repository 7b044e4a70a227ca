// Pictures of a drawing as SVG: every kind of entity in the display colour of its colour
// number, on white, with the indicated points marked.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "common/MyFunc.h"
#include "host/Host.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kMaxWidthPx = 960, kMaxHeightPx = 720;  // the drawing area at most
constexpr double kMarginPx = 24;
constexpr double kCaptionPx = 28;  // band above the drawing for the caption
constexpr double kStepDeg = 3;     // arcs are drawn as polylines of this angular step
constexpr double kStrokePx = 1.4;
constexpr double kDotPx = 2.4;                  // radius of a point: a zero-size dot would not show
constexpr const char* kMarkColour = "#ff7f00";  // indicated points, a colour no entity has

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Unlike a measured arc, a drawn one takes its angles as the host shows them: whatever they are,
// it turns counter-clockwise less than once more, and equal angles are the whole ellipse. Angles
// that are not numbers draw a whole turn, so that the polyline always has a number of points.
double DrawnSweepDeg(double sa, double ea) {
  const double sweep = std::fmod(ea - sa, 360.0);
  if (std::isnan(sweep)) return 360;
  return sweep <= 0 ? sweep + 360 : sweep;
}

// The arc from sa over `sweep` degrees as a polyline.
std::vector<TPoint> ArcPoints(double cx, double cy, double r, double he, double ka, double sa,
                              double sweep) {
  const int n = std::clamp(static_cast<int>(std::ceil(sweep / kStepDeg)), 4, 240);
  std::vector<TPoint> pts(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    pts[static_cast<std::size_t>(i)] =
        PointOnEllipse({cx, cy}, r, he, ka, (sa + sweep * i / n) * kDegree);
  }
  return pts;
}

int SolidColour(TJGdata& jg, const TJwwEntAttr& att, int rgb) {
  return att.Col == 10 ? rgb : jg.GetColorDisp(att.Col);
}

// "#rrggbb" of a colour value r + g*256 + b*65536.
std::string ColourText(int rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const int parts[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  std::string s = "#";
  for (int p : parts) {
    s += kDigits[p >> 4];
    s += kDigits[p & 0xF];
  }
  return s;
}

// A picture coordinate or size, to a hundredth of a pixel.
std::string PixelText(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// XML allows neither control characters nor bare markup characters in text.
std::string XmlText(std::u16string_view s) {
  std::u16string clean;
  for (char16_t c : s) clean += c < 0x20 ? u' ' : c;
  std::string out;
  for (char c : Utf16ToUtf8(clean)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Millimetres of the drawing on the picture, with y turned downwards.
class TCanvas {
 public:
  explicit TCanvas(const TExtent& frame) {
    TExtent f = frame;
    if (f.empty) f = {false, 0, 0, 100, 100};
    // A drawing of one point, or of one straight line along an axis, still needs a page.
    if (f.maxX - f.minX < 1e-9) {
      f.minX -= 1;
      f.maxX += 1;
    }
    if (f.maxY - f.minY < 1e-9) {
      f.minY -= 1;
      f.maxY += 1;
    }
    scale_ = std::min(kMaxWidthPx / (f.maxX - f.minX), kMaxHeightPx / (f.maxY - f.minY));
    minX_ = f.minX;
    maxY_ = f.maxY;
    width_ = (f.maxX - f.minX) * scale_ + 2 * kMarginPx;
    height_ = (f.maxY - f.minY) * scale_ + 2 * kMarginPx + kCaptionPx;
  }
  double X(double x) const { return kMarginPx + (x - minX_) * scale_; }
  double Y(double y) const { return kCaptionPx + kMarginPx + (maxY_ - y) * scale_; }
  double Len(double mm) const { return mm * scale_; }
  double Width() const { return width_; }
  double Height() const { return height_; }

 private:
  double scale_ = 1, minX_ = 0, maxY_ = 0, width_ = 0, height_ = 0;
};

class TSvgWriter {
 public:
  TSvgWriter(const TCanvas& canvas, std::string& out) : c_(canvas), out_(out) {}

  void Line(double x1, double y1, double x2, double y2, int rgb, double widthPx = kStrokePx) {
    out_ += "<line x1=\"" + PixelText(c_.X(x1)) + "\" y1=\"" + PixelText(c_.Y(y1)) + "\" x2=\"" +
            PixelText(c_.X(x2)) + "\" y2=\"" + PixelText(c_.Y(y2)) + "\" stroke=\"" +
            ColourText(rgb) + "\" stroke-width=\"" + PixelText(widthPx) + "\"/>\n";
  }
  void Polyline(const std::vector<TPoint>& pts, int rgb) {
    out_ += "<polyline fill=\"none\" stroke=\"" + ColourText(rgb) + "\" stroke-width=\"" +
            PixelText(kStrokePx) + "\" points=\"" + PointList(pts) + "\"/>\n";
  }
  void Polygon(const std::vector<TPoint>& pts, int rgb) {
    out_ += "<polygon fill=\"" + ColourText(rgb) + "\" stroke=\"none\" points=\"" + PointList(pts) +
            "\"/>\n";
  }
  void Circle(double cx, double cy, double r, int rgb) {
    out_ += "<circle cx=\"" + PixelText(c_.X(cx)) + "\" cy=\"" + PixelText(c_.Y(cy)) + "\" r=\"" +
            PixelText(c_.Len(r)) + "\" fill=\"none\" stroke=\"" + ColourText(rgb) +
            "\" stroke-width=\"" + PixelText(kStrokePx) + "\"/>\n";
  }
  void Dot(double x, double y, int rgb) {
    out_ += "<circle class=\"point\" cx=\"" + PixelText(c_.X(x)) + "\" cy=\"" + PixelText(c_.Y(y)) +
            "\" r=\"" + PixelText(kDotPx) + "\" fill=\"" + ColourText(rgb) + "\"/>\n";
  }
  // (dx, dy) is the text's direction; heightMm its character height in drawing millimetres.
  void Text(double x, double y, double dx, double dy, double heightMm, std::u16string_view text,
            int rgb) {
    const double size = std::max(c_.Len(heightMm), 4.0);
    const double angle = -std::atan2(dy, dx) / kDegree;
    out_ += "<text x=\"" + PixelText(c_.X(x)) + "\" y=\"" + PixelText(c_.Y(y)) + "\" font-size=\"" +
            PixelText(size) + "\" fill=\"" + ColourText(rgb) + "\" transform=\"rotate(" +
            PixelText(angle) + " " + PixelText(c_.X(x)) + " " + PixelText(c_.Y(y)) + ")\">" +
            XmlText(text) + "</text>\n";
  }
  void BlockMark(double x, double y, int rgb) {
    const double s = 4;
    out_ += "<rect x=\"" + PixelText(c_.X(x) - s) + "\" y=\"" + PixelText(c_.Y(y) - s) +
            "\" width=\"" + PixelText(2 * s) + "\" height=\"" + PixelText(2 * s) +
            "\" fill=\"none\" stroke=\"" + ColourText(rgb) + "\"/>\n";
  }
  void Cross(double x, double y, double halfPx, int rgb) {
    const double px = c_.X(x), py = c_.Y(y);
    out_ += "<path d=\"M" + PixelText(px - halfPx) + " " + PixelText(py) + "H" +
            PixelText(px + halfPx) + "M" + PixelText(px) + " " + PixelText(py - halfPx) + "V" +
            PixelText(py + halfPx) + "\" stroke=\"" + ColourText(rgb) + "\" stroke-width=\"1\"/>\n";
  }
  void IndicatedPoint(int number, double x, double y) {
    const double px = c_.X(x), py = c_.Y(y);
    out_ += std::string("<g class=\"indicated\" stroke=\"") + kMarkColour +
            "\" stroke-width=\"2\" fill=\"none\">" + "<circle cx=\"" + PixelText(px) + "\" cy=\"" +
            PixelText(py) + "\" r=\"8\"/>" + "<path d=\"M" + PixelText(px - 12) + " " +
            PixelText(py) + "H" + PixelText(px + 12) + "M" + PixelText(px) + " " +
            PixelText(py - 12) + "V" + PixelText(py + 12) + "\"/></g>\n" + "<text x=\"" +
            PixelText(px + 10) + "\" y=\"" + PixelText(py - 10) + "\" font-size=\"12\" fill=\"" +
            kMarkColour + "\">" + std::to_string(number) + "</text>\n";
  }

 private:
  std::string PointList(const std::vector<TPoint>& pts) const {
    std::string s;
    for (const TPoint& p : pts) {
      if (!s.empty()) s += ' ';
      s += PixelText(c_.X(p.x)) + "," + PixelText(c_.Y(p.y));
    }
    return s;
  }
  const TCanvas& c_;
  std::string& out_;
};

// Text heights are paper millimetres; on a drawing in real millimetres the layer group's
// scale makes them drawing millimetres.
double TextHeightMm(const TJGdata& jg, const TJwwEntText& t) {
  double scale = 1;
  if (!jg.Zusun && t.att.LGrp >= 0 && t.att.LGrp < 16) scale = jg.LGrpScale[t.att.LGrp];
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  return std::abs(t.mh) * scale;
}

// The picture shows curved solids as filled sectors from sa to da, rings when they have an
// inner radius: enough to see where they are and in which colour.
std::vector<TPoint> SectorPoints(double cx, double cy, double r, double he, double ka, double sa,
                                 double da, double ri) {
  std::vector<TPoint> pts = ArcPoints(cx, cy, r, he, ka, sa, DrawnSweepDeg(sa, da));
  if (ri > 0) {
    std::vector<TPoint> inner = ArcPoints(cx, cy, ri, he, ka, sa, DrawnSweepDeg(sa, da));
    pts.insert(pts.end(), inner.rbegin(), inner.rend());
  } else {
    pts.push_back({cx, cy});
  }
  return pts;
}

// Calls `visit` with the entities of one store in reading order; skip marks, unknown kinds and
// entries the arrays do not hold are left out.
template <class Visit>
void ForEachEntity(const TJGdata& jg, Visit visit) {
  const int count = std::min(jg.EntN, static_cast<int>(jg.EntNo.size()));
  for (int i = 0; i < count; ++i) jg.VisitEntity(jg.EntNo[i].yn, jg.EntNo[i].no, visit);
}

// Entities with a coordinate that is not a number are left out of the picture.
void DrawEntities(TJGdata& jg, TSvgWriter& w) {
  const auto colour = [&](const TJwwEntAttr& att) { return jg.GetColorDisp(att.Col); };
  ForEachEntity(
      jg,
      TOverloaded{
          [&](const TJwwEntLine& e, TJwwEntKind) {
            if (Finite({e.x1, e.y1, e.x2, e.y2})) w.Line(e.x1, e.y1, e.x2, e.y2, colour(e.att));
          },
          [&](const TJwwEntCircle& e, TJwwEntKind) {
            if (Finite({e.cx, e.cy, e.cr})) w.Circle(e.cx, e.cy, std::abs(e.cr), colour(e.att));
          },
          [&](const TJwwEntArc& e, TJwwEntKind) {
            if (!Finite({e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka})) return;
            w.Polyline(ArcPoints(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, DrawnSweepDeg(e.sa, e.ea)),
                       colour(e.att));
          },
          [&](const TJwwEntText& e, TJwwEntKind) {
            if (!Finite({e.x1, e.y1, e.x2, e.y2})) return;
            w.Text(e.x1, e.y1, e.x2, e.y2, TextHeightMm(jg, e), e.st, colour(e.att));
          },
          [&](const TJwwEntPnt& e, TJwwEntKind) {
            if (Finite({e.px, e.py})) w.Dot(e.px, e.py, colour(e.att));
          },
          [&](const TJwwEntMark& e, TJwwEntKind) {
            if (!Finite({e.px, e.py})) return;
            w.Dot(e.px, e.py, colour(e.att));
            w.Cross(e.px, e.py, 5, colour(e.att));
          },
          [&](const TJwwEntDim& e, TJwwEntKind) {
            const TJwwEntLine& l = e.lin;
            const TJwwEntText& t = e.txt;
            if (!Finite({l.x1, l.y1, l.x2, l.y2, t.x1, t.y1, t.x2, t.y2})) return;
            w.Line(l.x1, l.y1, l.x2, l.y2, colour(l.att));
            w.Text(t.x1, t.y1, t.x2, t.y2, TextHeightMm(jg, t), t.st, colour(t.att));
          },
          [&](const TJwwEntBlk& e, TJwwEntKind) {
            if (!Finite({e.px, e.py})) return;
            w.BlockMark(e.px, e.py, colour(e.att));
            w.Text(e.px, e.py, 1, 0, 0, e.nam, colour(e.att));
          },
          [&](const TJwwEntSld2& e, TJwwEntKind) {
            if (!Finite({e.x1, e.y1, e.x2, e.y2})) return;
            w.Line(e.x1, e.y1, e.x2, e.y2, SolidColour(jg, e.att, e.Color), 4);
          },
          [&](const TJwwEntSld3& e, TJwwEntKind) {
            if (!Finite({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3})) return;
            w.Polygon({{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}}, SolidColour(jg, e.att, e.Color));
          },
          [&](const TJwwEntSld4& e, TJwwEntKind) {
            if (!Finite({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4})) return;
            w.Polygon({{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}, {e.x4, e.y4}},
                      SolidColour(jg, e.att, e.Color));
          },
          [&](const TJwwEntSldC& e, TJwwEntKind) {
            if (!Finite({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da})) return;
            w.Polygon(SectorPoints(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, 0),
                      SolidColour(jg, e.att, e.Color));
          },
          [&](const TJwwEntSldD& e, TJwwEntKind) {
            if (!Finite({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri})) return;
            w.Polygon(SectorPoints(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri),
                      SolidColour(jg, e.att, e.Color));
          },
      });
}

void AddPoints(TExtent& ext, const std::vector<TPoint>& pts) {
  for (const TPoint& p : pts) ext.Add(p.x, p.y);
}

// Texts, points, marks and blocks count by their anchor; a ring by its whole sector.
void ExtendByEntities(const TJGdata& jg, TExtent& ext) {
  ForEachEntity(
      jg, TOverloaded{
              [&](const TJwwEntLine& e, TJwwEntKind) {
                AddPoints(ext, {{e.x1, e.y1}, {e.x2, e.y2}});
              },
              [&](const TJwwEntCircle& e, TJwwEntKind) {
                const double r = std::abs(e.cr);
                AddPoints(ext, {{e.cx - r, e.cy - r}, {e.cx + r, e.cy + r}});
              },
              [&](const TJwwEntArc& e, TJwwEntKind) {
                AddPoints(ext,
                          ArcPoints(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, DrawnSweepDeg(e.sa, e.ea)));
              },
              [&](const TJwwEntText& e, TJwwEntKind) { ext.Add(e.x1, e.y1); },
              [&](const TJwwEntPnt& e, TJwwEntKind) { ext.Add(e.px, e.py); },
              [&](const TJwwEntMark& e, TJwwEntKind) { ext.Add(e.px, e.py); },
              [&](const TJwwEntDim& e, TJwwEntKind) {
                AddPoints(ext, {{e.lin.x1, e.lin.y1}, {e.lin.x2, e.lin.y2}, {e.txt.x1, e.txt.y1}});
              },
              [&](const TJwwEntBlk& e, TJwwEntKind) { ext.Add(e.px, e.py); },
              [&](const TJwwEntSld2& e, TJwwEntKind) {
                AddPoints(ext, {{e.x1, e.y1}, {e.x2, e.y2}});
              },
              [&](const TJwwEntSld3& e, TJwwEntKind) {
                AddPoints(ext, {{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}});
              },
              [&](const TJwwEntSld4& e, TJwwEntKind) {
                AddPoints(ext, {{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}, {e.x4, e.y4}});
              },
              [&](const auto& e, TJwwEntKind) {  // the curved solids
                AddPoints(ext, SectorPoints(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, 0));
              },
          });
}

}  // namespace

TExtent ExtentOf(const std::vector<TJGdata*>& stores, const TJGdata& marks) {
  TExtent ext;
  for (const TJGdata* jg : stores) {
    ExtendByEntities(*jg, ext);
  }
  for (std::size_t k = 1; k < marks.IPoints.size(); ++k) {
    if (marks.IPoints[k].flg) ext.Add(marks.IPoints[k].x, marks.IPoints[k].y);
  }
  return ext;
}

std::string DrawingSvg(const std::vector<TJGdata*>& stores, const TJGdata& marks,
                       const TExtent& frame, std::string_view caption) {
  const TCanvas canvas(frame);
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + PixelText(canvas.Width()) +
         "\" height=\"" + PixelText(canvas.Height()) + "\" viewBox=\"0 0 " +
         PixelText(canvas.Width()) + " " + PixelText(canvas.Height()) + "\">\n";
  svg += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg +=
      "<text x=\"8\" y=\"19\" font-family=\"IPAGothic, sans-serif\" font-size=\"14\" "
      "fill=\"#404040\">" +
      XmlText(Utf8ToUtf16(caption)) + "</text>\n";
  // A round cap lets a line of no length still show as a dot.
  svg += "<g stroke-linecap=\"round\" font-family=\"IPAGothic, sans-serif\">\n";
  TSvgWriter w(canvas, svg);
  for (TJGdata* jg : stores) DrawEntities(*jg, w);
  for (std::size_t k = 1; k < marks.IPoints.size() && k <= 99; ++k) {
    const TJwwIndPoint& p = marks.IPoints[k];
    if (p.flg && Finite({p.x, p.y})) w.IndicatedPoint(static_cast<int>(k), p.x, p.y);
  }
  svg += "</g>\n</svg>\n";
  return svg;
}
