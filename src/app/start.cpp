// The main window's load step (Core::Start).
#include "app/core.h"
#include "common/texts.h"

namespace pvx {

void Core::Start() {
  random_.SeedFromClock();
  LoadProperties();
  state_.Question = W(text::kStartQuestion);
}

}  // namespace pvx
