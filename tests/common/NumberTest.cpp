// Numbers as text and back (common/MyFunc.h): the readers that give zero, the exchange file's 15
// digits and the region's separators.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "common/MyFunc.h"

namespace {

// Checks that text becomes numbers and numbers become text by fixed rules, mostly through tables
// whose rows name themselves in a failure. The readers answer 0 for text they refuse, so a wanted
// 0 may mean either a refusal or a real zero. The grouped writer depends on separators that
// SetNumberSeparators keeps between calls, so a test that changes them must put '.' and ',' back;
// the exchange writer and reader ignore them. For random values, RuleDigits and WrittenDigits
// bring the expected and the written number into one form, digits and a power of ten, so that they
// can be compared.
struct IntCase {
  const char* name;
  std::u16string_view text;
  std::int32_t want;
};
// Hexadecimal text fills the 32 bits as they are, so $80000000 is the lowest integer, while the
// decimal 2147483648 is out of range and gives 0. Only significant hex digits count towards the
// limit of eight. The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit an
// int before the minus applies.
constexpr IntCase kIntCases[] = {
    {"Empty", u"", 0},
    {"OnlySpaces", u"   ", 0},
    {"LeadingSpacesSkipped", u"   12", 12},
    {"LeadingTabRefused", u"\t12", 0},
    {"TrailingSpaceRefused", u"12 ", 0},
    {"PlusSign", u"+7", 7},
    {"MinusZero", u"-0", 0},
    {"LeadingZeros", u"007", 7},
    {"SignAlone", u"-", 0},
    {"SecondSignRefused", u"+-7", 0},
    {"DollarHex", u"$1F", 31},
    {"SmallXHex", u"x1F", 31},
    {"ZeroXHex", u"0x1F", 31},
    {"ZeroBigXMixedCaseHex", u"0X1f", 31},
    {"NegatedHex", u"-$10", -16},
    {"HexWithoutDigits", u"$", 0},
    {"ZeroXWithoutDigits", u"0x", 0},
    {"HexGivesBitPattern", u"$FFFFFFFF", -1},
    {"HexTopBitIsNegative", u"$80000000", -2147483647 - 1},
    {"HexLeadingZerosDoNotCount", u"$000000001", 1},
    {"HexAboveEightDigitsRefused", u"$100000000", 0},
    {"HexBadDigit", u"$1G", 0},
    {"Top", u"2147483647", 2147483647},
    {"OnePastTheTop", u"2147483648", 0},
    {"Bottom", u"-2147483648", -2147483647 - 1},
    {"OnePastTheBottom", u"-2147483649", 0},
    {"FarTooLong", u"99999999999999999999999999", 0},
    {"DecimalPointRefused", u"1.0", 0},
    {"FullWidthDigitsRefused", u"\uFF11\uFF12", 0},
};

TEST(StrToIntZ, ReadsOrGivesZero) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrToIntZ(c.text), c.want);
  }
}

TEST(IntToText, PlainDecimalDigits) {
  EXPECT_EQ(IntToText(0), u"0");
  EXPECT_EQ(IntToText(1234567), u"1234567");
  EXPECT_EQ(IntToText(-42), u"-42");
  // The lowest int has no positive counterpart, so a writer that negates first would overflow
  // here.
  EXPECT_EQ(IntToText(std::numeric_limits<int>::min()), u"-2147483648");
}

