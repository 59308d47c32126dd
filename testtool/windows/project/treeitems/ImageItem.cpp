/*
 * Represents a record's image in the tree and lets the user send it to the server as image source
 * or save it as PNG. The item holds the image weakly, so both actions must lock it first and cope
 * with a record that has dropped it. Sending checks connection, image and size in that order
 * before converting; failures in either action end in a message box.
 */
#include "testtool/windows/project/treeitems/ImageItem.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>

#include "client/Client.h"
#include "client/gui/ImageConversion.h"
#include "client/gui/PngFile.h"
#include "client/gui/Prompter.h"
#include "testtool/Exception.h"
#include "testtool/util/ImageConverter.h"

namespace tirsel::windows::project::treeitems {

using quorva::gui::prompter;
using quorva::image::Image;

// Splits the path for the two columns: "/data/a.png" gives "a.png" and "/data". A relative path is
// resolved against the working directory. The file itself is not opened; the pixels come from the
// image.
ImageItem::ImageItem(QTreeWidgetItem* parent, quorva::com::client::Client& client,
                     const std::shared_ptr<quorva::image::Image>& image, const QString& sourceFile)
    : ProjectItem(parent, ImageType), m_client(client), m_image(image)
{
    const QFileInfo source(sourceFile);
    setText(0, source.fileName());
    setText(1, source.absolutePath());
    setIcon(0, QIcon(QString::fromLatin1(Icon)));
}

// Builds the help text on request instead of storing it; names, folder and icon come from the
// base.
QVariant ImageItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return QString(helpPrefix(QString::fromLatin1(Icon)) +
                       tr("<b>Test record image item</b><br><br>This tree item represents the "
                          "<em>image base</em> of the test record. The image gets analyzed by "
                          "Quorva Server and the recognized objects will be returned to "
                          "Tirsel.<br><br>Call the <b>context menu</b> of this item to get a list "
                          "of the available actions."));
    }
    return ProjectItem::data(column, role);
}

std::unique_ptr<QMenu> ImageItem::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QIcon(QStringLiteral(":/icons/slide.png")), tr("Use image as source"), this,
                    &ImageItem::useImage_Triggered);
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/icons/image_save.png")), tr("Save image to file"), this,
                    &ImageItem::saveImage_Triggered);
    return menu;
}

void ImageItem::useImage_Triggered()
{
    if (!isConnected(m_client)) {
        prompter().warning(
            boxParent(), tr("Information"),
            tr("Tirsel has to be connected to Quorva Server in order to set the image source."));
        return;
    }
    // The lock keeps the image alive through the size check, its possible message box and the
    // sending. An expired image ends the action silently.
    std::shared_ptr<const Image> image = m_image.lock();
    if (!image) {
        return;
    }
    if (!serverTakes(m_client, *image)) {
        return;
    }
    try {
        std::shared_ptr<const Image> sent = image;
        // Three-channel images go out as planar HSV. One that is interleaved, or planar in another
        // colour space, is converted into a new image; one already planar HSV, or with another
        // channel count, such as a single channel, is sent as it is.
        if (image->channels() == 3 && !(image->format() == Image::FormatPlanar &&
                                        image->colourSpace() == Image::ColourSpaceHsv)) {
            sent = tirsel::util::ImageConverter::toPlanarHsv(*image);
        }
        m_client.setCameraSource(sent);
    } catch (const std::exception& error) {
        prompter().critical(boxParent(), tr("Error"),
                            tr("The image could not be sent.\n Error: ") + messageOf(error));
        return;
    }
    prompter().information(boxParent(), tr("Information"),
                           tr("The image has been sent to Quorva Server."));
}

void ImageItem::saveImage_Triggered()
{
    const QString fileName = prompter().saveFileName(boxParent(), tr("Save image to file"),
                                                     QStringLiteral("./%1").arg(text(0)),
                                                     tr("Portable Network Graphics (*.png)"));
    // An empty name means that the user cancelled the file dialog.
    if (fileName.isEmpty()) {
        return;
    }
    // The image is locked after the dialog, so one dropped while it was open is noticed here. The
    // throws below serve to bring a missing image, an unsupported layout and a failed write to the
    // same error box.
    try {
        const std::shared_ptr<const Image> image = m_image.lock();
        if (!image) {
            throw tirsel::Exception(tr("The record no longer has this image."));
        }
        const QImage picture = quorva::gui::toQImage(*image);
        if (picture.isNull()) {
            throw tirsel::Exception(tr("The image has no layout that a picture file can hold."));
        }
        quorva::gui::PngFile::save(picture, fileName);
    } catch (const std::exception& error) {
        prompter().critical(boxParent(), tr("Error"),
                            QStringLiteral("The image could not be saved.\n Error: ") +
                                messageOf(error));
    }
}

} // namespace tirsel::windows::project::treeitems
