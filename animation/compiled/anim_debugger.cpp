/*
 * Serves one remote tool at a time over a loopback TCP connection and lets it list graph
 * instances, select one, pin its values, replace its graph and have chosen bones drawn. Update
 * drives this: it accepts a client, lets Receive cut the bytes into messages for Dispatch, queues
 * the selected instance's state, sends what the socket takes and rebuilds the debug shapes.
 * Replies pass through Queue, and Send works them off in order. A failed transfer or an exceeded
 * limit ends in Reset, so after Queue, Receive or Send both the client and the selection may be
 * gone.
 */
#include "animation/compiled/anim_debugger.h"

#include <algorithm>
#include <cstring>

#include "animation/anim_block_stream.h"
#include "animation/animation.h"
#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_system.h"
#include "resources/resource_manager.h"

namespace zrn {
namespace anim_debugger {

// A message starts with its type and the length of its payload, four bytes each with the low byte
// first. The length leaves out these eight bytes.
constexpr size_t kHeaderBytes = 8;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBoneBox = 0x1F2F2F2Fu;
// The selection that stands for every bone.
constexpr int32_t kAllBones = -2;

// Puts the number together byte by byte, so neither alignment nor the byte order of the machine
// matters: 10 02 00 00 in hex gives 0x210. The casts come before the shifts because a byte would
// otherwise be shifted as a signed int.
uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

uint64_t ReadU64(const uint8_t* at) { return static_cast<uint64_t>(ReadU32(at)) | static_cast<uint64_t>(ReadU32(at + 4)) << 32; }

// The axes are rows weighted by the point's coordinates, with the position added: for unit axes
// and position (5, 0, 0), the point (0, 0, 2) becomes (5, 0, 2).
Vector3 Apply(const AnimTransform34& transform, const Vector3& point) {
  Vector3 out(transform.position[0], transform.position[1], transform.position[2]);
  for (int i = 0; i < 3; ++i) {
    out.x += point[i] * transform.axes[i][0];
    out.y += point[i] * transform.axes[i][1];
    out.z += point[i] * transform.axes[i][2];
  }
  return out;
}

Vector3 Axis(const AnimTransform34& transform, int i) {
  return Vector3(transform.axes[i][0], transform.axes[i][1], transform.axes[i][2]);
}

// The child's transform seen from the parent's frame.
AnimTransform34 Combine(const AnimTransform34& parent, const AnimTransform34& child) {
  AnimTransform34 out{};
  // With axes as rows the child's matrix stands on the left of the product. Applying the result to
  // a point equals applying child first and parent second, so the arguments cannot be swapped.
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      out.axes[i][k] = 0.0f;
      for (int j = 0; j < 3; ++j) out.axes[i][k] += child.axes[i][j] * parent.axes[j][k];
    }
  }
  const Vector3 position = Apply(parent, Vector3(child.position[0], child.position[1], child.position[2]));
  out.position[0] = position.x, out.position[1] = position.y, out.position[2] = position.z;
  return out;
}

}  // namespace anim_debugger

// The type is clamped, so types 0 to 2 get a port each and a type of 7 shares kBasePort + 2 with
// type 2.
RemoteAnimDebugger::RemoteAnimDebugger(int32_t type, AnimCore& core)
    : port_(static_cast<uint16_t>(kBasePort + std::clamp(type, 0, 2))), core_(core) {
  Listen();
}

RemoteAnimDebugger::~RemoteAnimDebugger() {
  // Pins live in the instance's values and would go on holding them after the tool is gone.
  if (selected_ != nullptr) selected_->ClearPins();
  SocketClose(client_);
  SocketClose(listener_);
}

void RemoteAnimDebugger::Listen() {
  SocketClose(listener_);
  listeningPort_ = 0;
  // The loopback address only, its fallback port too.
  for (const uint16_t port : {port_, uint16_t{0}}) {
    if (!SocketCreateTcp(listener_)) return;
    if (SocketBindLoopback(listener_, port) && SocketSetNonBlocking(listener_, true) && SocketListen(listener_, 1)) {
      listeningPort_ = listener_.socket.LocalPort();
      return;
    }
    SocketClose(listener_);
  }
}

