#pragma once

namespace dolvane {

// Copies "helpdir" and "serverdir" into the user's settings at every start: from a file
// "dolvane.ini" in the working directory when there is one (a key it lacks is stored empty),
// otherwise the program folder's "../help" and "../server".
void importStartupSettings();

} // namespace dolvane
