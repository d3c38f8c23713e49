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
        // The chord drill, its settings and its progress.
        {"DrillBtn", {"Chord Drill", "Esercizio Accordi"}},
        {"DrillTitle", {"Chord Drill", "Esercizio Accordi"}},
        {"DrillSettings", {"Settings", "Impostazioni"}},
        {"DrillProgress", {"Progress", "Progressi"}},
        {"DrillStart", {"Start", "Inizia"}},
        {"DrillStop", {"Stop", "Ferma"}},
        {"DrillSkip", {"Next card", "Carta dopo"}},
        {"DrillAgain", {"Next pass", "Altro giro"}},
        {"DrillPressStart", {"Press Start", "Premi Inizia"}},
        {"DrillPlan", {"{1} cards: {2}, {3}", "{1} carte: {2}, {3}"}},
        {"DrillTypesMany", {"{1} chord types", "{1} tipi di accordo"}},
        {"DrillTwoFiveTypes", {"minor 7, 7th and major 7", "minore 7, 7th e maggiore 7"}},
        {"DrillOrderFifths", {"cycle of fifths", "ciclo delle quinte"}},
        {"DrillOrderChromatic", {"chromatic, up", "cromatico, in su"}},
        {"DrillOrderRandom", {"keys at random", "tonalità a caso"}},
        {"DrillOrderTwoFive", {"ii-V-I in every key", "ii-V-I in ogni tonalità"}},
        {"DrillInputTouch", {"Touch the root: the disposition chosen below plays", "Tocca la fondamentale: suona la disposizione scelta sotto"}},
        {"DrillInputMidi", {"Strike it on your MIDI controller", "Suonalo sul tuo controller MIDI"}},
        {"DrillInputMic", {"Strike it on your instrument: the microphone listens", "Suonalo sul tuo strumento: il microfono ascolta"}},
        {"DrillRightIs", {"Right:", "Giusto:"}},
        {"DrillRuleExact", {"the exact disposition", "la disposizione esatta"}},
        {"DrillRuleAny", {"any disposition", "qualsiasi disposizione"}},
        {"DrillRuleGuide", {"third and seventh", "terza e settima"}},
        {"DrillPace", {"{1} bpm, {2} beats to find, {3} to strike", "{1} bpm, {2} tempi per trovare, {3} per suonare"}},
        {"DrillWaitPace", {"no clock: each card waits for its chord", "senza clic: ogni carta aspetta il suo accordo"}},
        {"DrillCount", {"Card {1} of {2}   Pass {3}   {4}", "Carta {1} di {2}   Giro {3}   {4}"}},
        {"DrillBpm", {"{1} bpm", "{1} bpm"}},
        {"DrillWaitMode", {"waiting for the chord", "aspetta l'accordo"}},
        {"DrillBefore", {"Before: {1}: {2}", "Prima: {1}: {2}"}},
        {"DrillPlayed", {"You played {1}", "Hai suonato {1}"}},
        {"DrillRight", {"Right", "Giusto"}},
        {"DrillOther", {"Right chord, other voicing", "Accordo giusto, altra disposizione"}},
        {"DrillWrong", {"Wrong", "Sbagliato"}},
        {"DrillLate", {"Late", "In ritardo"}},
        {"DrillMissed", {"Missed", "Mancato"}},
        {"DrillNotWanted", {"not {1}", "non {1}"}},
        {"DrillWanted", {"missing {1}", "manca {1}"}},
        {"DrillSummaryTitle", {"Pass {1}", "Giro {1}"}},
        {"DrillSummaryStopped", {"Pass {1}, stopped", "Giro {1}, interrotto"}},
        {"DrillSumRight", {"Right: {1} of {2}", "Giusti: {1} su {2}"}},
        {"DrillSumOther", {"Right chord, other voicing: {1}", "Accordo giusto, altra disposizione: {1}"}},
        {"DrillSumLate", {"Late: {1}", "In ritardo: {1}"}},
        {"DrillSumWrong", {"Wrong: {1}", "Sbagliati: {1}"}},
        {"DrillSumMissed", {"Missed: {1}", "Mancati: {1}"}},
        {"DrillSumTime", {"Median time to a right strike: {1} ms", "Tempo mediano di un colpo giusto: {1} ms"}},
        {"DrillSumNoTime", {"Median time to a right strike: none", "Tempo mediano di un colpo giusto: nessuno"}},
        {"DrillSumTempo", {"Tempo: {1} bpm", "Tempo: {1} bpm"}},
        {"DrillSumWait", {"No clock: each card waited for its chord", "Senza clic: ogni carta ha aspettato il suo accordo"}},
        {"DrillSumNext", {"Every card right: the next pass at {1} bpm", "Tutte giuste: il prossimo giro a {1} bpm"}},
        {"DrillStoreMoved",
         {"The practice record was damaged: it was moved to {1} and a new one is kept",
          "Il registro degli esercizi era danneggiato: è stato spostato in {1} e se ne tiene uno nuovo"}},
        {"DrillStoreNotKept",
         {"The practice record cannot be saved: today's results last until Harmolin quits",
          "Il registro degli esercizi non si può salvare: i risultati di oggi restano fino alla chiusura di Harmolin"}},
        {"DrillSettingsTitle", {"Chord Drill Settings", "Impostazioni dell'Esercizio Accordi"}},
        {"DrillTabChords", {"Chord types", "Tipi di accordo"}},
        {"DrillTabPace", {"Keys, judging and pace", "Tonalità, giudizio e tempo"}},
        {"DrillOneType", {"At least one chord type stays chosen", "Almeno un tipo di accordo resta scelto"}},
        {"DrillOneKey", {"At least one key stays chosen", "Almeno una tonalità resta scelta"}},
        {"DrillKeys", {"Keys", "Tonalità"}},
        {"DrillOrder", {"Order", "Ordine"}},
        {"DrillRule", {"Right is", "Giusto è"}},
        {"DrillInput", {"Input", "Ingresso"}},
        {"DrillTouch", {"Touch", "Tocco"}},
        {"DrillMidi", {"MIDI controller", "Controller MIDI"}},
        {"DrillMic", {"Microphone", "Microfono"}},
        {"DrillTempo", {"Tempo", "Tempo"}},
        {"DrillWait", {"Wait for the chord", "Aspetta l'accordo"}},
        {"DrillFind", {"Beats to find", "Tempi per trovare"}},
        {"DrillStrike", {"Beats to strike", "Tempi per suonare"}},
        {"DrillClick", {"Click", "Clic"}},
        {"DrillBeatBox", {"Beat Box", "Beat Box"}},
        {"DrillNoBeatBox", {"none", "nessuno"}},
        {"DrillRamp", {"After a pass all right", "Dopo un giro tutto giusto"}},
        {"DrillRampBy", {"+{1} bpm", "+{1} bpm"}},
        {"DrillRampTop", {"up to", "fino a"}},
        {"DrillHints", {"Hints", "Aiuti"}},
        {"DrillHintNotes", {"The notes on the card", "Le note sulla carta"}},
        {"DrillHintMallets", {"The mallets on the keyboard", "Le bacchette sulla tastiera"}},
        {"DrillProgressTitle", {"Progress", "Progressi"}},
        {"DrillDays", {"{1} days", "{1} giorni"}},
        {"DrillProgressCards", {"{1} cards in the last {2} days", "{1} carte negli ultimi {2} giorni"}},
        {"DrillProgressNone", {"No cards in these days: play a pass of the drill", "Nessuna carta in questi giorni: fai un giro dell'esercizio"}},
        {"DrillChartTitle", {"Day by day", "Giorno per giorno"}},
        {"DrillMs", {"{1} ms", "{1} ms"}},
        {"DrillToday", {"today", "oggi"}},
        {"DrillLegendAccuracy", {"accuracy", "precisione"}},
        {"DrillLegendTime", {"median time to a right strike", "tempo mediano di un colpo giusto"}},
        {"DrillSlowest", {"The slowest five, to practise next", "Le cinque più lente, da studiare"}},
        {"DrillSlowLine", {"{1}. {2}: {3} ({4} of {5} right)", "{1}. {2}: {3} ({4} giuste su {5})"}},
        {"DrillNeverInTime", {"never in time", "mai in tempo"}},
        {"DrillCellSum", {"{1} of {2} right", "{1} giuste su {2}"}},
        {"DrillWaitShort", {"wait", "attesa"}},
        {"DrillNoMidi", {"No MIDI system: the drill cannot hear a controller", "Nessun sistema MIDI: l'esercizio non sente alcun controller"}},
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
