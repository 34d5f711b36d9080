#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace seqvet {

// The feature IDs of a GFF3 file, kept compactly enough for files of tens of millions of
// features: each ID is held as one 64-bit word (a 36-bit fingerprint of the ID and short tags of
// its seqid, its ### block and its type) in open-addressing tables, split into shards that grow
// one at a time. A lookup of an ID that is not there succeeds by accident about once in a
// million, and features whose tags collide may pass as one feature: both only ever hide a
// fault, never invent one.
class GffIdIndex {
 public:
  struct Tags {
    std::uint16_t seqid;  // 12 bits kept
    std::uint8_t block;
    std::uint8_t type;
    bool operator==(const Tags&) const = default;
  };

  struct Found {
    bool existed;
    Tags tags;  // the tags the ID was first defined with
  };

  // Looks the ID up and records it with `tags` when it was not there.
  Found define(std::uint64_t hash, Tags tags);

  // Whether an ID of this hash was defined, and with which tags.
  Found find(std::uint64_t hash) const;

  // Starts loading the memory that define() or find() of this hash will read, so that the
  // work done meanwhile hides the wait.
  void prefetch(std::uint64_t hash) const;

  std::size_t size() const { return size_; }
  // Bytes held by the tables.
  std::size_t memory() const;

 private:
  static constexpr unsigned kShardBits = 8;
  struct Shard {
    std::unique_ptr<std::uint64_t[]> slots;
    std::size_t capacity = 0;  // a power of two, or 0
    std::size_t used = 0;
  };
  static void grow(Shard& shard);

  Found find_in_table(std::uint64_t hash) const;

  std::array<Shard, std::size_t{1} << kShardBits> shards_;
  std::size_t size_ = 0;
  // The IDs defined or found last, by the low bits of their hash: features name their parents
  // soon after defining them, and lines of one feature follow each other, so most lookups end
  // here instead of in the large tables.
  struct Recent {
    std::uint64_t hash = 0;
    Tags tags{};
    bool used = false;
  };
  static constexpr std::size_t kRecentSlots = 4096;
  mutable std::array<Recent, kRecentSlots> recent_{};
};

// The 64-bit hash of an ID as GffIdIndex takes it.
std::uint64_t gff_id_hash(std::string_view id);

}  // namespace seqvet
