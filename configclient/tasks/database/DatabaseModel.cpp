/*
 * Draws the client's templates into pixmaps and serves them to a list view as decorations. The
 * constructor subscribes to database changes and builds the first set; later notices arrive as
 * posted events in customEvent, which rebuilds the whole set inside a model reset. Rebuilding
 * copies the templates under the client's lock and draws them after releasing it, so the pixmaps
 * depend on no client data afterwards.
 */
#include "configclient/tasks/database/DatabaseModel.h"

#include <QPainter>
#include <cmath>

#include "client/analysis/FrameHelpers.h"
#include "client/gui/ImageViewTransform.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::tasks::database {

using quorva::com::client::UpdateEvent;

DatabaseModel::DatabaseModel(quorva::com::client::Client& client)
    : m_client(client), m_notices(this, quorva::gui::NoticePoster::CoalesceNone)
{
    // Listening starts before the first build, so a replacement that falls between the two still
    // leads to a rebuild instead of being missed.
    m_notices.listen(m_client, {UpdateEvent::DatabaseChanged});
    rebuild();
}

DatabaseModel::~DatabaseModel()
{
    m_notices.detach();
}

int DatabaseModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_thumbnails.size());
}

QVariant DatabaseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DecorationRole || index.row() < 0 ||
        index.row() >= rowCount()) {
        return {};
    }
    return m_thumbnails[static_cast<std::size_t>(index.row())];
}

void DatabaseModel::customEvent(QEvent* event)
{
    if (m_notices.take(event)) {
        rebuild();
        return;
    }
    QAbstractListModel::customEvent(event);
}

void DatabaseModel::rebuild()
{
    // Drawing takes far longer than copying, so the lock is held for the copy alone and other
    // users of the client's data are not kept waiting.
    std::vector<quorva::database::Template> templates;
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        templates = m_client.database.templates();
    }
    beginResetModel();
    m_thumbnails.clear();
    m_thumbnails.reserve(templates.size());
    for (const auto& templ : templates) {
        m_thumbnails.push_back(thumbnail(templ));
    }
    endResetModel();
}

double DatabaseModel::templateRadius(const quorva::database::Template& templ)
{
    const quorva::analysis::Polygon& outline = templ.Polygon;
    if (outline.points == nullptr || outline.count < 3) {
        return 0.0;
    }
    bool allOnOrigin = true;
    // A packed point holds both coordinates in one integer, so comparing with 0 tests x and y at
    // once; the loop stops at the first point off the origin.
    for (std::int32_t i = 0; i < outline.count && allOnOrigin; ++i) {
        allOnOrigin = outline.points[i] == 0;
    }
    if (allOnOrigin) {
        return 0.0;
    }
    // Outline coordinates count 1/16384 of an image unit and 268435456 is 16384 squared. A
    // farthest point at (8192, 0) gives 67108864 / 268435456 = 0.25, and the root is 0.5.
    return std::sqrt(static_cast<double>(quorva::analysis::maxSquaredRadius(outline)) /
                     268435456.0);
}

QPixmap DatabaseModel::thumbnail(const quorva::database::Template& templ)
{
    QPixmap pixmap(ThumbnailSize, ThumbnailSize);
    const double r = templateRadius(templ);
    quorva::gui::ImageViewTransform transform;
    // The square reaches the radius on all four sides of the origin, so the outline fits whichever
    // way its farthest point lies.
    transform.imageRect = QRectF(-r, -r, 2 * r, 2 * r);
    transform.widgetRect = QRectF(0, 0, ThumbnailSize, ThumbnailSize);
    transform.update();
    painting::ViewPainter viewPainter;
    painting::beginPainter(viewPainter, &pixmap, &transform);
    QPainter& painter = viewPainter.painter;
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, ThumbnailSize - 1, ThumbnailSize - 1);
    // An outline without extent would be blown up without bound: only its ID is drawn.
    if (r > 0.0) {
        painting::renderTemplatePreview(viewPainter, templ, false, -1);
    }
    painter.setPen(Qt::black);
    painter.drawText(QPointF(5, 12), QString::number(templ.ID));
    // The painter lives in viewPainter and would still be active on the pixmap at the return, so
    // it is ended first.
    painter.end();
    return pixmap;
}

} // namespace dolvane::tasks::database
