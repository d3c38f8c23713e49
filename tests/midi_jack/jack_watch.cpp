// Stands in front of JACK's library in this test program, for the app's clients (their names
// begin with "Harmolin"): it keeps which clients run and records every port unregistered from
// a running one. JACK's library walks a running client's ports on its notification thread
// without a lock, so such an unregistering can crash the process now and then.
#include "jack_watch.h"

#include <dlfcn.h>
#include <jack/jack.h>

#include <mutex>
#include <set>

namespace {

std::mutex g_mutex;
std::set<jack_client_t*> g_running;
std::vector<std::string> g_unsafe;

template <class Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

bool ours(jack_client_t* client) {
    const char* name = client ? real<char* (*)(jack_client_t*)>("jack_get_client_name")(client) : nullptr;
    return name && std::string(name).rfind("Harmolin", 0) == 0;
}

}  // namespace

extern "C" {

int jack_activate(jack_client_t* client) {
    static auto next = real<int (*)(jack_client_t*)>("jack_activate");
    const int rc = next(client);
    if (rc == 0) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_running.insert(client);
    }
    return rc;
}

int jack_deactivate(jack_client_t* client) {
    static auto next = real<int (*)(jack_client_t*)>("jack_deactivate");
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_running.erase(client);
    }
    return next(client);
}

int jack_client_close(jack_client_t* client) {
    static auto next = real<int (*)(jack_client_t*)>("jack_client_close");
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_running.erase(client);
    }
    return next(client);
}

int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    static auto next = real<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_running.count(client) && ours(client))
            g_unsafe.push_back(std::string(real<const char* (*)(const jack_port_t*)>("jack_port_name")(port)));
    }
    return next(client, port);
}

}  // extern "C"

namespace hm::test {

std::vector<std::string> portsUnregisteredWhileRunning() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_unsafe;
}

}  // namespace hm::test
