// The export list of orvik_exports.h against tools/dll-exports.txt, the names the DLL check compares
// the built library's export table with: the two must name the same functions, each once.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "plugin/orvik_exports.h"

namespace {

std::vector<std::string> ListedExports() {
#define ORVIK_EXPORT_NAME(name, member, result, parameters) #name,
  return {ORVIK_DLL_EXPORTS(ORVIK_EXPORT_NAME)};
#undef ORVIK_EXPORT_NAME
}

TEST(ExportList, DllExportsTextNamesExactlyTheListedExports) {
  std::ifstream file(ORVIK_SOURCE_DIR "/tools/dll-exports.txt");
  ASSERT_TRUE(file.is_open());
  std::multiset<std::string> text;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) text.insert(line);
  }
  const std::vector<std::string> listed = ListedExports();
  const std::multiset<std::string> list(listed.begin(), listed.end());
  EXPECT_EQ(list, text) << "tools/dll-exports.txt and src/plugin/orvik_exports.h differ";
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << "a name is listed twice";
}

}  // namespace
