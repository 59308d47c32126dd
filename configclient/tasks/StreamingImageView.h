#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/ImageViewTransform.h"
#include "client/gui/NoticePoster.h"
#include "configclient/tasks/RecordingMaskSink.h"

class QHideEvent;
class QShowEvent;

namespace dolvane::tasks::painting {
struct ViewPainter;
}

namespace dolvane::tasks {

// What the task views that show the server's stream share: the client they watch, whether they
// are shown, the stream parts they ask for when shown, and the mapping of their picture into the
// widget.
//
// Notices: the client's notices reach the view's noticeOf on the notifying thread, and the bit
// (the kind) it returns comes back to the view's customEvent through m_notices on the GUI thread.
// Frames coalesce: those that arrive while the view paints replace each other, one event
// waiting for them all; every other notice is an event of its own.
//
// Threads: noticeOf, shown(), connected(), recorded() and sendStreamingConfig() may run on the
// notifying thread. A view that changes the mapping there guards m_transform with a mutex of its
// own. Each view calls listenToClient() at the end of its own constructor and stopListening()
// first in its own destructor: done here, a notice could reach a view whose members are gone.
class StreamingImageView : public QWidget {
public:
    using RecordingMaskSink = dolvane::tasks::RecordingMaskSink;

    // While the frame recorder records, the streaming selection goes to the sink instead.
    void setRecordingMaskSink(RecordingMaskSink sink) { m_recordingMaskSink = std::move(sink); }

    // Asks a connected server for the stream parts the view shows (through the sink while the
    // frame recorder records); nothing while not connected.
    void sendStreamingConfig();

protected:
    // What a paint shows, read once at its start.
    enum class PaintSource { Nothing, Live, Record };

    // The mapping starts as a 4:3 picture in a 640 x 480 area.
    explicit StreamingImageView(quorva::com::client::Client& client, QWidget* parent = nullptr);

    // The stream parts the view asks for now.
    virtual std::int32_t streamingMask() const = 0;
    // The bit to post for a notice of the client (its kind), or -1 for none. On the notifying
    // thread: it touches no widget.
    virtual int noticeOf(const quorva::com::client::UpdateEvent& event) = 0;
    void listenToClient();
    // Waits for a notice being delivered on another thread.
    void stopListening() { m_notices.detach(); }

    bool connected() const;
    // A replayed record stands in for the live stream.
    bool recorded() const;
    // Unlike isVisible(), readable on the notifying thread.
    bool shown() const { return m_visible.load(); }

    // The image rectangle of a picture of that size: x from -1 to 1, y by the aspect ratio.
    static QRectF imageRectOf(int width, int height);
    // Fits the mapping's image rectangle into pictureArea, keeping its aspect, at the top left.
    void fitTransform();
    // The part of the view the picture is fitted into: all of it, unless a view keeps some free.
    virtual QRectF pictureArea() const { return QRectF(rect()); }
    // Fits the mapping and opens the painter on the view. Nothing to show (the notice drawn)
    // while neither connected nor replaying a record.
    PaintSource beginImagePaint(painting::ViewPainter& viewPainter);
    // The same for a view that paints through paintPicture: fits the mapping, and while there is
    // nothing to show draws the notice on the view itself.
    PaintSource beginPicturePaint();
    // Paints the view's picture and shows it: draw gets a view painter with the view's mapping,
    // open on an image of the view's size that holds the view's background, with the view's
    // font and text colour. draw runs on one thread of Qt's global pool while the GUI thread
    // waits (see painting::paintOnOneThread), so it must draw from the view's own copies only:
    // no locks, no widget calls, no pixmaps.
    void paintPicture(const std::function<void(painting::ViewPainter&)>& draw);

    // Marks the view shown, then asks for its stream parts.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    quorva::com::client::Client& m_client;
    quorva::gui::ImageViewTransform m_transform;
    quorva::gui::NoticePoster m_notices;

private:
    RecordingMaskSink m_recordingMaskSink;
    // The last picture, kept so a paint of the same size needs no new image.
    QImage m_picture;
    std::atomic<bool> m_visible{false};
};

} // namespace dolvane::tasks
