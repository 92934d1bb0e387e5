/*
 * Interns the fixed texts and hands them out as handles and value-to-name tables that live until
 * the program ends. Each getter builds its own function-local static on the first call, so none of
 * these texts is interned before it is asked for, and later calls return the same object. A text
 * that occurs twice, such as "bushhard" for the model and for the type, leads to the same interned
 * entry.
 */
#include "objects/object_keys.h"

#include <array>
#include <cstddef>

namespace {

struct NamedValue {
  int32_t value;
  const char* name;
};

// Rows that hold interned names; the interned handles outlive the rows
// that share their blocks, so the bank lets each text go at exit.
template <size_t N>
class InternedEnumTable {
 public:
  explicit InternedEnumTable(const std::array<NamedValue, N>& rows) {
    // A row shares the text of its handle, so the name has to be interned before the row is made.
    for (size_t i = 0; i < N; ++i) {
      InternString(names_[i], rows[i].name);
      rows_[i] = EnumName{rows[i].value, names_[i].GetRString()};
    }
    rows_[N] = EnumName{-1, RString()};
  }
  const EnumName* Rows() const { return rows_.data(); }

 private:
  // Members are destroyed in reverse order, so standing before rows_ makes the handles go last.
  std::array<InternedString, N> names_;
  std::array<EnumName, N + 1> rows_;
};

InternedString Interned(const char* text) {
  InternedString handle;
  InternString(handle, text);
  return handle;
}

}  // namespace

ObjectKeys::ObjectKeys()
    : propertyClass(Interned("class")),
      propertySimulation(Interned("simulation")),
      classNo(Interned("no")),
      classEngine(Interned("engine")),
      classWreck(Interned("wreck")),
      classBuilding(Interned("building")),
      classTree(Interned("tree")),
      classTent(Interned("tent")),
      simulationHouse(Interned("@house")),
      simulationRoad(Interned("road")),
      simulationForest(Interned("forest")),
      simulationBushSoft(Interned("bushsoft")),
      simulationBushHard(Interned("bushhard")),
      simulationTreeSoft(Interned("treesoft")),
      simulationTreeHard(Interned("treehard")),
      typeBushHard(Interned("bushhard")),
      typeBushSoft(Interned("bushsoft")),
      typeTreeHard(Interned("treehard")),
      typeTreeSoft(Interned("treesoft")),
      typeScope(Interned("scope")),
      saveOid(Interned("oid")),
      saveCanSmoke(Interned("canSmoke")),
      saveIsDestroyed(Interned("isDestroyed")),
      saveDestroyed(Interned("destroyed")),
      saveDammage(Interned("dammage")),
      saveDestroyPhase(Interned("destroyPhase")),
      placement(Interned("placement")),
      placementSlope(Interned("slope")),
      placementSlopeLandContact(Interned("slopelandcontact")),
      placementSlopeX(Interned("slopex")),
      placementSlopeZ(Interned("slopez")),
      nullMarker(Interned("::NULL::")),
      zombieMarker(Interned("::ZOMBIE::")) {}

const ObjectKeys& GetObjectKeys() {
  static const ObjectKeys keys;
  return keys;
}

const EnumName* GetSideNames() {
  // Row 0 holds value 1 (WEST) and row 1 holds 0 (EAST), so a name must be found by value, not by
  // position.
  static const InternedEnumTable<10> table({{
      {1, "WEST"},
      {0, "EAST"},
      {2, "GUER"},
      {3, "CIV"},
      {4, "UNKNOWN"},
      {5, "ENEMY"},
      {6, "FRIENDLY"},
      {7, "LOGIC"},
      {8, "EMPTY"},
      {9, "AMBIENT LIFE"},
  }});
  return table.Rows();
}

const EnumName* GetDestructTypeNames() {
  // Here positions match the values 0 to 7, and row 8 is the closing one.
  static const InternedEnumTable<8> table({{
      {0, "NO_DESTRUCT"},
      {1, "BUILDING"},
      {2, "ENGINE"},
      {3, "TREE"},
      {4, "TENT"},
      {5, "MAN"},
      {6, "DEFAULT"},
      {7, "WRECK"},
  }});
  return table.Rows();
}
