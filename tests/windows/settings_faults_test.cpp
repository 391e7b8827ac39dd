// The settings file when something is wrong with it or around it: the window still opens and closes,
// and what was there (the file's bytes, a neighbour file, a folder's contents) is left unharmed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>

#include "gtest_windows.h"
#include "plugin/settings_keys.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

constexpr char kGoodFile[] =
    "windowX=100\r\nwindowY=80\r\nwindowWidth=400\r\nwindowHeight=300\r\nalwaysOnTop=0\r\nfollowPlayer=1\r\n"
    "syncRotation=1\r\nmapRotation=45.50\r\nmapZoom=750.0\r\n";
constexpr char kNeighbourBytes[] = "not the plugin's";

std::wstring NeighbourPath() { return SettingsFolder() + L"\\neighbour.txt"; }
// Where a save of this process (the plugin is loaded here) writes before it replaces config.ini.
std::wstring TemporaryPath() { return SettingsPath() + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp"; }
// A save of another process in progress: its own temporary file beside config.ini.
std::wstring OthersTemporaryPath() { return SettingsPath() + L".4294967295.tmp"; }

// The files beside config.ini under a temporary name, whoever's they are.
int TemporaryFiles() {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((SettingsPath() + L"*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}
bool AnyTemporaryFileLeft() { return TemporaryFiles() != 0; }

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return written == bytes.size();
}

// The bytes of a file, or "<none>" when it cannot be opened for reading.
std::string ReadBytes(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

// The Orvik folder gone, neighbour and all.
void RemoveFolderEntirely() {
  DeleteFileW(NeighbourPath().c_str());
  RemoveSettingsFolder();
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Back to the plain state: the folder with no config.ini, whatever the last case left behind.
void Tidy() {
  SetFileAttributesW(SettingsPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW((SettingsPath() + L"\\inside.txt").c_str());
  RemoveDirectoryW(SettingsPath().c_str());
  DeleteFileW(SettingsPath().c_str());
  DeleteFileW(NeighbourPath().c_str());
  DeleteFileW(TemporaryPath().c_str());
  DeleteFileW(OthersTemporaryPath().c_str());
  DeleteFileW((SettingsPath() + L".tmp").c_str());
  if (!IsFolder(SettingsFolder())) DeleteFileW(SettingsFolder().c_str());  // a file named Orvik
  ClearSettings();
}

struct MapSettings {
  int32_t followPlayer = -1;
  int32_t syncRotation = -1;
  float mapRotation = -1;
  float mapZoom = -1;
};

struct Outcome {
  bool opened = false;
  bool hadContent = false;
  bool closed = false;
  MapSettings loaded;
};

// Opens a window, reads what it loaded, changes the map settings so that a save would show, lets its
// user close it and the game destroy it.
Outcome OpenAndClose(const wchar_t* title) {
  Outcome outcome;
  OpenedWindow opened = OpenWindow(Orvik(), title, 400, 300, OpenUntil::Shown);
  outcome.opened = opened.id != 0 && opened.frame != nullptr;
  outcome.hadContent = opened.frame != nullptr && ContentWindowOf(opened.frame) != nullptr;
  Orvik().getPersistedState(opened.id, &outcome.loaded.followPlayer, &outcome.loaded.syncRotation,
                            &outcome.loaded.mapRotation, &outcome.loaded.mapZoom);
  Orvik().setMapZoom(opened.id, 123.0f);
  Orvik().setMapRotation(opened.id, 7.0f);
  if (opened.frame != nullptr) PostMessageW(opened.frame, WM_CLOSE, 0, 0);
  outcome.closed =
      static_cast<bool>(lab::WaitUntil([&] { return opened.frame == nullptr || !IsWindow(opened.frame); }, 3000));
  Orvik().destroyWindow(opened.id);
  return outcome;
}

void CheckOpenedAndClosed(const Outcome& outcome) {
  EXPECT_TRUE(outcome.opened);
  EXPECT_TRUE(outcome.hadContent);
  EXPECT_TRUE(outcome.closed);
  EXPECT_TRUE(FloatWindows().empty());
}
void CheckDefaultsLoaded(const Outcome& outcome) {
  EXPECT_EQ(outcome.loaded.followPlayer, 0);
  EXPECT_EQ(outcome.loaded.syncRotation, 0);
  EXPECT_EQ(outcome.loaded.mapRotation, 0.0f);
  EXPECT_EQ(outcome.loaded.mapZoom, 500.0f);
}
void CheckGoodFileLoaded(const Outcome& outcome) {
  EXPECT_EQ(outcome.loaded.followPlayer, 1);
  EXPECT_EQ(outcome.loaded.syncRotation, 1);
  EXPECT_EQ(outcome.loaded.mapRotation, 45.5f);
  EXPECT_EQ(outcome.loaded.mapZoom, 750.0f);
}
// What a successful save leaves: every line, with the map settings the case set.
void CheckSavedAfresh() {
  const std::string saved = ReadBytes(SettingsPath());
  EXPECT_EQ(saved.compare(0, 8, "windowX="), 0);
  EXPECT_NE(saved.find("mapRotation=7.00\r\nmapZoom=123.0\r\n"), std::string::npos);
  size_t lines = 0;
  for (char c : saved) lines += c == '\n';
  EXPECT_EQ(lines, std::size(orvik::kSettingsKeys));
}

// Opens a window, lets its user close it while `whileClosing` runs on this thread (from the moment
// the close was posted), and waits until the window is gone.
::testing::AssertionResult CloseWhile(const wchar_t* title, const std::function<void(HWND frame)>& whileClosing) {
  OpenedWindow opened = OpenWindow(Orvik(), title, 400, 300, OpenUntil::Shown);
  if (opened.id == 0 || opened.frame == nullptr) return ::testing::AssertionFailure() << "no window opened";
  Orvik().setMapZoom(opened.id, 123.0f);
  Orvik().setMapRotation(opened.id, 7.0f);
  PostMessageW(opened.frame, WM_CLOSE, 0, 0);
  whileClosing(opened.frame);
  const ::testing::AssertionResult closed = lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000);
  Orvik().destroyWindow(opened.id);
  return closed;
}

// A reader of config.ini as another game process's load is one: reading, without delete sharing.
HANDLE OpenAsAReader() {
  return CreateFileW(SettingsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// --- another process that holds the file open without sharing ------------------------------------

constexpr char kHoldArgument[] = "--hold-settings";

std::wstring EventName(DWORD parent, const wchar_t* what) {
  return L"Orvik-settings-hold-" + std::to_wstring(parent) + L"-" + what;
}

// The child's side: opens the file unshared, says so, and keeps it until told to let go.
int HoldSettingsFile(DWORD parent) {
  HANDLE file =
      CreateFileW(SettingsPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(parent, L"held").c_str());
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, EventName(parent, L"release").c_str());
  if (held == nullptr || release == nullptr) return 3;
  SetEvent(held);
  WaitForSingleObject(release, 30000);
  CloseHandle(file);
  CloseHandle(held);
  CloseHandle(release);
  return 0;
}

// The parent's side: a child process of this program holds the file while `body` runs.
bool WithFileHeldByAnotherProcess(const std::function<void()>& body) {
  const DWORD self = GetCurrentProcessId();
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, EventName(self, L"held").c_str());
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, EventName(self, L"release").c_str());
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\" " +
                             std::wstring(kHoldArgument, kHoldArgument + std::strlen(kHoldArgument)) + L" " +
                             std::to_wstring(self);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  bool ran = false;
  if (CreateProcessW(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    if (WaitForSingleObject(held, 10000) == WAIT_OBJECT_0) {
      body();
      ran = true;
    }
    SetEvent(release);
    WaitForSingleObject(child.hProcess, 10000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(held);
  CloseHandle(release);
  return ran;
}

// --- another game process that closes its window at the same moment -----------------------------

constexpr char kCloseTogetherArgument[] = "--close-together";
constexpr float kOtherProcessZoom = 222.0f;
constexpr char kOtherProcessZoomLine[] = "mapZoom=222.0";

std::wstring TogetherEventName(DWORD parent, const wchar_t* what) {
  return L"Orvik-settings-together-" + std::to_wstring(parent) + L"-" + what;
}

// The child's side: opens a window of its own (its own config.ini slot 1 in its own process), says
// so, and closes it when told.
int CloseTogether(DWORD parent) {
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, TogetherEventName(parent, L"ready").c_str());
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, TogetherEventName(parent, L"go").c_str());
  if (ready == nullptr || go == nullptr) return 3;
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik fault other process", 400, 300, OpenUntil::Shown);
  if (opened.id == 0 || opened.frame == nullptr) return 2;
  Orvik().setMapZoom(opened.id, kOtherProcessZoom);
  SetEvent(ready);
  if (WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 4;
  PostMessageW(opened.frame, WM_CLOSE, 0, 0);
  const bool closed = static_cast<bool>(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 5000));
  Orvik().destroyWindow(opened.id);
  CloseHandle(ready);
  CloseHandle(go);
  return closed ? 0 : 5;
}

// The parent's side: a child process of this program has its window open while `body` runs; `body`
// gets the event that makes the child close it. False when the child did not get that far or did not
// end cleanly.
bool WithAnotherGameProcess(const std::function<void(HANDLE go)>& body) {
  const DWORD self = GetCurrentProcessId();
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, TogetherEventName(self, L"ready").c_str());
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, TogetherEventName(self, L"go").c_str());
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring commandLine =
      L"\"" + std::wstring(program) + L"\" " +
      std::wstring(kCloseTogetherArgument, kCloseTogetherArgument + std::strlen(kCloseTogetherArgument)) + L" " +
      std::to_wstring(self);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  bool ran = false;
  DWORD exitCode = 1;
  if (CreateProcessW(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    if (WaitForSingleObject(ready, 20000) == WAIT_OBJECT_0) {
      body(go);
      ran = true;
    }
    SetEvent(go);
    WaitForSingleObject(child.hProcess, 20000);
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(ready);
  CloseHandle(go);
  if (exitCode != 0) std::printf("    the other game process ended with %lu\n", static_cast<unsigned long>(exitCode));
  return ran && exitCode == 0;
}

// --- the cases -----------------------------------------------------------------------------------------

struct FaultCase {
  const char* name;
  std::function<void()> run;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const FaultCase kCases[] = {
    {"no Orvik folder: defaults, the window opens and closes, no folder is made",
     [] {
       RemoveFolderEntirely();
       const Outcome outcome = OpenAndClose(L"Orvik fault no folder");
       CheckOpenedAndClosed(outcome);
       CheckDefaultsLoaded(outcome);
       EXPECT_FALSE(SettingsFolderExists());
     }},

    {"a file named Orvik where the folder should be: it keeps its bytes",
     [] {
       RemoveFolderEntirely();
       EXPECT_TRUE(WriteBytes(SettingsFolder(), kNeighbourBytes));
       const Outcome outcome = OpenAndClose(L"Orvik fault file as folder");
       CheckOpenedAndClosed(outcome);
       CheckDefaultsLoaded(outcome);
       EXPECT_FALSE(IsFolder(SettingsFolder()));
       EXPECT_EQ(ReadBytes(SettingsFolder()), kNeighbourBytes);
     }},

    {"a read-only config.ini is read, and keeps its bytes and its attribute",
     [] {
       WriteSettings(kGoodFile);
       SetFileAttributesW(SettingsPath().c_str(), FILE_ATTRIBUTE_READONLY);
       // Wine keeps the attribute as the file's write permission, which root (the lab's user) does
       // not need: there the file cannot be kept from writers, and the case can only show the window.
       HANDLE writer =
           CreateFileW(SettingsPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
       const bool enforced = writer == INVALID_HANDLE_VALUE;
       if (!enforced) CloseHandle(writer);
       const Outcome outcome = OpenAndClose(L"Orvik fault read-only");
       CheckOpenedAndClosed(outcome);
       CheckGoodFileLoaded(outcome);
       EXPECT_NE(GetFileAttributesW(SettingsPath().c_str()) & FILE_ATTRIBUTE_READONLY, 0);
       // The save replaces the file by a rename, which a read-only file refuses even where its
       // writers are not kept out.
       if (!enforced) std::printf("    read-only is not enforced for writers of this user; the rename still is\n");
       EXPECT_EQ(ReadBytes(SettingsPath()), kGoodFile);
     }},

    {"a folder named config.ini: defaults, and the folder and what it holds stay",
     [] {
       EXPECT_TRUE(CreateDirectoryW(SettingsPath().c_str(), nullptr));
       EXPECT_TRUE(WriteBytes(SettingsPath() + L"\\inside.txt", kNeighbourBytes));
       const Outcome outcome = OpenAndClose(L"Orvik fault folder as file");
       CheckOpenedAndClosed(outcome);
       CheckDefaultsLoaded(outcome);
       EXPECT_TRUE(IsFolder(SettingsPath()));
       EXPECT_EQ(ReadBytes(SettingsPath() + L"\\inside.txt"), kNeighbourBytes);
     }},

    {"config.ini held open without sharing by another handle: defaults, and its bytes stay",
     [] {
       WriteSettings(kGoodFile);
       HANDLE holder =
           CreateFileW(SettingsPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       EXPECT_NE(holder, INVALID_HANDLE_VALUE);
       const Outcome outcome = OpenAndClose(L"Orvik fault held here");
       CloseHandle(holder);
       CheckOpenedAndClosed(outcome);
       CheckDefaultsLoaded(outcome);
       EXPECT_EQ(ReadBytes(SettingsPath()), kGoodFile);
     }},

    {"config.ini held open without sharing by another process: defaults, and its bytes stay",
     [] {
       WriteSettings(kGoodFile);
       Outcome outcome;
       EXPECT_TRUE(WithFileHeldByAnotherProcess([&] { outcome = OpenAndClose(L"Orvik fault held elsewhere"); }));
       CheckOpenedAndClosed(outcome);
       CheckDefaultsLoaded(outcome);
       EXPECT_EQ(ReadBytes(SettingsPath()), kGoodFile);
     }},

    {"config.ini with a byte range locked by another handle: the window opens and closes, the bytes stay",
     [] {
       WriteSettings(kGoodFile);
       HANDLE holder = CreateFileW(SettingsPath().c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
       ASSERT_NE(holder, INVALID_HANDLE_VALUE);
       EXPECT_TRUE(LockFile(holder, 0, 0, 4096, 0));
       // Windows refuses other handles' reads of a locked range; Wine lets them through.
       const bool enforced = ReadBytes(SettingsPath()).empty();
       const Outcome outcome = OpenAndClose(L"Orvik fault locked range");
       UnlockFile(holder, 0, 0, 4096, 0);
       CloseHandle(holder);
       CheckOpenedAndClosed(outcome);
       if (!enforced) CheckGoodFileLoaded(outcome);
       // The save cannot replace a file that another handle holds without delete sharing.
       EXPECT_EQ(ReadBytes(SettingsPath()), kGoodFile);
       if (!enforced) {
         GTEST_SKIP()
             << "the byte-range lock is not enforced against reads here: a load that cannot read was not shown";
       }
     }},

    {"truncated files: the keys before the cut are read, a cut value reads as far as it goes",
     [] {
       const struct {
         const char* bytes;
         float zoom;
         int32_t follow;
       } files[] = {
           {"followPlayer=1\r\nmapZoom=75", 75.0f, 1},  // no line end after the last value
           {"followPlayer=1\r\nmapZoom=", 0.0f, 1},     // cut right after the '='
           {"followPlayer=1\r\nmapZo", 500.0f, 1},      // cut inside a key
           {"followPlay", 500.0f, 0},                   // nothing whole at all
           {"", 500.0f, 0},                             // empty
       };
       for (const auto& file : files) {
         WriteSettings(file.bytes);
         const Outcome outcome = OpenAndClose(L"Orvik fault truncated");
         CheckOpenedAndClosed(outcome);
         EXPECT_EQ(outcome.loaded.mapZoom, file.zoom);
         EXPECT_EQ(outcome.loaded.followPlayer, file.follow);
         CheckSavedAfresh();
       }
     }},

    {"a file saved with a byte-order mark: its first line is read",
     [] {
       WriteSettings(std::string("\xEF\xBB\xBF") + "followPlayer=1\r\nmapZoom=750.0\r\n");
       const Outcome outcome = OpenAndClose(L"Orvik fault byte-order mark");
       CheckOpenedAndClosed(outcome);
       EXPECT_EQ(outcome.loaded.followPlayer, 1);
       EXPECT_EQ(outcome.loaded.mapZoom, 750.0f);
       CheckSavedAfresh();
       EXPECT_EQ(ReadBytes(SettingsPath()).compare(0, 8, "windowX="), 0);  // and none is written
     }},

    {"non-finite rotation and zoom: read as the initial values, never written",
     [] {
       WriteSettings("mapRotation=inf\r\nmapZoom=nan\r\nfollowPlayer=1\r\n");
       OpenedWindow opened = OpenWindow(Orvik(), L"Orvik fault non-finite", 400, 300, OpenUntil::Shown);
       ASSERT_TRUE(opened.id != 0 && opened.frame != nullptr);
       MapSettings loaded;
       Orvik().getPersistedState(opened.id, &loaded.followPlayer, &loaded.syncRotation, &loaded.mapRotation,
                                 &loaded.mapZoom);
       EXPECT_EQ(loaded.followPlayer, 1);
       EXPECT_EQ(loaded.mapRotation, 0.0f);
       EXPECT_EQ(loaded.mapZoom, 500.0f);
       // The game hands over a finite rotation, then nonsense: the finite one stays and is saved.
       Orvik().setMapRotation(opened.id, 45.5f);
       Orvik().setMapRotation(opened.id, std::numeric_limits<float>::quiet_NaN());
       Orvik().setMapZoom(opened.id, -std::numeric_limits<float>::infinity());
       Orvik().getPersistedState(opened.id, nullptr, nullptr, &loaded.mapRotation, &loaded.mapZoom);
       EXPECT_EQ(loaded.mapRotation, 45.5f);
       EXPECT_EQ(loaded.mapZoom, 500.0f);
       PostMessageW(opened.frame, WM_CLOSE, 0, 0);
       EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000));
       Orvik().destroyWindow(opened.id);
       EXPECT_EQ(SettingsLine("mapRotation"), "mapRotation=45.50");
       EXPECT_EQ(SettingsLine("mapZoom"), "mapZoom=500.0");
     }},

    {"config.ini read by another handle for a moment while a save replaces it: the save lands",
     [] {
       WriteSettings(kGoodFile);
       // Open before the window, whose load reads beside it, so that it is there before the save.
       HANDLE reader = OpenAsAReader();
       bool refusedWhileHeld = false;
       const bool closed = CloseWhile(L"Orvik fault read briefly", [&](HWND frame) {
         // The save has made its file; while the reader holds config.ini it cannot replace it.
         EXPECT_TRUE(lab::WaitUntil(
             [] { return GetFileAttributesW(TemporaryPath().c_str()) != INVALID_FILE_ATTRIBUTES; }, 3000));
         Sleep(30);  // the reader's moment with the file
         refusedWhileHeld = IsWindow(frame) && ReadBytes(SettingsPath()) == kGoodFile;
         CloseHandle(reader);
       });
       EXPECT_NE(reader, INVALID_HANDLE_VALUE);
       EXPECT_TRUE(closed);
       EXPECT_TRUE(refusedWhileHeld);
       CheckSavedAfresh();
     }},

    {"config.ini read by another handle throughout a save: the old file is kept whole",
     [] {
       WriteSettings(kGoodFile);
       HANDLE reader = OpenAsAReader();
       const bool closed = CloseWhile(L"Orvik fault read throughout", [&](HWND frame) {
         // Held until the save has given up and the window is gone.
         EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(frame); }, 3000));
       });
       EXPECT_NE(reader, INVALID_HANDLE_VALUE);
       CloseHandle(reader);
       EXPECT_TRUE(closed);
       EXPECT_EQ(ReadBytes(SettingsPath()), kGoodFile);
     }},

    {"another process's save in progress, its temporary file held: this save lands beside it",
     [] {
       WriteSettings(kGoodFile);
       HANDLE others = CreateFileW(OthersTemporaryPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
       ASSERT_NE(others, INVALID_HANDLE_VALUE);
       DWORD written = 0;
       WriteFile(others, "windowX=66\r\n", 12, &written, nullptr);
       const Outcome outcome = OpenAndClose(L"Orvik fault two savers");
       CloseHandle(others);
       CheckOpenedAndClosed(outcome);
       CheckGoodFileLoaded(outcome);
       CheckSavedAfresh();
       EXPECT_EQ(ReadBytes(OthersTemporaryPath()), "windowX=66\r\n");
       EXPECT_TRUE(DeleteFileW(OthersTemporaryPath().c_str()));
     }},

    {"two game processes closing at once while config.ini is read: each save has its own file, both land",
     [] {
       WriteSettings(kGoodFile);
       bool bothWaited = false;
       EXPECT_TRUE(WithAnotherGameProcess([&](HANDLE go) {
         HANDLE reader = OpenAsAReader();
         EXPECT_TRUE(CloseWhile(L"Orvik fault this process", [&](HWND) {
           SetEvent(go);
           // Both saves have written their files and wait for the reader to let config.ini go.
           bothWaited = static_cast<bool>(lab::WaitUntil([] { return TemporaryFiles() == 2; }, 90));
           CloseHandle(reader);
         }));
         EXPECT_NE(reader, INVALID_HANDLE_VALUE);
       }));
       EXPECT_TRUE(bothWaited);
       // The later replace wins, whole; which one is later is the scheduler's choice.
       const std::string zoom = SettingsLine("mapZoom");
       EXPECT_TRUE(zoom == "mapZoom=123.0" || zoom == kOtherProcessZoomLine);
       size_t lines = 0;
       for (char c : ReadBytes(SettingsPath())) lines += c == '\n';
       EXPECT_EQ(lines, std::size(orvik::kSettingsKeys));
     }},

    {"a temporary file left by a crash: not read, written over, and gone after the save",
     [] {
       WriteSettings(kGoodFile);
       EXPECT_TRUE(WriteBytes(TemporaryPath(), "windowX=77\r\nmapZoom=1"));
       const Outcome outcome = OpenAndClose(L"Orvik fault stale temporary");
       CheckOpenedAndClosed(outcome);
       CheckGoodFileLoaded(outcome);
       CheckSavedAfresh();
     }},

    {"binary files and one endless line: the window opens and closes, and a sound file replaces them",
     [] {
       std::string noise(65536, '\0');
       uint32_t seed = 12345;
       for (char& c : noise) {
         seed = seed * 1103515245u + 12345u;
         c = static_cast<char>(seed >> 24);
       }
       std::string endless(1 << 20, '9');
       endless.insert(0, "mapZoom=");
       const std::string files[] = {noise, std::string("\xFF\xFE\0m\0a\0p\0Z\0o\0o\0m\0=\0001\0", 20),
                                    std::string("mapZoom=250\x1A\r\nfollowPlayer=1\r\n"), endless,
                                    std::string(70000, '\n')};
       for (const std::string& bytes : files) {
         WriteSettings(bytes);
         const Outcome outcome = OpenAndClose(L"Orvik fault binary");
         CheckOpenedAndClosed(outcome);
         CheckSavedAfresh();
       }
     }},
};

class SettingsFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SettingsFaults, Row) {
  SCOPED_TRACE(GetParam().name);
  Tidy();
  EXPECT_TRUE(WriteBytes(NeighbourPath(), kNeighbourBytes));
  // A row's fatal check or skip ends only the row's own body: the checks and the tidying below
  // still run.
  GetParam().run();
  // The folder's other contents are nobody's business but their owner's, and a save, whether it
  // worked or not, leaves no file of its own behind.
  if (IsFolder(SettingsFolder())) {
    EXPECT_EQ(ReadBytes(NeighbourPath()), kNeighbourBytes);
  }
  EXPECT_FALSE(AnyTemporaryFileLeft());
  Tidy();
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return wintest::CaseName(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kHoldArgument) == 0) {
    return HoldSettingsFile(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  }
  if (argc == 3 && std::strcmp(argv[1], kCloseTogetherArgument) == 0) {
    return CloseTogether(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
