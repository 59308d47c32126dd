#pragma once

#include <QString>

#include <array>

class QToolButton;
class QWidget;

namespace tirsel::windows {

// A tool button as both log windows have them: icon only, raised on hover, at least 31 x 30
// pixels, with a tool tip and a what's-this help of the icon, a title and a text.
QToolButton* makeLogToolButton(QWidget* parent, const QString& toolTip, const QString& icon,
                               const QString& title, const QString& text);

// The four checkable level filters (FINE, INFO, WARNING, FATAL), checked as filters say.
std::array<QToolButton*, 4> makeLevelFilterButtons(QWidget* parent,
                                                   const std::array<bool, 4>& filters);

} // namespace tirsel::windows
