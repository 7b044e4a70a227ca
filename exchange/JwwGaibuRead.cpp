// The reader of the host's exchange file: loads it, splits each line into tokens and acts on it,
// carrying the attribute state from one line to the next.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwGaibuRules.h"

namespace {

// The host never writes more; whatever a longer line holds past this is dropped.
constexpr int kMaxTokens = 400;
// Solid corners this close (or closer) are one corner, and the solid loses it: far tighter than
// the writer's coincidence, since the host writes a repeated corner as the same numbers.
constexpr double kCornerTolerance = 1e-12;

std::u16string_view From(std::u16string_view s, std::size_t index) {
  return index < s.size() ? s.substr(index) : std::u16string_view();
}

std::u16string_view Mid(std::u16string_view s, std::size_t index, std::ptrdiff_t count) {
  if (count <= 0 || index >= s.size()) return {};
  return s.substr(index, static_cast<std::size_t>(count));
}

// Layer groups and layers are written as one hexadecimal digit; anything else is 0.
int HexDigitAt(std::u16string_view s, std::size_t index) {
  return index < s.size() ? std::max(HexDigitValue(s[index]), 0) : 0;
}

// Every keyword starts with a letter or "#", so a line that starts otherwise can only be a
// straight line or nothing.
bool CanBeKeyword(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'#';
}

// The second bytes of the text keywords, by which the first count knows a text: they all start
// with "c".
constexpr std::array<bool, 128> TextKeywordSeconds() {
  std::array<bool, 128> seconds{};
  for (const std::u16string_view k : kTextKeywords) seconds[k[1]] = true;
  return seconds;
}
static_assert(std::ranges::all_of(kTextKeywords, [](std::u16string_view k) {
  return k.size() == 2 && k[0] == u'c' && k[1] < 128;
}));
constexpr std::array<bool, 128> kTextKeywordSeconds = TextKeywordSeconds();

// A first look at the file before it is read: how many entities of each kind it could give, so
// that each store is sized once, to what it will hold, instead of grown through copies or sized
// for kinds its lines never become. It reads no numbers: a line's kind follows from its first
// token, and for "ci", "pt" and "sl", whose kind the reader takes from the number of tokens,
// from that number too; a dimension's line and text are told from a plain line and text by the
// "msg" that opens the dimension. It is a count, not a reading: a line that starts with spaces
// or a solid whose corners coincide may be counted under another kind, and a store still grows
// by its own rule wherever the count falls short. A text in UTF-16 has no such bytes and is not
// counted.
class TFirstCount {
 public:
  void Feed(std::string_view bytes) {
    if (first_) {
      first_ = false;
      if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") utf16_ = true;
      if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    }
    if (utf16_) return;
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (stage_ == kSkipping) {
        const std::size_t end = bytes.find('\n', i);
        if (end == std::string_view::npos) return;
        i = end + 1;
        StartLine();
        continue;
      }
      if (stage_ == kTokens) {
        const std::size_t end = bytes.find('\n', i);
        if (end != std::string_view::npos && CountRestOfLine(bytes.substr(i, end - i))) {
          i = end + 1;
          StartLine();
          continue;
        }
      }
      const char c = bytes[i++];
      if (c == '\n' || c == '\r') {
        EndLine();
        // A CR is followed by the LF of the same line end.
        if (c == '\n') StartLine();
        continue;
      }
      if (stage_ == kFirstToken) {
        FirstTokenByte(c);
      } else {
        TokenByte(c);
      }
    }
  }
  // Entities of each kind, by kind code; at ekSkipped, entities of any kind.
  const std::array<std::size_t, ekSolidG + 1>& Finish() {
    if (stage_ != kSkipping) EndLine();
    return entities_;
  }

 private:
  enum TStage {
    kFirstToken,  // the line's first token, up to kHeadSize bytes of it
    kTokens,      // a line whose kind hangs on its number of tokens: counting them
    kSkipping,    // the line is counted: looking for its end
  };
  // One byte longer than the longest keyword counted, so that a longer token is told from it.
  static constexpr int kHeadSize = 4;

  static bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

  void StartLine() {
    stage_ = kFirstToken;
    headSize_ = 0;
  }

  void FirstTokenByte(char c) {
    if (headSize_ == 0 && !CanBeKeyword(static_cast<unsigned char>(c))) {
      // The bulk of a drawing: no keyword, so a straight line, or in a dimension its line,
      // which waits for the dimension's text and is no entity of its own.
      if (!inDimension_) Add(ekLine);
      stage_ = kSkipping;
      return;
    }
    if (IsSeparator(c)) {
      if (headSize_ > 0) KeywordEnded(true);
      return;
    }
    // A quote or an equals sign joins the rest of the line to the first token, which is then
    // no keyword that makes an entity.
    if (c == '"' || c == '=' || headSize_ == kHeadSize) {
      stage_ = kSkipping;
      return;
    }
    head_[headSize_++] = c;
  }

