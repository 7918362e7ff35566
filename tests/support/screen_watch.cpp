/*
 * Polls the session in short waits, feeding the model only the output it has not had yet and
 * testing the condition after each feed.
 */
#include "support/screen_watch.h"

#include <chrono>

namespace kartuvo::testing {

bool feedScreenUntil(PtySession& session, ScreenModel& screen, std::size_t& fed,
                     const std::function<bool()>& done) {
  constexpr const char* kNever = "\x01\x02 text the program never prints";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    screen.feed(session.screen.substr(fed));
    fed = session.screen.size();
    // Tested before the deadline, so a state reached by the last feed still counts.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    session.waitFor(kNever, 20);
  }
}

}  // namespace kartuvo::testing
