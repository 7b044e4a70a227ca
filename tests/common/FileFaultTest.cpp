// Reads and saves when single file calls fail: a read that fails midway is no read at all, a
// call that a signal interrupts is made again but not for ever, a close that fails once the
// data is on the disk takes nothing from the save, and a file rewritten where it stands (its
// folder takes no new file) is never left with less than its old text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "support/FailingFileCalls.h"
#include "support/FolderNames.h"
#include "support/Snippet.h"

namespace {

// Several pieces long, so that a read can fail after the first ones were handed over.
std::u16string LongText() {
  std::u16string text;
  for (int k = 0; k < 40'000; ++k) text += u"ci 1 2 3\r\n";
  return text;
}

struct ReadFault {
  const char* name;
  FileFault fault;
  bool whole;
};

TEST(ReadTextLines, ReadThatFailsMidwayIsNoRead) {
  const ReadFault cases[] = {
      {"SecondPieceFails", {FileCall::Read, 2, SystemError(TErrorName::Io)}, false},
      {"InterruptedOnceIsReadAgain",
       {FileCall::Read, 2, SystemError(TErrorName::Interrupted)},
       true},
      {"InterruptedForEverEnds",
       {FileCall::Read, 2, SystemError(TErrorName::Interrupted), true},
       false},
      {"CloseFailingAfterTheEnd", {FileCall::Close, 1, SystemError(TErrorName::Io)}, true},
  };
  const std::u16string name = WriteTempFile(LongText());
  for (const ReadFault& c : cases) {
    SCOPED_TRACE(c.name);
    FailingFileCalls calls;
    calls.Inject(c.fault);
    InstalledFileCalls installed(calls);
    bool utf8 = false;
    int lines = 0;
    const bool whole = ReadTextLines(name, utf8, [&lines](std::u16string_view) { ++lines; });
    EXPECT_EQ(whole, c.whole);
    if (c.whole) {
      EXPECT_EQ(lines, 40'000);
    }
    EXPECT_EQ(calls.OpenHandles(), 0u);
  }
}

struct SaveFault {
  const char* name;
  FileFault fault;
  bool saved;
};

// Each call of the save once interrupted is made again and the save goes through; one that is
// interrupted every time ends the save, which leaves the old file as it was.
TEST(SaveTextFile, InterruptedCallsAreMadeAgainButNotForEver) {
  const TSystemError interrupted = SystemError(TErrorName::Interrupted);
  const SaveFault cases[] = {
      {"CreateNewOnce", {FileCall::CreateNew, 1, interrupted}, true},
      {"WriteAtOnce", {FileCall::WriteAt, 1, interrupted}, true},
      {"FlushOnce", {FileCall::Flush, 1, interrupted}, true},
      {"ReplaceOnce", {FileCall::Replace, 1, interrupted}, true},
      {"CloseAfterTheFlush", {FileCall::Close, 1, interrupted}, true},
      {"CloseFailingAfterTheFlush", {FileCall::Close, 1, SystemError(TErrorName::Io)}, true},
      {"WriteAtForEver", {FileCall::WriteAt, 1, interrupted, true}, false},
      {"FlushForEver", {FileCall::Flush, 1, interrupted, true}, false},
      {"ReplaceForEver", {FileCall::Replace, 1, interrupted, true}, false},
  };
  for (const SaveFault& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string name = folder.File(u"q208.dat");
    WriteBytes(name, "old");
    FailingFileCalls calls;
    calls.Inject(c.fault);
    TSaveResult saved;
    {
      InstalledFileCalls installed(calls);
      saved = SaveTextFile(name, u"hq\r\n", false);
    }
    EXPECT_EQ(static_cast<bool>(saved), c.saved);
    EXPECT_EQ(ReadBytes(name), c.saved ? "hq\r\n" : "old");
    EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);
    EXPECT_EQ(calls.OpenHandles(), 0u);
  }
}

// The disk fails the save, then the removal of its temporary file: the one file the save could
// not take away stays, under a name that tells a later start-up whose it is, and the target is
// as it was.
TEST(SaveTextFile, TemporaryFileThatCannotBeRemovedIsOnlyOneOfOurs) {
  TempFolder folder;
  const std::u16string name = folder.File(u"q208.dat");
  WriteBytes(name, "old");
  FailingFileCalls calls;
  calls.Inject({FileCall::Flush, 1, SystemError(TErrorName::Io)});
  calls.Inject({FileCall::Remove, 1, SystemError(TErrorName::Io), true});
  {
    InstalledFileCalls installed(calls);
    EXPECT_FALSE(SaveTextFile(name, u"hq\r\n", false));
  }
  EXPECT_EQ(ReadBytes(name), "old");
  const std::vector<std::filesystem::path> names = FolderNames(folder.Path());
  ASSERT_EQ(names.size(), 2u);
  const std::u16string left = PathText(names[0] == "q208.dat" ? names[1] : names[0]);
  EXPECT_TRUE(left.starts_with(u"~q208-" + IntToText(static_cast<int>(CurrentProcessId())) + u"-"))
      << Utf16ToUtf8(left);
  EXPECT_EQ(calls.OpenHandles(), 0u);
}

struct InPlaceText {
  const char* name;
  std::string old;
  std::u16string fresh;
};

const InPlaceText kInPlaceTexts[] = {
    {"Shorter", std::string(300'000, 'o'), u"hd\r\n1 2 3 4\r\n"},
    {"Longer", "old", std::u16string(300'000, u'n')},
};

// Without an interim line, as the settings are saved: a crash can come at any call. Up to the one
// write of the new text the file holds the old text whole; from then on it starts with the whole
// new text (the old tail is cut off last), which a reader of a fixed number of lines takes whole.
TEST(SaveTextFile, RewriteInPlaceWithoutInterimLineWritesTheWholeNewTextInOneGo) {
  for (const InPlaceText& c : kInPlaceTexts) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string name = folder.File(u"q208.dat");
    WriteBytes(name, c.old);
    const std::string fresh = Utf16ToAnsi(c.fresh);
    FailingFileCalls calls;
    calls.RefuseNewFiles = true;
    int writesSeen = 0;
    calls.BeforeCall = [&](FileCall kind, int) {
      const std::string now = ReadBytes(name);
      EXPECT_TRUE(now == c.old || now.starts_with(fresh)) << FileCallName(kind);
      if (kind == FileCall::WriteAt) ++writesSeen;
    };
    TSaveResult saved;
    {
      InstalledFileCalls installed(calls);
      saved = SaveTextFile(name, c.fresh, false);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadBytes(name), fresh);
    EXPECT_EQ(writesSeen, 1);
  }
}

// Whatever call of the rewrite fails once, the old text is put back whole: cut to nothing first,
// a full disk would leave the user's twenty patterns at 0 bytes. With an interim line the old
// text goes back the same way, the new text's first bytes first; where that cannot be flushed
// either, the roll-back stops with the file reading as the interim line.
TEST(SaveTextFile, FailedRewriteInPlaceKeepsTheOldText) {
  const TSystemError io = SystemError(TErrorName::Io);
  const TSystemError full = SystemError(TErrorName::NoSpace);
  const FileFault faults[] = {
      {FileCall::OpenToRead, 1, io},
      {FileCall::Read, 1, io},
      {FileCall::OpenToRewrite, 1, io},
      {FileCall::WriteAt, 1, full},
      {FileCall::Truncate, 1, io},
      {FileCall::Flush, 1, io},
      {FileCall::Flush, 1, SystemError(TErrorName::Interrupted), true},
      // Written with the interim line, the text's last write and its flush come after the cut.
      {FileCall::WriteAt, 3, full},
      {FileCall::Flush, 3, io},
      // A write that takes nothing and says nothing: made again, it would never end.
      {FileCall::WriteAt, 1, kNoError, false, ShortWrite::TakesNone},
  };
  for (const std::string_view interimLine : {std::string_view(), std::string_view("hq")}) {
    for (const InPlaceText& c : kInPlaceTexts) {
      for (const FileFault& fault : faults) {
        // A longer text needs no cut, so there is no Truncate to fail; without an interim line
        // the text is one write with one flush.
        if (fault.kind == FileCall::Truncate && c.old.size() < c.fresh.size()) continue;
        if (interimLine.empty() && fault.number > 1) continue;
        SCOPED_TRACE(std::string(c.name) + " " + std::string(FileCallName(fault.kind)) + " " +
                     std::to_string(fault.number) + (fault.fromThenOn ? " from then on" : "") +
                     (interimLine.empty() ? "" : ", interim line"));
        TempFolder folder;
        const std::u16string name = folder.File(u"q208.dat");
        WriteBytes(name, c.old);
        FailingFileCalls calls;
        calls.RefuseNewFiles = true;
        calls.RefuseRemovals = true;
        calls.Inject(fault);
        TSaveResult saved;
        {
          std::string units;
          AppendUnitsAsUtf8(c.fresh, units);
          InstalledFileCalls installed(calls);
          saved = SaveUnitsFile(name, units, false, interimLine);
        }
        EXPECT_FALSE(saved);
        const TSystemError told =
            fault.error != kNoError ? fault.error : SystemError(TErrorName::Io);
        EXPECT_EQ(saved.reason, ErrorReason(told));
        EXPECT_GE(calls.Failed(), 1);  // the fault came
        if (!interimLine.empty() && fault.fromThenOn) {
          EXPECT_TRUE(ReadBytes(name).starts_with("hq\r\n"));
        } else {
          EXPECT_EQ(ReadBytes(name), c.old);
        }
        EXPECT_EQ(calls.OpenHandles(), 0u);
      }
    }
  }
}

}  // namespace
