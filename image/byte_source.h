// Image bytes read on demand. A buffer in memory holds them all; a flash behind its
// controller costs register accesses for every byte, so the image rules read through
// this interface only the bytes they look at, and the same rule serves both.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "image/le_bytes.h"

namespace zeq::image {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // How many bytes there are: a file's length, a flash's capacity.
    virtual uint64_t size() const = 0;
    // out.size() bytes from `offset`. False when any of them could not be read (a failed
    // read, or a range past size()): the caller then knows nothing of those bytes.
    virtual bool Read(uint64_t offset, std::span<uint8_t> out) = 0;
};

// Bytes already in memory.
class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        if (!SpanFits(offset, out.size(), bytes_.size())) return false;
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
};

// The first `length` bytes of another source (the image a flash holds: its first
// image_length bytes).
class PrefixSource final : public ByteSource {
  public:
    PrefixSource(ByteSource& whole, uint64_t length)
        : whole_(whole), size_(std::min(length, whole.size())) {}
    uint64_t size() const override { return size_; }
    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        return SpanFits(offset, out.size(), size_) && whole_.Read(offset, out);
    }

  private:
    ByteSource& whole_;
    uint64_t size_;
};

}  // namespace zeq::image
