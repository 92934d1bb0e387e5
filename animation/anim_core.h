#pragma once
// The object that ties the animation graph system to the engine: it makes
// the animation system module, interns every animation name (bones,
// events, variables, nodes, tags, functions) as a 32-bit id, hands out the
// graph allocator, keeps the pool of pose evaluators and the node-type
// registry, and switches the remote debugger (none on the server).
//
// A name id is the byte offset of the interned text in the core's name
// buffer; -1 stands for no name. Ids are stable for the life of the core
// and equal for equal texts (case-sensitive). Interning is thread-safe:
// the resource loader thread interns while the main thread does.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "animation/anim_allocator.h"
#include "src/system/static_buffer.h"

namespace zrn {

class AnimationSystem;
class AnimBlockReader;
class AnimBlockWriter;
class Engine;
class IAnimGraph;
class IAnimGraphControl;
class IResourceManager;
class ResourceLoader;

class AnimEvaluator;

class AnimGraphInstance;

// The remote animation debugger's endpoint: it learns of every graph
// instance made and destroyed while it is attached. The server builds
// none; the core holds one only when a debugger module attaches it.
class IAnimDebugger {
 public:
  virtual ~IAnimDebugger() = default;
  virtual void Update() = 0;
  virtual void AddInstance(AnimGraphInstance& instance) = 0;
  virtual void RemoveInstance(AnimGraphInstance& instance) = 0;
};

// The kinds of animation files by number, 0 having none.
inline constexpr std::array<const char*, 9> kAnimFileKindExtensions = {
    nullptr, "aw", "ast", "asi", "agr", "asy", "ae", "anm", "txa"};
// The extension of a kind, null for 0 and unknown numbers.
const char* AnimFileKindExtension(int32_t kind);

// A graph node type of the static list: its name and its factory.
using AnimNodeFactory = void* (*)(AnimAllocator& allocator);
struct AnimNodeTypeEntry {
  const char* name;
  AnimNodeFactory factory;
};
// The program's node types; graph node kinds add themselves here.
std::span<const AnimNodeTypeEntry> StaticAnimNodeTypes();

// A 3x4 transform: aside, up and direction axes, then the position.
struct AnimTransform34 {
  float axes[3][3];
  float position[3];
};

class AnimCore {
 public:
  static constexpr uint32_t kNameBufferSize = 2097152;

  // The first core made becomes the current one.
  static std::unique_ptr<AnimCore> Create(Engine* engine, int32_t creationFlag);
  // Clears the current core when it is this one, then deletes it.
  static void Destroy(std::unique_ptr<AnimCore> core);
  static AnimCore* Current();

  AnimCore(Engine* engine, int32_t creationFlag);
  virtual ~AnimCore();
  AnimCore(const AnimCore&) = delete;
  AnimCore& operator=(const AnimCore&) = delete;

  // 0 removes the debugger; 1 to 3 make one of type mode - 1 when there
  // is none and run its update once (never on the server, whose start-up
  // passes 0). Every call sets the debug transform.
  virtual void SetDebugMode(int32_t mode);
  // The debugger, null when off (always on the server).
  IAnimDebugger* Debugger() const { return debugger_.get(); }
  // For a debugger module: the core runs its update once and owns it
  // until SetDebugMode(0); one already attached is kept and the new one
  // dropped.
  void AttachDebugger(std::unique_ptr<IAnimDebugger> debugger);
  // The half turn about the vertical axis, after the first SetDebugMode;
  // null before.
  const AnimTransform34* GetDebugTransform() const { return debugTransform_; }
  int32_t DebugMode() const { return debugMode_; }

  // -1 for null and empty texts, and once the buffer is full (said once).
  int32_t InternName(const char* text);
  int32_t InternNameN(const char* text, uint32_t length);
  // The id of a text interned before, without interning; -1 when it never
  // was or for null; the empty text's id for "".
  int32_t FindName(const char* text);
  // The text of an id; null for -1 and ids outside the buffer.
  const char* NameText(int32_t id) const;

  // A free evaluator after its begin hook, or null at once when none is.
  AnimEvaluator* AcquireEvaluator();
  void ReleaseEvaluator(AnimEvaluator* evaluator);

  // The game's animation binders' control states: one per graph
  // instance, made for the graph's controls (index and owner are not
  // used); null without a graph.
  IAnimGraphControl* CreateGraphControl(IAnimGraph* graph, int32_t index, void* owner);
  void DestroyGraphControl(IAnimGraphControl* control);
  bool ReadGraphControlState(IAnimGraphControl* control, AnimBlockReader& reader);
  bool WriteGraphControlState(const IAnimGraphControl* control, AnimBlockWriter& writer);

  // Runs the object's destructor and frees it through the allocator.
  template <typename Object>
  void DestroyAllocated(Object* object) {
    if (object == nullptr) return;
    object->~Object();
    allocator_->Free(object);
  }

  // The system the core made. It holds its first reference until the
  // start-up hands it to the engine with ReleaseSystem.
  AnimationSystem& System() const { return *system_; }
  // Gives the core's reference of the system to the caller.
  AnimationSystem* ReleaseSystem();
  AnimAllocator& Allocator() const { return *allocator_; }
  Engine* GetEngine() const { return engine_; }
  int32_t CreationFlag() const { return creationFlag_; }
  // The node types by interned name, in the static list's order.
  struct NodeType {
    AnimNodeFactory factory;
    int32_t nameId;
  };
  const std::vector<NodeType>& NodeTypes() const { return nodeTypes_; }
  uint32_t NameBytesUsed() const { return names_.Used(); }

 private:
  int32_t IdOf(const char* interned);

  Engine* engine_;
  int32_t creationFlag_;
  AnimationSystem* system_;
  bool holdsSystem_ = true;
  AnimAllocator* allocator_;
  const AnimTransform34* debugTransform_ = nullptr;
  int32_t debugMode_ = 0;
  std::unique_ptr<IAnimDebugger> debugger_;
  IStaticBuffer names_;
  std::atomic<bool> reportedFull_{false};
  std::mutex poolLock_;
  std::vector<std::unique_ptr<AnimEvaluator>> pool_;
  std::vector<NodeType> nodeTypes_;
  // The authored file kinds' loaders, registered with the resource
  // manager current at construction.
  IResourceManager* loaderManager_ = nullptr;
  std::vector<ResourceLoader*> authoredLoaders_;
};

}  // namespace zrn
