// The main window's load step (Core::Start).
#include "common/texts.h"
#include "engine/core.h"

namespace pvx {

void Core::Start() {
  random_.SeedFromClock();
  LoadProperties();
  state_.Question = W(text::kStartQuestion);
}

}  // namespace pvx
