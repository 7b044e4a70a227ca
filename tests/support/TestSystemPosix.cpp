// The process changes of TestSystem.h through the POSIX resource limits and environment.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "support/TestSystem.h"

bool FileSizeLimit::Available() { return true; }

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit saved{};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
  savedCurrent_ = saved.rlim_cur;
  savedMaximum_ = saved.rlim_max;
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  changed_ = true;
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(bytes);
  applied_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (!changed_) return;  // getrlimit failed: nothing was changed
  if (applied_) {
    rlimit saved{};
    saved.rlim_cur = static_cast<rlim_t>(savedCurrent_);
    saved.rlim_max = static_cast<rlim_t>(savedMaximum_);
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  std::signal(SIGXFSZ, previousHandler_);
}

bool LocaleEnvironment::Available() { return true; }

LocaleEnvironment::LocaleEnvironment(const char* locale) {
  if (const char* old = std::getenv("LC_ALL")) saved_ = old;
  setenv("LC_ALL", locale, 1);
}

LocaleEnvironment::~LocaleEnvironment() {
  if (saved_) {
    setenv("LC_ALL", saved_->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}
