// The game's texture as a window holds it: which hand-overs take a reference, which give one up, and
// that a pointer of another graphics API is never touched; through the slot, the export and a
// window's life, and with the game's and the render thread's hand-overs racing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "plugin/frame_texture.h"
#include "plugin/orvik_api.h"
#include "plugin/window_registry.h"
#include "stand_in_textures.h"
#include "test_support.h"

namespace orvik {
namespace {

// Pointers that stand for textures; the stand-in only counts them and never reads through them.
int textureA = 0;
int textureB = 0;
void* const kA = &textureA;
void* const kB = &textureB;

class FrameTexture : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetTextures(); }
  void TearDown() override {
    EXPECT_EQ(standin::UnbalancedReleases(), 0);
    standin::ResetTextures();
  }
};

// Waits a bounded time for the window thread, which gives the reference up after its loop.
bool ReferencesReach(const void* texture, int expected) {
  for (int i = 0; i < 400; ++i) {
    if (standin::TextureReferences(texture) == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return standin::TextureReferences(texture) == expected;
}

TEST_F(FrameTexture, TheReferenceIsTakenAtTheHandOverOrTheFirstLookOnlyForDirect3D11Textures) {
  const struct {
    const char* name;
    TextureApi atHandOver;
    TextureApi atFirstLook;
    int heldAfterHandOver;        // by the slot
    bool drawn;                   // the render thread gets the pointer
    bool againOnceKnown = false;  // handed over again once Direct3D 11 is known, before the first look
  } cases[] = {
      {"Direct3D 11 from the start", TextureApi::Direct3D11, TextureApi::Direct3D11, 1, true},
      {"not told at the hand-over, nor at the first look", TextureApi::Unknown, TextureApi::Unknown, 0, true},
      {"not told at the hand-over, Direct3D 11 by the first look", TextureApi::Unknown, TextureApi::Direct3D11, 0,
       true},
      {"not told at the hand-over, another API by the first look", TextureApi::Unknown, TextureApi::Other, 0, false},
      {"another API at the hand-over, Direct3D 11 by the first look", TextureApi::Other, TextureApi::Direct3D11, 0,
       false},
      {"another API throughout", TextureApi::Other, TextureApi::Other, 0, false},
      {"not told at the hand-over, handed over again once Direct3D 11 is known", TextureApi::Unknown,
       TextureApi::Direct3D11, 0, true, true},
      // A referenced texture is a Direct3D 11 object whatever is said later; its reference goes as usual.
      {"Direct3D 11 at the hand-over, another API by the first look", TextureApi::Direct3D11, TextureApi::Other, 1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::ResetTextures();
    {
      FrameTextureSlot slot;
      standin::SetTextureApi(c.atHandOver);
      slot.HandOver(kA);
      EXPECT_EQ(standin::TextureReferences(kA), c.heldAfterHandOver);
      EXPECT_EQ(slot.Peek(), kA);
      if (c.againOnceKnown) {
        standin::SetTextureApi(TextureApi::Direct3D11);
        slot.HandOver(kA);
        EXPECT_EQ(standin::TextureReferences(kA), 1) << "referenced at the second hand-over, before any frame";
      }

      standin::SetTextureApi(c.atFirstLook);
      void* frame = slot.TakeForFrame(nullptr);
      EXPECT_EQ(frame, c.drawn ? kA : nullptr);
      // The slot's own reference and the frame's.
      EXPECT_EQ(standin::TextureReferences(kA), c.drawn ? 2 : 0);
      if (frame != nullptr) ReleaseTexture(frame);

      slot.HandOver(nullptr);
      EXPECT_EQ(standin::TextureReferences(kA), 0);
      if (!c.drawn) {
        EXPECT_EQ(standin::TextureCalls(), 0) << "a pointer that is not Direct3D 11's was touched";
      }
    }
    EXPECT_EQ(standin::UnbalancedReleases(), 0);
  }
}

TEST_F(FrameTexture, AHandOverReplacedBeforeAnyLookTakesAndGivesUpNothingWhileTheApiIsNotKnown) {
  FrameTextureSlot slot;
  slot.HandOver(kA);
  slot.HandOver(kB);
  slot.HandOver(nullptr);
  EXPECT_EQ(standin::TextureCalls(), 0);
}

TEST_F(FrameTexture, TheSameTextureHandedOverEveryFrameIsReferencedOnceAndReachesTheFrameWithoutNewReferences) {
  standin::SetTextureApi(TextureApi::Direct3D11);
  FrameTextureSlot slot;
  slot.HandOver(kA);
  void* shown = slot.TakeForFrame(nullptr);
  ASSERT_EQ(shown, kA);
  const int calls = standin::TextureCalls();
  for (int frame = 0; frame < 50; ++frame) {
    slot.HandOver(kA);
    EXPECT_EQ(slot.TakeForFrame(shown), kA);
  }
  EXPECT_EQ(standin::TextureCalls(), calls);
  EXPECT_EQ(standin::TextureReferences(kA), 2);
  ReleaseTexture(shown);
}

TEST_F(FrameTexture, ATextureReplacedWhileAFrameShowsItKeepsOnlyTheFramesReferenceUntilTheFrameLetsGo) {
  standin::SetTextureApi(TextureApi::Direct3D11);
  FrameTextureSlot slot;
  slot.HandOver(kA);
  void* shown = slot.TakeForFrame(nullptr);
  slot.HandOver(kB);
  EXPECT_EQ(standin::TextureReferences(kA), 1);  // the frame's alone
  EXPECT_EQ(standin::TextureReferences(kB), 1);
  void* next = slot.TakeForFrame(shown);
  EXPECT_EQ(next, kB);
  EXPECT_EQ(standin::TextureReferences(kB), 2);
  ReleaseTexture(shown);
  EXPECT_EQ(standin::TextureReferences(kA), 0);
  // Back to the first texture while the frame still shows the second.
  slot.HandOver(kA);
  EXPECT_EQ(standin::TextureReferences(kB), 1);
  EXPECT_EQ(slot.TakeForFrame(next), kA);
  ReleaseTexture(next);
  ReleaseTexture(kA);
  slot.HandOver(nullptr);
  EXPECT_EQ(slot.TakeForFrame(nullptr), nullptr);
  EXPECT_EQ(standin::TextureReferences(kA), 0);
  EXPECT_EQ(standin::TextureReferences(kB), 0);
}

TEST_F(FrameTexture, AClosedSlotGivesItsReferenceUpAndHoldsNothingHandedOverLater) {
  standin::SetTextureApi(TextureApi::Direct3D11);
  {
    FrameTextureSlot slot;
    slot.HandOver(kA);
    slot.Close();
    EXPECT_EQ(standin::TextureReferences(kA), 0);
    slot.HandOver(kB);
    EXPECT_EQ(standin::TextureReferences(kB), 0);
    EXPECT_EQ(slot.Peek(), nullptr);
    EXPECT_EQ(slot.TakeForFrame(nullptr), nullptr);
  }
  {
    FrameTextureSlot slot;
    slot.HandOver(kA);
  }  // the record's end
  EXPECT_EQ(standin::TextureReferences(kA), 0);
}

TEST_F(FrameTexture, TheExportHandsOverAndTheWindowsEndGivesTheReferenceUpHoweverItEnds) {
  testing::GameFolder folder;
  standin::SetTextureApi(TextureApi::Direct3D11);
  const struct {
    const char* name;
    bool closedByUser;
  } cases[] = {{"closed by its user", true}, {"destroyed by the game", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t id = ORVIK_CreateWindow(u"Map", 320, 240);
    ASSERT_NE(id, 0);
    ORVIK_SetFrameTexture(id, kA, 0, 0, 1, 1);
    ORVIK_SetFrameTexture(id, kB, 0, 0, 1, 1);
    EXPECT_EQ(standin::TextureReferences(kA), 0);
    EXPECT_EQ(standin::TextureReferences(kB), 1);
    if (c.closedByUser) {
      ASSERT_TRUE(standin::CloseByUser(id));
      EXPECT_TRUE(ReferencesReach(kB, 0));
      // The id still names the closed window; a texture set now is not held.
      ORVIK_SetFrameTexture(id, kA, 0, 0, 1, 1);
      EXPECT_EQ(standin::TextureReferences(kA), 0);
    }
    ORVIK_DestroyWindow(id);
    EXPECT_TRUE(ReferencesReach(kB, 0));
  }
  EXPECT_EQ(standin::RunningWindowThreads(), 0);
}

// The game's thread hands textures over (and none) as fast as it can while the render thread takes
// them for frames as the renderer does, keeping the last one until another comes.
TEST_F(FrameTexture, HandOversRacingFramesLeaveEveryReferenceGivenUpAndNoneGivenUpTwice) {
  standin::SetTextureApi(TextureApi::Direct3D11);
  std::vector<int> pool(4);
  FrameTextureSlot slot;
  std::atomic<bool> done{false};
  std::thread render([&] {
    void* shown = nullptr;
    while (!done.load()) {
      void* frame = slot.TakeForFrame(shown);
      if (frame != shown && shown != nullptr) ReleaseTexture(shown);
      shown = frame;
    }
    if (shown != nullptr) ReleaseTexture(shown);
  });
  for (int i = 0; i < 20000; ++i) {
    const int pick = i % 5;
    slot.HandOver(pick == 4 ? nullptr : &pool[static_cast<size_t>(pick)]);
  }
  slot.HandOver(nullptr);
  done.store(true);
  render.join();
  for (int& texture : pool) EXPECT_EQ(standin::TextureReferences(&texture), 0);
}

}  // namespace
}  // namespace orvik