bool RemoteAnimDebugger::WaitForTool(int timeoutMs) {
  // Returns at once when no tool is connected; the timeout covers waiting for data, not for a
  // connection.
  if (!SocketIsValid(client_)) return false;
  bool readable = true;
  return SocketSelect(client_, &readable, nullptr, nullptr, timeoutMs) && readable;
}

void RemoteAnimDebugger::Update() {
  if (!SocketIsValid(client_) && SocketIsValid(listener_) && SocketAccept(listener_, client_)) {
    SocketSetNonBlocking(client_, true);
    // With the listener closed no second tool can connect; Reset opens it again once this client
    // is dropped.
    SocketClose(listener_);
    listeningPort_ = 0;
  }
  if (SocketIsValid(client_)) Receive();
  // Tested again because Receive may have dropped the client. QueueState may do so too, but Reset
  // leaves the queue empty, and Send then does nothing.
  if (SocketIsValid(client_)) {
    if (selected_ != nullptr) QueueState();
    Send();
  }
  DrawSelection();
}

void RemoteAnimDebugger::Receive() {
  using anim_debugger::kHeaderBytes;
  for (;;) {
    // The header is read first, and only then is the payload length known. For a length of 12,
    // wanted is 8 on the first pass and 20 on the next. A partial message stays in received_ for
    // the next Update.
    size_t wanted = kHeaderBytes;
    if (received_.size() >= kHeaderBytes) wanted += anim_debugger::ReadU32(received_.data() + 4);
    const size_t have = received_.size();
    if (have < wanted) {
      // Exactly what the message still lacks: never a byte of the next.
      received_.resize(wanted);
      size_t got = 0;
      if (!SocketReceive(client_, received_.data() + have, wanted - have, got)) {
        // The buffer was grown before the read, so it is cut back to the bytes that really
        // arrived, here and after a successful read.
        received_.resize(have);
        Reset();
        return;
      }
      received_.resize(have + got);
      if (got == 0) return;
      if (received_.size() < wanted) continue;
    }
    // The buffer stops at exactly eight bytes on the way to every message, so the limit is checked
    // before any room is made for the payload. A message without payload goes straight on to
    // Dispatch.
    if (received_.size() == kHeaderBytes) {
      const uint32_t length = anim_debugger::ReadU32(received_.data() + 4);
      if (length > kMaxPayload) {
        AnimLog(kAnimLogWarning, "Animation debugger: a message of %u bytes is over the %u allowed, client dropped",
                length, kMaxPayload);
        Reset();
        return;
      }
      if (length > 0) continue;
    }
    const uint32_t type = anim_debugger::ReadU32(received_.data());
    // Moved out because the handler may end in Reset, which clears received_ while the payload is
    // still being read.
    const std::vector<uint8_t> message = std::move(received_);
    received_.clear();
    Dispatch(type, std::span<const uint8_t>(message).subspan(kHeaderBytes));
    if (!SocketIsValid(client_)) return;
  }
}

void RemoteAnimDebugger::Send() {
  while (!queue_.empty()) {
    const std::vector<uint8_t>& bytes = queue_.front().bytes;
    size_t sent = 0;
    if (!SocketSend(client_, bytes.data() + firstSent_, bytes.size() - firstSent_, sent)) {
      Reset();
      return;
    }
    firstSent_ += sent;
    // The socket took only part of the packet; firstSent_ remembers where to go on in the next
    // Update. queuedBytes_ counts whole packets and falls only when one is finished.
    if (firstSent_ < bytes.size()) return;
    queuedBytes_ -= bytes.size();
    queue_.pop_front();
    firstSent_ = 0;
  }
}

void RemoteAnimDebugger::Reset() {
  SocketClose(client_);
  queue_.clear();
  queuedBytes_ = 0;
  firstSent_ = 0;
  received_.clear();
  // Has to come before Deselect, which forgets the instance whose pins are to be cleared.
  if (selected_ != nullptr) selected_->ClearPins();
  Deselect();
  Listen();
}

