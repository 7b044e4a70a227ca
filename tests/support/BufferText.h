// The output buffer as text, for expectations that read like the exchange file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

// The buffered lines with a line feed between them.
inline std::u16string BufferText(const TJGdata& jg) {
  std::u16string out;
  for (int k = 0; k < jg.t_MemN; ++k) {
    if (k > 0) out += u'\n';
    out += jg.t_Mem[k];
  }
  return out;
}

// The same in UTF-8, so that a failure prints readable text.
inline std::string Output(const TJGdata& jg) { return Utf16ToUtf8(BufferText(jg)); }

// One sequence of commands on a fresh store and the lines it must write.
struct CommandCase {
  const char* name;
  void (*run)(TJGdata&);
  const char* want;  // the lines written, joined by "\n"
};

inline void ExpectOutputs(const CommandCase* begin, const CommandCase* end) {
  for (const CommandCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    TJGdata jg;
    jg.S_Init();
    c->run(jg);
    EXPECT_EQ(Output(jg), c->want);
  }
}
