// Fuzz target of the status-line conversion, alone and through ORVIK_SetStatusText on a window of the
// stand-in host: at most 255 bytes of whole UTF-8 characters, always NUL-terminated in 256.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_window.h"
#include "plugin/orvik_api.h"
#include "plugin/text_utf8.h"
#include "plugin/window_registry.h"
#include "utf_oracle.h"

using namespace orvik;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_CHECK(fuzz::Window() != 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<char16_t> units = fuzz::UnitsFromBytes(data, size);
  const char16_t* text = units.data();
  const std::size_t count = Utf16Length(text);

  StatusText direct{};
  const std::size_t written = Utf16ToUtf8(text, count, direct.data(), kStatusTextSize - 1);
  FUZZ_CHECK(written == std::strlen(direct.data()));
  fuzz::CheckBoundedConversion(text, count, direct.data(), kStatusTextSize, kStatusTextSize - 1);

  // Small rooms put the cut among the first few characters, where an off-by-one shows at once.
  const std::size_t smallRoom = size == 0 ? 0 : data[0] % 8;
  std::array<char, 9> small{};
  Utf16ToUtf8(text, count, small.data(), smallRoom);
  fuzz::CheckBoundedConversion(text, count, small.data(), small.size(), smallRoom);

  ORVIK_SetStatusText(fuzz::Window(), text);
  WindowStatePtr state = Registry().Find(fuzz::Window());
  FUZZ_CHECK(state != nullptr);
  const StatusText stored = *state->statusText.Lock();
  FUZZ_CHECK(stored == direct);
  return 0;
}