struct FloatCase {
  const char* name;
  std::u16string_view text;
  double want;
};
// INF is refused although FloatToText writes it, so an infinity written out reads back as 0. The
// NearestDouble row wants 0.1 + 0.2, which is a different double from 0.3.
constexpr FloatCase kFloatCases[] = {
    {"Empty", u"", 0},
    {"LeadingSpacesSkipped", u" 2.5", 2.5},
    {"TrailingSpaceRefused", u"2.5 ", 0},
    {"CommaRefused", u"1,5", 0},
    {"SecondPointRefused", u"1.2.3", 0},
    {"SignedFractionOnly", u"-.5", -0.5},
    {"PlusFractionOnly", u"+.25", 0.25},
    {"PointWithoutFraction", u"5.", 5},
    {"PointAlone", u".", 0},
    {"SmallExponent", u"1e3", 1000},
    {"BigExponentWithPlus", u"1E+3", 1000},
    {"NegativeExponent", u"25e-1", 2.5},
    {"Plain", u"1000", 1000},
    {"ExponentWithoutDigits", u"1e", 0},
    {"ExponentSignWithoutDigits", u"1e-", 0},
    {"SignAlone", u"+", 0},
    {"SpacesThenSign", u"  -", 0},
    {"InfRefused", u"INF", 0},
    {"FullWidthDigitRefused", u"\uFF11", 0},
    {"ManyDigits", u"0.1000000000000000000000000000000000001", 0.1},
    {"LongerThanAnyNumberTheHostWrites",
     u"1000000000000000000000000000000000000000000000000000000000000000000000.0", 1e69},
    {"NearestDouble", u"0.30000000000000004", 0.1 + 0.2},
    {"NegativeCoordinate", u"-1234.5678", -1234.5678},
    // An infinity must never reach the drawing.
    {"OverflowGivesZero", u"1e400", 0},
    {"NegativeOverflowGivesZero", u"-1e400", 0},
    {"UnderflowGivesZero", u"1e-400", 0},
};

TEST(StrToFloatZ, ReadsOrGivesZero) {
  for (const FloatCase& c : kFloatCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrToFloatZ(c.text), c.want);
  }
}

TEST(StrToFloatZ, ExponentWithLeadingZeros) {
  // The zeros must not count as size: the exponent is 3 however many stand before it.
  EXPECT_EQ(StrToFloatZ(u"1e0000000000000000000000003"), 1000);
}

TEST(StrToFloatZ, NeverGivesAnInfinity) {
  // The first and last texts lie just past the largest double, about 1.798e308; the middle one has
  // an exponent too long for a 32-bit integer.
  for (const std::u16string_view text : {u"1e309", u"9e99999999999999999999", u"-1.8e308"}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(StrToFloatZ(text), 0);
  }
  // The largest finite double must still be read, so the refusal may not begin too early.
  EXPECT_EQ(StrToFloatZ(u"1.7976931348623157e308"), std::numeric_limits<double>::max());
}

struct TextCase {
  const char* name;
  double value;
  std::u16string_view want;
};
// Fixed notation runs from 0.0001 to below 1E15; outside it the exponent has neither a plus sign
// nor padding. The form is chosen after rounding: 999999999999999.5 rounds to sixteen digits and
// so becomes 1E15.
const TextCase kFloatToTextCases[] = {
    {"Zero", 0, u"0"},
    {"NegativeZeroHasNoSign", -0.0, u"0"},
    {"One", 1, u"1"},
    {"NegativeHalf", -1.5, u"-1.5"},
    {"Hundred", 100, u"100"},
    {"Tenth", 0.1, u"0.1"},
    {"OneThird", 1.0 / 3, u"0.333333333333333"},
    {"TwoThirds", 2.0 / 3, u"0.666666666666667"},
    {"SumOfTenths", 0.1 + 0.2, u"0.3"},
    {"FifteenDigits", 12.345678901234567, u"12.3456789012346"},
    {"LargestFixed", 999999999999999, u"999999999999999"},
    {"TenToTheFifteen", 1e15, u"1E15"},
    {"ScientificWithFraction", 1.2345678901234568e17, u"1.23456789012346E17"},
    {"SmallestFixed", 0.0001, u"0.0001"},
    {"SmallScientific", 0.00001, u"1E-5"},
    {"NegativeSmallScientific", -0.000025, u"-2.5E-5"},
    {"Googol", 1e100, u"1E100"},
    {"FixedLeadingZeros", 0.05, u"0.05"},
    {"RoundsUpIntoScientific", 999999999999999.5, u"1E15"},
    // Exactly 123456.78901234549994...: on 18 digits it is a half, which rounds up.
    {"RoundsOnEighteenDigits", 123456.7890123455, u"123456.789012346"},
    // Exact halves at the 16th digit go away from zero, not to even.
    {"HalfAwayFromZero", 100000000000000.5, u"100000000000001"},
    {"HalfAwayFromZeroNotEven", 100000000000002.5, u"100000000000003"},
    {"NegativeHalfAwayFromZero", -100000000000002.5, u"-100000000000003"},
    {"Subnormal", 5e-324, u"4.94065645841247E-324"},
    {"Largest", std::numeric_limits<double>::max(), u"1.79769313486232E308"},
    {"Infinity", std::numeric_limits<double>::infinity(), u"INF"},
    {"NegativeInfinity", -std::numeric_limits<double>::infinity(), u"-INF"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), u"NAN"},
    {"NegativeNotANumber", -std::numeric_limits<double>::quiet_NaN(), u"-NAN"},
};

