/*
 * Looks up the app's texts in English or Italian and fills numbered placeholders with values. One
 * static table holds the rows, and a map of pointers into it finds a row by key; both are built at
 * first use and never change, so references to their strings stay valid until the program ends.
 * text is the base lookup, textWith adds the values, and fixedText and textsIn are short ways into
 * those two. An unknown key is no error: it comes back as its own text, so a missing caption shows
 * on the screen as its key, and hasText is the way to find out beforehand.
 */
#include "text/translations.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace hm {

namespace {

// The rows fill this struct by position, so the order of the fields is part of the table's format:
// swapping en and it would compile and exchange the languages everywhere. A row with two strings
// leaves fixed at false, and a row with one string leaves it empty. Another language needs a field
// here, a string in each translated row, a second copy in same(), and a branch in both text and
// hasText.
struct Entry {
    // Also the fallback: text returns this string for each language code other than "it".
    std::string en;
    // Not replaced by the English when empty. A row without its Italian shows a blank caption in
    // an Italian run, and hasText reports it as missing.
    std::string it;
    // Set by same() and never worked out from the strings. A row written by hand with two equal
    // strings would count as translated in isFixedText, so a caption that is alike in both
    // languages goes through same().
    bool fixed = false;  // the same text in every language
};

// A caption, an alert or a message shown as it stands in both languages.
Entry same(std::string text) { return Entry{text, text, true}; }

// Order: as the keys are documented. Button labels stay within their buttons at their sizes
// (the picker buttons are 170 wide at size 24, the menu's middle column 210).
const std::vector<std::pair<std::string, Entry>>& rows() {
    // Adjacent literals are joined with nothing between them, so each piece of a long text carries
    // its own space at the break. For the same reason a forgotten comma between the two languages
    // still compiles: it glues the Italian to the English and leaves the Italian empty. Spaces at
    // the ends of a text, as in " for " and "nearest: ", belong to it, since nothing here trims or
    // adds any. Placeholder numbers must mean the same value in both languages, though a
    // translation may put them in another order.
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
        // A take written for notation programs, from the file list's share alert.
        {"ShareMusicXml", same("MusicXML")},
        {"TakeWritten", {"{1} written for notation programs", "{1} scritto per i programmi di notazione"}},
        {"TakeNotWritten", {"{1} not written: {2}", "{1} non scritto: {2}"}},
        {"TakeNoNotes", {"the file has no notes", "il file non ha note"}},
        {"TakeTooLong",
         {"too long for a score ({1} notes in {2} bars; at most {3} notes in {4} bars)",
          "troppo lungo per una partitura ({1} note in {2} battute; al massimo {3} note in {4} battute)"}},
        // The chord charts and the progression screen.
        {"ChartBtn", {"Chart", "Griglia"}},
        {"ChartPlay", {"Play", "Suona"}},
        {"ChartStop", {"Stop", "Ferma"}},
        {"ChartToSeq", {"To Sequencer", "Al Sequencer"}},
        {"ChartExport", same("MusicXML")},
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
        {"ChartPage", {"Bars {1}–{2} of {3}  ›", "Battute {1}–{2} di {3}  ›"}},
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
        {"ChartsNotInstalled",
         {"The starting charts could not be put in your documents: {1}",
          "Le griglie iniziali non sono state copiate nei tuoi documenti: {1}"}},

        // Captions, alerts and messages that read the same in both languages.
        {"Yes", same("YES")},
        {"No", same("NO")},
        {"OK", same("OK")},
        {"Cancel", same("Cancel")},
        {"AppTitle", same("Harmolin {1}")},
        {"TitleWithVersion", same("Harmolin {1} {2}")},
        {"RotatorButton", same("R")},
        // The main menu's instruments.
        {"GoldSequencer", same("Gold Vibe Sequencer")},
        {"SilverSequencer", same("Silver Vibe Sequencer")},
        {"MarimbaSequencer", same("Marimba Sequencer")},
        {"GoldCoach", same("Gold Vibe Coach")},
        {"SilverCoach", same("Silver Vibe Coach")},
        {"MarimbaCoach", same("Marimba Coach")},
        // The Coach's switches.
        {"HoldIndicator", same("HOLD")},
        {"Hold", same("Hold")},
        {"HoldOn", same("Hold ON")},
        {"MalletsOn", same("Mallets ON")},
        {"MalletsOff", same("Mallets Off")},
        {"Listen", same("Listen")},
        {"ListenOn", same("Listen ON")},
        {"Sharps", same("#")},
        {"Flats", same("b")},
        // The Rotator settings and presets.
        {"RotatorTitle", same("Rotator Settings and Presets")},
        {"ParallelVoice", same("Parallel Voice")},
        {"RotateVoice", same("Rotate Voice {1}")},
        {"Mute", same("Mute")},
        {"Factory", same("Factory")},
        {"User", same("User")},
        {"FactoryPreset", same("Factory Preset")},
        {"UserPreset", same("User Preset")},
        {"PresetSave", same("Save")},
        {"PresetDelete", same("Delete")},
        {"PresetPlay", same("Play")},
        {"RotatorFactoryLine", same("ROTATOR Factory Preset: {1}")},
        {"RotatorUserLine", same("ROTATOR User Preset: {1}")},
        {"AskSavePreset", same("Do you want to SAVE preset: ")},
        {"CannotDeleteFirst", same("Sorry! You can not DELETE the first user preset: ")},
        {"AskDeletePreset", same("Do you want to DELETE preset: ")},
        // The Sequencer and its transport.
        {"BeatBoxButton", same("BeatBox")},
        {"FileListButton", same("PLAY")},
        {"ShareButton", same("SHARE")},
        {"SharingFile", same("Sharing file: {1}")},
        {"ReadyToPlay", same("Ready to Play: {1}")},
        {"FileSaved", same("MIDI File {1} SAVED!")},
        {"HoldPlay", same("PLAY")},
        {"HoldArm", same("ARM")},
        {"HoldRec", same("REC")},
        {"TransportRecording", same("RECORDING")},
        {"PlayingMidi", same("Playing MIDI: {1}")},
        {"PlayingNew", same("Playing NEW Sequence...")},
        {"TouchToPlay", same("Touch a key to play a vibe")},
        {"PlayingBeatBox", same("Playing BeatBox and Metronome...")},
        {"ArmReady", same("ARM ready to record...")},
        {"TempoReadout", same("{1} bpm {2}")},
        // The MIDI file list and the file name editor.
        {"ListShareTitle", same("Select File to Share")},
        {"ListPlayTitle", same("Select File to Play")},
        {"SelectedFile", same("Selected File: {1}")},
        {"AskShare", same("Do you want to SHARE by mail:")},
        {"AskDeleteFile", same("Do you want to DELETE the file: ")},
        {"FileRemoved", same("MIDI file {1} removed!")},
        {"FileNotFound", same("ERROR {1} NOT FOUND!!")},
        {"NameTooLong", same("File name max 23 chars!")},
        // The metronome settings and the Beat Box.
        {"MetronomeTitle", same("Metronome and Record Settings")},
        {"TempoLabel", same("TEMPO")},
        {"SignLabel", same("SIGN")},
        {"StopRecLabel", same("STOP REC after")},
        {"QuantizeLabel", same("Quantize")},
        {"StopRecNone", same("None")},
        {"TempoValue", same("{1} bpm ")},
        {"BeatBoxTitle", same("Beat Box {1}")},
        {"DrumKit", same("Drum Kit")},
        {"PatternLabel", same("Pattern")},
        {"SignStepperLabel", same("Sign")},
        {"BeatBoxPlay", same("Play")},
        {"BeatBoxStop", same("Stop")},
        // Sharing on Twitter and Facebook.
        {"Twitter", same("Twitter")},
        {"Facebook", same("Facebook")},
        {"TwitterLoginFailed", same("Twitter login attempt failed or was cancelled by user.")},
        {"TweetFailed", same("Oh Oh... Something was wrong!")},
        {"TweetDone", same("Thanks for the tweet!")},
        {"PostFailedTitle", same("ERROR ")},
        {"PostFailed", same("Post Failed")},
        {"PostDoneTitle", same("Thanks for sharing!")},
        {"PostDone", same("Harmolin posted.")},
        {"HoldToShare", same("Play a chord with HOLD ON")},
        {"HoldToShareWhy", same("to share the chord on your social wall!")},
        {"AskTweet", same("Tweet this chord on Twitter?")},
        {"AskPost", same("Post this chord on Facebook?")},
        {"Video", same("Video")},
        {"VideoVolume", same("Volume")},

        // The app's own messages, in both languages.
        {"VideoTutorials", {"Harmolin {1} Video Tutorials", "Video tutorial di Harmolin {1}"}},
        {"VideoNoSystem", {"Videos cannot be played on this system.", "Su questo sistema non si possono riprodurre video."}},
        {"VideoMissing",
         {"The video \"{1}\" is missing: {2} is not in the app's resources.",
          "Il video \"{1}\" manca: {2} non è tra le risorse dell'app."}},
        {"VideoFailed",
         {"The video \"{1}\" cannot be played: {2} ({3}).", "Il video \"{1}\" non si può riprodurre: {2} ({3})."}},
        {"VideoPlay", {"Play", "Riproduci"}},
        {"VideoPause", {"Pause", "Pausa"}},
        {"NoSoundOutput", {"No sound output", "Nessuna uscita audio"}},
        {"HelpPictureMissing",
         {"Picture not available\n{1}\nThe file is missing or damaged in the app's resource folder; rebuilding "
          "or reinstalling Harmolin restores it.",
          "Immagine non disponibile\n{1}\nIl file manca o è danneggiato nella cartella delle risorse dell'app; "
          "ricompilare o reinstallare Harmolin lo ripristina."}},
        {"CreditsPictureMissing", {"Picture not available:\n{1}", "Immagine non disponibile:\n{1}"}},
        {"NoMailTitle", {"No mail program", "Nessun programma di posta"}},
        {"NoMailMessage",
         {"Harmolin could not open a mail program on this computer. Install and set up one (for example "
          "Thunderbird), then try again.",
          "Harmolin non è riuscito ad aprire un programma di posta su questo computer. Installane e configurane "
          "uno (per esempio Thunderbird), poi riprova."}},
        {"NoPageTitle", {"No page opened", "Nessuna pagina aperta"}},
        {"NoPageMessage", {"Nothing on this computer opened {1}.", "Nessun programma di questo computer ha aperto {1}."}},
        {"NoPageBrowser",
         {" Install and set up a web browser (for example Firefox), then try again.",
          " Installa e configura un browser web (per esempio Firefox), poi riprova."}},
        {"Details", {"\n\nDetails: {1}.", "\n\nDettagli: {1}."}},
        {"MailNone", {"No mail on this system: {1} not sent", "Nessuna posta su questo sistema: {1} non inviato"}},
        {"MailNotOpened", {"Mail for {1} not opened: {2}", "Mail per {1} non aperta: {2}"}},
        {"BadFileName", {"Invalid file name: nothing saved", "Nome del file non valido: non è stato salvato nulla"}},
        {"FileNotSaved", {"MIDI File {1} NOT SAVED!", "File MIDI {1} NON SALVATO!"}},
        {"FileReadOnly",
         {"MIDI File {1} is read-only: NOT SAVED!", "Il file MIDI {1} è di sola lettura: NON SALVATO!"}},
        {"ReadyToPlayAt", {"Ready to Play: {1} at {2} bpm ({3})", "Pronto da suonare: {1} a {2} bpm ({3})"}},
        {"TempoTooFast", {"its {1} bpm is too fast", "i suoi {1} bpm sono troppo veloci"}},
        {"TempoChanges", {"its tempo changes are not followed", "i suoi cambi di tempo non vengono seguiti"}},
        {"FileTooLarge",
         {"{1}: MIDI file too large ({2} MB; the Sequencer plays files up to {3} MB)",
          "{1}: file MIDI troppo grande ({2} MB; il Sequencer suona file fino a {3} MB)"}},
        {"CannotOpenMidi", {"Cannot open MIDI file: {1}", "Impossibile aprire il file MIDI: {1}"}},
        {"ClickMissing", {"Click sound missing: {1}", "Manca il suono del click: {1}"}},
        {"AuthCodePrompt",
         {"Your browser shows the {1} page. Grant Harmolin access there, then type the code it gives you here.",
          "Il browser mostra la pagina di {1}. Lì concedi l'accesso a Harmolin, poi scrivi qui il codice che ti "
          "dà."}},
        {"AuthWaitPrompt",
         {"Your browser shows the {1} page. Grant Harmolin access there; Harmolin goes on by itself.",
          "Il browser mostra la pagina di {1}. Lì concedi l'accesso a Harmolin; Harmolin prosegue da solo."}},
        {"NoTwitterCredentials",
         {"This build of Harmolin has no Twitter credentials (consumer key and secret), so it cannot post to "
          "Twitter.",
          "Questa build di Harmolin non ha le credenziali di Twitter (consumer key e secret), quindi non può "
          "pubblicare su Twitter."}},
        {"NoFacebookId",
         {"This build of Harmolin has no Facebook application id, so it cannot post to Facebook.",
          "Questa build di Harmolin non ha l'id applicazione di Facebook, quindi non può pubblicare su Facebook."}},
        {"ChordPictureNotSaved",
         {"The picture of the chord could not be saved as {1}, so nothing was posted. Check that the documents "
          "folder can be written.",
          "L'immagine dell'accordo non si è potuta salvare come {1}, quindi non è stato pubblicato nulla. "
          "Controlla che nella cartella dei documenti si possa scrivere."}},
        {"NoScreenCapture",
         {"this system cannot take pictures of the screen", "questo sistema non può catturare lo schermo"}},
        {"ScreenNotCaptured", {"the screen could not be captured", "non è stato possibile catturare lo schermo"}},
        // What went wrong and was worked around, on a banner.
        {"DocumentsNotMade",
         {"Your documents folder {1} cannot be made ({2}): settings and recordings cannot be saved.",
          "La cartella dei documenti {1} non si può creare ({2}): impostazioni e registrazioni non si possono "
          "salvare."}},
        {"ResourcesMissing",
         {"The app's sounds and pictures were not found in {1}: the screens show no instrument and play no sound.",
          "I suoni e le immagini dell'app non sono stati trovati in {1}: le schermate non mostrano lo strumento "
          "e non suonano."}},
        {"BuildSettingsUnread",
         {"The app's settings could not be read ({1}); store pages and mails may not open.",
          "Non è stato possibile leggere le impostazioni dell'app ({1}); le pagine degli store e le mail "
          "potrebbero non aprirsi."}},
        {"DrumsMissing",
         {"{1} of the {2} drum sounds could not be loaded from {3}; those drums stay silent.",
          "{1} dei {2} suoni di batteria non sono stati caricati da {3}; quei suoni restano muti."}},
        {"NoSoundDevice",
         {"No sound device was found: Harmolin runs silently.",
          "Nessun dispositivo audio trovato: Harmolin funziona in silenzio."}},
        {"NoMidiSystem",
         {"No MIDI system was found (no ALSA sequencer, no JACK server): Harmolin plays without MIDI "
          "controllers.",
          "Nessun sistema MIDI trovato (né sequencer ALSA né server JACK): Harmolin suona senza controller "
          "MIDI."}},
        {"JackStopped",
         {"The JACK server has stopped: Harmolin plays on without MIDI and connects again when a server runs.",
          "Il server JACK si è fermato: Harmolin continua a suonare senza MIDI e si ricollega quando un server "
          "torna attivo."}},
        {"MidiInMissing",
         {"The MIDI input \"{1}\" is not there; Harmolin listens to it as soon as it appears.",
          "L'ingresso MIDI \"{1}\" non c'è; Harmolin lo ascolta appena compare."}},
        {"MidiInNotOpened",
         {"The MIDI input \"{1}\" could not be opened: {2}",
          "Non è stato possibile aprire l'ingresso MIDI \"{1}\": {2}"}},
        {"MidiOutMissing",
         {"The MIDI output \"{1}\" is not there; Harmolin sends to it as soon as it appears.",
          "L'uscita MIDI \"{1}\" non c'è; Harmolin le invia le note appena compare."}},
        {"MidiOutNotOpened",
         {"The MIDI output \"{1}\" could not be opened: {2}",
          "Non è stato possibile aprire l'uscita MIDI \"{1}\": {2}"}},
        {"SettingsReadOnly",
         {"Your settings are in use, but changes cannot be saved: {1} is read-only.",
          "Le tue impostazioni sono in uso, ma le modifiche non si possono salvare: {1} è di sola lettura."}},
        {"SettingsLocked",
         {"Your settings are in use, but changes cannot be saved ({1}).",
          "Le tue impostazioni sono in uso, ma le modifiche non si possono salvare ({1})."}},
        {"SettingsDamaged",
         {"The settings file was damaged ({1}); it was moved to {2} and the default settings are used.",
          "Il file delle impostazioni era danneggiato ({1}); è stato spostato in {2} e si usano le impostazioni "
          "predefinite."}},
        {"SettingsNotKept",
         {"The settings cannot be kept ({1}); changes last only until the app quits.",
          "Le impostazioni non si possono conservare ({1}); le modifiche durano solo finché l'app resta aperta."}},
        {"SettingsFolder",
         {"Your settings could not be read: {1} is a folder. The default settings are used, and changes last only "
          "until the app quits.",
          "Non è stato possibile leggere le impostazioni: {1} è una cartella. Si usano le impostazioni predefinite "
          "e le modifiche durano solo finché l'app resta aperta."}},
        {"SettingsUnreadable",
         {"Your settings could not be read ({1}). The default settings are used, and changes last only until the "
          "app quits.",
          "Non è stato possibile leggere le impostazioni ({1}). Si usano le impostazioni predefinite e le modifiche "
          "durano solo finché l'app resta aperta."}},
        {"SettingsRetrying",
         {"Changes to your settings cannot be saved ({1}): Harmolin keeps them and tries again at the next change.",
          "Le modifiche alle impostazioni non si possono salvare ({1}): Harmolin le conserva e riprova alla "
          "prossima modifica."}},
        {"LoginNotSaved",
         {"Harmolin could not save your {1} login ({2}); it works until Harmolin quits, and you are asked again "
          "after that.",
          "Harmolin non è riuscito a salvare l'accesso a {1} ({2}); vale finché Harmolin resta aperto, poi ti "
          "verrà chiesto di nuovo."}},
        {"SettingsSavedAgain", {"Your settings are saved again.", "Le impostazioni sono di nuovo salvate."}},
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
        {"DrillBpm", same("{1} bpm")},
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
        {"DrillSumTempo", same("Tempo: {1} bpm")},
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
        {"DrillTempo", same("Tempo")},
        {"DrillWait", {"Wait for the chord", "Aspetta l'accordo"}},
        {"DrillFind", {"Beats to find", "Tempi per trovare"}},
        {"DrillStrike", {"Beats to strike", "Tempi per suonare"}},
        {"DrillClick", {"Click", "Clic"}},
        {"DrillBeatBox", same("Beat Box")},
        {"DrillNoBeatBox", {"none", "nessuno"}},
        {"DrillRamp", {"After a pass all right", "Dopo un giro tutto giusto"}},
        {"DrillRampBy", same("+{1} bpm")},
        {"DrillRampTop", {"up to", "fino a"}},
        {"DrillHints", {"Hints", "Aiuti"}},
        {"DrillHintNotes", {"The notes on the card", "Le note sulla carta"}},
        {"DrillHintMallets", {"The mallets on the keyboard", "Le bacchette sulla tastiera"}},
        {"DrillProgressTitle", {"Progress", "Progressi"}},
        {"DrillDays", {"{1} days", "{1} giorni"}},
        {"DrillProgressCards", {"{1} cards in the last {2} days", "{1} carte negli ultimi {2} giorni"}},
        {"DrillProgressNone", {"No cards in these days: play a pass of the drill", "Nessuna carta in questi giorni: fai un giro dell'esercizio"}},
        {"DrillChartTitle", {"Day by day", "Giorno per giorno"}},
        {"DrillMs", same("{1} ms")},
        {"DrillToday", {"today", "oggi"}},
        {"DrillDayMonth", same("%d/%m")},  // a day of the chart's axis, as strftime writes it
        {"DrillLegendAccuracy", {"accuracy", "precisione"}},
        {"DrillLegendTime", {"median time to a right strike", "tempo mediano di un colpo giusto"}},
        {"DrillSlowest", {"The slowest five, to practise next", "Le cinque più lente, da studiare"}},
        {"DrillSlowLine", {"{1}. {2}: {3} ({4} of {5} right)", "{1}. {2}: {3} ({4} giuste su {5})"}},
        {"DrillNeverInTime", {"never in time", "mai in tempo"}},
        {"DrillCellSum", {"{1} of {2} right", "{1} giuste su {2}"}},
        {"DrillWaitShort", {"wait", "attesa"}},
        {"DrillNoMidi", {"No MIDI system: the drill cannot hear a controller", "Nessun sistema MIDI: l'esercizio non sente alcun controller"}},
    };
    // Returned by reference because index() keeps the addresses of these entries. A copy returned
    // by value would be destroyed after the map was filled and leave each pointer dangling. For
    // the same reason the table stays const: a row added later could move the entries in memory.
    return r;
}

