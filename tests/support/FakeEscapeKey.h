// The Escape key as a test plays it, in place of the real key that the run polls while it writes.
// The probe goes when the object does, so that no later test finds the key still down.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/MyFunc.h"

class FakeEscapeKey {
 public:
  // One key state per poll: 'x' down, anything else up. Past the script's end the key stays
  // as `afterScript` says.
  explicit FakeEscapeKey(std::u16string_view script, bool afterScript = false)
      : state_(std::make_shared<State>(State{std::u16string(script), afterScript, 0})) {
    SetEscapeProbe([state = state_] {
      const std::size_t poll = state->polls++;
      return poll < state->script.size() ? state->script[poll] == u'x' : state->afterScript;
    });
  }
  // Down at every poll.
  static FakeEscapeKey HeldDown() { return FakeEscapeKey(u"", true); }
  ~FakeEscapeKey() { SetEscapeProbe({}); }
  FakeEscapeKey(const FakeEscapeKey&) = delete;
  FakeEscapeKey& operator=(const FakeEscapeKey&) = delete;

  // How often the run asked.
  std::size_t Polls() const { return state_->polls; }

 private:
  struct State {
    std::u16string script;
    bool afterScript = false;
    std::size_t polls = 0;
  };
  std::shared_ptr<State> state_;
};
