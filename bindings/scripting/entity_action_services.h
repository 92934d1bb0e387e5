#pragma once
// What the entities' actions use of the game: scripts started through the
// expression language's own "execVM" and "exec", the take actions through
// the authoritative inventory moves, and the system chat as a report line
// (the dedicated server has no chat window).

#include "entities/entity_user_actions.h"

namespace game {

class GameEntityActionServices final : public EntityActionServices {
 public:
  bool StartScriptFile(const RString& file, bool scriptMachine, const GameValue& arguments) override;
  bool CanUseActions(EntityAI* person) const override;
  bool TakeToHands(EntityAI& person, EntityAI& item) override;
  bool TakeAsOwned(EntityAI& person, EntityAI& item) override;
  bool TakeToCargo(EntityAI& person, EntityAI& item, int32_t row, int32_t column) override;
  bool CanTakeToHands(EntityAI& person, EntityAI& item) const override;
  bool CanTakeAsOwned(EntityAI& person, EntityAI& item) const override;
  // The recipe bank's recipes whose condition holds for the person and
  // the items, in bank order; a run goes through the entity's recipe
  // performance (at once on the server, else asked of it).
  std::vector<RString> Recipes(EntityAI& person, EntityAI& item, EntityAI* second) const override;
  bool RunRecipe(const RString& recipe, EntityAI& person, EntityAI& item, EntityAI* second) override;
  bool RecipeText(const RString& recipe, EntityAI& person, EntityAI& item, EntityAI* second,
                  RString& text) const override;
  void SystemChat(const char* text) override;
  // The parameters are read back by the method through a stream reader
  // over a copy: a client's bytes reach nothing else.
  void CallOnAction(Object& target, int32_t id, EntityAI& person,
                    std::span<const uint8_t> params) override;
  // The performing rules of the get-ins, the flags and the goggles.
  std::optional<bool> PerformRule(const Action& action, EntityAI& person) override;
  // The get-ins' placement on the side of their entry points.
  std::optional<int32_t> PlacementRule(const Action& action, EntityAI& person,
                                       const Matrix4& frame) override;
};

}  // namespace game
