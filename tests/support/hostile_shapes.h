#pragma once

#include <cstddef>
#include <vector>

#include "support/hostile_inputs.h"

namespace Testing {

// Valid packages that repeat one thing `count` times: every list that the import reads with as
// many identical items, one item with as many children of known and of unknown names, long and
// many attributes, and rows of each kind of cell past the widest row. What an import keeps of each
// must stay in proportion to the package. A count above the widest row gives every shape the code
// that it is listed with.
std::vector<HostileInput> HostileShapes(std::size_t count);

}  // namespace Testing
