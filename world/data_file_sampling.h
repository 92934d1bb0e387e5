#pragma once
// The name of a random data file that a player near a position is likely
// to have loaded, for the server's periodic signature checks: a terrain
// texture around it, the model (or one of its textures) of a vehicle or of
// a big object nearby, or the world file. Every draw comes from the given
// generator; each case makes at most 10 tries.

#include <optional>
#include <string>

#include "core/math/vector3.h"

class EntitiesDistributed;
class Landscape;
class Object;
class RandomGenerator;
class Texture;

// One of the texture's source files or its own file name; none without a
// texture or for a missing source.
std::optional<std::string> PickRandomTextureFile(const Texture* texture, RandomGenerator& random);
// The model's file name, a material's or a texture's of one of its levels;
// none without a model, and for a name that begins with '#'.
std::optional<std::string> PickRandomModelFile(const Object& object, RandomGenerator& random);
// Without a landscape, none. The points around the position spread with
// half the view distance.
std::optional<std::string> PickRandomDataFile(Landscape* landscape, const EntitiesDistributed* vehicles,
                                              const Vector3& position, float viewDistance, RandomGenerator& random);

#include "network/server/check_file_picker.h"

// The signature checks' file near a player, drawn by the running World, and
// the prefix of the bank that holds it.
class WorldCheckFilePicker final : public ICheckFilePicker {
 public:
  std::string RandomFileNear(const Vector3& centre) override;
  std::string BankPrefixOf(const std::string& file) override;
};
