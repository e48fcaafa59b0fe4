// zeqimage: inspects and builds ZEQ742X/R ROM image files. `info` says why an image
// is refused (the update itself only says that it is); `build` makes valid images
// for tests, the demo and bench work. Never touches hardware.
#include <cstdio>
#include <string>
#include <vector>

#include "build_options.h"
#include "common/whole_file_write.h"
#include "image/image_file.h"
#include "image_info.h"

namespace {

// Printed on stdout for --help and on stderr after any usage or option error, with exit 2 in the
// latter case.
constexpr char kUsage[] =
    "usage: zeqimage info FILE\n"
    "       zeqimage build -o FILE [options]\n"
    "       zeqimage --help | --version\n"
    "info: prints validity (with the first rule broken), header fields, versions,\n"
    "      register table and serial-number stamp. Exit 0 valid, 1 invalid, 2 error.\n"
    "build options:\n"
    "  --reg VALUE:REGISTER      register table entry, hexadecimal (repeatable, at most 63)\n"
    "  --oprom FILE              option ROM section from a file\n"
    "  --oprom-version M.mm      or a generated option ROM with this version (e.g. 1.07)\n"
    "  --oprom-size N            size of the generated option ROM (default 0x800)\n"
    "  --firmware FILE           firmware section from a file\n"
    "  --firmware-size N         or a generated firmware section (default 0x1000)\n"
    "  --fw-version AABBCC_DD_EE_FF  version bytes written 0x10 into the firmware\n"
    "  --table FILE              second table section (default zeros; needs firmware)\n"
    "  --extra FILE | --extra-size N  further section after the firmware\n";

// Exit 2 when the file cannot be read, else 0 for a valid image and 1 for an invalid one. A
// refusal for size comes back as text that finishes the sentence after ": it ".
int Info(const std::string& path) {
    std::vector<uint8_t> image;
    std::string too_large;
    if (zeq::image::ReadImageFile(path, image, &too_large) != zeq::kStatusOk) {
        std::fprintf(stderr, "zeqimage: cannot read %s%s%s\n", path.c_str(),
                     too_large.empty() ? "" : ": it ", too_large.c_str());
        return 2;
    }
    std::printf("file: %s\n", path.c_str());
    return zeq::tools::PrintImageInfo(stdout, image) ? 0 : 1;
}

int Build(const std::vector<std::string>& args) {
    zeq::tools::BuildRequest request;
    std::string error;
    if (!zeq::tools::ParseBuildOptions(args, request, error)) {
        // The error line comes first, then the full usage text.
        std::fprintf(stderr, "zeqimage: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The image is built in memory and written in one call; the byte count printed afterwards is
    // the built image's size.
    const auto image = zeq::image::BuildImage(request.parts);
    // WriteWholeFile takes text bytes, so the image's bytes are viewed as chars without copying.
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!zeq::WriteWholeFile(request.output, bytes)) {
        std::fprintf(stderr, "zeqimage: cannot write %s\n", request.output.c_str());
        return 2;
    }
    std::printf("%s: %zu bytes\n", request.output.c_str(), image.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version count only as the sole argument; "info" needs exactly one file, while
    // "build" hands all remaining arguments to ParseBuildOptions. Anything else prints the usage
    // to stderr and exits 2.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Asked for, the usage is the answer: standard output, success.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("zeqimage %s\n", ZEQ_VERSION);
        return 0;
    }
    if (args.size() == 2 && args[0] == "info") return Info(args[1]);
    // An empty build option list reaches ParseBuildOptions, which then fails for want of -o.
    if (!args.empty() && args[0] == "build") return Build({args.begin() + 1, args.end()});
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
