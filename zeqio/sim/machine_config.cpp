/*
 * Reads <dir>/machine.json and turns it into a checked MachineConfig. It also creates or checks
 * the flash contents file of each controller. LoadMachineConfig reads the file, limits its size
 * and parses the JSON. Parse then goes through the controllers first and the devices second. Every
 * helper reports a fault by throwing ConfigError through Fail, with a dotted location such as
 * controllers[1].flash.size_kb. The first fault ends the whole load, and LoadMachineConfig turns
 * it into one line. Contents files created for earlier controllers stay on disk when a later entry
 * fails.
 */
#include "zeqio/sim/machine_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/controller_ids.h"
#include "common/whole_file_read.h"
#include "common/whole_file_write.h"
#include "zeqio/sim/chip_catalogue.h"

namespace zeqio::sim {
namespace {

using nlohmann::json;

// A machine description is a few kilobytes; anything far beyond is not one.
constexpr size_t kMaxMachineFileBytes = 1u << 20;
// Busy and grant delays are counted in control register reads; the tool's own waits
// give up long before this many.
constexpr uint64_t kMaxDelayReads = 65535;

// A fault found while reading the file: carries the message up to LoadMachineConfig.
struct ConfigError {
    std::string message;
};

// Every check in the parser ends here. Throwing means the first fault stops the parse, and no
// partial config is ever returned.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ConfigError{where + ": " + what};
}

// Numbers are JSON integers or strings in decimal or with a 0x prefix.
uint64_t ParseNumber(const json& v, const std::string& where, uint64_t max) {
    // nlohmann counts a negative literal as an integer but not as unsigned, so it is rejected
    // here. Floats and booleans fall through to "expected a number". In strings, "0x1F" gives 31
    // and "007" gives 7. "0x" alone is treated as decimal and fails on the 'x'. A leading sign
    // also fails.
    uint64_t n = 0;
    if (v.is_number_unsigned()) {
        n = v.get<uint64_t>();
    } else if (v.is_number_integer()) {
        Fail(where, "negative number " + v.dump());
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        const std::string digits = hex ? s.substr(2) : s;
        // The 16-digit limit keeps every accepted string within 64 bits: 16 hex digits fill
        // exactly 64 bits, and 16 decimal digits stay below 10^16.
        if (digits.empty() || digits.size() > 16) Fail(where, "not a number: \"" + s + "\"");
        for (char c : digits) {
            const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                                : std::isdigit(static_cast<unsigned char>(c)) != 0;
            if (!ok) Fail(where, "not a number: \"" + s + "\"");
        }
        try {
            n = std::stoull(digits, nullptr, hex ? 16 : 10);
        } catch (const std::exception&) {
            Fail(where, "not a number: \"" + s + "\"");
        }
    } else {
        Fail(where, "expected a number, found " + v.dump());
    }
    // For example, a bus of 300 checked against 255 gives "300 is out of range (0..255)".
    if (n > max) {
        std::ostringstream os;
        os << n << " is out of range (0.." << max << ")";
        Fail(where, os.str());
    }
    return n;
}

bool ParseBool(const json& v, const std::string& where) {
    if (!v.is_boolean()) Fail(where, "expected true or false, found " + v.dump());
    return v.get<bool>();
}

// A key set to null counts as absent. Optional fields then take their default, and Required
// reports the field as missing.
const json* Optional(const json& obj, const char* key) {
    auto it = obj.find(key);
    return (it == obj.end() || it->is_null()) ? nullptr : &*it;
}

const json& Required(const json& obj, const char* key, const std::string& where) {
    const json* v = Optional(obj, key);
    if (v == nullptr) Fail(where, std::string("missing required field \"") + key + "\"");
    return *v;
}

template <class T>
T Field(const json& obj, const char* key, const std::string& where, uint64_t max, T fallback) {
    const json* v = Optional(obj, key);
    return v ? static_cast<T>(ParseNumber(*v, where + "." + key, max)) : fallback;
}

template <class T>
T RequiredField(const json& obj, const char* key, const std::string& where, uint64_t max) {
    return static_cast<T>(ParseNumber(Required(obj, key, where), where + "." + key, max));
}

// The string is split on whitespace into exactly three tokens of one or two hex digits. "C2 20 13"
// gives {0xC2, 0x20, 0x13}, and "C2 2 13" gives 0x02 as the middle byte. A fourth token is
// rejected before it is stored, and an empty string fails the count check.
IdBytes ParseId(const json& v, const std::string& where) {
    if (!v.is_string()) Fail(where, "expected three hex bytes such as \"C2 20 13\"");
    std::istringstream in(v.get<std::string>());
    IdBytes id{};
    std::string tok;
    size_t n = 0;
    while (in >> tok) {
        if (n == 3 || tok.size() > 2 ||
            tok.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            Fail(where, "expected three hex bytes such as \"C2 20 13\"");
        }
        id[n++] = static_cast<uint8_t>(std::stoul(tok, nullptr, 16));
    }
    if (n != 3) Fail(where, "expected three hex bytes such as \"C2 20 13\"");
    return id;
}

void CheckObject(const json& v, const std::string& where) {
    if (!v.is_object()) Fail(where, "expected an object");
}

// The flash array file: created all 0xFF when missing, must otherwise be exactly the chip's size.
void PrepareContents(const std::string& path, uint32_t size_kb, const std::string& where) {
    // Computed in 64 bits. For example, 512 KB gives 524288 bytes.
    const uint64_t want = uint64_t{size_kb} * 1024;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Any stat failure other than "does not exist", such as a permission error, is reported as
        // it is.
        if (errno != ENOENT) Fail(where, path + ": " + std::strerror(errno));
        // Created whole in one step: another copy loading the same fresh machine at
        // the same moment either finds the whole file or creates an equal one, never
        // a half-written file of the wrong size.
        std::string why;
        // Every outcome except kFailed, including finding a file that another copy has just made,
        // goes on to the second stat, so the checks below always look at the file as it is on
        // disk.
        if (zeq::CreateFileIfMissing(path, std::string(want, '\xFF'), &why) ==
            zeq::CreateOutcome::kFailed) {
            Fail(where, "cannot create " + path + ": " + why);
        }
        if (::stat(path.c_str(), &st) != 0) Fail(where, path + ": " + std::strerror(errno));
    }
    // A directory or device file at the path is rejected, even when its size happens to match.
    if (!S_ISREG(st.st_mode)) Fail(where, path + " is not a regular file");
    if (static_cast<uint64_t>(st.st_size) != want) {
        std::ostringstream os;
        os << path << " holds " << st.st_size << " bytes, the chip has " << want;
        Fail(where, os.str());
    }
}