TEST(FloatToText, ExchangeFileDigits) {
  for (const TextCase& c : kFloatToTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToText(c.value), c.want);
  }
}

// Rounding comes before grouping and before the sign: 999.9996 becomes 1000.000 and then gains a
// separator, and -0.0004 becomes zero and loses its minus. 2.0625 is an exact half in binary, so
// rounding to even would give 2.062 instead of 2.063.
const TextCase kFixedCases[] = {
    {"GroupsThousands", 1234567.25, u"1,234,567.250"},
    {"CarryReachesANewGroup", 999.9996, u"1,000.000"},
    {"BelowOne", 0.5, u"0.500"},
    {"Zero", 0, u"0.000"},
    {"NegativeRoundsDown", -1.2344, u"-1.234"},
    {"NegativeRoundingToZeroHasNoSign", -0.0004, u"0.000"},
    {"HalfAwayFromZero", 0.0005, u"0.001"},
    {"ExactHalfAwayFromZero", 2.0625, u"2.063"},
    {"NegativeExactHalfAwayFromZero", -1.0625, u"-1.063"},
    {"ThreeDigitsNoGroup", 123, u"123.000"},
    {"LengthLine", 1234.5678, u"1,234.568"},
    {"BeyondEighteenDigits", 1e20, u"100,000,000,000,000,000,000.000"},
};

TEST(FloatToFixedN, ThreeDecimalsGrouped) {
  for (const TextCase& c : kFixedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToFixedN(3, c.value), c.want);
  }
}

TEST(FloatToFixedN, DecimalsCountedAndClamped) {
  EXPECT_EQ(FloatToFixedN(0, 1234.5), u"1,235");
  EXPECT_EQ(FloatToFixedN(0, 0.4), u"0");
  // A count below 0 acts as 0, and one above 18 acts as 18, as the 40 below shows.
  EXPECT_EQ(FloatToFixedN(-1, 2.5), u"3");
  EXPECT_EQ(FloatToFixedN(18, 0.25), u"0.250000000000000000");
  EXPECT_EQ(FloatToFixedN(40, 0.25), u"0.250000000000000000");
  EXPECT_EQ(FloatToFixedN(3, std::numeric_limits<double>::infinity()), u"INF");
}

// The separators outlive a test, so TearDown, which gtest runs even after a failed check, restores
// the ones the other tests expect.
class OddSeparators : public testing::Test {
 protected:
  void SetUp() override { SetNumberSeparators(u'?', u'~'); }
  void TearDown() override { SetNumberSeparators(u'.', u','); }
};

TEST_F(OddSeparators, FixedUsesTheRegion) {
  EXPECT_EQ(FloatToFixedN(3, 1234.5678), u"1~234?568");
  EXPECT_EQ(FloatToFixedN(2, -1234567.0), u"-1~234~567?00");
}

TEST_F(OddSeparators, ExchangeTextKeepsThePoint) {
  EXPECT_EQ(FloatToText(1234.5678), u"1234.5678");
  EXPECT_EQ(FloatToText(-2.5e-5), u"-2.5E-5");
  EXPECT_EQ(StrToFloatZ(u"1234.5678"), 1234.5678);
  EXPECT_EQ(StrToFloatZ(u"1234?5678"), 0);
}

TEST(FloatToFixedN, NoThousandsSeparatorInTheRegion) {
  // A zero character as the thousands separator turns grouping off.
  SetNumberSeparators(u',', u'\0');
  const std::u16string text = FloatToFixedN(3, 1234567.5);
  // Restored before the check, since this test has no fixture to do it.
  SetNumberSeparators(u'.', u',');
  EXPECT_EQ(text, u"1234567,500");
}

// Every number the writer puts into a line must read back as the same 15-digit value.
TEST(FloatToText, ReadsBackThroughStrToFloatZ) {
  for (const double v : {1.0 / 3, -12345.678901234, 6.02214076e23, 1.602176634e-19, 0.1 + 0.2}) {
    const double back = StrToFloatZ(FloatToText(v));
    // Cutting to 15 digits shifts a value by at most 5e-15 of its size, worst when the digits
    // start with 1.000, so 1e-14 leaves room for the reading as well.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
    EXPECT_EQ(FloatToText(back), FloatToText(v));
  }
}

