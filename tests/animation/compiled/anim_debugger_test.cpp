// The remote animation debugger in this process, switched on by the
// animation core's debug mode and driven by a tool over loopback: whole
// messages only, in order; the instance list, the selected instance's
// state every frame, pins released when the tool goes, bone names and
// drawn bones of the instance's entity, and a graph replaced live with
// every instance's values kept by id.

#include "animation/compiled/anim_debugger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_system.h"
#include "animation/animation.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"
#include "core/name_hash_crc.h"
#include "fuzz/animation/anim_state_fuzz_system.h"
#include "platform/socket.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/fuzz_seed_writer.h"
#include "tests/support/time_scale.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace anim_debugger_test {

// death: a command (id 1); speed: a float (id 2); fast: an expression.
std::string Description(const std::string& variables = R"([{"name": "death", "type": "bool", "id": 1},
    {"name": "speed", "type": "float", "id": 2}])") {
  return R"({"format": "ag", "version": 43, "graphId": 77, "variables": )" + variables + R"(,
    "expressions": [{"name": "fast", "type": "bool", "id": 3, "code": [34, 6, {"v": 1}, {"f": 1.5}]}],
    "bones": ["pelvis"], "root": {"kind": 5, "id": 10, "nodeId": 11, "key": 4}})";
}

