// Dolvane's server directory as it ships: one configuration file for each supported camera
// model, each a configuration the real camera server program reads whole (started on it, the
// program loads it without a warning and writes the same file back when it stops, apart from the
// comment that names the model), and no stand-in for the two files a user must add.

#include <QString>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "configclient/tasks/camera/InstallServerDialog.h"
#include "tests/integration/ServerProcess.h"

namespace {

namespace fs = std::filesystem;
using dolvane::tasks::camera::InstallServerDialog;

const fs::path ServerDirectory = QUORVA_DOLVANE_SERVER_DIRECTORY;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document without its comment lines.
std::string withoutComments(const std::string& text)
{
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("<!--", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

class ModelConfiguration : public ::testing::TestWithParam<const char*> {};

TEST_P(ModelConfiguration, IsReadWholeByTheServerProgram)
{
    const std::string model = GetParam();
    const QString name = InstallServerDialog::configFileFor(QString::fromStdString(model));
    ASSERT_FALSE(name.isEmpty()) << model << " is not a supported model";
    const fs::path shipped = ServerDirectory / "config" / name.toStdString();
    ASSERT_TRUE(fs::is_regular_file(shipped)) << shipped;
    const std::string text = readFile(shipped);
    EXPECT_NE(text.find("<!-- Camera server configuration for the " + model + " smart camera"),
              std::string::npos);

    const fs::path dir = fs::temp_directory_path() /
                         ("dolvane_model_config_" + std::to_string(::getpid()) + "_" + model);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(shipped, dir / "config.xml");
    {
        quorva::test::ServerProcess server(QUORVA_SERVER_PROGRAM, dir);
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(server.waitForOutput(" started.")) << server.output() << server.errors();
        server.signal(SIGTERM);
        ASSERT_EQ(server.waitForExit(), std::optional<int>(0)) << server.errors();
        const std::string log = server.output();
        EXPECT_NE(log.find("Server (FINE): Config loaded."), std::string::npos) << log;
        EXPECT_EQ(log.find("(WARNING)"), std::string::npos) << log;
        EXPECT_EQ(log.find("(FATAL)"), std::string::npos) << log;
    }
    // What the program writes is the file as shipped: when this fails after a change of the
    // configuration file's format, the model files are to be written anew from a server's
    // config.xml.
    EXPECT_EQ(readFile(dir / "config.xml"), withoutComments(text));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(SupportedModels, ModelConfiguration,
                         ::testing::Values("TAVR-K-M4D", "TAVR-K-M4E", "TAVR-K-M5D",
                                           "TAVR-K-M6D-LX", "TAVR-K-M6E-LX"));

TEST(ServerDirectory, ShipsNoStandInForTheCameraProgramOrTheFpgaFile)
{
    EXPECT_FALSE(fs::exists(ServerDirectory / "quorva_server"));
    EXPECT_FALSE(fs::exists(ServerDirectory / "tav_m4_neighbor.fpga"));
    const std::string readme = readFile(ServerDirectory / "README.md");
    EXPECT_NE(readme.find("`quorva_server`"), std::string::npos);
    EXPECT_NE(readme.find("`tav_m4_neighbor.fpga`"), std::string::npos);
    std::size_t models = 0;
    for (const auto& entry : fs::directory_iterator(ServerDirectory / "config")) {
        EXPECT_EQ(entry.path().extension(), ".cfg") << entry.path();
        ++models;
    }
    EXPECT_EQ(models, 5u);
}

} // namespace
