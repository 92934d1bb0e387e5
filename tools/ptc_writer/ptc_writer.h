#pragma once
// Writes particle effects as .ptc files in both forms from a small
// description: the current form through the container text writer, and
// the older keyword form with its units (sizes, offsets, velocities and
// stretch times 32, y and z of vectors swapped) and its curves as point
// lists.
//
// The description, one statement a line ("#" starts a comment):
//
//   effect <VelAffect>
//   emitter <name>
//   <EmitorDef property> <value>      numbers, a choice name, a path
//   <curve property> <keys>           time value ... (colours: time r g b)
//
// Values are in the container's units. Both forms are read back and
// compared, so that a description whose forms would read differently
// (a property the keyword form cannot say, a value the container text
// rounds) is refused rather than written.

#include <string>
#include <string_view>

#include "src/base_world/particles/particle_classes.h"

namespace zrn {
class ParticleSystem;
}

namespace ptc_writer {

// The effect's container, or null with the reason (line and text) in error.
zrn::ContainerPtr ReadDescription(zrn::ParticleSystem& system, std::string_view text,
                                  std::string& error);

// The current form.
std::string WriteCurrentForm(const zrn::BaseContainer& effect);
// The keyword form; false with the reason when a value has no keyword form.
bool WriteKeywordForm(const zrn::BaseContainer& effect, std::string& out, std::string& error);

// Both forms of the description, each read back equal to the effect.
bool WriteBothForms(std::string_view description, std::string& current, std::string& keywords,
                    std::string& error);

}  // namespace ptc_writer
