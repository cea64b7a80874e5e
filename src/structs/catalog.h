#pragma once
// The user's structs: named, ordered lists of primitive types.

#include <string>
#include <vector>

#include "interp/types.h"

namespace tessary {

struct TDb {
    std::string Key;                 // the struct's name, as typed
    std::vector<TTypeIndex> Value;   // its entries, in order
};

// In catalog order; names are matched after ASCII upper-casing, first match winning.
using TUserStructs = std::vector<TDb>;

}  // namespace tessary
