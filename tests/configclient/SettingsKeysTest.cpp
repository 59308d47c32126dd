// Dolvane's settings keys: each one reads its default from an empty store and keeps a written
// value under the name that earlier builds used, so a user's existing settings still load.
#include "configclient/SettingsKeys.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/support/gui/SettingsKeysTest.h"

namespace {

using quorva::test::SettingsKeyRow;

// Each row holds a key, the value expected from an empty store and a value to write. The last two
// differ in every row, because a write that got lost would read back as the default and could not
// be told from success. The names are spelled out here instead of being taken from the class under
// test, so a renamed key makes its row fail.
std::vector<SettingsKeyRow> ownRows()
{
    // The literals carry a type as well as a number: 0 is an int, 0u an unsigned and 25.0 a
    // double, so keep the type when changing a row. The enciphered password gives its length, 14,
    // because its first byte is zero. Built from the literal alone, the array would end at that
    // byte and be empty, just like the default.
    return {
        {"serverdir", QString(), QStringLiteral("/opt/quorva/server")},
        {"recording/autoRecording", false, true},
        {"recording/maxFrameRecords", 200, 321},
        {"tasks/calibration/showCSAxes", true, false},
        {"tasks/calibration/showImgAxes", true, false},
        {"tasks/calibration/showGrid", true, false},
        {"tasks/calibration/gridSize", 25.0, 12.5},
        {"tasks/recognition/showPolygons", true, false},
        {"tasks/recognition/showPolygonPoints", false, true},
        {"tasks/recognition/showBoundingBoxes", false, true},
        {"tasks/recognition/showObjArea", true, false},
        {"tasks/recognition/showFourierDescriptors", false, true},
        {"tasks/recognition/showMatchings", true, false},
        {"tasks/recognition/showStatistics", true, false},
        {"tasks/recognition/showGrid", false, true},
        {"tasks/recognition/showAxes", true, false},
        {"tasks/recognition/showCuts", false, true},
        {"tasks/recognition/showInnerContours", true, false},
        {"tasks/recognition/showROI", true, false},
        {"tasks/recognition/gridSize", 10.0, 2.5},
        {"tasks/recognition/fourierDescriptorsSize", 15, 7},
        {"tasks/recognition/matchingsAlways", true, false},
        {"tasks/camera/defaultPassword", QStringLiteral("lanterns"), QStringLiteral("site-secret")},
        {"tasks/camera/addressHistory", QStringList(),
         QStringList{QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8")}},
        {"settings/settingsToolBoxTab", 0, 2},
        {"braksoserver/autocheck", true, false},
        {"braksoserver/autocheckErrorCount", 0u, 3u},
        {"braksoserver/autocheckErrorCountEnabled", false, true},
        {"braksoserver/address", QString(), QStringLiteral("update.example.invalid")},
        {"braksoserver/port", 0, 8080},
        {"braksoserver/ssl", false, true},
        {"braksoserver/username", QString(), QStringLiteral("braksouser")},
        {"braksoserver/keyPiece", QStringLiteral("Dolvane"), QStringLiteral("Site123")},
        {"ProxyServer/useIEConnectionSettings", true, false},
        {"ProxyServer/enabled", false, true},
        {"ProxyServer/address", QString(), QStringLiteral("proxy.example.invalid")},
        {"ProxyServer/port", 0, 3128},
        {"ProxyServer/username", QString(), QStringLiteral("proxyuser")},
        {"ProxyServer/password", QByteArray(), QByteArray("\x00\x9f\x41 enciphered", 14)},
    };
}

} // namespace

using ProgramSettingsKeysTest = quorva::test::SettingsKeysTestOf<dolvane::SettingsKeys, &ownRows>;

// The alias is needed here: written out, the template's two arguments contain a comma, which the
// preprocessor takes as a separator between macro arguments.
DOLVANE_TEST_MAIN(ProgramSettingsKeysTest)
