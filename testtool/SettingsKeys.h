#pragma once

#include <array>

#include "client/gui/CommonSettingsKeys.h"
#include "client/gui/Setting.h"

namespace tirsel {

// The four level filters of a log window in a settings group, by level (FINE, INFO, WARNING,
// FATAL): whether entries of that level are shown, at first all.
constexpr std::array<quorva::gui::Setting<bool>, 4> logLevelFilters(const char* group)
{
    return {{{group, "logFine", true},
             {group, "logInfo", true},
             {group, "logWarning", true},
             {group, "logFatal", true}}};
}

// Every key of Tirsel's settings store with its default, group by group; the keys both
// programs keep alike are quorva::gui::CommonSettingsKeys. A new key is added here and to
// forEach below.
struct SettingsKeys {
    template <typename T> using Setting = quorva::gui::Setting<T>;
    using Common = quorva::gui::CommonSettingsKeys;
    using LevelFilters = std::array<Setting<bool>, 4>;

    // The folder of the last opened or saved project file (absolute, no trailing separator).
    static constexpr Setting<QString> loadDirectory{nullptr, "loadDirectory", "./examples"};

    // Whether the visualizer fits its page into the visualisation area.
    struct Visualizer {
        static constexpr const char* Group = "visualizer";
        static constexpr Setting<bool> autoResize{Group, "AutoResize", true};
    };

    struct Logs {
        static constexpr const char* Group = "logs";
        static constexpr LevelFilters filters = logLevelFilters(Group);
    };

    struct ServerLogs {
        static constexpr const char* Group = "serverlogs";
        static constexpr LevelFilters filters = logLevelFilters(Group);
        // Whether the server's log events are streamed while connected.
        static constexpr Setting<bool> update{Group, "update", true};
    };

    struct Camera {
        static constexpr const char* Group = "camera";
        // The camera password a new project starts with.
        static constexpr Setting<QString> defaultPassword{Group, "defaultPassword", "Mirsk"};
    };

    // Calls visit with every key of Tirsel's store, the common ones first.
    template <typename Visit> static void forEach(Visit&& visit)
    {
        Common::forEach(visit);
        visit(loadDirectory);
        visit(Visualizer::autoResize);
        for (const Setting<bool>& filter : Logs::filters) {
            visit(filter);
        }
        for (const Setting<bool>& filter : ServerLogs::filters) {
            visit(filter);
        }
        visit(ServerLogs::update);
        visit(Camera::defaultPassword);
    }
};

} // namespace tirsel
