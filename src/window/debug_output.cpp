// The Windows side of the diagnostics path: a finished line goes to the debugger's output, where a
// debugger or a monitor of debug output shows it and nothing else sees it.
#include <windows.h>

#include "plugin/diagnostics.h"

namespace orvik {

// The lines are ASCII (call names and hexadecimal digits); each byte widens to one UTF-16 unit. A
// longer line than the buffer is cut, never overrun. The caller's last error stays as it was.
void WriteDebugLine(const char* line) {
  const DWORD lastError = GetLastError();
  wchar_t wide[256];
  size_t length = 0;
  for (; line[length] != '\0' && length + 1 < sizeof wide / sizeof wide[0]; ++length) {
    wide[length] = static_cast<wchar_t>(static_cast<unsigned char>(line[length]));
  }
  wide[length] = L'\0';
  OutputDebugStringW(wide);
  SetLastError(lastError);
}

}  // namespace orvik
