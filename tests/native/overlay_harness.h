// Drives the overlay headless through a window's pointer ring, and reads back what it queued and what
// it drew: windows, hovered items, text decoded from the glyph quads of a draw list, vertex colours.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "counted_heap.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "overlay/compass.h"
#include "overlay/overlay.h"
#include "overlay/toolbar.h"
#include "overlay/ui_contexts.h"
#include "overlay_headless.h"
#include "plugin/window_events.h"
#include "plugin/window_state.h"

namespace orvik::testing {

// The lab's stand-in for both system fonts: it holds the punctuation and both symbols.
inline constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Command {
  int code;
  float argument;
  bool operator==(const Command& other) const { return code == other.code && argument == other.argument; }
};
inline std::ostream& operator<<(std::ostream& out, const Command& c) {
  return out << "{" << c.code << ", " << c.argument << "}";
}

// The window's UI context as the overlay holds it in the record, or null before the window's first
// frame and after the overlay shut down; read on the thread that runs the frames.
inline ImGuiContext* UiContextOf(const WindowState& state) {
  const auto* ui = static_cast<const WindowUiContext*>(state.overlayUi.get());
  return ui != nullptr ? ui->Context() : nullptr;
}

// One window as the window thread would feed it: each input change is followed by one overlay frame.
class Window {
 public:
  explicit Window(int width = 800, int height = 600) : width_(width), height_(height) {}

  WindowState& state() { return *state_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  // One frame, then one of the window set by RenderAlongside; this window's UI context then stays
  // current, for the checks that read it.
  void Frame() {
    RunOverlayFrame(*state_, width_, height_);
    if (alongside_ != nullptr) RunOverlayFrame(*alongside_->state_, alongside_->width_, alongside_->height_);
    ImGui::SetCurrentContext(UiContextOf(*state_));
  }
  // From now on every frame of this window is followed by one of `other`, as the game renders two
  // windows in turn; null stops it.
  void RenderAlongside(Window* other) { alongside_ = other; }
  ImGuiContext* Context() const { return UiContextOf(*state_); }
  // Each change goes through the window's pointer ring, as the window thread hands it over.
  void MoveTo(float x, float y) {
    state_->pointerFeed.Lock()->ring.Move(x, y);
    Frame();
  }
  // Moves, then gives a tooltip that appears a frame to lay itself out (its first frame is hidden).
  void Hover(float x, float y) {
    MoveTo(x, y);
    Frame();
  }
  void Left(bool down) {
    state_->pointerFeed.Lock()->ring.Button(0, down);
    Frame();
  }
  void Right(bool down) {
    state_->pointerFeed.Lock()->ring.Button(1, down);
    Frame();
  }
  void Wheel(float notches) {
    state_->pointerFeed.Lock()->ring.Wheel(notches);
    Frame();
  }
  // Hover first: the library finds the hovered window from the previous frame's layout.
  void Click(float x, float y) {
    MoveTo(x, y);
    Left(true);
    Left(false);
  }

  // Takes everything the game would poll.
  std::vector<InputEvent> TakeAll() {
    std::vector<InputEvent> records(EventQueue::kCapacity);
    records.resize(static_cast<std::size_t>(PollEvents(*state_, records.data(), static_cast<int>(records.size()))));
    return records;
  }
  // Drains the queue, keeping only the commands.
  std::vector<Command> Commands() {
    std::vector<Command> commands;
    for (const InputEvent& event : CommandRecords()) commands.push_back({static_cast<int>(event.x), event.y});
    return commands;
  }

  // As the game's setters do: each replacement moves its list's revision and the text revision.
  void SetLocations(const char16_t* text) { SetList(state_->locationNames, text); }
  void SetLocos(const char16_t* text) { SetList(state_->locoNames, text); }
  void SetStatus(const char* utf8) {
    {
      auto text = state_->statusText.Lock();
      text->fill('\0');
      std::strncpy(text->data(), utf8, text->size() - 1);
    }
    state_->statusRevision.fetch_add(1);
  }

  // Drains the queue, keeping the whole Command records.
  std::vector<InputEvent> CommandRecords() {
    std::vector<InputEvent> records;
    for (const InputEvent& event : TakeAll())
      if (event.kind == static_cast<int32_t>(InputEventKind::Command)) records.push_back(event);
    return records;
  }

  // Toolbar buttons of this window's width: follow x width-54..width-32, gear width-28..width-6.
  float FollowX() const { return static_cast<float>(width_) - 43.0f; }
  float GearX() const { return static_cast<float>(width_) - 17.0f; }
  float ButtonY() const { return static_cast<float>(height_) - 11.0f; }

 private:
  void SetList(Guarded<RevisedNameList>& list, const char16_t* text) {
    {
      auto shown = list.Lock();
      shown->names = BuildNameList(text);
      shown->revision = NextListRevision(shown->revision);
    }
    state_->namesRevision.fetch_add(1);
  }

  int width_;
  int height_;
  std::unique_ptr<WindowState> state_ = std::make_unique<WindowState>();
  Window* alongside_ = nullptr;
};

// A fresh UI context with both fonts merged from the test font, for every test.
class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    overlay_backend::SetFontPaths(kTestFont, kTestFont);
    InitOverlay(nullptr, nullptr);
  }
  void TearDown() override {
    ShutdownOverlay();
    overlay_backend::SetFontPaths(nullptr, nullptr);
  }
};

