#pragma once
// Compiled systems for the node tests, written by the animation builder:
// a skeleton "t" of bones root → upper → lower → end (and "EntityPosition"
// for the root motion), clips built from their descriptions and served by
// name, and systems loaded against both.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_system.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn::animation_test {

class TestClips final : public AnimClipSource {
 public:
  ResourceObject* Open(std::string_view name) const override {
    opened.emplace_back(name);
    const auto found = clips.find(std::string(name));
    if (found == clips.end()) return nullptr;
    found->second->AddRef();
    return found->second.Get();
  }
  std::map<std::string, CountedRef<Animation>> clips;
  mutable std::vector<std::string> opened;
};

class AnimSystemFixture : public ::testing::Test {
 protected:
  AnimSystemFixture() : core_(nullptr, 0) {
    EXPECT_TRUE(bones_.LoadSkeletonsFromText(
        "skeletons.xml",
        "<s><skeleton name='t'><bone name='root'/><bone name='upper'/><bone name='lower'/><bone name='end'/>"
        "<bone name='tip'/><bone name='EntityPosition' movement='1'/></skeleton></s>"));
  }

  int32_t Bone(const char* name) const { return bones_.FindBoneIndex(name); }

  // A clip of `frames` frames at 10 per second; the root track moves along
  // z by `distance` and turns about y by `turn` radians over the clip.
  void AddClip(const std::string& name, int frames, float distance = 0.0f, float turn = 0.0f) {
    const std::string keys = frames > 1 ? "[0, " + std::to_string(frames - 1) + "]" : "[0]";
    const std::string s = std::to_string(std::sin(turn / 2.0f));
    const std::string c = std::to_string(std::cos(turn / 2.0f));
    const std::string positions =
        frames > 1 ? "[[0, 0, 0], [0, 0, " + std::to_string(distance) + "]]" : "[[0, 0, 0]]";
    const std::string rotations = frames > 1 ? "[[0, 0, 0, 1], [0, " + s + ", 0, " + c + "]]" : "[[0, 0, 0, 1]]";
    AddClipJson(name, R"({"format": "anm5", "fps": 10, "frames": )" + std::to_string(frames) +
                          R"(, "tracks": [{"bone": "entityposition", "position": {"frames": )" + keys +
                          R"(, "values": )" + positions + R"(}, "rotation": {"frames": )" + keys + R"(, "values": )" +
                          rotations + R"(}}, {"bone": "upper", "position": {"frames": [0], "values": [[0, 1, 0]]}}]})");
  }

  void AddClipJson(const std::string& name, const std::string& json) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(json, "", error);
    ASSERT_FALSE(bytes.empty()) << error;
    auto clip = CountedRef<Animation>::Adopt(new Animation());
    ASSERT_TRUE(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &bones_, &core_));
    clips_.clips[name] = clip;
  }

  // A version-43 system of the variables and the root node.
  static std::string Graph(const std::string& variables, const std::string& root, int version = 43,
                           const std::string& extra = "") {
    return R"({"format": "ag", "version": )" + std::to_string(version) + R"(, "variables": )" + variables +
           R"(, "bones": ["root", "upper", "lower", "end", "tip", "nobody"], )" + extra + R"("root": )" + root + "}";
  }

  CountedRef<AnimSystem> Load(const std::string& json, const char* name = "anims/test/test.ag",
                              bool expectRoot = true) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(json, "", error);
    EXPECT_FALSE(bytes.empty()) << error;
    auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
    system->SetResourceName(ResourceName::FromName(name));
    EXPECT_TRUE(system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &bones_, &clips_));
    EXPECT_EQ(system->HasRoot(), expectRoot) << json;
    return system;
  }

  // Loads raw bytes; the result of Load and whether a root came of it.
  bool LoadsWithRoot(const std::string& bytes) {
    auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
    return system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &bones_, &clips_) &&
           system->HasRoot();
  }

  AnimCore core_;
  AnimationSystem bones_;
  TestClips clips_;
};

// The node instance of a key, as its kind.
template <typename Instance>
Instance& NodeOf(AnimGraphInstance& graph, int32_t key) {
  AnimNodeInstance* const node = graph.FindInstance(key);
  EXPECT_NE(node, nullptr) << "key " << key;
  auto* const typed = dynamic_cast<Instance*>(node);
  EXPECT_NE(typed, nullptr) << "key " << key;
  return *typed;
}

}  // namespace zrn::animation_test
