// The process changes of TestSystem.h on Windows, which offers neither: the tests that need
// them skip.
#include "support/TestSystem.h"

bool FileSizeLimit::Available() { return false; }
FileSizeLimit::FileSizeLimit(std::uint64_t) {}
FileSizeLimit::~FileSizeLimit() = default;

bool LocaleEnvironment::Available() { return false; }
LocaleEnvironment::LocaleEnvironment(const char*) {}
LocaleEnvironment::~LocaleEnvironment() = default;