std::string Bytes(const std::string& description) {
  std::string error;
  const std::string bytes = anim_builder::BuildAnimation(description, "", error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

std::string Message(uint32_t type, const std::string& payload = {}) {
  std::string bytes(8, '\0');
  const uint32_t length = static_cast<uint32_t>(payload.size());
  std::memcpy(bytes.data(), &type, 4);
  std::memcpy(bytes.data() + 4, &length, 4);
  return bytes + payload;
}

template <typename Value>
std::string Raw(const Value& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

struct Packet {
  uint32_t type = 0;
  std::string payload;
};

// A body of three bones: a root, its child and a bone outside the
// program-wide numbering, one metre apart up the y axis.
class ThreeBoneEntity final : public AnimDebugEntity {
 public:
  AnimTransform34 Placement() const override { return Identity(Vector3(10, 0, 20)); }
  std::vector<AnimDebugBone> Bones() const override {
    return {{5, -1, Identity(Vector3(0, 1, 0))}, {6, 0, Identity(Vector3(0, 1, 0))}, {-1, 1, Identity(Vector3(0, 1, 0))}};
  }
  static AnimTransform34 Identity(const Vector3& at) {
    AnimTransform34 transform{};
    for (int i = 0; i < 3; ++i) transform.axes[i][i] = 1.0f;
    transform.position[0] = at.x, transform.position[1] = at.y, transform.position[2] = at.z;
    return transform;
  }
};

class AnimDebuggerTest : public ::testing::Test {
 protected:
  AnimDebuggerTest() {
    const std::string bytes = Bytes(Description());
    system_ = CountedRef<AnimSystem>::Adopt(new AnimSystem());
    EXPECT_TRUE(system_->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr));
    first_ = std::make_unique<AnimGraphInstance>(*system_);
    core_.SetDebugMode(1);
    debugger_ = static_cast<RemoteAnimDebugger*>(core_.Debugger());
    second_ = std::make_unique<AnimGraphInstance>(*system_);
    speed_ = first_->Values().FindVariable(CalcNameHash("speed"));
  }
  ~AnimDebuggerTest() override {
    tool_.Close();
    first_.reset();
    second_.reset();
    core_.SetDebugMode(0);
  }

  // The tool connects and the debugger takes it.
  bool Connect() {
    if (debugger_ == nullptr || debugger_->ListeningPort() == 0) return false;
    if (!tool_.CreateTcp() || !tool_.Connect("127.0.0.1", debugger_->ListeningPort(), 5000)) return false;
    tool_.SetNonBlocking(true);
    const auto end = std::chrono::steady_clock::now() + vorn::test::Scaled(std::chrono::seconds(10));
    while (!debugger_->HasClient() && std::chrono::steady_clock::now() < end) {
      debugger_->Update();
      std::this_thread::yield();
    }
    return debugger_->HasClient();
  }
  void Send(const std::string& bytes) {
    size_t sent = 0;
    ASSERT_TRUE(tool_.Send(bytes.data(), bytes.size(), sent));
    ASSERT_EQ(sent, bytes.size());
  }
  // Frames once what the tool sent (or its close) has reached the
  // debugger's socket.
  void Frames(int count = 3) {
    debugger_->WaitForTool(static_cast<int>(vorn::test::Scaled(std::chrono::milliseconds(5000)).count()));
    for (int i = 0; i < count; ++i) debugger_->Update();
  }
  // Every whole packet the tool has received so far.
  std::vector<Packet> Received() {
    char buffer[65536];
    for (;;) {
      size_t got = 0;
      if (!tool_.Receive(buffer, sizeof buffer, got) || got == 0) break;
      inbox_.append(buffer, got);
    }
    std::vector<Packet> packets;
    while (inbox_.size() >= 8) {
      uint32_t type = 0, length = 0;
      std::memcpy(&type, inbox_.data(), 4);
      std::memcpy(&length, inbox_.data() + 4, 4);
      if (inbox_.size() < 8 + length) break;
      packets.push_back({type, inbox_.substr(8, length)});
      inbox_.erase(0, 8 + length);
    }
    return packets;
  }
  static size_t CountOf(const std::vector<Packet>& packets, uint32_t type) {
    size_t count = 0;
    for (const Packet& packet : packets) count += packet.type == type ? 1 : 0;
    return count;
  }

  animation_test::LogLines log_;
  AnimCore core_{nullptr, 0};
  CountedRef<AnimSystem> system_;
  std::unique_ptr<AnimGraphInstance> first_;
  std::unique_ptr<AnimGraphInstance> second_;
  RemoteAnimDebugger* debugger_ = nullptr;
  int32_t speed_ = -1;
  platform::Socket tool_;
  std::string inbox_;
};

TEST_F(AnimDebuggerTest, OnlyTheDebugModeMakesItAndItLearnsOfInstancesMadeBeforeAndAfter) {
  ASSERT_NE(debugger_, nullptr);
  EXPECT_NE(debugger_->ListeningPort(), 0);
  // The first instance was made before the debugger and is not listed.
  EXPECT_EQ(debugger_->Instances(), (std::vector<AnimGraphInstance*>{second_.get()}));
  core_.SetDebugMode(2);
  EXPECT_EQ(core_.Debugger(), debugger_) << "one that exists is kept";
  AnimCore plain(nullptr, 0);
  plain.SetDebugMode(0);
  EXPECT_EQ(plain.Debugger(), nullptr);
}

TEST_F(AnimDebuggerTest, TheListAndTheSelectedStateReachTheToolAndASelectionBeyondTheCountKeepsThePrevious) {
  AnimGraphInstance third(*system_);
  ASSERT_TRUE(Connect());
  Send(Message(RemoteAnimDebugger::kListInstances));
  Frames();
  std::vector<Packet> packets = Received();
  ASSERT_EQ(CountOf(packets, RemoteAnimDebugger::kInstanceList), 1u);
  const std::string& list = packets[0].payload;
  ASSERT_GE(list.size(), 4u);
  uint32_t count = 0;
  std::memcpy(&count, list.data(), 4);
  EXPECT_EQ(count, 2u);
  // Each: an empty name (the system is no named resource) and graph 77.
  EXPECT_EQ(list.size(), 4u + 2u * (4u + 4u));
  uint32_t graphId = 0;
  std::memcpy(&graphId, list.data() + 8, 4);
  EXPECT_EQ(graphId, 77u);

  Send(Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{1})));
  Frames();
  EXPECT_EQ(debugger_->Selected(), &third);
  Send(Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{2})));
  Frames();
  EXPECT_EQ(debugger_->Selected(), &third) << "index 2 of two";
  packets = Received();
  ASSERT_GE(CountOf(packets, RemoteAnimDebugger::kInstanceState), 1u);
  // The state: 2, then the instance's state by id, as it saves it.
  AnimBlockWriter expected;
  expected.WriteValue(uint32_t{2});
  third.SaveStateById(expected);
  EXPECT_EQ(packets.back().payload, std::string(reinterpret_cast<const char*>(expected.Data()), expected.Size()));
  Send(Message(RemoteAnimDebugger::kDeselect));
  Frames();
  EXPECT_EQ(debugger_->Selected(), nullptr);
}

