// The node types of authored graphs, loaded from graph files through the
// resource manager and evaluated pass by pass: the commands they write,
// the times and handles they report, their records across passes, what
// their files say when bad, and the guard against cyclic links.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_command_buffer.h"
#include "animation/authored/anim_debug_points.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "core/clock.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/byte_buffer.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace authored_node_types_test {

// The largest finite float, standing for "no end" in these tests: a looping source reports it as
// its remaining time, and nodes without a sync clock report its negative as their advance.
// Neighbouring floats up here lie about 2e31 apart, so a near-comparison with a tolerance of 1e-5
// amounts to an equality check.
constexpr float kBig = 3.4028235e38f;

// One command of a pass, decoded.
struct WrittenCommand {
  // Fields that a command's kind does not carry keep these defaults, so a test can compare whole
  // sequences without asking for the kind first.
  int kind = -1;
  int32_t animation = -1;
  float time = 0.0f;
  float rootDelta = 0.0f;
  float weight = 0.0f;
  uint8_t extra = 0;
  // The default is -2 because -1 is a value a real command carries: a reference command with -1
  // ends the outermost buffer use.
  int32_t bufferId = -2;
};

// Walks the byte stream from the first command to the last and turns each one into a plain record,
// keeping the order of evaluation. The tests index into that order, for example input, input,
// blend.
std::vector<WrittenCommand> Decoded(const AnimCommandBuffer& buffer) {
  std::vector<WrittenCommand> out;
  // An empty buffer returns before an iterator is made, so the loop below runs just for buffers
  // that hold a command.
  if (buffer.Empty()) return out;
  for (AnimCommandBuffer::Iterator it = buffer.Begin(); !it.Done(); it.Next()) {
    WrittenCommand command;
    command.kind = it.Kind();
    if (it.Kind() == kAnimCommandSample) {
      AnimSampleCommand sample;
      // The bytes are copied out instead of cast in place, so the read does not rely on the
      // alignment of the command in the stream. The length is the size of the command as written,
      // which may be less than the struct's own size.
      std::memcpy(&sample, it.Command(), kAnimSampleCommandBytes);
      command.animation = sample.animation;
      command.time = sample.time;
      command.rootDelta = sample.rootDeltaTime;
      command.extra = sample.extra;
    } else if (it.Kind() == kAnimCommandBlend) {
      AnimBlendCommand blend;
      std::memcpy(&blend, it.Command(), kAnimBlendCommandBytes);
      command.weight = blend.weight;
    } else if (it.Kind() == kAnimCommandNamePose || it.Kind() == kAnimCommandReferencePose) {
      // This local hides the parameter of the same name inside the branch. The iterator was made
      // from the parameter earlier and is not affected.
      AnimBufferIdCommand buffer;
      std::memcpy(&buffer, it.Command(), sizeof buffer);
      command.bufferId = buffer.bufferId;
    }
    out.push_back(command);
  }
  return out;
}

// What one pass left: the commands and the outputs at the top.
struct PassResult {
  // A decoded copy, not a view: the next pass resets the command buffer, while results of earlier
  // passes stay readable.
  std::vector<WrittenCommand> commands;
  float remaining = 0.0f;
  float syncAdvance = 0.0f;
  // A state clock for the machine above to use; a BlendN is expected to leave the negative of kBig
  // here.
  float stateTime = 0.0f;
  // The node's record handle after the pass, or -1 when the node keeps nothing between passes.
  int32_t handle = -1;
  std::vector<int32_t> tags;
};

// One unnamed group with the five sources the tests use. The group and the source list carry
// explicit counts, so a test that writes its own template has to change count and list together.
constexpr const char* kNodeTypesTemplate =
    "$animsettemplate {\n #ngrouptypes 1\n $groupType {\n  #ngroupnames 0\n  #nanims 5\n"
    "  $anims { action idle ilo run walk }\n }\n}\n";
// One sync line named "stride" whose cycles begin at the event "foot". The walk clip is the one
// that has this event, twice, which makes it the clip for the synchronised sources.
constexpr const char* kNodeTypesSync = "$synctable {\n $syncline stride {\n  foot 0.0\n }\n}\n";

// Builds a small data folder, mounts it and runs a real resource manager over it, so each graph
// goes through the same loading path as a shipped one. A test writes node text, loads it with
// Graph, then drives single nodes with Pass. Files that a test wants to replace must be written
// before its first call to Graph, because the animation set instance is loaded once and kept.
class AuthoredNodeTypesTest : public ::testing::Test {
 protected:
  // The order matters: the files exist before the folder is mounted, the file system is current
  // before the manager is made, and the core comes last.
  AuthoredNodeTypesTest() {
    File("anims/set.ast", kNodeTypesTemplate);
    File("anims/set.asy", kNodeTypesSync);
    // 31 frames at 30 per second: one second each.
    File("anims/idle.anm", Clip("[]"));
    File("anims/run.anm", Clip("[]"));
    // Frame 6 at 30 frames per second puts "hit" at 0.2 s.
    File("anims/action.anm", Clip(R"([{"frame": 6, "name": "hit"}])"));
    // Frames 0 and 15 lie at 0 s and 0.5 s, so the one-second clip splits into two equal sync
    // cycles.
    File("anims/walk.anm", Clip(R"([{"frame": 0, "name": "foot"}, {"frame": 15, "name": "foot"}])"));
    // Frames 6 and 18 lie at 0.2 s and 0.6 s, which gives an in-loop-out source a loop of 0.4 s
    // and a tail of 0.4 s after it.
    File("anims/ilo.anm", Clip(R"([{"frame": 6, "name": "in"}, {"frame": 18, "name": "out"}])"));
    File("anims/set.asi",
         "$animsetinstance {\n #template \"anims/set.ast\"\n #nparents 0\n #nsources 5\n $animations {\n"
         "  action anims/action.anm\n  idle anims/idle.anm\n  ilo anims/ilo.anm\n  run anims/run.anm\n"
         "  walk anims/walk.anm\n }\n}\n");
    EXPECT_TRUE(fileSystem_.AddPath((folder_.Path() / "data").c_str(), 0, "data", 10, 0));
    SetFileSystem(&fileSystem_);
    // The loader hook is in place just while the manager is created and made current, and is
    // cleared again below. Clips still load later, so the manager has taken the hook up by then;
    // installing it after the constructor would be too late.
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
    manager_ = std::make_unique<IResourceManager>();
    manager_->MakeCurrent();
    InstallAnimationResourceLoaders(nullptr, nullptr);
    core_ = std::make_unique<AnimCore>(nullptr, 0);
  }
  // Teardown runs against the order of construction: the graph control goes back to the core while
  // the core lives, and the held resources are released while their manager lives.
  ~AuthoredNodeTypesTest() override {
    if (control_ != nullptr) core_->DestroyGraphControl(control_);
    for (ResourceObject* object : held_) object->Release();
    // The manager first: its loader thread may still be reading a clip
    // that interns its names in the core.
    manager_.reset();
    core_.reset();
    // The global pointer is cleared before the file system member it points to is destroyed, which
    // happens after this body.
    SetFileSystem(nullptr);
  }

  // Builds the bytes of a clip in memory with the animation builder. The argument is the text of a
  // JSON array and is pasted in as the value of "events", so "[]" means no events. The single bone
  // moves one metre-like unit along y from frame 0 to frame 30.
  static std::string Clip(const std::string& events) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(
        R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [{"bone": "upper", "position": {"frames": [0, 30],
            "values": [[0, 0, 0], [0, 1, 0]]}}], "events": )" +
            events + "}",
        "", error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
  }
  // Writes below the mounted "data" folder, so the path given here is the path that graph and set
  // files use. Writing a path again replaces its content for loads that have not happened yet.
  void File(const std::string& path, const std::string& text) { folder_.Write("data/" + path, text); }

  // A graph of one sheet holding the nodes, with the variables "speed"
  // (float) and "leave" (bool) and the command "Go".
  IAnimGraph* Graph(const std::string& nodes, int version = 5) {
    // Each call takes a new number, so graphs built in a loop do not share a file name. The save
    // test counts on the first graph of a test being g0.
    const std::string name = "graphs/g" + std::to_string(graphCount_++);
    // The nodes go into a sub-file and the main file lists it, so each load covers both files.
    // Both carry the same version number.
    File(name + "_sub.agr", "$AnimGraph " + std::to_string(version) + " {\n $Sheet \"Main\" {\n" + nodes + " }\n}\n");
    File(name + ".agr", "$AnimGraph " + std::to_string(version) +
                            " {\n #AnimSetTemplate \"anims/set.ast\"\n #AnimSyncTable \"anims/set.asy\"\n"
                            " $Controls {\n  $Commands {\n   Go 3\n  }\n  $Vars {\n"
                            "   #Var speed float 0 0 400 \"\"\n   #Var leave bool 0 \"\"\n  }\n"
                            "  $Expressions {\n  }\n" +
                            std::string(version >= 4 ? "  $DebugControls {\n  }\n" : "") + " }\n $Files {\n  \"" +
                            name + "_sub.agr\"\n }\n}\n");
    // A graph with faulty nodes is still returned, with its last load marked as failed; the tests
    // for bad files rely on getting the object. Null is handed on to the caller's assertion.
    ResourceObject* const object = manager_->GetObject(std::string_view(name + ".agr"), 0);
    if (object == nullptr) return nullptr;
    // The reference obtained from the manager is given back in the destructor, so graphs from
    // earlier calls stay loaded until the test ends.
    held_.push_back(object);
    auto* const graph = static_cast<IAnimGraph*>(object);
    // The previous control is destroyed along with its variable values and records. A handle from
    // an earlier graph therefore means nothing after this call, and tests that loop over graphs
    // start each one with -1.
    if (control_ != nullptr) core_->DestroyGraphControl(control_);
    control_ = core_->CreateGraphControl(graph, -1, nullptr);
    // The first graph loads the instance; later calls get the same one back at once.
    instance_ = Instance();
    return graph;
  }

  // Returns the cached instance, or loads it and waits until its clips have arrived, so that
  // passes sample finished clips. It does not store the result itself; Graph does that, which is
  // why Graph has to come before helpers such as Id.
  IAnimSetInstance* Instance() {
    if (instance_ != nullptr) return instance_;
    ResourceObject* const object = manager_->GetObject(std::string_view("anims/set.asi"), 0);
    if (object == nullptr) return nullptr;
    held_.push_back(object);
    auto* const instance = static_cast<IAnimSetInstance*>(object);
    // The instance asks for its clips on the loader thread.
    for (const char* source : {"action", "idle", "ilo", "run", "walk"}) {
      // The empty selection asks for the default column of the source's group. A source without an
      // animation gives null, which the wait and the check below accept; one test removes four of
      // the five on purpose.
      const Animation* const clip =
          instance->GetAnimation(instance->ResolveSource(instance->Template()->FindSource(source), {}));
      // Each source gets up to ten seconds, so a clip that never arrives fails the check after the
      // loop instead of hanging the test run.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // Three signs are watched because no single one is enough: the manager may have loads
      // queued, the clip may have one pending, and a clip that has just been created has no frames
      // yet.
      while (clip != nullptr && (manager_->GetPendingLoadCount() != 0 || clip->PendingLoad() != nullptr ||
                                 clip->FrameCount() == 0) &&
             std::chrono::steady_clock::now() < deadline) {
        // Loads are completed by updating the manager on this thread, so the loop has to call it
        // repeatedly; waiting without it would not move the loads forward. The yield gives the
        // loader thread time to run.
        manager_->Update(GetPerformanceTicks(), 15.0);
        std::this_thread::yield();
      }
      EXPECT_TRUE(clip == nullptr || clip->FrameCount() == 31) << source;
    }
    return instance;
  }

  // The animation index that a sample command carries for a source in the default column. Sources
  // with several columns need a selection and are resolved in the test that uses them.
  int32_t Id(const char* source) {
    IAnimSetInstance* const instance = Instance();
    return instance->ResolveSource(instance->Template()->FindSource(source), {});
  }

  // Writes a graph variable by name. The assertion leaves just this helper: an unknown name marks
  // the test as failed, but the caller goes on.
  void Set(const char* variable, float value) {
    const int32_t index = control_->Controls().FindVariable(AnimFindName(variable));
    ASSERT_GE(index, 0);
    // Variable values are kept as 32-bit integers, so a float goes in as its bit pattern. Writing
    // 2.0f as a converted integer would store 2, which reads back as a tiny float near zero.
    control_->Values()[static_cast<size_t>(index)] = std::bit_cast<int32_t>(value);
  }
  void SetBool(const char* variable, bool value) {
    const int32_t index = control_->Controls().FindVariable(AnimFindName(variable));
    ASSERT_GE(index, 0);
    // A bool is stored as the integer 1 or 0, not as the bits of a float.
    control_->Values()[static_cast<size_t>(index)] = value ? 1 : 0;
  }

  // One pass over the node; handle carries the node's record between passes.
  PassResult Pass(AnimNode* node, float time, float delta, int32_t& handle, AnimDebugPointList* points = nullptr,
                  float syncTime = 0.0f) {
    // Commands and events belong to one pass. Without the reset they would pile up and the counts
    // in the tests would be wrong from the second pass on.
    commands_.Reset();
    events_.clear();
    AnimEvalContext context;
    context.control = control_;
    context.animSet = instance_;
    context.animSetTemplate = instance_ != nullptr ? instance_->Template() : nullptr;
    context.time = time;
    context.deltaTime = delta;
    context.syncTime = syncTime;
    context.commands = &commands_;
    context.eventList = &events_;
    context.points = points;
    context.active = active_;
    // One entry per group, set back to column 0 before each pass. The vector outlives the pass, so
    // a test can check afterwards that group selects left it as they found it.
    selection_.assign(context.animSetTemplate != nullptr ? context.animSetTemplate->GroupCount() : 0, 0);
    context.groupSelection = selection_;
    // The node is dereferenced here, so a test must have found it first. The handle goes in as the
    // record of the last pass, or -1 for none, and the line below replaces it with the one to hand
    // in next time.
    EvaluateAnimInput(*node, node, context, handle);
    handle = context.outgoingHandle;
    // Closes the pass on the control, once for each evaluation, before a further pass can begin.
    if (control_ != nullptr) control_->EndEvaluation();
    PassResult result;
    result.commands = Decoded(commands_);
    result.remaining = context.remainingTime;
    result.syncAdvance = context.syncAdvance;
    result.stateTime = context.stateTime;
    result.handle = context.outgoingHandle;
    // The context's tag array has a fixed size; just the first tagCount entries were written by
    // this pass.
    result.tags.assign(context.tags.begin(), context.tags.begin() + context.tagCount);
    return result;
  }
  // For single passes: starts without a record and drops the one the node returns. A node tested
  // across passes needs the form above with a handle of its own.
  PassResult Pass(AnimNode* node, float time, float delta) {
    int32_t handle = -1;
    return Pass(node, time, delta, handle);
  }

  // Joins the captured lines into one text. Tests search it for a message and also print it when a
  // check fails, so the output shows what was logged instead.
  std::string Logged() const {
    std::string text;
    for (const animation_test::LoggedLine& line : log_.Lines()) text += line.text + "\n";
    return text;
  }

  // Declared first and so destroyed last: messages logged while the other members are built or
  // torn down still have somewhere to go.
  animation_test::LogLines log_;
  // Comes before the file system mounted on it, so the folder is removed after the file system is
  // gone.
  vorn::test::TempDir folder_;
  IFileSystemPosix fileSystem_{false};
  std::unique_ptr<IResourceManager> manager_;
  std::unique_ptr<AnimCore> core_;
  // Resources obtained by the tests, one reference each, released together in the destructor. A
  // test that loads something by itself has to add it here.
  std::vector<ResourceObject*> held_;
  IAnimGraphControl* control_ = nullptr;
  IAnimSetInstance* instance_ = nullptr;
  AnimCommandBuffer commands_{IAnimAllocatorGlobal::Instance()};
  std::vector<AnimFiredEvent> events_;
  std::vector<int32_t> selection_;
  // Handed to each pass as the context's active flag. The variable update test switches it to
  // false to see recorded values come back.
  bool active_ = true;
  int graphCount_ = 0;
};

