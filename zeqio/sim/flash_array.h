// The flash array of a simulated chip: its contents file mapped shared, so every
// program and erase lands in the file at once. A run killed in the middle of
// programming leaves a half-written file, and the next run sees what was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zeqio::sim {

class FlashArray {
  public:
    // nullptr (with `error` set) when the file cannot be opened or mapped, or its
    // size is not `size` bytes.
    static std::unique_ptr<FlashArray> Open(const std::string& path, uint32_t size,
                                            std::string& error);
    ~FlashArray();
    FlashArray(const FlashArray&) = delete;
    FlashArray& operator=(const FlashArray&) = delete;

    uint32_t size() const { return size_; }
    // `addr` must be below size().
    uint8_t Read(uint32_t addr) const { return bytes_[addr]; }
    const uint8_t* data() const { return bytes_; }
    // NOR programming: only clears bits.
    void Program(uint32_t addr, uint8_t value) { bytes_[addr] &= value; }
    void Erase(uint32_t first, uint32_t length);

  private:
    FlashArray(uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}
    uint8_t* bytes_;
    uint32_t size_;
};

}  // namespace zeqio::sim
