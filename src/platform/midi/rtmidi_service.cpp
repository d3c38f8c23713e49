#include "platform/midi/rtmidi_service.h"

#include <jack/jack.h>
#include <unistd.h>

#include <RtMidi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <thread>

#include "core/log.h"
#include "platform/midi/jack_midi_port.h"

namespace hm {

namespace {

using Handler = std::function<void(const MidiMessage&)>;
using GoneHandler = std::function<void(int port, double timeMs)>;

// JACK's library prints to stderr when no server runs; those lines are diagnostics here.
void jackQuiet(const char* text) { logLine(std::string("jack: ") + (text ? text : "")); }

// Runs once per process, and before a JACK client is opened, because both the probe and
// openSystem() call it first. The final 0 of setenv leaves a value set by the user in place.
void installJackQuiet() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The app never starts a JACK server of its own.
        ::setenv("JACK_NO_START_SERVER", "1", 0);
        jack_set_error_function(jackQuiet);
        jack_set_info_function(jackQuiet);
    });
}

// Once an error callback is set, RtMidi reports to it instead of throwing. Code that opens a port
// must therefore check isPortOpen() as well as catch.
void rtmidiQuiet(RtMidiError::Type, const std::string& text, void*) { logLine("rtmidi: " + text); }

// A node that exists but cannot be both read and written counts as no ALSA.
bool alsaSequencerThere() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

// Opening a client is the test itself; it is closed again at once.
bool jackServerThere(const std::string& clientName) {
    installJackQuiet();
    jack_status_t status{};
    jack_client_t* c = jack_client_open((clientName + " probe").c_str(), JackNoStartServer, &status);
    if (!c) return false;
    jack_client_close(c);
    return true;
}

// Anything but Jack maps to ALSA, so None and Auto must be settled before: choose() never returns
// Auto, and openSystem() turns None away.
RtMidi::Api rtApi(MidiApi api) { return api == MidiApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA; }
const char* apiName(MidiApi api) { return api == MidiApi::Jack ? "JACK" : api == MidiApi::Alsa ? "ALSA" : ""; }

// The system to use now, or None.
MidiApi choose(MidiApi wanted, const std::string& clientName) {
    // A system asked for by name is never swapped for the other. Auto tries ALSA first, which
    // takes only a file check and no client.
    switch (wanted) {
    case MidiApi::None: return MidiApi::None;
    case MidiApi::Alsa: return alsaSequencerThere() ? MidiApi::Alsa : MidiApi::None;
    case MidiApi::Jack: return jackServerThere(clientName) ? MidiApi::Jack : MidiApi::None;
    case MidiApi::Auto: break;
    }
    if (alsaSequencerThere()) return MidiApi::Alsa;
    if (jackServerThere(clientName)) return MidiApi::Jack;
    return MidiApi::None;
}

