/*
 * Places a clickable logo in a row with fixed gaps around it.
 */
#include "testtool/toolbar/Link.h"

#include <QHBoxLayout>
#include <QPixmap>

#include "platform/kelm_qt/gui/widgets/HyperLabel.h"

namespace tirsel::toolbar {

Link::Link(QWidget* parent) : QWidget(parent), m_label(new kelm::qt::gui::widgets::HyperLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With margins and default spacing at zero, the gaps are exactly the 35 pixels before the logo
    // and the 10 after it.
    layout->setSpacing(0);
    layout->addSpacing(35);
    m_label->setPixmap(QPixmap(QStringLiteral(":/icons/kelm.png")));
    m_label->setLink(QString::fromLatin1(Address));
    m_label->setObjectName(QStringLiteral("logo"));
    layout->addWidget(m_label);
    layout->addSpacing(10);
}

} // namespace tirsel::toolbar
