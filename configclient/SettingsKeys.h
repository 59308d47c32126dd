#pragma once

#include <QCoreApplication>

#include "client/gui/CommonSettingsKeys.h"
#include "client/gui/Setting.h"

namespace dolvane {

// Every key of Dolvane's settings store with its default, group by group; the keys both
// programs keep alike are quorva::gui::CommonSettingsKeys. A new key is added here and to
// forEach below.
struct SettingsKeys {
    template <typename T> using Setting = quorva::gui::Setting<T>;
    using Common = quorva::gui::CommonSettingsKeys;

    // The folder of the server files that the camera installation uploads, written at every
    // start.
    static constexpr Setting<QString> serverDir{nullptr, "serverdir"};

    // DolvaneConfig, taken as stored (the options page keeps its own range).
    struct Recording {
        static constexpr const char* Group = "recording";
        static constexpr Setting<bool> autoRecording{Group, "autoRecording", false};
        static constexpr Setting<int> maxFrameRecords{Group, "maxFrameRecords", 200};
    };

    // The calibration task's display options; the grid size in millimetres.
    struct Calibration {
        static constexpr const char* Group = "tasks/calibration";
        static constexpr Setting<bool> showCSAxes{Group, "showCSAxes", true};
        static constexpr Setting<bool> showImgAxes{Group, "showImgAxes", true};
        static constexpr Setting<bool> showGrid{Group, "showGrid", true};
        static constexpr Setting<double> gridSize{Group, "gridSize", 25.0};
    };

    // What the recognition view draws, one key per ViewSettings member under its name, in the
    // order they are read and written.
    struct Recognition {
        static constexpr const char* Group = "tasks/recognition";
        static constexpr Setting<bool> showPolygons{Group, "showPolygons", true};
        static constexpr Setting<bool> showPolygonPoints{Group, "showPolygonPoints", false};
        static constexpr Setting<bool> showBoundingBoxes{Group, "showBoundingBoxes", false};
        static constexpr Setting<bool> showObjArea{Group, "showObjArea", true};
        static constexpr Setting<bool> showFourierDescriptors{Group, "showFourierDescriptors",
                                                              false};
        static constexpr Setting<bool> showMatchings{Group, "showMatchings", true};
        static constexpr Setting<bool> showStatistics{Group, "showStatistics", true};
        static constexpr Setting<bool> showGrid{Group, "showGrid", false};
        static constexpr Setting<bool> showAxes{Group, "showAxes", true};
        static constexpr Setting<bool> showCuts{Group, "showCuts", false};
        static constexpr Setting<bool> showInnerContours{Group, "showInnerContours", true};
        static constexpr Setting<bool> showROI{Group, "showROI", true};
        static constexpr Setting<double> gridSize{Group, "gridSize", 10.0};
        static constexpr Setting<int> fourierDescriptorsSize{Group, "fourierDescriptorsSize", 15};
        static constexpr Setting<bool> matchingsAlways{Group, "matchingsAlways", true};
    };

    struct Camera {
        static constexpr const char* Group = "tasks/camera";
        // The shell and FTP password a new project starts with. Cameras leave the factory with
        // the default; a site that changed it on its cameras stores its own here.
        static constexpr Setting<QString> defaultPassword{
            Group, "defaultPassword", [] {
                return QCoreApplication::translate("dolvane::tasks::camera::CameraSettings",
                                                   "lanterns");
            }};
        // The addresses used before, newest first.
        static constexpr Setting<QStringList> addressHistory{Group, "addressHistory"};
    };

    // The settings window: the index of its open page (an index it lacks opens the first).
    struct SettingsWindow {
        static constexpr const char* Group = "settings";
        static constexpr Setting<int> settingsToolBoxTab{Group, "settingsToolBoxTab", 0};
    };

    // The update service and the count of failed checks. "username" and "keyPiece" form the
    // key that deciphers the stored proxy password; "keyPiece" is a constant piece of seven
    // ASCII characters that a site may replace.
    struct UpdateServer {
        static constexpr const char* Group = "braksoserver";
        static constexpr Setting<bool> autocheck{Group, "autocheck", true};
        static constexpr Setting<unsigned int> autocheckErrorCount{Group, "autocheckErrorCount",
                                                                   0u};
        static constexpr Setting<bool> autocheckErrorCountEnabled{
            Group, "autocheckErrorCountEnabled", false};
        static constexpr Setting<QString> address{Group, "address"};
        static constexpr Setting<int> port{Group, "port", 0};
        static constexpr Setting<bool> ssl{Group, "ssl", false};
        static constexpr Setting<QString> username{Group, "username"};
        static constexpr Setting<QString> keyPiece{Group, "keyPiece", "Dolvane"};
    };

    // The proxy of the update check; with useIEConnectionSettings the system's own.
    struct ProxyServer {
        static constexpr const char* Group = "ProxyServer";
        static constexpr Setting<bool> useIEConnectionSettings{Group, "useIEConnectionSettings",
                                                               true};
        static constexpr Setting<bool> enabled{Group, "enabled", false};
        static constexpr Setting<QString> address{Group, "address"};
        static constexpr Setting<int> port{Group, "port", 0};
        static constexpr Setting<QString> username{Group, "username"};
        // Enciphered with the key of UpdateServer.
        static constexpr Setting<QByteArray> password{Group, "password"};
    };

    // Calls visit with every key of Dolvane's store, the common ones first.
    template <typename Visit> static void forEach(Visit&& visit)
    {
        Common::forEach(visit);
        visit(serverDir);
        visit(Recording::autoRecording);
        visit(Recording::maxFrameRecords);
        visit(Calibration::showCSAxes);
        visit(Calibration::showImgAxes);
        visit(Calibration::showGrid);
        visit(Calibration::gridSize);
        visit(Recognition::showPolygons);
        visit(Recognition::showPolygonPoints);
        visit(Recognition::showBoundingBoxes);
        visit(Recognition::showObjArea);
        visit(Recognition::showFourierDescriptors);
        visit(Recognition::showMatchings);
        visit(Recognition::showStatistics);
        visit(Recognition::showGrid);
        visit(Recognition::showAxes);
        visit(Recognition::showCuts);
        visit(Recognition::showInnerContours);
        visit(Recognition::showROI);
        visit(Recognition::gridSize);
        visit(Recognition::fourierDescriptorsSize);
        visit(Recognition::matchingsAlways);
        visit(Camera::defaultPassword);
        visit(Camera::addressHistory);
        visit(SettingsWindow::settingsToolBoxTab);
        visit(UpdateServer::autocheck);
        visit(UpdateServer::autocheckErrorCount);
        visit(UpdateServer::autocheckErrorCountEnabled);
        visit(UpdateServer::address);
        visit(UpdateServer::port);
        visit(UpdateServer::ssl);
        visit(UpdateServer::username);
        visit(UpdateServer::keyPiece);
        visit(ProxyServer::useIEConnectionSettings);
        visit(ProxyServer::enabled);
        visit(ProxyServer::address);
        visit(ProxyServer::port);
        visit(ProxyServer::username);
        visit(ProxyServer::password);
    }
};

} // namespace dolvane
