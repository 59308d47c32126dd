/*
 * Checks that a running server saves a client's change by timer. One server run creates the config
 * file, the test shortens the interval in its text, and a second run with the same options takes
 * the change while the test polls the file.
 */
#include "server/Server.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/server/LogRecorder.h"
#include "tests/server/ServerHarness.h"

namespace {

using quorva::com::server::Server;
using quorva::test::ChannelClient;
using quorva::test::le32;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With AutoSaveInterval 1 a change from a connected client reaches config.xml after a minute,
// without a disconnect or SyncConfig.
TEST(AutoSaveTest, ChangesOfAConnectedClientAreSavedAfterTheInterval)
{
    const auto dir = quorva::test::freshFolder("autosave");
    const auto options = quorva::test::freeOptions(dir);
    {
        // Run for the config file it leaves behind; the block destroys this server before the next
        // one uses the same options.
        Server first(options);
        first.start();
        first.stop();
    }
    std::string config = readFile(dir / "config.xml");
    const std::string interval = "<AutoSaveInterval>3</AutoSaveInterval>";
    const std::size_t at = config.find(interval);
    ASSERT_NE(at, std::string::npos);
    config.replace(at, interval.size(), "<AutoSaveInterval>1</AutoSaveInterval>");
    // The temporary stream closes at the end of this statement, so the edit is on disk before the
    // second server starts.
    std::ofstream(dir / "config.xml", std::ios::trunc) << config;

    Server server(options);
    server.start();
    ChannelClient client(options.configPort);
    ASSERT_TRUE(client.hello());
    client.send("SetBreakupConfig", std::string("\x01", 1) + le32(10737418));

    quorva::test::LogRecorder log;
    // An upper limit for the polling, which ends at the first saved change; the interval itself
    // takes 60 of these 100 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    bool saved = false;
    while (!saved && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        saved = readFile(dir / "config.xml").find("<Enabled>1</Enabled>") != std::string::npos;
    }
    EXPECT_TRUE(saved);
    // A client that is still connected rules out a save caused by its disconnect.
    EXPECT_TRUE(server.isConnected());
    EXPECT_TRUE(log.contains("Config saved."));
    server.stop();
    std::filesystem::remove_all(dir);
}

} // namespace
