// The page's pointer actions, read out of an /input request.
#include "input_batch.h"

#include <array>
#include <cstdlib>
#include <string>

namespace orvik {
namespace {

// Turns a batch of pointer actions from text into RemotePointer records, strictly: one bad field
// refuses the whole batch. ParseInputBatch cuts the batch at each '~', ReadEvent cuts a piece at
// each '_' and checks the ranges, and ReadNumber and ReadKind convert single fields. No state is
// kept between calls, and the viewer's number comes from the caller, not from the text.
bool ReadNumber(std::string_view text, double& value) {
  if (text.empty() || text.size() > 24) return false;
  // What the page writes: digits, a point and a sign; no exponent, hexadecimal, NaN or infinity.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  }
  const std::string copy(text);  // strtod wants a terminated text; the locale's point is '.' here
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  // Refuses text that strtod read only in part: "1-2" passes the character check but stops after
  // the 1, and a lone "-" converts nothing.
  return end == copy.c_str() + copy.size();
}

bool ReadKind(std::string_view text, RemotePointer::Kind& kind) {
  if (text.size() != 1) return false;
  switch (text[0]) {
    case 'd':
      kind = RemotePointer::Kind::Down;
      return true;
    case 'm':
      kind = RemotePointer::Kind::Move;
      return true;
    case 'u':
      kind = RemotePointer::Kind::Up;
      return true;
    case 'c':
      kind = RemotePointer::Kind::Cancel;
      return true;
    case 'w':
      kind = RemotePointer::Kind::Wheel;
      return true;
    default:
      return false;
  }
}

bool ReadEvent(std::string_view text, uint32_t source, RemotePointer& pointer) {
  std::array<std::string_view, 7> fields;
  std::size_t count = 0;
  bool more = true;
  while (more && count < fields.size()) {
    const std::size_t bar = text.find('_');
    fields[count++] = text.substr(0, bar);
    more = bar != std::string_view::npos;
    if (more) text.remove_prefix(bar + 1);
  }
  // An eighth field leaves `more` set and a missing one leaves `count` below seven;
  // "m_1_0_0_0.5_0.5_0" fits exactly.
  if (more || count != fields.size()) return false;
  std::array<double, 6> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!ReadNumber(fields[i + 1], numbers[i])) return false;
  }
  if (!ReadKind(fields[0], pointer.kind)) return false;
  const double id = numbers[0];
  const double touch = numbers[1];
  const double button = numbers[2];
  // The id must fit uint32_t before the cast below, since converting a double outside that range
  // is undefined.
  if (!(id >= 0 && id <= 4294967295.0) || (touch != 0 && touch != 1) || (button != 0 && button != 2)) return false;
  pointer.source = source;
  pointer.pointerId = static_cast<uint32_t>(id);
  pointer.touch = touch == 1;
  pointer.button = static_cast<uint8_t>(button);
  pointer.x = static_cast<float>(numbers[3]);
  pointer.y = static_cast<float>(numbers[4]);
  pointer.wheelNotches = static_cast<float>(numbers[5]);
  return true;
}

}  // namespace

bool ParseInputBatch(std::string_view batch, uint32_t source, std::vector<RemotePointer>& out) {
  // Collected apart so that a bad action late in the batch leaves `out` untouched; an empty batch
  // succeeds and adds nothing.
  std::vector<RemotePointer> read;
  while (!batch.empty()) {
    if (read.size() == kMaxBatchEvents) return false;
    const std::size_t tilde = batch.find('~');
    RemotePointer pointer;
    if (!ReadEvent(batch.substr(0, tilde), source, pointer)) return false;
    read.push_back(pointer);
    if (tilde == std::string_view::npos) break;
    batch.remove_prefix(tilde + 1);
    if (batch.empty()) return false;  // an empty last action
  }
  out.insert(out.end(), read.begin(), read.end());
  return true;
}

}  // namespace orvik