  // The first token is whole; `more` when tokens may follow it. A switch on its bytes rather
  // than a compare with each keyword, since a third of a drawing's lines come here.
  void KeywordEnded(bool more) {
    stage_ = kSkipping;
    const char a = head_[0], b = head_[1];
    if (headSize_ == 3) {
      if (a == 'm' && b == 's' && head_[2] == 'g') inDimension_ = true;
      return;
    }
    if (headSize_ == 1) {
      if (a == '#') inDimension_ = false;
      return;
    }
    if (headSize_ != 2) return;
    if (a == 'p' && b == 'l') {
      inDimension_ = false;
      return;
    }
    if (!more) return;  // a keyword alone on its line makes no entity
    switch (a) {
      case 'c':
        if (b == 'i') {
          CountTokens();
        } else if (static_cast<unsigned char>(b) < 128 &&
                   kTextKeywordSeconds[static_cast<unsigned char>(b)]) {
          Add(inDimension_ && b == 's' ? ekDim : ekText);
        }
        break;
      case 'p':
        if (b == 't') CountTokens();
        break;
      case 'B':
        if (b == 'L') Add(ekBlock);
        break;
      case 's':
        if (b == 'l') CountTokens();
        if (b == 'c') Add(ekSolidC);
        if (b == 'e') Add(ekSolidE);
        if (b == 'o') Add(ekSolidO);
        if (b == 'g') Add(ekSolidG);
        break;
      default:
        break;
    }
  }

  void CountTokens() {
    stage_ = kTokens;
    tokens_ = 1;
    inToken_ = false;
  }

  // The tokens are counted as the reader cuts them: a quote or an equals sign makes the rest of
  // the line one token, and a separator at the very end opens an empty one.
  void TokenByte(char c) {
    if (IsSeparator(c)) {
      if (inToken_) inToken_ = false;
      return;
    }
    if (!inToken_) {
      inToken_ = true;
      ++tokens_;
      // More tokens than any kind tells apart: the kind is known.
      if (tokens_ > kTokensKnown) {
        CountByTokens();
        return;
      }
    }
    if (c == '"' || c == '=') CountByTokens();
  }

  // The rest of a line whose kind hangs on its tokens, whole in view: counted eight bytes at a
  // time, since these lines are a quarter of a drawing's bytes, and a byte at a time the count
  // took twice as long. A quote, an equals sign or a CR in it leaves it to the count a byte at
  // a time.
  bool CountRestOfLine(std::string_view rest) {
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    int starts = 0;
    std::uint64_t special = 0;
    std::uint64_t afterSeparator = inToken_ ? 0 : kTop;  // of the byte before, in byte 0's place
    const auto take = [&](std::uint64_t w) {
      const std::uint64_t separators = BytesEqual(w, ' ') | BytesEqual(w, '\t');
      special |= BytesEqual(w, '"') | BytesEqual(w, '=') | BytesEqual(w, '\r');
      starts += TopsSet(~separators & (separators << 8 | afterSeparator) & kTops);
      afterSeparator = separators >> 56;
    };
    std::size_t k = 0;
    for (; k + 8 <= rest.size(); k += 8) take(Word(rest.data() + k));
    if (k < rest.size()) {
      // Padded with separators, which start no token.
      char tail[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      std::copy(rest.begin() + static_cast<std::ptrdiff_t>(k), rest.end(), tail);
      take(Word(tail));
    }
    if (special != 0) return false;
    tokens_ += starts;
    if (!rest.empty()) inToken_ = !IsSeparator(rest.back());
    EndLine();
    return true;
  }

  static constexpr std::uint64_t kTop = 0x80;  // the top bit of byte 0
  static constexpr std::uint64_t kTops = 0x8080808080808080;

  // Eight bytes as one word, the first in the lowest byte.
  static std::uint64_t Word(const char* p) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&w, p, sizeof w);
    } else {
      for (int b = 7; b >= 0; --b) w = w << 8 | static_cast<unsigned char>(p[b]);
    }
    return w;
  }
  // How many bytes of w have their top bit set, w having no other bit: a sum of bytes, where
  // a popcount would be a call on processors without the instruction.
  static int TopsSet(std::uint64_t w) {
    return static_cast<int>(((w >> 7) * 0x0101010101010101) >> 56);
  }
  // The top bit of each byte of w that is c.
  static std::uint64_t BytesEqual(std::uint64_t w, char c) {
    const std::uint64_t x = w ^ (0x0101010101010101 * static_cast<unsigned char>(c));
    return ~(((x & ~kTops) + ~kTops) | x) & kTops;
  }

  void EndLine() {
    if (stage_ == kFirstToken && headSize_ > 0) {
      KeywordEnded(false);
    } else if (stage_ == kTokens) {
      // A separator before the end opened one more, empty token.
      if (!inToken_) ++tokens_;
      CountByTokens();
    }
    stage_ = kSkipping;
  }

  static constexpr int kTokensKnown = 9;

  void CountByTokens() {
    stage_ = kSkipping;
    const int n = tokens_;
    const char a = head_[0];
    if (n == 4 && a != 'c') {
      // No keyword takes it: the reader makes it a straight line.
      if (!inDimension_) Add(ekLine);
    } else if (a == 'c') {
      if (n == 4) Add(ekCircle);
      if (n >= 8) Add(ekArc);
    } else if (a == 'p') {
      if (n == 3) Add(ekPoint);
      if (n >= 6) Add(ekMark);
    } else if (n == 5) {
      Add(ekSolid2);
    } else if (n == 7) {
      Add(ekSolid3);
    } else if (n >= 9) {
      Add(ekSolid4);
    }
  }

  // Every entity but the dimension's line ends a dimension.
  void Add(TJwwEntKind kind) {
    ++entities_[kind];
    ++entities_[ekSkipped];
    if (kind != ekLine) inDimension_ = false;
  }

  std::array<std::size_t, ekSolidG + 1> entities_{};
  char head_[kHeadSize] = {};
  int headSize_ = 0;
  TStage stage_ = kFirstToken;
  int tokens_ = 0;
  bool inToken_ = false;
  bool inDimension_ = false;  // after "msg", until an entity, "#" or "pl" ends it
  bool first_ = true;
  bool utf16_ = false;
};

}  // namespace

