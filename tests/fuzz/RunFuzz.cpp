// The whole run without a window, from bytes: a settings file and an exchange file go through
// start-up, OK or Cancel, and close. An accepted OK must leave an answer the host can take and
// a whole settings file; anything else must leave both files exactly as they were.
//
// Input: one control byte, then the settings file's bytes, the separator kSeparator, and the
// exchange file's bytes. Without the separator everything after the control byte is the
// exchange file and there is no settings file. The control byte:
//   bit 0      Cancel instead of OK
//   bit 1      flip the both-ends option after start-up, as the user would tick it
//   bit 2      flip the attributes option
//   bits 3..7  0 keeps the row the settings chose; 1..31 is the row clicked (past 20 is a row
//              the window does not have, which the OK check must survive)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextFile.h"
#include "tests/support/FolderNames.h"
#include "tests/support/RunAccess.h"
#include "tool/Unit1.h"

namespace {

constexpr std::string_view kSeparator = "\n==JWC_TEMP.TXT==\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The run itself allows a million periods, which takes a minute under the sanitizers; past this
// many the input is closed as a Cancel, so each input stays well inside the fuzzing timeout.
constexpr double kMostFuzzPeriods = 1e4;

// A folder of this process alone: the run finds its files beside its executable, so the
// pretend executable lives here too.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    std::filesystem::path f = std::filesystem::temp_directory_path(ec) /
                              ("q208-run-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(f, ec);
    return f;
  }();
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
}

void Fail() { __builtin_trap(); }

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) Fail();
}

// Empty and false when the file is not there.
bool ReadFile(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  if (!ReadFileBytes(PathText(path), bytes)) Fail();
  return true;
}

template <class Text>
bool StartsWith(const Text& s, const Text& prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A folder that cannot be listed is a fault of the run under test.
std::vector<std::filesystem::path> Names(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> names = FolderNames(folder, ec);
  if (ec) Fail();
  return names;
}

// The answer is in UTF-8 with a mark when the selection came so, else in the ANSI code page.
void CheckAnswer(std::string_view exchangeIn, const std::filesystem::path& answerFile) {
  std::string bytes;
  // A missing answer is the host's Cancel; after an accepted OK that is a lost OK.
  if (!ReadFile(answerFile, bytes)) Fail();
  std::u16string text;
  if (StartsWith(exchangeIn, kUtf8Mark)) {
    if (!StartsWith<std::string_view>(bytes, kUtf8Mark)) Fail();
    text = Utf8ToUtf16(std::string_view(bytes).substr(kUtf8Mark.size()));
  } else {
    if (StartsWith<std::string_view>(bytes, kUtf8Mark)) Fail();
    text = AnsiToUtf16(bytes);
  }
  if (text != u"hq\r\n" && !StartsWith<std::u16string_view>(text, u"hd\r\n")) Fail();
}

// Whole, and read back it saves to the same bytes: nothing shifts or changes from one run to
// the next.
void CheckSettings(const std::u16string& datFile) {
  std::string first;
  if (!ReadFile(PathOf(datFile), first)) Fail();
  const TLoadedText loaded = LoadTextFile(datFile);
  if (!loaded || !loaded.wasUtf8) Fail();
  const std::u16string& text = loaded.text;
  std::vector<std::u16string_view> lines;
  SplitLines(text, lines);
  if (lines.size() != static_cast<std::size_t>(kSettingsLines)) Fail();

  TDashRun again;
  TDashRunTestAccess::DatFile(again) = datFile;
  again.OpenDatFile();
  again.SaveDatFile();
  std::string second;
  if (!ReadFile(PathOf(datFile), second) || second != first) Fail();
}

// A save that leaves its temporary file behind fills the user's folder run after run.
void CheckNothingElse(const std::filesystem::path& folder) {
  for (const std::filesystem::path& name : Names(folder)) {
    if (name != "JWC_TEMP.TXT" && name != "q208.dat") Fail();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The folder first: statics go in the reverse order of their making, so it still exists
  // when the handler runs.
  static const bool cleanup = (Folder(), std::atexit(RemoveFolder) == 0);
  (void)cleanup;
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = rest.find(kSeparator);
  const bool hasSettings = cut != std::string_view::npos;
  const std::string_view settingsIn = hasSettings ? rest.substr(0, cut) : std::string_view();
  const std::string_view exchangeIn = hasSettings ? rest.substr(cut + kSeparator.size()) : rest;

  const std::filesystem::path& folder = Folder();
  const std::filesystem::path exchangeFile = folder / "JWC_TEMP.TXT";
  const std::filesystem::path datFile = folder / "q208.dat";
  std::error_code ec;
  for (const std::filesystem::path& name : Names(folder)) {
    std::filesystem::remove_all(folder / name, ec);
  }
  WriteFile(exchangeFile, exchangeIn);
  if (hasSettings) WriteFile(datFile, settingsIn);

  bool accepted = false;
  {
    TDashRun run;
    run.FormShow(PathText(folder / "q208"));
    TDialogValues shown = run.DialogValues();
    if ((control & 2) != 0) shown.BothEnds = !shown.BothEnds;
    if ((control & 4) != 0) shown.AttrOfFirstElement = !shown.AttrOfFirstElement;
    if (const int row = control >> 3; row != 0) shown.ChosenRow = row;
    if ((control & 1) != 0) {
      run.Button2Click();
    } else {
      accepted = run.Button1Click(shown);
      if (accepted != TDashRunTestAccess::OKflag(run)) Fail();
      if (accepted && run.Length() / TDashRunTestAccess::pt(run).ptn > kMostFuzzPeriods) {
        run.Button2Click();
        accepted = false;
      }
    }
    run.FormClose(shown, run.WindowLeft(), run.WindowTop());
    if (accepted) CheckSettings(TDashRunTestAccess::DatFile(run));
  }

  if (accepted) {
    CheckAnswer(exchangeIn, exchangeFile);
  } else {
    std::string after;
    if (!ReadFile(exchangeFile, after) || after != exchangeIn) Fail();
    if (ReadFile(datFile, after) != hasSettings || after != settingsIn) Fail();
  }
  CheckNothingElse(folder);
  return 0;
}