// The size is settled in a fixed order: 512 KB by default, then the named part's size, then an
// explicit size_kb. For example, a 2048 KB part with "size_kb": 1024 gives 1024. index is the
// controller's position in the list and only names the default contents file.
FlashConfig ParseFlash(const json& f, const std::string& where, const std::string& dir,
                       size_t index) {
    CheckObject(f, where);
    FlashConfig cfg;
    uint32_t size_kb = 512;
    if (const json* part = Optional(f, "part")) {
        if (!part->is_string()) Fail(where + ".part", "expected a part name");
        cfg.part = part->get<std::string>();
        const ChipInfo* chip = FindChip(cfg.part);
        if (chip == nullptr) Fail(where + ".part", "unknown part \"" + cfg.part + "\"");
        size_kb = chip->size_kb;
    }
    // Both IDs are kept exactly as given and are not compared with the catalogue entry of the
    // named part.
    if (const json* v = Optional(f, "jedec_id")) cfg.jedec_id = ParseId(*v, where + ".jedec_id");
    if (const json* v = Optional(f, "signature_id")) {
        cfg.signature_id = ParseId(*v, where + ".signature_id");
    }
    size_kb = Field<uint32_t>(f, "size_kb", where, 16384, size_kb);
    // Zero and values that are not powers of two fail. For example, 768 & 767 = 512, which is not
    // 0, so 768 is rejected.
    if (size_kb == 0 || (size_kb & (size_kb - 1)) != 0) {
        Fail(where + ".size_kb", std::to_string(size_kb) + " is not a power of two");
    }
    cfg.size_kb = size_kb;

    // Controller 0's flash defaults to flash0.bin, and so on, so controllers in one directory
    // never share a default file.
    std::string contents = "flash" + std::to_string(index) + ".bin";
    if (const json* v = Optional(f, "contents")) {
        if (!v->is_string() || v->get<std::string>().empty()) {
            Fail(where + ".contents", "expected a file name");
        }
        contents = v->get<std::string>();
    }
    // A relative name is resolved under the machine directory, and an absolute one is used as it
    // is. The check for an empty name above makes front() valid here.
    cfg.contents_path = contents.front() == '/' ? contents : dir + "/" + contents;

    if (const json* v = Optional(f, "protected"))
        cfg.write_protected = ParseBool(*v, where + ".protected");
    if (const json* v = Optional(f, "timing")) {
        // A value that is not a string becomes "" and so reaches the error, which shows the
        // original JSON value.
        const std::string t = v->is_string() ? v->get<std::string>() : "";
        if (t == "instant") {
            cfg.timing = FlashTiming::kInstant;
        } else if (t == "datasheet") {
            cfg.timing = FlashTiming::kDatasheet;
        } else {
            Fail(where + ".timing", "expected \"instant\" or \"datasheet\", found " + v->dump());
        }
    }
    // This is the address of the last byte, for example 0x7FFFF for 512 KB. Fault addresses above
    // it are rejected as out of range.
    const uint64_t top = uint64_t{size_kb} * 1024 - 1;
    if (const json* faults = Optional(f, "faults")) {
        const std::string fw = where + ".faults";
        CheckObject(*faults, fw);
        if (const json* v = Optional(*faults, "erase_never_finishes")) {
            cfg.faults.erase_never_finishes = ParseBool(*v, fw + ".erase_never_finishes");
        }
        if (const json* v = Optional(*faults, "ignore_program")) {
            cfg.faults.ignore_program = ParseBool(*v, fw + ".ignore_program");
        }
        if (const json* v = Optional(*faults, "stuck_zero_bits")) {
            if (!v->is_array()) Fail(fw + ".stuck_zero_bits", "expected a list");
            // Each entry must be an object that has both address and mask. Entries are kept in the
            // given order, and duplicates are kept too.
            for (size_t i = 0; i < v->size(); ++i) {
                const std::string w = fw + ".stuck_zero_bits[" + std::to_string(i) + "]";
                CheckObject((*v)[i], w);
                cfg.faults.stuck_zero_bits.push_back(
                    StuckBits{RequiredField<uint32_t>((*v)[i], "address", w, top),
                              RequiredField<uint8_t>((*v)[i], "mask", w, 0xFF)});
            }
        }
        if (const json* v = Optional(*faults, "flip_read_once")) {
            if (!v->is_array()) Fail(fw + ".flip_read_once", "expected a list");
            for (size_t i = 0; i < v->size(); ++i) {
                // These entries are bare numbers, not objects, and each one is checked against the
                // same top address.
                cfg.faults.flip_read_once.push_back(static_cast<uint32_t>(
                    ParseNumber((*v)[i], fw + ".flip_read_once[" + std::to_string(i) + "]", top)));
            }
        }
    }
    // This step comes last, so a contents file is created only after every other flash field has
    // parsed without fault.
    PrepareContents(cfg.contents_path, size_kb, where + ".contents");
    return cfg;
}

