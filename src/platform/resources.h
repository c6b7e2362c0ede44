#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zindle::platform {

// Data compiled into the program, by type and numeric id (the pictures are type "GIF").
class Resources {
public:
    virtual ~Resources() = default;
    virtual std::optional<std::vector<std::uint8_t>> Load(const std::string& type, int id) const = 0;
};

}  // namespace zindle::platform
