// A flag pole: the texture and the phase it moves, the actions it offers by
// phase, its saved state, its update (type 48) and the cloth flag its
// proxy shows.

#include "static_objects/flag_carrier.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/manager/format_registry.h"
#include "static_objects/flag.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/type_model_fixtures.h"

namespace flag_carrier_test {
namespace {

// Poles and cloth flags are made here from a small config and two small models, and are driven
// through their own calls. A test sets a texture or a wanted phase on a pole, steps it with
// Simulate, then reads back the phase, the offered actions, the saved archive, the network record
// or the cloth flag. Phase 0 is a flag fully up and phase 1 one fully down. Setting the wanted
// phase moves nothing by itself, so tests step the pole before they read the phase. The type bank
// is global and points at the fixture's config, so the fixture fills it on the way in and empties
// it on the way out.
const char* const kPoleConfig =
    "class CfgCloth { class flag { colPoints = 6; rowPoints = 4; stepSize = 0.02; stretchCoef = 40;"
    "  fricCoef = 0.5; windCoef = 0.3; gravCoef = 1; }; };"
    "class CfgVehicles {"
    " class Pole { scope = 2; simulation = \"flagcarrier\"; model = \"flag_pole\"; memoryPointSupply = \"supply\"; }; };"
    "class CfgNonAIVehicles {"
    " class Proxyflag_cloth { scope = 1; simulation = \"flag\"; model = \"flag_cloth\"; selectionFabric = \"fabric\"; }; };";

// The box is centred on its origin, so the proxy stays 2 m above the pole's centre once the model
// is built. The cloth test adds that 2 to the pole's height to find where the fabric should hang.
constexpr const char* kPoleModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.05, -3, -0.05], "max": [0.05, 3, 0.05]}],
     "proxies": [{"name": "flag_cloth", "position": [0.05, 2, 0]}]},
    {"resolution": "memory", "points": {"supply": [0, 1, 0]}}
  ]
})";

// Two quads meet at x = 0, which gives the fabric points at x = -1, 0 and 1. The points at 0 lie
// between cloth columns, and the animation test needs them to see a point move to its nearest
// node.
constexpr const char* kFlagModel = R"({
  "levels": [
    {"resolution": 1.0, "quads": [
      {"corners": [[-1, -0.5, 0], [0, -0.5, 0], [0, 0.5, 0], [-1, 0.5, 0]], "selection": "fabric"},
      {"corners": [[0, -0.5, 0], [1, -0.5, 0], [1, 0.5, 0], [0, 0.5, 0]], "selection": "fabric"}]}
  ]
})";

class FlagCarrierTest : public entities_test::TypeModelTest {
 protected:
  // Types and models are registered before the config that names them. The bank is emptied before
  // it gets this config, so that no type bound under an earlier one is found again under the name
  // Pole.
  FlagCarrierTest() {
    RegisterFlagCarrierTypes();
    RegisterFlagTypes();
    EnterModel("flag_pole", kPoleModel);
    EnterModel("flag_cloth", kFlagModel);
    UseConfig(kPoleConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
  }
  // The order matters: the poles go before the types they were made from, and the types before the
  // config pointer is reset. config_ ends with the fixture, so a bank still pointing at it would
  // be left dangling.
  ~FlagCarrierTest() override {
    poles_.clear();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterFlagMessageFormats();
  }

  // Each call makes a new pole, even within one test. poles_ holds the reference that keeps it
  // alive, so the returned reference stays good when a later call makes the vector grow: the
  // vector moves its Refs, not the poles.
  FlagCarrier& Pole() {
    auto* const type = dynamic_cast<FlagCarrierType*>(BoundType("Pole"));
    EXPECT_NE(type, nullptr);
    poles_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{-1, 40})));
    auto* const pole = dynamic_cast<FlagCarrier*>(poles_.back().Get());
    EXPECT_NE(pole, nullptr);
    return *pole;
  }

  // The defaulted comparison lets a test compare whole lists, so the order of the offers counts as
  // well as their content.
  struct Offer {
    int32_t type;
    int32_t param;
    bool operator==(const Offer&) const = default;
  };
  static std::vector<Offer> FlagOffers(FlagCarrier& pole) {
    std::vector<Offer> offers;
    pole.GetActions(
        [&](UIAction entry) {
          const int32_t type = entry.action->Type();
          // The filter has to come before the cast below. The static_cast to ActionBasic is
          // unchecked and holds for the take and return actions, while a pole may offer other
          // entries through the same callback.
          if (type != kActionTakeFlag && type != kActionReturnFlag) return;
          offers.push_back({type, static_cast<const ActionBasic&>(*entry.action).Param(0)});
        },
        nullptr);
    return offers;
  }

  std::vector<Ref<Object>> poles_;
};

