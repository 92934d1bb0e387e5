/*
 * Checks book, compass and GPS items on their way from a config class, through the item type, to a
 * finished entity. The fixture registers the simulation words before it binds the config, and sets
 * them to null again when a test ends. Tests look a type up by class name, then either let it
 * create the entity or construct the item on it directly. The compass tests turn entities by their
 * transforms and compare the heading with what the animation source reports.
 */
#include "game/inventory/book_and_compass_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/entity_events.h"
#include "models/shape.h"
#include "tests/entities/type_model_fixtures.h"

namespace book_and_compass_items_test {

// The raw string keeps the backslashes of the paths as written. Its cfg delimiter is needed
// because "#made(1)" contains a closing bracket followed by a quote, which would end an
// undelimited raw string early.
constexpr const char* kBookConfig = R"cfg(
class CfgVehicles {
  class BookBase { scope = 0; simulation = "itembook"; model = ""; autoQuickbar = 0; title = "Field guide";
    author = "A. Ranger"; file = ""; };
  class PathBook : BookBase { scope = 2; file = "\Books\Field_Guide"; };
  class DottedBook : BookBase { scope = 2; file = "books\guide.TXT"; };
  class MadeBook : BookBase { scope = 2; file = "#made(1)"; };
  class BlankBook : BookBase { scope = 2; };
  class Compass { scope = 2; simulation = "itemcompass"; model = ""; autoQuickbar = 0; };
  class Gps { scope = 2; simulation = "itemgps"; model = ""; autoQuickbar = 0; };
  class Holder { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
};)cfg";

// Logs events in place of the item's own handling. The object pointers are kept only to compare
// identity and do not keep the object alive.
class NotingBook final : public ItemBook {
 public:
  using ItemBook::ItemBook;
  void OnEventWithObject(int32_t event, Object* object) override { events.emplace_back(event, object); }
  std::vector<std::pair<int32_t, Object*>> events;
};

class NotingUser final : public EntityAI {
 public:
  explicit NotingUser(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // Counts the calls a user would get if a used item told it so; the book test expects none.
  void OnItemUsed(EntityAI&) override { ++told; }
  int told = 0;
};

class BookAndCompassTest : public entities_test::TypeModelTest {
 protected:
  BookAndCompassTest() {
    // Registration comes before the config is bound, so that the simulation words in it already
    // have makers when the types are built.
    RegisterInventoryItemTypes();
    RegisterBookCompassAndGPSTypes();
    UseConfig(kBookConfig);
  }
  ~BookAndCompassTest() override {
    // The registry is reached through a global function and not held by the fixture, so each word
    // is overwritten with null to keep these makers from reaching later tests.
    for (const char* word : {"itembook", "itemcompass", "itemgps", "inventoryitem"})
      VehicleTypeClasses().Register(word, nullptr);
  }
  EntityAIType* Type(const char* name) { return static_cast<EntityAIType*>(BoundType(name)); }
  // Replaces the whole transform and not just the orientation, so the entity also ends up at the
  // origin.
  static void Face(Entity& entity, const Vector3& direction, const Vector3& up = Vector3(0, 1, 0)) {
    Matrix4 transform = kIdentityMatrix4;
    transform.orientation.SetDirectionAndUp(direction, up);
    entity.SetTransform(transform);
  }
};

TEST_F(BookAndCompassTest, ABooksFileIsANormalHtmlNameUnlessGeneratedOrEmpty) {
  struct Case {
    const char* className;
    const char* file;
  };
  // A path loses its leading backslash, is put in lower case and gets ".html" when it has no
  // extension. An extension already there stays, so "guide.TXT" becomes "guide.txt". A name
  // starting with "#" and an empty one are left as they are.
  const Case cases[] = {
      {"PathBook", "books\\field_guide.html"},
      {"DottedBook", "books\\guide.txt"},
      {"MadeBook", "#made(1)"},
      {"BlankBook", ""},
  };
  for (const Case& c : cases) {
    const auto* const type = dynamic_cast<const ItemBookType*>(BoundType(c.className));
    ASSERT_NE(type, nullptr) << c.className;
    EXPECT_STREQ(type->File().CStr(), c.file) << c.className;
    EXPECT_STREQ(type->Title().CStr(), "Field guide");
    EXPECT_STREQ(type->Author().CStr(), "A. Ranger");
  }
}

TEST_F(BookAndCompassTest, EachTypeMakesItsOwnItemClass) {
  const Ref<Object> book(Type("PathBook")->CreateEntity(false));
  const Ref<Object> compass(Type("Compass")->CreateEntity(false));
  const Ref<Object> gps(Type("Gps")->CreateEntity(false));
  EXPECT_TRUE(book->IsKindOf(NetworkObjectKind::ItemBook));
  EXPECT_TRUE(compass->IsKindOf(NetworkObjectKind::ItemCompass));
  EXPECT_TRUE(gps->IsKindOf(NetworkObjectKind::ItemGPS));
  // The GPS answers to its base kind as well as to its own, so a kind check also accepts an
  // ancestor.
  EXPECT_TRUE(gps->IsKindOf(NetworkObjectKind::InventoryItem));
  EXPECT_FALSE(book->IsKindOf(NetworkObjectKind::ItemCompass));
}

TEST_F(BookAndCompassTest, ABookWithATypeRaisesUsedWithItsUserAndNeverTellsTheUser) {
  const Ref<NotingUser> user(new NotingUser(Type("Holder")));
  const Ref<NotingBook> book(new NotingBook(Type("PathBook")));
  book->OnUsed(*user);
  ASSERT_EQ(book->events.size(), 1u);
  EXPECT_EQ(book->events[0].first, EntityEventTypeFromName("Used"));
  EXPECT_EQ(book->events[0].second, user.Get());
  // Without a type the same call raises nothing, so the type is a precondition for the event.
  const Ref<NotingBook> untyped(new NotingBook(nullptr));
  untyped->OnUsed(*user);
  EXPECT_TRUE(untyped->events.empty());
  // Checked last, so it covers both the typed and the untyped use.
  EXPECT_EQ(user->told, 0);
}

TEST_F(BookAndCompassTest, TheNeedleFollowsTheRootsFacingOrALoneCompasssAsideAxis) {
  const Ref<ItemCompass> compass(new ItemCompass(Type("Compass")));
  // Lying alone with its aside axis along +z.
  Face(*compass, Vector3(-1, 0, 0));
  // With up along +y, facing -x puts the aside axis on +z, which is heading 0. Using the facing
  // itself would give a quarter turn instead.
  EXPECT_NEAR(compass->GetHeading(), 0.0f, 1e-5f);
  // Carried in a bag by someone facing +x: the carrier's heading.
  const Ref<EntityAI> carrier(new EntityAI(nullptr, Type("Holder"), CreationRecord{}));
  const Ref<EntityAI> bag(new EntityAI(nullptr, Type("Holder"), CreationRecord{}));
  Face(*carrier, Vector3(1, 0, 0));
  // The bag points another way than its carrier on purpose: had the search stopped at the bag, the
  // heading would be half a turn and not the quarter turn that +x gives.
  Face(*bag, Vector3(0, 0, -1));
  bag->SetCarriedBy(carrier.Get());
  compass->SetCarriedBy(bag.Get());
  EXPECT_NEAR(compass->GetHeading(), std::numbers::pi_v<float> / 2.0f, 1e-5f);
  // The links are undone from the inside out before the references let the entities go.
  compass->SetCarriedBy(nullptr);
  bag->SetCarriedBy(nullptr);
}

TEST_F(BookAndCompassTest, TheArrowAndTheCoverSitAtFixedPhasesAndOtherWordsAreNotTheCompasss) {
  const Ref<ItemCompass> compass(new ItemCompass(Type("Compass")));
  // Facing +z puts the lone compass's aside axis on +x, so its heading is not zero and the
  // pointer's phase below cannot match by accident.
  Face(*compass, Vector3(0, 0, 1));
  const ObjectVisualState& state = compass->CurrentState();
  struct Case {
    const char* word;
    float phase;
  };
  const Case cases[] = {{"compassarrow", 0.0f}, {"compasscover", 1.0f}};
  for (const Case& c : cases) {
    const Ref<AnimationSource> source = CompassAnimationSource(InternedString(c.word));
    ASSERT_TRUE(source) << c.word;
    // These phases are constants, so they are compared exactly, while the pointer's computed
    // heading gets a tolerance.
    EXPECT_EQ(source->GetPhase(state, *compass), c.phase) << c.word;
  }
  const Ref<AnimationSource> pointer = CompassAnimationSource(InternedString("compasspointer"));
  ASSERT_TRUE(pointer);
  EXPECT_NEAR(pointer->GetPhase(state, *compass), compass->GetHeading(), 1e-6f);
  // For a word that is not the compass's the result is an empty reference, which the caller has to
  // test for.
  EXPECT_FALSE(CompassAnimationSource(InternedString("damage")));
}

TEST_F(BookAndCompassTest, TheCompassPosesItsBonesOnlyWhileItsDialIsAnimated) {
  LODShape* const model = EnterModel("test\\compass");
  ASSERT_NE(model, nullptr);
  // One bone at level 0: the item's own posing fills one matrix.
  model->LevelShape(0)->subSkeletonToSkeleton.Add(0);
  const Ref<ItemCompass> compass(new ItemCompass(Type("Compass")));
  ASSERT_TRUE(compass->DialAnimated()) << "a new item's dial is animated";
  AutoArray<Matrix4> matrices;
  compass->AnimateBones(matrices, *model, 0);
  EXPECT_EQ(matrices.Size(), 1);

  compass->SetDialAnimated(false);
  // A new array, so that a size of zero shows this call added nothing, whatever the first one
  // filled in.
  AutoArray<Matrix4> untouched;
  EXPECT_FALSE(compass->AnimateBones(untouched, *model, 0));
  EXPECT_EQ(untouched.Size(), 0) << "nothing is posed";
}

}  // namespace book_and_compass_items_test
