#pragma once

#include <string>
#include <utility>

#include "vision/camera/CameraImpl.h"
#include "vision/util/Factory.h"
#include "vision/util/Singleton.h"

namespace quorva::camera {

// The process-wide registry of camera implementations. Entries, in order:
// 0 "Still Image Camera (640x480)" (unreal::StillImgCam).
class CameraFactory : public quorva::util::Singleton<CameraFactory>,
                      public quorva::util::Factory<CameraImpl> {
public:
    static CameraFactory& singleton();

    // Appends a further camera module after the built-in ones (a device driver linked into a
    // program, or a stand-in camera of a test). Call it before any camera or page reads the
    // entries; entries are never removed.
    template <typename X> void addImplementation(std::string name, std::string description)
    {
        registerImplementation<X>(std::move(name), std::move(description));
    }

private:
    CameraFactory();
};

} // namespace quorva::camera