TEST_F(FlagCarrierTest, AnEmptyTextureTakesTheFlagDownAtOnceAndShowsNothing) {
  const Ref<Object> made(NewVehicle("Pole", "", false, &GVehicleTypeBank()));
  ASSERT_NE(made, nullptr) << "a configured pole is made as any vehicle";
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::FlagCarrier));
  FlagCarrier& pole = Pole();
  pole.SetFlagTexture("data\\flag_red.paa");
  ASSERT_NE(pole.GetFlagTexture(), nullptr);
  EXPECT_EQ(pole.FlagTextureName(), "data\\flag_red.paa");
  EXPECT_EQ(pole.GetShownFlagTexture(), pole.GetFlagTexture());
  // No Simulate follows, so the phases read below must have been set by this call itself. Had the
  // flag been lowered the usual way, the phase would still stand where it was before.
  pole.SetFlagTexture("");
  EXPECT_EQ(pole.GetFlagTexture(), nullptr);
  EXPECT_FLOAT_EQ(pole.GetFlagPhase(), 1.0f) << "no animation";
  EXPECT_FLOAT_EQ(pole.GetFlagPhaseWanted(), 1.0f);
  EXPECT_EQ(pole.GetShownFlagTexture(), nullptr);
  EXPECT_TRUE(FlagOffers(pole).empty()) << "a pole without texture offers nothing";
}

TEST_F(FlagCarrierTest, ThePhaseMovesHalfAUnitASecondAndStopsAtTheWantedOne) {
  struct Case {
    float from;
    float wanted;
    float seconds;  // in steps of 0.1 s, or one step when below 0.1
    float want;
  };
  // At half a unit a second, 0.3 s from 0 gives 0.15 and 1 s gives 0.5. The last case would run
  // 2.5 units down from 1 in 5 s, so it shows the stop at 0.7 rather than the speed.
  const Case cases[] = {{0.0f, 1.0f, 0.3f, 0.15f}, {0.0f, 1.0f, 2.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.5f},
                        {1.0f, 0.0f, 0.3f, 0.85f}, {0.0f, 0.2f, 2.0f, 0.2f}, {1.0f, 0.7f, 5.0f, 0.7f}};
  for (const Case& c : cases) {
    FlagCarrier& pole = Pole();
    pole.SetFlagTexture("data\\flag_red.paa");
    pole.SetFlagPhaseWanted(c.from);
    // Forty steps of 0.1 s cover two units of phase, twice the whole range, so the pole reaches
    // the starting phase from wherever it was made.
    for (int i = 0; i < 40; ++i) pole.Simulate(0.1f, 0);
    ASSERT_FLOAT_EQ(pole.GetFlagPhase(), c.from);
    pole.SetFlagPhaseWanted(c.wanted);
    if (c.seconds < 0.1f + 1e-6f) {
      pole.Simulate(c.seconds, 0);
    } else {
      // One step of 0.3 s where asked, else steps of 0.1 s.
      if (c.seconds == 0.3f) pole.Simulate(0.3f, 0);
      else for (int i = 0; i < static_cast<int>(c.seconds * 10.0f + 0.5f); ++i) pole.Simulate(0.1f, 0);
    }
    EXPECT_NEAR(pole.GetFlagPhase(), c.want, 1e-5f) << c.from << " -> " << c.wanted << " in " << c.seconds;
  }
  FlagCarrier& pole = Pole();
  // Wanted phases outside 0 to 1 are accepted by the call but kept within the range.
  for (const float odd : {-3.0f, 7.0f}) {
    pole.SetFlagPhaseWanted(odd);
    EXPECT_GE(pole.GetFlagPhaseWanted(), 0.0f);
    EXPECT_LE(pole.GetFlagPhaseWanted(), 1.0f);
  }
}

