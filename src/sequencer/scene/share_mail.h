#pragma once
// The mail that sends a MIDI file of the documents folder.
#include <string>

#include "core/folders.h"
#include "platform/services/services.h"

namespace hm {

inline constexpr const char* kShareMailSubject = "Harmolin MIDI Voicings share";

// The subject, the HTML body naming the file (its name escaped for HTML) and the file's
// absolute path in the documents folder as the attachment.
MailRequest midiShareMail(const Folders& folders, const std::string& fileName);

// "&", "<", ">", '"' and "'" as HTML entities.
std::string escapeHtml(const std::string& text);

}  // namespace hm