TEST_F(AnimDebuggerTest, AMessageSplitOverReceivesRunsOnceAndTwoInOneFrameBothRun) {
  ASSERT_TRUE(Connect());
  const std::string list = Message(RemoteAnimDebugger::kListInstances);
  const std::string pin = Message(RemoteAnimDebugger::kPinValue, Raw(uint64_t{2}) + Raw(3.5f));
  Send(Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{0})));
  Frames();
  ASSERT_EQ(debugger_->Selected(), second_.get());
  const uint32_t stamp = static_cast<uint32_t>(second_->Stamp());
  // The pin in three pieces: within the header, within the payload, the rest.
  Send(pin.substr(0, 3));
  Frames(1);
  Send(pin.substr(3, 7));
  Frames(1);
  EXPECT_FALSE(second_->Values()[static_cast<size_t>(speed_)].pinned) << "not yet whole";
  Send(pin.substr(10));
  Frames(1);
  EXPECT_TRUE(second_->Values()[static_cast<size_t>(speed_)].pinned);
  EXPECT_EQ(second_->Values()[static_cast<size_t>(speed_)].RawFloat(), 3.5f);
  EXPECT_EQ(static_cast<uint32_t>(second_->Stamp()), stamp + 1) << "run once";
  // A pinned value keeps what the tool set.
  second_->SetFloat(speed_, 1.0f);
  EXPECT_EQ(second_->Values()[static_cast<size_t>(speed_)].RawFloat(), 3.5f);

  Received();
  Send(list + list);
  Frames(1);
  EXPECT_EQ(CountOf(Received(), RemoteAnimDebugger::kInstanceList), 2u);
  Send(Message(RemoteAnimDebugger::kUnpinValue, Raw(uint64_t{2})));
  Frames();
  EXPECT_FALSE(second_->Values()[static_cast<size_t>(speed_)].pinned);
}

TEST_F(AnimDebuggerTest, ALostToolUnpinsEveryValueAndDeselectsAndAnOversizedMessageDropsIt) {
  ASSERT_TRUE(Connect());
  Send(Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{0})));
  Send(Message(RemoteAnimDebugger::kPinValue, Raw(uint64_t{2}) + Raw(3.5f)));
  Send(Message(RemoteAnimDebugger::kPinValue, Raw(uint64_t{1}) + Raw(uint32_t{1})));
  Frames();
  ASSERT_TRUE(second_->Values()[static_cast<size_t>(speed_)].pinned);
  tool_.Close();
  const auto end = std::chrono::steady_clock::now() + vorn::test::Scaled(std::chrono::seconds(10));
  while (debugger_->HasClient() && std::chrono::steady_clock::now() < end) Frames(1);
  EXPECT_FALSE(debugger_->HasClient());
  EXPECT_EQ(debugger_->Selected(), nullptr);
  for (size_t i = 0; i < second_->Values().Count(); ++i) EXPECT_FALSE(second_->Values()[i].pinned) << i;
  EXPECT_NE(debugger_->ListeningPort(), 0) << "listening again";

  // A new tool announces more than 4 MiB: it is dropped before any of it
  // is read, and the debugger listens again.
  tool_ = platform::Socket();
  inbox_.clear();
  ASSERT_TRUE(Connect());
  Send(Message(RemoteAnimDebugger::kReplaceGraph).substr(0, 4) + Raw(RemoteAnimDebugger::kMaxPayload + 1));
  Frames();
  EXPECT_FALSE(debugger_->HasClient());
  EXPECT_NE(log_.Find("is over the 4194304 allowed"), nullptr);
  EXPECT_NE(debugger_->ListeningPort(), 0);
}

TEST_F(AnimDebuggerTest, ALiveReplacementKeepsEachInstancesValuesByIdAndOneThatDoesNotLoadChangesNothing) {
  AnimGraphInstance third(*system_);
  second_->SetFloat(speed_, 1.25f);
  third.SetFloat(speed_, 2.5f);
  debugger_->Dispatch(RemoteAnimDebugger::kSelect, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("\0\0\0\0"), 4));
  ASSERT_EQ(debugger_->Selected(), second_.get());

  // Garbage and a system without a root leave both on their graph.
  const std::string rootless = Bytes(R"({"format": "ag", "version": 43, "variables": [], "expressions": [],
      "bones": [], "root": {"kind": 6, "id": 10, "nodeId": 11}})");
  for (const std::string& bad : {std::string("not a graph"), rootless}) {
    debugger_->Dispatch(RemoteAnimDebugger::kReplaceGraph,
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    EXPECT_EQ(system_->Definitions().size(), 3u);
    EXPECT_EQ(second_->Values()[static_cast<size_t>(speed_)].RawFloat(), 1.25f);
  }
  EXPECT_NE(log_.Find("the replacement graph does not load"), nullptr);

  // The new graph puts a variable before them and speed second: the values
  // follow their ids, not their places.
  const std::string replacement = Bytes(Description(R"([{"name": "crouch", "type": "bool", "id": 9},
      {"name": "speed", "type": "float", "id": 2}, {"name": "death", "type": "bool", "id": 1}])"));
  debugger_->Dispatch(RemoteAnimDebugger::kReplaceGraph,
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(replacement.data()), replacement.size()));
  ASSERT_EQ(system_->Definitions().size(), 4u);
  const int32_t speed = second_->Values().FindVariable(CalcNameHash("speed"));
  ASSERT_EQ(speed, 1);
  EXPECT_EQ(second_->Values()[1].RawFloat(), 1.25f);
  EXPECT_EQ(third.Values()[1].RawFloat(), 2.5f);
  EXPECT_EQ(second_->Values()[0].def->id, 9u);
  // The instance made before the debugger was not replaced: it goes on
  // with the old definitions and tree, which are kept for it.
  EXPECT_EQ(first_->Values()[static_cast<size_t>(speed_)].def->id, 2u);
  first_->Update(0.1f);
}

