#pragma once

// Marks what the shared library kelm_update_client exports; everything else is hidden.
#define KELM_UPDATE_CLIENT_EXPORT __attribute__((visibility("default")))
