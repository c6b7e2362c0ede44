#pragma once
// Downloads for the GIF players' remote loads. The platform side implements it (with the
// network stack of the window system); tests use a fake.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zindle::media {

class RemoteFetch {
public:
    virtual ~RemoteFetch() = default;

    // The whole body, or nothing when the download failed (a cached copy may stand in
    // for a failed network).
    using Done = std::function<void(std::optional<std::vector<std::uint8_t>> bytes)>;

    // Starts downloading `url` and returns true, or returns false at once when the
    // download cannot start (then `done` is never called). Otherwise `done` is called
    // exactly once, later, on the user-interface thread; it may be called after the
    // requester is gone, so requesters guard their callbacks.
    virtual bool Fetch(const std::string& url, Done done) = 0;
};

}  // namespace zindle::media