// The reader's steps after a line is cut into tokens. They reach the store's state as its
// members do, and live here alone, so that a change to them recompiles only this file.
struct TJGdata::TReader {
  class TLineTokens;
  struct TStateKeyword;   // one row of the table that ReadStateLine reads its keywords by
  struct TEntityKeyword;  // one row of the table that ReadEntityLine reads its keywords by

  static bool ReadHeaderLine(TJGdata& jg, const TLineTokens& t);
  static bool ReadStateLine(TJGdata& jg, const TLineTokens& t);
  static bool ReadEntityLine(TJGdata& jg, const TLineTokens& t);
  static void ReadStraightLine(TJGdata& jg, const TLineTokens& t);
  static void ReadText(TJGdata& jg, TJwwEntText& tx, int no, const TLineTokens& t);
  static void AddCornerSolid(TJGdata& jg, const TLineTokens& t);
};

// One line cut into tokens without copying: each token is a stretch of the line, except the
// one that a double quote cuts in two, which is the only token ever built as a string.
class TJGdata::TReader::TLineTokens {
 public:
  explicit TLineTokens(std::u16string_view line);
  int n() const { return n_; }
  std::u16string_view operator[](int k) const {
    if (k < 0 || k >= n_) return {};
    if (k == joinedIndex_) return joined_;
    const TSpan& s = spans_[k];
    return s.size ? std::u16string_view(line_.data() + s.begin, s.size) : std::u16string_view();
  }
  double Real(int k) const { return StrToFloatZ((*this)[k]); }
  int Int(int k) const { return StrToIntZ((*this)[k]); }

 private:
  struct TSpan {
    std::size_t begin, size;
  };
  std::u16string_view line_;
  std::u16string joined_;
  int joinedIndex_ = -1;
  int n_ = 0;
  TSpan spans_[kMaxTokens];  // only the first n_ are ever set or read
};

namespace {

// The curved solids share everything up to their eighth value, whose meaning differs.
template <class Solid, class Tokens>
void ReadCurvedSolid(Solid& e, int colour, const Tokens& t) {
  e.Color = colour;
  e.cx = t.Real(1);
  e.cy = t.Real(2);
  e.cr = t.Real(3);
  e.he = t.Real(4);
  e.ka = t.Real(5);
  e.sa = t.Real(6);
  e.da = t.Real(7);
}

}  // namespace

// Spaces and tabs separate tokens only up to the first double quote or equals sign; from there
// on the rest of the line belongs to the token being filled, so a text keeps its spaces and
// quotes. No separator is half of a surrogate pair, so cutting by code units never splits one.
TJGdata::TReader::TLineTokens::TLineTokens(std::u16string_view line) : line_(line) {
  int i = 0;
  std::size_t start = 0, len = 0;
  const std::size_t size = line.size();
  for (std::size_t pos = 0; pos < size; ++pos) {
    const char16_t c = line[pos];
    if (c == u' ' || c == u'\t') {
      if (len == 0) continue;
      spans_[i] = TSpan{start, len};
      len = 0;
      if (++i == kMaxTokens) {
        n_ = kMaxTokens;
        return;
      }
    } else if (c == u'"') {  // dropped, and the rest of the line joins token i
      const std::size_t rest = pos + 1;
      if (len == 0) {
        spans_[i] = TSpan{rest, size - rest};
      } else if (rest == size) {
        spans_[i] = TSpan{start, len};
      } else {
        joined_.assign(line.substr(start, len));
        joined_.append(line.substr(rest));
        joinedIndex_ = i;
      }
      n_ = i + 1;
      return;
    } else if (c == u'=') {  // kept, and the rest of the line joins token i
      if (len == 0) start = pos;
      spans_[i] = TSpan{start, size - start};
      n_ = i + 1;
      return;
    } else {
      if (len == 0) start = pos;
      ++len;
    }
  }
  // A separator at the very end still opens an empty token, so "ci 10 20 5 " has five tokens
  // and is not a circle.
  spans_[i] = TSpan{start, len};
  n_ = i + 1;
}

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  if (!FileExistsSafe(fn)) return false;
  // The stores take their size from a first count, so that they never copy themselves growing.
  TFirstCount count;
  if (ReadFilePieces(fn, [&count](std::string_view piece) {
        count.Feed(piece);
        return true;
      })) {
    const auto& entities = count.Finish();
    ForEachEntityKind([&]<TJwwEntKind K>() {
      auto& a = this->*(EntityStore<K>().first);
      a.reserve(a.size() + StepsOf1000(entities[K]));
    });
    EntNo.reserve(EntNo.size() + StepsOf1000(entities[ekSkipped]));
  }
  // Lines are acted on as they are decoded: a selection of a million entities is never held
  // as one decoded text beside the store it fills.
  bool utf8 = false;
  const bool read =
      ReadTextLines(fn, utf8, [this](std::u16string_view line) { ReadTempLine(line); });
  if (!read) {
    // Part of a selection is worse than none: the answer's "hd" would delete all of it and give
    // back only what was read. Empty, the store has no curve and OK is refused.
    DataFree();
    DataInit();
    return false;
  }
  MojiCode = utf8;
  return true;
}

