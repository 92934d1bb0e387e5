// A house's own record in the economy's storage: its damage and the items
// of its cargos (its own cargo and its proxy cargos) come back where they
// lay, and records that no longer fit the house stop without a crash.

#include "static_objects/building.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/value_pack.h"
#include "entities/cargo.h"
#include "entities/entity_store_record.h"
#include "entities/entity_type.h"
#include "static_objects/building_type.h"
#include "tests/entities/type_model_fixtures.h"

namespace building_storage_test {
namespace {

// A store with a shelf and a drawer (two cargo proxies of its view
// geometry).
constexpr const char* kStoreModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3]}]},
  {"resolution": "geometry", "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3], "selection": "component01"}],
   "mass": 5000.0},
  {"resolution": "viewgeometry", "boxes": [{"min": [-4, 0, -3], "max": [4, 3, 3], "selection": "component01"}],
   "proxies": [
     {"name": "parts\\shelf", "id": 1, "position": [0, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]},
     {"name": "parts\\drawer", "id": 2, "position": [1, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]}]}]})";

// Cargo sizes are given as columns, then rows: {4, 3} makes rows 0..2 and columns 0..3, so row 2,
// column 3 is the last place of the house's own cargo. A proxy finds its class by the last part of
// its model name with Proxy before it, as parts\shelf does with Proxyshelf. Land_bare has no model
// and no cargo, for the empty record.
const char* const kConfig =
    "class CfgVehicles {"
    " class HouseBase { scope = 0; simulation = \"house\"; model = \"\"; coefInside = 2; coefInsideHeur = 0.25;"
    "  windSockExist = 0; };"
    " class Land_store : HouseBase { scope = 1; model = \"w\\store\"; itemsCargoSize[] = {4, 3}; };"
    " class Land_bare : HouseBase { scope = 1; };"
    " class Bolt { scope = 2; simulation = \"scripted\"; model = \"\"; itemSize[] = {1, 1}; };"
    " class Nut { scope = 2; simulation = \"scripted\"; model = \"\"; itemSize[] = {1, 1}; }; };"
    "class CfgNonAIVehicles {"
    " class Proxyshelf { simulation = \"alwaysshow\"; model = \"\"; class Cargo { itemsCargoSize[] = {3, 2}; }; };"
    " class Proxydrawer { simulation = \"alwaysshow\"; model = \"\"; class Cargo { itemsCargoSize[] = {2, 2}; }; };"
    "};";

// Where an item lies: -1 for the house's own cargo, else the proxy.
struct Placed {
  // This differs from the numbering in the record, where the own cargo is 0 and proxy 0 is cargo
  // 1.
  int32_t cargo;
  int32_t row;
  int32_t column;
  std::string className;
  // Compares every field, so two lists of places are equal only if the items also come in the same
  // order.
  bool operator==(const Placed&) const = default;
};

// The economy's side kept small: an item's record is its class name, and
// restoring makes an item of that class where the record says.
class NamedItemChildren final : public StorageRecordChildren {
 public:
  // Takes the class lookup as a function, since binding a type by name is the fixture's business.
  explicit NamedItemChildren(std::function<EntityType*(const char*)> bind) : bind_(std::move(bind)) {}

  // The length goes first and no terminator follows: Bolt is the number 4 and then four bytes.
  // ReadName relies on this layout.
  void WriteChild(ValuePackWriter& out, EntityAI& item, EntityAI&) override {
    const std::string name = item.GetEntityType()->GetClassName().CStr();
    out.WriteRawInt32(static_cast<int32_t>(name.size()));
    out.WriteRawBytes(name.data(), name.size());
  }
  bool RestoreInCargo(ValuePackReader& in, EntityAI& parent, int32_t row, int32_t column) override {
    return Place(in, parent, -1, row, column);
  }
  // The child is still read, though not placed, so that the reader stands at the next record.
  bool RestoreInSlot(ValuePackReader& in, EntityAI&, int32_t) override { return SkipChild(in); }
  bool RestoreInProxyCargo(ValuePackReader& in, EntityAI& parent, int32_t proxy, int32_t row,
                           int32_t column) override {
    return Place(in, parent, proxy, row, column);
  }
  size_t FileOffset(const ValuePackReader& in) const override { return in.Position(); }
  bool SkipChild(ValuePackReader& in) override {
    std::string name;
    return ReadName(in, name);
  }

