/*
 * Turns a cartridge list into two arrays, the distinct class names and one index and damage per
 * cartridge, and back again, and carries the pair through archives, value packs, raw streams and
 * messages. Index -1 stands for no ammunition, 0 for the default type and n from 1 up for types[n
 * - 1]; Encode, Decode and Matches share this rule. The readers store indices as they come, so
 * Decode and Matches test the index range themselves.
 */
#include "game/weapons/ammunition/transfer_ammo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "banks/serialize_bin_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace transfer_ammo {
namespace {


// The empty cartridge: spent, no ammunition.
Cartridge EmptyCartridge() { return Cartridge{-1.0f, Ref<ObjectType>()}; }

// A cartridge count read from outside, held to what one list may hold.
int32_t HeldCount(int64_t count) {
  // Clamps rather than refuses: -5 gives 0 and 5000 gives 1000.
  if (count < 0) return 0;
  return count > TransferAmmo::kMaxCartridges ? TransferAmmo::kMaxCartridges : static_cast<int32_t>(count);
}

}  // namespace
}  // namespace transfer_ammo

LSError TransferAmmoInfo::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    // The absent key is what restores -1 on loading, so the saving and loading branches have to
    // keep the same rule.
    if (index != -1) {
      if (const LSError error = archive.SerializeInt("index", index, 1); error != LSOK) return error;
    }
  } else if (archive.GetArVersion() >= 1 && archive.Exists("index")) {
    if (const LSError error = archive.SerializeInt("index", index, 1); error != LSOK) return error;
  } else {
    index = -1;
  }
  return archive.SerializeFloat("damage", damage, 0);
}

void TransferAmmo::Encode(const ObjectType* defaultAmmo, const AutoArray<Cartridge>& cartridges,
                          AutoArray<RString>& types, AutoArray<TransferAmmoInfo>& info) {
  info.Resize(cartridges.Size());
  AutoArray<const ObjectType*> seen;
  seen.Reserve(0, 32);
  for (int i = 0; i < cartridges.Size(); ++i) {
    const Cartridge& cartridge = cartridges[i];
    const ObjectType* const ammo = cartridge.ammo.Get();
    TransferAmmoInfo& entry = info[i];
    entry.damage = cartridge.value;
    // Null is tested before the default: with a null default, a cartridge without ammunition would
    // otherwise get 0 instead of -1.
    if (ammo == nullptr) {
      entry.index = -1;
    } else if (ammo == defaultAmmo) {
      entry.index = 0;
    } else {
      int found = -1;
      // Types are compared by pointer, so each gets one name however many cartridges use it. With
      // default D and cartridges D, A, B, A the indices become 0, 1, 2, 1 and the names are those
      // of A and B.
      for (int k = 0; k < seen.Size(); ++k) {
        if (seen[k] == ammo) {
          found = k;
          break;
        }
      }
      if (found < 0) found = seen.Add(ammo);
      entry.index = found + 1;
    }
  }
  types.Resize(seen.Size());
  for (int k = 0; k < seen.Size(); ++k) types[k] = seen[k]->GetClassName();
}

void TransferAmmo::Decode(const ObjectType* defaultAmmo, AutoArray<Cartridge>& cartridges,
                          const AutoArray<RString>& types, const AutoArray<TransferAmmoInfo>& info,
                          VehicleTypeBank* bank) {
  VehicleTypeBank& types_bank = bank != nullptr ? *bank : GVehicleTypeBank();
  AutoArray<Ref<ObjectType>> resolved;
  resolved.Resize(types.Size());
  // Each name is resolved once, ahead of the cartridges. A name that is empty, too long or not
  // ammunition leaves its slot null instead of being removed, so the indices of later names stay
  // right.
  for (int k = 0; k < types.Size(); ++k) {
    const RString& name = types[k];
    if (name.GetLength() == 0 || name.GetLength() > AmmoType::kMaxAmmoName) continue;
    EntityType* const type = types_bank.New(name.CStr());
    // Decoded when a list arrives, not per object and frame.
    if (dynamic_cast<AmmoType*>(type) != nullptr) resolved[k] = Ref<ObjectType>(type);
  }
  cartridges.Resize(info.Size());
  for (int i = 0; i < info.Size(); ++i) {
    const TransferAmmoInfo& entry = info[i];
    Cartridge& cartridge = cartridges[i];
    if (entry.index == -1) {
      cartridge = Cartridge{entry.damage, Ref<ObjectType>()};
    } else if (entry.index == 0) {
      cartridge = Cartridge{entry.damage, Ref<ObjectType>(const_cast<ObjectType*>(defaultAmmo))};
    } else if (entry.index >= 1 && entry.index <= types.Size()) {
      // Index 1 is the first name. If that name did not resolve, the cartridge keeps its damage
      // but has no ammunition, and nothing is logged for it.
      cartridge = Cartridge{entry.damage, resolved[entry.index - 1]};
    } else {
      LstF("unable to decode cartridge");
      cartridge = transfer_ammo::EmptyCartridge();
    }
  }
}