// The text builders from here on write one node each, in the order in which the node type reads
// its fields. Name and tag come first, and the loop word is given as "loop" or "noloop" without
// quotes.
std::string SourceNode(const std::string& name, const std::string& source, const std::string& loop,
                       const std::string& tag = "") {
  return "  $Node AnimNodeSource {\n   \"" + name + "\" \"" + tag + "\"\n   \"" + source + "\" " + loop + "\n  }\n";
}

// The weight is the text of an expression, so "1.0" and "speed" both work. It is the share of the
// second input. The flags allow the blend to drop a negligible input: 3 allows it at both ends,
// while 2 keeps both inputs when the weight is 0.
std::string BlendNode(const std::string& name, const std::string& weight, const std::string& first,
                      const std::string& second, int flags) {
  return "  $Node AnimNodeBlend {\n   \"" + name + "\" \"\"\n   \"" + weight + "\" \"" + first + "\" \"" + second +
         "\" " + std::to_string(flags) + "\n  }\n";
}

// Each input line is a threshold followed by a quoted link. A cyclic blend ends with one more
// threshold without a link, the point where the value wraps to the first input.
std::string BlendNNode(const std::string& name, const std::string& value, bool cyclic, const std::string& curve,
                       const std::string& inputs) {
  return "  $Node AnimNodeBlendN {\n   \"" + name + "\" \"\"\n   \"" + value + "\" " + (cyclic ? "1" : "0") + " " +
         curve + "\n   $Inputs {\n" + inputs + "   }\n  }\n";
}

// The link names the node that the state plays, and the start text is an expression checked when
// the machine first runs. An empty start is used for states that are entered through a transition.
std::string StateBody(const std::string& name, const std::string& link, const std::string& start,
                      const std::string& storage, int exit, const std::string& tag = "") {
  return "    $State {\n     \"" + name + "\" \"" + tag + "\" \"" + link + "\" \"" + start + "\" " + storage + " " +
         std::to_string(exit) + "\n    }\n";
}

// An empty source state stands for any state. The number called after picks the pass: 0 is tested
// before the current state is evaluated, 1 after it, when the state's remaining time is known.
std::string TransitionBody(const std::string& from, const std::string& to, const std::string& condition,
                           const std::string& duration, int after, const std::string& curve = "Lin") {
  return "    $Transition {\n     \"" + from + "\" \"" + to + "\" \"" + condition + "\" \"" + duration + "\" \"\" " +
         std::to_string(after) + " " + curve + "\n    }\n";
}

// The counts 2 and 1 in the text are fixed, while callers pass one to three states and none to
// three transitions. The tests expect these to load all the same, the third state included, so the
// lists are read by their content.
std::string MachineNode(const std::string& name, const std::string& states, const std::string& transitions,
                        const std::string& tag = "") {
  return "  $Node AnimNodeStateMachine {\n   \"" + name + "\" \"" + tag + "\"\n   $States 2 {\n" + states +
         "   }\n   $Transitions 1 {\n" + transitions + "   }\n  }\n";
}

// The time is an expression for the normalised time, from 0 at the clip's start to 1 at its end.
std::string PoseNode(const std::string& name, const std::string& source, const std::string& time) {
  return "  $Node AnimNodePose {\n   \"" + name + "\" \"\"\n   \"" + source + "\" \"" + time + "\"\n  }\n";
}

// The row value y comes before the column value x, and the clip is "walk" in each case. The table
// is one quoted string that may contain line breaks, one line per row.
std::string Pose2Node(const std::string& name, const std::string& y, const std::string& x, const std::string& table) {
  return "  $Node AnimNodePose2 {\n   \"" + name + "\" \"\"\n   \"walk\" \"" + y + "\" \"" + x + "\" \"" + table +
         "\"\n  }\n";
}

// Serves the saving and the using node, which have the same fields: the input and the name of the
// buffer.
std::string BufferNode(const std::string& type, const std::string& name, const std::string& link,
                       const std::string& buffer) {
  return "  $Node " + type + " {\n   \"" + name + "\" \"\"\n   \"" + link + "\" \"" + buffer + "\"\n  }\n";
}

std::string GroupSelectNode(const std::string& name, const std::string& link, const std::string& group,
                            const std::string& column) {
  return "  $Node AnimNodeGroupSelect {\n   \"" + name + "\" \"\"\n   \"" + link + "\" \"" + group + "\" \"" +
         column + "\"\n  }\n";
}

// The last argument is the count followed by name and flags for each variable, unquoted, such as
// "2 speed 5 leave 0".
std::string VarUpdateNode(const std::string& name, const std::string& link, const std::string& variables) {
  return "  $Node AnimNodeVarUpdate {\n   \"" + name + "\" \"\"\n   \"" + link + "\" " + variables + "\n  }\n";
}

// The fields of one queue item in the order of the file, with defaults for those a test does not
// care about: no interrupt expression, no start time, fades of 0.3 s, not interrupting, restart
// on.
struct QueueItemText {
  std::string link;
  std::string start;
  std::string interrupt = "";
  std::string startTime = "";
  float blendIn = 0.3f;
  float blendOut = 0.3f;
  // Set to 1, the item cuts the running items when it starts; at 0 it waits its turn.
  int interrupts = 0;
  int restart = 1;
};

std::string QueueNode(const std::string& name, const std::string& mainLink, const std::vector<QueueItemText>& items) {
  std::string text = "  $Node AnimNodeQueue {\n   \"" + name + "\" \"\"\n   \"" + mainLink + "\"\n   $items " +
                     std::to_string(items.size()) + " {\n";
  for (const QueueItemText& item : items)
    text += "    $item {\n     \"" + item.link + "\" \"" + item.start + "\" \"" + item.interrupt + "\" \"" +
            item.startTime + "\" " + std::to_string(item.blendIn) + " " + std::to_string(item.blendOut) + " " +
            std::to_string(item.interrupts) + " " + std::to_string(item.restart) + "\n    }\n";
  return text + "   }\n  }\n";
}

// The ramp the queue is expected to apply to its linear fades. It keeps 0, 0.5 and 1 where they
// are and flattens both ends: 1/3 gives 7/27, about 0.259. There is no clamping, so callers pass
// shares between 0 and 1.
float Smoothstep(float w) {
  return w * w * (3.0f - 2.0f * w);
}

// Sources

TEST_F(AuthoredNodeTypesTest, SourcesPlayOnceOrLoopedAndReportTheirRemainingTime) {
  // Both nodes play the same clip, so differences in the results come from the loop word alone.
  IAnimGraph* const graph = Graph(SourceNode("Once", "walk", "noloop") + SourceNode("Looped", "walk", "loop"));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  // The sampled time is the pass time plus the step. Played once, 0.95 + 0.1 stops at the end 1.0,
  // so the root moves by just the 0.05 that was played and nothing remains. Looped, 1.1 + 0.1
  // wraps to 0.2, and -0.3 + 0.1 wraps upwards to 0.8, not to a negative time.
  const struct {
    const char* node;
    float time;
    float delta;
    float t;
    float d;
    float remaining;
  } cases[] = {
      {"Once", 0.95f, 0.1f, 1.0f, 0.05f, 0.0f},
      {"Once", 0.2f, 0.1f, 0.3f, 0.1f, 0.7f},
      {"Looped", 1.1f, 0.1f, 0.2f, 0.1f, kBig},
      {"Looped", -0.3f, 0.1f, 0.8f, 0.1f, kBig},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " at " + std::to_string(c.time));
    const PassResult result = Pass(graph->FindNode(c.node), c.time, c.delta);
    ASSERT_EQ(result.commands.size(), 1u);
    EXPECT_EQ(result.commands[0].kind, kAnimCommandSample);
    EXPECT_EQ(result.commands[0].animation, Id("walk"));
    EXPECT_NEAR(result.commands[0].time, c.t, 1e-5f);
    EXPECT_NEAR(result.commands[0].rootDelta, c.d, 1e-5f);
    EXPECT_EQ(result.commands[0].extra, 15) << "the trailing byte";
    EXPECT_NEAR(result.remaining, c.remaining, 1e-5f);
    EXPECT_EQ(result.syncAdvance, -kBig);
    // A plain source works from the pass time alone, so it asks for no record.
    EXPECT_EQ(result.handle, -1);
  }
}

TEST_F(AuthoredNodeTypesTest, SourcesFireTheEventsTheyPassAndReportAMissingAnimation) {
  // Written before the first graph is loaded, so the instance starts with one clip. "idle" is
  // still a source of the template, so the node itself is good and the gap shows up just when it
  // is evaluated.
  File("anims/set.asi", "$animsetinstance {\n #template \"anims/set.ast\"\n #nparents 0\n #nsources 5\n"
                        " $animations {\n  action anims/action.anm\n }\n}\n");
  IAnimGraph* const graph = Graph(SourceNode("Hit", "action", "noloop") + SourceNode("Gone", "idle", "noloop"));
  ASSERT_NE(graph, nullptr);
  // The span excludes its start and includes its end, so an event on the border of two passes
  // fires in one of them and not in both.
  PassResult result = Pass(graph->FindNode("Hit"), 0.1f, 0.15f);
  ASSERT_EQ(events_.size(), 1u) << "the event at 0.2 s lies in (0.1, 0.25]";
  EXPECT_EQ(events_[0].nameId, AnimFindName("hit"));
  // The step from 0.3 to 0.4 s passes no event. Each pass clears the list, so the earlier "hit"
  // cannot be seen here.
  Pass(graph->FindNode("Hit"), 0.3f, 0.1f);
  EXPECT_TRUE(events_.empty());

  AnimDebugPointList points;
  int32_t handle = -1;
  // The point list collects what nodes report while they are evaluated. The command still comes
  // out, so a blend above finds the pose it counts on.
  result = Pass(graph->FindNode("Gone"), 0.0f, 0.1f, handle, &points);
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_EQ(result.commands[0].animation, -1) << "an empty pose";
  EXPECT_FLOAT_EQ(result.remaining, 0.1f);
  ASSERT_EQ(points.MessageCount(), 1u);
  EXPECT_NE(points.Message(0).find("Gone"), std::string::npos);
  EXPECT_NE(points.Message(0).find("Animation missing idle"), std::string::npos);
}