void TJGdata::ReadTempLine(std::u16string_view line) {
  const TReader::TLineTokens t(line);
  const std::u16string_view t0 = t[0];
  if (t0.empty()) return;
  if (t0.find(u"file=") != std::u16string_view::npos) {
    // The equals sign ended the head part, so token 0 holds the whole path, spaces included.
    ZumenFile = From(t0, 5);
    return;
  }
  if (CanBeKeyword(t0[0]) &&
      (TReader::ReadHeaderLine(*this, t) || TReader::ReadStateLine(*this, t) ||
       TReader::ReadEntityLine(*this, t))) {
    return;
  }
  if (t.n() == 4) TReader::ReadStraightLine(*this, t);
}

// The drawing's settings: axis angle, scales, sheet, text kinds, paper mode, area, colours.
bool TJGdata::TReader::ReadHeaderLine(TJGdata& jg, const TLineTokens& t) {
  const std::u16string_view t0 = t[0];
  const int n = t.n();
  if (t0 == u"hk" && n >= 2) {
    jg.Jikukaku = t.Real(1);
  } else if (t0 == u"hs" && n >= 17) {
    for (int k = 0; k < 16; ++k) jg.LGrpScale[static_cast<std::size_t>(k)] = t.Real(k + 1);
  } else if (t0 == u"hzs" && n >= 3) {
    jg.ZumenXsize = t.Real(1);
    jg.ZumenYsize = t.Real(2);
  } else if ((t0 == u"hcw" || t0 == u"hch" || t0 == u"hcd" || t0 == u"hcc") && n >= 11) {
    for (int k = 1; k <= 10; ++k) {
      TJwwMojisyu& m = jg.Mojisyu[static_cast<std::size_t>(k)];
      if (t0 == u"hcw") m.MjsW = t.Real(k);
      if (t0 == u"hch") m.MjsH = t.Real(k);
      if (t0 == u"hcd") m.MjsD = t.Real(k);
      if (t0 == u"hcc") m.MjsC = t.Int(k);
    }
  } else if (t0 == u"bz") {
    jg.Zusun = true;
  } else if (t0 == u"hn" && n >= 5) {
    jg.AreaX1 = t.Real(1);
    jg.AreaY1 = t.Real(2);
    jg.AreaX2 = t.Real(3);
    jg.AreaY2 = t.Real(4);
  } else if (t0 == u"hrgb" && n >= 9) {
    for (int k = 1; k < n && static_cast<std::size_t>(k) <= jg.RGB.size(); ++k) {
      jg.RGB[static_cast<std::size_t>(k) - 1] = t.Int(k);
    }
  } else {
    return false;
  }
  return true;
}

// One keyword of the lines that change the state the next entities are read with: which lines
// it takes, and what such a line does. Declared inside the store, its handlers reach the state.
struct TJGdata::TReader::TStateKeyword {
  using TRead = void (*)(TJGdata& jg, const TLineTokens& t);

  std::u16string_view keyword;
  bool whole;             // token 0 must be the keyword itself, not only start with it
  int minTokens;          // a line with fewer tokens is not this keyword's
  bool closesCurveGroup;  // straight lines after it belong to no curve group
  TRead read;

  bool Takes(std::u16string_view t0, int n) const {
    return n >= minTokens && (whole ? t0 == keyword : t0.starts_with(keyword));
  }

  static const TStateKeyword kTable[];
  // A line tries only the rows of its own first character, so those rows must stand together
  // in kTable, and every keyword must start with an ASCII character.
  static constexpr bool RowsStandTogether();
  struct TRows {
    std::size_t begin = 0, end = 0;  // kTable[begin] .. kTable[end - 1]
  };
  static constexpr std::array<TRows, 128> RowsByFirst();
  static const std::array<TRows, 128> kRowsByFirst;  // by the first character of their keyword
  // The row that takes a line whose first token is t0 (not empty) of n tokens, or null.
  static const TStateKeyword* Find(std::u16string_view t0, int n);

