#pragma once
// The objects a model level's proxies stand for: one record per proxy,
// kept per level by the owner (an entity type, a clothing's wear model, a
// wound model), each with the object made for it, placed where the proxy
// says in the owner's model space, and the proxy's definition. An item
// proxy that fits several inventory slots and sits at one of the owner's
// slot points gets a second record for that slot. The model's own list of
// definitions is never changed: several types share one model.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "models/proxy_object.h"

class LODShape;
class Object;
class VehicleTypeBank;

struct ProxyObjectTyped {
  // None when nothing could be made for the proxy.
  Ref<Object> object;
  RString name;
  // -1, or the inventory slot of a slot record.
  int32_t slot = -1;
  // The kind number of the object's entity type (0 for another object),
  // the first inventory slot that type names (-1 for none) and how many
  // it names.
  int32_t kind = 0;
  int32_t typeSlot = -1;
  int32_t typeSlotCount = 0;
  // The object's transform when it was made, in the owner's model space.
  Matrix4 transform{};
  int32_t id = -1;
  int32_t selection = -1;
  int32_t bone = -1;
  int32_t extraIndex = -1;
  // The object lies inside one of the owner's proxy-occluder boxes.
  bool hidden = false;
  // The proxy the record was made for (a slot record shares it with the
  // ordinary one).
  Ref<ProxyObject> definition;
};

class ProxyRecords {
 public:
  // Proxies of one level beyond this are left without records (one report
  // line says so).
  static constexpr int32_t kMaxPerLevel = 4096;
  // A proxy's object whose model has proxies makes their objects in turn;
  // a model that holds itself ends at this depth (one report line).
  static constexpr int32_t kMaxNesting = 16;

  // One empty list per level of the model; nothing without a model.
  void Init(const LODShape* model);
  void ClearAll();
  void ClearLevel(int32_t level);
  // 0 for a level the records do not reach.
  int32_t Count(int32_t level) const;
  const ProxyObjectTyped& Get(int32_t level, int32_t index) const;
  int32_t GetBone(int32_t level, int32_t index) const { return Get(level, index).bone; }
  int32_t GetExtraIndex(int32_t level, int32_t index) const { return Get(level, index).extraIndex; }
  int32_t LevelCount() const { return static_cast<int32_t>(levels_.size()); }
  // The level's list, made when the level lies past the lists.
  std::vector<ProxyObjectTyped>& Level(int32_t level);

 private:
  std::vector<std::vector<ProxyObjectTyped>> levels_;
};

// "Proxy" and the part of the proxy's model name after its last backslash
// (the whole name without one).
std::string ProxyClassName(const char* proxyModel);

// The first point of the named selection in the model's memory, geometry,
// fire geometry, land contact or hit-point level, the first that has it.
struct SpecialLevelPoint {
  int32_t point = 0;
  int32_t level = 0;
  bool found = false;
};
SpecialLevelPoint FindNamedSelectionInSpecialLevels(const LODShape& model, const char* name);

// Whether proxies are made as objects of their "Proxy" classes (on unless
// the start-up turns it off); off, or without such a class, the proxy's
// model is made a static object.
bool ProxyClassesEnabled();
void SetProxyClassesEnabled(bool on);

// How a proxy's model becomes a static object when no class makes it: the
// static world objects install it; without one nothing is made.
using ProxyStaticObjectMaker = Ref<Object> (*)(LODShape* shape);
void InstallProxyStaticObjectMaker(ProxyStaticObjectMaker maker);

// Makes the records of the level's proxies (the level is loaded first).
// Each object made is placed, told the engine's init event when it listens
// to it, and made indestructible. With sort the records are marked hidden
// inside the owner's box occluders and ordered by their models' size,
// largest first, those without a model last. False when the level cannot
// be loaded or the nesting is too deep. The proxies' classes come from the
// bank (the program's without one).
bool CreateProxyObjects(ProxyRecords& records, LODShape& model, int32_t level, bool sort,
                        VehicleTypeBank* bank = nullptr);
