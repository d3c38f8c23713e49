/*
 * Takes the player out to web pages and mail, and shows an alert in the app when that fails. The
 * public operations do nothing if the context lacks the settings or folders they need; otherwise
 * they pass through openPage or compose, which hand the request to the services with a callback
 * for the result. Those callbacks hold the display by reference, so it must outlive any request
 * still pending.
 */
#include "screens/menu_actions.h"

#include <filesystem>

#include "core/log.h"
#include "state/myapp.h"
#include "core/build_settings.h"
#include "platform/ui/display.h"
#include "core/folders.h"
#include "platform/ui/widgets.h"
#include "text/translations.h"

namespace hm {

MailRequest supportMail(const BuildSettings& settings) {
    MailRequest m;
    // With no address set the mail has no recipient at all, not an empty one.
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
    // The path is not checked here; compose drops it when there is no such file.
    m.attachmentPath = folders.resource("images/HLIcon.png");
    return m;
}

NoComposerMessage noComposerMessage(const ServiceResult& failure, const std::string& lang) {
    NoComposerMessage msg;
    msg.title = text("NoMailTitle", lang);
    msg.message = text("NoMailMessage", lang);
    if (!failure.reason.empty()) msg.message += textWith("Details", lang, {failure.reason});
    return msg;
}

NoPageMessage noPageMessage(const std::string& url, const ServiceResult& failure, const std::string& lang) {
    NoPageMessage msg;
    msg.title = text("NoPageTitle", lang);
    msg.message = textWith("NoPageMessage", lang, {url});
    // This tests the start of the address: "https:" passes and gets the browser hint, while a
    // store scheme such as "market:" does not.
    if (url.rfind("http", 0) == 0) msg.message += text("NoPageBrowser", lang);
    // The message already names the address, so a reason that repeats it is left out.
    if (!failure.reason.empty() && failure.reason.find(url) == std::string::npos)
        msg.message += textWith("Details", lang, {failure.reason});
    return msg;
}

namespace {

// myapp.appStore is the one switch of the store; the settings hold every store's addresses.
BuildSettings storeSettings(const AppContext& ctx) {
    // The store is changed in a copy, leaving the shared settings untouched; without myapp their
    // own store stays. The caller must have checked ctx.settings, which is dereferenced here.
    BuildSettings s = *ctx.settings;
    if (ctx.myapp) s.appStore = ctx.myapp->appStore;
    return s;
}

std::string languageOf(const AppContext& ctx) { return ctx.myapp ? ctx.myapp->language : "en"; }

void tellNoPage(Display& display, const std::string& url, const ServiceResult& r, const std::string& lang) {
    // The log gets the full reason, even when the alert leaves it out.
    logLine("could not open " + url + ": " + r.reason);
    NoPageMessage msg = noPageMessage(url, r, lang);
    Alert::show(display, AlertOptions{msg.title, msg.message, {text("OK", lang)}, {}});
}

// Opens url; when nothing opens it, `instead` (when there is one), else the player is told.
void openPage(AppContext& ctx, Display& display, const std::string& url, const std::string& instead = "") {
    if (!ctx.services || url.empty()) return;
    Services* services = ctx.services;
    const std::string lang = languageOf(ctx);
    // The result may arrive after this call has returned, so the callback copies the strings and
    // the services pointer instead of referring to ctx or the arguments.
    services->openURLThen(url, [services, &display, url, instead, lang](ServiceResult r) {
        if (r) return;
        // When there is no alternative, or it is the address that has just failed, a second try is
        // pointless and the player is told at once.
        if (instead.empty() || instead == url) {
            tellNoPage(display, url, r, lang);
            return;
        }
        logLine("could not open " + url + ": " + r.reason + "; opening " + instead);
        // This is the last attempt, so at most two addresses are tried. The alert names the second
        // one.
        services->openURLThen(instead, [&display, instead, lang](ServiceResult again) {
            if (!again) tellNoPage(display, instead, again, lang);
        });
    });
}

// `mail` is taken by value so the attachment can be cleared without changing the caller's request.
void compose(AppContext& ctx, Display& display, MailRequest mail) {
    if (!ctx.services) return;
    // A missing icon should not cost the player the whole mail.
    if (!mail.attachmentPath.empty() && !std::filesystem::exists(mail.attachmentPath)) {
        logLine("mail attachment missing: " + mail.attachmentPath);
        mail.attachmentPath.clear();
    }
    ctx.services->composeMail(mail, [&display, lang = languageOf(ctx)](ServiceResult r) {
        if (r) return;
        NoComposerMessage msg = noComposerMessage(r, lang);
        Alert::show(display, AlertOptions{msg.title, msg.message, {text("OK", lang)}, {}});
    });
}

}  // namespace

void gotoAppStore(AppContext& ctx, Display& display) {
    if (ctx.settings) openPage(ctx, display, storeSettings(ctx).productUrl());
}

void gotoRate(AppContext& ctx, Display& display) {
    if (!ctx.settings) return;
    const BuildSettings s = storeSettings(ctx);
    // Both addresses come from the same settings copy, so the product page used as the alternative
    // belongs to the same store as the rating page.
    openPage(ctx, display, s.rateUrl(), s.productUrl());
}

void gotoFBpage(AppContext& ctx, Display& display) {
    // This address does not depend on the store, so the settings are used directly.
    if (ctx.settings) openPage(ctx, display, ctx.settings->facebookPageUrl);
}

void sendSupportMail(AppContext& ctx, Display& display) {
    if (ctx.settings) compose(ctx, display, supportMail(*ctx.settings));
}

void sendTellAFriendMail(AppContext& ctx, Display& display) {
    // The folders are needed as well, to find the icon that is attached.
    if (ctx.settings && ctx.folders) compose(ctx, display, tellAFriendMail(*ctx.settings, *ctx.folders));
}

}  // namespace hm
