#pragma once
// A moves class written as configuration text into the global
// configuration, with animations answered by identity animations and a
// skeleton of the bones the test names.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/moves/moves_type.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeleton_link.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/modelanim/skeletal/animation_fixture.h"

namespace moves_test {

inline void ParseInto(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  file.ParseStream(in);
}

// Every file becomes the identity animation; files listed as stalled are
// never ready.
class FakeAnimations final : public MoveAnimations {
 public:
  struct Request {
    std::string name;
    bool reversed;
  };

  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed,
                       bool streamed) override {
    requests.push_back({name.CStr(), reversed});
    auto found = made.find(name.CStr());
    if (found != made.end()) return found->second;
    Ref<AnimationRT> animation = new AnimationRT(skeleton, name, reversed);
    bool isMoving = false;
    for (const std::string& file : moving) isMoving = isMoving || file == name.CStr();
    const auto source = sources.find(name.CStr());
    if (source != sources.end()) {
      QIStrStream in(source->second.data(), static_cast<int32_t>(source->second.size()));
      animation->LoadOrFallBack(in);
    } else if (isMoving) {
      // Three distinct phases stepping (1, 2, 3) a cycle.
      animation_test::SourceFile source({"root"});
      for (int phase = 0; phase < 3; ++phase) {
        source.Phase(0.5f * static_cast<float>(phase),
                     {animation_test::Translation(Vector3(0.0f, 0.1f * static_cast<float>(phase), 0.0f))});
      }
      QIStrStream in(source.Bytes().data(), static_cast<int32_t>(source.Bytes().size()));
      animation->LoadOrFallBack(in);
    } else {
      QIStrStream empty;
      animation->LoadOrFallBack(empty);
    }
    made[name.CStr()] = animation;
    return animation;
  }
  bool PreloadFile(int32_t priority, const RString& name, bool large) override {
    ++preloads;
    for (const std::string& file : stalled) {
      if (file == name.CStr()) return false;
    }
    return true;
  }

  std::vector<Request> requests;
  std::map<std::string, Ref<AnimationRT>> made;
  std::vector<std::string> stalled;
  // Files that load as a moving three-phase animation.
  std::vector<std::string> moving;
  // Files that load from these source bytes.
  std::map<std::string, std::string> sources;
  int preloads = 0;
};

// Answers every name with one skeleton of the given bones (no parents).
class FixedSkeletonBank final : public SkeletonBankLink {
 public:
  explicit FixedSkeletonBank(const std::vector<std::string>& bones) {
    std::string list;
    for (const std::string& bone : bones) list += "\"" + bone + "\", \"\",";
    if (!list.empty()) list.pop_back();
    ParseInto(model_, "class CfgSkeletons { class test { skeletonBones[] = {" + list + "}; }; };");
    skeleton_ = new Skeleton(InternedString("test"),
                             new SkeletonSource(model_.FindEntry("CfgSkeletons").GetPointer(), RString("test")));
    previous_ = InstallSkeletonBank(this);
  }
  ~FixedSkeletonBank() override { InstallSkeletonBank(previous_); }
  Ref<Skeleton> New(const char* name) override {
    names.push_back(name);
    return skeleton_;
  }
  const Ref<Skeleton>& Get() const { return skeleton_; }

  std::vector<std::string> names;

 private:
  ParamFile model_{"model.cfg"};
  Ref<Skeleton> skeleton_;
  SkeletonBankLink* previous_;
};

// The members every move must have, for moves that derive from it.
inline const char* const kMoveDefaults = R"(
  class Default {
    file = ""; preload = 0; looped = 1; Actions = "NoActions"; speed = 1;
    relSpeedMin = 0; relSpeedMax = 1; soundEnabled = 0; soundOverride = "";
    soundEdge[] = {}; class animHooks {}; equivalentTo = ""; interpolationSpeed = 6;
    interpolationRestart = 0; walkcycles = 1; terminal = 0;
    connectFrom[] = {}; connectTo[] = {}; interpolateWith[] = {}; interpolateTo[] = {};
    interpolateFrom[] = {}; connectAs = "";
  };
)";

// A moves class "TestMoves" of the given states (classes deriving from
// Default) and further members; its actions Stop, Default, Die. The
// transition lists the members leave out are empty.
inline std::string MovesClassText(const std::string& states, const std::string& members,
                                  const std::string& actionMaps = "") {
  std::string defaults;
  for (const char* list : {"transitionsInterpolated", "transitionsSimple", "transitionsDisabled"}) {
    if (members.find(list) == std::string::npos) defaults += std::string(list) + "[] = {};\n";
  }
  if (members.find("class Interpolations") == std::string::npos) defaults += "class Interpolations {};\n";
  return R"(class TestMoves {
  class ManActions { Stop = ""; Default = ""; Die = ""; };
  class Actions {
    class NoActions { turnSpeed = 0; upDegree = 0; limitFast = 1; useFastMove = 0;
                      Stop = ""; Default = ""; Die = ""; };
    )" + actionMaps + R"(
  };
  )" + defaults + members + R"(
  class States {
)" + kMoveDefaults + states + R"(
  };
};)";
}

// The moves type loaded from the text in a fresh global configuration.
class LoadedMoves {
 public:
  explicit LoadedMoves(const std::string& text, std::vector<std::string> bones = {})
      : skeletons(bones) {
    ParseInto(global.Config(), text);
  }
  MovesTypeBase& Load(const char* name = "TestMoves") {
    type = new MovesTypeBase(&animations);
    type->Load(name);
    return *type;
  }

  vorn::test::GlobalConfigScope global;
  FixedSkeletonBank skeletons;
  FakeAnimations animations;
  Ref<MovesTypeBase> type;
};

}  // namespace moves_test
