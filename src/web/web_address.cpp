#include "web/web_address.h"

namespace zindle::web {

bool IsWebAddress(const std::string& url) {
    const auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return (starts("http://") && url.size() > 7) || (starts("https://") && url.size() > 8);
}

}  // namespace zindle::web
