#pragma once

#include <string_view>

namespace zeq {

// Holds off a shutdown or suspend started by someone else while a chip is written.
class ShutdownInhibitor {
public:
    virtual ~ShutdownInhibitor() = default;
    // Takes the inhibitor if not held (idempotent). `why` is the reason text shown by logind.
    virtual void Hold(std::string_view why) = 0;
    // Lets it go (idempotent); safe when never held.
    virtual void Release() = 0;
    virtual bool held() const = 0;
};

}  // namespace zeq
