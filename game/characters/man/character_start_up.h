#pragma once
// The characters' start-up step: before any archive loads, the activity
// classes a saved character's activities are made again through are
// registered.

#include "core/init_functions.h"

class ActivityClassRegistry;

// Getting in, getting out, gear and the user-interface action activity, in
// that order.
void RegisterCharacterActivityClasses(ActivityClassRegistry& registry);

// The step of priority 10 that registers them into ActivityClasses().
InitFunctionRecord& CharacterActivityClassesInit();
// Puts that step into the program's start-up list.
void RegisterCharacterStartUp();
