#include "text/translations.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace hm {

namespace {

struct Entry {
    std::string en;
    std::string it;
};

// Order: as the keys are documented. Button labels stay within their buttons at their sizes
// (the picker buttons are 170 wide at size 24, the menu's middle column 210).
const std::vector<std::pair<std::string, Entry>>& rows() {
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
        // What the Coach says of a strike it heard that the chord map has no entry for.
        {"NotInMap", {"not in the chord map", "non è nella mappa degli accordi"}},
        {"Nearest", {"nearest: ", "più vicino: "}},
        {"NoteFor", {" for ", " al posto di "}},
        {"NoteWithout", {"without ", "senza "}},
        {"NoteWith", {"with ", "con "}},
        {"NoMicrophone",
         {"No microphone was found: the Coach listens to MIDI controllers only.",
          "Nessun microfono trovato: il Coach ascolta solo i controller MIDI."}},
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
        {"FileLib", {"Your recorded sequences, kept as MIDI files", "Le tue sequenze registrate, conservate come file MIDI"}},
        {"Recording",
         {"Press REC and start playing: the recording begins with the first bar you touch and runs "
          "with the click and the Beat Box. It stops by itself after the bars set as STOP REC after "
          "in the metronome settings, or when you press REC again. Press the green play button to "
          "listen, and SAVE to keep the take as a MIDI file.",
          "Premi REC e inizia a suonare: la registrazione parte con la prima barra che tocchi e va "
          "con il click e la Beat Box. Si ferma da sola dopo le battute di STOP REC after nelle "
          "impostazioni del metronomo, o quando premi di nuovo REC. Premi il pulsante verde di play "
          "per ascoltarla, e SALVA per tenerla come file MIDI."}},
        {"More1", {"Built with Free Software", "Fatto con software libero"}},
        {"More2", {"More Apps", "Altre App"}},
        {"More3", {"The Free Software behind Harmolin", "Il software libero dietro Harmolin"}},
        // The help pages on the Coach.
        {"HelpCoachIntro",
         {"Welcome to Harmolin\n"
          "Harmolin is a practice and composition tool for four-mallet vibraphone and marimba "
          "players, and for every musician who studies chord voicings. Choose a chord, touch a bar "
          "of the three-octave keyboard from F to F, and Harmolin plays the voicing, names the "
          "chord and its notes and shows where your four mallets stand.",
          "Benvenuto in Harmolin\n"
          "Harmolin è uno strumento di studio e di composizione per chi suona il vibrafono e la "
          "marimba a quattro bacchette, e per ogni musicista che studia le disposizioni degli "
          "accordi. Scegli un accordo, tocca una barra della tastiera di tre ottave da Fa a Fa, e "
          "Harmolin suona il voicing, dà il nome all'accordo e alle sue note e mostra dove stanno "
          "le tue quattro bacchette."}},
        {"HelpCoachPlay",
         {"Choosing and playing chords\n"
          "The three buttons at the top choose the chord: Family (single note, Rotator, major, "
          "minor, dominant, diminished, half-diminished, suspended), Chord Type and Disposition, "
          "the voicing for four mallets. Each one opens a wheel: turn it to your choice, then "
          "press the same button, now reading Close, to apply it. Touch a bar and the voicing "
          "sounds on that note. Hold keeps the chord lit and named after you lift your finger; "
          "Mallets ON shows the four mallets on the bars, Mallets Off hides them.",
          "Scegliere e suonare gli accordi\n"
          "I tre pulsanti in alto scelgono l'accordo: Famiglia (nota singola, Rotator, maggiore, "
          "minore, dominante, diminuita, semidiminuita, sospesa), Tipo Accordo e Disposizione, il "
          "voicing per quattro bacchette. Ognuno apre una ruota: girala fino alla tua scelta, poi "
          "premi lo stesso pulsante, che ora dice Chiudi, per applicarla. Tocca una barra e il "
          "voicing suona su quella nota. Hold tiene l'accordo acceso e il suo nome dopo che hai "
          "sollevato il dito; Mallets ON mostra le quattro bacchette sulle barre, Mallets Off le "
          "nasconde."}},
        {"HelpCoachScreen",
         {"What the screen shows\n"
          "When a chord sounds, its name appears above the keyboard, for example "
          "\"C  Major  Chord 1\", with its notes just below it, \"C - G - C - E\", and its bars "
          "light up. The line at the bottom shows the family, the chord type and the disposition "
          "you chose. The # button switches the note names to flats (b) and back.",
          "Cosa mostra lo schermo\n"
          "Quando suona un accordo, il suo nome compare sopra la tastiera, per esempio "
          "\"Do  Maggiore  Chord 1\", con le sue note subito sotto, \"Do - Sol - Do - Mi\", e le "
          "sue barre si accendono. La riga in basso mostra la famiglia, il tipo di accordo e la "
          "disposizione scelti. Il pulsante # passa i nomi delle note ai bemolli (b) e ritorno."}},
        // The credits: what Harmolin is, and who makes it (their first lines carry the
        // addresses of the build settings).
        {"CreditsAbout",
         {"A practice and composition instrument for four-mallet vibraphone and marimba players "
          "and for every musician who studies chord voicings: a coach for the voicings of 46 chord "
          "types, the Rotator harmony generator, a sequencer that records and saves MIDI files, "
          "and a step drum machine.",
          "Uno strumento di studio e di composizione per chi suona il vibrafono e la marimba a "
          "quattro bacchette e per ogni musicista che studia le disposizioni degli accordi: un "
          "coach per i voicing di 46 tipi di accordo, il generatore di armonie Rotator, un "
          "sequencer che registra e salva file MIDI e una drum machine a passi."}},
        {"CreditsMakerName", {"The Harmolin project", "Il progetto Harmolin"}},
        {"CreditsMaker",
         {"A team of contributors who build practice tools for musicians.\n"
          "Harmolin is developed by the Harmolin project and its contributors.",
          "Un gruppo di contributori che costruisce strumenti di studio per musicisti.\n"
          "Harmolin è sviluppato dal progetto Harmolin e dai suoi contributori."}},
        {"Cycle", {"Cycle of Fifths", "Ciclo delle Quinte"}},
        {"3Prog", {"Three Progressions", "Tre Progressioni"}},
        {"Method", {"Chromatic Method", "Metodo Cromatico"}},
        {"StickIdeas", {"Sticking Ideas", "Idee di Sticking"}},
        // Opening a MIDI file from outside the app (its command line, a file manager).
        {"OpenFailed", {"Cannot open", "Impossibile aprire"}},
        {"OpenMissing", {"no such file", "il file non esiste"}},
        {"OpenFolder", {"a folder, not a MIDI file", "è una cartella, non un file MIDI"}},
        {"OpenNotAFile", {"not a file", "non è un file"}},
        {"OpenNoAccess", {"you may not read it", "non hai il permesso di leggerlo"}},
        {"OpenNameTaken", {"Another file is already called", "Un altro file si chiama già"}},
        {"OpenKeepBothAs", {"Keep both: the new copy is named", "Tienili entrambi: la nuova copia si chiamerà"}},
        {"OpenOrReplace", {"Or replace the file in your documents with the new one.",
                           "Oppure sostituisci il file nei tuoi documenti con quello nuovo."}},
        {"OpenKeepBoth", {"Keep Both", "Tienili"}},
        {"OpenReplace", {"Replace", "Sostituisci"}},
        {"OpenNotOpened", {"was not opened", "non è stato aperto"}},
        {"OpenNotCopied", {"could not be copied into your documents", "non è stato copiato nei tuoi documenti"}},
        // The chord charts and the progression screen.
        {"ChartBtn", {"Chart", "Griglia"}},
        {"ChartPlay", {"Play", "Suona"}},
        {"ChartStop", {"Stop", "Ferma"}},
        {"ChartToSeq", {"To Sequencer", "Al Sequencer"}},
        {"ChartExport", {"MusicXML", "MusicXML"}},
        {"ChartName", {"Chart name", "Nome della griglia"}},
        {"ChartMelody", {"Top notes", "Note in alto"}},
        {"ChartLoop", {"Loop", "Ciclo"}},
        {"ChartStart", {"Start: {1}", "Inizio: {1}"}},
        {"ChartStartAuto", {"least travel", "meno spostamento"}},
        {"ChartTransNone", {"Same key", "Stessa tonalità"}},
        {"ChartTransFourth", {"Up a fourth", "Su di una quarta"}},
        {"ChartTransSemi", {"Up a semitone", "Su di un semitono"}},
        {"ChartRampStep", {"Tempo +{1} a pass", "Tempo +{1} a giro"}},
        {"ChartRampTop", {"up to {1} bpm", "fino a {1} bpm"}},
        {"ChartPass", {"Pass {1}   {2} bpm   {3}", "Giro {1}   {2} bpm   {3}"}},
        {"ChartTravel", {"Travel {1} bars, in all {2}", "Spostamento {1} barre, in tutto {2}"}},
        {"ChartReady", {"{1} chords voiced, mallet travel {2} bars", "{1} accordi, spostamento delle bacchette {2} barre"}},
        {"ChartUnknown",
         {"\"{1}\" in bar {2} (line {3}, column {4}) is not a chord Harmolin knows",
          "\"{1}\" nella battuta {2} (riga {3}, colonna {4}) non è un accordo che Harmolin conosce"}},
        {"ChartTooMany",
         {"Bar {1} holds {2} chords, more than its {3} beats", "La battuta {1} ha {2} accordi, più dei suoi {3} tempi"}},
        {"ChartRepeatFirst",
         {"\"%\" in bar {1} (line {2}, column {3}) has no bar before it to repeat",
          "\"%\" nella battuta {1} (riga {2}, colonna {3}) non ha una battuta prima da ripetere"}},
        {"ChartRepeatAlone",
         {"\"%\" in bar {1} (line {2}, column {3}) must stand alone in its bar",
          "\"%\" nella battuta {1} (riga {2}, colonna {3}) deve stare da solo nella sua battuta"}},
        {"ChartEmpty",
         {"The chart has no chords: write bars between \"|\", for example | Dm7 G7 | Cmaj7 |",
          "La griglia non ha accordi: scrivi le battute tra \"|\", per esempio | Dm7 G7 | Cmaj7 |"}},
        {"ChartNoVoicing",
         {"No voicing of {1} in bar {2} fits the keyboard with its top note",
          "Nessun voicing di {1} nella battuta {2} sta sulla tastiera con la sua nota in alto"}},
        {"ChartStartOther",
         {"The start voicing is not one of {1}, the first chord",
          "Il voicing di partenza non è di {1}, il primo accordo"}},
        {"ChartSaved", {"Chart {1} saved", "Griglia {1} salvata"}},
        {"ChartNotSaved", {"Chart {1} not saved: {2}", "Griglia {1} non salvata: {2}"}},
        {"ChartBadName",
         {"A chart name has 1 to 40 characters, no / or \\, and does not start with a dot",
          "Il nome di una griglia ha da 1 a 40 caratteri, senza / né \\, e non comincia con un punto"}},
        {"ChartUnreadable", {"{1} cannot be read: {2}", "{1} non si può leggere: {2}"}},
        {"ChartImported", {"Chord symbols of {1} read as a chart", "Sigle degli accordi di {1} lette come griglia"}},
        {"ChartExported", {"{1} written", "{1} scritto"}},
        {"ChartSent",
         {"Chart {1}: {2} bars to play, loop and save", "Griglia {1}: {2} battute da suonare, ripetere e salvare"}},
    };
    return r;
}

const std::map<std::string, const Entry*>& index() {
    static const std::map<std::string, const Entry*> m = [] {
        std::map<std::string, const Entry*> out;
        for (const auto& [key, entry] : rows()) out.emplace(key, &entry);
        return out;
    }();
    return m;
}

}  // namespace

const std::string& text(const std::string& key, const std::string& lang) {
    auto it = index().find(key);
    if (it == index().end()) {
        // Keep a copy, so the reference stays valid whatever the caller passed.
        static std::mutex m;
        static std::set<std::string> missing;
        std::lock_guard<std::mutex> lock(m);
        return *missing.insert(key).first;
    }
    return lang == "it" ? it->second->it : it->second->en;
}

bool hasText(const std::string& key, const std::string& lang) {
    auto it = index().find(key);
    if (it == index().end()) return false;
    if (lang == "en") return !it->second->en.empty();
    if (lang == "it") return !it->second->it.empty();
    return false;
}

const std::vector<std::string>& textKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const auto& row : rows()) out.push_back(row.first);
        return out;
    }();
    return keys;
}

}  // namespace hm
