// The text routines every window and message goes through: message keys to texts, the application's
// name and title, and message boxes titled after the application.
#pragma once

#include <string>
#include <string_view>

#include "platform/prompter.h"

namespace bw {

// Start-up shows this when the language component cannot be created; it is the one text that cannot
// come from that component.
inline constexpr char kLanguageModuleErrorText[] =
    "An error occurs when loading language module. The application will now quit.";
inline constexpr char kLanguageModuleErrorTitle[] = "Brindlewick";

// Table bytes to text: fewer than two bytes, or a second byte other than 0, are taken as the host's
// code page (UTF-8) and returned unchanged; otherwise the bytes are UTF-16LE (an odd last byte is
// dropped) and come back as UTF-8, with U+FFFD for a surrogate that has no partner.
std::string BytesToText(const std::string& bytes);

// Whether the language component can be created at all; start-up asks this before anything else.
bool LanguageComponentAvailable();

// Loads the program resource "CUSTOM" `resource_id` into the process's language component.
// Failures are ignored: lookups then fall back to the default table.
void LoadLanguage(int resource_id);

// The text for `key` without leading and trailing spaces.
std::string LangText(const std::string& key);

std::string AppName();
// "Orvellan " and the application name: the main window caption and the default message title.
std::string AppTitle();
// Every occurrence of `mark` (exact case) replaced by `value`, left to right; how every
// placeholder of a message text ("%APP%", "%FILE%", ...) is filled.
std::string ReplacePlaceholder(std::string_view text, std::string_view mark,
                               std::string_view value);

// Every "%APP%" (exact case) replaced by the application name.
std::string ReplaceAppName(const std::string& text);

// Shows a message through `prompter`; an empty title becomes AppTitle().
MessageAnswer ShowMessage(Prompter& prompter, const std::string& prompt,
                          const std::string& title = {},
                          MessageButtons buttons = MessageButtons::Ok,
                          MessageIcon icon = MessageIcon::None);

}  // namespace bw
