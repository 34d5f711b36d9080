#pragma once

#include <memory>
#include <string>

#include "input/byte_stream.h"
#include "input/hts/binary_format.h"
#include "input/input_file.h"
#include "input/input_options.h"

namespace seqvet {

// Reads a BAM, CRAM or BCF file with htslib as the text that `samtools view -h` or
// `bcftools view --no-version` prints: the header's lines, then one line per record. htslib is
// opened at the first read, so an unreadable file fails there, after nothing, like a corrupt gzip
// file. A read failure comes after every record decoded before it. A CRAM reference is looked
// for only on this machine (REF_CACHE, the local entries of REF_PATH, the UR of @SQ).
std::unique_ptr<ByteStream> make_hts_stream(InputFile file, BinaryFormat format, std::string name,
                                            InputOptions options);

}  // namespace seqvet
