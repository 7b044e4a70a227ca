// The text encodings of the exchange file decoded a piece at a time, and the cutting of decoded
// text into lines as it arrives. Only common/ uses this (the file reader and the platform files);
// the rest of the program goes through MyFunc.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE, Ansi };

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length of the valid UTF-8 sequence at `i`, 0 when there is none: overlong forms, encoded
// surrogates and values past U+10FFFF are not valid.
std::size_t ValidUtf8Length(std::string_view s, std::size_t i);
bool IsValidUtf8(std::string_view s);

// Appends the text of `bytes` to `out` and returns how many bytes it used. Unless `atEnd`, it
// stops before a character whose bytes may go on in the next piece, so decoding a file piece by
// piece gives exactly the text of decoding it whole. It may use no bytes at all when the piece
// offers no place to stop; then the caller decodes the rest at once.
std::size_t DecodeText(TTextEncoding encoding, std::string_view bytes, bool atEnd,
                       std::u16string& out);

// Cuts decoded text into lines as they arrive, piece by piece. A CR at the end of a piece may
// be the first half of a CR LF, so the LF that may open the next piece is remembered.
class TLineCutter {
 public:
  explicit TLineCutter(std::function<void(std::u16string_view)> onLine)
      : onLine_(std::move(onLine)) {}

  // Hands over every line that `text` completes and drops it from `text`.
  void Feed(std::u16string& text);
  // The rest of the text is the last line, when there is any.
  void Finish(std::u16string& text);

 private:
  std::function<void(std::u16string_view)> onLine_;
  std::size_t scanned_ = 0;
  bool skipLf_ = false;
};
