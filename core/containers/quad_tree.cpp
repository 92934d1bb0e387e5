/*
 * Instantiates the two packed grids that the header declares extern.
 */
#include "core/containers/quad_tree.h"

template class QuadTree<uint8_t>;
template class QuadTree<uint16_t>;
