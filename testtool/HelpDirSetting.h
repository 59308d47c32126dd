#pragma once

namespace tirsel {

// Writes the user setting "helpdir", the folder of the help file: the key "helpdir" of
// "tirsel.ini" in the working directory when that file exists (empty when the key is absent),
// otherwise the program's folder followed by "/../help".
void initHelpDirSetting();

} // namespace tirsel