TEST_F(AnimDebuggerTest, BonesOfTheSelectedEntityAreNamedAndTheListOfMinusTwoDrawsEveryOne) {
  const ThreeBoneEntity body;
  debugger_->SetEntityLookup([&](const AnimGraphInstance& instance) -> const AnimDebugEntity* {
    return &instance == second_.get() ? &body : nullptr;
  });
  ASSERT_TRUE(Connect());
  const auto selection = [](const std::vector<int32_t>& bones) {
    std::string payload = Raw(static_cast<uint32_t>(bones.size())) + Raw(uint32_t{7});
    for (const int32_t bone : bones) payload += Raw(bone);
    return Message(RemoteAnimDebugger::kSelectBones, payload);
  };
  // Without a selection the bones are neither named nor chosen.
  Send(Message(RemoteAnimDebugger::kBoneNames) + selection({-2}));
  Frames();
  EXPECT_EQ(CountOf(Received(), RemoteAnimDebugger::kBoneList), 0u);
  EXPECT_TRUE(debugger_->BoneSelection().empty());

  Send(Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{0})) + Message(RemoteAnimDebugger::kBoneNames));
  Frames();
  std::optional<Packet> names;
  for (const Packet& packet : Received()) {
    if (packet.type == RemoteAnimDebugger::kBoneList) names = packet;
  }
  ASSERT_TRUE(names.has_value());
  // Two bones are numbered: 5 and 6, each with its (here unknown) name.
  std::string expected = Raw(uint32_t{2}) + Raw(uint32_t{5}) + Raw(uint32_t{0}) + Raw(uint32_t{6}) + Raw(uint32_t{0});
  EXPECT_EQ(names->payload, expected);

  struct Case {
    std::vector<int32_t> bones;
    size_t shapes;
  };
  // The entity's three axes, then per drawn bone a box and three axes, and
  // a line to the parent of each bone that has one.
  const Case cases[] = {{{-2}, 3 + 3 * 4 + 2}, {{6}, 3 + 4 + 1}, {{5}, 3 + 4}, {{42}, 3}, {{-2, 5}, 3 + 4}};
  for (const Case& c : cases) {
    Send(selection(c.bones));
    Frames();
    EXPECT_EQ(debugger_->Shapes().size(), c.shapes) << c.bones.size() << " bones, first " << c.bones[0];
  }
  // Bone 6 is drawn a metre above bone 5, two above the entity, after the
  // half turn of the root; its line runs to its parent.
  Send(selection({6}));
  Frames();
  const std::vector<AnimDebugShape>& shapes = debugger_->Shapes();
  ASSERT_EQ(shapes.size(), 8u);
  EXPECT_TRUE(shapes[3].box);
  EXPECT_EQ(shapes[3].argb, 0x1F2F2F2Fu);
  EXPECT_FLOAT_EQ(shapes[4].from.y, 2.0f);
  EXPECT_EQ(shapes[7].argb, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(shapes[7].to.y, 1.0f);
  EXPECT_FLOAT_EQ(shapes[0].from.z, 22.0f) << "the entity's axes start two units along its third axis";
}

