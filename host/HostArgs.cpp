// The stand-in's command line: what it takes, and the refusals of what makes no run.
#include <charconv>
#include <system_error>

#include "host/Host.h"

// Turns the words of the command line into the THostOptions that RunHost works from, and holds the
// usage text. One pass pairs each option with the word after it; the checks on required options
// and on the key's name wait until that pass is over. A false return with an empty error means
// help was asked for, one with a text is a refusal.
std::string HostUsage() {
  return "usage: q208-host --tool PATH --drawing FILE --out DIR [--dat FILE]\n"
         "                 [--keys Return|Escape] [--timeout SECONDS]\n"
         "Plays the host CAD program for one use of the tool: copies the tool into DIR with the\n"
         "settings file beside it, writes the drawing there as JWC_TEMP.TXT, runs the tool and\n"
         "applies its answer. Writes DIR/result.txt and the pictures DIR/before.svg and\n"
         "DIR/after.svg; a drawing the answer does not change is copied there byte for byte.\n"
         "  --keys KEY     Return (OK) or Escape (Cancel), pressed in the tool's window. Without "
         "a\n"
         "                 DISPLAY that window opens on a virtual display (Xvfb) of the\n"
         "                 stand-in's own, and --keys is needed. A message box the tool shows\n"
         "                 then is closed with Escape, the dialog too, and its text reported.\n"
         "  --timeout S    ends the tool if it has not exited after S seconds: by default 60\n"
         "                 with --keys, 600 when a user works the dialog.\n"
         "Exits 0 when the tool ran and ended as asked (its answer applied, or nothing after\n"
         "Cancel), 1 when it refused OK, failed, could not run or was ended, 2 on a usage error.\n";
}

bool ParseHostArgs(const std::vector<std::string>& args, THostOptions& options,
                   std::string& error) {
  // Whatever the caller had set is lost, display included; no option here sets that one, so it has
  // to be filled in after this call.
  options = THostOptions{};
  error.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return false;
    std::string* target = nullptr;
    if (a == "--tool") target = &options.tool;
    if (a == "--drawing") target = &options.drawing;
    if (a == "--out") target = &options.out;
    if (a == "--dat") target = &options.dat;
    if (a == "--keys") target = &options.keys;
    std::string timeout;
    if (a == "--timeout") target = &timeout;
    if (!target) {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
    // The next word is the value whatever it looks like: in "--tool --out x" the tool becomes
    // "--out" and x is refused as unknown. An option given twice keeps its last value.
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    *target = args[++i];
    if (target == &timeout) {
      int seconds = 0;
      const auto r = std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
      // "60s" stops at the s, short of the end; an empty word or a number too large for int sets
      // ec; "-5" parses and fails the last test.
      if (r.ec != std::errc() || r.ptr != timeout.data() + timeout.size() || seconds <= 0) {
        error = "--timeout needs a whole number of seconds above 0";
        return false;
      }
      options.timeoutSeconds = seconds;
    }
  }
  // An empty value counts as not given.
  if (options.tool.empty() || options.drawing.empty() || options.out.empty()) {
    error = "--tool, --drawing and --out are needed";
    return false;
  }
  if (!options.keys.empty() && options.keys != "Return" && options.keys != "Escape") {
    error = "--keys takes Return or Escape";
    return false;
  }
  return true;
}