  // The first attribute line of each kind also gives the host's current setting of that kind.
  static void TakeCurrent(bool& first, int& current, int value) {
    if (!first) return;
    current = value;
    first = false;
  }
  // The name after "lgn" or "lyn", its tokens joined by single spaces, into its slot if any.
  static void Name(std::u16string* slot, const TLineTokens& t) {
    if (slot == nullptr) return;
    std::u16string name(From(t[0], 3));
    for (int k = 1; k < t.n(); ++k) {
      name += u' ';
      name.append(t[k]);
    }
    *slot = std::move(name);
  }

  static void LayerGroupName(TJGdata& jg, const TLineTokens& t) {
    Name(ElementAt(jg.LGrpName, jg.w_LGrp), t);
  }
  static void LayerName(TJGdata& jg, const TLineTokens& t) {
    Name(ElementAt(jg.LayName, jg.w_LGrp * 16 + jg.w_Lay), t);
  }
  static void LayerGroup(TJGdata& jg, const TLineTokens& t) {
    jg.w_LGrp = HexDigitAt(t[0], 2);
    TakeCurrent(jg.w_FlgLGrp, jg.CurLGrp, jg.w_LGrp);
    if (int* stat = ElementAt(jg.LGrpStat, jg.w_LGrp); stat && t.n() >= 2) *stat = t.Int(1);
  }
  static void Layer(TJGdata& jg, const TLineTokens& t) {
    jg.w_Lay = HexDigitAt(t[0], 2);
    TakeCurrent(jg.w_FlgLay, jg.CurLay, jg.w_Lay);
    if (int* stat = ElementAt(jg.LayStat, jg.w_LGrp * 16 + jg.w_Lay); stat && t.n() >= 2) {
      *stat = t.Int(1);
    }
  }
  static void Colour(TJGdata& jg, const TLineTokens& t) {
    jg.w_Col = StrToIntZ(From(t[0], 2));
    TakeCurrent(jg.w_FlgCol, jg.CurCol, jg.w_Col);
    if (jg.w_Col == 10 && t.n() >= 2) jg.w_SlCol = t.Int(1);  // the RGB value the next solids take
  }
  static void LineType(TJGdata& jg, const TLineTokens& t) {
    jg.w_Ltp = StrToIntZ(From(t[0], 2));
    TakeCurrent(jg.w_FlgLtp, jg.CurLtp, jg.w_Ltp);
  }
  static void Width(TJGdata& jg, const TLineTokens& t) {
    jg.w_Wid = StrToIntZ(From(t[0], 2));
    TakeCurrent(jg.w_FlgWid, jg.CurWid, jg.w_Wid);
    jg.WidF = true;
  }
  static void Font(TJGdata& jg, const TLineTokens& t) {
    jg.w_Font = From(t[0], 3);
    if (jg.CurFont.empty()) jg.CurFont = jg.w_Font;
  }
  // Kind 0 with its four values is a free size; without them it keeps the last free size.
  static void TextKind(TJGdata& jg, const TLineTokens& t) {
    jg.w_Mjs = StrToIntZ(From(t[0], 2));
    const bool freeSize = jg.w_Mjs == 0 && t.n() >= 5;
    if (freeSize) {
      jg.w_MjsW = t.Real(1);
      jg.w_MjsH = t.Real(2);
      jg.w_MjsD = t.Real(3);
      jg.w_MjsC = t.Int(4);
    }
    if (!jg.w_FlgMjs) return;
    jg.CurMjs = jg.w_Mjs;
    jg.w_FlgMjs = false;
    if (freeSize) {
      jg.CurMjsW = jg.w_MjsW;
      jg.CurMjsH = jg.w_MjsH;
      jg.CurMjsD = jg.w_MjsD;
      jg.CurMjsC = jg.w_MjsC;
    }
  }
  static void TextOption(TJGdata& jg, const TLineTokens& t) {
    jg.w_Mbs = StrToIntZ(Mid(t[0], 2, 1));
    if (jg.w_Mbs < 0 || jg.w_Mbs > 8) jg.w_Mbs = 0;
  }
  static void AttributeBit(TJGdata& jg, const TLineTokens& t) {
    jg.w_Attr |= 1 << (t[0][1] - u'1');
  }
  static void PointColour(TJGdata& jg, const TLineTokens& t) {
    jg.w_PtCol = StrToIntZ(From(t[0], 2));
  }
  static void CurveGroup(TJGdata& jg, const TLineTokens&) {
    ++jg.w_CrvNo;
    jg.w_DimFl = false;
    jg.w_CrvFl = true;
  }
  static void DimensionStart(TJGdata& jg, const TLineTokens&) { jg.w_DimFl = true; }
  static void DimensionEnd(TJGdata& jg, const TLineTokens&) { jg.w_DimFl = false; }
  // "hp" number [suffix] x y: the suffix says what the user picked the point on.
  static void IndicatedPoint(TJGdata& jg, const TLineTokens& t) {
    struct TSuffix {
      std::u16string_view text;
      int sta;
    };
    static constexpr TSuffix kSuffixes[] = {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}};
    const std::u16string_view t0 = t[0];
    std::u16string_view number = From(t0, 2);
    int sta = 0;
    for (const TSuffix& s : kSuffixes) {
      const std::size_t p = t0.find(s.text);
      if (p == std::u16string_view::npos) continue;
      number = Mid(t0, 2, static_cast<std::ptrdiff_t>(p) - 2);
      sta = s.sta;
    }
    const int k = StrToIntZ(number);
    TJwwIndPoint* point = k >= 1 && k <= 99 ? ElementAt(jg.IPoints, k) : nullptr;
    if (point) {
      *point = TJwwIndPoint{true, t.Real(1), t.Real(2), sta};
      ++jg.IPointN;
    }
  }
  // The indicated point the next entity was picked at. Only "ln", "ci" and "ch" end the number
  // here; a "-" makes it unreadable, so 0.
  static void IndicatedPointNumber(TJGdata& jg, const TLineTokens& t) {
    const std::u16string_view t0 = t[0];
    std::ptrdiff_t count = static_cast<std::ptrdiff_t>(t0.size());
    for (const std::u16string_view s : {u"ln", u"ci", u"ch"}) {
      const std::size_t p = t0.find(s);
      if (p != std::u16string_view::npos && p >= 3) count = static_cast<std::ptrdiff_t>(p) - 3;
    }
    jg.w_IPNo = StrToIntZ(Mid(t0, 3, count));
  }
};

