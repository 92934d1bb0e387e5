#include "landscape/explosion_pieces.h"

#include <utility>

namespace explosion_pieces {
namespace {

class NoExplosionPieces final : public ExplosionPieces {
 public:
  void Throw(int32_t, const Matrix4&, const Vector3&) override {}
};

NoExplosionPieces gNoPieces;
ExplosionPieces* gPieces = &gNoPieces;

}  // namespace
}  // namespace explosion_pieces

ExplosionPieces& TheExplosionPieces() { return *explosion_pieces::gPieces; }

ExplosionPieces* InstallExplosionPieces(ExplosionPieces* pieces) {
  return std::exchange(explosion_pieces::gPieces, pieces != nullptr ? pieces : &explosion_pieces::gNoPieces);
}