TEST_F(FlagCarrierTest, TakeAndReturnAreOfferedByPhaseWithTheSupplyPoint) {
  FlagCarrier& pole = Pole();
  const int32_t supply = pole.GetAIType()->SupplyPoint();
  ASSERT_GE(supply, 0) << "the model's supply point";
  pole.SetFlagTexture("data\\flag_red.paa");
  struct Case {
    float phase;
    std::vector<Offer> offers;
  };
  // Half way, both actions are offered, with the return first. At phase 0 there is nothing to
  // return and at phase 1 nothing to take, so each end drops one of them.
  const Case cases[] = {{0.5f, {{kActionReturnFlag, supply}, {kActionTakeFlag, supply}}},
                        {0.0f, {{kActionTakeFlag, supply}}},
                        {1.0f, {{kActionReturnFlag, supply}}}};
  for (const Case& c : cases) {
    pole.SetFlagPhaseWanted(c.phase);
    // One pole goes through all the cases in turn. Thirty steps make 1.5 units, more than the
    // longest move here, which is the full unit from 0 to 1.
    for (int i = 0; i < 30; ++i) pole.Simulate(0.1f, 0);
    ASSERT_FLOAT_EQ(pole.GetFlagPhase(), c.phase);
    EXPECT_EQ(FlagOffers(pole), c.offers) << c.phase;
  }
}

TEST_F(FlagCarrierTest, TextureAndPhasesAreSavedAndAnEmptyTextureLoadsAsNone) {
  for (const char* texture : {"data\\flag_blue.paa", ""}) {
    FlagCarrier& saved = Pole();
    if (*texture != '\0') saved.SetFlagTexture(texture);
    saved.SetFlagPhaseWanted(0.75f);
    saved.Simulate(0.5f, 0);
    ParamArchiveSave archive(1);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    FlagCarrier& loaded = Pole();
    // The loading pole starts with a texture of its own. Without it, the empty case would pass
    // even if loading left the texture untouched.
    loaded.SetFlagTexture("data\\other.paa");
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK) << texture;
    EXPECT_EQ(loaded.FlagTextureName(), texture);
    EXPECT_EQ(loaded.GetFlagTexture() != nullptr, *texture != '\0') << texture;
    EXPECT_FLOAT_EQ(loaded.GetFlagPhase(), saved.GetFlagPhase()) << texture;
    EXPECT_FLOAT_EQ(loaded.GetFlagPhaseWanted(), 0.75f) << texture;
  }
}

TEST_F(FlagCarrierTest, TheUpdateCarriesTheWantedPhaseAsAByteOf254ths) {
  FlagCarrier& pole = Pole();
  EXPECT_EQ(pole.GetNMType(NMCUpdateGeneric), 48);
  const NetworkMessageFormat* const format = GetRegisteredFormat(NetworkMessageUpdateFlag::kType);
  ASSERT_NE(format, nullptr);
  // The same pole is encoded each time with nothing but the wanted phase changed, so a difference
  // between two results can come from that phase alone.
  const auto encode = [&](float phase) {
    pole.SetFlagPhaseWanted(phase);
    NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageUpdateFlag::kType);
    NetworkMessageContext sending(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
    EXPECT_LE(pole.TransferMsg(sending), 1);
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, *sent, *format));
    return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
  };
  const std::vector<uint8_t> none = encode(0.0f);
  const std::vector<uint8_t> half = encode(0.5f);
  // The buffers are compared index by index below, which means something only when both have the
  // same length.
  ASSERT_EQ(none.size(), half.size());
  std::vector<std::pair<uint8_t, uint8_t>> differing;
  for (size_t i = 0; i < none.size(); ++i) {
    if (none[i] != half[i]) differing.emplace_back(none[i], half[i]);
  }
  // Exactly one byte may differ. Phase 0 is sent as 0 and 0.5 as 0.5 * 254 = 127, a whole number,
  // so a half comes back as 127 / 254 without loss.
  EXPECT_EQ(differing, (std::vector<std::pair<uint8_t, uint8_t>>{{0, 127}}));

  const NetworkMessageRef read = CreateNetworkMessage(NetworkMessageUpdateFlag::kType);
  NetworkMessageReader reader(half.data(), static_cast<int>(half.size()));
  ASSERT_TRUE(DecodeItems(*read, reader, *format, NetworkMessageUpdateFlag::kType));
  FlagCarrier& client = Pole();
  NetworkMessageContext receiving(read.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  EXPECT_LE(client.TransferMsg(receiving), 1);
  EXPECT_FLOAT_EQ(client.GetFlagPhaseWanted(), 127.0f / 254.0f);
}

