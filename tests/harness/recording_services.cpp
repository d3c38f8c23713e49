/*
 * Notes each request in the shared call log and in a list of its own kind before choosing the
 * answer, so refused requests are recorded too.
 */
#include "harness/recording_services.h"

#include "platform/renderer.h"

namespace hm {

ServiceResult RecordingServices::openURL(const std::string& url) {
    calls.push_back("openURL " + url);
    urls.push_back(url);
    return urlsOpen ? ServiceResult::success() : ServiceResult::failure("addresses do not open here");
}

ServiceResult RecordingServices::composeMail(const MailRequest& mail) {
    calls.push_back("composeMail " + mail.subject);
    mails.push_back(mail);
    return mailAvailable ? ServiceResult::success() : ServiceResult::failure("no mail composer");
}

ServiceResult RecordingServices::captureJpeg(const std::string& path) {
    calls.push_back("captureJpeg " + path);
    captures.push_back(path);
    if (renderer) return renderer->saveJpeg(path);
    // Without a renderer this reports success but writes no file.
    return ServiceResult::success();
}

ServiceResult RecordingServices::playVideo(const std::string& path, std::function<void()> onDone) {
    calls.push_back("playVideo " + path);
    videos.push_back(path);
    // Runs before playVideo returns, so callers must be ready for the callback inside their own
    // call.
    if (onDone) onDone();
    return ServiceResult::success();
}

}  // namespace hm
