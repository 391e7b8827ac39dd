// The overlay's font files on Windows: the system's fonts folder, and the files of the fonts the
// overlay draws with.
#include <windows.h>

#include <string>

#include "overlay/overlay_backend.h"
#include "plugin/diagnostics.h"
#include "plugin/text_utf8.h"

namespace orvik::overlay_backend {

namespace {

// The system's fonts folder, as the UTF-8 path the atlas opens files by. Windows need not live on
// drive C; the system folder (not a terminal-server user's own Windows folder) holds the fonts.
std::string FontsFolder() {
  wchar_t windows[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    // A path too long for the buffer is a failure that sets no error: its code reads 0.
    ReportFailure(FailureKind::FontsFolder, "GetSystemWindowsDirectoryW",
                  length == 0 ? static_cast<long>(GetLastError()) : 0);
    return "C:\\Windows\\Fonts\\";
  }
  char utf8[3 * MAX_PATH + 1] = {};
  Utf16ToUtf8(reinterpret_cast<const char16_t*>(windows), length, utf8, sizeof utf8 - 1);
  return std::string(utf8) + "\\Fonts\\";
}

}  // namespace

// Segoe UI has the alphabets of Europe; for what it lacks: the historic scripts (Glagolitic, Runic,
// Ogham, Coptic, Gothic), Sylfaen's Armenian and Georgian, then the symbol font.
FontFiles SystemFontFiles() {
  const std::string folder = FontsFolder();
  return FontFiles{folder + "segoeui.ttf",
                   folder + "seguisym.ttf",
                   {folder + "seguihis.ttf", folder + "sylfaen.ttf", folder + "seguisym.ttf"}};
}

}  // namespace orvik::overlay_backend
