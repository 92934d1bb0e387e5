// The physics natives bound to the engine's own declarations and called
// from script against recording fakes of the physics layer.

#include "src/script/engine/physics_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "src/script/engine/entity.h"
#include "src/script/engine/entity_queries.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/log_print.h"
#include "tests/src/script/engine/physics_fakes.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::FakeController;
using test::GlobalOf;
using test::ResultOf;
using test::RunGlobal;
using test::Text;

std::string SourceFile(const char* relative) {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(root != nullptr ? root : ".") / relative,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsNativesTest : public test::HostFixture {
 protected:
  PhysicsNativesTest() {
    SetNativeRegistration(NativeRegistration::kPhysics, &RegisterPhysicsNatives);
    declarations_ = SourceFile("data/sample/scripts/engine/physics_natives.c");
    EXPECT_FALSE(declarations_.empty()) << "the sample declarations were not found";
  }
  ~PhysicsNativesTest() override {
    for (WeakPtrTracker* tracker : trackers_) tracker->Release();
    for (Instance* entity : entities_) context_->DeleteInstance(entity, false);
    SetNativeRegistration(NativeRegistration::kPhysics, nullptr);
  }

  // Compiles the declarations with the program (globals g_a and g_b name
  // two entities, g_v, g_w and g_x are vectors, g_f a float and g_i an int
  // the test sets) and binds the natives.
  void Compile(const std::string& program) {
    Write("physics/declarations.c", declarations_);
    Write("physics/program.c",
          "IEntity g_a;\nIEntity g_b;\nvector g_v;\nvector g_w;\nvector g_x;\nfloat g_f;\n"
          "int g_i;\n" +
              program);
    ASSERT_TRUE(CompileRoot({"physics"})) << ::testing::PrintToString(ScriptLines(kLogError));
    // The core natives, which this module does not declare, are reported
    // missing; no physics native may be refused for its signature.
    for (const std::string& line : ScriptLines(kLogError)) {
      EXPECT_EQ(line.find("does not match"), std::string::npos) << line;
    }
  }

  Entity& NewEntity() {
    Instance* instance =
        context_->CreateClassInstance(*context_->FindClass("IEntity", false), false);
    entities_.push_back(instance);
    return dynamic_cast<Entity&>(*instance);
  }
  // Sets the script's IEntity global to the entity (null clears it).
  void SetEntity(const char* global, Entity* entity) {
    auto*& cell = reinterpret_cast<WeakPtrTracker*&>(GlobalOf(*context_, global)->value.p);
    WeakPtrTracker::Get(cell, entity);
  }
  void SetVector(const char* global, Vector3 value) {
    auto* xyz = static_cast<float*>(GlobalOf(*context_, global)->value.p);
    xyz[0] = value.x;
    xyz[1] = value.y;
    xyz[2] = value.z;
  }
  Vector3 VectorOf(const char* global) {
    const auto* xyz = static_cast<const float*>(GlobalOf(*context_, global)->value.p);
    return {xyz[0], xyz[1], xyz[2]};
  }
  // Runs the script function; the machine's error text, empty when none.
  std::string Run(const char* function) { return RunGlobal(*context_, *context_, function); }
  int32_t IntResult(const char* function) { return ResultOf(*context_, function)->value.i; }
  float FloatResult(const char* function) { return ResultOf(*context_, function)->value.f; }

  // An entity with a recording controller, named by g_a.
  FakeController& Body(const char* global = "g_a", bool vehicle = false) {
    Entity& entity = NewEntity();
    controllers_.push_back(std::make_unique<FakeController>(physics_.log, vehicle));
    physics_.controllers[&entity] = controllers_.back().get();
    SetEntity(global, &entity);
    return *controllers_.back();
  }

  test::FakePhysics physics_;
  std::string declarations_;
  std::vector<Instance*> entities_;
  std::vector<WeakPtrTracker*> trackers_;
  std::vector<std::unique_ptr<FakeController>> controllers_;
};

TEST_F(PhysicsNativesTest, EveryDeclaredNativeIsBound) {
  Compile("");
  int32_t natives = 0;
  for (const FunctionRecord* function : context_->Functions()) {
    const std::string name = function->name;
    if (name[0] != 'd' && name != "SetVelocity" && name != "GetVelocity") continue;
    ++natives;
    EXPECT_NE(function->code, nullptr) << name;
  }
  EXPECT_EQ(natives, 85) << "every global of the declarations was looked at";
  Class* const contact = context_->FindClass("Contact", false);
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(context_->EngineContact().GetClass(), contact);
  for (const char* method :
       {"GetNormalImpulse", "GetRelativeVelocityBefore", "GetRelativeVelocityAfter"}) {
    const int32_t index = contact->FindFunctionIndex(method);
    ASSERT_GE(index, 0) << method;
    EXPECT_NE(contact->Functions()[static_cast<size_t>(index)]->code, nullptr) << method;
  }
}

}  // namespace
}  // namespace zrn
