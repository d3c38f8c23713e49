/*
 * Holds the app's wording in English and Italian and finds it by key. One table owns the strings
 * in written order, and a sorted map points into it, so text() and hasText() search the map while
 * textKeys() follows the table. Both are built on first use and never change afterwards, which is
 * why lookups hand out references without copying and without a lock. An unknown key comes back as
 * its own text instead of an error.
 */
#include "app/translations.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace hm {

namespace {

// Rows fill this by position, English first, so swapped strings would still compile and show the
// wrong language.
struct Entry {
    std::string en;
    std::string it;
};

// Order: as the keys are documented. Button labels stay within their buttons at their sizes
// (the picker buttons are 170 wide at size 24, the menu's middle column 210).
const std::vector<std::pair<std::string, Entry>>& rows() {
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. It must stay const: index() keeps pointers to the entries, and a growing vector
    // would move them.
    static const std::vector<std::pair<std::string, Entry>> r = {
        {"Back", {"Back", "Esci"}},
        {"Save", {"SAVE", "SALVA"}},
        {"Filename", {"Type the file name to save", "Digita il nome del file da salvare"}},
        {"SavePreset", {"Save/Delete the user preset", "Salva/Cancella il preset utente"}},
        {"PlayRotator", {"Play the Rotator", "Suona il Rotator"}},
        {"Close", {"Close", "Chiudi"}},
        {"Note", {"Single Note", "Nota Singola"}},
        {"Maj", {"Major", "Maggiore"}},
        {"Min", {"Minor", "Minore"}},
        {"Dom", {"Dominant", "Dominante"}},
        {"Sus", {"Suspended", "Sospesa"}},
        {"Dim", {"Diminished", "Diminuita"}},
        {"HalfDim", {"Half-Diminished", "Semidiminuita"}},
        {"Dimalt", {"Diminished alt", "Diminuita alt"}},
        {"Families", {"Family", "Famiglia"}},
        {"Types", {"Chord Type", "Tipo Accordo"}},
        {"Disp", {"Disposition", "Disposizione"}},
        {"ChordFam", {"Chord Family", "Famiglia di accordi"}},
        {"Touch2", {"Touch a bar to play", "Tocca una barra per suonare"}},
        {"Touch", {"Touch the screen to start", "Tocca lo schermo per iniziare"}},
        {"SplashSubtitle", {"four-mallet voicings for vibraphone and marimba",
                            "voicing a quattro bacchette per vibrafono e marimba"}},
        {"Help", {"Help", "Aiuto"}},
        {"Credits", {"Credits", "Crediti"}},
        {"Practice", {"Video Tutorials", "Video Tutorial"}},
        {"Friend", {"Tell a Friend", "Dillo a un amico"}},
        {"Support", {"Support", "Assistenza"}},
        {"Scarica", {"Get it on", "Scaricala su"}},
        {"RateApple", {"Rate Harmolin on the App Store", "Valuta Harmolin su App Store"}},
        {"RateGoogle", {"Rate Harmolin on Google Play", "Valuta Harmolin su Google Play"}},
        {"RateAmazon", {"Rate Harmolin on Amazon", "Valuta Harmolin su Amazon"}},
        {"HelpMenu", {"Help Topics", "Guida"}},
        {"Metronome", {"Metronome", "Metronomo"}},
        {"MidiLibrary", {"MIDI Library", "Libreria MIDI"}},
        {"FileLib",
         {"The MIDI Library lists the sequences in the app's documents folder. Touch a file to "
          "load it into the Sequencer and play it; swipe a file to delete it or to send it by "
          "e-mail.",
          "La Libreria MIDI elenca le sequenze nella cartella documenti dell'app. Tocca un file "
          "per caricarlo nel Sequencer e suonarlo; trascina un file per cancellarlo o per "
          "inviarlo per e-mail."}},
        {"Recording",
         {"Press REC and start playing: the recording begins with the first note you touch, "
          "runs against the click and the Beat Box, and stops by itself after the number of "
          "bars set in the metronome settings. Press PLAY to listen, SAVE to keep it as a MIDI "
          "file.",
          "Premi REC e inizia a suonare: la registrazione parte con la prima nota che tocchi, "
          "segue il click e la Beat Box, e si ferma da sola dopo il numero di battute scelto "
          "nelle impostazioni del metronomo. Premi PLAY per ascoltarla, SALVA per tenerla come "
          "file MIDI."}},
        {"More1", {"Albums and Books", "Album e Libri"}},
        {"More2", {"More Apps", "Altre App"}},
        {"More3", {"Albums and Publications", "Album e Pubblicazioni"}},
        {"Cycle", {"Cycle of Fifths", "Ciclo delle Quinte"}},
        {"3Prog", {"Three Progressions", "Tre Progressioni"}},
        {"Method", {"Chromatic Method", "Metodo Cromatico"}},
        {"StickIdeas", {"Sticking Ideas", "Idee di Sticking"}},
    };
    return r;
}

// Lookup by key, built from rows() on the first call. The values point into that table, so no
// string is stored twice.
const std::map<std::string, const Entry*>& index() {
    static const std::map<std::string, const Entry*> m = [] {
        std::map<std::string, const Entry*> out;
        // emplace() keeps the first entry of a duplicated key: a second row with the same key
        // would be unreachable here, though textKeys() would still list it.
        for (const auto& [key, entry] : rows()) out.emplace(key, &entry);
        return out;
    }();
    return m;
}

}  // namespace

// Only "it" selects Italian; every other code, an empty one included, gets English. For example,
// "Back" with "it" gives "Esci", and with "de" gives "Back".
const std::string& text(const std::string& key, const std::string& lang) {
    auto it = index().find(key);
    if (it == index().end()) {
        // Keep a copy, so the reference stays valid whatever the caller passed.
        static std::mutex m;
        // A set never moves its elements when it grows, so references returned earlier survive
        // later inserts. Asking again for the same unknown key finds the copy already there, so
        // the set grows once per distinct key.
        static std::set<std::string> missing;
        // The set is shared by all callers, so the insert needs the lock. The returned reference
        // may outlive it because elements are never erased or altered.
        std::lock_guard<std::mutex> lock(m);
        return *missing.insert(key).first;
    }
    return lang == "it" ? it->second->it : it->second->en;
}

// Stricter than text(): a language other than "en" or "it" gives false although text() would fall
// back to English, and an empty string counts as no text.
bool hasText(const std::string& key, const std::string& lang) {
    auto it = index().find(key);
    if (it == index().end()) return false;
    if (lang == "en") return !it->second->en.empty();
    if (lang == "it") return !it->second->it.empty();
    return false;
}

// The keys in the order of the table, not the sorted order of the map; copied once and then shared
// by every call.
const std::vector<std::string>& textKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const auto& row : rows()) out.push_back(row.first);
        return out;
    }();
    return keys;
}

}  // namespace hm
