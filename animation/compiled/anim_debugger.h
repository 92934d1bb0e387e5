#pragma once
// The remote animation debugger: a tool on this machine connects over TCP,
// lists the compiled graph instances, selects one and receives its whole
// state every frame, pins its variables, replaces its graph on the fly,
// asks for its entity's bone names, chooses bones whose transforms are
// drawn, and reloads every animation. Made only when the engine's
// animation-debugging switch is set (never on the dedicated server); it
// listens on the loopback address only, since it takes a whole compiled
// graph from whoever connects.
//
// The wire, both ways: u32 type, u32 payload length, the payload (little
// endian; strings are a u32 length and the characters).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "core/math/vector3.h"
#include "src/system/sockets.h"

namespace zrn {

class AnimBlockWriter;
class AnimGraphInstance;

// One bone of the entity an instance animates, in its evaluated pose.
struct AnimDebugBone {
  // -1: outside the program-wide bone numbering.
  int32_t globalIndex = -1;
  // Index of the parent in the entity's list; -1 for a root bone.
  int32_t parent = -1;
  // Relative to the parent (a root's to the model).
  AnimTransform34 local{};
};

// What the debugger reads of an instance's entity.
class AnimDebugEntity {
 public:
  virtual ~AnimDebugEntity() = default;
  virtual AnimTransform34 Placement() const = 0;
  // Empty when the entity has no skeleton data.
  virtual std::vector<AnimDebugBone> Bones() const = 0;
};

// The entity an instance belongs to, null for none; without a lookup no
// instance belongs to one.
using AnimDebugEntityLookup = std::function<const AnimDebugEntity*(const AnimGraphInstance&)>;

// A shape drawn for the bone selection: a line from `from` to `to`, or a
// box from `from` to `to` placed by `placement`. Colours are ARGB.
struct AnimDebugShape {
  bool box = false;
  Vector3 from;
  Vector3 to;
  AnimTransform34 placement{};
  uint32_t argb = 0;
};

class RemoteAnimDebugger final : public IAnimDebugger {
 public:
  static constexpr uint16_t kBasePort = 48974;
  // A longer announcement closes the client.
  static constexpr uint32_t kMaxPayload = 4u * 1024u * 1024u;
  // Bytes the tool may leave unread before it is dropped.
  static constexpr size_t kMaxQueuedBytes = 64u * 1024u * 1024u;

  enum Message : uint32_t {
    kListInstances = 0,
    kSelect = 1,
    kDeselect = 2,
    kReplaceGraph = 3,
    kPinValue = 4,
    kUnpinValue = 5,
    kReloadAnimations = 7,
    kBoneNames = 8,
    kSelectBones = 9,
  };
  enum Packet : uint32_t { kInstanceList = 0, kInstanceState = 2, kBoneList = 4 };

  // Type 0, 1 or 2 listens on port 48974 + type (any free loopback port
  // when that one is taken).
  RemoteAnimDebugger(int32_t type, AnimCore& core);
  ~RemoteAnimDebugger() override;
  RemoteAnimDebugger(const RemoteAnimDebugger&) = delete;
  RemoteAnimDebugger& operator=(const RemoteAnimDebugger&) = delete;

  void Update() override;
  void AddInstance(AnimGraphInstance& instance) override;
  void RemoveInstance(AnimGraphInstance& instance) override;

  void SetEntityLookup(AnimDebugEntityLookup lookup) { entityOf_ = std::move(lookup); }
  // One whole message, as the receive step hands it on.
  void Dispatch(uint32_t type, std::span<const uint8_t> payload);

  // Waits until the tool's bytes (or its close) can be read, at most the
  // time-out; false when none came or no tool is connected. For a caller
  // that steps the debugger itself and must not step before the tool's
  // message has arrived.
  bool WaitForTool(int timeoutMs);
  // The port listened on, 0 when not listening.
  uint16_t ListeningPort() const { return listeningPort_; }
  bool HasClient() const { return SocketIsValid(client_); }
  AnimGraphInstance* Selected() const { return selected_; }
  const std::vector<AnimGraphInstance*>& Instances() const { return instances_; }
  const std::vector<int32_t>& BoneSelection() const { return boneSelection_; }
  const std::vector<AnimDebugShape>& Shapes() const { return shapes_; }
  size_t QueuedPackets() const { return queue_.size(); }

 private:
  struct QueuedPacket {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
  };

  void Listen();
  void Receive();
  void Send();
  // The client lost: listening again, nothing queued or half-read, the
  // selection's pins released and the selection gone.
  void Reset();
  void Queue(uint32_t type, const AnimBlockWriter& payload);
  void QueueInstanceList();
  void QueueState();
  void QueueBoneNames();
  void Deselect();
  void ReplaceGraph(std::span<const uint8_t> graph);
  void ReloadAnimations();
  void SelectBones(std::span<const uint8_t> payload);
  void DrawSelection();
  const AnimDebugEntity* EntityOf(const AnimGraphInstance& instance) const;

  const uint16_t port_;
  AnimCore& core_;
  SocketHandle listener_;
  SocketHandle client_;
  uint16_t listeningPort_ = 0;
  std::vector<uint8_t> received_;
  std::deque<QueuedPacket> queue_;
  size_t queuedBytes_ = 0;
  size_t firstSent_ = 0;
  std::vector<AnimGraphInstance*> instances_;
  AnimGraphInstance* selected_ = nullptr;
  std::vector<int32_t> boneSelection_;
  uint32_t boneSelectionValue_ = 0;
  std::vector<AnimDebugShape> shapes_;
  AnimDebugEntityLookup entityOf_;
};

}  // namespace zrn
