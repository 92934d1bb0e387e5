// Recoil curves, flat and with nested arrays, and voice types whose resolved voice must be empty
// or name a CfgVoice class.
class CfgRecoils {
  plain[] = {0, 0, 0, 0.05, 0.01, 0.03};
  arrays[] = {{0.02, 0.01, 0.02, 0.005}, 0.01, 1, 2, {0.5, 7}};
};
class CfgVoiceTypes {
  class Old { alternative = "Male"; };
  class Male { alternative = ""; };
};
class CfgVoice {
  class Hidden { scope = 0; voiceType = "Old"; identityTypes[] = {"Head"}; };
  class Male01 { scope = 2; voiceType = "male"; identityTypes[] = {"Head"}; };
};
