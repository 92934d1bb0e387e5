#pragma once
// The state-machine functions every entity knows: the conditions "true",
// "false", "const" and "fsmFinished", the actions "nothing", "createFSM"
// and "deleteFSM" ("out" parts of all three do nothing). Entity classes
// with functions of their own put a table before these (FSMFunctionTable
// with one of these as fallback).

#include "entities/fsm_entity_type.h"

// The most machine slots an entity keeps; "createFSM" refuses a slot
// beyond them.
inline constexpr int32_t kMaxFSMSlots = 64;

const FSMConditionFactory& EntityFSMConditions();
const FSMActionFactory& EntityFSMActionsIn();
const FSMActionFactory& EntityFSMActionsOut();

// The function objects other code compares with.
const FSMEntityConditionFunc& EntityTrueCondition();
const FSMEntityActionFunc& EntityNoAction();

// A parameter to the nearest integer; false for a value that is no
// number or lies outside the 32-bit range.
bool FSMParameterIndex(float value, int32_t& index);