 private:
  static bool ReadName(ValuePackReader& in, std::string& name) {
    int32_t bytes = 0;
    // The length is checked for a negative value before the cast, which would turn -1 into a huge
    // size. Comparing it with what remains stops a cut record before any bytes are taken.
    if (!in.ReadRawInt32(bytes) || bytes < 0 || static_cast<size_t>(bytes) > in.Remaining()) return false;
    name = in.ReadBytesAsString(static_cast<size_t>(bytes));
    return true;
  }
  // False means that the name could not be read or that no entity type goes by it. An item that is
  // read but finds no room still counts as true, and loading goes on with the next record.
  bool Place(ValuePackReader& in, EntityAI& parent, int32_t proxy, int32_t row, int32_t column) {
    std::string name;
    if (!ReadName(in, name)) return false;
    // A cast of null gives null, so the one check below covers both an unknown class and a class
    // of another kind.
    auto* const type = dynamic_cast<EntityAIType*>(bind_(name.c_str()));
    if (type == nullptr) return false;
    const Ref<EntityAI> item(new EntityAI(nullptr, type, CreationRecord{}));
    // An item that no longer fits is the economy's to report; the record
    // itself was read.
    if (proxy < 0) {
      static_cast<void>(parent.RestoreInCargo(*item, row, column));
    } else {
      static_cast<void>(parent.AddEntityInProxyCargo(*item, proxy, row, column));
    }
    return true;
  }

  std::function<EntityType*(const char*)> bind_;
};

class BuildingStorageTest : public entities_test::TypeModelTest {
 protected:
  BuildingStorageTest() {
    RegisterBuildingTypes();
    EnterModel("w\\store", kStoreModel);
    UseConfig(kConfig);
  }
  // The houses are released first, while the base fixture that bound their types still stands.
  ~BuildingStorageTest() override { made_.clear(); }

  NamedItemChildren Children() {
    // The function holds on to the fixture, so the children object must not outlive the test.
    return NamedItemChildren([this](const char* className) { return BoundType(className); });
  }

  // The id is the one that log lines name, as in "house -31", so a test that looks for such a line
  // has to know it.
  Building& House(const char* className = "Land_store", int64_t id = -31) {
    auto* const type = dynamic_cast<BuildingType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    // made_ owns the house, which keeps the returned reference valid until the fixture goes.
    // Growing the vector moves only the Refs, not the houses.
    made_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{3, id})));
    return *dynamic_cast<Building*>(made_.back().Get());
  }
  Ref<EntityAI> Item(const char* className) {
    // Used as a temporary in the tests: it lasts until the call that places the item is over, and
    // from then on the cargo has to keep the item alive.
    return Ref<EntityAI>(new EntityAI(nullptr, dynamic_cast<EntityAIType*>(BoundType(className)), CreationRecord{}));
  }

  static std::vector<Placed> Contents(const Building& house) {
    std::vector<Placed> found;
    // A house may have no cargo and an entry may have no item; both are passed over. The own cargo
    // is listed before the proxies, which fixes the order the tests compare.
    const auto list = [&](const Cargo* cargo, int32_t index) {
      if (cargo == nullptr) return;
      for (const CargoEntry& entry : cargo->Entries()) {
        if (entry.item == nullptr) continue;
        found.push_back({index, entry.row, entry.column, entry.item->GetEntityType()->GetClassName().CStr()});
      }
    };
    list(house.GetCargo(), -1);
    for (int32_t proxy = 0; proxy < house.ProxyCargoCount(); ++proxy) list(house.GetProxyCargo(proxy), proxy);
    return found;
  }

  std::vector<uint8_t> Saved(Building& house) {
    ValuePackWriter out;
    NamedItemChildren children = Children();
    house.SaveStorage(out, children);
    // The bytes are copied out because the writer goes with this function.
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
  }
  // Whether the load succeeded, and how many bytes it left unread.
  struct Loaded {
    bool read;
    size_t left;
  };
  Loaded Load(Building& house, const std::vector<uint8_t>& bytes) {
    ValuePackReader in(bytes.data(), bytes.size());
    NamedItemChildren children = Children();
    const bool read = house.LoadStorage(in, children);
    // The unread rest is reported as well, since a load can succeed and still leave bytes behind.
    return {read, in.Remaining()};
  }

  std::vector<Ref<Object>> made_;
};

TEST_F(BuildingStorageTest, TheItemsOfEveryCargoAndTheDamageComeBackWhereTheyLay) {
  Building& house = House();
  ASSERT_NE(house.GetCargo(), nullptr);
  ASSERT_EQ(house.ProxyCargoCount(), 2);
  // The own cargo and both proxies get items at different rows and columns, so that swapped cargos
  // or a swapped row and column would show in the comparison.
  ASSERT_TRUE(house.RestoreInCargo(*Item("Bolt"), 1, 2));
  ASSERT_TRUE(house.AddEntityInProxyCargo(*Item("Nut"), 0, 0, 1));
  ASSERT_TRUE(house.AddEntityInProxyCargo(*Item("Bolt"), 1, 1, 0));
  ASSERT_TRUE(house.AddEntityInProxyCargo(*Item("Bolt"), 1, 0, 1));
  house.SetDamage(0.3f, true);
  const std::vector<Placed> before = Contents(house);
  ASSERT_EQ(before.size(), 4u);

  const std::vector<uint8_t> record = Saved(house);
  // A second house takes the record, so whatever it holds afterwards has come from the bytes.
  Building& again = House("Land_store", -32);
  const Loaded loaded = Load(again, record);
  EXPECT_TRUE(loaded.read);
  EXPECT_EQ(loaded.left, 0u) << "the whole record is read";
  EXPECT_EQ(Contents(again), before);
  EXPECT_NEAR(again.GetDamage(), 0.3f, 1e-6f);

  // A house without cargo writes its closing 0 and reads it back.
  Building& bare = House("Land_bare", -33);
  EXPECT_EQ(bare.EconomyCargoCount(), 0);
  // The record of one bare house is read into another; nothing left over shows that writing and
  // reading agree on the empty form.
  const Loaded bareLoaded = Load(House("Land_bare", -34), Saved(bare));
  EXPECT_TRUE(bareLoaded.read);
  EXPECT_EQ(bareLoaded.left, 0u);
}

