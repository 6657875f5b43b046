#pragma once

namespace lmt::server {

// The link's times, as parameters so tests can shorten them.
struct EngineTiming {
    int ackWaitMs = 500;         // wait for ACK before sending a frame again
    int transmissions = 3;       // a frame goes out at most this often
    int byteGapMs = 100;         // silence inside a frame that interrupts it
    int aliveMs = 2000;          // alive message while connected
    int statusMs = 1000;         // status tick (Lost -> Searching, label)
    int searchStartMs = 10;      // scheduler interval when the search starts
    int searchIntervalMs = 1000; // scheduler interval while searching after a reply
    int afterAckMs = 0;          // next frame after an ACK while connected
    // A read not answered within this long after it went out (three
    // transmissions of the request, three of the answer) is forgotten.
    int answerWindowMs = 3000;
    // An ACKed alive must be answered within this long; after this many
    // unanswered alives in a row the device has lost its login (a power dip
    // too short to miss an ACK): the link counts as lost and logs in again.
    int aliveAnswerMs = 1000;
    int aliveMissesToLose = 2;
    int dispatchRetryMs = 100; // a dispatch pass that had to stop tries again
    int portRetryMs = 1000;    // no port opens: look again after this
    int bootProbeTickMs = 200; // F0 resent this often while looking for a bootloader
    int bootProbeAttempts = 15;
    int indicatorTickMs = 100;
};

} // namespace lmt::server
