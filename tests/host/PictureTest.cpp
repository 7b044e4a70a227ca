// The stand-in's pictures: colours as the host shows them, marks that stay visible, and arcs
// where their parameters put them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Host.h"
#include "tests/support/Snippet.h"

namespace {

// The same store is both the only one drawn and the one passed beside the list, and the extent is
// taken from that same pair.
std::string Picture(TJGdata& jg) {
  const std::vector<TJGdata*> stores{&jg};
  return DrawingSvg(stores, jg, ExtentOf(stores, jg), "test");
}

std::string PictureOf(std::u16string_view drawing) {
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(drawing));
  return Picture(jg);
}

bool Has(const std::string& svg, const std::string& part) {
  return svg.find(part) != std::string::npos;
}

TEST(Picture, ColoursAreTheHostsDisplayColoursOnWhite) {
  const std::string svg = PictureOf(u"lc2\r\n0 0 10 0\r\nlc6\r\n0 5 10 5\r\nlc102\r\nci 5 5 2\r\n");
  EXPECT_TRUE(Has(svg, "class=\"background\" width=\"100%\" height=\"100%\" fill=\"#ffffff\""));
  EXPECT_TRUE(Has(svg, "stroke=\"#000000\""));  // colour 2 is black, so it needs the white
  EXPECT_TRUE(Has(svg, "stroke=\"#0000ff\""));
  EXPECT_TRUE(Has(svg, "<circle cx=\"") && Has(svg, "stroke=\"#ff0000\""));
}

TEST(Picture, PointsAreVisibleDotsInThePointColour) {
  const std::string svg = PictureOf(u"pn3\r\npt 1 1\r\npt 4 4\r\n");
  EXPECT_TRUE(Has(svg, "class=\"point\""));
  EXPECT_TRUE(Has(svg, "r=\"2.40\" fill=\"#00c000\""));
  EXPECT_FALSE(Has(svg, "r=\"0.00\""));
}

TEST(Picture, SolidsOfColourTenTakeTheirRgbValue) {
  // 255 sets only the low byte and comes out as #ff0000, so red is the low byte of the value. The
  // second solid shows that lc3 goes back to the numbered colours.
  const std::string svg = PictureOf(u"lc10 255\r\nsl 0 0 10 0 5 5\r\nlc3\r\nsl 20 0 30 0 25 5\r\n");
  EXPECT_TRUE(Has(svg, "<polygon fill=\"#ff0000\""));
  EXPECT_TRUE(Has(svg, "<polygon fill=\"#00c000\""));
}

TEST(Picture, IndicatedPointIsMarked) {
  EXPECT_TRUE(Has(PictureOf(u"hp1 0 0\r\n0 0 10 0\r\n"), "class=\"indicated\""));
  EXPECT_FALSE(Has(PictureOf(u"0 0 10 0\r\n"), "class=\"indicated\""));
}

TEST(Picture, TextIsEscapedForXml) {
  // The inner quotes are part of the text: only the first one opens it, and what follows up to the
  // line end is kept.
  const std::string svg = PictureOf(u"ch 0 0 1 0 \"a<b & \"c\"\r\n");
  EXPECT_TRUE(Has(svg, ">a&lt;b &amp; &quot;c&quot;</text>"));
}

struct ArcCase {
  const char* name;
  std::u16string_view line;
  // The box expected around the arc itself, not around its whole circle or ellipse.
  double minX, minY, maxX, maxY;
};

// The tilted half spans x -10 to 10 and y 0 to 5 before its turn by 90 degrees, which takes (x, y)
// to (-y, x) and gives -5 to 0 and -10 to 10. An end of 450 is 90 after one turn off, a quarter;
// -450 is 270 after two turns on, three quarters.
constexpr ArcCase kArcs[] = {
    {"UpperHalfCircle", u"ci 0 0 10 0 180 1 0", -10, 0, 10, 10},
    {"RunsThroughZeroDegrees", u"ci 0 0 10 270 90 1 0", 0, -10, 10, 10},
    {"TiltedHalfEllipse", u"ci 0 0 10 0 180 0.5 90", -5, -10, 0, 10},
    {"EqualAnglesAreTheWholeEllipse", u"ci 0 0 10 30 30 0.5 0", -10, -5, 10, 5},
    {"AnglesPastAWholeTurnWrap", u"ci 0 0 10 0 450 1 0", 0, 0, 10, 10},
    {"AnEndFarBelowTheStartWraps", u"ci 0 0 10 0 -450 1 0", -10, -10, 10, 10},
};

TEST(Picture, ArcsCoverWhatTheirAnglesSweep) {
  for (const ArcCase& c : kArcs) {
    SCOPED_TRACE(c.name);
    TJGdata jg;
    jg.OpenTempFile(WriteTempFile(std::u16string(c.line) + u"\r\n"));
    const TExtent e = ExtentOf({&jg}, jg);
    ASSERT_FALSE(e.empty);
    // The tolerance leaves room for rounding in the trigonometry only.
    EXPECT_NEAR(e.minX, c.minX, 1e-9);
    EXPECT_NEAR(e.minY, c.minY, 1e-9);
    EXPECT_NEAR(e.maxX, c.maxX, 1e-9);
    EXPECT_NEAR(e.maxY, c.maxY, 1e-9);
  }
}

}  // namespace
