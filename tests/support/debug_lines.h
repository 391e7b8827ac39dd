// The stand-in for the debugger's output that native test builds link: it keeps every line the
// plugin writes there, for the tests to read.
#pragma once

#include <string>
#include <vector>

namespace orvik::standin {

// Every line written so far, oldest first, each with its closing newline.
std::vector<std::string> DebugLines();

}  // namespace orvik::standin
