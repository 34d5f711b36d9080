#include "utils/ordered_work_queue.h"

namespace seqvet {

WorkerSignalMask::WorkerSignalMask() {
  sigset_t set;
  sigfillset(&set);
  // A fault is raised on the thread that made it and must stay deliverable there.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&set, fault);
  }
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

WorkerSignalMask::~WorkerSignalMask() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace seqvet