// The font atlas that every window's context draws from; read between frames.
inline ImFontAtlas& SharedFonts() { return *Overlay().Lock()->fonts; }

// --- Windows and items -------------------------------------------------------------------------

// A window submitted in the last frame, or null.
inline ImGuiWindow* ShownWindow(const char* name) {
  ImGuiWindow* window = ImGui::FindWindowByName(name);
  return window != nullptr && window->Active ? window : nullptr;
}
inline ImGuiWindow* Compass() { return ShownWindow(kCompassWindow); }
inline ImGuiWindow* Toolbar() { return ShownWindow(kToolbarWindow); }
inline ImGuiWindow* Tooltip() { return ShownWindow("##Tooltip_00"); }

// The open popup at `level`: 0 the settings popup, 1 and 2 its menus.
inline ImGuiWindow* Popup(int level) {
  ImGuiContext& g = *GImGui;
  if (level >= g.OpenPopupStack.Size) return nullptr;
  ImGuiWindow* window = g.OpenPopupStack[level].Window;
  return window != nullptr && window->Active ? window : nullptr;
}
inline int OpenPopups() { return GImGui->OpenPopupStack.Size; }

inline ImGuiID HoveredItem() { return GImGui->HoveredId; }
inline ImGuiID ItemId(ImGuiWindow* window, const char* label) { return window->GetID(label); }

// Walks the pointer down `window` until the item labelled `label` is hovered. Menus open on hover,
// so this also opens a submenu; two more frames let a new menu window lay itself out.
inline bool HoverItem(Window& w, ImGuiWindow* window, const char* label) {
  if (window == nullptr) return false;
  const ImGuiID id = ItemId(window, label);
  const ImVec2 pos = window->Pos;
  const ImVec2 size = window->Size;
  for (float y = pos.y + 1.0f; y < pos.y + size.y; y += 1.0f) {
    w.MoveTo(pos.x + 12.0f, y);
    if (HoveredItem() == id) {
      w.Frame();
      w.Frame();
      return true;
    }
  }
  return false;
}

inline void OpenSettings(Window& w) {
  w.Click(w.GearX(), w.ButtonY());
  w.Frame();  // a popup appears laid out one frame after it opened
}

// A click on empty map closes the popup and its menus.
inline void CloseSettings(Window& w) {
  w.Click(10.0f, 10.0f);
  w.Frame();
}

// Opens the settings popup and follows `path`: each label but the last opens a menu one level deeper,
// the last is clicked.
inline ::testing::AssertionResult ChooseFromSettings(Window& w, const std::vector<const char*>& path) {
  OpenSettings(w);
  for (std::size_t level = 0; level < path.size(); ++level) {
    if (!HoverItem(w, Popup(static_cast<int>(level)), path[level])) {
      return ::testing::AssertionFailure() << "no item \"" << path[level] << "\" at level " << level;
    }
  }
  w.Left(true);
  w.Left(false);
  return ::testing::AssertionSuccess();
}

// --- What a draw list holds --------------------------------------------------------------------

struct Glyph {
  unsigned codepoint;
  ImVec2 origin;  // the pen position the text was drawn from
  float scale;    // drawn size / font size
  float advance;  // drawn advance
  ImU32 colour;
};

