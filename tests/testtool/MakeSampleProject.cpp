// Writes a small test project (two drawn records) for the program's run under Xvfb.
// Usage: tirsel_make_sample_project <folder>; writes <folder>/sample.kzr. Run it with the
// HOME the program will have: the camera password is protected with that user's key.

#include <QDir>
#include <QImage>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "client/gui/Application.h"
#include "testtool/Program.h"
#include "testtool/project/Project.h"

int main(int argc, char** argv)
{
    quorva::gui::Application application(argc, argv);
    tirsel::Program::setApplicationNames();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int code = 0;
    try {
        tirsel::project::Project& project = tirsel::project::Project::singleton();
        project.name = QStringLiteral("Sample parts");
        for (int i = 0; i < 2; ++i) {
            QImage picture(640, 480, QImage::Format_Grayscale8);
            picture.fill(0);
            for (int y = 180; y < 300; ++y) {
                for (int x = 120 + i * 250; x < 260 + i * 250; ++x) {
                    picture.setPixel(x, y, 0xFFFFFFFF);
                }
            }
            const QString path = folder.filePath(QStringLiteral("part_%1.png").arg(i + 1));
            if (!picture.save(path) || project.addTestRecordFromFile(path) == nullptr) {
                throw std::runtime_error("the sample image could not be made");
            }
        }
        project.save(QFileInfo(folder.filePath(QStringLiteral("sample.kzr"))));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        code = 1;
    }
    tirsel::Program::tearDown();
    return code;
}
