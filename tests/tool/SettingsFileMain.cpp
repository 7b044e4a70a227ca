// q208-settings: prints a settings file q208.dat for the shell end-to-end tests, so that they take
// the file's layout from SettingsText as the suites do instead of spelling out its 205 lines.
// Every line is what the run saves when nothing was ever changed, unless an argument sets it.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/SettingsText.h"
#include "tool/Unit1.h"

namespace {

constexpr char kUsage[] =
    "usage: q208-settings [--no-mark] [--lf] [NAME=VALUE...] > q208.dat\n"
    "Prints a settings file with the lines NAME=VALUE set and every other line as the run saves\n"
    "it when nothing was ever changed. NAME is one of\n"
    "  left, top          where the dialog opens\n"
    "  row                the pattern row chosen, 1..20\n"
    "  attributes         the option to draw with the selection's attributes, 0 or 1\n"
    "  bothends           the both-ends option, 0 or 1\n"
    "  count.R            row R's count, R in 1..20\n"
    "  pitch.R.K          row R's pitch K, K in 1..8\n"
    "  comment.R          row R's comment\n"
    "VALUE is the line's text, in UTF-8, taken as it is. The file is UTF-8 with its mark and\n"
    "CR LF, as the run saves it; --no-mark leaves the mark out and --lf ends lines with LF\n"
    "alone, for a file the run never writes, whose rewrite is then plain to see.\n";

// A whole number in 1..most, or nothing.
std::optional<int> NumberIn(std::string_view text, int most) {
  int n = 0;
  const char* const end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, n);
  if (r.ec != std::errc() || r.ptr != end || n < 1 || n > most) return std::nullopt;
  return n;
}

// The number of the line `name` names, or nothing when it names none.
std::optional<int> LineNamed(std::string_view name) {
  if (name == "left") return SettingsText::kLeft;
  if (name == "top") return SettingsText::kTop;
  if (name == "row") return SettingsText::kRow;
  if (name == "attributes") return SettingsText::kAttributes;
  if (name == "bothends") return SettingsText::kBothEnds;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view kind = name.substr(0, dot), rest = name.substr(dot + 1);
  if (kind == "count" || kind == "comment") {
    const std::optional<int> row = NumberIn(rest, kPatternRows);
    if (!row) return std::nullopt;
    return kind == "count" ? SettingsText::CountLine(*row) : SettingsText::CommentLine(*row);
  }
  if (kind == "pitch") {
    const std::size_t second = rest.find('.');
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<int> row = NumberIn(rest.substr(0, second), kPatternRows);
    const std::optional<int> k = NumberIn(rest.substr(second + 1), kPitchesPerRow);
    if (!row || !k) return std::nullopt;
    return SettingsText::PitchLine(*row, *k);
  }
  return std::nullopt;
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "q208-settings: %s (see --help)\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  SettingsText settings = SettingsText::Defaults();
  bool mark = true, crlf = true;
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--no-mark") {
      mark = false;
      continue;
    }
    if (arg == "--lf") {
      crlf = false;
      continue;
    }
    const std::size_t equals = arg.find('=');
    if (equals == std::string_view::npos) {
      return Refuse("\"" + std::string(arg) + "\" is not NAME=VALUE");
    }
    const std::optional<int> line = LineNamed(arg.substr(0, equals));
    if (!line) return Refuse("no line is named " + std::string(arg.substr(0, equals)));
    const std::string_view value = arg.substr(equals + 1);
    // A line end inside a value would move every later line off its place in the layout.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
      return Refuse("the value of " + std::string(arg.substr(0, equals)) + " holds a line end");
    }
    // Text that does not come back the same would not be the bytes the caller gave.
    std::u16string text = Utf8ToUtf16(value);
    if (Utf16ToUtf8(text) != value) {
      return Refuse("the value of " + std::string(arg.substr(0, equals)) + " is not UTF-8");
    }
    settings[*line] = std::move(text);
  }

  std::string bytes = settings.Utf8Bytes();
  if (!mark) bytes.erase(0, 3);
  if (!crlf) {
    // No value holds a CR, so every CR is one of a line end.
    std::erase(bytes, '\r');
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                       std::fflush(stdout) == 0;
  if (!written) {
    std::fputs("q208-settings: could not write the file\n", stderr);
    return 1;
  }
  return 0;
}