// In the order they are tried: a keyword that another starts with comes after it ("lg" after
// "lgn", "cn" after "cn$"). Rows that share a first character stand together, so that a line
// tries only the rows of its own first character.
constexpr TJGdata::TReader::TStateKeyword TJGdata::TReader::TStateKeyword::kTable[] = {
    // keyword, whole, minTokens, closesCurveGroup, read
    {u"lgn", false, 1, false, LayerGroupName},
    {u"lyn", false, 1, false, LayerName},
    {u"lg", false, 1, true, LayerGroup},
    {u"ly", false, 1, true, Layer},
    {u"lc", false, 1, true, Colour},
    {u"lt", false, 1, true, LineType},
    {u"lw", false, 1, true, Width},
    {u"cn$", false, 1, true, Font},
    {u"cn", false, 1, true, TextKind},
    {u"cc", false, 1, true, TextOption},
    {u"z1", true, 1, false, AttributeBit},
    {u"z2", true, 1, false, AttributeBit},
    {u"z3", true, 1, false, AttributeBit},
    {u"z4", true, 1, false, AttributeBit},
    {u"z5", true, 1, false, AttributeBit},
    {u"pn", false, 1, true, PointColour},
    {u"pl", true, 1, false, CurveGroup},
    {u"msg", true, 1, true, DimensionStart},
    {u"#", true, 1, true, DimensionEnd},
    {u"hp", false, 3, false, IndicatedPoint},
    {u"hhp", false, 1, false, IndicatedPointNumber},
};

constexpr bool TJGdata::TReader::TStateKeyword::RowsStandTogether() {
  for (std::size_t k = 0; k < std::size(kTable); ++k) {
    const char16_t c = kTable[k].keyword.at(0);
    if (c >= 128) return false;
    if (k == 0 || kTable[k - 1].keyword[0] == c) continue;
    for (std::size_t j = 0; j < k; ++j) {
      if (kTable[j].keyword[0] == c) return false;
    }
  }
  return true;
}

constexpr std::array<TJGdata::TReader::TStateKeyword::TRows, 128>
TJGdata::TReader::TStateKeyword::RowsByFirst() {
  static_assert(RowsStandTogether(), "rows that share a first character stand together");
  std::array<TRows, 128> rows{};
  for (std::size_t k = std::size(kTable); k-- > 0;) {
    TRows& r = rows[kTable[k].keyword[0]];
    if (r.end == 0) r.end = k + 1;
    r.begin = k;
  }
  return rows;
}

constexpr std::array<TJGdata::TReader::TStateKeyword::TRows, 128>
    TJGdata::TReader::TStateKeyword::kRowsByFirst = RowsByFirst();

const TJGdata::TReader::TStateKeyword* TJGdata::TReader::TStateKeyword::Find(std::u16string_view t0,
                                                                             int n) {
  if (t0[0] >= kRowsByFirst.size()) return nullptr;
  const TRows rows = kRowsByFirst[t0[0]];
  for (std::size_t k = rows.begin; k < rows.end; ++k) {
    if (kTable[k].Takes(t0, n)) return &kTable[k];
  }
  return nullptr;
}

// Names, attribute lines, grouping lines and indicated points: lines that change the state the
// next entities are read with.
bool TJGdata::TReader::ReadStateLine(TJGdata& jg, const TLineTokens& t) {
  const TStateKeyword* keyword = TStateKeyword::Find(t[0], t.n());
  if (keyword == nullptr) return false;
  keyword->read(jg, t);
  if (keyword->closesCurveGroup) jg.w_CrvFl = false;
  return true;
}

