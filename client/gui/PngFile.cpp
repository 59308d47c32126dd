/*
 * Encodes a picture to PNG in memory, hands the bytes to the atomic save, and turns a failure of
 * either step into the gui Exception.
 */
#include "client/gui/PngFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstring>
#include <string_view>

#include "client/gui/Exception.h"
#include "vision/io/serialization/AtomicFile.h"

namespace quorva::gui {

using quorva::io::serialization::AtomicFile;

void PngFile::save(const QImage& picture, const QString& fileName)
{
    QByteArray bytes;
    {
        // The scope ends the writer and the buffer, which points at bytes, before the bytes are
        // saved.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        // Empty output counts as a failure too, so it cannot replace an existing file.
        if (!writer.write(picture) || bytes.isEmpty()) {
            const QString reason = writer.errorString();
            throw Exception(reason.isEmpty() ? QCoreApplication::translate(
                                                   "quorva::gui::PngFile",
                                                   "The PNG writer could not write the file.")
                                             : reason);
        }
    }
    try {
        AtomicFile::save(
            QFile::encodeName(fileName).toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const AtomicFile::Failure& e) {
        // Code 0 means there is no system error to describe, so the failure's own text is used.
        throw Exception(e.systemError() != 0
                            ? QString::fromLocal8Bit(std::strerror(e.systemError()))
                            : QString::fromLatin1(e.what()));
    }
}

} // namespace quorva::gui
