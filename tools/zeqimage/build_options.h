// "zeqimage build": the command-line options that describe the parts of an image.
#pragma once

#include <string>
#include <vector>

#include "image/image_builder.h"

namespace zeq::tools {

struct BuildRequest {
    image::ImageParts parts;
    std::string output;
};

// Fills `request` from the arguments after "build"; on a mistake returns false with
// `error` saying what is wrong.
bool ParseBuildOptions(const std::vector<std::string>& args, BuildRequest& request,
                       std::string& error);

}  // namespace zeq::tools
