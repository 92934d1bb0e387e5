#pragma once
// The process's Scene as the models see it: the terrain and roadway
// heights of its landscape and its camera and lighting as plain values.
// Both read the Scene current at each call, so they answer "none" before
// the first World and after the last.

// Installs the views for the models, and the view area their level choice
// reads.
void InstallSceneModelViews();

class LevelChoiceLinks;
// The level choice of a process that draws its frames: a level the drawing
// side may buffer is ready only with its buffer, and textures are asked
// for and weighed. Never installed on the server, which draws nothing and
// would wait for buffers that never come.
const LevelChoiceLinks& DrawnFrameLevelChoice();
