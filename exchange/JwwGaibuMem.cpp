#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Makes room for at least `need` entries, at least doubling, so a million appends copy or
// remap each unit only a few times. False, with the old block untouched, when memory runs out.
template <class T>
bool Reserve(T*& data, std::size_t& capacity, std::size_t need) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (need <= capacity) return true;
  constexpr std::size_t kMaxEntries = SIZE_MAX / sizeof(T) / 2;
  if (need > kMaxEntries) return false;
  const std::size_t grown = std::max(need, std::min(2 * capacity, kMaxEntries));
  void* moved = std::realloc(data, grown * sizeof(T));
  if (moved == nullptr) return false;
  data = static_cast<T*>(moved);
  capacity = grown;
  return true;
}

}  // namespace

TMemLines::~TMemLines() {
  std::free(text_);
  std::free(ends_);
}

std::u16string TMemLines::operator[](int k) const {
  std::u16string line;
  if (k < 0 || static_cast<std::size_t>(k) < handed_) return line;
  const std::size_t held = static_cast<std::size_t>(k) - handed_;
  if (held >= lineCount_) return line;
  const std::size_t begin = held == 0 ? 0 : ends_[held - 1] + kCrLf.size();
  AppendUnitsFromUtf8(std::string_view(text_ + begin, ends_[held] - begin), line);
  return line;
}

void TMemLines::Append(std::u16string_view line, int newCount) {
  // The new line goes to index newCount - 1 whatever happened to the count in between: lines
  // past it are forgotten, and a gap reads as empty lines.
  const std::size_t index = newCount > 0 ? static_cast<std::size_t>(newCount) - 1 : 0;
  // What went to the file cannot be forgotten.
  if (index < handed_) {
    failed_ = true;
    return;
  }
  const std::size_t at = index - handed_;
  if (lineCount_ > at) {
    lineCount_ = at;
    textSize_ = at == 0 ? 0 : ends_[at - 1] + kCrLf.size();
  }
  const std::size_t lines = at + 1;
  // Room for the line at its longest, encoded straight into the buffer.
  const std::size_t bytes =
      textSize_ + (lines - lineCount_) * kCrLf.size() + kMostUtf8PerUnit * line.size();
  if (!Reserve(ends_, endsCapacity_, lines) || !Reserve(text_, textCapacity_, bytes)) {
    failed_ = true;
    return;
  }
  while (lineCount_ < lines) {
    if (lineCount_ == at) {
      textSize_ = static_cast<std::size_t>(WriteUnitsAsUtf8(line, text_ + textSize_) - text_);
    }
    ends_[lineCount_++] = textSize_;
    std::memcpy(text_ + textSize_, kCrLf.data(), kCrLf.size());
    textSize_ += kCrLf.size();
  }
  if (newCount % 1000 == 1) visible_ = newCount + 999;
  if (save_ != nullptr && (textSize_ >= save_->PieceUnits() || save_->Failed())) HandOnHeld();
}

void TMemLines::Clear() {
  std::free(text_);
  std::free(ends_);
  text_ = nullptr;
  ends_ = nullptr;
  textSize_ = textCapacity_ = lineCount_ = endsCapacity_ = handed_ = 0;
  visible_ = 0;
  failed_ = false;
  if (save_ != nullptr) save_->Restart();
}

std::string_view TMemLines::BytesWithCrLf(int count) const {
  const std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
  const std::size_t n = wanted > handed_ ? std::min(wanted - handed_, lineCount_) : 0;
  if (n == 0) return {};
  return std::string_view(text_, ends_[n - 1] + kCrLf.size());
}

std::u16string TMemLines::JoinWithCrLf(int count) const {
  std::u16string text;
  AppendUnitsFromUtf8(BytesWithCrLf(count), text);
  return text;
}

void TMemLines::HandOnTo(TStreamedSave* save) {
  // Kept again, the lines would begin with what the save took.
  if (save == nullptr && handed_ > 0) failed_ = true;
  save_ = save;
  if (save_ != nullptr && (textSize_ >= save_->PieceUnits() || save_->Failed())) HandOnHeld();
}

bool TMemLines::HandOnRest(int count) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
  if (save_ == nullptr || wanted < handed_) return false;
  if (wanted - handed_ < lineCount_) {
    lineCount_ = wanted - handed_;
    textSize_ = lineCount_ == 0 ? 0 : ends_[lineCount_ - 1] + kCrLf.size();
  }
  HandOnHeld();
  return true;
}

// The piece's storage stays for the next one: it only ever grows to a piece and a line.
void TMemLines::HandOnHeld() {
  if (!save_->Failed()) save_->Write(std::string_view(text_, textSize_));
  handed_ += lineCount_;
  lineCount_ = textSize_ = 0;
}
