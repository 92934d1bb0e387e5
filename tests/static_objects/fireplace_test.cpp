// A fireplace: the pair of actions it offers, its saved state and its
// update message.

#include "static_objects/fireplace.h"

#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/entity_effects_link.h"
#include "entities/entity_messages.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "static_objects/building_type.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/type_model_fixtures.h"

namespace fireplace_test {
namespace {

// The "fire" simulation makes the type build a Fireplace, and the effects class gives it something
// to ask the effects factory for.
const char* const kConfig =
    "class CfgVehicles {"
    " class Camp { scope = 1; simulation = \"fire\"; model = \"\"; coefInside = 1; coefInsideHeur = 0.25;"
    "  windSockExist = 0; class effects { class Light { simulation = \"light\"; }; }; }; };";

// Records what the fire asks of its effects each step.
class RecordingEffects final : public EntityEffectsLink {
 public:
  // Writes into the factory's list, so the record survives the link, but the factory has to
  // outlive every fire that holds one.
  explicit RecordingEffects(std::vector<std::pair<float, bool>>& steps) : steps_(steps) {}
  // The fire passes two values: the first stays at 1 and the second is the power, which is kept
  // together with the enabled flag.
  void Simulate(Entity&, float, std::span<const float> values, bool enabled) override {
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    steps_.emplace_back(values[1], enabled);
  }

 private:
  std::vector<std::pair<float, bool>>& steps_;
};

// All links share one list of steps. A test that reads it should step a single fire, or the
// entries of several would be mixed.
class RecordingEffectsFactory final : public EntityEffectsFactory {
 public:
  std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t variableSet) override {
    sets.push_back(variableSet);
    return std::make_unique<RecordingEffects>(steps);
  }
  std::vector<int32_t> sets;
  std::vector<std::pair<float, bool>> steps;
};

class FireplaceTest : public entities_test::TypeModelTest {
 protected:
  // The factory is installed before any fire is made, because a fire asks for its effects when it
  // is created. The one that was installed before is kept so that it can be put back.
  FireplaceTest() {
    RegisterBuildingTypes();
    UseConfig(kConfig);
    previous_ = InstallEntityEffectsFactory(&effects_);
  }
  // The fires are dropped first, while the factory that made their effects is still installed.
  ~FireplaceTest() override {
    fires_.clear();
    InstallEntityEffectsFactory(previous_);
  }
  // Registration is shared by the whole process, so it is done once for the suite.
  // CreateNetworkMessage needs these formats to find the message type.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterFireplaceMessageFormats();
  }

  // Each call makes another fire of the same type. The fixture holds it until the test ends, so a
  // saved fire and the one loaded from it can exist side by side.
  Fireplace& Fire() {
    auto* const type = dynamic_cast<BuildingType*>(BoundType("Camp"));
    EXPECT_NE(type, nullptr);
    fires_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{-1, 40})));
    auto* const fire = dynamic_cast<Fireplace*>(fires_.back().Get());
    EXPECT_NE(fire, nullptr);
    return *fire;
  }

  // Keeps just the two fire actions, in the order they are offered. Whatever else the fireplace
  // may offer does not disturb the comparison.
  static std::vector<int32_t> FireOffers(Fireplace& fire, EntityAI* person) {
    std::vector<int32_t> types;
    fire.GetActions(
        [&](UIAction entry) {
          const int32_t type = entry.action->Type();
          if (type == kActionFireInflame || type == kActionFirePutDown) types.push_back(type);
        },
        person);
    return types;
  }

  RecordingEffectsFactory effects_;
  EntityEffectsFactory* previous_ = nullptr;
  // Built from an empty config entry: the actor in these tests only has to exist.
  Ref<EntityAIType> personType_{new EntityAIType(ParamEntryPtr())};
  std::vector<Ref<Object>> fires_;
};

TEST_F(FireplaceTest, AnUnlitFireOffersOnlyInflameAndALitOneOnlyPutDown) {
  Fireplace& fire = Fire();
  const Ref<EntityAI> person(new EntityAI(nullptr, personType_.Get(), CreationRecord{}));
  EXPECT_EQ(FireOffers(fire, person.Get()), std::vector<int32_t>{kActionFireInflame});
  // The state is changed through the action and not with SetBurning, so the offers and what the
  // actions do are checked as a pair.
  fire.PerformAction(ActionBasic(kActionFireInflame, &fire), person.Get());
  EXPECT_TRUE(fire.IsBurning());
  EXPECT_EQ(FireOffers(fire, person.Get()), std::vector<int32_t>{kActionFirePutDown});
  fire.PerformAction(ActionBasic(kActionFirePutDown, &fire), person.Get());
  EXPECT_FALSE(fire.IsBurning());
  // Nobody acting is offered nothing.
  EXPECT_TRUE(FireOffers(fire, nullptr).empty());
}

