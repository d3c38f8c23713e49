#pragma once
// What the main menu does outside the app: store, rating and Facebook pages, and the two
// pre-filled mails. Addresses and ids come from the build settings.
#include <string>

#include "state/context.h"
#include "platform/services/services.h"

namespace hm {

class Display;
struct BuildSettings;
struct Folders;

// The support mail: to the support address, no attachment.
MailRequest supportMail(const BuildSettings& settings);
// The tell-a-friend mail: no recipient, the app icon attached, always the Apple store link.
MailRequest tellAFriendMail(const BuildSettings& settings, const Folders& folders);

// Title and message shown when the mail composer could not be opened.
struct NoComposerMessage {
    std::string title, message;
};
NoComposerMessage noComposerMessage(const ServiceResult& failure, const std::string& lang);

// Title and message shown when no program opened a page.
struct NoPageMessage {
    std::string title, message;
};
NoPageMessage noPageMessage(const std::string& url, const ServiceResult& failure, const std::string& lang);

// Operations of the menu. A page or a mail composer that cannot be opened is told in an
// in-app alert on `display`. A rating page that does not open (the store's own scheme, such
// as "market:", has no program on a desktop) gives way to the store's web page of the app.
void gotoAppStore(AppContext& ctx, Display& display);
void gotoRate(AppContext& ctx, Display& display);
void gotoFBpage(AppContext& ctx, Display& display);
void sendSupportMail(AppContext& ctx, Display& display);
void sendTellAFriendMail(AppContext& ctx, Display& display);

}  // namespace hm
