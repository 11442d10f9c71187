// Must not compile: a PassFrame keeps the context it is given and reads its stop at every head, so
// one made from a temporary context would read it after it is gone. The test
// pass_frame_refuses_a_temporary_context builds this file and expects the compiler to refuse it.
#include "analysis/AnalysisFrame.h"

namespace vnt {

CheckContext ContextOfTheRun();

void HeadOfAPass(ProgressSlot& slot) {
  PassFrame frame(ContextOfTheRun(), slot, 100);
  frame.end();
}

}  // namespace vnt