TEST_F(FireplaceTest, ItsEffectsStepWithTheBurningStateAndAPowerAroundEightTenths) {
  Fireplace& fire = Fire();
  ASSERT_EQ(effects_.sets, std::vector<int32_t>{Fireplace::kEffectsVariableSet});
  // One step unlit: the effects are still stepped, but with enabled false, which is the first
  // entry checked below.
  fire.Simulate(0.1f, 0);
  fire.SetBurning(true);
  for (int i = 0; i < 50; ++i) fire.Simulate(0.1f, 0);
  // One unlit step and fifty lit ones, so the effects are called exactly once per step.
  ASSERT_EQ(effects_.steps.size(), 51u);
  EXPECT_FALSE(effects_.steps[0].second);
  for (size_t i = 1; i < effects_.steps.size(); ++i) {
    EXPECT_TRUE(effects_.steps[i].second);
    // The power varies, so it is held to 0.8 give or take 0.2 and not to one value.
    EXPECT_GE(effects_.steps[i].first, 0.6f);
    EXPECT_LE(effects_.steps[i].first, 1.0f);
  }
}

TEST_F(FireplaceTest, BurningIsSavedAndAMissingOrWrongValueLoadsUnlit) {
  struct Case {
    const char* what;
    bool burning;
    const char* replaced;  // null: as saved; "": removed; else that text
    bool loaded;
  };
  const Case cases[] = {{"burning", true, nullptr, true},
                        {"out", false, nullptr, false},
                        {"missing", true, "", false},
                        {"of the wrong type", true, "bright", false}};
  for (const Case& c : cases) {
    Fireplace& saved = Fire();
    saved.SetBurning(c.burning);
    ParamArchiveSave archive(1);
    ASSERT_EQ(saved.Serialize(archive), LSOK) << c.what;
    ParamClass& root = entities_test::SavedRoot(archive);
    // Written even when the fire is out, so a missing entry is not how an unlit fire is saved.
    ASSERT_TRUE(root.FindEntry("burning")) << c.what;
    if (c.replaced != nullptr) {
      // The saved entry is removed before the text is added, so just one "burning" is left for the
      // load to find.
      root.DeleteMember("burning");
      if (*c.replaced != '\0') root.Add("burning", c.replaced);
    }
    Fireplace& loaded = Fire();
    // Starts from the opposite of the expected state, so a load that left the flag alone would
    // fail. In the missing case the fire is lit beforehand and has to come back unlit.
    loaded.SetBurning(!c.loaded);
    // A missing or mistyped value is no load error: the result is still LSOK and the fire falls
    // back to unlit.
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK) << c.what;
    EXPECT_EQ(loaded.IsBurning(), c.loaded) << c.what;
  }
}

TEST_F(FireplaceTest, TheUpdateCarriesBurningAndWeighsADifferenceOneHundred) {
  Fireplace& fire = Fire();
  EXPECT_EQ(fire.GetNMType(NMCUpdateGeneric), 88);
  fire.SetBurning(true);
  NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageUpdateFireplace::kType);
  NetworkMessageContext sending(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  EXPECT_LE(fire.TransferMsg(sending), 1);
  auto* const record = dynamic_cast<NetworkMessageUpdateFireplace*>(sent.Get());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->burning);
  // Taken while fire and message agree, so it holds whatever the other fields add to the error.
  // Subtracting it leaves the weight of burning alone.
  const float same = fire.CalculateKindError(*sent, NMCUpdateGeneric);
  fire.SetBurning(false);
  EXPECT_FLOAT_EQ(fire.CalculateKindError(*sent, NMCUpdateGeneric) - same, 100.0f);

  NetworkMessageRef other = CreateNetworkMessage(NetworkMessageUpdateFireplace::kType);
  auto* const changed = dynamic_cast<NetworkMessageUpdateFireplace*>(other.Get());
  ASSERT_NE(changed, nullptr);
  changed->burning = false;
  // The same weight between two messages. The other fields are equal in both calls, so they cancel
  // in the difference.
  const float differs = changed->CalculateError(*sent);
  changed->burning = true;
  EXPECT_FLOAT_EQ(differs - changed->CalculateError(*sent), 100.0f);

  // Received, the burning is taken.
  Fireplace& client = Fire();
  // The message still says burning, although the first fire has since been put out. The new fire
  // starts unlit, so the flag can only have come from the message.
  NetworkMessageContext receiving(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  EXPECT_LE(client.TransferMsg(receiving), 1);
  EXPECT_TRUE(client.IsBurning());
}

}  // namespace
}  // namespace fireplace_test
