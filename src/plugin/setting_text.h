// The text value of a settings line: bounded, one line, no control characters. A value carries its
// line's maximum, so every copy of it keeps the rule it was read under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace orvik {

// No line's text may be longer: with its key, '=' and CR LF it still fits the reader's 127-byte piece.
inline constexpr std::size_t kLongestSettingText = 96;

class SettingText {
 public:
  // `initial` must keep the rule; a constant that does not fails to compile where it is constant.
  constexpr SettingText(std::size_t limit, std::string_view initial) : limit_(limit) {
    if (limit > kLongestSettingText || !Fits(initial)) throw "a setting's initial text breaks its rule";
    for (std::size_t i = 0; i < initial.size(); ++i) chars_[i] = initial[i];
    size_ = initial.size();
  }

  // Whether `text` could be this line's value: at most the line's maximum of bytes, none of them below
  // a space or DEL (no line break, no NUL, no tab). Bytes from 0x80 up are kept as they are.
  constexpr bool Fits(std::string_view text) const {
    if (text.size() > limit_) return false;
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
  }
  // Takes `text` when it fits; otherwise says so and keeps the value it had.
  constexpr bool Assign(std::string_view text) {
    if (!Fits(text)) return false;
    for (std::size_t i = 0; i < text.size(); ++i) chars_[i] = text[i];
    size_ = text.size();
    return true;
  }

  constexpr std::string_view View() const { return std::string_view(chars_, size_); }
  constexpr std::size_t Limit() const { return limit_; }

  friend constexpr bool operator==(const SettingText& a, const SettingText& b) { return a.View() == b.View(); }
  friend constexpr bool operator!=(const SettingText& a, const SettingText& b) { return !(a == b); }

 private:
  char chars_[kLongestSettingText] = {};
  std::size_t size_ = 0;
  std::size_t limit_;
};

// A text line kept on a window's record, which another thread reads: its own lock around a copy. The
// same store and load as the atomics of the other lines, so the settings code treats them alike.
class SharedSettingText {
 public:
  explicit SharedSettingText(const SettingText& initial) : value_(initial) {}
  SharedSettingText(const SharedSettingText&) = delete;
  SharedSettingText& operator=(const SharedSettingText&) = delete;

  void store(const SettingText& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = value;
  }
  SettingText load() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  SettingText value_;
};

}  // namespace orvik
