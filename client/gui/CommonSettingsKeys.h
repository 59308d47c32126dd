#pragma once

#include "client/gui/Setting.h"

namespace quorva::gui {

// The settings keys that both client programs keep alike, each in its own program's store.
struct CommonSettingsKeys {
    // The folder of the program's help files, written at every start.
    static constexpr Setting<QString> helpDir{nullptr, "helpdir"};

    // The main window's layout, stored when it closes.
    struct Gui {
        static constexpr const char* Group = "gui";
        // QWidget::saveGeometry().
        static constexpr Setting<QByteArray> geometry{Group, "geometry"};
        // QMainWindow::saveState with version 0: the docks' and tool bars' places.
        static constexpr Setting<QByteArray> state{Group, "state"};
    };

    // The recently opened or saved files, newest first.
    struct FileHistory {
        static constexpr const char* Group = "FileHistory";
        static constexpr Setting<QStringList> files{Group, "files"};
    };

    // Calls visit with every key above.
    template <typename Visit> static void forEach(Visit&& visit)
    {
        visit(helpDir);
        visit(Gui::geometry);
        visit(Gui::state);
        visit(FileHistory::files);
    }
};

} // namespace quorva::gui
