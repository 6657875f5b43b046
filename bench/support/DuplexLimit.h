#pragma once
// The most pipelined reads can get out of the limiter's serial line. The
// line is full duplex, and the device takes one command at a time: it ACKs
// a request when it takes it up, works on it, answers, and only then takes
// up the next. Its direction is the busier one and sets the pace - per read
// its ACK and its answer on the wire plus its working time - while the
// program's requests and ACKs travel the other way at the same time.

namespace lmt::bench {

inline constexpr int LineBaud = 38400;

// Milliseconds that `bytes` take on the line (8N1: ten bits a byte).
double LineMs(int bytes, int baud = LineBaud);

// The device's time for one read: its ACK (one byte) and its answer frame of
// `answerFrameBytes` (stuffing included) on the wire, and its working time.
double DeviceReadMs(int answerFrameBytes, double workMs, int baud = LineBaud);

// The limit of a run of reads, summed read by read; a run's share of it is
// at most 1 for anything the device can do.
class DuplexLimit {
public:
    void AddRead(int answerFrameBytes, double workMs, int baud = LineBaud) {
        ms_ += DeviceReadMs(answerFrameBytes, workMs, baud);
    }
    void AddReads(int reads, double readMs) { ms_ += reads * readMs; }
    double Ms() const { return ms_; }
    double ShareOf(double elapsedMs) const { return elapsedMs > 0 ? ms_ / elapsedMs : 0; }

private:
    double ms_ = 0;
};

} // namespace lmt::bench
