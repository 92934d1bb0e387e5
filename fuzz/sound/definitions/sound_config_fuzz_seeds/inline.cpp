// Curves and the distance filter are written in place, not named.
class CfgSoundShaders { class One { samples[] = {{"a", 1}}; volume = "dB+3"; rangeCurve[] = {{10, 1}, {10, 0}}; }; };
class CfgSoundSets {
  class Inline { soundShaders[] = {"One"}; volumeCurve[] = {{0, 1}, {100, 0}};
    // The inner range, 20, exceeds the range, 10.
    class distanceFilter { type = "highPassFilter"; range = 10; innerRange = 20; powerFactor = 0; };
    sound3DProcessingType = "Nowhere"; };
};
