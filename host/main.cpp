// q208-host: the host CAD program's part in one use of the tool, for a machine without one.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/Host.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  THostOptions options;
  std::string error;
  if (!ParseHostArgs(args, options, error)) {
    if (error.empty()) {
      std::cout << HostUsage();
      return 0;
    }
    // The one line that says what is wrong stays in sight; the options are a call away.
    std::cerr << "q208-host: " << error << " (q208-host --help lists the options).\n";
    return 2;
  }
  // Each line is true when it is printed, and must be seen then, through a pipe too.
  std::cout << std::unitbuf;
  if (const char* display = std::getenv("DISPLAY")) options.display = display;
  return RunHost(options, std::cout);
}
