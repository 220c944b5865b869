#pragma once

#include "foundation/math/knn.h"

namespace renderer { class SPPMPhotonVector; }

namespace renderer
{

//
// A k-d tree over the photon positions of one pass. Its index array maps each tree
// position to the photon record in the store, which keeps the records; the positions
// move into the tree. Built once, then read by every rendering thread at once.
//

class SPPMPhotonMap
  : public foundation::knn::Tree3f
{
  public:
    // Takes the store's positions over; a store without photons gives an empty map,
    // with a warning.
    explicit SPPMPhotonMap(SPPMPhotonVector& photons);
};

}   // namespace renderer
