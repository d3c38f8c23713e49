#pragma once
// Offline rendering of a score with our samples, streamed to a sound file in chunks, so memory
// stays the same however long the piece is.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/folders.h"
#include "sequencer/score.h"

namespace hm {

// Where rendered audio goes: 48 kHz stereo, interleaved floats, in order.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // False when the audio could not be taken; error() then says why.
    virtual bool write(const float* interleaved, int64_t frames) = 0;
    virtual std::string error() const = 0;
};

enum class SoundFormat { Wav, Flac, Vorbis, Mp3 };

// The format named by a path's extension (.wav, .flac, .ogg, .mp3, any case), if any.
std::optional<SoundFormat> soundFormatFor(const std::string& path);
const char* soundFormatName(SoundFormat f);

// Writes a sound file safely: into a fresh temporary file beside the target, which replaces the
// target only at commit(). Until then the target is untouched; without commit() (a failed or
// interrupted render) the temporary file is removed again.
class SoundFileWriter : public AudioSink {
public:
    SoundFileWriter();
    ~SoundFileWriter() override;
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // expectedFrames: about how long the file will be (a WAV longer than 4 GB is written as RF64).
    bool open(const std::string& target, SoundFormat format, int64_t expectedFrames = 0);
    bool write(const float* interleaved, int64_t frames) override;
    bool commit();
    void discard();
    std::string error() const override { return error_; }
    // The file being written until commit (empty when none is open).
    std::string tempPath() const;

private:
    struct File;
    std::unique_ptr<File> file_;
    std::string target_, error_;
};

struct RenderOptions {
    int kit = 0;      // 0: the pattern's kit
    int pattern = 0;  // 0: the demo file's pattern, else the default
    int instrument = 1;
    int loops = 1;
    bool click = false;
    bool drums = true;
};

// What was rendered, for the summary line.
struct RenderReport {
    double pieceMs = 0;   // the piece itself, every loop, without the ring-out
    int64_t frames = 0;   // frames handed to the sink
    int bpm = 0;
    std::string signature, pattern, kit, instrument;
    // The file's notes, and those left out because no bar plays their pitch.
    int notes = 0, dropped = 0;
    int lowestDropped = 0, highestDropped = 0;
};

struct RenderHooks {
    // Called now and then with the rendered and the expected total length in milliseconds.
    std::function<void(double doneMs, double totalMs)> progress;
    // Polled while rendering; when it turns true the render stops and fails.
    const std::atomic<bool>* interrupted = nullptr;
    // Largest chunk handed to the sink at once; the engine keeps no more than this.
    int64_t chunkFrames = 48000;
};

inline constexpr double kRingOutMs = 3000;            // lets the last notes ring
inline constexpr double kMaxRenderMs = 24.0 * 3600 * 1000;

enum class RenderStatus { Done, Failed, WriteFailed, Interrupted };

// "pitch 40" or "pitches 40 to 100".
std::string pitchesText(int lowest, int highest);

// Renders the score as the Sequencer plays it (click, Beat Box pattern, looping) into the sink.
// fileName picks the demo file's pattern. When not Done, error holds one line; for WriteFailed
// it is the sink's reason. Notes whose pitch no bar plays are left out and counted in the
// report; a piece that would sound nothing at all (every note left out, or no notes with
// neither drums nor click) is refused before anything is written.
RenderStatus renderScore(const Score& score, const std::string& fileName, const RenderOptions& opts,
                         const Folders& folders, AudioSink& sink, const RenderHooks& hooks, RenderReport& report,
                         std::string& error);

// The length a render of the score takes: every loop, plus the ring-out.
double expectedRenderMs(const Score& score, int loops);
int64_t expectedRenderFrames(const Score& score, int loops);

}  // namespace hm
