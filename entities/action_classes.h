#pragma once
// The action classes that add an index, a surface entry or a script's own
// parameters to an action: a cargo place or user action, a door, a ladder
// and its end, a surface's action, an object script's action.
//
// Each compares, orders, copies and carries its own fields after the base
// action's; a reading that does not take its bytes as a whole leaves the
// action refused. The position of a surface action and the door operation
// are the offering side's: neither takes part in equality nor travels.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/entity_user_actions.h"

// A cargo place, a user action's index, an attachment slot; -1 for none.
class ActionIndex : public Action {
 public:
  ActionIndex(int32_t type, Object* target, int32_t index = -1)
      : Action(type, target), index_(index) {}
  int32_t Index() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // "index".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, index].
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;
  // The target's name for a get-in into cargo.
  bool GetTextParams(std::vector<RString>& params) const override;
  // A configured user action of the target's type (UserType) is taken at
  // its components or its slot.
  ActionComponents GetComponents() const override;

 private:
  int32_t index_;
};

// A door of a building by its number, with what the building does to it.
class ActionHouseDoor final : public ActionIndex {
 public:
  enum Operation : uint8_t { kOpen = 0, kClose = 1, kUnlock = 2, kLock = 3 };
  ActionHouseDoor(int32_t type, Object* target, int32_t door = -1, uint8_t operation = kOpen)
      : ActionIndex(type, target, door), doorOperation_(operation) {}
  uint8_t DoorOperation() const { return doorOperation_; }
  // At the door's components when the target has that door.
  ActionComponents GetComponents() const override;
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  uint8_t doorOperation_;
};

// A ladder of a building by its number.
class ActionLadder : public Action {
 public:
  ActionLadder(int32_t type, Object* target, int32_t ladder = -1)
      : Action(type, target), index_(ladder) {}
  int32_t Index() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // "index".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, ladder].
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  // Leaving the ladder is taken from anywhere.
  int32_t CheckPlacement(EntityAI& person, const Matrix4& frame) const override;
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  int32_t index_;
};

// A ladder and the end of it the action starts from.
class ActionLadderPos final : public ActionLadder {
 public:
  ActionLadderPos(int32_t type, Object* target, int32_t ladder = -1, int32_t position = -1)
      : ActionLadder(type, target, ladder), ladderPosition_(position) {}
  int32_t LadderPosition() const { return ladderPosition_; }
  void SetLadderPosition(int32_t position) { ladderPosition_ = position; }
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // "index", "pos".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, ladder, end].
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  // Stepping onto the ladder at its top only from the side the target's
  // ladder test accepts; the ladder's rule otherwise.
  int32_t CheckPlacement(EntityAI& person, const Matrix4& frame) const override;
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  int32_t ladderPosition_;
};

// An entry of a surface's action list, taken at a position on it.
class ActionSurface final : public Action {
 public:
  static constexpr int32_t kType = 98;
  ActionSurface(Object* target = nullptr, RString surface = RString(), int32_t index = -1,
                const Vector3& position = Vector3(0.0f, 0.0f, 0.0f))
      : Action(kType, target), surface_(std::move(surface)), index_(index), position_(position) {}
  const RString& Surface() const { return surface_; }
  int32_t Index() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }
  const Vector3& Position() const { return position_; }
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // "surface", "index", "pos".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, entry]: the name and the position stay unset.
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;
  // The entry's display name, twice.
  bool GetTextParams(std::vector<RString>& params) const override;

 private:
  RString surface_;
  int32_t index_;
  Vector3 position_;
};

// An action an object's script offers: its text, its id and the script
// values it was offered with, as the script serializer wrote them. Two of
// one target are the same action whatever their texts.
class ActionScript final : public Action {
 public:
  static constexpr int32_t kType = 99;
  ActionScript(Object* target = nullptr, RString text = RString(), int32_t id = 0,
               std::vector<uint8_t> params = {})
      : Action(kType, target), text_(std::move(text)), id_(id), params_(std::move(params)) {}
  const RString& Text() const { return text_; }
  int32_t Id() const { return id_; }
  const std::vector<uint8_t>& ScriptParams() const { return params_; }
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  Ref<Action> Clone() const override;
  // Its own text, twice.
  bool GetTextParams(std::vector<RString>& params) const override;
  // The target's script method "OnAction" with the id, the person and a
  // reader over a copy of the parameters, when the target has one; true in
  // every case. The parameters reach nothing but that method.
  bool Process(EntityAI& person) override;

 private:
  RString text_;
  int32_t id_;
  std::vector<uint8_t> params_;
};

// The action of the class the type's number names, for the classes of this
// layer; null for a type another layer's class takes.
Ref<Action> CreateEntityLayerAction(int32_t type);
