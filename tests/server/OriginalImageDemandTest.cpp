/*
 * Checks how the wishes of two channels combine into one on/off demand that is passed to the
 * camera through a callback. One test walks through a table of requests, the other lets the
 * callback throw and looks at what is remembered.
 */
#include "server/OriginalImageDemand.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

using quorva::com::server::OriginalImageDemand;
using Channel = OriginalImageDemand::Channel;

TEST(OriginalImageDemandTest, CameraDeliversWhileAnyChannelAsks)
{
    // The camera field is the expected result after the step: true while the latest wish of either
    // channel is true.
    struct Step {
        const char* name;
        Channel channel;
        bool wanted;
        bool camera;
    };
    const Step steps[] = {
        {"client asks", Channel::Configuration, true, true},
        {"test tool declines", Channel::TestTool, false, true},
        {"test tool asks as well", Channel::TestTool, true, true},
        {"client declines, test tool still asks", Channel::Configuration, false, true},
        {"test tool asks again", Channel::TestTool, true, true},
        {"test tool declines too", Channel::TestTool, false, false},
        {"client declines again", Channel::Configuration, false, false},
    };
    std::vector<bool> told;
    OriginalImageDemand demand([&told](bool on) { told.push_back(on); });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        demand.set(step.channel, step.wanted);
        // Stops the test before back() would read an empty vector.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), step.camera);
        EXPECT_EQ(demand.wanted(), step.camera);
    }
    // Seven steps give seven calls: the camera is told on every set, even when the combined demand
    // stays the same.
    EXPECT_EQ(told.size(), std::size(steps));
}

TEST(OriginalImageDemandTest, ShareIsKeptWhenTheCameraRefuses)
{
    bool open = false;
    bool enabled = false;
    OriginalImageDemand demand([&](bool on) {
        if (!open) {
            throw std::runtime_error("Camera not open.");
        }
        enabled = on;
    });
    // The callback's exception reaches the caller of set, yet the wish is already stored.
    EXPECT_THROW(demand.set(Channel::Configuration, true), std::runtime_error);
    EXPECT_TRUE(demand.wanted());
    open = true;
    // The test tool's word later tells the camera of the client's share as well.
    demand.set(Channel::TestTool, false);
    // The test tool asked for false, so the true can only come from the client's stored wish.
    EXPECT_TRUE(enabled);
}

} // namespace