TEST_F(FlagCarrierTest, TheTextureErrorIgnoresCaseAndThePhaseWeighsTenPerUnit) {
  FlagCarrier& pole = Pole();
  pole.SetFlagTexture("data\\Flag_Red.paa");
  pole.SetFlagPhaseWanted(0.25f);
  NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageUpdateFlag::kType);
  NetworkMessageContext sending(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  ASSERT_LE(pole.TransferMsg(sending), 1);
  auto* const record = dynamic_cast<NetworkMessageUpdateFlag*>(sent.Get());
  ASSERT_NE(record, nullptr);
  // The record has just been filled from this pole, so this is the error left when nothing has
  // changed. The later checks subtract it and see the texture's or the phase's share alone.
  const float same = pole.CalculateKindError(*sent, NMCUpdateGeneric);
  record->flagTexture = RString("DATA\\FLAG_RED.PAA");
  EXPECT_FLOAT_EQ(pole.CalculateKindError(*sent, NMCUpdateGeneric), same) << "a settled texture sends nothing";
  record->flagTexture = RString("data\\flag_blue.paa");
  EXPECT_FLOAT_EQ(pole.CalculateKindError(*sent, NMCUpdateGeneric) - same, 100.0f);
  // The name again differs from the pole's in case alone, which takes the 100 out. What remains is
  // the phase: |0.75 - 0.25| * 10 = 5.
  record->flagTexture = RString("data\\flag_red.paa");
  record->phaseWanted = 0.75f;
  EXPECT_FLOAT_EQ(pole.CalculateKindError(*sent, NMCUpdateGeneric) - same, 5.0f);

  // The same weights are checked between two records, without the pole. The first record now holds
  // flag_red and 0.75, so the second starts with an equal phase and a name that differs in case
  // alone.
  NetworkMessageRef other = CreateNetworkMessage(NetworkMessageUpdateFlag::kType);
  auto* const next = dynamic_cast<NetworkMessageUpdateFlag*>(other.Get());
  next->flagTexture = RString("DATA\\flag_RED.paa");
  next->phaseWanted = 0.75f;
  const float caseOnly = next->CalculateError(*sent);
  next->flagTexture = RString("data\\flag_green.paa");
  EXPECT_FLOAT_EQ(next->CalculateError(*sent) - caseOnly, 100.0f);
  next->phaseWanted = 0.25f;
  EXPECT_FLOAT_EQ(next->CalculateError(*sent) - caseOnly, 105.0f) << "another texture and half a unit of phase";
}

TEST_F(FlagCarrierTest, AReceivedTextureOutsideTheDataIsRefused) {
  FlagCarrier& client = Pole();
  client.SetFlagTexture("data\\flag_red.paa");
  // The three names climb out of the folder, name a drive and start at the root. Each leaves the
  // earlier texture in place, and the transfer still ends without an error result, so the rest of
  // the update is applied.
  for (const char* name : {"..\\..\\etc\\passwd", "c:\\windows\\flag.paa", "/etc/flag.paa"}) {
    NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateFlag::kType);
    auto* const update = dynamic_cast<NetworkMessageUpdateFlag*>(record.Get());
    update->flagTexture = RString(name);
    update->phaseWanted = 0.5f;
    NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(client.TransferMsg(receiving), 1);
    EXPECT_EQ(client.FlagTextureName(), "data\\flag_red.paa") << name;
    EXPECT_FLOAT_EQ(client.GetFlagPhaseWanted(), 0.5f) << "the phase still counts";
  }
}

