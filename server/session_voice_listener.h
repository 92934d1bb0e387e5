#pragma once
// Where the player's view listens, handed from the entities to the
// session's voice system.

void InstallSessionVoiceListener();
