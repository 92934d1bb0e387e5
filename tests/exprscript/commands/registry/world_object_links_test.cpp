// Objects held in saved script variables: saved as the object's id and
// found again in the World when the variables load; an object that is gone
// by then loads as null with one line naming the variable.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "exprscript/commands/handlers/world_object_links.h"
#include "exprscript/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "objects/object.h"
#include "objects/object_world.h"
#include "tests/exprscript/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

// The objects the World finds by id.
class IdWorld final : public ObjectWorld {
 public:
  // Events run at once here, since nothing in the test would process them later.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t objectId) override {
    const auto found = objects.find(objectId);
    // An unknown id gives a null link; this is how an object that is gone looks to the loading
    // code.
    return ObjectLink(found != objects.end() ? found->second : nullptr);
  }
  // Plain pointers without ownership: the test has to keep the Ref from PlacedObject for as long
  // as the id may be looked up.
  std::map<int64_t, Object*> objects;
};

class WorldObjectLinksTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    InstallObjectWorld(&world_);
    previous_ = InstallGameObjectLinks(&links_);
  }
  void TearDown() override {
    // Both installed pointers refer to members of the fixture, so they are taken back before it is
    // destroyed.
    InstallGameObjectLinks(previous_);
    InstallObjectWorld(nullptr);
    GameCommandsTest::TearDown();
  }

  Ref<Object> PlacedObject(int64_t id) {
    Ref<Object> object(new Object(nullptr, CreationRecord{}, true));
    object->SetId(id);
    // The key is the id as the object reports it, so that a lookup uses the same value the object
    // gives out and not the bare argument.
    world_.objects[object->GetObjectIdValue()] = object.Get();
    return object;
  }
  static std::string Save(GameDataNamespace& space) {
    AutoArray<void*> params;
    // The variables need the game state while they are archived, so it travels along as a
    // parameter; Load passes it under its named index.
    params.Add(&State());
    ParamArchiveSave save(1, params);
    EXPECT_EQ(space.SerializeVariables(save, "Variables"), LSOK);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  }
  static void Load(const std::string& text, GameDataNamespace& space) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    // A failed ASSERT leaves only this helper, and the calling test goes on with an empty
    // namespace.
    ASSERT_TRUE(load.LoadStream(in));
    load.SetParam(&State(), kArchiveGameStateParam);
    // Loading takes two passes over the same archive into the same namespace, so the held objects
    // are looked at only after Load has returned.
    for (int pass = 1; pass <= 2; ++pass) {
      load.SetPass(pass);
      EXPECT_EQ(space.SerializeVariables(load, "Variables"), LSOK);
    }
  }
  static Object* Held(const GameDataNamespace& space, const char* name) {
    GameValue value;
    // A variable that is missing is reported here, so it cannot pass for one that is present and
    // holds null.
    EXPECT_TRUE(space.VarGet(name, value)) << name;
    return GameValueToWorldObject(value);
  }

  WorldScriptObjects objects_;
  IdWorld world_;
  WorldGameObjectLinks links_;
  GameObjectLinks* previous_ = nullptr;
};

TEST_F(WorldObjectLinksTest, AnObjectInASavedVariableLoadsAsThatObject) {
  const Ref<Object> pump = PlacedObject(7);
  const Ref<Object> crate = PlacedObject(9);
  GameDataNamespace saved(&State(), "linksSaved", true);
  saved.VarSet("pump", GameValueFromWorldObject(pump.Get()), false);
  saved.VarSet("crate", GameValueFromWorldObject(crate.Get()), false);
  saved.VarSet("nobody", GameValueFromWorldObject(nullptr), false);
  const std::string text = Save(saved);

  // A fresh namespace under another name, so the values found in it can only come from the saved
  // text.
  GameDataNamespace loaded(&State(), "linksLoaded", true);
  Load(text, loaded);
  EXPECT_EQ(Held(loaded, "pump"), pump.Get());
  EXPECT_EQ(Held(loaded, "crate"), crate.Get());
  // A variable that held no object is saved as well and comes back as null, not as a missing
  // variable.
  EXPECT_EQ(Held(loaded, "nobody"), nullptr);
}

TEST_F(WorldObjectLinksTest, ASavedObjectThatIsGoneLoadsAsNullWithALineNamingTheVariable) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  const Ref<Object> pump = PlacedObject(7);
  GameDataNamespace saved(&State(), "linksGoneSaved", true);
  saved.VarSet("pumpOfTheOutpost", GameValueFromWorldObject(pump.Get()), false);
  saved.VarSet("nobody", GameValueFromWorldObject(nullptr), false);
  const std::string text = Save(saved);
  // The pump itself is still alive through its Ref. Gone means only that the World no longer finds
  // id 7.
  world_.objects.clear();

  GameDataNamespace loaded(&State(), "linksGoneLoaded", true);
  Load(text, loaded);
  EXPECT_EQ(Held(loaded, "pumpOfTheOutpost"), nullptr);
  const std::vector<std::string> lines = report.Texts(Slot::LstF);
  // Two variables load as null, but "nobody" was already null when it was saved and so gives no
  // line.
  ASSERT_EQ(lines.size(), 1u) << "only the variable whose object is gone";
  EXPECT_NE(lines[0].find("pumpOfTheOutpost"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace vorn::test
