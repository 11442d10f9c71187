#include "core/TextTable.h"

namespace vnt {

// Placeholder until the built-in German texts are in.
void SetLanguages() {}

}  // namespace vnt