// The writer's digits by the rule written out again, independently: 18 significant digits of
// the binary value, rounded half up to 15, trailing zeros dropped; as digits and the power of
// ten of the first one.
std::pair<std::string, int> RuleDigits(double magnitude) {
  char buf[40];
  // A precision of 17 means 17 digits after the point, 18 with the one before it.
  const auto end =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17).ptr;
  const std::string text(buf, end);
  // Skips the point at index 1. The exponent after 'e' carries a sign, which stoi accepts.
  std::string digits = text.substr(0, 1) + text.substr(2, 17);
  int power = std::stoi(text.substr(text.find('e') + 1));
  // The 16th digit alone decides, after the rounding to 18 digits. 123456.78901234549994 has first
  // become ...345500, so its 16th digit is 5 and the result ends in 346.
  const bool up = digits[15] >= '5';
  digits.resize(15);
  for (int i = 14; up && i >= 0; --i) {
    if (digits[static_cast<std::size_t>(i)] != '9') {
      ++digits[static_cast<std::size_t>(i)];
      break;
    }
    digits[static_cast<std::size_t>(i)] = '0';
    // The carry has run through fifteen nines: 999999999999999.5 leaves fifteen zeros, gets a 1 in
    // front, and its power goes from 14 to 15.
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++power;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, power};
}

// The digits and power of ten of a number as FloatToText writes it ("-0.00125", "1.5E-20").
std::pair<std::string, int> WrittenDigits(const std::u16string& written) {
  std::string text(written.begin(), written.end());
  // RuleDigits takes a magnitude, so the sign must go before the two can match.
  if (text[0] == '-') text.erase(0, 1);
  int power = 0;
  if (const std::size_t e = text.find('E'); e != std::string::npos) {
    power = std::stoi(text.substr(e + 1));
    text.resize(e);
  }
  const std::size_t point = text.find('.');
  const int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
  if (point != std::string::npos) text.erase(point, 1);
  // Needs a non-zero digit: for "0" nothing is found and substr throws. For "0.00125" the text is
  // now "000125", so first is 3 and whole is 1, and the power is 0 + 1 - 1 - 3 = -3.
  const std::size_t first = text.find_first_not_of('0');
  std::string digits = text.substr(first);
  digits.erase(digits.find_last_not_of('0') + 1);  // the zeros of "7165100000"
  return {digits, power + whole - 1 - static_cast<int>(first)};
}

// Millions of numbers are written a faster way when their shortest form is short enough; the
// digits must be the rule's all the same. Decimals of up to 15 digits take the fast way, random
// bit patterns mostly the long one, and the neighbours of round numbers sit on the border.
TEST(FloatToText, KeepsTheRuleOnRandomValues) {
  // The fixed seed makes a failure repeat on the same standard library.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> digitCount(1, 17), power(-30, 30), digit(0, 9);
  // These bit patterns run from the smallest normal double to the largest finite one, which keeps
  // out zero, subnormals, infinities, NaN and negatives.
  std::uniform_int_distribution<std::uint64_t> bits(0x0010000000000000ULL, 0x7FEFFFFFFFFFFFFFULL);
  for (int k = 0; k < 200'000; ++k) {
    double v = 0;
    if (k % 3 == 0) {
      v = std::bit_cast<double>(bits(random));
    } else {
      std::string text = "0.";
      for (int n = digitCount(random); n > 0; --n) text += static_cast<char>('0' + digit(random));
      // The 1 before the exponent keeps the number from being zero even when every random digit is
      // 0, which WrittenDigits could not handle.
      text += "1e" + std::to_string(power(random));
      std::from_chars(text.data(), text.data() + text.size(), v);
      // Every third value moves to a neighbouring double, towards zero for odd k and upwards for
      // even k, so both sides of a short decimal are tried.
      if (k % 3 == 2) v = std::nextafter(v, k % 2 ? 0.0 : 1e300);
    }
    const auto want = RuleDigits(v);
    const auto got = WrittenDigits(FloatToText(v));
    // ASSERT stops at the first mismatch, and hexfloat prints that value exactly, so it can be
    // tried again alone.
    ASSERT_EQ(got, want) << std::hexfloat << v;
  }
}

}  // namespace
