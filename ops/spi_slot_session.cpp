#include "ops/spi_slot_session.h"

#include <string>

#include "common/string_printf.h"

namespace zeq {
namespace {
// The controller may be busy with its own flash access; each request waits up to 3 s.
constexpr int kGrantRequests = 3;
}  // namespace

SpiSlotSession::SpiSlotSession(const ControllerAccess& access, MessageArea& messages, int slot,
                               const StartTexts& texts, GrantPolicy policy, std::stop_token stop,
                               FlashProgressTarget progress)
    : access_(access),
      messages_(messages),
      policy_(policy),
      slot_(slot),
      spi_(access.spi_records[static_cast<size_t>(slot)]),
      part_(access.flash_records[static_cast<size_t>(slot)]),
      context_{&access.io, &access.clock, std::move(stop), access.console} {
    // The version report's texts carry the slot before their own arguments.
    const auto say = [&](const char* text, auto... args) {
        if (text == nullptr) return;
        if (texts.with_slot) {
            messages_.AddMessage(StringPrintf(text, slot, args...));
        } else if constexpr (sizeof...(args) == 0) {
            messages_.AddMessage(text);
        } else {
            messages_.AddMessage(StringPrintf(text, args...));
        }
    };

    context_.progress = progress;
    const bool initialised = access.spi.SpiControllerInit(context_, spi_, slot,
                                                          access.utility.record(slot)) == kStatusOk;
    say(initialised ? texts.init_pass : texts.init_fail);

    granted_ = true;
    for (int request = 0; request < kGrantRequests && granted_; ++request) {
        granted_ = access.spi.SpiGetGrant(context_, spi_) == kStatusOk;
    }
    say(granted_ ? texts.grant_pass : texts.grant_fail);

    part_.spi = &spi_;
    identified_ = access.flash.IdentifyFlash(context_, part_) == kStatusOk;
    // The reports (--json) show each slot's last identification.
    access.flash_records[static_cast<size_t>(slot)] = part_;
    if (!identified_) {
        Release();
        say(texts.no_flash);
        return;
    }
    say(texts.flash_found);
    const auto& id = part_.part.jedec_id;
    if (part_.not_in_list == kPartNotInList) {
        say(texts.not_in_list, id[0], id[1], id[2]);
        messages_.AddMessage(texts.try_text);
    } else {
        const std::string name(PartName(part_.part));
        say(texts.part_found, name.c_str(), int{part_.part.capacity_kb});
    }
}

SpiContext SpiSlotSession::WriteContext() const {
    SpiContext write = context_;
    write.stop = std::stop_token{};
    return write;
}

void SpiSlotSession::Release() {
    if (released_) return;
    released_ = true;
    access_.spi.SpiReleaseGrant(context_, spi_);
}

}  // namespace zeq
