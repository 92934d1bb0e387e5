/*
 * Compiles small script classes, builds entities from them and checks where names come from.
 * GetName reads the script member _name, while the host's Describe uses the name and id under
 * which a world knows the entity. The entity layer has to be installed before an instance is
 * created, which a constant with a constructor does before the tests run.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/base_world/base_world.h"
#include "src/base_world/base_world_start_up.h"
#include "src/script/host/entity_events.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

// Script entity classes build placed entities in this executable, as the
// server builds its entities once the entity layer is installed.
struct EntityLayerInstalled {
  EntityLayerInstalled() {
    InstallBaseWorld();
    test::InstallPlacedEntities();
  }
};
const EntityLayerInstalled kEntityLayerInstalled;

class ScriptEntityTest : public test::HostFixture {
 protected:
  // Deletes the entities while the base fixture's context_ still exists. A test must therefore not
  // delete an entity it got from New.
  ~ScriptEntityTest() override {
    for (Instance* entity : entities_) context_->DeleteInstance(entity, false);
  }
  Entity& New(const char* className) {
    Class* const cls = context_->FindClass(className, false);
    EXPECT_NE(cls, nullptr) << className;
    Instance* const instance = context_->CreateClassInstance(*cls, false);
    entities_.push_back(instance);
    return *AsEntity(instance);
  }
  std::vector<Instance*> entities_;
};

TEST_F(ScriptEntityTest, NamesComeFromTheScriptMemberAndTheWorld) {
  Write("scripts/named.c",
        "class Named : IEntity { string _name; };\n"
        "class Numbered : IEntity { int _name; };\n");
  ASSERT_TRUE(CompileRoot({"scripts/named.c"}));
  Entity& named = New("Named");
  Entity& numbered = New("Numbered");
  // The member receives this bare pointer by hand, so it is set back to null before the entity is
  // deleted.
  const char* text = "crate";
  *static_cast<const char**>(named.FindVarPtr("_name")) = text;
  EXPECT_STREQ(named.GetName(), "crate");
  EXPECT_STREQ(named.GetScriptClassName(), "Named");
  EXPECT_EQ(numbered.GetName(), nullptr) << "a member that is no string";
  test::PlacedEntity classless;
  EXPECT_EQ(classless.GetName(), nullptr);
  EXPECT_EQ(classless.GetScriptClassName(), nullptr);
  *static_cast<const char**>(named.FindVarPtr("_name")) = nullptr;

  // The host describes an entity by the name the world registered it
  // under.
  const ScriptEntityAccess* const access = GetScriptEntityAccess();
  ASSERT_NE(access, nullptr);
  test::TestWorld world;
  named.SetId(12);
  // The name in the world differs from the member, which is null by now, so Describe can only have
  // taken it from the world.
  world.AddEntity(named, "gate");
  std::string name;
  int64_t id = 0;
  ASSERT_TRUE(access->Describe(named, name, id));
  EXPECT_EQ(name, "gate");
  EXPECT_EQ(id, 12);
  // The entity outlives the local world, so it has to leave it here.
  world.RemoveEntity(named);
  // Being outside a world is no failure: the call succeeds and overwrites the old name with an
  // empty one.
  ASSERT_TRUE(access->Describe(named, name, id));
  EXPECT_EQ(name, "") << "outside a world";
  Instance* const plain = context_->CreateClassInstance(*context_->RootClass(), false);
  EXPECT_FALSE(access->Describe(*plain, name, id)) << "no entity";
  // Was not created through New, so nothing else deletes it.
  context_->DeleteInstance(plain, false);
}

}  // namespace
}  // namespace zrn
