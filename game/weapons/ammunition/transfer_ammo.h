#pragma once
// The portable form of a list of cartridges: the cartridges' ammunition
// types replaced by indices into a list of class names (0 the holder's
// default ammunition, -1 no ammunition), so that a magazine's or a
// chamber's rounds travel in messages and requests and are stored.

#include <cstdint>

#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "landscape/hit_info.h"
#include "network/formats/network_value_types.h"

class ObjectType;
class SerializeBinStream;
class ValuePackReader;
class ValuePackWriter;
class VehicleTypeBank;

// One cartridge: its ammunition's index and its damage.
class TransferAmmoInfo : public SerializeClass {
 public:
  TransferAmmoInfo() = default;
  TransferAmmoInfo(int32_t index, float damage) : index(index), damage(damage) {}
  bool IsDefault() const { return index == -1; }
  void LoadDefaults() {
    index = -1;
    damage = -1.0f;
  }
  bool IsDefaultValue(ParamArchive&) const override { return IsDefault(); }
  void LoadDefaultValues(ParamArchive&) override { LoadDefaults(); }
  // "index" (left out when -1) and "damage".
  LSError Serialize(ParamArchive& archive) override;

  int32_t index = -1;
  float damage = -1.0f;
};

class TransferAmmo : public SerializeClass {
 public:
  // The most cartridges one list holds: what a received or stored form
  // may name.
  static constexpr int32_t kMaxCartridges = 1000;
  // Damages closer than this are the same for the network's estimate.
  static constexpr float kDamageTolerance = 0.001f;

  TransferAmmo() = default;
  TransferAmmo(const ObjectType* defaultAmmo, const AutoArray<Cartridge>& cartridges) {
    Encode(defaultAmmo, cartridges, types, info);
  }

  static void Encode(const ObjectType* defaultAmmo, const AutoArray<Cartridge>& cartridges,
                     AutoArray<RString>& types, AutoArray<TransferAmmoInfo>& info);
  // Rebuilds the list; names resolve through the type bank (the program's
  // when none is given) and count only when they name ammunition. An index
  // that names nothing logs "unable to decode cartridge" and gives the
  // empty cartridge.
  static void Decode(const ObjectType* defaultAmmo, AutoArray<Cartridge>& cartridges,
                     const AutoArray<RString>& types, const AutoArray<TransferAmmoInfo>& info,
                     VehicleTypeBank* bank = nullptr);
  static bool Matches(const ObjectType* defaultAmmo, const AutoArray<Cartridge>& cartridges,
                      const AutoArray<RString>& types, const AutoArray<TransferAmmoInfo>& info);

  void Decode(const ObjectType* defaultAmmo, AutoArray<Cartridge>& cartridges,
              VehicleTypeBank* bank = nullptr) const {
    Decode(defaultAmmo, cartridges, types, info, bank);
  }
  // Whether a form from outside may be applied: at most kMaxCartridges
  // cartridges, no more names than cartridges, each name once. `why` gets
  // the reason of a refusal.
  bool IsAcceptable(const char** why = nullptr) const;

  bool IsDefault() const { return types.Empty() && info.Empty(); }
  void LoadDefaults() {
    types.Clear();
    info.Clear();
  }
  bool IsDefaultValue(ParamArchive&) const override { return IsDefault(); }
  void LoadDefaultValues(ParamArchive&) override { LoadDefaults(); }
  // "types" and "info" ("items", then "Item0", "Item1", ...); empty arrays
  // are left out.
  LSError Serialize(ParamArchive& archive) override;

  // The compact value form: the names first, then index and damage of
  // each cartridge. False on a malformed input (what was read is kept).
  void WriteValuePack(ValuePackWriter& out) const;
  bool ReadValuePack(ValuePackReader& in);

  // The stream form: the cartridges first (int32 count, index and damage
  // of each), then the names (int32 count, zero-terminated texts).
  void SerializeBin(SerializeBinStream& stream);
  void WriteBin(ValuePackWriter& out) const;
  bool ReadBin(ValuePackReader& in);

  // The two arrays as the messages carry them.
  void ToMessage(NetworkStringArray& outTypes, NetworkTransferAmmoInfoArray& outInfo) const;
  void FromMessage(const NetworkStringArray& inTypes, const NetworkTransferAmmoInfoArray& inInfo);

  AutoArray<RString> types;
  AutoArray<TransferAmmoInfo> info;
};

