#pragma once

// Takes the URLs a program hands to the desktop: install it with
// QDesktopServices::setUrlHandler(scheme, &catcher, "open").

#include <QList>
#include <QObject>
#include <QUrl>

namespace quorva::test {

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace quorva::test