// Runs the source with a steady clock, first while its expression is false, then after it turns
// true. Pass time and handle carry over between the two loops, so the second starts from the loop
// count reached in the first.
TEST_F(AuthoredNodeTypesTest, InLoopOutLoopsUntilItsExpressionHoldsThenPlaysToTheEnd) {
  IAnimGraph* const graph = Graph(
      "  $Node AnimNodeSourceInLoopOut {\n   \"Ilo\" \"\"\n   \"ilo\" \"in\" \"out\" \"leave\"\n  }\n");
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  AnimNode* const node = graph->FindNode("Ilo");
  // In at 0.2 s, out at 0.6 s: the loop is 0.4 s long.
  int32_t handle = -1;
  float time = 0.0f;
  std::vector<float> played;
  // Each pass samples at u = time + 0.1. From 0.6 on, whole loops of 0.4 s are taken off: the
  // seventh pass has u = 0.7 and samples 0.7 - 0.4 = 0.3. Twelve passes reach u = 1.2, two loops
  // in.
  for (int pass = 0; pass < 12; ++pass) {
    const PassResult result = Pass(node, time, 0.1f, handle);
    ASSERT_EQ(result.commands.size(), 1u);
    played.push_back(result.commands[0].time);
    // While the loop may still go on there is no known end, so the source reports none.
    EXPECT_EQ(result.remaining, kBig);
    EXPECT_GE(handle, 0) << "the loop count lives in a record";
    time += 0.1f;
  }
  for (const float t : played) {
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 0.6f + 1e-5f) << "never past the out event while looping";
  }
  EXPECT_NEAR(played[6], 0.3f, 1e-4f) << "u = 0.7 is 0.1 into the second loop";
  SetBool("leave", true);
  float remaining = kBig;
  float last = 0.0f;
  // With two loops behind it, 0.8 s in all, the clip's end lies at u = 1.8. That is about six
  // passes away, and the limit of ten keeps the loop finite if the source never leaves.
  for (int pass = 0; pass < 10 && remaining != 0.0f; ++pass) {
    const PassResult result = Pass(node, time, 0.1f, handle);
    remaining = result.remaining;
    last = result.commands[0].time;
    time += 0.1f;
  }
  EXPECT_EQ(remaining, 0.0f) << "played to the end";
  EXPECT_NEAR(last, 1.0f, 1e-5f);
}

TEST_F(AuthoredNodeTypesTest, InLoopOutWithTheOutEventBeforeTheInEventPlaysOnce) {
  // The names are swapped here: the loop would begin at 0.6 s and end at 0.2 s, a negative length.
  // Such a source ignores its expression, which is false and would otherwise loop for ever, and
  // clamps 50 s to the end of the clip.
  IAnimGraph* const graph = Graph(
      "  $Node AnimNodeSourceInLoopOut {\n   \"Ilo\" \"\"\n   \"ilo\" \"out\" \"in\" \"false\"\n  }\n");
  ASSERT_NE(graph, nullptr);
  int32_t handle = -1;
  const PassResult result = Pass(graph->FindNode("Ilo"), 50.0f, 0.1f, handle);
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_FLOAT_EQ(result.commands[0].time, 1.0f);
  EXPECT_EQ(result.remaining, 0.0f);
}

TEST_F(AuthoredNodeTypesTest, SynchronisedSourceFollowsTheSyncClockThroughTheCycles) {
  IAnimGraph* const graph = Graph(
      "  $Node AnimNodeSourceSync {\n   \"Sync\" \"\"\n   \"walk\" loop \"stride\"\n  }\n"
      "  $Node AnimNodeSourceSync {\n   \"NoLine\" \"\"\n   \"walk\" loop \"nothing\"\n  }\n");
  ASSERT_NE(graph, nullptr);
  // "foot" at 0 and 0.5 s: two cycles of half a second.
  int32_t handle = -1;
  // A sync time counts cycles: its whole part picks the cycle and its fraction the place within
  // it. 1.5 is half way through the second cycle, 0.5 + 0.5 * 0.5 = 0.75 s.
  PassResult result = Pass(graph->FindNode("Sync"), 0.0f, 0.0f, handle, nullptr, 1.5f);
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_NEAR(result.commands[0].time, 0.75f, 1e-5f) << "the middle of the second cycle";
  EXPECT_EQ(result.remaining, kBig);
  // 0.25 of the first half-second cycle is 0.125 s. The step of 0.1 s does not move the sample; it
  // comes out as an advance in cycles, 0.1 / 0.5 = 0.2, for the owner of the sync clock to add.
  result = Pass(graph->FindNode("Sync"), 0.0f, 0.1f, handle, nullptr, 0.25f);
  EXPECT_NEAR(result.commands[0].time, 0.125f, 1e-5f);
  EXPECT_NEAR(result.syncAdvance, 0.2f, 1e-4f) << "0.1 s of a 0.5 s cycle";
  // An unknown sync line does not stop the node. It samples the start of the clip and still
  // reports a small advance, so a clock driven by it keeps moving.
  result = Pass(graph->FindNode("NoLine"), 0.0f, 0.1f, handle, nullptr, 0.25f);
  EXPECT_EQ(result.commands[0].time, 0.0f);
  EXPECT_FLOAT_EQ(result.syncAdvance, 0.01f) << "the defaults without a sync line";
  EXPECT_NE(Logged().find("sync line \"nothing\" not found"), std::string::npos) << Logged();
}

// States and state machines

TEST_F(AuthoredNodeTypesTest, MachineStartsInTheLastStateWhoseStartConditionHolds) {
  // B and C both may start, and A may not. C is expected, so the search does not stop at the first
  // state that holds.
  IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Run", "run", "loop") +
                                  SourceNode("Walk", "walk", "loop") +
                                  MachineNode("Machine",
                                              StateBody("A", "Idle", "false", "realtime", 0) +
                                                  StateBody("B", "Run", "true", "realtime", 0) +
                                                  StateBody("C", "Walk", "true", "realtime", 0),
                                              ""));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  const PassResult result = Pass(graph->FindNode("Machine"), 0.0f, 0.1f);
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_EQ(result.commands[0].animation, Id("walk"));
  EXPECT_EQ(result.remaining, kBig) << "not an exit state";
}

TEST_F(AuthoredNodeTypesTest, StatesKeepTheirOwnClockFromWhenTheyWereEntered) {
  // Neither source loops, so the sampled times show each state's clock directly without wrapping.
  IAnimGraph* const graph = Graph(
      SourceNode("Idle", "idle", "noloop") + SourceNode("Run", "run", "noloop") +
      MachineNode("Machine", StateBody("A", "Idle", "true", "realtime", 0) + StateBody("B", "Run", "", "realtime", 0),
                  TransitionBody("A", "B", "speed > 1", "0.5", 0)));
  ASSERT_NE(graph, nullptr);
  AnimNode* const machine = graph->FindNode("Machine");
  int32_t handle = -1;
  PassResult result;
  // The pass times 100, 101 and 102 are far beyond the clip. If the state used them, the sample
  // would sit at the end, 1.0; its own clock has made three steps of 0.1.
  for (int pass = 0; pass < 3; ++pass) result = Pass(machine, 100.0f + pass, 0.1f, handle);
  EXPECT_NEAR(result.commands[0].time, 0.3f, 1e-5f) << "the state's time, not the pass time";
  // Makes the transition's condition true for the next pass. It stays true, but the transition
  // leaves from A, so it cannot be taken again from B.
  Set("speed", 2.0f);
  result = Pass(machine, 0.0f, 0.1f, handle);
  ASSERT_EQ(result.commands.size(), 3u) << "new state, fading state, blend";
  EXPECT_EQ(result.commands[0].animation, Id("run"));
  EXPECT_NEAR(result.commands[0].time, 0.1f, 1e-5f) << "the new state's clock starts at 0";
  EXPECT_EQ(result.commands[1].animation, Id("idle"));
  EXPECT_NEAR(result.commands[1].time, 0.4f, 1e-5f) << "the old state keeps running while it fades";
  // Elapsed 0.2 of 0.5 ("Lin"): the fading state weighs 1 - 0.4.
  EXPECT_EQ(result.commands[2].kind, kAnimCommandBlend);
  EXPECT_NEAR(result.commands[2].weight, 0.6f, 1e-5f);
  // Three more steps take the fade from 0.2 to its full 0.5 s, so the last of them evaluates the
  // new state alone.
  for (int pass = 0; pass < 3; ++pass) result = Pass(machine, 0.0f, 0.1f, handle);
  EXPECT_EQ(result.commands.size(), 1u) << "the fade is over after its duration";
}

TEST_F(AuthoredNodeTypesTest, TransitionsFadeReenterAndSeeTheStateTheyLeave) {
  // The first case has no time to fade, so B is the one command. In the second, A is left for
  // itself: a fresh A, the fading old A and their blend make three commands.
  const struct {
    const char* name;
    std::string transitions;
    // Which state supplies the first command: 0 for A, playing idle, and 1 for B, playing run.
    int32_t sampledFirst;
    size_t commandCount;
  } cases[] = {
      {"a duration of 0 fades out in its first frame", TransitionBody("A", "B", "true", "0.0", 0), 1, 1},
      {"from any state re-enters the current one", TransitionBody("", "A", "true", "1.0", 0), 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IAnimGraph* const graph = Graph(
        SourceNode("Idle", "idle", "noloop") + SourceNode("Run", "run", "noloop") +
        MachineNode("Machine",
                    StateBody("A", "Idle", "true", "realtime", 0) + StateBody("B", "Run", "", "realtime", 0),
                    c.transitions));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
    int32_t handle = -1;
    const PassResult first = Pass(graph->FindNode("Machine"), 0.0f, 0.1f, handle);
    ASSERT_EQ(first.commands.size(), c.commandCount);
    EXPECT_EQ(first.commands[0].animation, c.sampledFirst == 0 ? Id("idle") : Id("run"));
  }
}

// Of the transitions that may leave the current state in a pass (from it
// or from any state), the first in the file's order whose condition holds
// is taken; a transition from another state or of the other pass is not.
TEST_F(AuthoredNodeTypesTest, TheFirstTransitionThatMayLeaveTheStateIsTaken) {
  // The durations are 0, so the entered state writes the first command at once and its clip tells
  // which transition was taken. In the second case the transition to C comes first in the file but
  // belongs to the later pass, so B wins. In the third, speed is 0 and the condition fails, which
  // leaves the one from any state.
  const struct {
    const char* name;
    std::string transitions;
    const char* sampled;
  } cases[] = {
      {"from any state before a later one from the state",
       TransitionBody("B", "C", "true", "0.0", 0) + TransitionBody("", "B", "true", "0.0", 0) +
           TransitionBody("A", "C", "true", "0.0", 0),
       "run"},
      {"one of the second pass waits for it",
       TransitionBody("A", "C", "true", "0.0", 1) + TransitionBody("A", "B", "true", "0.0", 0),
       "run"},
      {"a condition that fails passes to the next",
       TransitionBody("A", "B", "speed > 1", "0.0", 0) + TransitionBody("", "C", "true", "0.0", 0),
       "walk"},
      {"none from the state", TransitionBody("B", "C", "true", "0.0", 0), "idle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IAnimGraph* const graph =
        Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Run", "run", "loop") +
              SourceNode("Walk", "walk", "loop") +
              MachineNode("Machine",
                          StateBody("A", "Idle", "true", "realtime", 0) +
                              StateBody("B", "Run", "", "realtime", 0) +
                              StateBody("C", "Walk", "", "realtime", 0),
                          c.transitions));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
    int32_t handle = -1;
    const PassResult first = Pass(graph->FindNode("Machine"), 0.0f, 0.1f, handle);
    ASSERT_FALSE(first.commands.empty());
    // With no transition out of A, the machine stays there, so "idle" in the table means that none
    // was taken.
    EXPECT_EQ(first.commands[0].animation, Id(c.sampled));
  }
}

TEST_F(AuthoredNodeTypesTest, PassOneTransitionWaitsForTheStatesRemainingTime) {
  // The condition asks for the state's remaining time, which is known just after the state has
  // been evaluated in this pass. That is why the transition is one of the later pass.
  IAnimGraph* const graph = Graph(
      SourceNode("Idle", "idle", "noloop") + SourceNode("Run", "run", "noloop") +
      MachineNode("Machine", StateBody("A", "Idle", "true", "realtime", 0) + StateBody("B", "Run", "", "realtime", 0),
                  TransitionBody("A", "B", "GetRemainingTime() < 0.25", "0.0", 1)));
  ASSERT_NE(graph, nullptr);
  int32_t handle = -1;
  size_t pass = 0;
  PassResult result;
  // The eighth pass has index 7 and takes idle to 0.8 s, leaving 0.2, the first value below 0.25;
  // the seventh leaves 0.3. The bound of 20 ends the loop if the transition never fires.
  for (; pass < 20; ++pass) {
    result = Pass(graph->FindNode("Machine"), 0.0f, 0.1f, handle);
    // One state alone writes one command, so more than one shows the transition.
    if (result.commands.size() > 1) break;
  }
  EXPECT_EQ(pass, 7u) << "idle has 0.2 s left after its eighth step";
  // The old state's sample was already written when the transition was taken, so it comes first
  // and the new one follows. The blend weight is then the new state's share, 1.0 with no fade
  // time. In a transition of the first pass the order and the meaning of the weight are the other
  // way round.
  ASSERT_EQ(result.commands.size(), 3u);
  EXPECT_EQ(result.commands[1].animation, Id("run")) << "the new state over the one it leaves";
  EXPECT_FLOAT_EQ(result.commands[2].weight, 1.0f);
}

TEST_F(AuthoredNodeTypesTest, OnlyAnExitStateReportsItsRemainingTime) {
  // The step of 0.25 s leaves 0.75 s of idle. A state that is not an exit hides this, so a machine
  // above does not take the end of one clip for the end of this machine.
  for (const int exit : {0, 1}) {
    SCOPED_TRACE(exit);
    IAnimGraph* const graph =
        Graph(SourceNode("Idle", "idle", "noloop") +
              MachineNode("Machine", StateBody("A", "Idle", "true", "realtime", exit), ""));
    ASSERT_NE(graph, nullptr);
    const PassResult result = Pass(graph->FindNode("Machine"), 0.0f, 0.25f);
    EXPECT_NEAR(result.remaining, exit != 0 ? 0.75f : kBig, 1e-5f);
  }
}

TEST_F(AuthoredNodeTypesTest, MachineFileProblemsAreNamed) {
  // Each case breaks one part of the machine's text and lists the message that must name it. The
  // indices in the messages count from 0.
  const struct {
    std::string body;
    const char* message;
  } cases[] = {
      {MachineNode("M", "    $Thing {\n    }\n", ""), "Anim Node state machine - unknown hunk"},
      {MachineNode("M", "    $State {\n     \"Broken\" \"\"\n    }\n", ""),
       "Anim Node state machine - error loading state"},
      {MachineNode("M", StateBody("A", "Idle", "true", "realtime", 0), TransitionBody("Q", "A", "true", "0.0", 0)),
       "Anim Node state machine - unknown state Q in transition 0"},
      {MachineNode("M", StateBody("A", "Idle", "true", "realtime", 0), TransitionBody("A", "Z", "true", "0.0", 0)),
       "Anim Node state machine - ToState must be always valid - A in transition 0"},
      {MachineNode("M", StateBody("A", "Idle", "true", "realtime", 0), TransitionBody("A", "A", "nope(", "0.0", 0)),
       "Anim Node state machine - Condition invalid in transition 0"},
      {"  $Node AnimNodeStateMachine {\n   \"M\" \"\"\n   $States 0 {\n   }\n   $Transitions 0 {\n   }\n  }\n",
       "No States in state machine M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared for each case, so that a message left by an earlier one cannot satisfy the search
    // below.
    log_.Lines().clear();
    IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + c.body);
    ASSERT_NE(graph, nullptr);
    const AnimNode* const machine = graph->FindNode("M");
    // The faults end in different ways: the load fails, the node is absent, or it is kept but
    // invalid. The test accepts each of them, since the message is what tells them apart.
    EXPECT_TRUE(!graph->LastLoadSucceeded() || machine == nullptr || !machine->Valid());
    EXPECT_NE(Logged().find(c.message), std::string::npos) << Logged();
  }
}

// Blends

TEST_F(AuthoredNodeTypesTest, BlendSkipsANegligibleInputAndMarksTheHandleOfTheOtherOne) {
  // This source keeps a loop count between passes, so it has a handle to pass up. A plain source
  // has none, and the blend would have nothing to mark.
  const std::string ilo = "  $Node AnimNodeSourceInLoopOut {\n   \"Ilo\" \"\"\n   \"ilo\" \"in\" \"out\" \"false\"\n  }\n";
  IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + ilo +
                                  BlendNode("Max", "1.0", "Idle", "Ilo", 3) + BlendNode("Both", "0.0", "Idle", "Ilo", 2) +
                                  BlendNode("Kept", "speed", "Ilo", "Ilo", 3));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  int32_t handle = -1;
  PassResult result = Pass(graph->FindNode("Max"), 0.0f, 0.1f, handle);
  // At weight 1.0 the first input counts for nothing and may be dropped, so there is no blend
  // command either.
  ASSERT_EQ(result.commands.size(), 1u) << "only the second input";
  EXPECT_EQ(result.commands[0].animation, Id("ilo"));
  ASSERT_GE(handle, 0);
  // With one input playing, the blend needs no record of its own. It passes that input's handle up
  // with a mark added: 0x4000 for the second input, with the record itself in the low bits under
  // 0x1FFF.
  EXPECT_EQ(handle & 0x4000, 0x4000);
  const int32_t inner = handle & 0x1FFF;
  // The marked handle goes back in unchanged. The blend must strip the mark and give the bare
  // handle to the same input, or the source would start a new record each pass.
  Pass(graph->FindNode("Max"), 0.1f, 0.1f, handle);
  EXPECT_EQ(handle & 0x1FFF, inner) << "the input's record is handed back";

  handle = -1;
  result = Pass(graph->FindNode("Both"), 0.0f, 0.1f, handle);
  ASSERT_EQ(result.commands.size(), 3u) << "Optimize Min off: both inputs and the blend";
  EXPECT_EQ(result.commands[2].kind, kAnimCommandBlend);
  EXPECT_EQ(result.commands[2].weight, 0.0f);

  handle = -1;
  // At 0.5 neither input is negligible and both return a handle.
  Set("speed", 0.5f);
  result = Pass(graph->FindNode("Kept"), 0.0f, 0.1f, handle);
  ASSERT_EQ(result.commands.size(), 3u);
  ASSERT_GE(handle, 0);
  // Neither mark is set, so the handle is that of a record belonging to the blend, which holds the
  // handles of its two inputs.
  EXPECT_EQ(handle & 0x6000, 0) << "two handles need a record";
}

