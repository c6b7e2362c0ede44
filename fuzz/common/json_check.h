#pragma once
// Whether a text is one well-formed JSON value in strict UTF-8, the way the tools that
// read the client's state dump parse it.

#include <string_view>

namespace zindle::fuzz {

bool IsJson(std::string_view json);

}  // namespace zindle::fuzz