// Two controllers answering at one physical address would both take every access
// there; a machine cannot be built that way. A BAR of 0 decodes nothing.
void CheckRegisterSpaceFree(const std::vector<ControllerConfig>& earlier, uint32_t bar,
                            const std::string& where) {
    // Two controllers that both have BAR 0 never clash, because BAR 0 decodes nothing.
    if (bar == 0) return;
    for (size_t k = 0; k < earlier.size(); ++k) {
        const uint64_t other = earlier[k].bar;
        // The sums are done in 64 bits so that a BAR of 0xFFFFF000 plus 0x1000 gives 0x100000000
        // and does not wrap to 0. Parse checks 4 KB alignment before calling this, so the only
        // overlap that can happen is two equal BARs.
        if (other == 0 || bar >= other + kRegisterSpaceSize ||
            other >= uint64_t{bar} + kRegisterSpaceSize) {
            continue;
        }
        char text[128];
        std::snprintf(text, sizeof text,
                      "register space 0x%08X-0x%08X overlaps that of controllers[%zu]", bar,
                      bar + (kRegisterSpaceSize - 1), k);
        Fail(where, text);
    }
}

// The addresses set is shared by both lists, so a device placed at a controller's bus, device and
// function is rejected as well.
MachineConfig Parse(const json& root, const std::string& dir) {
    CheckObject(root, "machine");
    MachineConfig m;
    m.dir = dir;
    std::set<uint32_t> addresses;
    auto claim = [&](uint8_t bus, uint8_t dev, uint8_t fn, const std::string& where) {
        // The key packs bus << 8 | device << 3 | function. The parser caps device at 31 and
        // function at 7, so different triples give different keys. For example, bus 1, device 2,
        // function 3 gives 0x113.
        if (!addresses.insert((uint32_t{bus} << 8) | (uint32_t{dev} << 3) | fn).second) {
            std::ostringstream os;
            os << "two functions at bus " << int{bus} << " device " << int{dev} << " function "
               << int{fn};
            Fail(where, os.str());
        }
    };

    if (const json* list = Optional(root, "controllers")) {
        if (!list->is_array()) Fail("controllers", "expected a list");
        for (size_t i = 0; i < list->size(); ++i) {
            const json& c = (*list)[i];
            const std::string w = "controllers[" + std::to_string(i) + "]";
            CheckObject(c, w);
            ControllerConfig cc;
            cc.bus = RequiredField<uint8_t>(c, "bus", w, 255);
            cc.device = RequiredField<uint8_t>(c, "device", w, 31);
            cc.function = RequiredField<uint8_t>(c, "function", w, 7);
            cc.device_id = RequiredField<uint16_t>(c, "device_id", w, 0xFFFF);
            // vendor_id defaults to the same value that ControllerConfig starts with.
            cc.vendor_id = Field<uint16_t>(c, "vendor_id", w, 0xFFFF, 0x1D42);
            cc.subsystem_vendor_id = Field<uint16_t>(c, "subsystem_vendor_id", w, 0xFFFF, 0);
            cc.subsystem_id = Field<uint16_t>(c, "subsystem_id", w, 0xFFFF, 0);
            // Distinct default BARs, 1 MB apart in the usual 32-bit MMIO hole.
            cc.bar = Field<uint32_t>(c, "bar", w, 0xFFFFFFFF,
                                     0xF7000000u + 0x100000u * static_cast<uint32_t>(i));
            // An explicit BAR of 0 passes this check and gives a controller with no decoded
            // register space.
            if (cc.bar % kRegisterSpaceSize != 0) Fail(w + ".bar", "not aligned to 4 KB");
            cc.link_status = Field<uint8_t>(c, "link_status", w, 255, 0);
            if (const json* g = Optional(c, "grant")) {
                const std::string t = g->is_string() ? g->get<std::string>() : "";
                if (t == "normal") {
                    cc.grant = GrantMode::kNormal;
                } else if (t == "never") {
                    cc.grant = GrantMode::kNever;
                } else {
                    Fail(w + ".grant", "expected \"normal\" or \"never\", found " + g->dump());
                }
            }
            if (const json* v = Optional(c, "spi_stuck_busy"))
                cc.spi_stuck_busy = ParseBool(*v, w + ".spi_stuck_busy");
            // Both delays are capped at kMaxDelayReads. 0 means no delay.
            cc.spi_busy_reads = Field<uint32_t>(c, "spi_busy_reads", w, kMaxDelayReads, 0);
            cc.grant_delay_reads = Field<uint32_t>(c, "grant_delay_reads", w, kMaxDelayReads, 0);
            if (const json* v = Optional(c, "mmio_fail"))
                cc.mmio_fail = ParseBool(*v, w + ".mmio_fail");
            if (const json* mm = Optional(c, "mmio")) {
                CheckObject(*mm, w + ".mmio");
                // Object keys are always strings, so offsets are written as "64" or "0x40" and
                // each one is checked below 0x1000. If both spellings of one offset appear, they
                // fill the same map entry and only one of the values is kept.
                for (auto it = mm->begin(); it != mm->end(); ++it) {
                    const std::string mw = w + ".mmio." + it.key();
                    const auto off = static_cast<uint32_t>(
                        ParseNumber(json(it.key()), mw, kRegisterSpaceSize - 1));
                    cc.mmio[off] = static_cast<uint8_t>(ParseNumber(it.value(), mw, 0xFF));
                }
            }
            // The flash section is parsed before the address and BAR checks below. Its contents
            // file may therefore already exist when one of those checks then rejects this
            // controller.
            if (const json* f = Optional(c, "flash"))
                cc.flash = ParseFlash(*f, w + ".flash", dir, i);
            claim(cc.bus, cc.device, cc.function, w);
            CheckRegisterSpaceFree(m.controllers, cc.bar, w + ".bar");
            m.controllers.push_back(std::move(cc));
        }
    }
    if (const json* list = Optional(root, "devices")) {
        if (!list->is_array()) Fail("devices", "expected a list");
        for (size_t i = 0; i < list->size(); ++i) {
            const json& d = (*list)[i];
            const std::string w = "devices[" + std::to_string(i) + "]";
            CheckObject(d, w);
            DeviceConfig dc;
            dc.bus = RequiredField<uint8_t>(d, "bus", w, 255);
            dc.device = RequiredField<uint8_t>(d, "device", w, 31);
            dc.function = RequiredField<uint8_t>(d, "function", w, 7);
            dc.vendor_id = RequiredField<uint16_t>(d, "vendor_id", w, 0xFFFF);
            dc.device_id = RequiredField<uint16_t>(d, "device_id", w, 0xFFFF);
            if (dc.vendor_id == 0xFFFF)
                Fail(w + ".vendor_id", "0xFFFF is the absent-function value");
            // A pair that the tool recognises as a supported controller may appear only in the
            // controllers list, where it gets a register space and flash.
            if (zeq::IsSupportedController(dc.vendor_id, dc.device_id)) {
                Fail(w, "is a ZEQ742X/R controller; list it under \"controllers\"");
            }
            claim(dc.bus, dc.device, dc.function, w);
            m.devices.push_back(dc);
        }
    }
    return m;
}

}  // namespace