TEST_F(AuthoredNodeTypesTest, BlendNPicksTheNeighboursOfItsValue) {
  // Four inputs a quarter turn apart. The last line, without a link, closes the circle: 360 is the
  // same place as 0.
  const std::string four = "    0 \"Idle\"\n    90 \"Walk\"\n    180 \"Run\"\n    270 \"Act\"\n    360\n";
  const std::string two = "    0 \"Idle\"\n    1 \"Walk\"\n";
  // A weight of -1 means that one input plays and there is no blend to check. At 315 the value is
  // half way from 270 to the closing 360, so action and idle mix at 0.5. At 359.6 the share of
  // idle is about 0.996 and action is dropped. The cases that are not cyclic cut nine characters
  // from the list, the closing line and the line break before it.
  const struct {
    const char* name;
    std::string node;
    float value;
    std::vector<const char*> sampled;
    float weight;
  } cases[] = {
      {"cyclic half way from the last to the first", BlendNNode("N", "speed", true, "Lin", four), 315.0f,
       {"action", "idle"}, 0.5f},
      {"cyclic just short of the wrap", BlendNNode("N", "speed", true, "Lin", four), 359.6f, {"idle"}, -1.0f},
      {"past the last threshold, cyclic", BlendNNode("N", "speed", true, "Lin", four), 400.0f, {"idle"}, -1.0f},
      {"below the first threshold", BlendNNode("N", "speed", false, "Lin", four.substr(0, four.size() - 9)), -5.0f,
       {"idle"}, -1.0f},
      {"past the last threshold", BlendNNode("N", "speed", false, "Lin", four.substr(0, four.size() - 9)), 300.0f,
       {"action"}, -1.0f},
      {"S", BlendNNode("N", "speed", false, "S", two), 0.5f, {"idle", "walk"}, 0.5f},
      {"SStart", BlendNNode("N", "speed", false, "SStart", two), 0.5f, {"idle", "walk"}, 0.375f},
      {"SEnd", BlendNNode("N", "speed", false, "SEnd", two), 0.5f, {"idle", "walk"}, 0.625f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Walk", "walk", "loop") +
                                    SourceNode("Run", "run", "loop") + SourceNode("Act", "action", "loop") + c.node);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
    Set("speed", c.value);
    const PassResult result = Pass(graph->FindNode("N"), 0.0f, 0.1f);
    std::vector<int32_t> expected;
    for (const char* source : c.sampled) expected.push_back(Id(source));
    std::vector<int32_t> sampled;
    // Just the samples are compared, in their order, so the blend command does not need an entry
    // in the table.
    for (const WrittenCommand& command : result.commands)
      if (command.kind == kAnimCommandSample) sampled.push_back(command.animation);
    EXPECT_EQ(sampled, expected);
    if (c.weight >= 0.0f) {
      ASSERT_EQ(result.commands.back().kind, kAnimCommandBlend);
      EXPECT_NEAR(result.commands.back().weight, c.weight, 1e-5f);
    }
    EXPECT_EQ(result.stateTime, -kBig);
  }
}

TEST_F(AuthoredNodeTypesTest, BlendNHandsASingleInputItsStateBack) {
  // The source goes in as the first input and the value stays below the first threshold, so it is
  // the one input that plays throughout.
  IAnimGraph* const graph = Graph(
      "  $Node AnimNodeSourceInLoopOut {\n   \"Ilo\" \"\"\n   \"ilo\" \"in\" \"out\" \"leave\"\n  }\n" +
      SourceNode("Idle", "idle", "loop") + BlendNNode("N", "speed", false, "S", "    0 \"Ilo\"\n    1 \"Idle\"\n"));
  ASSERT_NE(graph, nullptr);
  Set("speed", -1.0f);
  int32_t handle = -1;
  PassResult result;
  // The in-loop-out source is told to leave once, at u = 0.5; it remembers
  // that only in the record the blend hands back.
  for (int pass = 0; pass < 8; ++pass) {
    // The expression holds in the fifth pass alone, at u = 0.5. At the last pass u = 0.8: a source
    // that remembers it has left samples 0.8, while one that forgot would loop and sample 0.8 -
    // 0.4 = 0.4.
    SetBool("leave", pass == 4);
    result = Pass(graph->FindNode("N"), 0.1f * static_cast<float>(pass), 0.1f, handle);
  }
  EXPECT_GE(handle, 0) << "the record of the one input playing";
  EXPECT_NEAR(result.commands[0].time, 0.8f, 1e-4f) << "past the out event, not looping";
}

TEST_F(AuthoredNodeTypesTest, BlendNRefusesBadCountsAndThresholds) {
  // One input more than the node's limit of sixteen, with thresholds that are otherwise in order,
  // so the count is the one thing wrong.
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "    " + std::to_string(i) + " \"Idle\"\n";
  // Thresholds must rise strictly, and equal neighbours are refused; otherwise the share between
  // two inputs would divide by zero. The third case shows that a cyclic blend's closing threshold
  // is held to the same rule.
  const struct {
    std::string node;
    const char* message;
  } cases[] = {
      {BlendNNode("N", "speed", false, "S", "    0 \"Idle\"\n    0 \"Idle\"\n"),
       "Threshold 0 must be < than threashold 1"},
      {BlendNNode("N", "speed", false, "S", "    0 \"Idle\"\n"), "Number of children must be greater than 1"},
      {BlendNNode("N", "speed", true, "S", "    0 \"Idle\"\n    1 \"Idle\"\n    1\n"),
       "Threshold 1 must be < than threashold 2"},
      {BlendNNode("N", "speed", false, "S", seventeen), "error loading node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    log_.Lines().clear();
    IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + c.node);
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->LastLoadSucceeded());
    EXPECT_NE(Logged().find(c.message), std::string::npos) << Logged();
  }
}

TEST_F(AuthoredNodeTypesTest, OlderFilesKeepTheDefaultsOfFieldsTheyLack) {
  // Version 2 files have no blend flags (the exit flag came with them).
  const std::string nodes =
      SourceNode("Idle", "idle", "loop") +
      "  $Node AnimNodeBlend {\n   \"Mix\" \"\"\n   \"0.5\" \"Idle\" \"Idle\"\n  }\n" +
      "  $Node AnimNodeStateMachine {\n   \"M\" \"\"\n   $States 1 {\n    $State {\n"
      "     \"A\" \"\" \"Idle\" \"true\" realtime 1\n    }\n   }\n   $Transitions 0 {\n   }\n  }\n";
  // The blend's text ends after its two links. In version 2 that is a complete node, and the
  // defaults are expected to allow dropping an input at either end.
  IAnimGraph* const older = Graph(nodes, 2);
  ASSERT_NE(older, nullptr);
  EXPECT_TRUE(older->LastLoadSucceeded()) << Logged();
  // The casts rely on the node types written in the text above. Casting null gives null, so
  // checking afterwards is enough.
  const auto* const mix = static_cast<const AnimNodeBlend*>(older->FindNode("Mix"));
  ASSERT_NE(mix, nullptr);
  EXPECT_TRUE(mix->optimizeMin);
  EXPECT_TRUE(mix->optimizeMax);
  const auto* const machine = static_cast<const AnimNodeStateMachine*>(older->FindNode("M"));
  ASSERT_NE(machine, nullptr);
  EXPECT_TRUE(machine->States()[0]->exit);
  log_.Lines().clear();
  // The same text read as version 5 lacks a field, so the load fails and the incomplete node
  // cannot be found in the graph.
  IAnimGraph* const newer = Graph(nodes, 5);
  ASSERT_NE(newer, nullptr);
  EXPECT_FALSE(newer->LastLoadSucceeded()) << "version 5 needs both flags";
  EXPECT_EQ(newer->FindNode("Mix"), nullptr);
}

TEST_F(AuthoredNodeTypesTest, BlendInterpolatesTheSyncAdvanceOfItsInputs) {
  IAnimGraph* const graph = Graph(
      "  $Node AnimNodeSourceSync {\n   \"Sync\" \"\"\n   \"walk\" loop \"stride\"\n  }\n" +
      SourceNode("Idle", "idle", "loop") + BlendNode("Both", "0.25", "Sync", "Sync", 3) +
      BlendNode("FirstOnly", "0.25", "Sync", "Idle", 3));
  ASSERT_NE(graph, nullptr);
  int32_t handle = -1;
  // Both inputs advance by 0.2 cycles, so the mix is 0.2 at whatever weight.
  PassResult result = Pass(graph->FindNode("Both"), 0.0f, 0.1f, handle, nullptr, 0.25f);
  EXPECT_NEAR(result.syncAdvance, 0.2f, 1e-4f);
  // Idle reports the negative of kBig as its advance. Mixing that in at 0.25 would swamp the real
  // clock, so such a value is left out and not weighted.
  result = Pass(graph->FindNode("FirstOnly"), 0.0f, 0.1f, handle, nullptr, 0.25f);
  EXPECT_NEAR(result.syncAdvance, 0.2f, 1e-4f) << "a second input without a clock leaves the first's";
}