// Gives the table a lookup by key without a second copy of the texts: the map owns its keys but
// only points at the entries. The table itself stays a vector because textKeys needs the written
// order, which a map sorted by key would lose. Building the map calls rows() first, so the table
// is complete before the map and, as statics are destroyed in reverse order, outlives it at exit.
const std::map<std::string, const Entry*>& index() {
    // The static is initialised by the first caller, and C++ makes other threads that arrive
    // meanwhile wait for it. After that the map is only read, so lookups need no lock.
    static const std::map<std::string, const Entry*> m = [] {
        std::map<std::string, const Entry*> out;
        // The loop variable has to be a reference: with a copy, &entry would be the address of a
        // local that dies at the end of each turn. emplace does nothing when the key is already
        // present, so of two rows with the same key the upper one is shown and the lower one is
        // ignored without a message.
        for (const auto& [key, entry] : rows()) out.emplace(key, &entry);
        return out;
    }();
    return m;
}

}  // namespace

// Returns a reference into the table, so a plain lookup copies no text. The language must be
// exactly "it" for Italian; "IT", "it_IT" or "fr" all give English. chooseLanguage is declared to
// return exactly "en" or "it", which fits this comparison. Placeholders such as "{1}" come back
// unfilled; textWith is the one that fills them.
const std::string& text(const std::string& key, const std::string& lang) {
    auto it = index().find(key);
    // Comparing iterators from separate index() calls is valid because each call returns the same
    // static map.
    if (it == index().end()) {
        // Keep a copy, so the reference stays valid whatever the caller passed.
        static std::mutex m;
        // A set keeps each string in a node of its own, so later insertions do not move it and
        // references handed out earlier stay valid; a vector would break them when it grows.
        // Nothing is ever erased, so each different unknown key takes its place here until the
        // program ends.
        static std::set<std::string> missing;
        // Needed on this path alone, as it is the only one that changes shared data after
        // start-up. The caller reads the returned string after the lock is released, which works
        // because a string in the set is neither changed nor removed.
        std::lock_guard<std::mutex> lock(m);
        // insert yields an iterator to the element whether it was just added or already there, so
        // asking twice for the same unknown key gives the same string object and stores it once.
        return *missing.insert(key).first;
    }
    // Two meanings of the same name meet here: the first "it" is the iterator, whose second is the
    // pointer to the Entry, and the last "it" is that entry's Italian field.
    return lang == "it" ? it->second->it : it->second->en;
}

