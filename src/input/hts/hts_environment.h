#pragma once

namespace seqvet {

// Settles htslib's process-wide settings once, before any thread starts (setenv races with
// getenv on other threads): its own messages are silenced, no plugin is ever loaded (HTS_PATH
// points where none can be, so no URL scheme reaches the network), REF_PATH keeps only its local
// entries and REF_CACHE becomes one more of them, unset for htslib, which would otherwise write
// the references it finds into the cache. Later calls do nothing.
void settle_htslib_environment();

}  // namespace seqvet
