// The manual of harmolin-cli: --help prints it, and the build makes harmolin-cli(1) of it.
#include "manual/help_page.h"

namespace hm::manual {

// Fills the page as plain data. formatText and formatRoff print the sections in the order they are
// pushed here, so moving a push_back moves that heading in the manual.
Page cliPage() {
    Page p;
    // The usage hint names the program from this field, and formatRoff writes it in capitals as
    // the title, HARMOLIN-CLI.
    p.program = "harmolin-cli";
    p.summary = "Harmolin's chord map, voicings, Rotator, MIDI files and practice record on the command line";
    // roffTerm styles this line word by word: --debug comes out bold because it starts with a
    // minus, COMMAND and ARGUMENT in italics because they hold capitals, and the brackets and dots
    // in roman.
    p.synopsis = {"harmolin-cli [--debug] COMMAND ARGUMENT..."};

    // The empty term makes this a paragraph instead of a term with its text. The literals are
    // joined by the compiler with nothing between them, so each piece keeps its own blank at the
    // end. The ranges agree with the keyboard: bar 37 is 53 + 36 = 89.
    p.sections.push_back({"Description",
                          {{"", "Plain-text views of Harmolin's chord map, voicings, the Rotator and MIDI files, "
                                "one item per line, offline rendering of a MIDI file with Harmolin's own "
                                "samples, and the chords heard in a recording of a vibraphone or marimba. BAR "
                                "is 1..37 (1 is the low F, MIDI 53); FAMILY, TYPE, DISP and PRESET are 1-based, "
                                "as in the picker."}}});
    // Where the text starts depends on the term's length. "midi ports" is short enough for its
    // text to follow on the same line, while the voicing term is too long and its text begins on
    // the next one.
    p.sections.push_back(
        {"Commands",
         {{"chords", "every family, chord type, disposition and its intervals, in the picker's order"},
          {"voicing BAR FAMILY TYPE DISP [--lang en|it] [--flats]", "the chord name line, the notes line and "
                                                                    "the sounded MIDI notes"},
          {"rotator BAR PRESET TOUCHES [--lang en|it]", "one line per touch: the step, then the notes line"},
          {"midi dump FILE", "the score as read: position, kind, tick, fields (texts and names escaped)"},
          {"midi ports", "the MIDI system and its ports: \"in NAME\", \"out NAME\""},
          {"midi render FILE OUT [OPTION]...",
           "renders the file offline with Harmolin's samples to OUT.wav (RF64 beyond 4 GB), .flac, .ogg "
           "(Vorbis) or .mp3. A render replaces OUT only once it is complete; Ctrl-C stops it and leaves OUT "
           "as it was"},
          {"audio devices", "the capture devices (microphones) the Coach can listen to: \"in NAME\""},
          {"listen FILE [--instrument 1|2|3] [--lang en|it] [--flats]",
           "the strikes heard in a sound file libsndfile reads, one a line: the onset in seconds, a tab, the "
           "MIDI notes struck, a tab, the chord name line of the chord map's best entry for them, or \"-\". "
           "--instrument: the instrument heard (by default the gold vibraphone)"},
          {"chart voice CHART [OPTION]...",
           "voices a chart with the least mallet travel: one line per chord, the symbol, the chord line, the "
           "MIDI notes and the travel from the chord before (in natural bars). CHART is the chart's text "
           "(\"| Dm7 G7 | Cmaj7 |\") or a chart file ending in .txt"},
          {"chart musicxml IN OUT [OPTION]...",
           "writes a take (IN ending in .mid) or a voiced chart (IN a chart, as for chart voice) as MusicXML "
           "to OUT"},
          {"practice export OUT [--documents DIR]",
           "writes the chord drill's record as CSV to OUT, for a spreadsheet: a header row (date, time, "
           "instrument, key, chord, disposition, input, tempo, rule, verdict, reaction_ms, played), then a row "
           "per card. The record is practice.sqlite3 in the documents folder: DIR, else $HARMOLIN_DOCUMENTS, "
           "else $XDG_DATA_HOME/harmolin (~/.local/share/harmolin); it is only read"},
          {"--version", "print the version"},
          {"--help", "print this manual"}}});
    // These are the [OPTION]... of midi render. --instrument serves listen as well, with a
    // different default there, so a change to either default has to be made here and in the listen
    // entry above.
    p.sections.push_back({"Render options",
                          {{"--kit N", "the drum kit, 1 to 7 (by default the pattern's own)"},
                           {"--pattern N", "the Beat Box pattern to play along (by default a demo file's own, else the default one)"},
                           {"--no-drums", "no drums"},
                           {"--click", "the metronome's click too"},
                           {"--loops N", "plays the piece N times over (at most 10000)"},
                           {"--instrument 1|2|3", "the silver vibraphone (the default), the gold vibraphone or the "
                                                  "marimba (listen too: there the gold vibraphone is the "
                                                  "default)"}}});
    // Two commands share this list, so a text names its command where the option belongs to one of
    // them. The colons do not split a word in roffTerm, which keeps BAR:FAMILY:TYPE:DISP together
    // as a single placeholder.
    p.sections.push_back({"Chart options",
                          {{"--start BAR:FAMILY:TYPE:DISP", "chart voice: the first chord's voicing"},
                           {"--melody", "chart voice: keep the top notes the chart gives (Cmaj7@E5)"},
                           {"--loop", "chart voice: the last chord leads back to the first"},
                           {"--sign N", "the signature's row 1..11 (3 = 4/4, the default; for a demo MIDI file, the signature of its Beat Box pattern)"},
                           {"--bpm N", "chart musicxml: the tempo of a chart"},
                           {"--title TEXT", "chart musicxml: the title of the score"}}});
    // Kept apart from the options above because it stands before the command, as the synopsis
    // shows it.
    p.sections.push_back({"Options",
                          {{"--debug", "before the command: the command, with the audio engine's diagnostics"}}});
    // With its 22 columns this term leaves no room beside it, so the text goes to the next line.
    p.sections.push_back(
        {"Files",
         {{"PREFIX/share/harmolin/", "the samples a render plays, beside the program in PREFIX/bin (for "
                                     "/usr/bin/harmolin-cli: /usr/share/harmolin)"}}});
    // The longest name here is 18 columns, so each text still starts on the line of its name.
    p.sections.push_back({"Environment",
                          {{"HARMOLIN_RESOURCES", "the resource folder, instead of the one beside the program"},
                           {"HARMOLIN_DOCUMENTS", "practice export: the documents folder, when --documents is not given"},
                           {"HARMOLIN_MIDI_API", "alsa or jack: the MIDI system midi ports lists"}}});
    // 1 and 2 let a calling script tell failed work from a mistyped command. 130 is the shell's
    // convention for a program ended by Ctrl-C: 128 plus SIGINT's number, 2.
    p.sections.push_back({"Exit status",
                          {{"0", "done"},
                           {"1", "the work failed (an unreadable file, missing samples, a write error)"},
                           {"2", "bad arguments"},
                           {"130", "interrupted"}}});
    // An empty term again, so the reference stands as a paragraph. harmolinPage points back here
    // in the same way.
    p.sections.push_back({"See also", {{"", "harmolin(1)"}}});
    return p;
}

}  // namespace hm::manual
