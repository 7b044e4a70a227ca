// The band's lines for the findings: short enough for the pane's width, each saying what the
// user sees on the picture and what OK will do about it.
#include "tool/Findings.h"

#include <algorithm>
#include <cmath>

namespace {

// As the length line gives a length.
std::u16string Length(double mm, bool zusun) {
  return FloatToFixedN(3, mm) + (zusun ? u" 図寸mm" : u" 実寸mm");
}

// Two significant digits, and never fewer than the length line's three decimals: a gap of a
// nanometre must not read as nothing.
std::u16string Gap(double mm, bool zusun) {
  int decimals = 3;
  if (mm > 0 && std::isfinite(mm)) {
    decimals = std::max(decimals, 1 - static_cast<int>(std::floor(std::log10(mm))));
  }
  return FloatToFixedN(std::min(decimals, 15), mm) + (zusun ? u" 図寸mm" : u" 実寸mm");
}

std::u16string ElementWord(const TElementRef& e) { return e.t1 == kT1Line ? u"線" : u"円弧"; }

// The attributes that differ and their values, as "線色が違います（2 → 5）".
std::u16string Differences(const TFinding& f) {
  struct TPart {
    unsigned bit;
    std::u16string_view name;
    int TJoinKey::*field;
  };
  static constexpr TPart kParts[] = {
      {kDiffGroup, u"レイヤグループ", &TJoinKey::lgrp},
      {kDiffLayer, u"レイヤ", &TJoinKey::lay},
      {kDiffColour, u"線色", &TJoinKey::col},
      {kDiffLineType, u"線種", &TJoinKey::ltp},
  };
  std::u16string names, values;
  for (const TPart& p : kParts) {
    if ((f.diffs & p.bit) == 0) continue;
    if (!names.empty()) {
      names += u"・";
      values += u" / ";
    }
    names += p.name;
    values += IntToText(f.curve.*p.field) + u" → " + IntToText(f.other.*p.field);
  }
  return names + u"が違います（" + values + u"）";
}

}  // namespace

unsigned KeyDiffs(const TJoinKey& a, const TJoinKey& b) {
  return (a.lgrp != b.lgrp ? kDiffGroup : 0U) | (a.lay != b.lay ? kDiffLayer : 0U) |
         (a.col != b.col ? kDiffColour : 0U) | (a.ltp != b.ltp ? kDiffLineType : 0U);
}

std::u16string FindingText(const TFinding& f, bool zusun) {
  switch (f.kind) {
    case TFindingKind::StartInside:
      return u"始点より手前の " + Length(f.length, zusun) + u" は消えます";
    case TFindingKind::OtherAttributes: {
      std::u16string text = u"終点の先の" + ElementWord(f.element) + u"は" + Differences(f);
      if (f.count > 0) text += u"（ほか " + IntToText(static_cast<int>(f.count)) + u" 本）";
      return text;
    }
    case TFindingKind::NearGap:
      return u"終点の先の" + ElementWord(f.element) + (f.diffs != 0 ? u"（属性違い）" : u"") +
             u"と " + Gap(f.length, zusun) + u" 離れています";
    case TFindingKind::Fork: {
      const std::u16string left =
          u"橙の " + IntToText(static_cast<int>(f.count)) + u" 本はそのまま";
      if (f.forks.size() == 1 && f.element.n >= 0) {
        return u"分岐：" + ElementWord(f.taken) + u"へ進み、" + left;
      }
      return u"分岐 " + IntToText(static_cast<int>(f.forks.size())) + u" か所：" + left;
    }
    case TFindingKind::StartInnerJoint:
      return u"始点の反対側 " + IntToText(static_cast<int>(f.count)) + u" 本 " +
             Length(f.length, zusun) + u" はそのまま";
    case TFindingKind::StartBeyond:
      return ElementWord(f.element) + u"が始点まで " + Length(f.length, zusun) + u" 延びます";
    case TFindingKind::RunsIntoItself:
      return u"終点が曲線の途中に戻っています";
    case TFindingKind::Closed:
      return u"曲線は閉じています";
  }
  return {};
}

std::u16string FindingLine(const TFindings& findings, std::size_t shown, bool zusun) {
  if (findings.list.empty()) return u"終点の先に線はありません";
  const std::size_t at = shown % findings.list.size();
  std::u16string line = FindingText(findings.list[at], zusun);
  if (findings.list.size() == 1) return line;
  return IntToText(static_cast<int>(at + 1)) + u"/" +
         IntToText(static_cast<int>(findings.list.size())) + u" " + line;
}
