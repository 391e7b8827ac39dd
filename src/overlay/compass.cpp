// The compass window: an invisible button over a 92-pixel square turns drags into a bearing around
// its centre, and a draw list paints the disc, ticks, needle and "N" at the current rotation.
#include "overlay/compass.h"

#include <cmath>

#include "imgui.h"
#include "overlay/overlay_metrics.h"
#include "plugin/window_events.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

// Lengths at 96 DPI; the window's scale multiplies them.
constexpr float kDeadZone = 3.0f;  // pixels around the centre that set nothing
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerDegree = 0.017453292519943295f;

constexpr float kDiscRadius = 38.0f;
constexpr int kDiscSegments = 48;
constexpr float kRimThickness = 1.5f;
constexpr float kTickOuter = 35.0f;
constexpr float kMajorTickInner = 27.0f;
constexpr float kMinorTickInner = 31.0f;
constexpr float kNeedleLength = 31.0f;
constexpr float kNeedleTailShare = 0.55f;
constexpr float kNeedleHalfWidth = 7.0f;
constexpr float kLabelRadius = 40.0f;
constexpr float kLabelFontSize = 14.0f;

constexpr ImU32 kDiscActive = IM_COL32(40, 40, 40, 230);
constexpr ImU32 kDiscHovered = IM_COL32(32, 32, 32, 230);
constexpr ImU32 kDiscIdle = IM_COL32(22, 22, 22, 200);
constexpr ImU32 kRim = IM_COL32(100, 100, 100, 200);
constexpr ImU32 kMajorTick = IM_COL32(170, 170, 170, 220);
constexpr ImU32 kMinorTick = IM_COL32(170, 170, 170, 130);
constexpr ImU32 kNeedleNorth = IM_COL32(205, 50, 50, 255);
constexpr ImU32 kNeedleSouth = IM_COL32(205, 205, 205, 220);
constexpr ImU32 kNorthOutline = IM_COL32(0, 0, 0, 100);
constexpr ImU32 kSouthOutline = IM_COL32(0, 0, 0, 80);
constexpr ImU32 kHubOuter = IM_COL32(25, 25, 25, 255);
constexpr ImU32 kHubInner = IM_COL32(210, 210, 210, 255);
constexpr ImU32 kNorthLabel = IM_COL32(220, 55, 55, 255);
// The colours are the packed values the game's art was tuned with; a library configured for
// another byte order would change them all.
static_assert(kDiscActive == 0xE6282828u && kNeedleNorth == 0xFF3232CDu && kNorthLabel == 0xFF3737DCu,
              "IM_COL32 packs red in the low byte");

constexpr ImGuiWindowFlags kWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;

ImVec2 Along(ImVec2 from, float distance, ImVec2 direction) {
  return ImVec2(from.x + distance * direction.x, from.y + distance * direction.y);
}

// Unit vector for a bearing in radians: 0 straight up, growing clockwise.
ImVec2 Bearing(float radians) { return ImVec2(std::sin(radians), -std::cos(radians)); }

void DrawDial(ImDrawList& draw, const OverlayMetrics& m, ImVec2 c, float rotation, bool active, bool hovered) {
  const float radius = m.Length(kDiscRadius);
  draw.AddCircleFilled(c, radius, active ? kDiscActive : hovered ? kDiscHovered : kDiscIdle, kDiscSegments);
  draw.AddCircle(c, radius, kRim, kDiscSegments, m.Length(kRimThickness));

  // The ring turns against the rotation, the needle with it.
  for (int i = 0; i < 8; ++i) {
    const ImVec2 d = Bearing((45.0f * static_cast<float>(i) - rotation) * kRadiansPerDegree);
    const bool major = i % 2 == 0;
    draw.AddLine(Along(c, m.Length(major ? kMajorTickInner : kMinorTickInner), d), Along(c, m.Length(kTickOuter), d),
                 major ? kMajorTick : kMinorTick, m.Length(major ? 1.5f : 1.0f));
  }

  const float a = rotation * kRadiansPerDegree;
  const float s = std::sin(a);
  const float k = std::cos(a);
  const ImVec2 d(s, -k);
  const ImVec2 n(k, s);
  const ImVec2 tip = Along(c, m.Length(kNeedleLength), d);
  const ImVec2 tail = Along(c, -m.Length(kNeedleLength * kNeedleTailShare), d);
  const ImVec2 left = Along(c, m.Length(kNeedleHalfWidth), n);
  const ImVec2 right = Along(c, -m.Length(kNeedleHalfWidth), n);
  draw.AddTriangleFilled(tip, left, right, kNeedleNorth);
  draw.AddTriangleFilled(tail, left, right, kNeedleSouth);
  draw.AddTriangle(tip, left, right, kNorthOutline, m.Length(0.5f));
  draw.AddTriangle(tail, left, right, kSouthOutline, m.Length(0.5f));

  draw.AddCircleFilled(c, m.Length(5.5f), kHubOuter, 0);
  draw.AddCircleFilled(c, m.Length(3.5f), kHubInner, 0);

  const float label = m.Length(kLabelRadius);
  draw.AddText(ImGui::GetFont(), m.Length(kLabelFontSize),
               ImVec2(c.x + label * s - m.Length(4.0f), c.y - label * k - m.Length(7.0f)), kNorthLabel, "N", nullptr,
               0.0f, nullptr);
}

}  // namespace

void DrawCompass(WindowState& state, float width, float height, const OverlayMetrics& m) {
  if (height <= m.CompassLeastHeight()) return;

  const float size = m.CompassSize();
  const float half = size / 2.0f;
  ImGui::SetNextWindowPos(ImVec2(width - size - m.CompassGap(), height - m.ToolbarHeight() - size - m.CompassGap()),
                          ImGuiCond_Always, ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(size, size), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(kCompassWindow, nullptr, kWindowFlags);

  ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
  ImGui::InvisibleButton("##compassHit", ImVec2(size, size));
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();

  // A held drag writes and queues in every frame, moved or not; the game follows the latest angle.
  if (active) {
    const ImVec2 p = ImGui::GetWindowPos();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float dx = mouse.x - (p.x + half);
    const float dy = mouse.y - (p.y + half);
    const float deadZone = m.Length(kDeadZone);
    if (dx * dx + dy * dy > deadZone * deadZone) {
      float angle = std::atan2(dx, -dy) * kDegreesPerRadian;
      if (angle < 0.0f) angle += 360.0f;
      TurnMap(state, angle);
    }
  }
  if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
    state.mapRotation.store(0.0f);
    state.syncRotation.store(false);
    PushCommand(state, OverlayCommand::ResetRotation, 0.0f);
  }

  const ImVec2 p = ImGui::GetWindowPos();
  DrawDial(*ImGui::GetWindowDrawList(), m, ImVec2(p.x + half, p.y + half), state.mapRotation.load(), active, hovered);

  if (hovered) {
    ImGui::SetTooltip("Rotation: %.0f\xC2\xB0\nDrag to rotate  |  Right-click to reset",
                      static_cast<double>(state.mapRotation.load()));
  }

  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace orvik
