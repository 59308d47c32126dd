/*
 * Needs only its name, so write is not overridden.
 */
#include "client/messages/UnsetCameraSource.h"

namespace quorva::com::client::messages {

UnsetCameraSource::UnsetCameraSource() : Message("UnsetCameraSource", Request) {}

} // namespace quorva::com::client::messages