void TJGdata::TReader::ReadText(TJGdata& jg, TJwwEntText& tx, int no, const TLineTokens& t) {
  jg.SetTextState(tx, no, t.Real(1), t.Real(2), t.Real(3), t.Real(4));
  tx.st.assign(t[5]);
}

// Corners that coincide are dropped, so a degenerate quadrilateral is stored as the triangle or
// the two-corner solid that it draws as. This is the reader's rule, not the writer's
// (QuadCorners): it takes apart the corners the host wrote, so only corners within
// kCornerTolerance are one, and since the host writes a two-corner solid and a triangle alike
// as four corners with repeats, it looks for the two-corner solid first. The writer judges what
// it is given by the coincidence of every entity it writes, and never makes a two-corner solid.
void TJGdata::TReader::AddCornerSolid(TJGdata& jg, const TLineTokens& t) {
  double x[5] = {}, y[5] = {};  // x[1]..x[4]; [0] unused so indices match the corner numbers
  for (int k = 1; k <= 4; ++k) {
    x[k] = t.Real(2 * k - 1);
    y[k] = t.Real(2 * k);
  }
  const auto same = [&](int a, int b) {
    return SamePoint(x[a], y[a], x[b], y[b], kCornerTolerance);
  };
  int c[4] = {1, 2, 3, 4};
  int corners = 4;
  const auto keep = [&](std::initializer_list<int> which) {
    corners = 0;
    for (const int k : which) c[corners++] = k;
  };
  if (t.n() == 5) {
    keep({1, 2});
  } else if (t.n() == 7) {
    if (same(1, 2)) {
      keep({1, 3});
    } else if (same(2, 3)) {
      keep({1, 2});
    } else {
      keep({1, 2, 3});
    }
  } else if (same(1, 2) && same(1, 3)) {
    keep({1, 4});
  } else if (same(2, 3) && same(2, 4)) {
    keep({1, 2});
  } else if (same(1, 2) && same(3, 4)) {
    keep({1, 3});
  } else if (same(4, 1) || same(4, 2) || same(4, 3)) {
    keep({1, 2, 3});
  } else if (same(3, 1) || same(3, 2)) {
    keep({1, 2, 4});
  } else if (same(2, 1)) {
    keep({1, 3, 4});
  }

  if (corners == 2) {
    TJwwEntSld2& s = jg.AddEntity<ekSolid2>();
    s.Color = jg.w_SlCol;
    s.x1 = x[c[0]], s.y1 = y[c[0]], s.x2 = x[c[1]], s.y2 = y[c[1]];
  } else if (corners == 3) {
    TJwwEntSld3& s = jg.AddEntity<ekSolid3>();
    s.Color = jg.w_SlCol;
    s.x1 = x[c[0]], s.y1 = y[c[0]], s.x2 = x[c[1]], s.y2 = y[c[1]];
    s.x3 = x[c[2]], s.y3 = y[c[2]];
  } else {
    TJwwEntSld4& s = jg.AddEntity<ekSolid4>();
    s.Color = jg.w_SlCol;
    s.x1 = x[1], s.y1 = y[1], s.x2 = x[2], s.y2 = y[2];
    s.x3 = x[3], s.y3 = y[3], s.x4 = x[4], s.y4 = y[4];
  }
}

// One kind of entity line: its keyword, the numbers of tokens it takes, and how such a line is
// read into the store. Declared inside the store, its handlers reach the state.
struct TJGdata::TReader::TEntityKeyword {
  using TRead = void (*)(TJGdata& jg, const TLineTokens& t);

  std::u16string_view keyword;
  bool (*takes)(int n);
  TRead read;

  static const TEntityKeyword kTable[];