// For rows made by same() the choice of "en" makes no difference, as both fields hold the same
// string. The key is not checked, though: a translated key gives its English text even in an
// Italian run, so use this only for keys where isFixedText is true.
const std::string& fixedText(const std::string& key) { return text(key, "en"); }

// Copies the pattern from left to right and puts a value in place of each numbered placeholder.
// "DrillSumRight" in Italian is "Giusti: {1} su {2}"; with the values 7 and 10 it becomes "Giusti:
// 7 su 10". Inserted values are not scanned again, so a file name that contains "{2}" appears as
// it is. A number may occur several times or not at all, and a value that no placeholder names is
// ignored. For an unknown key the pattern is the key itself, so the values are normally lost.
std::string textWith(const std::string& key, const std::string& lang, const std::vector<std::string>& values) {
    const std::string& pattern = text(key, lang);
    std::string out;
    // Only saves reallocations; long values can still make the result grow beyond the pattern's
    // length.
    out.reserve(pattern.size());
    // The loop header has no step on purpose. Each turn must move i itself, either past a whole
    // placeholder or by one byte at the bottom, and a new branch that forgets to do so would never
    // end.
    for (size_t i = 0; i < pattern.size();) {
        // "{n}" with n from 1 to the number of values; anything else stays as written.
        if (pattern[i] == '{') {
            // Finds the nearest closing brace, however far away it is; the next test decides
            // whether it is close enough to belong to this opening brace.
            const size_t close = pattern.find('}', i + 1);
            // The npos test comes first, since the others make sense only for a brace that was
            // found. The second refuses "{}", which has no number. The third allows at most three
            // characters between the braces: in "{999}" close - i is 4 and passes, in "{1000}" it
            // is 5 and the text stays as written. The limit also keeps n at 999 or less, so the
            // sum below cannot overflow.
            if (close != std::string::npos && close > i + 1 && close - i <= 4) {
                size_t n = 0;
                bool digits = true;
                // Reads the number from left to right: for "{12}" n goes 0, 1, 12. Leading zeros
                // do no harm, so "{01}" means the same as "{1}".
                for (size_t k = i + 1; k < close; ++k) {
                    // A plain comparison of characters depends on no locale and accepts negative
                    // char values, which std::isdigit does not. One wrong character spoils the
                    // whole placeholder; the loop still runs on, but over three characters at
                    // most, and n is then not used.
                    if (pattern[k] < '0' || pattern[k] > '9') digits = false;
                    else n = n * 10 + static_cast<size_t>(pattern[k] - '0');
                }
                // n is unsigned, so without the lower bound "{0}" would make n - 1 wrap around to
                // a huge index. The upper bound leaves a placeholder without a value visible: with
                // two values, "{3}" stays in the text as "{3}" and the gap can be seen on the
                // screen.
                if (digits && n >= 1 && n <= values.size()) {
                    // Placeholders count from 1 and the vector from 0, so "{1}" takes values[0].
                    out += values[n - 1];
                    // Jumps behind the closing brace, and the continue skips the copy at the
                    // bottom, which would otherwise add the next character without testing it for
                    // a brace. In "Pass {1}" the brace is at 5 and close is 7, so i becomes 8, the
                    // end of the pattern.
                    i = close + 1;
                    continue;
                }
            }
        }
        // Reached by ordinary characters and by an opening brace that starts no valid placeholder.
        // Only that one brace is copied then, not the text up to the closing one, so in "{a {1}"
        // the real placeholder is still found when i gets there. Copying byte by byte keeps UTF-8
        // letters whole: the dash in "Bars {1}–{2}" is three bytes, all above 0x7F, and none can
        // be mistaken for a brace or a digit.
        out += pattern[i++];
    }
    return out;
}

