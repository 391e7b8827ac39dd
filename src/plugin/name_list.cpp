// Building a NameList from a list text.
#include "plugin/name_list.h"

#include "plugin/text_utf8.h"

namespace orvik {

NameList BuildNameList(const char16_t* text) {
  NameList list;
  if (text == nullptr || text[0] == u'\0') return list;
  const char16_t* segment = text;
  for (;;) {
    const char16_t* end = segment;
    while (*end != u'\0' && *end != u'\n') ++end;
    NameEntry entry{};
    Utf16ToUtf8(segment, static_cast<std::size_t>(end - segment), entry.data(), kNameEntrySize - 1);
    list.push_back(entry);
    if (*end == u'\0' || end[1] == u'\0') break;
    segment = end + 1;
  }
  return list;
}

}  // namespace orvik
