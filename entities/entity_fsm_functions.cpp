/*
 * Supplies the conditions and actions that entity state machines call by name, and the tables that
 * list them. Parameters arrive as floats; FSMParameterIndex turns them into slot and machine
 * numbers, and the entity does the work on its slots.
 */
#include "entities/entity_fsm_functions.h"

#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity.h"

namespace entity_fsm_functions {

float True(Entity&, const float*, int32_t) {
  return 1.0f;
}
float False(Entity&, const float*, int32_t) {
  return 0.0f;
}
float Const(Entity&, const float* parameters, int32_t count) {
  return count > 0 ? parameters[0] : 0.0f;
}

float TrueValue(const float*, int32_t) {
  return 1.0f;
}
float FalseValue(const float*, int32_t) {
  return 0.0f;
}
float ConstValue(const float* parameters, int32_t count) {
  return count > 0 ? parameters[0] : 0.0f;
}

// Entity::UpdateFSMs empties the slot of a finished machine, so an empty slot counts as finished,
// as does one never used or out of range. A slot parameter that is no index also answers 1, but a
// missing one answers 0.
float FSMFinished(Entity& owner, const float* parameters, int32_t count) {
  if (count < 1) return 0.0f;
  int32_t slot = 0;
  if (!FSMParameterIndex(parameters[0], slot)) return 1.0f;
  return owner.FSMInSlot(slot) == nullptr ? 1.0f : 0.0f;
}

void Nothing(Entity&, const float*, int32_t) {}

// The first parameter is the slot, the second the machine's place in the type's list. Unless both
// convert, nothing happens.
void CreateFSM(Entity& owner, const float* parameters, int32_t count) {
  if (count < 2) return;
  int32_t slot = 0;
  int32_t machine = 0;
  if (!FSMParameterIndex(parameters[0], slot) || !FSMParameterIndex(parameters[1], machine)) return;
  owner.CreateFSM(slot, machine);
}

void DeleteFSM(Entity& owner, const float* parameters, int32_t count) {
  if (count < 1) return;
  int32_t slot = -1;
  // A parameter that is no index becomes slot -1, which holds no machine, so Entity::DeleteFSM
  // reports it and changes nothing.
  if (!FSMParameterIndex(parameters[0], slot)) slot = -1;
  owner.DeleteFSM(slot);
}

// The three answer from their parameters alone: loaded conditions keep
// their values.
const FSMEntityConditionFunc kTrue(&True, &TrueValue);
const FSMEntityConditionFunc kFalse(&False, &FalseValue);
const FSMEntityConditionFunc kConst(&Const, &ConstValue);
// Has no form without the entity, because its answer depends on the owner's slots.
const FSMEntityConditionFunc kFSMFinished(&FSMFinished);
const FSMEntityActionFunc kNothing(&Nothing);
const FSMEntityActionFunc kCreateFSM(&CreateFSM);
const FSMEntityActionFunc kDeleteFSM(&DeleteFSM);

const FSMNamedFunction<FSMEntityConditionFunc> kConditions[] = {
    {"true", &kTrue}, {"false", &kFalse}, {"const", &kConst}, {"fsmFinished", &kFSMFinished}};
const FSMNamedFunction<FSMEntityActionFunc> kActionsIn[] = {
    {"nothing", &kNothing}, {"createFSM", &kCreateFSM}, {"deleteFSM", &kDeleteFSM}};
// Lists the same names as kActionsIn, so that an action named in a configuration is found for both
// parts.
const FSMNamedFunction<FSMEntityActionFunc> kActionsOut[] = {
    {"nothing", &kNothing}, {"createFSM", &kNothing}, {"deleteFSM", &kNothing}};

}  // namespace entity_fsm_functions

bool FSMParameterIndex(float value, int32_t& index) {
  // A NaN would pass the range test below, as both comparisons are false for it, and reach the
  // cast.
  if (!std::isfinite(value)) return false;
  const float rounded = std::nearbyint(value);
  // The upper bound is excluded because 2147483647 has no exact float; the next float up is
  // 2147483648, one too many for the cast. In the default rounding mode halves go to the even
  // number: 2.5 gives 2, 3.5 gives 4.
  if (rounded < -2147483648.0f || rounded >= 2147483648.0f) return false;
  index = static_cast<int32_t>(rounded);
  return true;
}

const FSMConditionFactory& EntityFSMConditions() {
  // The 4 is the length of kConditions and must change with it, as must the 3 in the action
  // tables.
  static const FSMConditionTable table(entity_fsm_functions::kConditions, 4, nullptr,
                                       &entity_fsm_functions::kFalse, "condition");
  return table;
}
const FSMActionFactory& EntityFSMActionsIn() {
  static const FSMActionTable table(entity_fsm_functions::kActionsIn, 3, nullptr,
                                    &entity_fsm_functions::kNothing, "action");
  return table;
}
const FSMActionFactory& EntityFSMActionsOut() {
  static const FSMActionTable table(entity_fsm_functions::kActionsOut, 3, nullptr,
                                    &entity_fsm_functions::kNothing, "action");
  return table;
}

const FSMEntityConditionFunc& EntityTrueCondition() {
  // The same object that kConditions points to, so comparing addresses works.
  return entity_fsm_functions::kTrue;
}
const FSMEntityActionFunc& EntityNoAction() {
  return entity_fsm_functions::kNothing;
}
