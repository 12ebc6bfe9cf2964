// The workbench's private clipboard: a list's objects as the bytes of their
// records, under a MIME type of their kind, beside whatever text the
// clipboard holds.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "services.h"

namespace tesmira::wb {

// The MIME type of the private clipboard format of an object kind (1..7).
QString PrivateClipboardFormat(int kind);
// Puts the kind's block of records on the clipboard.
void PutPrivateBlock(int kind, const std::string& block);
// Whether the clipboard holds the kind's block.
bool HasPrivateBlock(int kind);
// The kind's block on the clipboard, or nothing.
std::optional<std::string> PrivateBlock(int kind);
// Clears the private formats after asking; always lets the window close.
bool AskClearPrivateClipboard(IPrompt& prompt);

}  // namespace tesmira::wb
