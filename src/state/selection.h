#pragma once
// myapp's slice for the instrument and the Sequencer's chord selection (the Coach keeps its own).
namespace hm {

struct SelectionState {
    int kbdType = 1;  // 1 silver vibraphone, 2 gold vibraphone, 3 marimba
    double keyWidth = 47;
    int pickIndex = 2, pickIndex2 = 1, pickIndex3 = 1;
    // The Coach has told that there is no microphone to listen to (it says so once a run).
    bool toldNoMicrophone = false;
};

}  // namespace hm
