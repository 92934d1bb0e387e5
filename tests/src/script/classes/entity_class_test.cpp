#include "src/script/classes/managed_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

#include "src/script/classes/native_arguments.h"
#include "src/system/log_print.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

// An entity layer's entity with a native part larger than a managed
// instance's.
class LayerEntity final : public ManagedInstance {
 public:
  LayerEntity() : ManagedInstance(nullptr) {}
  double state[4] = {1, 2, 3, 4};
};

Instance* ConstructLayerEntity(void* memory) {
  return new (memory) LayerEntity();
}

const EntityConstruction kLayerConstruction{static_cast<uint32_t>(sizeof(LayerEntity)),
                                            &ConstructLayerEntity};

constexpr char kEntityScript[] = "class Crate : IEntity { int m_Size; };\n";

// Each case installs its construction (or none) and then makes the host's
// context afresh, so that the entity class is declared after it.
class EntityClassConstructionTest : public test::HostFixture {
 protected:
  ~EntityClassConstructionTest() override { InstallEntityConstruction(nullptr); }

  void RestartWith(const EntityConstruction* construction) {
    InstallEntityConstruction(construction);
    delete context_;
    context_ = new QuillonScriptContext(CreateStaticBuffer(1u << 20, false));
    QuillonScriptContext::SetGlobal(context_);
  }
  Instance* NewCrate() {
    Write("scripts/crate.c", kEntityScript);
    if (!CompileRoot({"scripts/crate.c"})) return nullptr;
    Class* const crate = context_->FindClass("Crate", false);
    return crate != nullptr ? context_->CreateClassInstance(*crate, false) : nullptr;
  }
};

TEST_F(EntityClassConstructionTest, WithoutAnEntityLayerNoEntityIsBuilt) {
  RestartWith(nullptr);
  EXPECT_EQ(NewCrate(), nullptr);
  EXPECT_EQ(NewCrate(), nullptr);
  const std::vector<std::string> warnings = ScriptLines(kLogWarning);
  EXPECT_LE(std::count(warnings.begin(), warnings.end(),
                       "No entity layer is installed: entity classes build no instances"),
            1)
      << "reported once for the process";
}

TEST_F(EntityClassConstructionTest, TheInstalledEntityIsBuiltInPlaceBelowTheScriptMembers) {
  RestartWith(&kLayerConstruction);
  Instance* const crate = NewCrate();
  ASSERT_NE(crate, nullptr);
  auto* const entity = dynamic_cast<LayerEntity*>(crate);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(crate->GetClass()->NativeSize(), sizeof(LayerEntity));
  auto* const size = static_cast<int32_t*>(crate->FindVarPtr("m_Size"));
  ASSERT_NE(size, nullptr);
  *size = 7;
  EXPECT_EQ(entity->state[3], 4.0) << "the script member lies past the native part";
  EXPECT_TRUE(IsEntityInstance(crate));
  context_->DeleteInstance(crate, false);
}

TEST_F(EntityClassConstructionTest, OnlyClassesDeclaredWithRoomForTheEntityBuildIt) {
  RestartWith(nullptr);
  // The layer arrives after the engine declared "IEntity" with no room for
  // it; a script class compiled afterwards has that room.
  InstallEntityConstruction(&kLayerConstruction);
  Instance* const crate = NewCrate();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->GetClass()->NativeSize(), sizeof(LayerEntity));
  context_->DeleteInstance(crate, false);
  EXPECT_EQ(context_->CreateClassInstance(*context_->EntityClass(), false), nullptr);
}

}  // namespace
}  // namespace zrn