inline std::string Utf8(unsigned c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

class DrawnText {
 public:
  // Decodes every glyph quad of `list`, in draw order; a separator bar shows as a line "---".
  explicit DrawnText(const ImDrawList& list) {
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    std::map<std::pair<float, float>, const ImFontGlyph*> byCorner;
    for (const ImFontGlyph& glyph : font->Glyphs) {
      if (glyph.Visible) byCorner[{glyph.U0, glyph.V0}] = &glyph;
    }
    spaceAdvance_ = font->FindGlyph(' ')->AdvanceX;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImU32 separator = ImGui::GetColorU32(ImGuiCol_Separator);
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size;) {
      auto found = byCorner.find({v[i].uv.x, v[i].uv.y});
      if (found != byCorner.end()) {
        const ImFontGlyph& g = *found->second;
        if (v[i + 1].uv.x == g.U1 && v[i + 2].uv.y == g.V1) {
          const float scale = (v[i + 1].pos.x - v[i].pos.x) / (g.X1 - g.X0);
          items_.push_back({false,
                            {g.Codepoint, ImVec2(v[i].pos.x - g.X0 * scale, v[i].pos.y - g.Y0 * scale), scale,
                             g.AdvanceX * scale, v[i].col}});
          i += 4;
          continue;
        }
      }
      bool bar = true;
      for (int k = 0; k < 4; ++k)
        bar = bar && v[i + k].col == separator && v[i + k].uv.x == white.x && v[i + k].uv.y == white.y;
      if (bar && std::fabs(v[i + 2].pos.y - v[i].pos.y) <= 1.5f && std::fabs(v[i + 2].pos.x - v[i].pos.x) >= 8.0f) {
        items_.push_back({true, {}});
        i += 4;
        continue;
      }
      ++i;
    }
  }

  std::vector<Glyph> Glyphs() const {
    std::vector<Glyph> glyphs;
    for (const Item& item : items_) {
      if (!item.separator) glyphs.push_back(item.glyph);
    }
    return glyphs;
  }

  struct Row {
    std::string text;
    float top;  // pen y of the row's glyphs
  };
  // The text as rows, the spaces restored from the gaps between glyphs. With `within`, only glyphs
  // whose pen position lies inside it (and no separators).
  std::vector<Row> Rows(const ImRect* within = nullptr) const {
    std::vector<Row> rows;
    Row row;
    const Glyph* last = nullptr;
    auto flush = [&] {
      if (last != nullptr) rows.push_back(row);
      row = Row();
      last = nullptr;
    };
    for (const Item& item : items_) {
      if (item.separator) {
        if (within != nullptr) continue;
        flush();
        rows.push_back({"---", 0.0f});
        continue;
      }
      const Glyph& g = item.glyph;
      if (within != nullptr && !within->Contains(g.origin)) continue;
      if (last != nullptr && std::fabs(g.origin.y - last->origin.y) > 6.0f * g.scale) flush();
      if (last != nullptr) {
        const float gap = g.origin.x - (last->origin.x + last->advance);
        const long spaces = std::lround(gap / (spaceAdvance_ * g.scale));
        row.text.append(static_cast<std::size_t>(spaces > 0 ? spaces : 0), ' ');
      } else {
        row.top = g.origin.y;
      }
      row.text += Utf8(g.codepoint);
      last = &g;
    }
    flush();
    return rows;
  }
  std::vector<std::string> Lines(const ImRect* within = nullptr) const {
    std::vector<std::string> lines;
    for (const Row& row : Rows(within)) lines.push_back(row.text);
    return lines;
  }
  std::string Text(const ImRect& within) const {
    std::string text;
    for (const std::string& line : Lines(&within)) text += line;
    return text;
  }

 private:
  struct Item {
    bool separator;
    Glyph glyph;
  };
  std::vector<Item> items_;
  float spaceAdvance_ = 7.0f;
};

inline std::vector<std::string> Lines(ImGuiWindow* window) {
  if (window == nullptr) return {"(no window)"};
  return DrawnText(*window->DrawList).Lines();
}

// Vertices of exactly this colour, in draw order.
inline std::vector<ImVec2> VerticesOf(const ImDrawList& list, ImU32 colour) {
  std::vector<ImVec2> found;
  for (const ImDrawVert& v : list.VtxBuffer) {
    if (v.col == colour) found.push_back(v.pos);
  }
  return found;
}
inline ImVec2 Centroid(const std::vector<ImVec2>& points) {
  ImVec2 sum(0.0f, 0.0f);
  for (const ImVec2& p : points) sum = ImVec2(sum.x + p.x, sum.y + p.y);
  const float n = points.empty() ? 1.0f : static_cast<float>(points.size());
  return ImVec2(sum.x / n, sum.y / n);
}
inline ImRect Bounds(const std::vector<ImVec2>& points) {
  ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const ImVec2& p : points) r.Add(p);
  return r;
}

}  // namespace orvik::testing