void RemoteAnimDebugger::Queue(uint32_t type, const AnimBlockWriter& payload) {
  // Without a client nothing is kept, so instances may come and go freely before a tool connects.
  if (!SocketIsValid(client_)) return;
  QueuedPacket packet;
  packet.type = type;
  packet.bytes.resize(anim_debugger::kHeaderBytes + payload.Size());
  const uint32_t length = static_cast<uint32_t>(payload.Size());
  for (int i = 0; i < 4; ++i) {
    packet.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(type >> (8 * i));
    packet.bytes[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(length >> (8 * i));
  }
  if (payload.Size() > 0) std::memcpy(packet.bytes.data() + anim_debugger::kHeaderBytes, payload.Data(), payload.Size());
  // A newer state replaces one the tool has not started to read.
  if (type == kInstanceState && !queue_.empty() && queue_.back().type == kInstanceState &&
      (queue_.size() > 1 || firstSent_ == 0)) {
    queuedBytes_ -= queue_.back().bytes.size();
    queue_.pop_back();
  }
  queuedBytes_ += packet.bytes.size();
  queue_.push_back(std::move(packet));
  // Counted after the new packet is added, so one large packet can exceed the limit by itself. The
  // Reset also clears the selection, and callers must not use selected_ after this.
  if (queuedBytes_ > kMaxQueuedBytes) {
    AnimLog(kAnimLogWarning, "Animation debugger: the tool reads nothing (%zu bytes waiting), client dropped",
            queuedBytes_);
    Reset();
  }
}

void RemoteAnimDebugger::QueueInstanceList() {
  AnimBlockWriter payload;
  // The position in this list is the number that kSelect sends back, so the list is queued again
  // whenever instances_ changes.
  payload.WriteValue(static_cast<uint32_t>(instances_.size()));
  for (const AnimGraphInstance* instance : instances_) {
    const char* const name = instance->System().Name().Name();
    payload.WriteString(name != nullptr ? name : "");
    payload.WriteValue(instance->System().GraphId());
  }
  Queue(kInstanceList, payload);
}

void RemoteAnimDebugger::QueueState() {
  AnimBlockWriter payload;
  payload.WriteValue(uint32_t{2});
  // Needs a selected instance; Update checks for one before the call.
  selected_->SaveStateById(payload);
  Queue(kInstanceState, payload);
}

void RemoteAnimDebugger::QueueBoneNames() {
  AnimBlockWriter payload;
  const AnimDebugEntity* const entity = EntityOf(*selected_);
  if (entity != nullptr) {
    const std::vector<AnimDebugBone> bones = entity->Bones();
    uint32_t mapped = 0;
    // The count precedes the entries, so the mapped bones are counted in a pass of their own.
    // Bones with a global index of -1 are in neither the count nor the entries, and an entity
    // without bones gives an empty payload.
    for (const AnimDebugBone& bone : bones) mapped += bone.globalIndex != -1 ? 1 : 0;
    if (!bones.empty()) payload.WriteValue(mapped);
    for (const AnimDebugBone& bone : bones) {
      if (bone.globalIndex == -1) continue;
      payload.WriteValue(static_cast<uint32_t>(bone.globalIndex));
      const char* const name = core_.System().GetBoneName(bone.globalIndex);
      payload.WriteString(name != nullptr ? name : "");
    }
  }
  Queue(kBoneList, payload);
}

void RemoteAnimDebugger::AddInstance(AnimGraphInstance& instance) {
  instances_.push_back(&instance);
  QueueInstanceList();
}

void RemoteAnimDebugger::RemoveInstance(AnimGraphInstance& instance) {
  const auto found = std::find(instances_.begin(), instances_.end(), &instance);
  if (found == instances_.end()) return;
  *found = instances_.back();
  // The last instance fills the gap, so the order changes: removing A from A, B, C leaves C, B.
  // The selection is a plain pointer and is dropped along with its instance.
  instances_.pop_back();
  if (selected_ == &instance) Deselect();
  QueueInstanceList();
}

void RemoteAnimDebugger::Deselect() {
  selected_ = nullptr;
  boneSelection_.clear();
  boneSelectionValue_ = 0;
  shapes_.clear();
}

const AnimDebugEntity* RemoteAnimDebugger::EntityOf(const AnimGraphInstance& instance) const {
  return entityOf_ ? entityOf_(instance) : nullptr;
}

void RemoteAnimDebugger::Dispatch(uint32_t type, std::span<const uint8_t> payload) {
  using anim_debugger::ReadU32;
  using anim_debugger::ReadU64;
  switch (type) {
    case kListInstances:
      QueueInstanceList();
      return;
    case kSelect:
      // A short payload or a number past the end of the list leaves the current selection alone.
      if (payload.size() >= 4 && ReadU32(payload.data()) < instances_.size()) {
        AnimGraphInstance* const chosen = instances_[ReadU32(payload.data())];
        Deselect();
        selected_ = chosen;
      }
      return;
    case kDeselect:
      Deselect();
      return;
    case kReplaceGraph:
      if (selected_ != nullptr) ReplaceGraph(payload);
      return;
    case kPinValue:
    case kUnpinValue: {
      // Pinning takes an eight-byte id and four bytes of value, 12 in all; unpinning needs only
      // the id.
      if (selected_ == nullptr || payload.size() < (type == kPinValue ? 12u : 8u)) return;
      const uint64_t id = ReadU64(payload.data());
      AnimGraphVars& values = selected_->Values();
      for (size_t i = 0; i < values.Count(); ++i) {
        AnimGraphValue& value = values[i];
        if (value.def == nullptr || value.def->id != id) continue;
        if (type == kPinValue) {
          // The four bytes are copied as they are, with no conversion to the value's type. Only
          // the first value with a matching id is changed.
          std::memcpy(value.raw, payload.data() + 8, 4);
          value.pinned = true;
          value.age = 2;
          selected_->RaiseStamp();
        } else {
          value.pinned = false;
        }
        return;
      }
      return;
    }
    case kReloadAnimations:
      ReloadAnimations();
      return;
    case kBoneNames:
      // QueueBoneNames uses selected_ unchecked, so the test has to be made here.
      if (selected_ != nullptr && EntityOf(*selected_) != nullptr) QueueBoneNames();
      return;
    case kSelectBones:
      SelectBones(payload);
      return;
    default:
      return;
  }
}

void RemoteAnimDebugger::ReplaceGraph(std::span<const uint8_t> graph) {
  // The system is the resource manager's object, which its instances
  // share: the live edit replaces it for all of them.
  auto& system = const_cast<AnimSystem&>(selected_->System());
  // The states are written one after another into a single block without marks between them, so
  // the instances must be read back in the order of this list.
  std::vector<AnimGraphInstance*> users;
  AnimBlockWriter saved;
  for (AnimGraphInstance* instance : instances_) {
    if (&instance->System() != &system) continue;
    users.push_back(instance);
    instance->SaveStateById(saved);
  }
  // Everything is saved before this call because the states belong to the old graph. On failure
  // the instances are neither reset nor loaded.
  if (!system.Replace(graph.data(), graph.size())) {
    AnimLog(kAnimLogError, "Animation debugger: the replacement graph does not load, the instances keep theirs");
    return;
  }
  AnimBlockReader reader(saved.Data(), saved.Size());
  for (AnimGraphInstance* instance : users) {
    instance->Reset();
    instance->LoadStateById(reader);
  }
}

void RemoteAnimDebugger::ReloadAnimations() {
  IResourceManager* const manager = CurrentResourceManager();
  if (manager == nullptr) return;
  // Collected first, so that the manager's list is not being walked while Reload runs.
  std::vector<ResourceObject*> animations;
  for (ResourceObject* object : manager->GetObjects()) {
    if (object != nullptr && object->IsKindOf(&Animation::kTypeInfo)) animations.push_back(object);
  }
  for (ResourceObject* animation : animations) {
    const char* const name = animation->Name().Name() != nullptr ? animation->Name().Name() : "";
    AnimLog(kAnimLogProgress, "Reloading Animations:");
    if (animation->Reload(nullptr)) {
      AnimLog(kAnimLogProgress, "%s Reloaded", name);
    } else {
      AnimLog(kAnimLogError, "Error %s", name);
    }
  }
}

void RemoteAnimDebugger::SelectBones(std::span<const uint8_t> payload) {
  using anim_debugger::ReadU32;
  shapes_.clear();
  if (payload.size() < 8) return;
  const uint32_t count = ReadU32(payload.data());
  // Dividing the room instead of multiplying the count keeps a huge count from overflowing: a
  // payload of 16 bytes allows (16 - 8) / 4 = 2 bones.
  if (count > (payload.size() - 8) / 4) return;
  if (selected_ == nullptr || EntityOf(*selected_) == nullptr) return;
  boneSelectionValue_ = ReadU32(payload.data() + 4);
  // A count of 0 empties the selection, and DrawSelection then adds no shapes.
  boneSelection_.resize(count);
  for (uint32_t i = 0; i < count; ++i) boneSelection_[i] = static_cast<int32_t>(ReadU32(payload.data() + 8 + 4 * i));
}

void RemoteAnimDebugger::DrawSelection() {
  using namespace anim_debugger;
  if (selected_ == nullptr || boneSelection_.empty()) return;
  const AnimDebugEntity* const entity = EntityOf(*selected_);
  if (entity == nullptr) return;
  shapes_.clear();
  const AnimTransform34 placement = entity->Placement();
  // The starting point lies two units along the placement's third axis, but the three lines follow
  // the world axes, since their offsets are added after the transform.
  const Vector3 origin = Apply(placement, Vector3(0, 0, 2));
  shapes_.push_back({false, origin, origin + Vector3(1, 0, 0), {}, kRed});
  shapes_.push_back({false, origin, origin + Vector3(0, 1, 0), {}, kGreen});
  shapes_.push_back({false, origin, origin + Vector3(0, 0, 1), {}, kBlue});

  const std::vector<AnimDebugBone> bones = entity->Bones();
  const bool all = boneSelection_.size() == 1 && boneSelection_[0] == kAllBones;
  const AnimTransform34* const rootCorrection = core_.GetDebugTransform();
  // Model space up the parent chains: a parent comes before its children
  // or is combined on the way (a chain is no longer than the list).
  std::vector<AnimTransform34> model(bones.size());
  std::vector<bool> done(bones.size(), false);
  // Collects the bones from index up to a root or a finished bone, then combines them in reverse.
  // For a chain 0, 1, 2 from the root, asking for 2 gathers 2, 1, 0 and works out 0 first; asking
  // for 1 later returns the stored result.
  const auto modelOf = [&](size_t index) {
    std::vector<size_t> chain;
    // The size limit ends the walk when parents form a loop or a bone names itself as parent.
    for (size_t at = index; !done[at] && chain.size() <= bones.size();) {
      chain.push_back(at);
      const int32_t parent = bones[at].parent;
      if (parent < 0 || static_cast<size_t>(parent) >= bones.size()) break;
      at = static_cast<size_t>(parent);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const AnimDebugBone& bone = bones[*it];
      // A bone with no valid parent, or with itself as parent, is a root, and only roots take the
      // debug correction; their children inherit it through the product.
      const bool root = bone.parent < 0 || static_cast<size_t>(bone.parent) >= bones.size() || bone.parent == static_cast<int32_t>(*it);
      if (root) {
        model[*it] = rootCorrection != nullptr ? Combine(*rootCorrection, bone.local) : bone.local;
      } else {
        model[*it] = Combine(model[static_cast<size_t>(bone.parent)], bone.local);
      }
      done[*it] = true;
    }
    return model[index];
  };
  for (size_t i = 0; i < bones.size(); ++i) {
    const AnimDebugBone& bone = bones[i];
    // Bones are chosen by global index, while parents are positions in the bones list; the two
    // numberings must not be mixed.
    const bool chosen = all || std::find(boneSelection_.begin(), boneSelection_.end(), bone.globalIndex) !=
                                   boneSelection_.end();
    if (!chosen) continue;
    const AnimTransform34 world = Combine(placement, modelOf(i));
    // The corners are in the bone's own space, a cube 0.05 wide that world puts in place. The
    // lines that follow hold finished world positions, so their transform stays empty.
    shapes_.push_back({true, Vector3(-0.025f, -0.025f, -0.025f), Vector3(0.025f, 0.025f, 0.025f), world, kBoneBox});
    const Vector3 at = Apply(world, Vector3());
    shapes_.push_back({false, at, at + Axis(world, 0) * 0.1f, {}, kRed});
    shapes_.push_back({false, at, at + Axis(world, 1) * 0.1f, {}, kGreen});
    shapes_.push_back({false, at, at + Axis(world, 2) * 0.1f, {}, kBlue});
    // A root gets no white line, as there is no other bone to join it to. The parent need not be
    // selected itself.
    if (bone.parent >= 0 && static_cast<size_t>(bone.parent) < bones.size() && bone.parent != static_cast<int32_t>(i)) {
      const Vector3 parentAt = Apply(Combine(placement, modelOf(static_cast<size_t>(bone.parent))), Vector3());
      shapes_.push_back({false, at, parentAt, {}, kWhite});
    }
  }
}

}  // namespace zrn
