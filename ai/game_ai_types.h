#pragma once
// The game's own AI classes, registered by name with an AI world: the
// activities, behaviours, high-level and group behaviours and target systems
// its templates may name. A template naming any other class is refused.

class IAiWorld;

void RegisterGameAITypes(IAiWorld& world);
