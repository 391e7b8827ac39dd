// The stand-in side of WriteDebugLine: the lines go to a list under a mutex instead of a debugger.
#include "debug_lines.h"

#include "plugin/diagnostics.h"
#include "plugin/guarded.h"

namespace orvik {
namespace {

// Never destroyed: a report from a static destructor at exit still finds it.
Guarded<std::vector<std::string>>& Lines() {
  static auto* lines = new Guarded<std::vector<std::string>>();
  return *lines;
}

}  // namespace

void WriteDebugLine(const char* line) { Lines().Lock()->emplace_back(line); }

std::vector<std::string> standin::DebugLines() { return *Lines().Lock(); }

}  // namespace orvik
