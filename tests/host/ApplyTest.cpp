// What the host stand-in makes of the exchange file the tool leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/MyFunc.h"
#include "host/Host.h"
#include "tests/support/Snippet.h"

namespace {

// Two black lines and a circle, with text kind 3 in colour 7 and the current colour 2.
constexpr std::u16string_view kSent =
    u"hcc 2 2 7 2 2 2 2 2 2 2\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\nhp1 0 0\r\n"
    u"0 0 10 0\r\n10 0 10 10\r\nlc5\r\nci 30 30 5\r\n";

// The host's side of one run: the exchange file as it sent it, and the store it read.
struct SentDrawing {
  TempFolder folder;
  std::u16string exchange = folder.File(u"JWC_TEMP.TXT");
  TJGdata store;
  std::string bytes;
  SentDrawing() {
    WriteTextAs(exchange, kSent);
    bytes = ReadBytes(exchange);
    store.OpenTempFile(exchange);
  }
  TAppliedAnswer Apply() { return ApplyAnswer(store, bytes, exchange); }
};

int EntitiesAfter(SentDrawing& sent, TAppliedAnswer& applied) {
  int n = 0;
  for (const TJGdata* store : StoresAfter(sent.store, applied)) n += CountEntities(*store);
  return n;
}

struct AnswerCase {
  const char* name;
  const char16_t* answer;  // nullptr: the file stays as sent
  SnippetEncoding encoding;
  TAnswerKind want;
  int removed, added, after;
};

constexpr AnswerCase kAnswers[] = {
    {"CancelLeavesTheFileAsSent", nullptr, SnippetEncoding::Utf8Bom, TAnswerKind::Unchanged, 0, 0,
     3},
    {"HqAddsNothing", u"hq\r\n", SnippetEncoding::Utf8Bom, TAnswerKind::NothingToAdd, 0, 0, 3},
    {"HqInTheAnsiCodePage", u"hq\r\n", SnippetEncoding::Ansi, TAnswerKind::NothingToAdd, 0, 0, 3},
    {"HdReplacesTheSelection", u"hd\r\nlc2\r\n0 0 5 0\r\npt 7 0\r\n", SnippetEncoding::Utf8Bom,
     TAnswerKind::ReplaceSelection, 3, 2, 2},
    {"HdInTheAnsiCodePage", u"hd\r\nlc2\r\n0 0 5 0\r\n", SnippetEncoding::Ansi,
     TAnswerKind::ReplaceSelection, 3, 1, 1},
    {"HdAloneEmptiesTheDrawing", u"hd\r\n", SnippetEncoding::Utf8Bom, TAnswerKind::ReplaceSelection,
     3, 0, 0},
    {"WithoutHdTheLinesComeOnTop", u"lc2\r\n0 0 5 0\r\n", SnippetEncoding::Utf8Bom,
     TAnswerKind::AddOnly, 0, 1, 4},
    {"AnEmptiedFileChangesNothing", u"", SnippetEncoding::Ansi, TAnswerKind::AddOnly, 0, 0, 3},
};

TEST(ApplyAnswer, FollowsTheFirstLineOfTheAnswer) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    SentDrawing sent;
    if (c.answer) WriteTextAs(sent.exchange, c.answer, c.encoding);
    TAppliedAnswer applied = sent.Apply();
    EXPECT_EQ(applied.kind, c.want);
    EXPECT_EQ(applied.removed, c.removed);
    EXPECT_EQ(applied.added, c.added);
    EXPECT_EQ(EntitiesAfter(sent, applied), c.after);
  }
}

TEST(ApplyAnswer, NoFileLeftAppliesNothing) {
  SentDrawing sent;
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(sent.exchange), ec);
  TAppliedAnswer applied = sent.Apply();
  EXPECT_EQ(applied.kind, TAnswerKind::Missing);
  EXPECT_EQ(EntitiesAfter(sent, applied), 3);
}

TEST(ApplyAnswer, EntityLinesTakeTheAttributeLinesBeforeThem) {
  SentDrawing sent;
  WriteTextAs(sent.exchange,
              u"hd\r\nlg2\r\nly3\r\nlc5\r\nlt2\r\n0 0 10 0\r\nlc6\r\n0 0 0 10\r\npn4\r\npt 1 1\r\n"
              u"cn3\r\nch 0 5 1 0 \"a\r\n");
  TAppliedAnswer applied = sent.Apply();
  const TJGdata& drawn = *applied.drawn;
  ASSERT_EQ(drawn.EntLineN, 2);
  EXPECT_EQ(drawn.EntLine[0].att.LGrp, 2);
  EXPECT_EQ(drawn.EntLine[0].att.Lay, 3);
  EXPECT_EQ(drawn.EntLine[0].att.Col, 5);
  EXPECT_EQ(drawn.EntLine[0].att.Ltp, 2);
  EXPECT_EQ(drawn.EntLine[1].att.Col, 6);
  EXPECT_EQ(drawn.EntLine[1].att.LGrp, 2);
  ASSERT_EQ(drawn.EntPntN, 1);
  EXPECT_EQ(drawn.EntPnt[0].att.Col, 4);
  // The text kind's colour is the sent drawing's, not the default of a fresh store.
  ASSERT_EQ(drawn.EntTextN, 1);
  EXPECT_EQ(drawn.EntText[0].att.Col, 7);
}

TEST(ResultDrawing, ReadsBackAsTheDrawingAfterTheAnswer) {
  SentDrawing sent;
  WriteTextAs(sent.exchange, u"lc6\r\n0 0 5 0\r\n");  // no "hd": the selection stays
  TAppliedAnswer applied = sent.Apply();
  const std::u16string text = ResultDrawingText(sent.store, applied);
  EXPECT_EQ(ResultDrawingText(sent.store, applied), text);  // nothing left over from a call

  TJGdata result;
  result.OpenTempFile(WriteTempFile(text));
  EXPECT_EQ(CountEntities(result), 4);
  ASSERT_EQ(result.EntLineN, 3);
  EXPECT_EQ(result.EntLine[2].att.Col, 6);
  EXPECT_EQ(result.EntLine[2].x2, 5);
  ASSERT_EQ(result.EntCircN, 1);
  EXPECT_EQ(result.EntCirc[0].att.Col, 5);
  // What the host sent besides the entities goes along: current colour, text kinds, point 1.
  EXPECT_EQ(result.CurCol, 2);
  EXPECT_EQ(result.Mojisyu[3].MjsC, 7);
  EXPECT_TRUE(result.IPoints[1].flg);
}

TEST(ResultDrawing, AfterHdHoldsOnlyTheAnswer) {
  SentDrawing sent;
  WriteTextAs(sent.exchange, u"hd\r\nlc3\r\nci 1 2 3\r\n");
  TAppliedAnswer applied = sent.Apply();
  TJGdata result;
  result.OpenTempFile(WriteTempFile(ResultDrawingText(sent.store, applied)));
  EXPECT_EQ(CountEntities(result), 1);
  ASSERT_EQ(result.EntCircN, 1);
  EXPECT_EQ(result.EntCirc[0].att.Col, 3);
  EXPECT_EQ(result.EntCirc[0].cr, 3);
}

}  // namespace
