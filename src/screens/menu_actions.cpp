#include "screens/menu_actions.h"

#include <filesystem>

#include "core/log.h"
#include "state/myapp.h"
#include "core/build_settings.h"
#include "platform/ui/display.h"
#include "core/folders.h"
#include "platform/ui/widgets.h"

namespace hm {

MailRequest supportMail(const BuildSettings& settings) {
    MailRequest m;
    if (!settings.supportMail.empty()) m.to.push_back(settings.supportMail);
    m.subject = "Harmolin User Support Request";
    m.htmlBody =
        "<html><body><b>PLEASE WRITE HERE your question about The Harmolin!</b><br>"
        "We will glad to answer your question.<br><br><br><br>"
        "Thank you for using <b>The Harmolin!</b></body></html>";
    return m;
}

MailRequest tellAFriendMail(const BuildSettings& settings, const Folders& folders) {
    const std::string& url = settings.appleMailStoreUrl;
    MailRequest m;
    m.subject = "Harmolin MIDI Voicings";
    m.htmlBody =
        "<html><body>Hallo!<br>I am playing voicings with  <b>The Harmolin!</b><br>"
        "The first voicing coach for 4 mallets instruments<br><br>"
        "Available on iTunes Store <br><a href='" +
        url + "'>" + url + "</a><br>Try the <b>The Harmolin NOW!</b></body></html>";
    m.attachmentPath = folders.resource("images/HLIcon.png");
    return m;
}

NoComposerMessage noComposerMessage(const ServiceResult& failure) {
    NoComposerMessage msg;
    msg.title = "No mail program";
    msg.message = "Harmolin could not open a mail program on this computer. Install and set up "
                  "one (for example Thunderbird), then try again.";
    if (!failure.reason.empty()) msg.message += "\n\nDetails: " + failure.reason + ".";
    return msg;
}

namespace {

// myapp.appStore is the one switch of the store; the settings hold every store's addresses.
BuildSettings storeSettings(const AppContext& ctx) {
    BuildSettings s = *ctx.settings;
    if (ctx.myapp) s.appStore = ctx.myapp->appStore;
    return s;
}

void openPage(AppContext& ctx, const std::string& url) {
    if (!ctx.services || url.empty()) return;
    if (ServiceResult r = ctx.services->openURL(url); !r) logLine("could not open " + url + ": " + r.reason);
}

void compose(AppContext& ctx, Display& display, MailRequest mail) {
    if (!ctx.services) return;
    // A missing icon should not cost the player the whole mail.
    if (!mail.attachmentPath.empty() && !std::filesystem::exists(mail.attachmentPath)) {
        logLine("mail attachment missing: " + mail.attachmentPath);
        mail.attachmentPath.clear();
    }
    ctx.services->composeMail(mail, [&display](ServiceResult r) {
        if (r) return;
        NoComposerMessage msg = noComposerMessage(r);
        Alert::show(display, AlertOptions{msg.title, msg.message, {"OK"}, {}});
    });
}

}  // namespace

void gotoAppStore(AppContext& ctx) {
    if (ctx.settings) openPage(ctx, storeSettings(ctx).productUrl());
}

void gotoRate(AppContext& ctx) {
    if (ctx.settings) openPage(ctx, storeSettings(ctx).rateUrl());
}

void gotoFBpage(AppContext& ctx) {
    if (ctx.settings) openPage(ctx, ctx.settings->facebookPageUrl);
}

void sendSupportMail(AppContext& ctx, Display& display) {
    if (ctx.settings) compose(ctx, display, supportMail(*ctx.settings));
}

void sendTellAFriendMail(AppContext& ctx, Display& display) {
    if (ctx.settings && ctx.folders) compose(ctx, display, tellAFriendMail(*ctx.settings, *ctx.folders));
}

}  // namespace hm
