// The Escape key as a test plays it, in place of the real key that the run polls while it writes.
// The probe goes when the object does, so that no later test finds the key still down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/MyFunc.h"

class FakeEscapeKey {
 public:
  // One key state per poll: 'x' down, anything else up. Past the script's end the key stays
  // as `afterScript` says.
  explicit FakeEscapeKey(std::u16string_view script, bool afterScript = false)
      : script_(script), afterScript_(afterScript) {
    // The object never moves (it can be neither copied nor moved), so the probe may hold it.
    SetEscapeProbe([this] {
      const std::size_t poll = polls_++;
      return poll < script_.size() ? script_[poll] == u'x' : afterScript_;
    });
  }
  // Down at every poll.
  static FakeEscapeKey HeldDown() { return FakeEscapeKey(u"", true); }
  ~FakeEscapeKey() { SetEscapeProbe({}); }
  FakeEscapeKey(const FakeEscapeKey&) = delete;
  FakeEscapeKey& operator=(const FakeEscapeKey&) = delete;

  // How often the run asked.
  std::size_t Polls() const { return polls_; }

 private:
  std::u16string script_;
  bool afterScript_;
  std::size_t polls_ = 0;
};
