// A pseudo-terminal session watched through a screen model: what the program
// writes is fed to the model as it comes, so a test can wait for the screen
// to reach a state rather than for particular bytes.
#pragma once

#include <cstddef>
#include <functional>

#include "support/e2e.h"
#include "support/screen_model.h"

namespace kartuvo::testing {

// Feeds the model with what `session` wrote since `fed` (which moves on)
// until `done` holds (true) or 5 seconds pass (false).
bool feedScreenUntil(PtySession& session, ScreenModel& screen, std::size_t& fed,
                     const std::function<bool()>& done);

}  // namespace kartuvo::testing
