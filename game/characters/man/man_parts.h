#pragma once
// Small records a character holds by value: the list of characters a voice
// keeps speaking, the head state's bone indices and speaking flag, the
// direct-speech radio channel read from the configuration and the optics
// zoom state. The layers of heads, radio and zoom extend them.

#include <array>
#include <cstdint>

#include "config/param_entry_ptr.h"
#include "config/serialize_class.h"
#include "core/math/matrix4.h"
#include "core/strings/rstring.h"
#include "game/characters/heads/head_state.h"

class Man;

// A node of a voice's singly linked list of characters; only a next link.
struct ManVoiceListNode {
  ManVoiceListNode* next = nullptr;
};

// A voice that keeps mouths moving: the characters it speaks through.
class ManVoiceSource {
 public:
  // The node goes to the front of the list.
  void Link(ManVoiceListNode& node) {
    node.next = head_;
    head_ = &node;
  }
  // Walks the list from the head; false (nothing changed) when the node is
  // not in it.
  bool Unlink(ManVoiceListNode& node);
  // Drops every node without touching them (the voice forgets them).
  void Forget() { head_ = nullptr; }
  ManVoiceListNode* Head() const { return head_; }

 private:
  ManVoiceListNode* head_ = nullptr;
};

// The head: its bones (head, left eye, right eye, left upper eyelid, right
// upper eyelid, left lower eyelid, right lower eyelid, left pupil, right
// pupil), whether it speaks, and the face's grimaces, blinks, visemes and
// lip sync.
struct ManHeadState {
  static constexpr int32_t kBoneCount = 9;
  std::array<int32_t, kBoneCount> bones{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool speaking = false;
  HeadState face;
  // Switching on restarts the random visemes.
  void SetSpeaking(bool on) {
    speaking = on;
    face.SetSpeaking(on);
  }
  // The grimace (an index into the head type's) the face returns to.
  void SetDefaultGrimace(int32_t grimace) { face.SetDefaultGrimace(grimace); }
  int32_t DefaultGrimace() const { return face.DefaultGrimace(); }
};

// The grimace a character's head shows next: an index into its head
// type's grimaces, -1 for the default one.
struct ManGrimaceState {
  int32_t wantedGrimace = -1;
};

// --- frame smoothing (simulation/man_placement_and_views.cpp) ---
// A frame interpolator: while active, each step blends the character's
// frame toward the target by the factor, and the factor moves toward its
// target value by at most the rate.
struct ManFrameSmoothing {
  bool active = false;
  Matrix4 target = kIdentityMatrix4;
  float factor = 0.0f;
  float targetFactor = 1.0f;
  float rate = 0.0f;
};

// The channel of direct speech: its configuration class and kind. The
// radio layer gives it its message queue and transmission.
struct CharacterRadioChannel {
  static constexpr int32_t kDirectSpeakingKind = 5;
  // A missing class leaves the defaults.
  CharacterRadioChannel(const ParamEntryPtr& channelClass, int32_t channelKind)
      : config(channelClass), kind(channelKind) {}
  ParamEntryPtr config;
  int32_t kind;
};

// The optics zoom of one character; set up for it at construction.
struct CharacterZoom : public SerializeClass {
  // Every view starts at the character's initial one.
  void InitFromEntity(const Man& man);
  const Man* owner = nullptr;
  float fov = 0.0f;
  // --- the zoom step and its archive form (soldier/soldier_zoom.cpp) ---
  // The view the step zoom heads to, and the wanted one.
  float fovTarget = 0.0f;
  float fovWanted = 0.0f;
  bool zoomLock = false;
  bool lookAroundToggleEnabled = false;
  bool lookAroundEnabled = false;
  bool forceLookAround = false;
  // While positive free look is blocked; counts down while look-around is
  // released.
  int32_t lookAroundLocked = 0;
  // All three views take the value.
  void SetAll(float value) { fov = fovTarget = fovWanted = value; }
  // "fovWanted" and the look-around toggles; a load puts every view on the
  // wanted one.
  LSError Serialize(ParamArchive& archive) override;
};
