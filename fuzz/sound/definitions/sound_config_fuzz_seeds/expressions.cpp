// Sound sets refer by string to shaders and a processor, which names its curve the same way; some
// names match a class here and others do not.
class CfgSoundCurves { class Fall { points[] = {{0, 1}, {0.5, 0.2}, {1, 0}}; }; };
class CfgSound3DProcessors { class Blend { type = "panner"; innerRange = 5; range = 50; rangeCurve = "Fall"; }; };
class CfgSoundShaders {
  class Engine { samples[] = {{"engine1", 1}, {"engine2", 2}}; volume = "speed * 0.1"; frequency = "rpm factor [0, 5000]"; };
  class Bad { samples[] = {{"bad", 0}, {"worse", 0}}; volume = "dbx"; };
};
class CfgSoundSets {
  class Drive { soundShaders[] = {"Engine", "Engine"}; sound3DProcessingType = "Blend"; distanceFilter = "none"; loop = 1; };
  // Bad matches a shader above, while Missing matches none.
  class Broken { soundShaders[] = {"Bad", "Missing"}; frequencyRandomizer = 3; delay = 0.5; delayRandomizer = 1; };
};
