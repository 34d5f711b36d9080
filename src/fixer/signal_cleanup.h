#pragma once

#include <signal.h>

#include <string>

namespace seqvet {

// Files that must not outlive an interrupted run. When SIGINT, SIGTERM or SIGHUP ends the process,
// its handler removes every registered path and then lets the signal end the process as it would
// have (a shell reports status 128 + signal). A signal that was ignored when the process started
// stays ignored.

// Registers `path` (at most a few at once); false when there is no room or the path is too long.
[[nodiscard]] bool remove_on_signal(const std::string& path);

// Withdraws a registration made by remove_on_signal.
void forget_on_signal(const std::string& path);

// Holds SIGINT, SIGTERM and SIGHUP back from the calling thread while it lives; one that arrives
// meanwhile is delivered when it ends. Threads started meanwhile inherit the mask, so worker
// threads started under it never run the handler and every such signal reaches the main thread.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace seqvet
