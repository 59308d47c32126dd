/*
 * Builds the camera registry on the first singleton() call and registers the still image camera
 * first, which makes it the default configuration's choice.
 */
#include "vision/camera/CameraFactory.h"

#include "vision/camera/unreal/StillImgCam.h"

namespace quorva::camera {

CameraFactory& CameraFactory::singleton()
{
    static CameraFactory instance;
    return instance;
}

CameraFactory::CameraFactory()
{
    registerImplementation<unreal::StillImgCam>("Still Image Camera (640x480)",
                                                "Virtual camera providing a single still image.");
}

} // namespace quorva::camera
