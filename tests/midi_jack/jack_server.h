#pragma once
// A JACK server of the test's own on the dummy driver (no sound card), under a name no other
// test process uses, so parallel runs never meet. It is started by the constructor, answers
// before the constructor returns, and is stopped by the destructor; a server that does not go
// on SIGTERM is killed. A server never outlives the test program that started it.
#include <sys/types.h>

#include <string>

namespace hm::test {

class JackServer {
public:
    explicit JackServer(int periodFrames = 256, int rate = 48000);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }  // also in $JACK_DEFAULT_SERVER
    pid_t pid() const { return pid_; }

private:
    std::string name_;
    std::string log_;
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string error_;
};

}  // namespace hm::test
