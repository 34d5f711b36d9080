/*
 * Builds the version text in one call, asking htslib, zlib and ICU through their functions and
 * taking ISA-L's three numbers from its header macros; ICU's version needs a buffer to be written
 * as text.
 */
#include "cli/version_text.h"

#include <fmt/format.h>
#include <htslib/hts.h>
#include <isa-l.h>
#include <unicode/uversion.h>
#include <zlib.h>

namespace seqvet {

std::string version_text() {
  UVersionInfo icu;
  u_getVersion(icu);
  char icu_text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(icu, icu_text);
  return fmt::format(
      "seqvet {}\n"
      "Using htslib {}\n"
      "Using ISA-L {}.{}.{}\n"
      "Using zlib {}\n"
      "Using ICU {}",
      SEQVET_VERSION, hts_version(), ISAL_MAJOR_VERSION, ISAL_MINOR_VERSION, ISAL_PATCH_VERSION,
      zlibVersion(), icu_text);
}

}  // namespace seqvet
