/*
 * Puts the process's htslib logging and environment variables into a fixed state, once however
 * many callers ask.
 */
#include "input/hts/hts_environment.h"

#include <htslib/hts_log.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "input/hts/reference_path.h"

namespace seqvet {
namespace {

// No plugin can lie under /dev/null, which is not a directory.
constexpr const char* kNoPlugins = "/dev/null/no-plugins";

std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

void settle_htslib_environment() {
  static std::once_flag once;
  std::call_once(once, [] {
    hts_set_log_level(HTS_LOG_OFF);
    ::setenv("HTS_PATH", kNoPlugins, 1);
    // Built as a string of its own before either variable changes: the views point into the
    // environment, which setenv may overwrite.
    const std::string local = local_reference_path(variable("REF_PATH"), variable("REF_CACHE"));
    ::setenv("REF_PATH", local.c_str(), 1);
    ::unsetenv("REF_CACHE");
  });
}

}  // namespace seqvet
