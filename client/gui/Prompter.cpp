/*
 * Keeps the current prompter in one function-local slot, filled on first use and swapped by
 * install.
 */
#include "client/gui/Prompter.h"

#include "client/gui/DialogPrompter.h"

namespace quorva::gui {

namespace {
std::unique_ptr<Prompter>& slot()
{
    static std::unique_ptr<Prompter> installed;
    return installed;
}
} // namespace

Prompter& Prompter::current()
{
    std::unique_ptr<Prompter>& installed = slot();
    if (!installed) {
        installed = std::make_unique<DialogPrompter>();
    }
    return *installed;
}

std::unique_ptr<Prompter> Prompter::install(std::unique_ptr<Prompter> prompter)
{
    // Moved out first, so a null replacement leaves the slot empty and current() builds the
    // default again.
    std::unique_ptr<Prompter> previous = std::move(slot());
    slot() = std::move(prompter);
    return previous;
}

} // namespace quorva::gui
