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

struct Pt {
  double x = 0, y = 0;
};

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The point at parameter t (degrees) of an arc: the ellipse's own frame, then turned by ka.
Pt EllipsePoint(double cx, double cy, double r, double he, double ka, double tDeg) {
  Pt p;
  RotatePoint(cx + r * std::cos(tDeg * kDegree), cy + r * he * std::sin(tDeg * kDegree), cx, cy, ka,
              p.x, p.y);
  return p;
}

// Counter-clockwise from sa to ea; equal angles are the whole ellipse.
double SweepDeg(double sa, double ea) {
  double d = std::fmod(ea - sa, 360.0);
  if (d <= 0) d += 360.0;
  return d;
}

std::vector<Pt> ArcPoints(double cx, double cy, double r, double he, double ka, double sa,
                          double sweep) {
  const int n = std::clamp(static_cast<int>(std::ceil(sweep / kStepDeg)), 4, 240);
  std::vector<Pt> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    pts.push_back(EllipsePoint(cx, cy, r, he, ka, sa + sweep * i / n));
  }
  return pts;
}

int SolidColour(TJGdata& jg, const TJwwEntAttr& att, int rgb) {
  return att.Col == 10 ? rgb : jg.GetColorDisp(att.Col);
}

std::string Hex(int rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const int parts[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  std::string s = "#";
  for (int p : parts) {
    s += kDigits[p >> 4];
    s += kDigits[p & 0xF];
  }
  return s;
}

std::string Num(double v) {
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
class Canvas {
 public:
  explicit Canvas(const DrawingExtent& frame) {
    DrawingExtent f = frame;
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

class SvgWriter {
 public:
  SvgWriter(const Canvas& canvas, std::string& out) : c_(canvas), out_(out) {}

  void Line(double x1, double y1, double x2, double y2, int rgb, double widthPx = kStrokePx) {
    out_ += "<line x1=\"" + Num(c_.X(x1)) + "\" y1=\"" + Num(c_.Y(y1)) + "\" x2=\"" +
            Num(c_.X(x2)) + "\" y2=\"" + Num(c_.Y(y2)) + "\" stroke=\"" + Hex(rgb) +
            "\" stroke-width=\"" + Num(widthPx) + "\"/>\n";
  }
  void Polyline(const std::vector<Pt>& pts, int rgb) {
    out_ += "<polyline fill=\"none\" stroke=\"" + Hex(rgb) + "\" stroke-width=\"" + Num(kStrokePx) +
            "\" points=\"" + PointList(pts) + "\"/>\n";
  }
  void Polygon(const std::vector<Pt>& pts, int rgb) {
    out_ +=
        "<polygon fill=\"" + Hex(rgb) + "\" stroke=\"none\" points=\"" + PointList(pts) + "\"/>\n";
  }
  void Circle(double cx, double cy, double r, int rgb) {
    out_ += "<circle cx=\"" + Num(c_.X(cx)) + "\" cy=\"" + Num(c_.Y(cy)) + "\" r=\"" +
            Num(c_.Len(r)) + "\" fill=\"none\" stroke=\"" + Hex(rgb) + "\" stroke-width=\"" +
            Num(kStrokePx) + "\"/>\n";
  }
  void Dot(double x, double y, int rgb) {
    out_ += "<circle class=\"point\" cx=\"" + Num(c_.X(x)) + "\" cy=\"" + Num(c_.Y(y)) + "\" r=\"" +
            Num(kDotPx) + "\" fill=\"" + Hex(rgb) + "\"/>\n";
  }
  // (dx, dy) is the text's direction; heightMm its character height in drawing millimetres.
  void Text(double x, double y, double dx, double dy, double heightMm, std::u16string_view text,
            int rgb) {
    const double size = std::max(c_.Len(heightMm), 4.0);
    const double angle = -std::atan2(dy, dx) / kDegree;
    out_ += "<text x=\"" + Num(c_.X(x)) + "\" y=\"" + Num(c_.Y(y)) + "\" font-size=\"" + Num(size) +
            "\" fill=\"" + Hex(rgb) + "\" transform=\"rotate(" + Num(angle) + " " + Num(c_.X(x)) +
            " " + Num(c_.Y(y)) + ")\">" + XmlText(text) + "</text>\n";
  }
  void BlockMark(double x, double y, int rgb) {
    const double s = 4;
    out_ += "<rect x=\"" + Num(c_.X(x) - s) + "\" y=\"" + Num(c_.Y(y) - s) + "\" width=\"" +
            Num(2 * s) + "\" height=\"" + Num(2 * s) + "\" fill=\"none\" stroke=\"" + Hex(rgb) +
            "\"/>\n";
  }
  void Cross(double x, double y, double halfPx, int rgb) {
    const double px = c_.X(x), py = c_.Y(y);
    out_ += "<path d=\"M" + Num(px - halfPx) + " " + Num(py) + "H" + Num(px + halfPx) + "M" +
            Num(px) + " " + Num(py - halfPx) + "V" + Num(py + halfPx) + "\" stroke=\"" + Hex(rgb) +
            "\" stroke-width=\"1\"/>\n";
  }
  void IndicatedPoint(int number, double x, double y) {
    const double px = c_.X(x), py = c_.Y(y);
    out_ += std::string("<g class=\"indicated\" stroke=\"") + kMarkColour +
            "\" stroke-width=\"2\" fill=\"none\">" + "<circle cx=\"" + Num(px) + "\" cy=\"" +
            Num(py) + "\" r=\"8\"/>" + "<path d=\"M" + Num(px - 12) + " " + Num(py) + "H" +
            Num(px + 12) + "M" + Num(px) + " " + Num(py - 12) + "V" + Num(py + 12) + "\"/></g>\n" +
            "<text x=\"" + Num(px + 10) + "\" y=\"" + Num(py - 10) + "\" font-size=\"12\" fill=\"" +
            kMarkColour + "\">" + std::to_string(number) + "</text>\n";
  }

 private:
  std::string PointList(const std::vector<Pt>& pts) const {
    std::string s;
    for (const Pt& p : pts) {
      if (!s.empty()) s += ' ';
      s += Num(c_.X(p.x)) + "," + Num(c_.Y(p.y));
    }
    return s;
  }
  const Canvas& c_;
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
std::vector<Pt> SectorPoints(double cx, double cy, double r, double he, double ka, double sa,
                             double da, double ri) {
  std::vector<Pt> pts = ArcPoints(cx, cy, r, he, ka, sa, SweepDeg(sa, da));
  if (ri > 0) {
    std::vector<Pt> inner = ArcPoints(cx, cy, ri, he, ka, sa, SweepDeg(sa, da));
    pts.insert(pts.end(), inner.rbegin(), inner.rend());
  } else {
    pts.push_back({cx, cy});
  }
  return pts;
}

// Calls `visit` with the entities of one store in reading order, skip marks left out.
template <class Visit>
void ForEachEntity(const TJGdata& jg, Visit visit) {
  const int count = std::min(jg.EntN, static_cast<int>(jg.EntNo.size()));
  for (int i = 0; i < count; ++i) visit(jg.EntNo[i].yn, jg.EntNo[i].no);
}

template <class T>
const T* At(const std::vector<T>& a, int n, int k) {
  return k >= 0 && k < n && k < static_cast<int>(a.size()) ? &a[k] : nullptr;
}

void DrawEntity(TJGdata& jg, int yn, int k, SvgWriter& w) {
  switch (yn) {
    case 1:
      if (auto* e = At(jg.EntLine, jg.EntLineN, k); e && Finite({e->x1, e->y1, e->x2, e->y2})) {
        w.Line(e->x1, e->y1, e->x2, e->y2, jg.GetColorDisp(e->att.Col));
      }
      break;
    case 2:
      if (auto* e = At(jg.EntCirc, jg.EntCircN, k); e && Finite({e->cx, e->cy, e->cr})) {
        w.Circle(e->cx, e->cy, std::abs(e->cr), jg.GetColorDisp(e->att.Col));
      }
      break;
    case 3:
      if (auto* e = At(jg.EntArc, jg.EntArcN, k);
          e && Finite({e->cx, e->cy, e->cr, e->sa, e->ea, e->he, e->ka})) {
        w.Polyline(ArcPoints(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, SweepDeg(e->sa, e->ea)),
                   jg.GetColorDisp(e->att.Col));
      }
      break;
    case 4:
      if (auto* e = At(jg.EntText, jg.EntTextN, k); e && Finite({e->x1, e->y1, e->x2, e->y2})) {
        w.Text(e->x1, e->y1, e->x2, e->y2, TextHeightMm(jg, *e), e->st,
               jg.GetColorDisp(e->att.Col));
      }
      break;
    case 5:
      if (auto* e = At(jg.EntPnt, jg.EntPntN, k); e && Finite({e->px, e->py})) {
        w.Dot(e->px, e->py, jg.GetColorDisp(e->att.Col));
      }
      break;
    case 6:
      if (auto* e = At(jg.EntMark, jg.EntMarkN, k); e && Finite({e->px, e->py})) {
        w.Dot(e->px, e->py, jg.GetColorDisp(e->att.Col));
        w.Cross(e->px, e->py, 5, jg.GetColorDisp(e->att.Col));
      }
      break;
    case 7:
      if (auto* e = At(jg.EntDim, jg.EntDimN, k);
          e && Finite({e->lin.x1, e->lin.y1, e->lin.x2, e->lin.y2, e->txt.x1, e->txt.y1, e->txt.x2,
                       e->txt.y2})) {
        w.Line(e->lin.x1, e->lin.y1, e->lin.x2, e->lin.y2, jg.GetColorDisp(e->lin.att.Col));
        w.Text(e->txt.x1, e->txt.y1, e->txt.x2, e->txt.y2, TextHeightMm(jg, e->txt), e->txt.st,
               jg.GetColorDisp(e->txt.att.Col));
      }
      break;
    case 8:
      if (auto* e = At(jg.EntBlk, jg.EntBlkN, k); e && Finite({e->px, e->py})) {
        w.BlockMark(e->px, e->py, jg.GetColorDisp(e->att.Col));
        w.Text(e->px, e->py, 1, 0, 0, e->nam, jg.GetColorDisp(e->att.Col));
      }
      break;
    case 9:
      if (auto* e = At(jg.EntSld2, jg.EntSld2N, k); e && Finite({e->x1, e->y1, e->x2, e->y2})) {
        w.Line(e->x1, e->y1, e->x2, e->y2, SolidColour(jg, e->att, e->Color), 4);
      }
      break;
    case 10:
      if (auto* e = At(jg.EntSld3, jg.EntSld3N, k);
          e && Finite({e->x1, e->y1, e->x2, e->y2, e->x3, e->y3})) {
        w.Polygon({{e->x1, e->y1}, {e->x2, e->y2}, {e->x3, e->y3}},
                  SolidColour(jg, e->att, e->Color));
      }
      break;
    case 11:
      if (auto* e = At(jg.EntSld4, jg.EntSld4N, k);
          e && Finite({e->x1, e->y1, e->x2, e->y2, e->x3, e->y3, e->x4, e->y4})) {
        w.Polygon({{e->x1, e->y1}, {e->x2, e->y2}, {e->x3, e->y3}, {e->x4, e->y4}},
                  SolidColour(jg, e->att, e->Color));
      }
      break;
    case 12:
    case 13: {
      const auto* e = yn == 12 ? At(jg.EntSldC, jg.EntSldCN, k) : At(jg.EntSldE, jg.EntSldEN, k);
      if (e && Finite({e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da})) {
        w.Polygon(SectorPoints(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, 0),
                  SolidColour(jg, e->att, e->Color));
      }
      break;
    }
    case 14:
    case 15: {
      const auto* e = yn == 14 ? At(jg.EntSldO, jg.EntSldON, k) : At(jg.EntSldG, jg.EntSldGN, k);
      if (e && Finite({e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri})) {
        w.Polygon(SectorPoints(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, e->ri),
                  SolidColour(jg, e->att, e->Color));
      }
      break;
    }
    default:
      break;  // skip marks and unknown kinds draw nothing
  }
}

void AddPoints(DrawingExtent& ext, const std::vector<Pt>& pts) {
  for (const Pt& p : pts) ext.Add(p.x, p.y);
}

void ExtendByEntity(const TJGdata& jg, int yn, int k, DrawingExtent& ext) {
  switch (yn) {
    case 1:
      if (auto* e = At(jg.EntLine, jg.EntLineN, k))
        AddPoints(ext, {{e->x1, e->y1}, {e->x2, e->y2}});
      break;
    case 2:
      if (auto* e = At(jg.EntCirc, jg.EntCircN, k)) {
        const double r = std::abs(e->cr);
        AddPoints(ext, {{e->cx - r, e->cy - r}, {e->cx + r, e->cy + r}});
      }
      break;
    case 3:
      if (auto* e = At(jg.EntArc, jg.EntArcN, k)) {
        AddPoints(ext, ArcPoints(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, SweepDeg(e->sa, e->ea)));
      }
      break;
    case 4:
      if (auto* e = At(jg.EntText, jg.EntTextN, k)) ext.Add(e->x1, e->y1);
      break;
    case 5:
      if (auto* e = At(jg.EntPnt, jg.EntPntN, k)) ext.Add(e->px, e->py);
      break;
    case 6:
      if (auto* e = At(jg.EntMark, jg.EntMarkN, k)) ext.Add(e->px, e->py);
      break;
    case 7:
      if (auto* e = At(jg.EntDim, jg.EntDimN, k)) {
        AddPoints(ext, {{e->lin.x1, e->lin.y1}, {e->lin.x2, e->lin.y2}, {e->txt.x1, e->txt.y1}});
      }
      break;
    case 8:
      if (auto* e = At(jg.EntBlk, jg.EntBlkN, k)) ext.Add(e->px, e->py);
      break;
    case 9:
      if (auto* e = At(jg.EntSld2, jg.EntSld2N, k))
        AddPoints(ext, {{e->x1, e->y1}, {e->x2, e->y2}});
      break;
    case 10:
      if (auto* e = At(jg.EntSld3, jg.EntSld3N, k)) {
        AddPoints(ext, {{e->x1, e->y1}, {e->x2, e->y2}, {e->x3, e->y3}});
      }
      break;
    case 11:
      if (auto* e = At(jg.EntSld4, jg.EntSld4N, k)) {
        AddPoints(ext, {{e->x1, e->y1}, {e->x2, e->y2}, {e->x3, e->y3}, {e->x4, e->y4}});
      }
      break;
    case 12:
    case 13: {
      const auto* e = yn == 12 ? At(jg.EntSldC, jg.EntSldCN, k) : At(jg.EntSldE, jg.EntSldEN, k);
      if (e) AddPoints(ext, SectorPoints(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, 0));
      break;
    }
    case 14:
    case 15: {
      const auto* e = yn == 14 ? At(jg.EntSldO, jg.EntSldON, k) : At(jg.EntSldG, jg.EntSldGN, k);
      if (e) AddPoints(ext, SectorPoints(e->cx, e->cy, e->cr, e->he, e->ka, e->sa, e->da, 0));
      break;
    }
    default:
      break;
  }
}

}  // namespace

void DrawingExtent::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

DrawingExtent ExtentOf(const std::vector<TJGdata*>& stores, const TJGdata& marks) {
  DrawingExtent ext;
  for (const TJGdata* jg : stores) {
    ForEachEntity(*jg, [&](int yn, int no) { ExtendByEntity(*jg, yn, no, ext); });
  }
  for (std::size_t k = 1; k < marks.IPoints.size(); ++k) {
    if (marks.IPoints[k].flg) ext.Add(marks.IPoints[k].x, marks.IPoints[k].y);
  }
  return ext;
}

std::string DrawingSvg(const std::vector<TJGdata*>& stores, const TJGdata& marks,
                       const DrawingExtent& frame, std::string_view caption) {
  const Canvas canvas(frame);
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(canvas.Width()) +
         "\" height=\"" + Num(canvas.Height()) + "\" viewBox=\"0 0 " + Num(canvas.Width()) + " " +
         Num(canvas.Height()) + "\">\n";
  svg += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg +=
      "<text x=\"8\" y=\"19\" font-family=\"IPAGothic, sans-serif\" font-size=\"14\" "
      "fill=\"#404040\">" +
      XmlText(Utf8ToUtf16(caption)) + "</text>\n";
  // A round cap lets a line of no length still show as a dot.
  svg += "<g stroke-linecap=\"round\" font-family=\"IPAGothic, sans-serif\">\n";
  SvgWriter w(canvas, svg);
  for (TJGdata* jg : stores) {
    ForEachEntity(*jg, [&](int yn, int no) { DrawEntity(*jg, yn, no, w); });
  }
  for (std::size_t k = 1; k < marks.IPoints.size() && k <= 99; ++k) {
    const TJwwIndPoint& p = marks.IPoints[k];
    if (p.flg && Finite({p.x, p.y})) w.IndicatedPoint(static_cast<int>(k), p.x, p.y);
  }
  svg += "</g>\n</svg>\n";
  return svg;
}
