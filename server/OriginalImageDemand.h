#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace quorva::com::server {

// Whether the camera delivers the original image: while any channel's streaming selection
// asks for it. Each channel holds its own share, so one peer's selection never takes the image
// away from another. Its mutex is a leaf apart from the camera's, which is taken inside it.
class OriginalImageDemand {
public:
    enum class Channel : std::uint8_t { Configuration = 1, TestTool = 2 };

    explicit OriginalImageDemand(std::function<void(bool)> setOriginalImageEnabled);

    // Records whether the channel wants the image and tells the camera whether any channel
    // does. The camera's exception passes on; the share is recorded all the same.
    void set(Channel channel, bool wanted);

    // Whether any channel wants the image.
    bool wanted() const;

private:
    mutable std::mutex m_mutex;
    std::function<void(bool)> m_setOriginalImageEnabled;
    std::uint8_t m_channels = 0;
};

} // namespace quorva::com::server
