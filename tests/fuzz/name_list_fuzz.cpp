// Fuzz target of the list conversion: any UTF-16 text becomes LF-separated entries, each a
// NUL-terminated run of whole UTF-8 characters of at most 127 bytes, and the exports store just that.
#include <cstddef>
#include <cstdint>

#include "fuzz_window.h"
#include "plugin/name_list.h"
#include "plugin/orvik_api.h"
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
  const NameList list = BuildNameList(text);

  // The segments the entries must come from, cut at LF up to the first NUL.
  std::size_t entry = 0;
  if (text[0] != u'\0') {
    const char16_t* segment = text;
    for (;;) {
      const char16_t* end = segment;
      while (*end != u'\0' && *end != u'\n') ++end;
      FUZZ_CHECK(entry < list.size());
      fuzz::CheckBoundedConversion(segment, static_cast<std::size_t>(end - segment), list[entry].data(), kNameEntrySize,
                                   kNameEntrySize - 1);
      ++entry;
      if (*end == u'\0' || end[1] == u'\0') break;
      segment = end + 1;
    }
  }
  FUZZ_CHECK(entry == list.size());

  ORVIK_SetLocationList(fuzz::Window(), text);
  WindowStatePtr state = Registry().Find(fuzz::Window());
  FUZZ_CHECK(state != nullptr);
  FUZZ_CHECK(state->locationNames.Lock()->names == list);
  return 0;
}
