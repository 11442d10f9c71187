#pragma once
// Off-screen pictures of a computed size. GUI thread only (QImage itself is reentrant).
#include <QImage>

namespace vnt {

// A new picture `x` × `y` pixels, each side brought into 1..32000 (a side of 0 or above 32000
// is noted in the run log, not refused). `depth` is always 32: the picture is ARGB, opaque white.
// A null image when the picture cannot be made (the failure goes to Fehlerbehandlung).
QImage MyNewPicture(int x, int y, int depth = 32);

}  // namespace vnt
