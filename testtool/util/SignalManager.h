#pragma once

#include <QObject>
#include <QVariant>
#include <memory>

#include "testtool/util/WeakReferences.h"

namespace tirsel::util {

// Process-wide relay between the tool's producers (project, project tree) and its consumers
// (status bar, visualizers): each slot re-emits its signal with the same arguments. It holds no
// state, so neither side needs a pointer to the other.
class SignalManager : public QObject {
    Q_OBJECT
public:
    // Kind of a progress message; the payload is empty, a per-cent number or a text.
    enum Role { ShowProgress = 0, SetProgress = 1, AddProgress = 2, SetText = 3, HideProgress = 4 };
    Q_ENUM(Role)

    // The hub, created by the first call (which also registers the meta-types that queued
    // connections carry).
    static SignalManager* singleton();
    // Deletes the hub and clears the stored pointer; the next singleton() makes a new one.
    static void destroySingleton();

    ~SignalManager() override;

signals:
    void distributeData(tirsel::util::SignalManager::Role role, const QVariant& data);
    void showImage(quorva::image::ImageWPtrConst image);
    void showMatchings(quorva::database::MatchingsWPtrConst matchings);
    void showObjects(quorva::image::ImageWPtrConst image, quorva::analysis::FrameWPtrConst frame,
                     quorva::database::MatchingsWPtrConst matchings, int objectIndex);
    void showNothing();

public slots:
    void onReceiveData(tirsel::util::SignalManager::Role role, const QVariant& data);
    void onShowImage(quorva::image::ImageWPtrConst image);
    void onShowMatchings(quorva::database::MatchingsWPtrConst matchings);
    void onShowObjects(quorva::image::ImageWPtrConst image, quorva::analysis::FrameWPtrConst frame,
                       quorva::database::MatchingsWPtrConst matchings, int objectIndex);
    void onShowNothing();

private:
    SignalManager();
    static std::unique_ptr<SignalManager>& instance();
};

} // namespace tirsel::util

Q_DECLARE_METATYPE(tirsel::util::SignalManager::Role)
