/*
 * Builds the tool buttons of the log windows and their help texts. makeLevelFilterButtons calls
 * makeLogToolButton once per level with texts that translated() looks up in one shared context,
 * and then sets the check states. Nothing is connected here: the caller gets plain pointers to
 * buttons that belong to the parent widget.
 */
#include "testtool/windows/LogButtons.h"

#include <QCoreApplication>
#include <QIcon>
#include <QToolButton>

namespace tirsel::windows {

namespace {
// Both windows' filter texts are translated in the log window's context.
const char* const Context = "tirsel::windows::log::View";

QString translated(const char* text)
{
    return QCoreApplication::translate(Context, text);
}

QString filterText(const char* level)
{
    // One arg() call fills both %1 markers, since QString replaces every occurrence of the
    // lowest-numbered one. The level name goes in as given and stays untranslated.
    return translated("If this tool button is checked while the currently displayed server log "
                      "contains messages of priority type <em>%1</em>, these messages will be "
                      "shown. Otherwise <em>%1</em>-messages will be hidden.")
        .arg(QLatin1String(level));
}
} // namespace

QToolButton* makeLogToolButton(QWidget* parent, const QString& toolTip, const QString& icon,
                               const QString& title, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setMinimumSize(31, 30);
    button->setToolTip(toolTip);
    button->setIcon(QIcon(icon));
    // Joined with + instead of arg(), so a percent sign in a title or text is kept as it is.
    button->setWhatsThis(QStringLiteral("<img src=\"") + icon +
                         QStringLiteral("\" align=\"absmiddle\">&nbsp;&nbsp;<b>") + title +
                         QStringLiteral("</b><br><br> ") + text);
    return button;
}

std::array<QToolButton*, 4> makeLevelFilterButtons(QWidget* parent,
                                                   const std::array<bool, 4>& filters)
{
    // The order fixes the index of each level, 0 Fine to 3 Error, and filters is read with the
    // same index.
    std::array<QToolButton*, 4> buttons{
        makeLogToolButton(parent, translated("Toggle showing/hiding fine log messages"),
                          QStringLiteral(":/icons/log_fine.png"),
                          translated("Show/hide <em>Fine</em> messages"), filterText("Fine")),
        makeLogToolButton(parent, translated("Toggle showing/hiding info log messages"),
                          QStringLiteral(":/icons/log_info.png"),
                          translated("Show/hide <em>Info</em> messages"), filterText("Info")),
        makeLogToolButton(parent, translated("Toggle showing/hiding warning log messages"),
                          QStringLiteral(":/icons/log_warning.png"),
                          translated("Show/hide <em>Warning</em> messages"), filterText("Warning")),
        makeLogToolButton(parent, translated("Toggle showing/hiding error log messages"),
                          QStringLiteral(":/icons/log_error.png"),
                          translated("Show/hide <em>Error</em> messages"), filterText("Error")),
    };
    // setCheckable must come first, as setChecked does nothing on a button that is not checkable.
    // With filters {false, true, true, true} only the Fine button ends up unchecked.
    for (std::size_t level = 0; level < buttons.size(); ++level) {
        buttons[level]->setCheckable(true);
        buttons[level]->setChecked(filters[level]);
    }
    return buttons;
}

} // namespace tirsel::windows
