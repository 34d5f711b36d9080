#include "linters/gff_id_index.h"

#include <cstring>

#include "utils/parse_int.h"

namespace seqvet {
namespace {

constexpr unsigned kTagBits = 28;  // seqid 12, block 8, type 8

// A word: the fingerprint above the tags. The fingerprint is never 0, so 0 is an empty slot; a
// word's home slot is the low bits of its fingerprint, so tables grow without the IDs.
std::uint64_t fingerprint_of(std::uint64_t hash) {
  const std::uint64_t fingerprint = hash >> kTagBits;
  return fingerprint == 0 ? 1 : fingerprint;
}

std::uint64_t word_of(std::uint64_t fingerprint, GffIdIndex::Tags tags) {
  return fingerprint << kTagBits | std::uint64_t{tags.seqid & 0xFFFu} << 16 |
         std::uint64_t{tags.block} << 8 | tags.type;
}

GffIdIndex::Tags tags_of(std::uint64_t word) {
  return {static_cast<std::uint16_t>((word >> 16) & 0xFFF), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word)};
}

}  // namespace

std::uint64_t gff_id_hash(std::string_view id) {
  // Eight bytes at a time, each word multiplied in and folded; IDs are short, so this beats a
  // general-purpose hash by several times.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = id.size() * kMultiplier;
  const char* p = id.data();
  std::size_t left = id.size();
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
    p += 8;
    left -= 8;
  }
  if (left > 0) {
    // The last bytes as the low bytes of a zero-padded word, read without a byte loop.
    const std::uint64_t word =
        parse_int_detail::load_up_to_8(p, left) & (~std::uint64_t{0} >> (64 - 8 * left));
    hash = (hash ^ word) * kMultiplier;
  }
  // Final mix: the shard comes from the low bits, the fingerprint from the high ones.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  hash ^= hash >> 33;
  return hash;
}

GffIdIndex::Found GffIdIndex::find(std::uint64_t hash) const {
  Recent& recent = recent_[hash & (kRecentSlots - 1)];
  if (recent.used && recent.hash == hash) return {true, recent.tags};
  const Found found = find_in_table(hash);
  if (found.existed) recent = {hash, found.tags, true};
  return found;
}

void GffIdIndex::prefetch(std::uint64_t hash) const {
  const Shard& shard = shards_[hash & ((std::size_t{1} << kShardBits) - 1)];
  if (shard.capacity == 0) return;
  __builtin_prefetch(&shard.slots[fingerprint_of(hash) & (shard.capacity - 1)]);
}

GffIdIndex::Found GffIdIndex::find_in_table(std::uint64_t hash) const {
  const Shard& shard = shards_[hash & ((std::size_t{1} << kShardBits) - 1)];
  if (shard.capacity == 0) return {false, {}};
  const std::uint64_t fingerprint = fingerprint_of(hash);
  const std::size_t mask = shard.capacity - 1;
  for (std::size_t i = fingerprint & mask;; i = (i + 1) & mask) {
    const std::uint64_t word = shard.slots[i];
    if (word == 0) return {false, {}};
    if ((word >> kTagBits) == fingerprint) return {true, tags_of(word)};
  }
}

GffIdIndex::Found GffIdIndex::define(std::uint64_t hash, Tags tags) {
  Recent& recent = recent_[hash & (kRecentSlots - 1)];
  if (recent.used && recent.hash == hash) return {true, recent.tags};
  Shard& shard = shards_[hash & ((std::size_t{1} << kShardBits) - 1)];
  // At most three quarters full: linear probing slows down fast beyond that.
  if ((shard.used + 1) * 4 > shard.capacity * 3) grow(shard);
  const std::uint64_t fingerprint = fingerprint_of(hash);
  const std::size_t mask = shard.capacity - 1;
  for (std::size_t i = fingerprint & mask;; i = (i + 1) & mask) {
    const std::uint64_t word = shard.slots[i];
    if (word == 0) {
      shard.slots[i] = word_of(fingerprint, tags);
      ++shard.used;
      ++size_;
      recent = {hash, tags_of(shard.slots[i]), true};
      return {false, recent.tags};
    }
    if ((word >> kTagBits) == fingerprint) {
      recent = {hash, tags_of(word), true};
      return {true, recent.tags};
    }
  }
}

void GffIdIndex::grow(Shard& shard) {
  const std::size_t capacity = shard.capacity == 0 ? 64 : shard.capacity * 2;
  auto slots = std::make_unique<std::uint64_t[]>(capacity);  // zeroed: every slot empty
  const std::size_t mask = capacity - 1;
  for (std::size_t k = 0; k < shard.capacity; ++k) {
    const std::uint64_t word = shard.slots[k];
    if (word == 0) continue;
    std::size_t i = (word >> kTagBits) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = word;
  }
  shard.slots = std::move(slots);
  shard.capacity = capacity;
}

std::size_t GffIdIndex::memory() const {
  std::size_t bytes = sizeof(recent_);
  for (const Shard& shard : shards_) bytes += shard.capacity * sizeof(std::uint64_t);
  return bytes;
}

}  // namespace seqvet