// Links that form a cycle, and deep graphs

TEST_F(AuthoredNodeTypesTest, ACycleOfLinksEndsTheBranchWithAnEmptyPose) {
  // A takes B as its second input and B takes A as its first, so following the links without a
  // guard would never end.
  IAnimGraph* const graph =
      Graph(SourceNode("Idle", "idle", "loop") + BlendNode("A", "0.5", "Idle", "B", 3) +
            BlendNode("B", "0.5", "A", "Idle", 3));
  ASSERT_NE(graph, nullptr);
  AnimDebugPointList points;
  int32_t handle = -1;
  const PassResult result = Pass(graph->FindNode("A"), 0.0f, 0.1f, handle, &points);
  // A: Idle, then B: (A refused: empty), Idle, blend; then A's blend.
  ASSERT_EQ(result.commands.size(), 5u);
  // The refused node is replaced by an empty pose instead of nothing: B's blend still takes two
  // poses, and the rest of the graph evaluates as usual.
  EXPECT_EQ(result.commands[1].animation, -1);
  ASSERT_EQ(points.MessageCount(), 1u);
  EXPECT_NE(points.Message(0).find("reached again"), std::string::npos) << points.Message(0);
}

TEST_F(AuthoredNodeTypesTest, NestingBeyondSixtyFourNodesIsCut) {
  std::string nodes = SourceNode("Idle", "idle", "loop");
  // At weight 0.0 each blend drops its second input and goes on to the next one, which gives a
  // single chain 80 deep without branching. The limit on the total number of evaluations is not
  // reached, so the depth guard is tested alone.
  for (int i = 0; i < 80; ++i)
    nodes += BlendNode("B" + std::to_string(i), "0.0", i == 79 ? "Idle" : "B" + std::to_string(i + 1), "Idle", 3);
  IAnimGraph* const graph = Graph(nodes);
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  AnimDebugPointList points;
  int32_t handle = -1;
  const PassResult result = Pass(graph->FindNode("B0"), 0.0f, 0.1f, handle, &points);
  // Blends that drop an input add no command of their own, so what is left of the whole chain is
  // the empty pose from where it was cut. The source at the bottom is never reached.
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_EQ(result.commands[0].animation, -1);
  ASSERT_EQ(points.MessageCount(), 1u);
  EXPECT_NE(points.Message(0).find("deeper than 64"), std::string::npos);
}

TEST_F(AuthoredNodeTypesTest, InputsSharedAlongManyPathsStopAtTheEvaluationLimit) {
  // Each blend takes the next one twice: 2^40 paths down to the source.
  std::string nodes = SourceNode("Idle", "idle", "loop");
  for (int i = 0; i < 40; ++i) {
    // Both links of a blend name the same next node, so the number of evaluations doubles with
    // each level. The depth of 41 stays under the nesting limit, and the node count has to stop
    // the walk.
    const std::string next = i == 39 ? "Idle" : "D" + std::to_string(i + 1);
    nodes += BlendNode("D" + std::to_string(i), "0.5", next, next, 3);
  }
  IAnimGraph* const graph = Graph(nodes);
  ASSERT_NE(graph, nullptr);
  AnimDebugPointList points;
  int32_t handle = -1;
  const PassResult result = Pass(graph->FindNode("D0"), 0.0f, 0.1f, handle, &points);
  EXPECT_FALSE(result.commands.empty());
  // Once the limit is reached, many branches are still open. The problem is reported once for the
  // pass, not once for each of them.
  ASSERT_EQ(points.MessageCount(), 1u);
  EXPECT_NE(points.Message(0).find("more than 4096 node evaluations"), std::string::npos) << points.Message(0);
}

// The evaluator over a graph

TEST_F(AuthoredNodeTypesTest, EvaluatorRunsTheGraphAndKeepsItsRootHandleBetweenPasses) {
  const std::string ilo =
      "  $Node AnimNodeSourceInLoopOut {\n   \"Ilo\" \"\"\n   \"ilo\" \"in\" \"out\" \"false\"\n  }\n";
  // The tag on the source lets the test follow it through the blend to the evaluator's result.
  IAnimGraph* const graph = Graph(ilo + SourceNode("Idle", "idle", "loop", "Resting") +
                                  BlendNode("Root", "0.5", "Idle", "Ilo", 3));
  ASSERT_NE(graph, nullptr);
  // An evaluator is borrowed from the core and must be handed back at the end of the test, after
  // its pose.
  AnimEvaluator* const evaluator = core_->AcquireEvaluator();
  ASSERT_NE(evaluator, nullptr);
  AnimEvalInfo info;
  AnimDebugPointList points;
  AnimPose* const pose = evaluator->Evaluate(0.0f, 0.1f, instance_, control_, graph->FindNode("Root"), &info, &points);
  ASSERT_NE(pose, nullptr) << "two samples and a blend leave one pose";
  // The pose belongs to the evaluator, so it is released there once the test has seen that it
  // exists.
  evaluator->ReleasePose(pose);
  ASSERT_EQ(info.tagCount, 1u);
  EXPECT_EQ(info.tags[0], AnimFindName("Resting"));
  // Two sample commands of 20 bytes and one blend of 12 make 52.
  EXPECT_EQ(info.commandBytes, 2 * 20 + 12);
  // The evaluator takes no handle from its caller. It keeps the root's in the control under the
  // key -1, where the next pass finds it.
  const int32_t remembered = control_->GetRememberedValue(-1);
  EXPECT_GE(remembered, 0);
  EXPECT_EQ(remembered & 0x4000, 0x4000) << "only the second input has a record";
  // The text a node leaves for the debug view: its clocks and step on the way in, the place in the
  // clip, and what it reports on the way out. The looping source has no end, which prints as INF,
  // and no record, which prints as -1.
  int32_t lines = 0;
  const std::string text = points.NodeText(graph->FindNode("Idle"), lines);
  EXPECT_NE(text.find("In:\tRT:0,NT:0,DT:0.1 [ctx:-1] \n"), std::string::npos) << text;
  EXPECT_NE(text.find("0.100000 of 1.000000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Out: Rem:INF,LT:x,NDT:x [ctx:-1]\n"), std::string::npos) << text;
  core_->ReleaseEvaluator(evaluator);
}

// Poses

TEST_F(AuthoredNodeTypesTest, PoseSamplesItsClampedNormalisedTimeAndKeepsNoState) {
  // 1.5 is held at the end and a negative value at the start. The negative is written as a
  // subtraction inside the expression.
  const struct {
    const char* time;
    float sampled;
  } cases[] = {{"0.25", 0.25f}, {"1.5", 1.0f}, {"0.0 - 1.0", 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    IAnimGraph* const graph = Graph(PoseNode("P", "walk", c.time));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
    ASSERT_TRUE(graph->FindNode("P")->Valid());
    // The pass time 0.4 is there to be ignored: the expression alone decides the sample.
    const PassResult result = Pass(graph->FindNode("P"), 0.4f, 0.1f);
    ASSERT_EQ(result.commands.size(), 1u);
    EXPECT_EQ(result.commands[0].kind, kAnimCommandSample);
    EXPECT_EQ(result.commands[0].animation, Id("walk"));
    EXPECT_NEAR(result.commands[0].time, c.sampled, 1e-5f) << "the clip is one second long";
    // A pose stands still, so it moves no root, and its trailing byte is 0 where a playing source
    // writes 15.
    EXPECT_EQ(result.commands[0].rootDelta, 0.0f);
    EXPECT_EQ(result.commands[0].extra, 0);
    EXPECT_EQ(result.remaining, kBig);
    EXPECT_EQ(result.syncAdvance, -kBig);
    EXPECT_EQ(result.handle, -1);
  }
}

TEST_F(AuthoredNodeTypesTest, Pose2MapsItsValuesThroughTheTableToFrames) {
  // Each line reads as (y):(x)=frame,(x)=frame. Here the rows sit at 0, 10 and 20, and a row may
  // have any number of pairs.
  const std::string threeRows = "(0):(0)=0,(10)=20\n(10):(0)=3,(10)=9\n(20):(0)=30";
  // Within a row, frames are interpolated: x = 5 between 0=0 and 10=20 gives frame 10. Between
  // rows, the two poses are blended: at y = 5 and x = 10 the rows give frames 20 and 9 with weight
  // 0.5. On a row key the next row is still sampled, at weight 0, unless it is the last row. Frame
  // 40 is held at 31, the clip's frame count.
  const struct {
    const char* label;
    std::string table;
    const char* y;
    const char* x;
    std::vector<float> frames;
    float weight;  // of the blend, when there are two samples
  } cases[] = {
      {"one row, between its pairs", "(0):(0)=0,(10)=20", "0.0", "5.0", {10.0f}, 0.0f},
      {"one row, before its first pair", "(0):(0)=4,(10)=20", "0.0", "0.0 - 3.0", {4.0f}, 0.0f},
      {"one row, beyond its last pair", "(0):(0)=0,(10)=20", "0.0", "12.0", {20.0f}, 0.0f},
      {"below the first row", threeRows, "0.0 - 5.0", "5.0", {10.0f}, 0.0f},
      {"between two rows", threeRows, "5.0", "10.0", {20.0f, 9.0f}, 0.5f},
      {"on a row key between two rows", threeRows, "10.0", "0.0", {3.0f, 30.0f}, 0.0f},
      {"on the last row's key", threeRows, "20.0", "0.0", {30.0f}, 0.0f},
      {"a frame past the clip's end", "(0):(0)=40", "0.0", "0.0", {31.0f}, 0.0f},
      {"an x without parentheses is 0", "(0):5=4,(10)=24", "0.0", "5.0", {14.0f}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log_.Lines().clear();
    IAnimGraph* const graph = Graph(Pose2Node("P", c.y, c.x, c.table));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->FindNode("P")->Valid()) << Logged();
    const PassResult result = Pass(graph->FindNode("P"), 0.0f, 0.1f);
    // One row gives one sample; two rows give two samples and their blend.
    ASSERT_EQ(result.commands.size(), c.frames.size() == 1 ? 1u : 3u);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(result.commands[i].kind, kAnimCommandSample);
      EXPECT_EQ(result.commands[i].animation, Id("walk"));
      // The table speaks in frames and the command in seconds, at 30 frames per second.
      EXPECT_NEAR(result.commands[i].time, c.frames[i] / 30.0f, 1e-5f) << "sample " << i;
      EXPECT_EQ(result.commands[i].extra, 0);
    }
    if (c.frames.size() == 2) {
      EXPECT_EQ(result.commands[2].kind, kAnimCommandBlend);
      EXPECT_NEAR(result.commands[2].weight, c.weight, 1e-5f);
    }
    EXPECT_EQ(result.handle, -1);
  }
}

