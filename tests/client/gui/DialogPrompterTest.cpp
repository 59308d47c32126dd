// The real dialogs of the client programs, driven offscreen as a user would fill them.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "client/gui/DialogPrompter.h"

namespace {

// Runs `act` on the next modal dialog of type T as soon as it is shown.
template <typename T> void whenShown(std::function<void(T*)> act)
{
    // Polling is needed because the prompter call blocks in the dialog's own event loop, so the
    // test body cannot act until the dialog has closed. Arm this before making that call; the
    // timer then ticks inside the dialog's loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // With no modal widget, or one of another type, the cast gives null and the tick passes
        // without effect.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            if (dialog->isVisible()) {
                // Stopped before `act` runs, so one call handles one dialog even if `act` lets
                // further events through.
                timer->stop();
                // Deletion is deferred because this lambda runs from the timer's own signal;
                // deleting the timer at once would destroy the captured `act` before it is called.
                timer->deleteLater();
                act(dialog);
            }
        }
    });
    timer->start();
}

} // namespace

class DialogPrompterTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the typed name, the default suffix and the file name expected back. A bare
    // "walkproj" gains ".quorva", while "walkproj.xml" keeps the suffix the user chose.
    void saveDialogAddsTheDefaultSuffixOnlyToABareName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("bare name") << "walkproj"
                                   << "quorva"
                                   << "walkproj.quorva";
        QTest::newRow("suffix typed") << "walkproj.quorva"
                                      << "quorva"
                                      << "walkproj.quorva";
        QTest::newRow("other suffix typed") << "walkproj.xml"
                                            << "quorva"
                                            << "walkproj.xml";
        QTest::newRow("no default suffix") << "records"
                                           << ""
                                           << "records";
    }

    void saveDialogAddsTheDefaultSuffixOnlyToABareName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, suffix);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        whenShown<QFileDialog>([typed](QFileDialog* dialog) {
            // Qt gives this object name to the name field of its own widget-based file dialog; a
            // native dialog would have no such child.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A failing check here returns from the lambda, not from the test function.
            QVERIFY(edit != nullptr);
            edit->setText(typed);
            // QFileDialog declares accept() protected, so it is reached as a slot through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        quorva::gui::DialogPrompter prompter;
        const QString name = prompter.saveFileName(nullptr, QStringLiteral("Save File"), dir.path(),
                                                   QStringLiteral("Projects (*.quorva)"), suffix);
        // Name and directory are compared apart, so a failure tells which of the two went wrong.
        QCOMPARE(QFileInfo(name).fileName(), chosen);
        QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }

    void messageBoxesLeaveRoomForTheirWholeTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("information") << "information";
        QTest::newRow("critical") << "critical";
        QTest::newRow("warning") << "warning";
        QTest::newRow("question") << "question";
    }

    void messageBoxesLeaveRoomForTheirWholeTitle()
    {
        QFETCH(QString, kind);
        const QString title = QStringLiteral("Calibration successful");
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        // The title, the window's icon and three title-bar buttons.
        const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + 100;
        // Stays 0 if no message box is ever seen, which makes the final comparison fail.
        int width = 0;
        whenShown<QMessageBox>([&width](QMessageBox* box) {
            // The width has to be read while the box is up, since the prompter call gives back no
            // box to measure.
            width = box->width();
            box->accept();
        });
        quorva::gui::DialogPrompter prompter;
        const QString text = QStringLiteral("Calibration successful.");
        if (kind == "information") {
            prompter.information(nullptr, title, text);
        } else if (kind == "critical") {
            prompter.critical(nullptr, title, text);
        } else if (kind == "warning") {
            prompter.warning(nullptr, title, text);
        } else {
            prompter.question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No, QMessageBox::Question);
        }
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
    }
};

QTEST_MAIN(DialogPrompterTest)
#include "DialogPrompterTest.moc"
