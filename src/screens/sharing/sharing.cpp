#include "screens/sharing/sharing.h"

#include <memory>

#include "state/myapp.h"
#include "core/atomic_file.h"
#include "core/build_settings.h"
#include "core/folders.h"
#include "core/log.h"
#include "platform/services/services.h"
#include "platform/services/social.h"
#include "platform/ui/display.h"
#include "platform/ui/widgets.h"
#include "core/version.h"

namespace hm {

namespace {

void alert(Display& display, const std::string& title, const std::string& message) {
    Alert::show(display, AlertOptions{title, message, {"OK"}, {}});
}

std::string productUrl(const AppContext& ctx) {
    if (!ctx.settings) return "";
    return ctx.settings->productUrlFor(ctx.myapp ? ctx.myapp->appStore : ctx.settings->appStore);
}

// Without credentials a build cannot post; the player is told so in plain words.
void noCredentials(Display& display, Network network) {
    if (network == Network::Twitter)
        alert(display, "Twitter",
              "This build of Harmolin has no Twitter credentials (consumer key and secret), so it cannot post to "
              "Twitter.");
    else
        alert(display, "Facebook",
              "This build of Harmolin has no Facebook application id, so it cannot post to Facebook.");
}

void loginFailed(Display& display) {
    alert(display, "Twitter", "Twitter login attempt failed or was cancelled by user.");
}

void tweetOutcome(Display& display, const TwitterClient::TweetResult& r) {
    alert(display, "Twitter", r.id.empty() ? "Oh Oh... Something was wrong!" : "Thanks for the tweet!");
}

void facebookOutcome(Display& display, bool failed) {
    if (failed)
        alert(display, "ERROR ", "Post Failed");
    else
        alert(display, "Thanks for sharing!", "Harmolin posted.");
}

// Logs in, then tweets the text that `text` gives at that moment; done runs with the outcome.
void tweetAfterLogin(AppContext& ctx, Display& display, std::function<std::string()> text, std::string image,
                     std::function<void()> done = {}) {
    TwitterClient* tw = ctx.twitter;
    tw->login(
        [tw, &display, text = std::move(text), image, done] {
            tw->tweet(text(), image, [&display, done](const TwitterClient::TweetResult& r) {
                if (done) done();
                tweetOutcome(display, r);
            });
        },
        [&display, done] {
            if (done) done();
            loginFailed(display);
        });
}

// Writes the picture of the screen as it is now into the documents folder, replacing the
// last one only once the new one is complete. On failure, why says what went wrong.
bool captureChordPicture(AppContext& ctx, std::string* path, std::string* why) {
    if (!ctx.services || !ctx.folders) {
        *why = "this system cannot take pictures of the screen";
        return false;
    }
    *path = ctx.folders->document(kChordPicture);
    AtomicFile file(*path);
    ServiceResult shot = ctx.services->captureJpeg(file.tempPath());
    if (!shot) {
        *why = shot.reason.empty() ? "the screen could not be captured" : shot.reason;
        logLine("chord picture not taken: " + *why);
        return false;
    }
    if (!file.commit(why)) {
        logLine("chord picture not written: " + *why);
        return false;
    }
    return true;
}

void pictureFailed(Display& display, Network network, const std::string& path, const std::string& why) {
    alert(display, network == Network::Twitter ? "Twitter" : "Facebook",
          "The picture of the chord could not be saved as " + (path.empty() ? std::string(kChordPicture) : path) +
              ", so nothing was posted. Check that the documents folder can be written.\n\nDetails: " + why + ".");
}

}  // namespace

std::string chordPostName(const std::string& chordLine, const std::string& notesLine) {
    const bool rotatorStep = chordLine.size() == 1 && chordLine[0] >= '1' && chordLine[0] <= '4';
    if (rotatorStep && !notesLine.empty()) return "the Rotator chord " + notesLine;
    return chordLine;
}

std::string chordTweetText(const std::string& chordName, const std::string& account, const std::string& productUrl) {
    return "I'm playing " + chordName + " with " + account + " " + productUrl;
}

std::string chordFacebookMessage(const std::string& chordName, const std::string& productUrl) {
    return "I'm playing " + chordName + " with Harmolin! " + productUrl;
}

std::string appTweetText(const std::string& productUrl) {
    return std::string("Harmolin ") + kVersionShort + " is out and fully renewed! Download NOW " + productUrl;
}

void postChord(AppContext& ctx, Display& display, Network network, std::function<std::string()> chordName) {
    const std::string shown = chordName ? chordName() : "";
    if (shown.empty()) {
        Alert::show(display, AlertOptions{"Play a chord with HOLD ON", "to share the chord on your social wall!", {"OK"}, {}});
        return;
    }
    const char* question = network == Network::Twitter ? "Tweet this chord on Twitter?" : "Post this chord on Facebook?";
    AlertOptions ask{question, "", {"OK", "Cancel"}, {}};
    ask.onResult = [&ctx, &display, network, chordName](int index) {
        if (index != 1) return;  // "Cancel", or dismissed
        std::string picture, why;
        if (!captureChordPicture(ctx, &picture, &why)) {
            // No picture, no post: the service is not contacted.
            pictureFailed(display, network, picture, why);
            return;
        }
        // The name is read again when the post is made. Should the label have been emptied
        // meanwhile, the post names the chord of the picture rather than none.
        const std::string pictured = chordName();
        auto nameNow = [chordName, pictured] {
            std::string now = chordName();
            return now.empty() ? pictured : now;
        };
        if (network == Network::Twitter) {
            if (!ctx.twitter || !ctx.twitter->isSetUp()) {
                noCredentials(display, network);
                return;
            }
            const std::string account = ctx.settings ? ctx.settings->twitterAccount : "";
            tweetAfterLogin(
                ctx, display, [&ctx, nameNow, account] { return chordTweetText(nameNow(), account, productUrl(ctx)); },
                picture);
            return;
        }
        FacebookClient* fb = ctx.facebook;
        if (!fb || !fb->isSetUp()) {
            noCredentials(display, network);
            return;
        }
        // fbListener: the login event, then the result of the photo's request.
        fb->login([&ctx, &display, fb, nameNow, picture](const FacebookEvent& e) {
            if (e.type == "request") {
                facebookOutcome(display, e.isError);
                return;
            }
            if (e.phase != "login") return;  // a failed or cancelled login shows nothing
            FacebookRequest req;
            req.path = "me/photos";
            req.method = "POST";
            req.params["message"] = chordFacebookMessage(nameNow(), productUrl(ctx));
            req.sourcePath = picture;
            fb->request(req);
        });
    };
    Alert::show(display, std::move(ask));
}

void postApp(AppContext& ctx, Display& display, std::function<void()> done) {
    if (!ctx.twitter || !ctx.twitter->isSetUp()) {
        noCredentials(display, Network::Twitter);
        if (done) done();
        return;
    }
    tweetAfterLogin(ctx, display, [&ctx] { return appTweetText(productUrl(ctx)); }, kAppTweetImage, std::move(done));
}

}  // namespace hm
