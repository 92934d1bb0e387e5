// The character's keyed archive: what a save at the defaults writes, a
// round trip through the text archive, the person-only versions, the
// defaults of missing keys and the checks of edited saves.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/serialize_class.h"
#include "entities/person_brain.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_state.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/moves/move_info_man_common.h"
#include "tests/game/characters/actions/man_switch_fixture.h"

namespace man_switch_test {
namespace {

// The character as the archive's "man" class.
class ArchiveManRecord final : public SerializeClass {
 public:
  explicit ArchiveManRecord(Man& man) : man_(man) {}
  // The character's own result is passed on unchanged, so a failed load reaches the test through
  // SerializeObject.
  LSError Serialize(ParamArchive& archive) override { return man_.Serialize(archive); }

 private:
  // Held by reference, so the character must outlive the record. Save and Load each make a record
  // for the length of one call.
  Man& man_;
};

// Keys looks for these names and no others, so a key that is not listed here can appear in a
// default save without failing a test. The spelling must match the saved text exactly.
const char* const kTableKeys[] = {
    "walkSpeedWanted", "sideSpeedWanted", "whenScreamed", "tired", "metabolismFactor", "hideBody",
    "hideBodyWanted", "unitPosCommanded", "unitPosScripted", "unitPosFSM", "ladderBuilding", "ladderIndex",
    "ladderPosition", "pipeBombs", "nvg", "headXRotWanted", "headYRotWanted", "headXRotWantedPan",
    "headYRotWantedPan", "lookXRotWanted", "lookYRotWanted", "gunXRotWanted", "gunYRotWanted", "zoomInToggle",
    "zoomOutToggle", "lightWanted", "lightForced", "ir", "irEnable", "flir", "wasNVGActive", "wasNVGStateSet",
    "useVisionModes", "customRecoilCoefficient", "walkForced", "coverGrassHeight", "coverGrassHeightWanted",
    "ppeHndls"};

class ManArchiveTest : public ManSwitchTest {
 protected:
  // The saved text of the character.
  std::string Save(::Man& man, int32_t version = 1) {
    // The version ends up in the saved text and decides how much of the character is written: 1
    // gives the full set of keys, while the person-only test passes larger numbers.
    ParamArchiveSave save(version);
    ArchiveManRecord record(man);
    EXPECT_EQ(save.SerializeObject("man", record, 0), LSOK);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    // The text is built from a pointer and a length, so it does not depend on a terminator in the
    // stream's buffer.
    return std::string(out.GetData(), out.GetTotal());
  }
  // Both passes of a load of that text.
  LSError Load(::Man& man, const std::string& text) {
    // The input stream is initialised from an output stream, so the text is first written into
    // one.
    QOStrStream out;
    out.Write(text.data(), static_cast<int>(text.size()));
    QIStrStream in;
    in.Init(out);
    ParamArchiveLoad load;
    EXPECT_TRUE(load.LoadStream(in));
    ArchiveManRecord record(man);
    // Both passes run in order over the same archive and record. The first error ends the load, so
    // the second pass never runs on a character whose first pass failed.
    for (const int32_t pass : {1, 2}) {
      load.SetPass(pass);
      if (const LSError result = load.SerializeObject("man", record, 0); result != LSOK) return result;
    }
    return LSOK;
  }
  // The keys of the "man" class in a saved text.
  static std::set<std::string> Keys(const std::string& text) {
    std::set<std::string> keys;
    for (const char* key : kTableKeys) {
      // A key can be saved as a value, as an array or as a class of its own, and each form has its
      // own pattern. The leading tab and the closing mark keep names apart that begin alike:
      // "hideBody=" does not match the line of "hideBodyWanted=".
      if (text.find(std::string("\t") + key + "=") != std::string::npos ||
          text.find(std::string("\t") + key + "[]=") != std::string::npos ||
          text.find(std::string("class ") + key + "\r\n") != std::string::npos) {
        keys.insert(key);
      }
    }
    return keys;
  }
  // The object world is what turns a saved id back into an object during a load. It finds only the
  // object in objects_.known, so a test decides what exists by setting that pointer.
  ManArchiveTest() { InstallObjectWorld(&objects_); }
  ~ManArchiveTest() override {
    // The destructor's body runs before objects_ is destroyed, so the installed pointer never
    // outlives the world it points to.
    InstallObjectWorld(nullptr);
    // The action contexts some tests install are the program's own.
    InstallActionContextFactory(nullptr);
    InstallForceUnarmedContextMaker(nullptr);
  }
  // The new character shares man_'s type, so move ids mean the same in both and can be compared
  // after a load. The cast is needed because Type() gives a const reference and the constructor
  // takes a plain one.
  Ref<man_test::TestMan> Fresh() { return Ref<man_test::TestMan>(new man_test::TestMan(const_cast<ManType&>(man_->Type()))); }
  // An explosive the world knows by its id.
  Ref<man_test::TestMan> Known() {
    // The id is what a save can refer to, and objects_.known makes it resolvable again on load.
    // There is one slot, so a second call replaces the first object. The test should hold the
    // returned reference for as long as it uses the object.
    Ref<man_test::TestMan> object = Fresh();
    object->SetId(41);
    objects_.known = object.Get();
    return object;
  }