template <class Port>
std::vector<std::string> portNames(Port& p) {
    std::vector<std::string> names;
    const unsigned n = p.getPortCount();
    for (unsigned i = 0; i < n; ++i) {
        std::string name = p.getPortName(i);
        // Ports without a name are left out, so a position in this list need not be the system's
        // port number.
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// What lived on a JACK server that has stopped: JACK's library frees the dead clients when a
// client is opened next, so closing them would touch freed memory. They stay reachable and
// unused until the process ends.
void keepForever(void* p) {
    // The vector is on the heap and never deleted, so no destructor runs on it at exit.
    static auto* kept = new std::vector<void*>;
    if (p) kept->push_back(p);
}

// The lister and the output of one system; on JACK, a client without ports that hears of the
// server's shutdown. JACK's ports are the app's own (JackMidiPort): RtMidi unregisters a port
// of a running client when it closes one, which JACK's library does not survive.
struct System {
    MidiApi api = MidiApi::None;
    std::unique_ptr<RtMidiIn> lister;
    std::unique_ptr<RtMidiOut> out;          // ALSA
    std::unique_ptr<JackMidiPort> jackOut;   // JACK
    std::string jackTarget;                  // the port jackOut is connected to
    jack_client_t* watch = nullptr;
    std::atomic<bool>* serverGone = nullptr;  // set by JACK's thread, owned with watch

    System() = default;
    System(System&& o) noexcept
        : api(o.api), lister(std::move(o.lister)), out(std::move(o.out)), jackOut(std::move(o.jackOut)),
          jackTarget(std::move(o.jackTarget)), watch(o.watch), serverGone(o.serverGone) {
        o.watch = nullptr;
        o.serverGone = nullptr;
    }
    System& operator=(System&&) = delete;
    ~System() {
        if (watch) jack_client_close(watch);
        delete serverGone;
    }
    bool gone() const { return serverGone && serverGone->load(); }
    // The server has stopped: nothing of it may be closed.
    void abandon() {
        keepForever(lister.release());
        keepForever(out.release());
        keepForever(jackOut.release());
        keepForever(watch);
        keepForever(serverGone);
        watch = nullptr;
        serverGone = nullptr;
    }

    // The ports the output can send to.
    std::vector<std::string> outputs() {
        if (jackOut) return jackOut->peers();
        return out ? portNames(*out) : std::vector<std::string>{};
    }
    bool outputOpen() const { return jackOut ? !jackTarget.empty() : out && out->isPortOpen(); }
    void closeOutput() {
        if (jackOut && !jackTarget.empty()) jackOut->disconnect(jackTarget);
        jackTarget.clear();
        if (out && out->isPortOpen()) out->closePort();
    }
    // Sends to `target`, a name of the last listing; false when it has gone since.
    bool openOutput(const std::string& target) {
        if (jackOut) {
            if (jackOut->connect(target)) jackTarget = target;
            return !jackTarget.empty();
        }
        if (!out) return false;
        // By name: the found list leaves out the app's own ports (its inputs are input ports
        // too), so its numbering is not the system's.
        const unsigned n = out->getPortCount();
        unsigned at = n;
        for (unsigned p = 0; p < n && at == n; ++p)
            if (out->getPortName(p) == target) at = p;
        if (at < n) out->openPort(at, "out");
        return out->isPortOpen();
    }
    void send(const unsigned char* bytes, size_t size) {
        if (jackOut) jackOut->send(bytes, size);
        else if (out) out->sendMessage(bytes, size);
    }
};

void watchServer(System& s, const std::string& clientName) {
    jack_status_t status{};
    jack_client_t* w = jack_client_open((clientName + " Watch").c_str(), JackNoStartServer, &status);
    // The system stays usable without the watch; only a stopped server then goes unnoticed by
    // gone().
    if (!w) return;
    auto* flag = new std::atomic<bool>(false);
    // The flag has its own allocation because the System is moved after this, while JACK keeps the
    // address. The callback is registered before the client is activated, as JACK requires.
    jack_on_shutdown(w, [](void* arg) { static_cast<std::atomic<bool>*>(arg)->store(true); }, flag);
    if (jack_activate(w) != 0) {
        jack_client_close(w);
        delete flag;
        return;
    }
    s.watch = w;
    s.serverGone = flag;
}

std::optional<System> openSystem(MidiApi api, const std::string& clientName) {
    if (api == MidiApi::None) return std::nullopt;
    if (api == MidiApi::Jack) installJackQuiet();
    try {
        System s;
        s.api = api;
        s.lister = std::make_unique<RtMidiIn>(rtApi(api), clientName);
        s.lister->setErrorCallback(rtmidiQuiet, nullptr);
        if (api == MidiApi::Jack) {
            std::string why;
            s.jackOut = JackMidiPort::open(clientName + " Out", "out", JackMidiPort::Direction::Out, nullptr, nullptr, &why);
            if (!s.jackOut) throw RtMidiError(why, RtMidiError::DRIVER_ERROR);
            watchServer(s, clientName);
        } else {
            s.out = std::make_unique<RtMidiOut>(rtApi(api), clientName + " Out");
            s.out->setErrorCallback(rtmidiQuiet, nullptr);
        }
        return s;
    } catch (const RtMidiError& e) {
        logLine("MIDI: " + std::string(apiName(api)) + " cannot be used: " + e.getMessage());
        return std::nullopt;
    }
}

}  // namespace

// Unknown names fall back to Auto, and so does an unset environment variable.
MidiApi midiApiFromName(const std::string& name) {
    if (name == "alsa") return MidiApi::Alsa;
    if (name == "jack") return MidiApi::Jack;
    if (name == "none") return MidiApi::None;
    return MidiApi::Auto;
}

MidiApi midiApiFromEnvironment() {
    const char* v = std::getenv("HARMOLIN_MIDI_API");
    return midiApiFromName(v ? v : "");
}

struct RtMidiService::Impl {
    Config cfg;

    // Shared with the UI thread.
    mutable std::mutex mu;
    std::string system;
    MidiPortList portList;
    std::string wantedIn;
    bool listenWanted = false;
    std::string wantedOut;
    std::shared_ptr<const Handler> handler;
    std::shared_ptr<const GoneHandler> goneHandler;
    std::vector<std::string> listeningNames;
    std::string outputName;
    // Scans finished so far; waitForScan() counts on it.
    uint64_t scans = 0;
    std::condition_variable scanned;

    // The scanner's own.
    std::optional<System> sys;
    struct Input {
        std::unique_ptr<RtMidiIn> in;        // ALSA
        std::unique_ptr<JackMidiPort> jack;  // JACK
        Impl* owner;
        int port = 0;          // its number on the messages it sends
        int missed = 0;        // scans in a row that did not list its port
        double missedMs = 0;   // when the first of them looked
    };
    int lastPort = 0;
    // A port missing from this many listings in a row has gone; one missed listing (a busy
    // server) closes nothing.
    static constexpr int kGoneAfter = 3;
    std::map<std::string, std::unique_ptr<Input>> inputs;
    bool toldMissing = false;
    int outMissed = 0;
    std::set<std::string> toldNames;

    // The output, shared by the scanner (connects) and the sender (writes).
    std::mutex outMu;

    // The send queue.
    struct Queued {
        double due;
        uint64_t seq;
        MidiMessage m;
        // Reversed on purpose: std::greater puts the earliest due time on top of the queue. For
        // the same time the lower seq wins, so a note-off queued before a note-on for 500 ms also
        // leaves before it.
        bool operator>(const Queued& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    std::mutex qMu;
    std::condition_variable qCv;
    std::priority_queue<Queued, std::vector<Queued>, std::greater<Queued>> queue;
    uint64_t seq = 0;

    bool stopping = false;  // under mu (scanner) and qMu (sender)
    bool rescan = false;    // under mu: look at the system now
    std::condition_variable stopCv;
    std::thread scanner, sender;

    double now() const { return cfg.clock ? cfg.clock->nowMs() : 0; }

    static void received(double, std::vector<unsigned char>* bytes, void* user) {
        if (bytes && !bytes->empty()) receivedBytes(bytes->data(), bytes->size(), user);
    }
    static void receivedBytes(const unsigned char* bytes, size_t size, void* user) {
        auto* in = static_cast<Input*>(user);
        Impl& m = *in->owner;
        MidiMessage msg = MidiMessage::fromBytes(bytes, size, m.now());
        if (msg.size == 0) return;
        msg.port = in->port;
        std::shared_ptr<const Handler> h;
        {
            std::lock_guard lock(m.mu);
            h = m.handler;
        }
        if (h && m.cfg.poster) m.cfg.poster->post([h, msg] { (*h)(msg); });
    }

    // A prefix test: the clients opened here are all named clientName plus a suffix, and leaving
    // them out keeps the app from connecting to itself.
    bool ownPort(const std::string& name) const { return name.rfind(cfg.clientName, 0) == 0; }

    // Tells the UI thread that an input port has gone; posted after every message it sent.
    void tellGone(int port, double timeMs) {
        std::shared_ptr<const GoneHandler> g;
        {
            std::lock_guard lock(mu);
            g = goneHandler;
        }
        if (g && *g && cfg.poster) cfg.poster->post([g, port, timeMs] { (*g)(port, timeMs); });
    }

    void tellOnce(const std::string& what, const std::string& textKey, const std::vector<std::string>& values) {
        if (toldNames.insert(what).second) tellPlayer(textKey, values);
    }

    void scan() {
        if (!sys) {
            {
                std::optional<System> s = openSystem(choose(cfg.api, cfg.clientName), cfg.clientName);
                std::lock_guard out(outMu);
                if (s) sys.emplace(std::move(*s));
            }
            if (!sys) {
                if (!toldMissing && cfg.tellWhenMissing && cfg.api != MidiApi::None)
                    tellPlayer("NoMidiSystem");
                toldMissing = true;
                std::lock_guard lock(mu);
                system.clear();
                portList = {};
                return;
            }
            std::lock_guard lock(mu);
            system = apiName(sys->api);
        }

        // A JACK server that has stopped: its clients are dead, so they are let go and the
        // next scans look for a server again.
        bool serverGone = false;
        {
            std::lock_guard out(outMu);  // the sender uses the output's client
            serverGone = sys->gone();
            if (serverGone) {
                const double at = now();
                for (auto& [name, in] : inputs) {
                    keepForever(in->in.release());
                    keepForever(in->jack.release());
                    tellGone(in->port, at);
                }
                inputs.clear();
                sys->abandon();
                sys.reset();
            }
        }
        if (serverGone) {
            tellPlayer("JackStopped");
            logLine("MIDI: the JACK server has stopped");
            toldMissing = true;
            outMissed = 0;
            std::lock_guard lock(mu);
            system.clear();
            portList = {};
            outputName.clear();
            listeningNames.clear();
            return;
        }

        MidiPortList found;
        try {
            found.inputs = portNames(*sys->lister);
            std::lock_guard out(outMu);
            found.outputs = sys->outputs();
        } catch (const RtMidiError& e) {
            logLine("MIDI: listing ports: " + e.getMessage());
        }
        std::erase_if(found.inputs, [&](const std::string& n) { return ownPort(n); });
        std::erase_if(found.outputs, [&](const std::string& n) { return ownPort(n); });

        std::string inName, outName;
        bool all = false;
        {
            std::lock_guard lock(mu);
            portList = found;
            inName = wantedIn;
            all = listenWanted && wantedIn.empty();
            if (!listenWanted) inName.clear();
            outName = wantedOut;
        }

        // The inputs wanted now.
        std::set<std::string> want;
        if (all) {
            want.insert(found.inputs.begin(), found.inputs.end());
        } else if (!inName.empty()) {
            const int i = matchPort(found.inputs, inName);
            if (i >= 0) want.insert(found.inputs[static_cast<size_t>(i)]);
            else
                tellOnce("in:" + inName, "MidiInMissing", {printablePortName(inName)});
        }
        const double scannedAt = now();
        for (auto it = inputs.begin(); it != inputs.end();) {
            Input& in = *it->second;
            if (want.count(it->first)) {
                in.missed = 0;
            } else if (in.missed++ == 0) {
                in.missedMs = scannedAt;
            }
            if (in.missed >= kGoneAfter) {
                logLine("MIDI: no longer listening to " + it->first);
                const int port = in.port;
                const double goneAt = in.missedMs;
                // Closed first: nothing it sends can come after the word that it has gone.
                it = inputs.erase(it);
                tellGone(port, goneAt);
            } else {
                ++it;
            }
        }
        for (const std::string& name : want) {
            if (inputs.count(name)) continue;
            const auto pos = std::find(found.inputs.begin(), found.inputs.end(), name);
            try {
                auto in = std::make_unique<Input>();
                in->owner = this;
                in->port = ++lastPort;
                if (sys->api == MidiApi::Jack) {
                    std::string why;
                    in->jack = JackMidiPort::open(cfg.clientName + " In", "in", JackMidiPort::Direction::In,
                                                  &Impl::receivedBytes, in.get(), &why);
                    if (!in->jack) throw RtMidiError(why, RtMidiError::DRIVER_ERROR);
                    if (!in->jack->connect(name)) throw RtMidiError("the port did not open", RtMidiError::DRIVER_ERROR);
                    inputs.emplace(name, std::move(in));
                    logLine("MIDI: listening to " + name);
                    continue;
                }
                in->in = std::make_unique<RtMidiIn>(rtApi(sys->api), cfg.clientName + " In");
                in->in->setErrorCallback(rtmidiQuiet, nullptr);
                in->in->ignoreTypes(true, true, true);
                in->in->setCallback(&Impl::received, in.get());
                // The lister's numbering; the new client sees the same ports unless one came
                // or went in between, which the name check of the next scan mends.
                const unsigned index = static_cast<unsigned>(pos - found.inputs.begin());
                unsigned n = in->in->getPortCount(), at = n;
                for (unsigned i = 0; i < n; ++i)
                    if (in->in->getPortName(i) == name) at = i;
                if (at == n) at = index;
                in->in->openPort(at, "in");
                if (!in->in->isPortOpen()) throw RtMidiError("the port did not open", RtMidiError::DRIVER_ERROR);
                inputs.emplace(name, std::move(in));
                logLine("MIDI: listening to " + name);
            } catch (const RtMidiError& e) {
                tellOnce("open:" + name, "MidiInNotOpened", {printablePortName(name), e.getMessage()});
            }
        }

        // The output.
        std::string connected;
        {
            std::lock_guard out(outMu);
            std::string current;
            {
                std::lock_guard lock(mu);
                current = outputName;
            }
            int i = outName.empty() ? -1 : matchPort(found.outputs, outName);
            std::string target = i >= 0 ? found.outputs[static_cast<size_t>(i)] : "";
            // The port still wanted but not listed this time: kept for a few scans.
            const bool stillWanted = !current.empty() && matchPort({current}, outName) == 0;
            if (target.empty() && stillWanted && ++outMissed < kGoneAfter) target = current;
            if (!target.empty()) outMissed = target == current && i < 0 ? outMissed : 0;
            if (target != current) {
                sys->closeOutput();
                current.clear();
                if (!target.empty()) {
                    try {
                        // Gone since the listing: the next scan looks again.
                        if (sys->openOutput(target)) current = target;
                    } catch (const RtMidiError& e) {
                        tellOnce("openout:" + target, "MidiOutNotOpened", {printablePortName(target), e.getMessage()});
                    }
                }
            }
            if (!outName.empty() && target.empty())
                tellOnce("out:" + outName, "MidiOutMissing", {printablePortName(outName)});
            connected = current;
        }

        std::lock_guard lock(mu);
        outputName = connected;
        listeningNames.clear();
        for (const auto& [name, in] : inputs) listeningNames.push_back(name);
    }

    // mu is held except during scan(), which locks it itself.
    void scanLoop() {
        std::unique_lock lock(mu);
        while (!stopping) {
            lock.unlock();
            scan();
            lock.lock();
            ++scans;
            scanned.notify_all();
            // No system: look again less often.
            const double wait = system.empty() ? std::max(cfg.scanMs, 2000.0) : cfg.scanMs;
            // rescan is part of the condition, so a request made while a scan was running ends
            // this wait at once instead of being lost.
            stopCv.wait_for(lock, std::chrono::duration<double, std::milli>(wait), [&] { return stopping || rescan; });
            rescan = false;
        }
    }

    void sendLoop() {
        std::unique_lock lock(qMu);
        while (!stopping) {
            if (queue.empty()) {
                qCv.wait(lock);
                continue;
            }
            const double wait = queue.top().due - now();
            if (wait > 0) {
                // The app's clock may be virtual (tests), so look at it again every few ms.
                qCv.wait_for(lock, std::chrono::duration<double, std::milli>(std::min(wait, 5.0)));
                continue;
            }
            const MidiMessage m = queue.top().m;
            queue.pop();
            lock.unlock();
            {
                std::lock_guard out(outMu);
                if (sys && sys->outputOpen()) {
                    const unsigned char bytes[3] = {m.status, m.data1, m.data2};
                    try {
                        sys->send(bytes, static_cast<size_t>(m.size));
                    } catch (const RtMidiError& e) {
                        logLine("MIDI: sending: " + e.getMessage());
                    }
                }
            }
            lock.lock();
        }
    }
};

RtMidiService::RtMidiService(Config cfg) : impl_(std::make_unique<Impl>()) {
    // The config must be in place before the threads start, since both read it without a lock.
    impl_->cfg = std::move(cfg);
    Impl* m = impl_.get();
    m->scanner = std::thread([m] { m->scanLoop(); });
    m->sender = std::thread([m] { m->sendLoop(); });
}

RtMidiService::~RtMidiService() {
    Impl& m = *impl_;
    {
        std::lock_guard a(m.mu);
        std::lock_guard b(m.qMu);
        m.stopping = true;
    }
    m.stopCv.notify_all();
    m.qCv.notify_all();
    m.scanner.join();
    m.sender.join();
    // The note-offs not yet sent go out now, so nothing is left hanging on the synth; what
    // was still to start is dropped.
    while (!m.queue.empty()) {
        const MidiMessage msg = m.queue.top().m;
        m.queue.pop();
        const bool off = msg.kind() == kNoteOff || (msg.kind() == kNoteOn && msg.data2 == 0);
        if (!off || !m.sys || !m.sys->outputOpen()) continue;
        const unsigned char bytes[3] = {msg.status, msg.data1, msg.data2};
        try {
            m.sys->send(bytes, static_cast<size_t>(msg.size));
        } catch (const RtMidiError& e) {
            logLine("MIDI: sending: " + e.getMessage());
        }
    }
    m.inputs.clear();
    m.sys.reset();
}

std::string RtMidiService::systemName() const {
    std::lock_guard lock(impl_->mu);
    return impl_->system;
}

MidiPortList RtMidiService::ports() const {
    std::lock_guard lock(impl_->mu);
    return impl_->portList;
}

void RtMidiService::listen(const std::string& port, std::function<void(const MidiMessage&)> onMessage,
                           std::function<void(int port, double timeMs)> onGone) {
    std::lock_guard lock(impl_->mu);
    impl_->wantedIn = port;
    impl_->listenWanted = true;
    impl_->handler = onMessage ? std::make_shared<const Handler>(std::move(onMessage)) : nullptr;
    impl_->goneHandler = onGone ? std::make_shared<const GoneHandler>(std::move(onGone)) : nullptr;
}

void RtMidiService::setOutput(const std::string& port) {
    std::lock_guard lock(impl_->mu);
    impl_->wantedOut = port;
}

void RtMidiService::send(const MidiMessage& m, double dueMs) {
    if (m.size <= 0) return;
    {
        std::lock_guard lock(impl_->qMu);
        // seq is taken under the lock, so messages due at the same time leave in the order they
        // were queued.
        impl_->queue.push({dueMs, impl_->seq++, m});
    }
    impl_->qCv.notify_one();
}

bool RtMidiService::waitForScan(double timeoutMs) {
    std::unique_lock lock(impl_->mu);
    // One whole scan that began after this call.
    const uint64_t target = impl_->scans + 2;
    // Cuts short one pause only. If the scanner is idle, the second scan follows after the usual
    // interval, so the timeout has to allow for it.
    impl_->rescan = true;
    impl_->stopCv.notify_all();
    return impl_->scanned.wait_for(lock, std::chrono::duration<double, std::milli>(timeoutMs),
                                   [&] { return impl_->scans >= target; });
}

std::vector<std::string> RtMidiService::listening() const {
    std::lock_guard lock(impl_->mu);
    return impl_->listeningNames;
}

std::string RtMidiService::connectedOutput() const {
    std::lock_guard lock(impl_->mu);
    return impl_->outputName;
}

MidiSystemReport probeMidiSystem(MidiApi api, const std::string& clientName) {
    MidiSystemReport r;
    std::optional<System> sys = openSystem(choose(api, clientName), clientName);
    if (!sys) return r;
    r.system = apiName(sys->api);
    try {
        r.ports.inputs = portNames(*sys->lister);
        r.ports.outputs = sys->outputs();
    } catch (const RtMidiError& e) {
        logLine("MIDI: listing ports: " + e.getMessage());
    }
    auto own = [&](const std::string& n) { return n.rfind(clientName, 0) == 0; };
    std::erase_if(r.ports.inputs, own);
    std::erase_if(r.ports.outputs, own);
    return r;
}

}  // namespace hm
