#include "fixer/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace seqvet {
namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler: the path is complete before `used` says so (lock-free atomics are safe to
// read in a handler).
struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free);
// At most: the new data, two new indexes and the two old ones moved aside.
std::array<Slot, 8> g_slots;
bool g_installed = false;

sigset_t cleanup_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

extern "C" void remove_registered_and_die(int sig) {
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  // The signal is blocked while its handler runs: raised again with the default action, it ends
  // the process as soon as the handler returns.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_handler() {
  if (g_installed) return;
  g_installed = true;
  struct sigaction action {};
  action.sa_handler = remove_registered_and_die;
  action.sa_mask = cleanup_signals();
  for (int sig : kSignals) {
    struct sigaction previous {};
    if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace

SignalsBlocked::SignalsBlocked() {
  const sigset_t set = cleanup_signals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool remove_on_signal(const std::string& path) {
  if (path.size() >= PATH_MAX || path.find('\0') != std::string::npos) return false;
  SignalsBlocked blocked;
  install_handler();
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

void forget_on_signal(const std::string& path) {
  SignalsBlocked blocked;
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_relaxed) && path == slot.path) {
      slot.used.store(false, std::memory_order_release);
      return;
    }
  }
}

}  // namespace seqvet
