#pragma once

#include "platform/resources.h"

namespace zindle::platform::qt {

// Reads Qt resources named `:/<type in lower case>/<id>`, e.g. `:/gif/123`.
class QtResources final : public Resources {
public:
    std::optional<std::vector<std::uint8_t>> Load(const std::string& type, int id) const override;
};

}  // namespace zindle::platform::qt