TEST_F(AuthoredNodeTypesTest, Pose2NamesTheFaultOfABadTableAndSamplesFrameZero) {
  // The faults cover a missing equals sign, an empty row, row keys without parentheses or colon, a
  // key that is not a number, and a table without a line. A row fault also brings the general
  // message in most of the cases.
  const struct {
    const char* table;
    std::vector<const char*> messages;
  } cases[] = {
      {"(0):(0)4", {"Error - cannot parse X Part", "Error parsing remmaping table"}},
      {"(0):", {"Error - cannot parse X Part", "Error parsing remmaping table"}},
      {"(0):(0)=1\n0:(0)=2", {"Error - cannot parse Y Part", "Error parsing remmaping table"}},
      {"(0)(0)=1", {"Error - cannot parse Y Part", "Error parsing remmaping table"}},
      {"(nan):(0)=1", {"Error - cannot parse Y Part"}},
      {"  \n ", {"Number of lines must be at least 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    log_.Lines().clear();
    IAnimGraph* const graph = Graph(Pose2Node("P", "0.0", "5.0", c.table));
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->FindNode("P")->Valid());
    for (const char* message : c.messages) EXPECT_NE(Logged().find(message), std::string::npos) << Logged();
    // An invalid table still gives a pose, at the clip's start. Nothing of a partly read table is
    // kept: the third case has a good first line that would give frame 1, or 1/30 s.
    const PassResult result = Pass(graph->FindNode("P"), 0.0f, 0.1f);
    ASSERT_EQ(result.commands.size(), 1u);
    EXPECT_EQ(result.commands[0].time, 0.0f);
  }
}

TEST_F(AuthoredNodeTypesTest, PosesReportAnUnknownSourceAndAMissingField) {
  // The template has no source "jump". The node stays in the graph, marked invalid, and evaluates
  // to an empty pose, so the nodes above it still work.
  IAnimGraph* graph = Graph(PoseNode("P", "jump", "0.5"));
  ASSERT_NE(graph, nullptr);
  EXPECT_NE(Logged().find("invalid source id jump"), std::string::npos) << Logged();
  EXPECT_NE(Logged().find("Invalid animation source"), std::string::npos) << Logged();
  EXPECT_FALSE(graph->FindNode("P")->Valid());
  const PassResult result = Pass(graph->FindNode("P"), 0.0f, 0.1f);
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_EQ(result.commands[0].animation, -1);
  EXPECT_EQ(result.commands[0].time, 0.0f);

  log_.Lines().clear();
  // A field that is absent from the text is a worse case than a bad value: the load itself fails.
  graph = Graph("  $Node AnimNodePose2 {\n   \"P\" \"\"\n   \"walk\" \"0.0\" \"0.0\"\n  }\n");
  ASSERT_NE(graph, nullptr);
  EXPECT_FALSE(graph->LastLoadSucceeded()) << "the table's text is missing";
}

TEST_F(AuthoredNodeTypesTest, EditorSetsThePose2TableAtOnce) {
  IAnimGraph* const graph = Graph(Pose2Node("P", "0.0", "5.0", "(0):(0)=0"));
  ASSERT_NE(graph, nullptr);
  auto* const pose = static_cast<AnimNodePose2*>(graph->FindNode("P"));
  AnimNodeEditorAcc* const accessor = pose->GetEditorAcc();
  // Properties are found by position, so the table's place, 5, is confirmed by its name before it
  // is used.
  ASSERT_EQ(accessor->GetPropertyCount(), 6u);
  const AnimPropertyDesc table = accessor->GetProperty(5);
  ASSERT_STREQ(table.name, "Table");
  AnimPropertyValue value;
  value.text = "(0):(0)=0,(10)=20";
  log_.Lines().clear();
  // The setter has to rebuild the rows from the text, not just store it. The pass below samples
  // frame 10 for x = 5, where the old table gave 0.
  table.setter(*pose, value);
  EXPECT_STREQ(table.getter(*pose).text, "(0):(0)=0,(10)=20");
  EXPECT_TRUE(log_.Lines().empty()) << "the editor's table is set without reports";
  const PassResult result = Pass(pose, 0.0f, 0.1f);
  ASSERT_EQ(result.commands.size(), 1u);
  EXPECT_NEAR(result.commands[0].time, 10.0f / 30.0f, 1e-5f);
}

// Buffers and group selects

TEST_F(AuthoredNodeTypesTest, BufferNodesNameTheirInputsPoseAndReferToANamedOneWithinTheirInput) {
  IAnimGraph* const graph =
      Graph(SourceNode("Idle", "idle", "loop") + BufferNode("AnimNodeBufferSave", "Save", "Idle", "base") +
            BufferNode("AnimNodeBufferUse", "Inner", "Idle", "upper") +
            BufferNode("AnimNodeBufferUse", "Outer", "Inner", "base"));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  const int32_t base = AnimFindName("base");
  const int32_t upper = AnimFindName("upper");

  // The name command comes after the input's commands, since it applies to the pose that they
  // leave.
  PassResult result = Pass(graph->FindNode("Save"), 0.0f, 0.1f);
  ASSERT_EQ(result.commands.size(), 2u);
  EXPECT_EQ(result.commands[0].kind, kAnimCommandSample);
  EXPECT_EQ(result.commands[1].kind, kAnimCommandNamePose) << "the pose the input left is named";
  EXPECT_EQ(result.commands[1].bufferId, base);

  // Each use refers to its name for its input and hands the outer one back.
  result = Pass(graph->FindNode("Outer"), 0.0f, 0.1f);
  // Outer sets base, Inner replaces it with upper for its own input, and the sample follows. On
  // the way out Inner puts base back, and Outer puts back -1, as nothing encloses it. The -2 of
  // the sample is the default for a command without a buffer.
  const std::vector<std::pair<int, int32_t>> expected = {{kAnimCommandReferencePose, base},
                                                         {kAnimCommandReferencePose, upper},
                                                         {kAnimCommandSample, -2},
                                                         {kAnimCommandReferencePose, base},
                                                         {kAnimCommandReferencePose, -1}};
  ASSERT_EQ(result.commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.commands[i].kind, expected[i].first) << i;
    EXPECT_EQ(result.commands[i].bufferId, expected[i].second) << i;
  }
}

TEST_F(AuthoredNodeTypesTest, NestedGroupSelectsOfOneGroupGiveTheOuterColumnBackAfterTheInnerSubtree) {
  // Replaces the template before the first load. The second group has two columns, so "weapon.aim"
  // stands for two clips, and the selection decides which one plays.
  File("anims/set.ast",
       "$animsettemplate {\n #ngrouptypes 2\n $groupType {\n  #ngroupnames 0\n  #nanims 5\n"
       "  $anims { action idle ilo run walk }\n }\n $groupType weapon {\n  #ngroupnames 2\n  #nanims 1\n"
       "  $groupnames { pistol rifle }\n  $anims { aim }\n }\n}\n");
  // The count of 7 is five plain sources plus one entry for each of the two columns.
  File("anims/set.asi",
       "$animsetinstance {\n #template \"anims/set.ast\"\n #nparents 0\n #nsources 7\n $animations {\n"
       "  action anims/action.anm\n  idle anims/idle.anm\n  ilo anims/ilo.anm\n  run anims/run.anm\n"
       "  walk anims/walk.anm\n  weapon.pistol.aim anims/idle.anm\n  weapon.rifle.aim anims/run.anm\n }\n}\n");
  // Read from the outside: Outer picks rifle, Pistol overrides it for everything below, and Both
  // takes the same source twice, once through Rifle and once directly. The direct one shows
  // whether Rifle put pistol back.
  IAnimGraph* const graph =
      Graph(SourceNode("Aim", "weapon.aim", "loop") + GroupSelectNode("Rifle", "Aim", "weapon", "rifle") +
            BlendNode("Both", "0.5", "Rifle", "Aim", 3) + GroupSelectNode("Pistol", "Both", "weapon", "pistol") +
            GroupSelectNode("Outer", "Pistol", "weapon", "rifle"));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  const IAnimSetTemplate* const animSet = Instance()->Template();
  const int32_t group = animSet->FindGroup("weapon");
  // Resolves the source the way a pass does, with one column chosen for the weapon group and
  // column 0 elsewhere.
  const auto inColumn = [&](const char* column) {
    std::vector<int32_t> selection(animSet->GroupCount(), 0);
    selection[static_cast<size_t>(group)] = animSet->FindColumn(group, column);
    return Instance()->ResolveSource(animSet->FindSource("weapon.aim"), selection);
  };
  // If both columns led to the same clip, the checks below would pass whatever the selects did.
  ASSERT_NE(inColumn("rifle"), inColumn("pistol"));

  const PassResult result = Pass(graph->FindNode("Outer"), 0.0f, 0.1f);
  ASSERT_EQ(result.commands.size(), 3u);
  EXPECT_EQ(result.commands[0].animation, inColumn("rifle")) << "the inner select wins inside its subtree";
  EXPECT_EQ(result.commands[1].animation, inColumn("pistol")) << "the enclosing select's column is back";
  EXPECT_EQ(selection_[static_cast<size_t>(group)], 0) << "the pass's selection is left as it was";
}

TEST_F(AuthoredNodeTypesTest, BufferAndGroupNodesNameWhatTheyLack) {
  // Group and column names are looked up in the template, so the weapon group has to exist there.
  // The instance needs no clips for it, because the nodes here play idle.
  File("anims/set.ast",
       "$animsettemplate {\n #ngrouptypes 2\n $groupType {\n  #ngroupnames 0\n  #nanims 5\n"
       "  $anims { action idle ilo run walk }\n }\n $groupType weapon {\n  #ngroupnames 2\n  #nanims 1\n"
       "  $groupnames { pistol rifle }\n  $anims { aim }\n }\n}\n");
  const struct {
    std::string node;
    const char* message;
    // A name that is wrong makes the node invalid, while an empty column is reported but leaves it
    // valid.
    bool valid;
  } cases[] = {
      {BufferNode("AnimNodeBufferSave", "N", "Idle", ""), "need to edit buffer name", false},
      {BufferNode("AnimNodeBufferUse", "N", "Idle", ""), "need to edit buffer name", false},
      {GroupSelectNode("N", "Idle", "shield", "rifle"), "Invalid group shield", false},
      {GroupSelectNode("N", "Idle", "weapon", "bow"), "Invalid column weapon", false},
      {GroupSelectNode("N", "Idle", "weapon", ""), "missing group or column properties", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    log_.Lines().clear();
    IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + c.node);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->FindNode("N")->Valid(), c.valid);
    EXPECT_NE(Logged().find(c.message), std::string::npos) << Logged();
    // An unresolved select evaluates its input and leaves the selection alone.
    const PassResult result = Pass(graph->FindNode("N"), 0.0f, 0.1f);
    EXPECT_FALSE(result.commands.empty());
    for (const int32_t entry : selection_) EXPECT_EQ(entry, 0);
  }
}

// The fill through the evaluator: the clips' bones belong to a skeleton, so
// the samples are real poses on the evaluator's stack. The named pose has
// the pelvis 8 m along x; the full-body input has pelvis and spine at 0 and
// the upper-body one the spine 4 m up.
class AuthoredBufferFillTest : public AuthoredNodeTypesTest {
 protected:
  // Runs after the base constructor, so it overwrites clips that are already written but not yet
  // loaded. The skeleton must be in place before the first graph, as the clips' bone names are
  // looked up in it.
  AuthoredBufferFillTest() {
    EXPECT_TRUE(bones_.LoadSkeletonsFromText(
        "skeletons.anim.xml", "<s><skeleton name='Human'><bone name='pelvis'/><bone name='spine'/></skeleton></s>"));
    SetCurrentAnimationSystem(&bones_);
    File("anims/action.anm", StillClip(R"({"bone": "pelvis", "position": {"frames": [0], "values": [[8, 0, 0]]}})"));
    File("anims/idle.anm", StillClip(R"({"bone": "pelvis", "position": {"frames": [0], "values": [[0, 0, 0]]}},
        {"bone": "spine", "position": {"frames": [0], "values": [[0, 0, 0]]}})"));
    File("anims/run.anm", StillClip(R"({"bone": "spine", "position": {"frames": [0], "values": [[0, 4, 0]]}})"));
  }
  // Runs before the base destructor and before the member system is destroyed, so the global
  // pointer does not outlive what it points to.
  ~AuthoredBufferFillTest() override { SetCurrentAnimationSystem(nullptr); }

  // A clip with one key per bone, at frame 0, so that the sampled time does not matter. It keeps
  // 31 frames because the wait for the clips checks that length.
  static std::string StillClip(const std::string& tracks) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(
        R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [)" + tracks + "]}", "", error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
  }
  // Poses are addressed by bone index, so the name goes through the skeleton first and must exist
  // there. The result points into the pose and is valid until the pose is released.
  const AnimBoneTransform* Bone(const AnimPose& pose, const char* name) const {
    return pose.FindBone(static_cast<uint32_t>(bones_.FindBoneIndex(name)));
  }

  AnimationSystem bones_;
};

TEST_F(AuthoredBufferFillTest, ABlendInsideABufferUseFillsTheLowerBodyFromTheNamedPose) {
  // Mix has weight 0.25. The spine is in both of its inputs and gives 0.25 * 4 = 1 in either case.
  // The pelvis is in Full alone: with the named pose as partner it becomes 0.75 * 0 + 0.25 * 8 =
  // 2, without one it stays at 0.
  const struct {
    const char* use;
    float pelvis;
  } cases[] = {
      // The lower body, only in the full-body input, is blended at the
      // upper body's weight against the named pose instead of copied.
      {"base", 0.25f * 8.0f},
      // No pose of that name on the stack: the lone bones are copied.
      {"elsewhere", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.use);
    IAnimGraph* const graph =
        Graph(SourceNode("Base", "action", "loop") + BufferNode("AnimNodeBufferSave", "Save", "Base", "base") +
              SourceNode("Full", "idle", "loop") + SourceNode("Upper", "run", "loop") +
              BlendNode("Mix", "0.25", "Full", "Upper", 0) + BufferNode("AnimNodeBufferUse", "Use", "Mix", c.use) +
              BlendNode("Root", "1.0", "Save", "Use", 0));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
    AnimEvaluator* const evaluator = core_->AcquireEvaluator();
    ASSERT_NE(evaluator, nullptr);
    AnimEvalInfo info;
    // Root evaluates Save first, so the named pose is already on the stack when Use refers to it.
    // Its flags are 0 because at weight 1.0 the blend could otherwise drop Save, and the name with
    // it.
    AnimPose* const pose = evaluator->Evaluate(0.0f, 0.1f, instance_, control_, graph->FindNode("Root"), &info, nullptr);
    ASSERT_NE(pose, nullptr);
    const AnimBoneTransform* const pelvis = Bone(*pose, "pelvis");
    const AnimBoneTransform* const spine = Bone(*pose, "spine");
    ASSERT_NE(pelvis, nullptr);
    ASSERT_NE(spine, nullptr);
    EXPECT_NEAR(pelvis->translation.x, c.pelvis, 1e-3f);
    EXPECT_NEAR(spine->translation.y, 0.25f * 4.0f, 1e-3f);
    // Released after the last read of the two bones, which point into it.
    evaluator->ReleasePose(pose);
    core_->ReleaseEvaluator(evaluator);
  }
}

// Variable update

