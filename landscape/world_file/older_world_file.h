#pragma once
// The older family of world files: a magic of a version digit from 2 to 8
// followed by "WWQ", read whole by Landscape::LoadWorldObjects.

// The version of the magic; 0 for one of no world of the family.
int OlderWorldVersion(const char magic[4]);