bool TransferAmmo::Matches(const ObjectType* defaultAmmo, const AutoArray<Cartridge>& cartridges,
                           const AutoArray<RString>& types, const AutoArray<TransferAmmoInfo>& info) {
  if (cartridges.Size() != info.Size()) return false;
  for (int i = 0; i < info.Size(); ++i) {
    const Cartridge& cartridge = cartridges[i];
    const TransferAmmoInfo& entry = info[i];
    // A damage that is no number matches nothing.
    if (!(std::fabs(cartridge.value - entry.damage) <= kDamageTolerance)) return false;
    const ObjectType* const ammo = cartridge.ammo.Get();
    if (entry.index == -1) {
      if (ammo != nullptr) return false;
    } else if (entry.index == 0) {
      if (ammo != defaultAmmo) return false;
    } else {
      if (entry.index < 1 || entry.index > types.Size() || ammo == nullptr) return false;
      // Names are compared with case, and against the class name itself, so no lookup of the
      // received name is needed.
      if (std::strcmp(ammo->GetClassName().CStr(), types[entry.index - 1].CStr()) != 0) return false;
    }
  }
  return true;
}

// Judges sizes and names only. An index out of range passes here and is met by Decode, which
// replaces that cartridge with the empty one.
bool TransferAmmo::IsAcceptable(const char** why) const {
  const auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (info.Size() > kMaxCartridges) return refuse("more cartridges than a list holds");
  if (types.Size() > info.Size()) return refuse("more ammunition names than cartridges");
  // The two size tests above bound this pairwise search: 1000 names make at most 499,500
  // comparisons.
  for (int a = 0; a < types.Size(); ++a) {
    for (int b = a + 1; b < types.Size(); ++b) {
      if (std::strcmp(types[a].CStr(), types[b].CStr()) == 0) return refuse("an ammunition name given twice");
    }
  }
  return true;
}

LSError TransferAmmo::Serialize(ParamArchive& archive) {
  // For an archive version below 1 nothing is read or written, and both arrays stay as they were.
  if (archive.GetArVersion() < 1) return LSOK;
  if (archive.IsSaving()) {
    if (!types.Empty()) {
      if (const LSError error = archive.SerializeStringArray("types", types, 1); error != LSOK) return error;
    }
  } else if (archive.Exists("types")) {
    if (const LSError error = archive.SerializeStringArray("types", types, 1); error != LSOK) return error;
  } else {
    types.Clear();
  }
  // Returning here keeps an empty subclass out of the archive; loading takes the missing subclass
  // as an empty list.
  if (archive.IsSaving() && info.Empty()) return LSOK;
  ParamArchive list;
  if (!archive.OpenSubclass("info", list)) {
    if (archive.IsSaving()) return archive.OnError(LSNoEntry, "info");
    info.Clear();
    return LSOK;
  }
  int32_t items = info.Size();
  LSError result = list.SerializeInt("items", items, 0);
  // The clamped count sets the size and the loop runs over that size, so a stored count of 2000
  // reads 1000 items.
  if (result == LSOK && list.IsLoading()) info.Resize(transfer_ammo::HeldCount(items));
  for (int i = 0; result == LSOK && i < info.Size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Item%d", i);
    TransferAmmoInfo& entry = info[i];
    // A skipped entry still counts in "items". For indices 0, -1, 1 the count is 3 and "Item1" is
    // absent, which on loading puts the default back at its position, so "Item2" does not move up.
    if (list.IsSaving() && entry.IsDefault()) continue;
    ParamArchive element;
    if (!list.OpenSubclass(name, element)) {
      if (list.IsSaving()) {
        result = list.OnError(LSNoEntry, name);
      } else {
        entry.LoadDefaults();
      }
      continue;
    }
    result = entry.Serialize(element);
    list.CloseSubclass(element);
  }
  // A failed item ends the loop but still comes through here, so the subclass is closed before the
  // error is returned.
  archive.CloseSubclass(list);
  return result;
}

void TransferAmmo::WriteValuePack(ValuePackWriter& out) const {
  out.WriteContainerHeader(static_cast<uint32_t>(types.Size()));
  for (const RString& name : types) out.WriteString(std::string_view(name.CStr(), name.GetLength()));
  out.WriteContainerHeader(static_cast<uint32_t>(info.Size()));
  for (const TransferAmmoInfo& entry : info) {
    out.WriteInt(entry.index);
    out.WriteFloat(entry.damage);
  }
}

