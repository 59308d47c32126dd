#pragma once

// Every drawing helper of the task views.
#include "configclient/tasks/painting/ColourTriple.h"
#include "configclient/tasks/painting/FixedPointVectorLength.h"
#include "configclient/tasks/painting/ImagePainting.h"
#include "configclient/tasks/painting/MarkerPainting.h"
#include "configclient/tasks/painting/ObjectPainting.h"
#include "configclient/tasks/painting/ViewPainter.h"
#include "configclient/tasks/painting/VisibleOutline.h"
#include "configclient/tasks/painting/WorldPainting.h"
