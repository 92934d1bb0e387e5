#include "src/script/engine/world_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "src/script/engine/landscape.h"
#include "src/script/engine/native_arguments.h"
#include "src/system/engine_log.h"
#include "tests/src/script/engine/world_fakes.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::GlobalOf;
using test::ResultOf;

std::string SourceFile(const char* relative) {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(root != nullptr ? root : ".") / relative,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample Engine project's declarations of the natives, and a test's
// own script beside them; the natives are bound as the engine registration
// binds them.
class WorldNativesTest : public test::HostFixture {
 protected:
  ~WorldNativesTest() override {
    for (Instance* entity : entities_) context_->DeleteInstance(entity, false);
    SetEntityOperations(nullptr);
    SetShapeFactory(nullptr);
    SetResourceManager(nullptr);
    SetMaterialManager(nullptr);
    SetCurrentWorld(nullptr);
    SetLandscape(nullptr);
  }

  // Installs the fakes: the server with a world.
  void InstallWorld() {
    SetEntityOperations(&operations_);
    SetShapeFactory(&shapes_);
    SetResourceManager(&resources_);
    SetMaterialManager(&materials_);
    SetCurrentWorld(&world_);
    SetLandscape(&world_);
  }

  void Compile(const std::string& script) {
    for (const char* file : {"core.c", "world_natives.c"}) {
      const std::string text =
          SourceFile((std::string("data/sample/scripts/engine/") + file).c_str());
      ASSERT_FALSE(text.empty()) << "the sample Engine project's " << file << " was not found";
      Write(std::string("scripts/") + file, text);
    }
    Write("scripts/test.c", script);
    ASSERT_TRUE(CompileRoot({"scripts"})) << ::testing::PrintToString(ScriptLines(kLogError));
    RegisterShapeMethods(*context_);
    RegisterObjectNatives(*context_);
    RegisterEntityMethods(*context_);
    RegisterWorldGlobals(*context_);
    RegisterMaterialMethods(*context_);
    RegisterFindEntityByName(*context_);
    ASSERT_EQ(context_->ErrorCount(), 0u) << context_->LastError();
    ASSERT_EQ(ScriptLines(kLogError), std::vector<std::string>()) << "every native is bound";
  }

  Entity& NewEntity(const char* className = "IEntity") {
    Class* const cls = context_->FindClass(className, false);
    EXPECT_NE(cls, nullptr) << className;
    Instance* const instance = context_->CreateClassInstance(*cls, false);
    entities_.push_back(instance);
    return dynamic_cast<Entity&>(*instance);
  }

  void SetGlobal(const char* name, Instance* value) {
    Variable* const global = GlobalOf(*context_, name);
    ASSERT_NE(global, nullptr) << name;
    StoreInstance(*global, &global->value.p, value);
  }
  Instance* GlobalInstance(const char* name) {
    const Variable* const global = GlobalOf(*context_, name);
    return global != nullptr ? LoadInstance(*global, &global->value.p) : nullptr;
  }

  // Runs function name; its result record, with the machine's error text.
  const Variable& Run(const char* name, std::string* error = nullptr) {
    const std::string text = test::RunGlobal(*context_, *context_, name);
    if (error != nullptr) {
      *error = text;
    } else {
      EXPECT_EQ(text, "") << name;
    }
    const Variable* const result = ResultOf(*context_, name);
    EXPECT_NE(result, nullptr) << name;
    static const Variable kNone{};
    return result != nullptr ? *result : kNone;
  }
  int32_t RunInt(const char* name) { return Run(name).value.i; }
  float RunFloat(const char* name) { return Run(name).value.f; }
  Vector3 RunVector(const char* name) {
    const auto* const xyz = static_cast<const float*>(Run(name).value.p);
    return xyz != nullptr ? Vector3{xyz[0], xyz[1], xyz[2]} : Vector3{};
  }
  std::string RunError(const char* name) {
    std::string error;
    Run(name, &error);
    return error;
  }

  test::FakeEntityOperations operations_;
  test::FakeShapeFactory shapes_;
  test::FakeResourceManager resources_;
  test::FakeMaterialManager materials_;
  test::FakeWorld world_;
  std::vector<Instance*> entities_;
};

TEST_F(WorldNativesTest, WithoutAWorldEveryGroupAnswersItsNeutralValueAndLogsNothing) {
  Compile(SourceFile("tests/src/script/corpus/run/natives/world_natives.c"));
  SetGlobal("g_Entity", &NewEntity());
  SetGlobal("g_Other", &NewEntity());
  EXPECT_EQ(RunInt("main"), 0) << "the number of the first failing check";
  EXPECT_EQ(context_->ErrorCount(), 0u) << context_->LastError();
  EXPECT_EQ(ScriptLines(kLogError), std::vector<std::string>());
}

}  // namespace
}  // namespace zrn
