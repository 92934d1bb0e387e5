#pragma once
// The internet radio's per-frame step, run by the World's frame right
// after its sound pass with whether that pass ran: where sound is not
// simulated (the dedicated server) every stream is dropped five seconds
// after its first step. The sound engine installs it; without one the
// frame runs nothing here.

using RadioStreamStep = void (*)(bool audible);

// Null removes it; gives the one installed before.
RadioStreamStep InstallRadioStreamStep(RadioStreamStep step);
void RunRadioStreamStep(bool audible);