// A record by hand: damage, cargo count, then per cargo its records.
struct Record {
  ValuePackWriter out;
  // Writes the head, after which each call appends and returns the record itself, so a case reads
  // in the order of its bytes. Nothing checks that the counts match what follows; that is how the
  // broken records are made.
  Record(float damage, int32_t cargos) {
    out.WriteRawFloat(damage);
    out.WriteRawInt32(cargos);
  }
  Record& Count(int32_t records) {
    out.WriteRawInt32(records);
    return *this;
  }
  // A length and then the bytes, the layout in which NamedItemChildren writes a class name, so
  // Item uses it for both the tag and the name.
  Record& Tag(const std::string& tag) {
    out.WriteRawInt32(static_cast<int32_t>(tag.size()));
    out.WriteRawBytes(tag.data(), tag.size());
    return *this;
  }
  Record& Item(int32_t row, int32_t column, const std::string& className) {
    Tag("cargo");
    out.WriteRawInt32(row);
    out.WriteRawInt32(column);
    return Tag(className);
  }
  Record& Int(int32_t value) {
    out.WriteRawInt32(value);
    return *this;
  }
  // Returns a copy, which remains when the temporary Record of a case is gone.
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(out.Data(), out.Data() + out.Size()); }
};

TEST_F(BuildingStorageTest, ARecordThatNoLongerFitsTheHouseStopsWithoutLosingWhatCameBefore) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Loading can answer true and still restore nothing: a cargo count that does not fit the house
    // is turned down as a whole, with the items left unread.
    bool read;
    std::vector<Placed> restored;
    const char* line;  // null: none
  };
  const std::vector<Placed> none;
  // The house has 3 cargos: its own and two proxies. After a tag of another kind the next record
  // is read straight away, and the Nut in the third cargo of that case comes back as proxy 1. The
  // 1000 records are refused before the first is read, so not even the Bolt that is there gets
  // placed. A count of 2 with one Nut behind it passes that check and fails only at the second
  // record, which is why the Nut stays.
  const Case cases[] = {
      {"more cargos than the house", Record(0.5f, 4).Count(1).Item(0, 0, "Bolt").Bytes(), true, none,
       "Economy state of house -31: 4 cargos stored, the house has 3"},
      {"a negative cargo count", Record(0.5f, -1).Bytes(), true, none, "-1 cargos stored"},
      {"fewer cargos: an older form", Record(0.5f, 2).Count(1).Item(0, 0, "Bolt").Bytes(), true, none, nullptr},
      {"another tag is passed over",
       Record(0.5f, 3).Count(2).Tag("note").Item(0, 0, "Bolt").Count(0).Count(1).Item(1, 1, "Nut").Bytes(), true,
       {{-1, 0, 0, "Bolt"}, {1, 1, 1, "Nut"}}, nullptr},
      {"more records than the record holds", Record(0.5f, 3).Count(1000).Item(0, 0, "Bolt").Bytes(), false, none,
       "1000 records in cargo 0 do not fit the record"},
      {"a tag longer than any tag", Record(0.5f, 3).Count(1).Int(100000).Int(0).Bytes(), false, none,
       "a record of cargo 0 has no readable tag"},
      {"cut after the first item", Record(0.5f, 3).Count(1).Item(2, 3, "Bolt").Count(2).Item(0, 0, "Nut").Bytes(),
       false, {{-1, 2, 3, "Bolt"}, {0, 0, 0, "Nut"}}, nullptr},
      {"cut inside the item's place", Record(0.5f, 3).Count(1).Tag("cargo").Int(1).Bytes(), false, none, nullptr},
  };
  // The first case expects "house -31" in its line, so the ids start there; counting down gives
  // each case a house of its own.
  int64_t id = -31;
  for (const Case& c : cases) {
    // Without this, a line logged by an earlier case could satisfy Reported.
    recorder_.Clear();
    Building& house = House("Land_store", id);
    const Loaded loaded = Load(house, c.bytes);
    EXPECT_EQ(loaded.read, c.read) << c.what;
    // Items placed before the load stopped remain in the house, even when it answers false.
    EXPECT_EQ(Contents(house), c.restored) << c.what;
    EXPECT_NEAR(house.GetDamage(), 0.5f, 1e-6f) << c.what << ": the damage is read first";
    if (c.line != nullptr) {
      EXPECT_TRUE(Reported(c.line)) << c.what;
    }
    --id;
  }
}

}  // namespace
}  // namespace building_storage_test
