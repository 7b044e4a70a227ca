#include "exchange/JwwGaibu.h"

std::u16string_view TMemLines::operator[](int k) const {
  if (k < 0 || static_cast<std::size_t>(k) >= ends_.size()) return {};
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::u16string_view(text_).substr(begin, ends_[k] - begin);
}

void TMemLines::Append(std::u16string_view line, int newCount) {
  // Lines past the count were dropped by a Clear; the buffer never holds more than it shows.
  text_.append(line);
  ends_.push_back(text_.size());
  if (newCount % 1000 == 1) visible_ = newCount + 999;
}

void TMemLines::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  ends_.clear();
  ends_.shrink_to_fit();
  visible_ = 0;
}

std::u16string TMemLines::JoinWithCrLf(int count) const {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), ends_.size());
  std::u16string out;
  out.reserve((n ? ends_[n - 1] : 0) + 2 * n);
  std::size_t begin = 0;
  for (std::size_t k = 0; k < n; ++k) {
    out.append(text_, begin, ends_[k] - begin);
    out.append(u"\r\n");
    begin = ends_[k];
  }
  return out;
}
