/*
 * Carries a post from the player's press to the alert that tells its outcome. A chord post asks
 * first, takes the picture, checks the credentials, logs in and only then builds its text; the
 * app's tweet starts at the credentials. Both tweets share tweetAfterLogin(), while Facebook
 * reports its login and its result to one listener. The callbacks hold ctx, the display and the
 * clients by reference or pointer, so these must outlive any post under way; the language is
 * copied at the start, so one post speaks one language throughout.
 */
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
#include "text/translations.h"
#include "core/version.h"

namespace hm {

namespace {

// The alerts of this file, in the interface language.
void alert(Display& display, const std::string& lang, const std::string& title, const std::string& message) {
    Alert::show(display, AlertOptions{title, message, {text("OK", lang)}, {}});
}

std::string languageOf(const AppContext& ctx) { return ctx.myapp ? ctx.myapp->language : "en"; }

// The store in myapp takes precedence over the one in the settings. Without settings the address
// is empty and the texts simply end without one.
std::string productUrl(const AppContext& ctx) {
    if (!ctx.settings) return "";
    return ctx.settings->productUrlFor(ctx.myapp ? ctx.myapp->appStore : ctx.settings->appStore);
}

// Without credentials a build cannot post; the player is told so in plain words.
void noCredentials(Display& display, const std::string& lang, Network network) {
    if (network == Network::Twitter)
        alert(display, lang, text("Twitter", lang), text("NoTwitterCredentials", lang));
    else
        alert(display, lang, text("Facebook", lang), text("NoFacebookId", lang));
}

void loginFailed(Display& display, const std::string& lang) {
    alert(display, lang, text("Twitter", lang), text("TwitterLoginFailed", lang));
}

void tweetOutcome(Display& display, const std::string& lang, const TwitterClient::TweetResult& r) {
    // An empty id is the only sign of failure looked at here.
    alert(display, lang, text("Twitter", lang), text(r.id.empty() ? "TweetFailed" : "TweetDone", lang));
}

void facebookOutcome(Display& display, const std::string& lang, bool failed) {
    if (failed)
        alert(display, lang, text("PostFailedTitle", lang), text("PostFailed", lang));
    else
        alert(display, lang, text("PostDoneTitle", lang), text("PostDone", lang));
}

// Logs in, then tweets the text that `tweetText` gives at that moment; done runs with the outcome.
void tweetAfterLogin(AppContext& ctx, Display& display, std::function<std::string()> tweetText, std::string image,
                     std::function<void()> done = {}) {
    // Not checked for null: both callers test ctx.twitter and isSetUp() first.
    TwitterClient* tw = ctx.twitter;
    const std::string lang = languageOf(ctx);
    tw->login(
        [tw, &display, lang, tweetText = std::move(tweetText), image, done] {
            // tweetText runs here, after the login, which may take a while; the chord's name is
            // therefore the one current at posting.
            tw->tweet(tweetText(), image, [&display, lang, done](const TwitterClient::TweetResult& r) {
                // Runs before the alert, so the caller is free for another post by the time the
                // player reads the outcome. The failed login below keeps the same order.
                if (done) done();
                tweetOutcome(display, lang, r);
            });
        },
        [&display, lang, done] {
            if (done) done();
            loginFailed(display, lang);
        });
}

// Writes the picture of the screen as it is now into the documents folder, replacing the
// last one only once the new one is complete. On failure, why says what went wrong.
bool captureChordPicture(AppContext& ctx, std::string* path, std::string* why) {
    // This exit leaves path untouched, so it stays empty, and pictureFailed() then names the bare
    // file instead.
    if (!ctx.services || !ctx.folders) {
        *why = text("NoScreenCapture", languageOf(ctx));
        return false;
    }
    *path = ctx.folders->document(kChordPicture);
    // The capture goes to the temporary path, and only commit() puts it in place of the last
    // picture. A failure before that leaves the old file as it was.
    AtomicFile file(*path);
    ServiceResult shot = ctx.services->captureJpeg(file.tempPath());
    if (!shot) {
        *why = shot.reason.empty() ? text("ScreenNotCaptured", languageOf(ctx)) : shot.reason;
        logLine("chord picture not taken: " + *why);
        return false;
    }
    if (!file.commit(why)) {
        logLine("chord picture not written: " + *why);
        return false;
    }
    return true;
}

void pictureFailed(Display& display, const std::string& lang, Network network, const std::string& path,
                   const std::string& why) {
    // The alert joins two texts: which file could not be saved, then the reason in why.
    alert(display, lang, text(network == Network::Twitter ? "Twitter" : "Facebook", lang),
          textWith("ChordPictureNotSaved", lang, {path.empty() ? std::string(kChordPicture) : path}) +
              textWith("Details", lang, {why}));
}

}  // namespace

std::string chordPostName(const std::string& chordLine, const std::string& notesLine) {
    // Only a single character from '1' to '4' counts as a step. "3" with the notes "C - E - G"
    // gives "the Rotator chord C - E - G"; "C7" and "5" come back unchanged, and so does "3" when
    // there are no notes.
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
    // Starting from a std::string makes each + join text, which two plain character pointers could
    // not do.
    return std::string("Harmolin ") + kVersionShort + " is out and fully renewed! Download NOW " + productUrl;
}

void postChord(AppContext& ctx, Display& display, Network network, std::function<std::string()> chordName) {
    // A missing callback counts as no chord. Past the check below chordName is known to be
    // callable, so the later calls do not test it again.
    const std::string shown = chordName ? chordName() : "";
    const std::string lang = languageOf(ctx);
    if (shown.empty()) {
        alert(display, lang, text("HoldToShare", lang), text("HoldToShareWhy", lang));
        return;
    }
    AlertOptions ask{text(network == Network::Twitter ? "AskTweet" : "AskPost", lang), "",
                     {text("OK", lang), text("Cancel", lang)}, {}};
    // Runs after postChord() has returned, so the language, the network and chordName are captured
    // as copies.
    ask.onResult = [&ctx, &display, lang, network, chordName](int index) {
        if (index != 1) return;  // "Cancel", or dismissed
        std::string picture, why;
        // Taken before any login starts, so nothing the login puts on screen can cover the chord.
        if (!captureChordPicture(ctx, &picture, &why)) {
            // No picture, no post: the service is not contacted.
            pictureFailed(display, lang, network, picture, why);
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
                noCredentials(display, lang, network);
                return;
            }
            const std::string account = ctx.settings ? ctx.settings->twitterAccount : "";
            // The account is fixed now, but the name and the product address are worked out when
            // the tweet is sent.
            tweetAfterLogin(
                ctx, display, [&ctx, nameNow, account] { return chordTweetText(nameNow(), account, productUrl(ctx)); },
                picture);
            return;
        }
        FacebookClient* fb = ctx.facebook;
        if (!fb || !fb->isSetUp()) {
            noCredentials(display, lang, network);
            return;
        }
        // fbListener: the login event, then the result of the photo's request.
        fb->login([&ctx, &display, lang, fb, nameNow, picture](const FacebookEvent& e) {
            // The same listener hears both stages, so the photo's result is sorted out first;
            // otherwise it would be tested as a login event below.
            if (e.type == "request") {
                facebookOutcome(display, lang, e.isError);
                return;
            }
            if (e.phase != "login") return;  // a failed or cancelled login shows nothing
            FacebookRequest req;
            req.path = "me/photos";
            req.method = "POST";
            req.params["message"] = chordFacebookMessage(nameNow(), productUrl(ctx));
            req.sourcePath = picture;
            // The result does not come back here but as a later "request" event to this listener,
            // which then shows the outcome.
            fb->request(req);
        });
    };
    Alert::show(display, std::move(ask));
}

// done runs once on each path: at once without credentials, otherwise after a failed login or with
// the tweet's result. The menu relies on this to free its button, so a new early return has to
// call it too.
void postApp(AppContext& ctx, Display& display, std::function<void()> done) {
    if (!ctx.twitter || !ctx.twitter->isSetUp()) {
        noCredentials(display, languageOf(ctx), Network::Twitter);
        if (done) done();
        return;
    }
    tweetAfterLogin(ctx, display, [&ctx] { return appTweetText(productUrl(ctx)); }, kAppTweetImage, std::move(done));
}

}  // namespace hm