TEST_F(AuthoredNodeTypesTest, VarUpdateRecordsWhileActiveAndShowsTheRecordWhileInactive) {
  // The pose's normalised time shows the value of "speed" its subtree sees.
  IAnimGraph* const graph = Graph(PoseNode("P", "walk", "speed") + VarUpdateNode("Held", "P", "1 speed 3") +
                                  VarUpdateNode("Never", "P", "1 speed 0"));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  ASSERT_TRUE(graph->FindNode("Held")->Valid());
  // The index is needed to read the live value back after each pass.
  const int32_t speed = control_->Controls().FindVariable(AnimFindName("speed"));
  // Each step sets the live value, runs one pass and says what the subtree should see. The values
  // differ from step to step, so a record that was updated at the wrong time shows up.
  const struct {
    bool active;
    float live;
    float seen;
  } steps[] = {
      {true, 0.5f, 0.5f},   // the first pass records
      {true, 0.8f, 0.8f},   // active passes record every frame
      {false, 0.2f, 0.8f},  // inactive ones show the last recorded value
      {false, 0.3f, 0.8f},
      {true, 0.4f, 0.4f},
  };
  int32_t handle = -1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.live);
    active_ = step.active;
    Set("speed", step.live);
    const PassResult result = Pass(graph->FindNode("Held"), 0.0f, 0.1f, handle);
    ASSERT_EQ(result.commands.size(), 1u);
    EXPECT_NEAR(result.commands[0].time, step.seen, 1e-5f);
    EXPECT_GE(handle, 0) << "the record is kept between passes";
    // The recorded value replaces the variable just while the subtree is evaluated. The comparison
    // is exact, since the bits are put back and not computed.
    EXPECT_EQ(std::bit_cast<float>(control_->Values()[static_cast<size_t>(speed)]), step.live)
        << "the live value is back afterwards";
  }

  // Flags 0 never record: the subtree sees the record's value, which starts at 0.
  handle = -1;
  active_ = true;
  for (const float live : {0.5f, 0.7f}) {
    Set("speed", live);
    const PassResult result = Pass(graph->FindNode("Never"), 0.0f, 0.1f, handle);
    ASSERT_EQ(result.commands.size(), 1u);
    EXPECT_EQ(result.commands[0].time, 0.0f);
    EXPECT_EQ(std::bit_cast<float>(control_->Values()[static_cast<size_t>(speed)]), live);
  }
}

TEST_F(AuthoredNodeTypesTest, VarUpdateRefusesUnknownVariablesAndCountsItCannotHold) {
  // A name the graph does not know leaves a loaded but invalid node. A count outside 1 to 3 stops
  // the load, even when the variables that follow are fine.
  const struct {
    const char* variables;
    const char* message;
    bool loads;
  } cases[] = {
      {"1 height 3", "Unknown variable height", true},
      {"4 speed 3 leave 3 speed 1 leave 1", "number of variables must be 1 to 3", false},
      {"0", "number of variables must be 1 to 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variables);
    log_.Lines().clear();
    IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + VarUpdateNode("V", "Idle", c.variables));
    ASSERT_NE(graph, nullptr);
    EXPECT_NE(Logged().find(c.message), std::string::npos) << Logged();
    if (c.loads) {
      ASSERT_NE(graph->FindNode("V"), nullptr);
      EXPECT_FALSE(graph->FindNode("V")->Valid());
    } else {
      EXPECT_FALSE(graph->LastLoadSucceeded());
    }
  }
}

// Catalogue

TEST_F(AuthoredNodeTypesTest, EveryTypeWithAFactoryIsCreatedByNameWithItsLabel) {
  IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop"));
  ASSERT_NE(graph, nullptr);
  // The number of properties is part of what an editor shows, so adding a property to a type means
  // changing its row here.
  const struct {
    const char* type;
    const char* label;
    uint32_t properties;
  } cases[] = {
      {"AnimNodeBlend", "Blend 2", 7},        {"AnimNodeBlendN", "Blend N", 8},
      {"AnimNodePose", "Pose", 4},            {"AnimNodePose2", "Pose 2", 6},
      {"AnimNodeBufferSave", "Buffer Save", 4}, {"AnimNodeBufferUse", "Buffer Use", 4},
      {"AnimNodeGroupSelect", "Group Select", 5}, {"AnimNodeVarUpdate", "Var Update", 4},
      {"AnimNodeQueue", "Queue", 4},
      {"AnimNodeSource", "Node Source", 4},   {"AnimNodeSourceInLoopOut", "Node Source ILO", 6},
      {"AnimNodeSourceSync", "Node Source SYNC", 5}, {"AnimNodeStateMachine", "State Machine", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The new node is not added to the graph, so the test owns it and destroys it at the end of
    // each round.
    AnimNode* const node = graph->CreateNodeByType(c.type);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), c.type);
    AnimNodeEditorAcc* const accessor = node->GetEditorAcc();
    EXPECT_STREQ(accessor->GetLabel(), c.label);
    EXPECT_EQ(accessor->GetPropertyCount(), c.properties);
    EXPECT_STREQ(accessor->GetProperty(0).name, "Name");
    // Asking again must give the same accessor, so callers may keep the pointer for as long as the
    // node lives.
    EXPECT_EQ(node->GetEditorAcc(), accessor) << "made once";
    DestroyAnimNode(node);
  }
  EXPECT_EQ(graph->CreateNodeByType("AnimNodeState"), nullptr) << "states are made by their machine";
}

TEST_F(AuthoredNodeTypesTest, EditorClampsInputCountsAndRenamesStatesUniquely) {
  IAnimGraph* const graph = Graph(
      SourceNode("Idle", "idle", "loop") + BlendNNode("N", "speed", false, "S", "    0 \"Idle\"\n    1 \"Idle\"\n") +
      MachineNode("M", StateBody("A", "Idle", "true", "realtime", 0) + StateBody("B", "Idle", "", "realtime", 0),
                  TransitionBody("A", "B", "true", "0.0", 0)));
  ASSERT_NE(graph, nullptr);
  auto* const blendN = static_cast<AnimNodeBlendN*>(graph->FindNode("N"));
  const AnimPropertyDesc count = blendN->GetEditorAcc()->GetProperty(5);
  ASSERT_STREQ(count.name, "N Inputs");
  // Fewer than two inputs are raised to 2 and more than sixteen are cut to 16, the same limits
  // that loading enforces by refusing.
  for (const auto& [asked, expected] : {std::pair{1, 2}, std::pair{40, 16}, std::pair{3, 3}}) {
    AnimPropertyValue value;
    value.i = asked;
    count.setter(*blendN, value);
    EXPECT_EQ(blendN->inputCount, expected) << asked;
  }
  // The links follow the last count that was set, 3.
  EXPECT_EQ(blendN->GetEditorAcc()->GetLinkCount(), 3u);

  auto* const machine = static_cast<AnimNodeStateMachine*>(graph->FindNode("M"));
  AnimNodeState* const b = machine->States()[1];
  const AnimPropertyDesc name = b->GetEditorAcc()->GetProperty(0);
  AnimPropertyValue value;
  // "A" is already the name of the other state. Transitions refer to states by name, so a
  // duplicate would be ambiguous, and the rename adds a number instead: A0.
  value.text = "A";
  name.setter(*b, value);
  EXPECT_STREQ(b->NameText(), "A0");
  EXPECT_EQ(machine->Transitions()[0].toName, AnimFindName("A0")) << "transitions follow the rename";
  // An empty name is refused with a message and the old name stays.
  value.text = "";
  name.setter(*b, value);
  EXPECT_STREQ(b->NameText(), "A0");
  EXPECT_NE(Logged().find("Cannot set state name to NOTHING"), std::string::npos);
}

TEST_F(AuthoredNodeTypesTest, BlendNArrayPropertiesEditItsInputsAndThresholds) {
  IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Walk", "walk", "loop") +
                                  BlendNNode("N", "speed", false, "S", "    0 \"Idle\"\n    1 \"Idle\"\n"));
  ASSERT_NE(graph, nullptr);
  auto* const blendN = static_cast<AnimNodeBlendN*>(graph->FindNode("N"));
  AnimNodeEditorAcc* const accessor = blendN->GetEditorAcc();
  // The array descriptions belong to the property rows and take the node as an argument on each
  // call, so they see later changes to the node's count.
  const AnimEditableArray* const inputs = accessor->GetProperty(6).array;
  const AnimEditableArray* const thresholds = accessor->GetProperty(7).array;
  ASSERT_STREQ(accessor->GetProperty(6).name, "Inputs");
  ASSERT_NE(inputs, nullptr);
  ASSERT_NE(thresholds, nullptr);
  EXPECT_EQ(accessor->GetProperty(5).array, nullptr) << "only array rows carry items";

  // Setting a link resolves its node at once.
  const AnimEditableItemDesc second = inputs->GetItem(*blendN, 1);
  EXPECT_EQ(second.kind, 8);
  EXPECT_STREQ(second.name, "Link");
  EXPECT_EQ(second.item, 1u);
  AnimPropertyValue walk;
  walk.i = AnimFindName("Walk");
  // The setter takes a name and must also set the target pointer, so the node can be evaluated
  // without loading the graph again.
  second.setter(*blendN, second.item, walk);
  EXPECT_EQ(blendN->inputs[1].target, graph->FindNode("Walk"));
  EXPECT_EQ(second.getter(*blendN, 1).i, walk.i);
  EXPECT_EQ(inputs->GetItemAddress(*blendN, 1), &blendN->inputs[1]);

  const AnimEditableItemDesc threshold = thresholds->GetItem(*blendN, 1);
  EXPECT_EQ(threshold.kind, 2);
  EXPECT_STREQ(threshold.name, "Threshold");
  AnimPropertyValue two;
  two.f = 2.0f;
  threshold.setter(*blendN, 1, two);
  EXPECT_EQ(blendN->thresholds[1], 2.0f);
  EXPECT_EQ(threshold.getter(*blendN, 1).f, 2.0f);

  // The counts follow the node: N inputs, and N + 1 thresholds when cyclic.
  const struct {
    int32_t inputCount;
    bool cyclic;
    uint32_t inputItems;
    uint32_t thresholdItems;
  } counts[] = {{2, false, 2, 2}, {2, true, 2, 3}, {16, true, 16, 17}, {5, false, 5, 5}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.inputCount);
    blendN->SetInputCount(c.inputCount);
    blendN->cyclic = c.cyclic;
    EXPECT_EQ(inputs->GetItemCount(*blendN), c.inputItems);
    EXPECT_EQ(thresholds->GetItemCount(*blendN), c.thresholdItems);
    // Past the count: nothing to reach, and a setter asked there writes nothing.
    EXPECT_EQ(inputs->GetItem(*blendN, c.inputItems).kind, kAnimPropertyNone);
    EXPECT_EQ(inputs->GetItemAddress(*blendN, c.inputItems), nullptr);
    EXPECT_EQ(thresholds->GetItemAddress(*blendN, c.thresholdItems), nullptr);
    EXPECT_NE(thresholds->GetItemAddress(*blendN, c.thresholdItems - 1), nullptr);
  }
  // The node has five inputs at this point, so index 40 lies past both the count and the storage.
  // A setter kept from an earlier item must check the index it is given.
  const std::array<float, AnimNodeBlendN::kMaxInputs + 1> before = blendN->thresholds;
  threshold.setter(*blendN, 40, two);
  second.setter(*blendN, 40, walk);
  EXPECT_EQ(blendN->thresholds, before);
  EXPECT_EQ(inputs->GetReserved(), nullptr);
}

TEST_F(AuthoredNodeTypesTest, EveryTypeSavesWhatItLoads) {
  // One graph with a node of each type, with values away from the defaults where possible, so a
  // field lost on the way can be seen.
  const std::string nodes =
      SourceNode("Idle", "idle", "loop", "Resting") +
      "  $Node AnimNodeSourceInLoopOut {\n   \"Ilo\" \"\"\n   \"ilo\" \"in\" \"out\" \"leave\"\n  }\n"
      "  $Node AnimNodeSourceSync {\n   \"Sync\" \"\"\n   \"walk\" loop \"stride\"\n  }\n" +
      BlendNode("Blend", "speed * 0.5", "Idle", "Ilo", 1) +
      BlendNNode("N", "speed", true, "SEnd", "    0 \"Idle\"\n    1.5 \"Sync\"\n    2\n") +
      MachineNode("M", StateBody("A", "Blend", "true", "normtime", 1, "Up") + StateBody("B", "N", "", "notime", 0),
                  TransitionBody("", "B", "IsCommand(Go)", "0.25", 1, "S2")) +
      PoseNode("Pose", "run", "speed / 400.0") + BufferNode("AnimNodeBufferUse", "Use", "Idle", "lower") +
      GroupSelectNode("Group", "Use", "", "") + VarUpdateNode("Vars", "Group", "2 speed 5 leave 0") +
      QueueNode("Queue", "Vars", {{"Idle", "leave", "speed > 2.0", "0.5", 0.25f, 0.5f, 1, 0}}) + Pose2Node("Aim", "speed", "0.5", "(0):(0)=0,(10)=20\n(5):(0)=1");
  IAnimGraph* const graph = Graph(nodes);
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->LastLoadSucceeded()) << Logged();
  const std::string root = (folder_.Path() / "out").string();
  ByteBuffer first;
  CMemoryOutputStream firstStream(&first);
  // The main file goes into the stream, while the sub-files are written below the given folder
  // under their own names.
  ASSERT_TRUE(graph->Save(firstStream, root));
  const std::string subFile = vorn::test::TempDir::Read(folder_.Path() / "out" / "graphs" / "g0_sub.agr");
  ASSERT_FALSE(subFile.empty());
  // The saved sub-file, loaded again, saves the same text.
  File("graphs/g0_sub.agr", subFile);
  File("graphs/copy.agr", std::string(reinterpret_cast<const char*>(first.Data()), static_cast<size_t>(first.Length())));
  ResourceObject* const copy = manager_->GetObject(std::string_view("graphs/copy.agr"), 0);
  ASSERT_NE(copy, nullptr);
  held_.push_back(copy);
  EXPECT_TRUE(static_cast<IAnimGraph*>(copy)->LastLoadSucceeded()) << Logged();
  // Reusing the stream does no harm, as its first content has already been written out and just
  // the sub-files are compared.
  ASSERT_TRUE(static_cast<IAnimGraph*>(copy)->Save(firstStream, root + "2"));
  EXPECT_EQ(vorn::test::TempDir::Read(folder_.Path() / "out2" / "graphs" / "g0_sub.agr"), subFile);
  // Equal texts after two saves would also result if a field were dropped both times. Looking for
  // pieces of the original input rules that out.
  for (const char* part : {"\"leave\"", "\"stride\"", "SEnd", "S2", "normtime", "\"IsCommand(Go)\"",
                           "\"speed / 400.0\"", "2 \"speed\" 5 \"leave\" 0", "\"(0):(0)=0,(10)=20\n(5):(0)=1\""})
    EXPECT_NE(subFile.find(part), std::string::npos) << part;
}