TEST_F(FlagCarrierTest, ItsProxyShowsAClothFlagWithTheTextureUntilTheFlagIsDown) {
  FlagCarrier& pole = Pole();
  Matrix4 place;
  place.SetIdentity();
  place.position = Vector3(100.0f, 10.0f, 50.0f);
  pole.CurrentState().SetTransform(place);
  pole.Simulate(0.1f, 0);
  EXPECT_EQ(pole.Flag(), nullptr) << "no texture, no flag";
  pole.SetFlagTexture("data\\flag_red.paa");
  // The flag object is looked for after a step, not straight after the texture is set. The same
  // holds at the end, where the texture is cleared and the pole stepped once more before the flag
  // is gone.
  pole.Simulate(0.1f, 0);
  auto* const flag = dynamic_cast<Flag*>(pole.Flag());
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->GetFlagTexture(), pole.GetFlagTexture());
  ASSERT_NE(flag->Cloth(), nullptr) << "the fabric selection makes the cloth";
  const ClothObject& cloth = *flag->Cloth();
  EXPECT_EQ(cloth.Columns(), 6);
  EXPECT_EQ(cloth.Rows(), 4);
  // Laid flat from the proxy 2 m above the pole's centre, the fabric's
  // corner at its model's (-1, -0.5) (both models are centred).
  const Vector3 corner = cloth.At(0, 0).position;
  EXPECT_NEAR(corner.y, 10.0f + 2.0f - 0.5f, 1e-3f);
  // The grid has 6 by 4 nodes, so (5, 3) is the corner opposite (0, 0). The fabric is 2 m by 1 m,
  // which makes the diagonal sqrt(4 + 1).
  EXPECT_NEAR((cloth.At(5, 3).position - corner).Size(), std::sqrt(5.0f), 1e-3f);
  pole.SetFlagTexture("");
  pole.Simulate(0.1f, 0);
  EXPECT_EQ(pole.Flag(), nullptr) << "a lowered flag is given up";
}

// Drawn, each fabric point takes the cloth node nearest its place on the
// fabric (the grid's 6 columns put x = 0 on the node at -0.2), brought
// back into the flag's model wherever the pole stands, with the node's
// normal; the fabric's faces show the pole's texture.
TEST_F(FlagCarrierTest, AnimatingTheFlagPutsTheFabricOnItsClothNodesWithThePolesTexture) {
  FlagCarrier& pole = Pole();
  Matrix4 place;
  place.SetIdentity();
  place.position = Vector3(100.0f, 10.0f, 50.0f);
  pole.CurrentState().SetTransform(place);
  pole.SetFlagTexture("data\\flag_red.paa");
  pole.Simulate(0.1f, 0);
  auto* const flag = dynamic_cast<Flag*>(pole.Flag());
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(flag->Cloth(), nullptr);
  const LODShape& model = *flag->GetShape();
  const Shape& level = *model.LevelShape(0);
  const int32_t fabric = level.FindNamedSel("fabric");
  ASSERT_GE(fabric, 0);
  EXPECT_TRUE(flag->IsAnimated(0, false));
  AnimationContext context;
  flag->Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.positionsCopied);
  const AutoArray<Vector3>& original = level.Data()->positions;
  ASSERT_EQ(context.positions.Size(), original.Size());
  const uint32_t normalX = PackNormal101010(Vector3(1.0f, 0.0f, 0.0f));
  int32_t middle = 0;
  const Selection& points = level.namedSelections[fabric].Points();
  for (int32_t i = 0; i < points.Size(); ++i) {
    // The cast keeps an index in 0 to 65535 even where the stored 16-bit value is signed. Without
    // it, a high index would read before the start of the arrays.
    const int32_t index = static_cast<uint16_t>(points.Indices()[i]);
    const Vector3& own = original[index];
    const Vector3& drawn = context.positions[index];
    SCOPED_TRACE(index);
    // Six columns over -1 to 1 stand 0.4 apart: -1, -0.6, -0.2, 0.2, 0.6, 1. A point at 0 is as
    // near to -0.2 as to 0.2, and the lower column is expected to take it. The other points lie on
    // the end columns and keep their x.
    const float expectedX = own.x == 0.0f ? -0.2f : own.x;
    middle += own.x == 0.0f ? 1 : 0;
    EXPECT_NEAR(drawn.x, expectedX, 1e-4f);
    EXPECT_NEAR(drawn.y, own.y, 1e-4f);
    EXPECT_NEAR(drawn.z, 0.0f, 1e-4f);
    EXPECT_EQ(context.normals[index], normalX);
  }
  // Without a point at x = 0 the loop would compare corners with themselves and prove little about
  // the choice of the nearest node.
  EXPECT_GT(middle, 0) << "the model has fabric points inside the grid";
  ASSERT_FALSE(context.sections.Empty()) << "the fabric's sections are retextured";
  for (const ShapeSection& section : context.sections) EXPECT_EQ(section.texture.Get(), pole.GetFlagTexture());
}

}  // namespace
}  // namespace flag_carrier_test
