// GoogleTest as the Windows test programs use it: checks from a case's helper threads count, and a
// program's table of cases registers each row as one case named after its sentence.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

// Cases hand checks to helper threads (a window thread, a racing caller); their failures must count.
#if !GTEST_IS_THREADSAFE
#error "GoogleTest is built without thread safety: checks from helper threads would be lost"
#endif

namespace wintest {

// "a window, closed twice" -> "AWindowClosedTwice": a case name that --gtest_filter can choose.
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

// Registers one case of SUITE whose body is BODY; the sentence stays in the case's log as its title.
inline void RegisterCase(const char* suite, const std::string& sentence, std::function<void()> body, const char* file,
                         int line) {
  class TableCase : public ::testing::Test {
   public:
    TableCase(std::string sentence, std::function<void()> body)
        : sentence_(std::move(sentence)), body_(std::move(body)) {}
    void TestBody() override {
      std::printf("  %s\n", sentence_.c_str());
      body_();
    }

   private:
    std::string sentence_;
    std::function<void()> body_;
  };
  ::testing::RegisterTest(suite, CaseName(sentence).c_str(), nullptr, nullptr, file, line,
                          [sentence, body]() -> ::testing::Test* { return new TableCase(sentence, body); });
}

}  // namespace wintest