// Queue

class AuthoredQueueTest : public AuthoredNodeTypesTest {
 protected:
  // The queue's running entries, head first, as the store holds them.
  std::vector<AnimNodeQueue::Entry> Entries(int32_t handle) {
    std::vector<AnimNodeQueue::Entry> out;
    const auto* const record =
        static_cast<const AnimNodeQueue::Record*>(control_->GetStateOfSize(handle, sizeof(AnimNodeQueue::Record)));
    // No record means an empty queue to the tests, which covers a handle of -1 as well as a queue
    // that has dropped its items.
    if (record == nullptr) return out;
    // The entries form a list linked by handles, ended by a negative one. The bound of 64 ends the
    // walk if the links ever form a ring.
    for (int32_t next = record->head; next >= 0 && out.size() < 64;) {
      const auto* const entry =
          static_cast<const AnimNodeQueue::Entry*>(control_->GetStateOfSize(next, sizeof(AnimNodeQueue::Entry)));
      if (entry == nullptr) break;
      // Copied, so the entries can be compared after later passes have changed or freed the stored
      // ones.
      out.push_back(*entry);
      next = entry->next;
    }
    return out;
  }
  // The clips sampled in a pass, in order: the base first, then the items from the head of the
  // queue.
  static std::vector<int32_t> Sampled(const PassResult& result) {
    std::vector<int32_t> out;
    for (const WrittenCommand& command : result.commands)
      if (command.kind == kAnimCommandSample) out.push_back(command.animation);
    return out;
  }
  // The weights of the pass's blends. With a base there is one for each item, each laid over the
  // result so far.
  static std::vector<float> Blends(const PassResult& result) {
    std::vector<float> out;
    for (const WrittenCommand& command : result.commands)
      if (command.kind == kAnimCommandBlend) out.push_back(command.weight);
    return out;
  }
};

TEST_F(AuthoredQueueTest, AnItemFadesInAlongTheSmoothRampOverItsBase) {
  IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Act", "action", "noloop") +
                                  QueueNode("Q", "Idle", {{"Act", "leave"}}));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->FindNode("Q")->Valid()) << Logged();
  int32_t handle = -1;
  SetBool("leave", true);
  // The default fade-in is 0.3 s, so three steps complete it: 7/27 or about 0.259, then 20/27 or
  // about 0.741, then 1.
  const float expected[] = {Smoothstep(0.1f / 0.3f), Smoothstep(0.2f / 0.3f), 1.0f, 1.0f};
  for (const float weight : expected) {
    SCOPED_TRACE(weight);
    const PassResult result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
    // The start condition holds for one pass, so the item is queued once and later passes just
    // advance it.
    SetBool("leave", false);
    // The base goes on being sampled under an item at full weight, so the fade-out has something
    // to return to.
    EXPECT_EQ(Sampled(result), (std::vector<int32_t>{Id("idle"), Id("action")}));
    ASSERT_EQ(Blends(result).size(), 1u);
    EXPECT_NEAR(Blends(result)[0], weight, 1e-4f);
    EXPECT_EQ(Entries(handle).size(), 1u);
  }
}

TEST_F(AuthoredQueueTest, ASecondItemWaitsAndCrossFadesAtTheFirstsFadeOut) {
  IAnimGraph* const graph =
      Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Act", "action", "noloop") +
            SourceNode("Run", "run", "noloop") + QueueNode("Q", "Idle", {{"Act", "leave"}, {"Run", "speed > 0.5"}}));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->FindNode("Q")->Valid()) << Logged();
  int32_t handle = -1;
  SetBool("leave", true);
  // The first item starts here and stands at 0.1 s. By the time the second one is asked for, one
  // pass later, it is running and the second has to wait.
  Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  SetBool("leave", false);
  Set("speed", 1.0f);
  PassResult result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  Set("speed", 0.0f);
  std::vector<AnimNodeQueue::Entry> entries = Entries(handle);
  ASSERT_EQ(entries.size(), 2u);
  // The negative of kBig in place of a clock marks an entry that has not started.
  EXPECT_EQ(entries[1].elapsed, -kBig) << "the second item waits";
  EXPECT_EQ(Sampled(result), (std::vector<int32_t>{Id("idle"), Id("action")}));
  // The first item's one-second clip, sampled a step ahead, ends at 0.9 s;
  // its fade-out starts 0.3 s before.
  EXPECT_NEAR(entries[0].end, 0.9f, 1e-4f);
  // These four passes take the first item from 0.2 to 0.6 s, just up to the start of its fade-out,
  // so the second still does not play.
  for (int pass = 3; pass <= 6; ++pass) result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  EXPECT_EQ(Sampled(result), (std::vector<int32_t>{Id("idle"), Id("action")}));
  // At 0.7 s the first item is 0.1 into its fade-out of 0.3. The second starts from that same
  // moment, so the two fades overlap by the right amount whatever the size of the step.
  result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  entries = Entries(handle);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NEAR(entries[1].elapsed, 0.2f, 1e-4f) << "started 0.1 s past the fade-out's start, then stepped";
  EXPECT_EQ(Sampled(result), (std::vector<int32_t>{Id("idle"), Id("action"), Id("run")}));
  ASSERT_EQ(Blends(result).size(), 2u);
  EXPECT_NEAR(Blends(result)[0], Smoothstep(1.0f - 0.1f / 0.3f), 1e-4f) << "the first fades out";
  EXPECT_NEAR(Blends(result)[1], Smoothstep(0.2f / 0.3f), 1e-4f) << "the second fades in";
}

TEST_F(AuthoredQueueTest, AnInterruptingItemCutsRunningItemsAndDropsWaitingOnes) {
  IAnimGraph* const graph = Graph(
      SourceNode("Idle", "idle", "loop") + SourceNode("Act", "action", "noloop") + SourceNode("Run", "run", "noloop") +
      SourceNode("Walk", "walk", "noloop") +
      QueueNode("Q", "Idle",
                {{"Act", "leave"}, {"Walk", "speed > 5.0", "", "", 0.2f, 0.3f, 1}, {"Run", "speed > 0.5"}}));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->FindNode("Q")->Valid()) << Logged();
  int32_t handle = -1;
  SetBool("leave", true);
  Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  SetBool("leave", false);
  // Run meets its start condition and is queued behind Act, still waiting when the interrupt
  // comes.
  Set("speed", 1.0f);
  Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  ASSERT_EQ(Entries(handle).size(), 2u);
  // A speed of 10 satisfies Walk and Run alike, yet the queue ends up with Act and Walk: the
  // interrupting item removes the waiting Run.
  Set("speed", 10.0f);
  PassResult result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  Set("speed", 0.0f);
  std::vector<AnimNodeQueue::Entry> entries = Entries(handle);
  ASSERT_EQ(entries.size(), 2u) << "the waiting item is dropped";
  EXPECT_EQ(entries[0].item, 0);
  EXPECT_EQ(entries[0].interrupter, 1);
  // The cut comes at 0.2 s and the interrupter fades in over 0.2 s, so Act now ends at 0.4 instead
  // of near its clip's end. Both fades then finish together.
  EXPECT_NEAR(entries[0].end, 0.2f + 0.2f, 1e-4f) << "cut with the interrupter's blend-in";
  EXPECT_EQ(entries[1].item, 1);
  EXPECT_EQ(Sampled(result), (std::vector<int32_t>{Id("idle"), Id("action"), Id("walk")}));
  ASSERT_EQ(Blends(result).size(), 2u);
  // After the step Act stands at 0.3, half way through its new fade-out, so its weight is the ramp
  // at 0.5.
  EXPECT_NEAR(Blends(result)[0], Smoothstep(1.0f - 0.1f / 0.2f), 1e-4f);
  for (int pass = 0; pass < 3; ++pass) result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  EXPECT_EQ(Sampled(result), (std::vector<int32_t>{Id("idle"), Id("walk")})) << "the cut item is gone, run never ran";
}

TEST_F(AuthoredQueueTest, AnInterruptDuringTheFadeInShortensTheFadeOut) {
  // The fade-out of 0.6 s is twice the fade-in, so a shortened one can be told apart from both
  // full lengths.
  IAnimGraph* const graph = Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Act", "action", "noloop") +
                                  QueueNode("Q", "Idle", {{"Act", "leave", "speed > 0.5", "", 0.3f, 0.6f}}));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(graph->FindNode("Q")->Valid()) << Logged();
  int32_t handle = -1;
  SetBool("leave", true);
  Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  SetBool("leave", false);
  Set("speed", 1.0f);
  Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  const std::vector<AnimNodeQueue::Entry> entries = Entries(handle);
  ASSERT_EQ(entries.size(), 1u);
  // The item has reached a third of its fade-in, so it needs a third of its fade-out: 0.2 s from
  // 0.1 gives an end at 0.3. A full fade-out would begin at a weight it never reached and last
  // until 0.7.
  EXPECT_NEAR(entries[0].end, 0.1f + 0.1f * 0.6f / 0.3f, 1e-4f) << "0.1 s into a 0.3 s fade-in";
}

TEST_F(AuthoredQueueTest, StartTimesAreClampedToFourSecondsInSixtyFourths) {
  // The offset is stored in steps of 1/64 s with 255 as its highest value: 1.0 gives 64, while
  // 10.0 is first held at 4 s, which would be 256, and ends at 255. Negative and empty start times
  // give 0.
  const struct {
    const char* startTime;
    int offset;
  } cases[] = {{"10.0", 255}, {"1.0", 64}, {"0.0 - 2.0", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startTime);
    IAnimGraph* const graph = Graph(SourceNode("Act", "action", "noloop") +
                                    QueueNode("Q", "", {{"Act", "leave", "", c.startTime}}));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->FindNode("Q")->Valid()) << Logged();
    int32_t handle = -1;
    // The start condition "leave" is never set. With no main link, the queue has no other pose to
    // give, so it starts its first item regardless.
    const PassResult result = Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
    const std::vector<AnimNodeQueue::Entry> entries = Entries(handle);
    ASSERT_EQ(entries.size(), 1u) << "without a base input the first item starts at once";
    EXPECT_EQ(entries[0].startOffset, c.offset);
    EXPECT_TRUE(Blends(result).empty()) << "the only item is the base pose";
  }
}

TEST_F(AuthoredQueueTest, ItemsStartedEveryPassAreBoundedAndTheFileProblemsAreNamed) {
  IAnimGraph* graph = Graph(SourceNode("Idle", "idle", "loop") + SourceNode("Act", "action", "loop") +
                            QueueNode("Q", "Idle", {{"Act", "true"}}));
  ASSERT_NE(graph, nullptr);
  int32_t handle = -1;
  // The start condition holds in each pass, and the looping clip gives no natural end. Fifty
  // passes must not leave fifty entries; one running and one waiting are the most allowed.
  for (int pass = 0; pass < 50; ++pass) Pass(graph->FindNode("Q"), 0.0f, 0.1f, handle);
  EXPECT_LE(Entries(handle).size(), 2u);

  // The faults go from the whole list to single items: none at all, a main link to a node that
  // does not exist, broken expressions with the item's index, and a block of an unknown kind.
  const struct {
    std::string node;
    const char* message;
  } cases[] = {
      {QueueNode("Q", "Idle", {}), "Anim Node Queue - number of items must be greater than zero"},
      {QueueNode("Q", "Gone", {{"Idle", "true"}}), "Anim Node Queue - main link error"},
      {QueueNode("Q", "Idle", {{"Idle", "nope("}}), "Anim Node Queue - Start Expression invalid in item 0"},
      {QueueNode("Q", "Idle", {{"Idle", "true"}, {"Idle", "true", "nope("}}),
       "Anim Node Queue - Interrupt Exprssion in item 1"},
      {"  $Node AnimNodeQueue {\n   \"Q\" \"\"\n   \"Idle\"\n   $items 1 {\n    $other {\n    }\n   }\n  }\n",
       "Anim Node Queue - unknown hunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    log_.Lines().clear();
    graph = Graph(SourceNode("Idle", "idle", "loop") + c.node);
    ASSERT_NE(graph, nullptr);
    EXPECT_NE(Logged().find(c.message), std::string::npos) << Logged();
    AnimNode* const queue = graph->FindNode("Q");
    // Whether the node is dropped or kept as invalid depends on the fault, so both are accepted.
    EXPECT_TRUE(queue == nullptr || !queue->Valid());
  }
}

}  // namespace authored_node_types_test
}  // namespace zrn
