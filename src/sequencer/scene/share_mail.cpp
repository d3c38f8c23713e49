/*
 * Builds a mail request from a file name, which goes escaped into the HTML body but unchanged into
 * the attachment path.
 */
#include "sequencer/scene/share_mail.h"

#include <filesystem>

namespace hm {

std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so an inserted entity is not escaped again: the three characters
    // a&b become seven.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

MailRequest midiShareMail(const Folders& folders, const std::string& fileName) {
    MailRequest m;
    m.subject = kShareMailSubject;
    m.htmlBody =
        "<html><body>Enjoy your voicing created with <b>Harmolin!</b><br>The first voicing coach for 4 mallets "
        "instruments<br><br>Please find the attached MIDI file <b>" +
        escapeHtml(fileName) +
        "</b> to get your voicings.<br><br>Thank you for using <b>Harmolin!</b></body></html>";
    // A relative folder is resolved against the working directory; whether the file exists is not
    // checked here.
    m.attachmentPath = std::filesystem::absolute(folders.document(fileName)).string();
    return m;
}

}  // namespace hm
