#pragma once

#include <memory>

#include "testtool/windows/project/treeitems/ProjectItem.h"
#include "vision/image/Image.h"

namespace tirsel::windows::project::treeitems {

// A record's image: the source file's name and folder. Its menu sends the image through the
// client to the server as the camera's image source or saves it as a PNG file.
class ImageItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/image.png";

    // image: the record's image, which the item does not keep alive.
    ImageItem(QTreeWidgetItem* parent, quorva::com::client::Client& client,
              const std::shared_ptr<quorva::image::Image>& image, const QString& sourceFile);

    QVariant data(int column, int role) const override;
    std::unique_ptr<QMenu> createContextMenu() override;

public slots:
    void useImage_Triggered();
    void saveImage_Triggered();

private:
    quorva::com::client::Client& m_client;
    std::weak_ptr<const quorva::image::Image> m_image;
};

} // namespace tirsel::windows::project::treeitems
