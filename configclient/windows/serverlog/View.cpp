/*
 * Shows the server's log as it streams in. The stream, the "Update" box and connection changes all
 * report through one notice, and customEvent then does the work on the GUI thread: it brings the
 * controls up to date, reloads the text if needed and appends the waiting lines.
 */
#include "configclient/windows/serverlog/View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "client/Client.h"
#include "client/gui/ServerLogControls.h"
#include "configclient/windows/log/LogText.h"
#include "configclient/windows/serverlog/LogLine.h"

namespace dolvane::windows::serverlog {

using quorva::com::client::Client;

View::View(Client& client, QWidget* parent)
    : QWidget(parent), m_client(client), m_text(new QTextEdit(this)),
      m_loggerBox(new QComboBox(this)), m_updateBox(new QCheckBox(QStringLiteral("Update"), this)),
      m_stream(client), m_notices(this)
{
    log::setUpLogText(*m_text);
    // The server's loggers come after the first show; the box grows to the longest name.
    m_loggerBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_updateBox->setEnabled(m_client.state() == Client::Connected);
    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(m_loggerBox);
    side->addWidget(m_updateBox);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(side);

    connect(m_updateBox, &QCheckBox::stateChanged, this, &View::onUpdateChanged);
    connect(m_loggerBox, &QComboBox::currentIndexChanged, this, &View::onLogChanged);
    // Listening starts last, when the controls are built and connected.
    m_stream.listen(m_notices);
}

View::~View()
{
    // Notices are detached first, so stopping the stream cannot post to a view being destroyed.
    m_notices.detach();
    m_stream.stop();
}

QSize View::sizeHint() const
{
    return QSize(400, 150);
}

// The new state is not used here; customEvent passes the box itself to updateServerLogControls.
void View::onUpdateChanged(int)
{
    m_notices.post();
}

void View::onLogChanged(int index)
{
    m_text->clear();
    // The box reports -1 when it has no current entry, and the text then stays empty.
    if (index == -1) {
        return;
    }
    const std::optional<std::vector<quorva::logging::LogEntry>> entries = m_stream.reload(index);
    if (entries) {
        log::appendLogLines(*m_text, formatLogLines(*entries));
    }
}

void View::customEvent(QEvent* event)
{
    if (!m_notices.take(event)) {
        QWidget::customEvent(event);
        return;
    }
    // The reload must precede takePending, because onLogChanged clears the text and would wipe
    // lines appended before it.
    if (quorva::gui::updateServerLogControls(m_stream, *m_updateBox, *m_loggerBox)) {
        onLogChanged(m_loggerBox->currentIndex());
    }
    log::appendLogLines(*m_text, formatLogLines(m_stream.takePending()));
}

} // namespace dolvane::windows::serverlog
