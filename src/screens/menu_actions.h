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
NoComposerMessage noComposerMessage(const ServiceResult& failure);

// Operations of the menu. A page that cannot be opened is not reported; a mail composer that
// cannot be opened is, in an in-app alert on `display`.
void gotoAppStore(AppContext& ctx);
void gotoRate(AppContext& ctx);
void gotoFBpage(AppContext& ctx);
void sendSupportMail(AppContext& ctx, Display& display);
void sendTellAFriendMail(AppContext& ctx, Display& display);

}  // namespace hm
