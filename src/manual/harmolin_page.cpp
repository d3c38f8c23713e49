// The manual of the app: --help prints it, and the build makes the man page harmolin(1) of it.
#include "manual/help_page.h"

namespace hm::manual {

// The same strings serve the console and the man page, so they must stay free of roff markup:
// roffText escapes every backslash, and a font change written here would be printed as it stands.
// Each call builds a new Page and hands it to the caller.
Page harmolinPage() {
    Page p;
    p.program = "harmolin";
    // formatRoff joins this to the program name as "harmolin \- practise and ...", the form of
    // NAME line that whatis and apropos index, so it should stay one short phrase.
    p.summary = "practise and compose four-mallet chord voicings for vibraphone and marimba";
    // FILE.mid stays one word in roffTerm, since only three dots in a row are treated apart, and
    // its capitals make it a placeholder. A second way to call the program would be another string
    // in this list: the usage text lines it up under the first and the man page puts it on a line
    // of its own.
    p.synopsis = {"harmolin [OPTION]... [FILE.mid]"};

    // Two items with empty terms give two paragraphs. formatText puts a blank line before the
    // second but not before the first, which follows its heading directly. The 37 bars are three
    // octaves of 12 semitones, 36, and the closing F.
    p.sections.push_back({"Description",
                          {{"", "Harmolin is a practice and composition instrument for four-mallet vibraphone and "
                                "marimba players. Pick a chord family, a chord type and a voicing, touch a bar of "
                                "the 37-bar keyboard (F to F, three octaves) and Harmolin plays the voicing, names "
                                "the chord and its notes and shows where the four mallets stand. The Sequencer "
                                "records what you play against a click and a drum machine, loops it, and saves and "
                                "loads Standard MIDI Files."},
                           {"", "With FILE.mid, Harmolin opens the Sequencer with that file loaded. A file in the "
                                "documents folder is loaded from there; a file elsewhere is first copied into the "
                                "documents folder under its own name. When a different file of that name is "
                                "already there, Harmolin asks whether to keep both (the copy gets a new name, "
                                "such as \"Song 2.mid\") or to replace it. A file that cannot be read opens the "
                                "Sequencer with the reason in its status line, and nothing is copied."}}});

    // The longest terms here, such as --screenshot FILE, are 17 columns, so every text starts
    // beside its option. An option of more than 20 columns would still print, with its text on the
    // next line. --no-midi-drums has no entry of its own and is explained under --midi-drums.
    // Several texts tie an option to --headless or --script, and the Scripts section below
    // describes the same virtual clock, so the two have to be changed together.
    p.sections.push_back({"Options",
                          {{"--windowed", "a window that fits the screen instead of full screen"},
                           {"--headless", "no window on screen (offscreen video, offline audio)"},
                           {"--documents DIR", "the documents folder (also $HARMOLIN_DOCUMENTS)"},
                           {"--resources DIR", "the resource folder (also $HARMOLIN_RESOURCES)"},
                           {"--scene ID", "open this scene after start-up instead of \"splash\" (\"menu\", \"vibe\" "
                                          "for the Coach, \"vibe_midi\" for the Sequencer, \"drill\" for the "
                                          "Chord Drill, ...)"},
                           {"--frames N", "run N frames, then exit"},
                           {"--screenshot FILE", "write a PNG of the last frame on exit"},
                           {"--script FILE", "run a script of input (headless: on a virtual clock), see Scripts below"},
                           {"--audio-out FILE", "with --headless --script: write what was played as WAV"},
                           {"--draw-only-shots", "with --headless --script: draw only for screenshots (faster)"},
                           {"--video-out FILE", "with --headless --script: record the run as an MP4 video"},
                           {"--size WxH", "the window's size in pixels (default 1280x800)"},
                           {"--language CODE", "speak this language (\"en\", \"it\") instead of the locale's"},
                           {"--midi-in NAME", "listen to this MIDI input port only (\"all\": every port, the default)"},
                           {"--midi-out NAME", "send what sounds to this MIDI output port (\"none\": nowhere)"},
                           {"--midi-drums", "send the click and the drums too, on channel 10 (--no-midi-drums: not); "
                                            "the MIDI choices are remembered for the next runs"},
                           {"--no-midi", "no MIDI at all"},
                           {"--audio-in NAME", "the microphone the Coach listens to with Listen on: a capture "
                                               "device by its name or a part of it (\"default\": the system's, "
                                               "\"none\": no microphone), remembered for the next runs; with "
                                               "--headless, a sound file played in as that microphone on the "
                                               "virtual clock"},
                           {"--debug", "print diagnostic output on the console"},
                           {"--version", "print the version"},
                           {"--help", "print this manual"}}});

    // The closing true marks the terms as literal, so roffTerm sets them wholly in bold. Without
    // it "Space" or "Escape" would be taken for a placeholder because of its capital and printed
    // in italics. The two rows of keys can be checked against the notes: eleven keys from A to the
    // quote for C D E F G A B C D E F, and seven above them for the sharps C, D, F, G, A, C, D.
    // "Ctrl+C Ctrl+X Ctrl+V" is exactly 20 columns, the longest term that keeps its text on the
    // same line.
    Section keys{"Keys",
                 {{"", "The mouse is one finger: press on a bar to play it, drag across the bars to play each "
                       "bar you enter. A touch screen works the same way. The computer keyboard plays the bars "
                       "too, by the keys' places on a US keyboard whatever the layout:"},
                  {"A S D F G H J K L ; '", "the natural notes from C to the F above"},
                  {"W E T Y U O P", "the sharps between them"},
                  {"Z X", "the keys an octave down, up (three octaves: C3, C4, C5)"},
                  {"Space", "PLAY and stop in the Sequencer"},
                  {"Escape", "ends the editing of a text field, dismisses an alert, closes an overlay or goes back; "
                             "it never quits the app"},
                  {"Up Down Left Right", "turn the picker wheel, slider, stepper or list you clicked (Page Up, "
                                         "Page Down, Home and End too)"},
                  {"Ctrl+C Ctrl+X Ctrl+V", "copy, cut and paste in a text field"},
                  {"Return", "confirms a text field, presses an alert's lone button"},
                  {"", "In a video tutorial: Space plays and pauses, Left and Right go back and on 5 seconds, Up "
                       "and Down change the volume, Escape closes. Keys never play while a text field has the "
                       "focus. A MIDI controller's notes F3 to F6 (53 to 89) play the bars; its sustain pedal is "
                       "the Coach's Hold. With the Coach's Listen on, a controller's notes sound alone, as "
                       "played, and the notes struck within 40 ms of each other (or a chord the microphone "
                       "hears) are named as the chord map names them."}},
                 true};
    // push_back copies the section, so a later change to keys would not reach the page.
    p.sections.push_back(keys);

    // The introduction and the closing rules are items with empty terms, placed around the
    // commands, and the order of the items is the order in print. The doubled escapes are for C++:
    // the reader sees a backslash before a quote and two backslashes, and roffText writes each
    // backslash as \e for the man page. By the rule given for wait, 20 ms takes two frames, since
    // one of 16.7 ms does not cover it. In the example, bar.8 is MIDI 60, as bar 1 is 53.
    p.sections.push_back(
        {"Scripts",
         {{"", "harmolin --script FILE plays a script of input against the app. One command a line; # starts a "
               "comment (at the start of a line or after a blank, except in type). Coordinates are logical "
               "units: 1200 x 800 on a 3:2 window, 1280 x 800 on a 16:10 one. Headless, the script runs on a "
               "virtual clock in a 1280 x 800 window, in English, with a fresh documents folder that is "
               "removed afterwards (unless --documents or $HARMOLIN_DOCUMENTS names one)."},
          {"wait MS", "lets MS milliseconds pass (headless: as many frames of 1000/60 ms as cover them)"},
          {"pause MS", "headless: lets MS milliseconds of real time pass with no frame, for what the app does in "
                       "the background; in a window the same as wait (at most 60000)"},
          {"down PLACE", "puts the finger down"},
          {"move PLACE", "moves the finger"},
          {"up PLACE", "lifts the finger"},
          {"tap PLACE", "down, one frame, up"},
          {"drag FROM TO MS", "down at FROM, moves to TO in one step per frame over MS, lifts at TO"},
          {"key KEY", "presses and releases a key, by SDL's name: Return, Escape, space, a, Left, \"#\""},
          {"type TEXT", "types the rest of the line (UTF-8) into the focused text field"},
          {"shot FILE.png", "writes a screenshot (relative to the current folder; folders are made)"},
          {"layout FILE.json", "writes where every visible named object and text is, as [x0, y0, x1, y1]"},
          {"expect \"TEXT\"", "some visible text shows exactly TEXT"},
          {"expect NAME \"TEXT\"", "the named text, or the named control's label, shows exactly TEXT"},
          {"caption \"TEXT\"", "shows TEXT in a banner along the bottom of the screen; caption alone takes it "
                               "away"},
          {"mark PLACE \"LABEL\"", "puts a round mark with LABEL on PLACE; mark alone takes every mark away"},
          {"quit", "ends the run here"},
          {"", "A PLACE is X Y; \"LABEL\", the centre of the visible control or text showing exactly LABEL; or "
               "NAME, the centre of the display object with that name (coach.hold, bar.8 for the eighth bar, "
               "picker.wheel, ...). Inside quotes, \\\" is a quote and \\\\ a backslash. The whole script is read "
               "first: a bad line is reported with its number and nothing runs. A failed expect, a missing or "
               "ambiguous label, an unknown name or a point off the screen stops the script with a message "
               "naming the line, and the exit status is 1."}}});

    // All three terms are longer than 20 columns, so each text begins on the line after its path.
    // formatText never breaks a term, so a long path such as the authorisations file runs on as
    // one piece. The documents and the authorisations lie in different folders with separate
    // variables, which is why changing one, as the Environment section tells, leaves the other
    // where it was.
    p.sections.push_back(
        {"Files",
         {{"$XDG_DATA_HOME/harmolin/", "the documents folder (usually ~/.local/share/harmolin): your MIDI files, "
                                       "the demo files copied there at start-up, the chord picture "
                                       "HarmolinChord.jpg, the settings in preferences.sqlite3 and the chord "
                                       "drill's record of every card in practice.sqlite3 (harmolin-cli practice "
                                       "export writes it as CSV)"},
          {"$XDG_CONFIG_HOME/harmolin/authorisations.json", "the Twitter and Facebook authorisations (usually in "
                                                            "~/.config/harmolin), readable only by you"},
          {"PREFIX/share/harmolin/", "the resource folder beside the program in PREFIX/bin (for "
                                     "/usr/bin/harmolin: /usr/share/harmolin): sounds, pictures, fonts, the demo "
                                     "MIDI files, the tutorial videos and the build's settings.json"}}});

    // HARMOLIN_DOCUMENTS and HARMOLIN_RESOURCES are also named in the texts of --documents and
    // --resources above, and harmolin-cli's manual lists them too, so a renamed variable has to be
    // changed in each place. The language variables stand in gettext's order of precedence,
    // LANGUAGE first and LANG last. In that text "it" is the language code, not a pronoun. Terms
    // with several names are single strings: the commas are part of the words and do not split
    // them.
    p.sections.push_back(
        {"Environment",
         {{"HARMOLIN_DOCUMENTS", "the documents folder, instead of $XDG_DATA_HOME/harmolin"},
          {"HARMOLIN_RESOURCES", "the resource folder, instead of the one beside the program (your own "
                                 "recordings, file for file)"},
          {"HARMOLIN_CONFIG", "the folder of the stored authorisations, instead of $XDG_CONFIG_HOME/harmolin"},
          {"HARMOLIN_SETTINGS", "the build settings file, instead of the resource folder's settings.json"},
          {"HARMOLIN_MIDI_API", "alsa or jack: the MIDI system to use (by default ALSA's sequencer, else a "
                                "running JACK server)"},
          {"XDG_DATA_HOME, XDG_CONFIG_HOME, HOME", "where the documents and configuration folders are"},
          {"LANGUAGE, LC_ALL, LC_MESSAGES, LANG", "the interface language: Italian for it, English otherwise"},
          {"SDL_VIDEODRIVER, SDL_AUDIODRIVER", "SDL's drivers (offscreen and dummy run with no display and no "
                                               "sound card)"}}});

    // The Scripts section also promises status 1 for a failed script, so the two texts must agree.
    // A failed start gives the same number, and only the message tells them apart.
    p.sections.push_back({"Exit status",
                          {{"0", "done"},
                           {"1", "the app could not start, or a script failed"},
                           {"2", "a mistake on the command line"}}});
    // The counterpart of the reference in cliPage, so that each manual leads to the other.
    p.sections.push_back({"See also", {{"", "harmolin-cli(1)"}}});
    return p;
}

}  // namespace hm::manual