  entities_test::OneObjectWorld objects_;
};

// Values equal to the archive's defaults are left out, so an empty key set shows that a new
// character's members agree with those defaults. Changing a default on one side only makes a key
// appear here.
TEST_F(ManArchiveTest, ASaveAtTheDefaultsWritesOnlyTheLayersZoomSpeechAndFace) {
  // The member starts at 0; the archive's default is -1.
  man_->ladderPosition = -1.0f;
  const std::string text = Save(*man_);
  EXPECT_TRUE(Keys(text).empty()) << text;
  // These entries are written even at the defaults. They are not in kTableKeys, so they are
  // searched for directly.
  for (const char* kept : {"class zoom", "class directSpeaking", "faceTexture=", "faceMaterial=", "movePrimary"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  }
}

TEST_F(ManArchiveTest, ARoundTripKeepsTheMembersTheLayerAndTheExplosives) {
  Ref<man_test::TestMan> bomb = Known();
  // The contexts must be installed before the load, which has to make the saved context again from
  // its text. The fixture's destructor takes them out.
  InstallCharacterActionContexts();
  Ref<ActionContextDefault> context(new ActionContextDefault());
  context->param = 3;
  man_->SwitchMove(man_->MoveEntryByName(RString("Other")), context, false);
  // The values differ from the defaults, since a default would not be written and the comparison
  // would prove nothing. The six wanted rotations run from 0.1 to 0.6 with no repeats, so two keys
  // swapped by mistake would show.
  man_->walkSpeedWanted = 1.5f;
  man_->sideSpeedWanted = -0.5f;
  man_->tired = 0.25f;
  man_->metabolismFactor = 2.0f;
  man_->hideBody = 0.5f;
  man_->unitPosCommanded = 0;
  man_->unitPosScripted = 1;
  man_->unitPosFSM = 2;
  man_->ladderIndex = 3;
  man_->ladderPosition = 0.75f;
  man_->headXRotWanted = 0.1f;
  man_->headYRotWanted = 0.2f;
  man_->lookXRotWanted = 0.3f;
  man_->lookYRotWanted = 0.4f;
  man_->gunXRotWanted = 0.5f;
  man_->gunYRotWanted = 0.6f;
  man_->zoomInToggle = true;
  man_->lightForced = true;
  man_->irWanted = true;
  man_->flir = true;
  man_->wasNVGStateSet = false;
  man_->customRecoilCoefficient = 0.5f;
  man_->walkForced = true;
  man_->coverGrassHeight = 0.3f;
  man_->ppeHndls.Add(4);
  man_->ppeHndls.Add(-2);
  man_->pipeBombs.Add(Ref<EntityAI>(bomb.Get()));
  const std::string text = Save(*man_);

  Ref<man_test::TestMan> loaded = Fresh();
  ASSERT_EQ(Load(*loaded, text), LSOK);
  EXPECT_EQ(loaded->ManState().movesState.primary.move, Id("Other"));
  const auto* const loadedContext =
      dynamic_cast<const ActionContextDefault*>(loaded->ManState().movesState.primary.context.Get());
  ASSERT_NE(loadedContext, nullptr) << "the move's context comes back with it";
  EXPECT_EQ(loadedContext->param, 3);
  EXPECT_EQ(loaded->walkSpeedWanted, 1.5f);
  EXPECT_EQ(loaded->sideSpeedWanted, -0.5f);
  EXPECT_EQ(loaded->tired, 0.25f);
  EXPECT_EQ(loaded->metabolismFactor, 2.0f);
  EXPECT_EQ(loaded->hideBody, 0.5f);
  EXPECT_EQ(loaded->unitPosCommanded, 0);
  EXPECT_EQ(loaded->unitPosScripted, 1);
  EXPECT_EQ(loaded->unitPosFSM, 2);
  EXPECT_EQ(loaded->ladderIndex, 3);
  EXPECT_EQ(loaded->ladderPosition, 0.75f);
  EXPECT_TRUE(loaded->zoomInToggle);
  EXPECT_TRUE(loaded->lightForced);
  EXPECT_TRUE(loaded->irWanted);
  EXPECT_TRUE(loaded->flir);
  EXPECT_FALSE(loaded->wasNVGStateSet);
  EXPECT_EQ(loaded->customRecoilCoefficient, 0.5f);
  EXPECT_TRUE(loaded->walkForced);
  EXPECT_EQ(loaded->coverGrassHeight, 0.3f);
  ASSERT_EQ(loaded->ppeHndls.Size(), 2);
  EXPECT_EQ(loaded->ppeHndls[1], -2);
  // The lookup is checked on its own first, so a failure in the next lines points to the archive
  // and not to the test's object world.
  EXPECT_EQ(CurrentObjectWorld().FindObjectById(bomb->GetObjectIdValue()).Get(), bomb.Get());
  ASSERT_EQ(loaded->pipeBombs.Size(), 1) << text;
  EXPECT_EQ(loaded->pipeBombs[0].Get(), bomb.Get());
  // The current rotations follow the wanted ones read.
  EXPECT_EQ(loaded->headXRot, 0.1f);
  EXPECT_EQ(loaded->headYRot, 0.2f);
  EXPECT_EQ(loaded->lookXRot, 0.3f);
  EXPECT_EQ(loaded->lookYRot, 0.4f);
  EXPECT_EQ(loaded->gunXRot, 0.5f);
  // The aim is set from the gun's wanted rotation as well: pitch takes the 0.5 of gunXRotWanted
  // and yaw the 0.6 of gunYRotWanted. Gun and aim therefore agree as soon as the load is done.
  EXPECT_EQ(loaded->aimPitch, 0.5f);
  EXPECT_EQ(loaded->gunYRot, 0.6f);
  EXPECT_EQ(loaded->aimYaw, 0.6f);
}

TEST_F(ManArchiveTest, AScriptsSwitchOrPlayRequestIsSavedAndComesBackOnTheLoadedCharacter) {
  InstallCharacterActionContexts();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing and get the
    // character as their argument.
    void (*play)(::Man&);
    const char* handlerText;
  };
  const Case cases[] = {
      {"switchMove", [](::Man& man) { man.SwitchMoveByName(RString("Other")); }, ""},
      {"playMove with code",
       [](::Man& man) {
         man.PlayMoveWithHandler(RString("Other"), GameDataCode(GlobalGameState(), "played = 1", nullptr));
       },
       "played = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same man_, so he is put back to standing before the next request.
    Stand();
    man_->SetId(7);
    // switchMove and playMove reach the same state by different ways, so the loop below gives a
    // queued move up to 100 steps of 0.1 s, or 10 s, to become the primary one. The assertions
    // after it make sure the save really holds the request.
    c.play(*man_);
    // A queued move becomes the layer's own once the moves advance to it.
    for (int step = 0; step < 100 && Playing() != Id("Other"); ++step) {
      int32_t events = 0;
      float x = 0.0f;
      float z = 0.0f;
      float turn = 0.0f;
      man_->AdvanceMoves(events, x, z, turn, 0.1f, 0);
    }
    ASSERT_EQ(Playing(), Id("Other"));
    ASSERT_NE(dynamic_cast<const PlayActionContext*>(Moves().primary.context.Get()), nullptr);
    const std::string text = Save(*man_);

    Ref<man_test::TestMan> loaded = Fresh();
    // The loaded character takes the same id 7 and becomes the one object the world knows. The
    // request's saved reference to its man then resolves to him and not to man_, who is still
    // alive.
    loaded->SetId(7);
    objects_.known = loaded.Get();
    ASSERT_EQ(Load(*loaded, text), LSOK) << text;
    objects_.known = nullptr;
    EXPECT_EQ(loaded->ManState().movesState.primary.move, Id("Other"));
    const auto* const request =
        dynamic_cast<const PlayActionContext*>(loaded->ManState().movesState.primary.context.Get());
    ASSERT_NE(request, nullptr) << text;
    EXPECT_EQ(request->man.Get(), loaded.Get()) << "the request belongs to the loaded character";
    EXPECT_EQ(request->GetMoveId(), Id("Other"));
    EXPECT_STREQ(request->handler.Text().CStr(), c.handlerText);
  }
}

TEST_F(ManArchiveTest, APlayRequestForAMoveTheLoadedConfigurationLacksIsNoMove) {
  InstallCharacterActionContexts();
  man_->SetId(7);
  man_->SwitchMoveByName(RString("Other"));
  std::string text = Save(*man_);
  // The pattern includes the key so that the name inside the request is edited. It is lower case
  // although the move was asked for as "Other", and its 12 characters are the length replaced
  // below.
  const size_t at = text.find("move=\"other\"");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 12, "move=\"Gone\"");
  Ref<man_test::TestMan> loaded = Fresh();
  loaded->SetId(7);
  objects_.known = loaded.Get();
  ASSERT_EQ(Load(*loaded, text), LSOK);
  objects_.known = nullptr;
  const auto* const request =
      dynamic_cast<const PlayActionContext*>(loaded->ManState().movesState.primary.context.Get());
  // The request itself survives with its other contents, and only its move becomes -1. Code that
  // reads a loaded request has to allow for that id.
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->GetMoveId(), -1);
}

TEST_F(ManArchiveTest, AnExplosiveThatDidNotLoadIsDropped) {
  Ref<man_test::TestMan> bomb = Known();
  man_->pipeBombs.Add(Ref<EntityAI>(bomb.Get()));
  const std::string text = Save(*man_);
  // The explosive is not in the loaded world.
  objects_.known = nullptr;
  Ref<man_test::TestMan> loaded = Fresh();
  ASSERT_EQ(Load(*loaded, text), LSOK);
  // An explosive that cannot be found leaves no empty entry behind, although the bomb itself still
  // exists in this test.
  EXPECT_EQ(loaded->pipeBombs.Size(), 0);
}

TEST_F(ManArchiveTest, PersonOnlyVersionsNeitherWriteNorReadTheCharactersKeys) {
  man_->tired = 0.5f;
  man_->walkForced = true;
  // The two versions are the ends of one block: both have 1 above the lower sixteen bits, which
  // are all clear in 65536 and all set in 131071.
  for (const int32_t version : {65536, 131071}) {
    SCOPED_TRACE(version);
    const std::string text = Save(*man_, version);
    EXPECT_TRUE(Keys(text).empty());
    EXPECT_EQ(text.find("faceTexture"), std::string::npos);
  }
  // A full save is relabelled as person-only, so its text really contains tired=0.5 and
  // walkForced. The loaded 0.9 must stay, which shows that the keys are skipped: reading them
  // would give 0.5 and applying defaults would give 0.
  const std::string full = Save(*man_);
  std::string personOnly = full;
  personOnly.replace(personOnly.find("version=1;"), 10, "version=65536;");
  Ref<man_test::TestMan> loaded = Fresh();
  loaded->tired = 0.9f;
  ASSERT_EQ(Load(*loaded, personOnly), LSOK);
  EXPECT_EQ(loaded->tired, 0.9f);
  EXPECT_FALSE(loaded->walkForced);
}

TEST_F(ManArchiveTest, MissingKeysTakeTheirDefaultsAndNightVisionNeedsGoggles) {
  Ref<man_test::TestMan> loaded = Fresh();
  // These members are moved off their defaults first, so the load has to write the defaults for
  // the missing keys and cannot pass by leaving the members alone.
  loaded->wasNVGStateSet = false;
  loaded->metabolismFactor = 3.0f;
  loaded->customRecoilCoefficient = 3.0f;
  man_->nvg = true;
  const std::string text = Save(*man_);
  // Night vision must be in the text, or the false below would only show a missing key and not the
  // check for goggles.
  ASSERT_NE(text.find("nvg=1"), std::string::npos);
  ASSERT_EQ(Load(*loaded, text), LSOK);
  EXPECT_TRUE(loaded->wasNVGStateSet);
  EXPECT_EQ(loaded->metabolismFactor, 1.0f);
  EXPECT_EQ(loaded->customRecoilCoefficient, 1.0f);
  EXPECT_FALSE(loaded->nvg) << "no goggles among its weapons";
}

TEST_F(ManArchiveTest, EditedValuesOutOfRangeKeepTheirDefaultsWithALine) {
  struct Case {
    const char* key;
    const char* edited;
  };
  for (const Case& c : {Case{"tired", "tired=7;"}, Case{"unitPosFSM", "unitPosFSM=\"Sideways\";"},
                        Case{"ladderIndex", "ladderIndex=-9;"}}) {
    SCOPED_TRACE(c.key);
    std::string text = Save(*man_);
    // At the defaults none of the three keys is written, so the inserted line is the only one of
    // its name. "class zoom" is present in any full save and marks a place inside the man class.
    text.insert(text.find("class zoom"), std::string(c.edited) + "\r\n\t");
    Ref<man_test::TestMan> loaded = Fresh();
    ASSERT_EQ(Load(*loaded, text), LSOK);
    // All three members are checked in each case, so a bad value must fall back to its own default
    // without disturbing the other two. The load still succeeds, and the report names the key.
    EXPECT_EQ(loaded->tired, 0.0f);
    EXPECT_EQ(loaded->unitPosFSM, 3);
    EXPECT_EQ(loaded->ladderIndex, -1);
    EXPECT_TRUE(Reported(std::string("\"") + c.key + "\" is out of range"));
  }
}

TEST_F(ManArchiveTest, AMoveNameTheConfigurationLacksIsNoMove) {
  // The switch is made without a context, so the name replaced below belongs to the layer itself
  // and not to a play request.
  man_->SwitchMove(man_->MoveEntryByName(RString("Other")), Ref<ActionContextBase>(), true);
  std::string text = Save(*man_);
  const size_t at = text.find("\"other\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 7, "\"Nowhere\"");
  Ref<man_test::TestMan> loaded = Fresh();
  Load(*loaded, text);
  const int32_t move = loaded->ManState().movesState.primary.move;
  // Either no move or one the type can resolve is accepted. What must not come out is an id
  // without an entry behind it, which later steps would look up.
  EXPECT_TRUE(move == -1 || loaded->ResolvedMove(move) != nullptr);
}

// A unit whose direct channel holds a count of queued words.
class RadioBrain final : public PersonBrain {
 public:
  // The same call saves and loads the count, so the key is the same in both directions.
  LSError SerializeRadio(ParamArchive& archive) override { return archive.SerializeInt("queued", queued, 1); }
  int32_t queued = 0;
};

std::unique_ptr<PersonBrain> MakeRadioBrain(Person&) { return std::make_unique<RadioBrain>(); }

TEST_F(ManArchiveTest, TheDirectSpeakingChannelIsSavedAndLoadedByTheCharactersUnit) {
  // The factory goes in before either character is made, because the casts below rely on Brain()
  // being a RadioBrain. Each character gets its own, so the 3 can reach the loaded one only
  // through the text.
  const PersonBrainFactory previous = InstallPersonBrainFactory(&MakeRadioBrain);
  Ref<man_test::TestMan> speaker = Fresh();
  static_cast<RadioBrain*>(speaker->Brain())->queued = 3;
  const std::string text = Save(*speaker);
  const size_t at = text.find("class directSpeaking");
  ASSERT_NE(at, std::string::npos) << text;
  // The search starts at the directSpeaking class, so a count written earlier in the text does not
  // satisfy it.
  EXPECT_NE(text.find("queued=3", at), std::string::npos) << text;
  Ref<man_test::TestMan> loaded = Fresh();
  ASSERT_EQ(Load(*loaded, text), LSOK);
  EXPECT_EQ(static_cast<RadioBrain*>(loaded->Brain())->queued, 3);
  // The factory is shared by the whole program, so the previous one is put back for the tests that
  // follow.
  InstallPersonBrainFactory(previous);
}

}  // namespace
}  // namespace man_switch_test