// The size limit is applied after the whole file has been read. JSON syntax errors are caught on
// their own so that the message says "syntax error". Any other exception, such as a JSON type
// error thrown inside Parse, is still turned into one line that names the file.
std::optional<MachineConfig> LoadMachineConfig(const std::string& dir, std::string& error) {
    const std::string path = dir + "/machine.json";
    // Every fault, whatever its kind, ends here as one line naming the file.
    try {
        std::string text;
        std::string why;
        if (!zeq::ReadWholeFile(path, text, &why)) {
            error = path + ": cannot read: " + why;
            return std::nullopt;
        }
        // For example, a 2 MB file is rejected before any parsing.
        if (text.size() > kMaxMachineFileBytes) {
            error = path + ": " + std::to_string(text.size()) +
                    " bytes is too large for a machine description";
            return std::nullopt;
        }
        json root;
        try {
            root = json::parse(text);
        } catch (const json::parse_error& e) {
            error = path + ": syntax error: " + e.what();
            return std::nullopt;
        }
        // The MachineConfig converts into the optional result. Any throw from Parse is handled by
        // the catch blocks below.
        return Parse(root, dir);
    } catch (const ConfigError& e) {
        error = path + ": " + e.message;
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    } catch (...) {
        error = path + ": cannot be loaded";
    }
    return std::nullopt;
}

}  // namespace zeqio::sim
