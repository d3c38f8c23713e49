// The sound files: 3 x 37 notes, 7 x 8 drums, two clicks and the intro.
#include <string>

#include "audio_io.h"
#include "jobs.h"
#include "sounds.h"

namespace hm::gen {

// Only queues work; rendering happens when a job runs. The lambdas hold s by reference, so the
// Settings must outlive every run, whereas loop values are copied because they are gone by then.
void addSoundJobs(std::vector<Job>& jobs, const Settings& s) {
    for (Instrument inst : {Instrument::GoldVibe, Instrument::SilverVibe, Instrument::Marimba}) {
        // Marimba bars ring far shorter, so there are fewer samples to compute: bar 1 fills 1.4 s
        // against 7.8 s on the gold vibraphone.
        double cost = inst == Instrument::Marimba ? 0.2 : 1.0;
        for (int bar = 1; bar <= kBars; ++bar) {
            std::string rel = std::string("audio/notes/") + instrumentFolder(inst) + "/" + std::to_string(bar) + ".wav";
            jobs.push_back({rel, cost, [&s, inst, bar, rel](std::string& err) {
                                return writeWav(prepare(s, rel), renderNote(inst, bar), 1, err);
                            }});
        }
    }
    for (int kit = 0; kit < kKits; ++kit)
        for (int d = 0; d < kDrums; ++d) {
            std::string rel = std::string("audio/beatbox/") + kKitNames[kit] + "/" + kDrumFiles[d];
            jobs.push_back({rel, 0.3, [&s, kit, d, rel](std::string& err) {
                                return writeWav(prepare(s, rel), renderDrum(kit, d), 1, err);
                            }});
        }
    for (bool down : {true, false}) {
        std::string rel = down ? "audio/metronome/707_RIM_2.wav" : "audio/metronome/DrumulatorBlock_2.wav";
        jobs.push_back({rel, 0.05, [&s, down, rel](std::string& err) {
                            return writeWav(prepare(s, rel), renderClick(down), 1, err);
                        }});
    }
    // The highest cost among the sound jobs, so it starts before them. It renders its eleven
    // different bars itself instead of reading the note files, so job order does not matter. The 2
    // is for interleaved stereo.
    jobs.push_back({"audio/intro.mp3", 6.0, [&s](std::string& err) {
                        return writeMp3(prepare(s, "audio/intro.mp3"), renderIntro(), 2, err);
                    }});
}

}  // namespace hm::gen
