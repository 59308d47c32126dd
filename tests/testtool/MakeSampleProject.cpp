// Writes a small test project of drawn records for the program's runs under Xvfb.
// Usage: tirsel_make_sample_project <folder> [count [name [width height]]]; writes
// <folder>/sample.kzr with `count` records (2 by default) named after `name` ("part_%1" by
// default, %1 being the record's number from 1, three digits wide) of width x height pixels
// (640 x 480). Run it with the HOME the program will have: the camera password is protected
// with that user's key.

#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>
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
    const int count = argc > 2 ? std::atoi(argv[2]) : 2;
    const QString name = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("part_%1");
    const int width = argc > 5 ? std::atoi(argv[4]) : 640;
    const int height = argc > 5 ? std::atoi(argv[5]) : 480;
    int code = 0;
    try {
        if (count < 1 || width < 320 || height < 240) {
            throw std::runtime_error("bad count or size");
        }
        tirsel::project::Project& project = tirsel::project::Project::singleton();
        project.name = QStringLiteral("Sample parts");
        for (int i = 0; i < count; ++i) {
            QImage picture(width, height, QImage::Format_Grayscale8);
            picture.fill(0);
            const int x0 = 40 + (i % 2) * 250;
            for (int y = 180; y < 300; ++y) {
                for (int x = x0; x < x0 + 140; ++x) {
                    picture.setPixel(x, y, 0xFFFFFFFF);
                }
            }
            const QString path =
                folder.filePath(name.arg(i + 1, 3, 10, QLatin1Char('0')) + QStringLiteral(".png"));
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
