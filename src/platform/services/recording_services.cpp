/*
 * Records each request before deciding its answer, so refused requests are listed too. Outcomes go
 * through the poster when one is set, otherwise the callback runs before the call returns.
 */
#include "platform/services/recording_services.h"

namespace hm {

ServiceResult RecordingServices::openURL(const std::string& url) {
    calls.push_back("openURL " + url);
    urls.push_back(url);
    // Without a colon, find gives npos and the whole string counts as the scheme.
    const std::string scheme = url.substr(0, url.find(':'));
    // Checked before urlsOpen, so a listed scheme fails even while other addresses open.
    for (const std::string& s : schemesWithoutProgram)
        if (s == scheme) return ServiceResult::failure("no program opens " + scheme + ": addresses here");
    return urlsOpen ? ServiceResult::success() : ServiceResult::failure("addresses do not open here");
}

void RecordingServices::openURLThen(const std::string& url, std::function<void(ServiceResult)> onDone) {
    ServiceResult r = openURL(url);
    if (!onDone) return;
    if (poster)
        poster->post([onDone, r] { onDone(r); });
    else
        onDone(r);
}

void RecordingServices::composeMail(const MailRequest& mail, std::function<void(ServiceResult)> onDone) {
    calls.push_back("composeMail " + mail.subject);
    mails.push_back(mail);
    if (!onDone) return;
    // Settled now: changing mailAvailable before the posted callback runs does not alter it.
    ServiceResult r = mailAvailable ? ServiceResult::success() : ServiceResult::failure("no mail composer");
    // As the real composer does, the outcome arrives later, on the UI thread.
    if (poster)
        poster->post([onDone, r] { onDone(r); });
    else
        onDone(r);
}

ServiceResult RecordingServices::captureJpeg(const std::string& path) {
    calls.push_back("captureJpeg " + path);
    captures.push_back(path);
    // Without a capture function the call succeeds though no file is written.
    if (capture) return capture(path);
    return ServiceResult::success();
}

}  // namespace hm