// Builds a new string, while the overload without values returns a reference to the stored one.
// With "RotateVoice" and the value 2 it gives "Rotate Voice 2"; the other overload would return
// "Rotate Voice {1}" as it stands. As there, a translated key gives its English pattern.
std::string fixedText(const std::string& key, const std::vector<std::string>& values) {
    return textWith(key, "en", values);
}

// Binds textWith to one language, so that code which builds messages can be handed a single
// function and need not know the language. The choice is made when this is called: a function
// obtained for "en" goes on giving English if the app's language changes later, and a new one must
// be fetched.
std::function<std::string(const std::string&, const std::vector<std::string>&)> textsIn(const std::string& lang) {
    // lang is captured by value because the returned function outlives this call; captured by
    // reference, it would refer to an argument that may already be gone. With an empty list of
    // values the result is simply a copy of the text, its placeholders left in.
    return [lang](const std::string& key, const std::vector<std::string>& values) { return textWith(key, lang, values); };
}

// Tells whether a key may go through fixedText without losing a translation. An unknown key gives
// false, although text would show that key alike in both languages.
bool isFixedText(const std::string& key) {
    auto it = index().find(key);
    // The order matters: the left side stops the evaluation for an unknown key, because an end
    // iterator must not be dereferenced.
    return it != index().end() && it->second->fixed;
}

// The strict counterpart of text, which hides gaps by falling back. Here nothing falls back: an
// unknown key, an empty string and a language other than "en" or "it" are all false. For "Back"
// and "fr", text gives the English "Back" while this gives false.
bool hasText(const std::string& key, const std::string& lang) {
    auto it = index().find(key);
    // Asking here does not add the key to the set of unknown keys that text keeps.
    if (it == index().end()) return false;
    if (lang == "en") return !it->second->en.empty();
    if (lang == "it") return !it->second->it.empty();
    // A language added to the table needs its own line above; until then each of its texts is
    // reported as missing.
    return false;
}

// Lists the keys in the order of the table, not sorted as in the map. Together with hasText it
// lets a caller go through the whole table and find rows that lack one of the languages.
const std::vector<std::string>& textKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        // Takes the rows directly and not the map, so a key written twice also appears twice here,
        // although text only ever shows its first row. Comparing the list with a set of its own
        // keys would bring such a repeat to light.
        for (const auto& row : rows()) out.push_back(row.first);
        return out;
    }();
    // The list is built once and shared, so a caller may keep the reference or iterators into it
    // until the program ends.
    return keys;
}

}  // namespace hm
