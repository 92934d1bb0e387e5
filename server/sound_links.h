#pragma once
// The sound system on the server: the application creates it at start-up
// (no output device; its audio job workers start and stay idle) with the
// sound scene, and deletes both at shutdown, when the user's sound options
// go back to the profile;
// the missions read sound files' durations through it and the loading
// progress commits it.

// Installs the application's sound link, the missions' sound files and the
// progress's sound step.
void InstallServerSoundLinks();