TEST(AnimDebuggerReloadTest, EveryLoadedAnimationIsReloadedFromItsFileAndOneThatCannotBeIsNamed) {
  animation_test::LogLines log;
  vorn::test::TempDir folder;
  std::string error;
  const std::string clip = anim_builder::BuildAnimation(
      R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [], "events": []})", "", error);
  ASSERT_FALSE(clip.empty()) << error;
  folder.Write("data/anims/idle.anm", clip);
  folder.Write("data/anims/walk.anm", clip);
  IFileSystemPosix files(false);
  ASSERT_TRUE(files.AddPath((folder.Path() / "data").c_str(), 0, "data", 10, 0));
  SetFileSystem(&files);
  InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
  auto manager = std::make_unique<IResourceManager>();
  manager->MakeCurrent();
  InstallAnimationResourceLoaders(nullptr, nullptr);
  {
    AnimCore core(nullptr, 0);
    core.SetDebugMode(1);
    auto* const debugger = static_cast<RemoteAnimDebugger*>(core.Debugger());
    ASSERT_NE(debugger, nullptr);
    ResourceObject* const idle = manager->GetObject(std::string_view("anims/idle.anm"), 0);
    ResourceObject* const walk = manager->GetObject(std::string_view("anims/walk.anm"), 0);
    ASSERT_TRUE(idle != nullptr && idle->IsKindOf(&Animation::kTypeInfo));
    ASSERT_TRUE(walk != nullptr && walk->IsKindOf(&Animation::kTypeInfo));
    std::filesystem::remove(folder.Path() / "data/anims/walk.anm");
    debugger->Dispatch(RemoteAnimDebugger::kReloadAnimations, {});
    EXPECT_EQ(log.Count("Reloading Animations:"), 2u);
    EXPECT_NE(log.Find("anims/idle.anm Reloaded"), nullptr);
    EXPECT_NE(log.Find("Error anims/walk.anm"), nullptr);
    EXPECT_EQ(log.Find("anims/walk.anm Reloaded"), nullptr);
    idle->Release();
    walk->Release();
    core.SetDebugMode(0);
  }
  manager.reset();
  SetFileSystem(nullptr);
}

// The seeds of anim_debugger_fuzz, the messages of each framed as on the
// wire; the state target's system is the live replacement.
//
//     VORN_WRITE_FUZZ_SEEDS=fuzz/animation build/dev/vorn_animation_tests --gtest_filter='AnimDebuggerFuzzSeeds*'
TEST(AnimDebuggerFuzzSeeds, EveryMessageKindFramedAsOnTheWire) {
  const std::vector<uint8_t> system = anim_state_fuzz_system::SystemBytes();
  const std::string graph(system.begin(), system.end());
  const auto bones = [](std::vector<int32_t> list) {
    std::string payload = Raw(static_cast<uint32_t>(list.size())) + Raw(uint32_t{0});
    for (const int32_t bone : list) payload += Raw(bone);
    return Message(RemoteAnimDebugger::kSelectBones, payload);
  };
  const std::string seeds[] = {
      Message(RemoteAnimDebugger::kListInstances) + Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{1})) +
          Message(RemoteAnimDebugger::kPinValue, Raw(uint64_t{2}) + Raw(2.5f)) +
          Message(RemoteAnimDebugger::kUnpinValue, Raw(uint64_t{2})) + Message(RemoteAnimDebugger::kSelect, Raw(uint32_t{0})) +
          Message(RemoteAnimDebugger::kBoneNames) + bones({-2}) + bones({1}) + Message(RemoteAnimDebugger::kDeselect),
      Message(RemoteAnimDebugger::kReplaceGraph, graph) + Message(RemoteAnimDebugger::kPinValue, Raw(uint64_t{2}) + Raw(1.0f)) +
          bones({0, 1}),
      Message(RemoteAnimDebugger::kReplaceGraph, graph.substr(0, graph.size() / 2)) +
          Message(RemoteAnimDebugger::kReloadAnimations) + Message(RemoteAnimDebugger::kSelectBones, Raw(uint32_t{1000})),
  };
  std::vector<std::vector<uint8_t>> inputs;
  for (const std::string& seed : seeds) {
    // Each frames whole: its last message ends the input.
    size_t at = 0;
    while (at + 8 <= seed.size()) {
      uint32_t length = 0;
      std::memcpy(&length, seed.data() + at + 4, 4);
      at += 8 + length;
    }
    EXPECT_EQ(at, seed.size());
    inputs.emplace_back(seed.begin(), seed.end());
  }
  vorn::test::WriteFuzzSeedsOnRequest("anim_debugger_fuzz", inputs);
}

}  // namespace anim_debugger_test
}  // namespace zrn
