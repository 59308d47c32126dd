/*
 * Reading the first entry builds the camera factory if nothing has yet.
 */
#include "vision/camera/CameraConfig.h"

#include "vision/camera/CameraFactory.h"

namespace quorva::camera {

CameraConfig::CameraConfig() : implementation(CameraFactory::singleton().first()) {}

} // namespace quorva::camera
