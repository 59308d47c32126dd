#pragma once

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

private:
    CameraFactory();
};

} // namespace quorva::camera
