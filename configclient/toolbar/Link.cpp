/*
 * Lays out a clickable image in a row without margins, with 35 pixels of space before it and 10
 * after.
 */
#include "configclient/toolbar/Link.h"

#include <QHBoxLayout>
#include <QPixmap>

#include "platform/kelm_qt/gui/widgets/HyperLabel.h"

namespace dolvane::toolbar {

Link::Link(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(35);
    auto* logo = new kelm::qt::gui::widgets::HyperLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/kelm.png")));
    // Address is a plain char literal and must stay within Latin-1 to survive this conversion.
    logo->setLink(QString::fromLatin1(Address));
    logo->setObjectName(QStringLiteral("logo"));
    layout->addWidget(logo);
    layout->addSpacing(10);
}

} // namespace dolvane::toolbar
