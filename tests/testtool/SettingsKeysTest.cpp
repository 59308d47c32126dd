// Tirsel's settings keys: each one reads its default from an empty store and keeps a written
// value under the name that earlier builds used, so a user's existing settings still load.
#include "tests/support/gui/SettingsKeysTest.h"
#include "tests/testtool/TirselTestMain.h"
#include "testtool/SettingsKeys.h"

namespace {

using quorva::test::SettingsKeyRow;

std::vector<SettingsKeyRow> ownRows()
{
    return {
        {"loadDirectory", QStringLiteral("./examples"), QStringLiteral("/data/projects")},
        {"visualizer/AutoResize", true, false},
        {"logs/logFine", true, false},
        {"logs/logInfo", true, false},
        {"logs/logWarning", true, false},
        {"logs/logFatal", true, false},
        {"serverlogs/logFine", true, false},
        {"serverlogs/logInfo", true, false},
        {"serverlogs/logWarning", true, false},
        {"serverlogs/logFatal", true, false},
        {"serverlogs/update", true, false},
        {"camera/defaultPassword", QStringLiteral("Mirsk"), QStringLiteral("site password")},
    };
}

} // namespace

using ProgramSettingsKeysTest = quorva::test::SettingsKeysTestOf<tirsel::SettingsKeys, &ownRows>;

TIRSEL_TEST_MAIN(ProgramSettingsKeysTest)
