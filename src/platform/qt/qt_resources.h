#pragma once

#include "platform/resources.h"

#include <string>
#include <utility>

namespace zindle::platform::qt {

// Reads Qt resources named `:/<type in lower case>/<id>`, e.g. `:/gif/123`. The pictures
// with twice the pixels, `:/gif/<id>@2x`, come from a resource file beside the program
// (pictures@2x.rcc), mapped on the first call that asks for one.
class QtResources final : public Resources {
public:
    // `fineFile`: that resource file; empty: pictures@2x.rcc in the program's folder.
    explicit QtResources(std::string fineFile = {}) : fineFile_(std::move(fineFile)) {}
    std::optional<std::vector<std::uint8_t>> Load(const std::string& type, int id) const override;
    std::optional<std::vector<std::uint8_t>> LoadFine(const std::string& type, int id) const override;

private:
    std::string fineFile_;
    mutable bool fineTried_ = false;
};

}  // namespace zindle::platform::qt
