// GoogleTest as the Windows test programs use it: checks from a case's helper threads count, and a
// table's rows, parameters of one TEST_P, are named after their sentences.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Cases hand checks to helper threads (a window thread, a racing caller); their failures must count.
#if !GTEST_IS_THREADSAFE
#error "GoogleTest is built without thread safety: checks from helper threads would be lost"
#endif

namespace wintest {

// "a window, closed twice" -> "AWindowClosedTwice": a row's name that --gtest_filter can choose.
inline std::string CaseName(const std::string& sentence) {
  std::string name;
  bool wordStart = true;
  for (const char c : sentence) {
    if (c == '\'') continue;  // "window's" is one word
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0) name.insert(0, "Case");
  return name;
}

}  // namespace wintest
