/*
 * Shares one unowned pointer to the document's commands between windows.
 */
#include "ui/jobs/DocumentCommands.h"

#include "core/WindowFlags.h"

namespace vnt::ui {
namespace {
DocumentCommands* current = nullptr;
}  // namespace

// A set pointer still reads as null while Window1Open is false.
DocumentCommands* openDocumentCommands() { return Window1Open.load() ? current : nullptr; }

void setDocumentCommands(DocumentCommands* commands) { current = commands; }

}  // namespace vnt::ui