  static void Circle(TJGdata& jg, const TLineTokens& t) {
    TJwwEntCircle& e = jg.AddEntity<ekCircle>();
    e.cx = t.Real(1);
    e.cy = t.Real(2);
    e.cr = t.Real(3);
  }
  static void Arc(TJGdata& jg, const TLineTokens& t) {
    TJwwEntArc& e = jg.AddEntity<ekArc>();
    e.cx = t.Real(1);
    e.cy = t.Real(2);
    e.cr = t.Real(3);
    e.sa = t.Real(4);
    e.ea = t.Real(5);
    e.he = t.Real(6);
    e.ka = t.Real(7);
  }
  // A text read by the keyword of number `textNo`, its place in kTextKeywords.
  template <int textNo>
  static void Text(TJGdata& jg, const TLineTokens& t) {
    if (textNo == kDimensionTextNo && jg.w_DimFl) {  // the text that completes a dimension
      TJwwEntDim& d = jg.AddEntity<ekDim>();
      d.lin = jg.EntSunLine;
      d.lin.CrvNo = 0;
      jg.SetEntAttr(d.txt.att);
      ReadText(jg, d.txt, kDimensionTextNo, t);
    } else {
      ReadText(jg, jg.AddEntity<ekText>(), textNo, t);
    }
  }
  static void PointOrMark(TJGdata& jg, const TLineTokens& t) {
    if (t.n() == 3) {
      TJwwEntPnt& e = jg.AddEntity<ekPoint>();
      e.px = t.Real(1);
      e.py = t.Real(2);
      e.att.Col = jg.w_PtCol;
      return;
    }
    TJwwEntMark& e = jg.AddEntity<ekMark>();
    e.px = t.Real(1);
    e.py = t.Real(2);
    e.att.Col = jg.w_PtCol;
    e.bai = t.Real(3);
    e.ang = t.Real(4);
    e.cod = t.Int(5);
  }
  static void Block(TJGdata& jg, const TLineTokens& t) {
    TJwwEntBlk& e = jg.AddEntity<ekBlock>();
    e.px = t.Real(1);
    e.py = t.Real(2);
    e.nam.assign(t[3]);
  }
  static void CornerSolid(TJGdata& jg, const TLineTokens& t) { AddCornerSolid(jg, t); }
  template <TJwwEntKind kKind>
  static void CurvedSolid(TJGdata& jg, const TLineTokens& t) {
    TJwwEntSldC& e = jg.AddEntity<kKind>();
    ReadCurvedSolid(e, jg.w_SlCol, t);
    e.fl = t.Int(8);
  }
  template <TJwwEntKind kKind>
  static void RingSolid(TJGdata& jg, const TLineTokens& t) {
    TJwwEntSldD& e = jg.AddEntity<kKind>();
    ReadCurvedSolid(e, jg.w_SlCol, t);
    e.ri = t.Real(8);
  }
};

namespace {

bool Four(int n) { return n == 4; }
bool EightOrMore(int n) { return n >= 8; }
bool SixOrMore(int n) { return n >= 6; }
bool PointOrMarkCount(int n) { return n == 3 || n >= 6; }
bool FourOrMore(int n) { return n >= 4; }
bool CornerSolidCount(int n) { return n == 5 || n == 7 || n >= 9; }
bool NineOrMore(int n) { return n >= 9; }

}  // namespace

// In the order they are tried: a "ci" line of four tokens is a circle, of eight or more an arc.
constexpr TJGdata::TReader::TEntityKeyword TJGdata::TReader::TEntityKeyword::kTable[] = {
    {u"ci", Four, Circle},
    {u"ci", EightOrMore, Arc},
    {kTextKeywords[0], SixOrMore, Text<0>},
    {kTextKeywords[1], SixOrMore, Text<1>},
    {kTextKeywords[2], SixOrMore, Text<2>},
    {kTextKeywords[3], SixOrMore, Text<3>},
    {kTextKeywords[4], SixOrMore, Text<4>},
    {kTextKeywords[5], SixOrMore, Text<5>},
    {kTextKeywords[6], SixOrMore, Text<6>},
    {kTextKeywords[7], SixOrMore, Text<7>},
    {kTextKeywords[8], SixOrMore, Text<8>},
    {kTextKeywords[9], SixOrMore, Text<9>},
    {u"pt", PointOrMarkCount, PointOrMark},
    {u"BL", FourOrMore, Block},
    {u"sl", CornerSolidCount, CornerSolid},
    {u"sc", NineOrMore, CurvedSolid<ekSolidC>},
    {u"se", NineOrMore, CurvedSolid<ekSolidE>},
    {u"so", NineOrMore, RingSolid<ekSolidO>},
    {u"sg", NineOrMore, RingSolid<ekSolidG>},
};

// Entities other than straight lines. Each one ends a curve group or a dimension and uses up
// the "z" bits and the "hhp" number.
bool TJGdata::TReader::ReadEntityLine(TJGdata& jg, const TLineTokens& t) {
  const std::u16string_view t0 = t[0];
  const int n = t.n();
  for (const TEntityKeyword& row : TEntityKeyword::kTable) {
    if (t0 != row.keyword || !row.takes(n)) continue;
    row.read(jg, t);
    jg.w_Attr = 0;
    jg.w_IPNo = 0;
    jg.w_CrvFl = false;
    jg.w_DimFl = false;
    return true;
  }
  return false;
}

// Any line of four tokens that no keyword took: a straight line, or inside a dimension the
// dimension's line, which waits for its text and adds no entity of its own.
void TJGdata::TReader::ReadStraightLine(TJGdata& jg, const TLineTokens& t) {
  TJwwEntLine* l = &jg.EntSunLine;
  if (jg.w_DimFl) {
    jg.SetEntAttr(jg.EntSunLine.att);
    jg.EntSunLine.CrvNo = 0;
  } else {
    l = &jg.AddEntity<ekLine>();
    l->CrvNo = jg.w_CrvFl ? jg.w_CrvNo : 0;
  }
  l->x1 = t.Real(0);
  l->y1 = t.Real(1);
  l->x2 = t.Real(2);
  l->y2 = t.Real(3);
  jg.w_Attr = 0;
  jg.w_IPNo = 0;
}
