// Printing the benchmark figures as a table, and writing them tab-separated to the figures file.
// Ratios are value over baseline.
#include "bench_report.h"

#include <cstdio>

namespace bench {
namespace {

// Formats the collected figures twice, in aligned columns for the console and tab-separated for a
// file, with the notes after them. Both outputs take their ratio from here, where a baseline of
// zero or less counts as none and gives empty text instead of a division.
std::string Ratio(const Figure& figure) {
  if (figure.baseline <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", figure.value / figure.baseline);
  return text;
}

// One decimal from 100 up, three below: 123.456 becomes 123.5 and 12.3456 becomes 12.346.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 100 ? "%.1f" : "%.3f", value);
  return text;
}

}  // namespace

void Report::Print() const {
  std::printf("%-54s %-6s %10s %10s %7s  %s\n", "figure", "unit", "value", "baseline", "ratio", "baseline is");
  for (const Figure& f : figures_) {
    std::printf("%-54s %-6s %10s %10s %7s  %s\n", f.name.c_str(), f.unit.c_str(), Number(f.value).c_str(),
                f.baseline > 0 ? Number(f.baseline).c_str() : "", Ratio(f).c_str(), f.baselineName.c_str());
  }
  for (const std::string& note : notes_) std::printf("%s\n", note.c_str());
  std::fflush(stdout);
}

bool Report::Write(const std::wstring& path) const {
  std::FILE* file = _wfopen(path.c_str(), L"w");
  if (file == nullptr) return false;
  std::fprintf(file, "figure\tunit\tvalue\tbaseline\tratio\tbaseline is\n");
  for (const Figure& f : figures_) {
    // An absent baseline still gets its tab, so the later columns stay in place.
    const std::string baseline = f.baseline > 0 ? std::to_string(f.baseline) : "";
    std::fprintf(file, "%s\t%s\t%.6g\t%s\t%s\t%s\n", f.name.c_str(), f.unit.c_str(), f.value, baseline.c_str(),
                 Ratio(f).c_str(), f.baselineName.c_str());
  }
  std::fprintf(file, "\n");
  for (const std::string& note : notes_) std::fprintf(file, "%s\n", note.c_str());
  // fclose writes out what is still buffered, so a failed write can first show here.
  return std::fclose(file) == 0;
}

}  // namespace bench