bool TransferAmmo::ReadValuePack(ValuePackReader& in) {
  const ValuePackValue names = in.ReadValue();
  if (names.kind != ValuePackValue::kContainerHeader) return false;
  // The count is checked before the cast to int and before Resize, so an excessive one allocates
  // nothing.
  if (names.unsignedValue > static_cast<uint64_t>(kMaxCartridges)) return false;
  types.Resize(static_cast<int>(names.unsignedValue));
  for (RString& name : types) {
    const std::string text = in.ReadString();
    name = RString(text.c_str());
  }
  const ValuePackValue entries = in.ReadValue();
  if (entries.kind != ValuePackValue::kContainerHeader) return false;
  if (entries.unsignedValue > static_cast<uint64_t>(kMaxCartridges)) return false;
  info.Resize(static_cast<int>(entries.unsignedValue));
  for (TransferAmmoInfo& entry : info) {
    entry.index = in.ReadInt();
    entry.damage = in.ReadFloat();
  }
  // The reads inside the loops are not tested one by one; the reader's failure state is asked once
  // for them here.
  return !in.Failed();
}

// One body serves both directions: on loading, Transfer replaces the local count, which is why
// only loading checks it and resizes.
void TransferAmmo::SerializeBin(SerializeBinStream& stream) {
  int32_t count = info.Size();
  stream.Transfer(count);
  if (stream.IsLoading()) {
    if (count < 0 || count > kMaxCartridges) {
      stream.SetError(LSBadFile);
      LoadDefaults();
      return;
    }
    info.Resize(count);
  }
  for (TransferAmmoInfo& entry : info) {
    stream.Transfer(entry.index);
    stream.Transfer(entry.damage);
  }
  int32_t names = types.Size();
  stream.Transfer(names);
  if (stream.IsLoading()) {
    // The limit is the cartridge count read above, so the names are held to kMaxCartridges as
    // well.
    if (names < 0 || names > count) {
      stream.SetError(LSBadFile);
      // The cartridges already read are dropped too, so a refused name count leaves both arrays
      // empty.
      LoadDefaults();
      return;
    }
    types.Resize(names);
  }
  for (RString& name : types) stream.TransferString(name);
}

void TransferAmmo::WriteBin(ValuePackWriter& out) const {
  out.WriteRawInt32(info.Size());
  for (const TransferAmmoInfo& entry : info) {
    out.WriteRawInt32(entry.index);
    out.WriteRawFloat(entry.damage);
  }
  out.WriteRawInt32(types.Size());
  // The extra byte is the terminating zero that ReadBin searches for: "abc" takes four bytes.
  for (const RString& name : types) out.WriteRawBytes(name.CStr(), static_cast<size_t>(name.GetLength()) + 1);
}

// Stops at the first failed read or refused count; the arrays may then be partly filled, so the
// result has to be looked at before they are used.
bool TransferAmmo::ReadBin(ValuePackReader& in) {
  int32_t count = 0;
  if (!in.ReadRawInt32(count) || count < 0 || count > kMaxCartridges) return false;
  info.Resize(count);
  for (TransferAmmoInfo& entry : info) {
    if (!in.ReadRawInt32(entry.index) || !in.ReadRawFloat(entry.damage)) return false;
  }
  int32_t names = 0;
  if (!in.ReadRawInt32(names) || names < 0 || names > count) return false;
  types.Resize(names);
  for (RString& name : types) {
    const uint8_t* const start = in.Here();
    const size_t left = in.Remaining();
    // The search covers the remaining bytes only, so a text without its zero is refused rather
    // than read past the end. With nothing left, the search finds nothing and the read fails as
    // well.
    const void* const end = std::memchr(start, 0, left);
    if (end == nullptr) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
    name = RString(in.ReadBytesAsString(length).c_str());
    // Steps over the zero, which length does not include, to the start of the next name.
    if (!in.Skip(1)) return false;
  }
  return true;
}

void TransferAmmo::ToMessage(NetworkStringArray& outTypes, NetworkTransferAmmoInfoArray& outInfo) const {
  outTypes = types;
  outInfo.Resize(info.Size());
  for (int i = 0; i < info.Size(); ++i) {
    // Each element is reset before its two fields are set, so nothing from an earlier use of
    // outInfo stays in it.
    outInfo[i] = NetworkTransferAmmoInfo{};
    // The index travels in the message's count field and the damage in its value field;
    // FromMessage relies on the same pairing.
    outInfo[i].count = info[i].index;
    outInfo[i].value = info[i].damage;
  }
}

// Takes the arrays as they arrive; the limits on cartridges and names are for IsAcceptable to
// judge.
void TransferAmmo::FromMessage(const NetworkStringArray& inTypes, const NetworkTransferAmmoInfoArray& inInfo) {
  types = inTypes;
  info.Resize(inInfo.Size());
  for (int i = 0; i < inInfo.Size(); ++i) info[i] = TransferAmmoInfo(inInfo[i].count, inInfo[i].value);
}
