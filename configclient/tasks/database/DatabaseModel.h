#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <vector>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/NoticePoster.h"
#include "vision/database/Template.h"

namespace dolvane::tasks::database {

// The templates of the client's database as 100 x 100 thumbnails, one row per slot. The rows
// are rebuilt from the client's database after every replacement of it (kind 3), inside one
// model reset.
//
// Threads: the notice comes on the notifying thread inside the client's dataLock and only posts
// an event, one per replacement; the rebuild runs on the GUI thread and copies the templates
// under dataLock.
class DatabaseModel : public QAbstractListModel {
public:
    static constexpr int ThumbnailSize = 100;

    explicit DatabaseModel(quorva::com::client::Client& client);
    ~DatabaseModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The largest distance of an outline point from the template's origin in image units; 0 for
    // an outline of fewer than three points or with every point on the origin.
    static double templateRadius(const quorva::database::Template& templ);
    // A white square with a one-pixel border, the outline centred and reaching the border at its
    // farthest point, and the ID at the top left (only the ID for a degenerate outline).
    static QPixmap thumbnail(const quorva::database::Template& templ);

protected:
    void customEvent(QEvent* event) override;

private:
    void rebuild();

    quorva::com::client::Client& m_client;
    std::vector<QPixmap> m_thumbnails;
    quorva::gui::NoticePoster m_notices;
};

} // namespace dolvane::tasks::database
