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
    // Pixels each way of a LoadFine picture per pixel of the designed one.
    static constexpr int kFineDensity = 2;
    // The same picture painted with twice the pixels each way, for screens that show more
    // than one pixel per layout pixel; nothing where the program has no such set.
    virtual std::optional<std::vector<std::uint8_t>> LoadFine(const std::string& /*type*/, int /*id*/) const {
        return std::nullopt;
    }
};

}  // namespace zindle::platform
