// The one door through which tests read and set the store's private attribute state, and how
// the store's shared strings show in a failed comparison.
#pragma once

#include <ostream>
#include <string>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TSharedText and be included wherever such strings are compared. The text is turned into UTF-8
// because the stream takes narrow characters; the quotes make an empty string visible.
inline void PrintTo(const TSharedText& s, std::ostream* out) {
  *out << '"' << Utf16ToUtf8(s.str()) << '"';
}

// The field accessors return references into the store passed in: an assignment through one
// changes that store directly, with no setter or check in between, and the reference is good only
// while the store lives. TJGdata must name this class as a friend, so the two names change
// together.
class TJGdataTestAccess {
 public:
  static bool& w_FlgLGrp(TJGdata& jg) { return jg.w_FlgLGrp; }
  static bool& w_FlgLay(TJGdata& jg) { return jg.w_FlgLay; }
  static bool& w_FlgCol(TJGdata& jg) { return jg.w_FlgCol; }
  static bool& w_FlgLtp(TJGdata& jg) { return jg.w_FlgLtp; }
  static bool& w_FlgWid(TJGdata& jg) { return jg.w_FlgWid; }
  static bool& w_FlgMjs(TJGdata& jg) { return jg.w_FlgMjs; }
  static bool& w_FlgMbs(TJGdata& jg) { return jg.w_FlgMbs; }
  static bool& w_FlgFont(TJGdata& jg) { return jg.w_FlgFont; }
  static bool& w_FlgPCol(TJGdata& jg) { return jg.w_FlgPCol; }
  static bool& w_FlgSCol(TJGdata& jg) { return jg.w_FlgSCol; }
  static bool& w_CrvFl(TJGdata& jg) { return jg.w_CrvFl; }
  static bool& w_DimFl(TJGdata& jg) { return jg.w_DimFl; }
  static int& w_IPNo(TJGdata& jg) { return jg.w_IPNo; }
  static int& w_LGrp(TJGdata& jg) { return jg.w_LGrp; }
  static int& w_Lay(TJGdata& jg) { return jg.w_Lay; }
  static int& w_Col(TJGdata& jg) { return jg.w_Col; }
  static int& w_Ltp(TJGdata& jg) { return jg.w_Ltp; }
  static int& w_Wid(TJGdata& jg) { return jg.w_Wid; }
  static int& w_Mjs(TJGdata& jg) { return jg.w_Mjs; }
  static int& w_MjsC(TJGdata& jg) { return jg.w_MjsC; }
  static int& w_Mbs(TJGdata& jg) { return jg.w_Mbs; }
  static int& w_Attr(TJGdata& jg) { return jg.w_Attr; }
  static int& w_CrvNo(TJGdata& jg) { return jg.w_CrvNo; }
  static int& w_PtCol(TJGdata& jg) { return jg.w_PtCol; }
  static int& w_SlCol(TJGdata& jg) { return jg.w_SlCol; }
  static double& w_MjsW(TJGdata& jg) { return jg.w_MjsW; }
  static double& w_MjsH(TJGdata& jg) { return jg.w_MjsH; }
  static double& w_MjsD(TJGdata& jg) { return jg.w_MjsD; }
  static std::u16string& w_Font(TJGdata& jg) { return jg.w_Font; }
  // The two code lookups return plain values, so unlike the fields above they can be read but not
  // set.
  static int GetColCode(TJGdata& jg, int a) { return jg.GetColCode(a); }
  static int GetLtpCode(TJGdata& jg, int a) { return jg.GetLtpCode(a); }
};
