// The benchmark figures: each one beside its baseline from the same run, printed as a short table
// and written to a file for later comparison.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string name;
  std::string unit;
  double value = 0;
  double baseline = 0;  // 0: the figure has none
  std::string baselineName;
};

class Report {
 public:
  void Add(Figure figure) { figures_.push_back(std::move(figure)); }
  // A line of its own below the table (what was measured how, where allocations came from).
  void Note(std::string line) { notes_.push_back(std::move(line)); }
  void Print() const;
  // Tab-separated: name, unit, value, baseline, ratio, baseline's name; the notes after a blank line.
  bool Write(const std::wstring& path) const;

 private:
  std::vector<Figure> figures_;
  std::vector<std::string> notes_;
};

}  // namespace bench
