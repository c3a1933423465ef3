#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One message between the window and a reader process: a kind and a payload
// of values written one after another (integers, texts, float arrays) and
// read back in the same order. Both ends run the same build, so values travel
// in the machine's own byte order.
class ReaderMessage
{
public:
    enum Kind : std::uint32_t {
        None = 0,
        // Window to reader.
        Open = 1,           // path, format (FormatRegistry), velocity u, velocity v, level, no velocity
        Read = 2,           // timestep, the count of channels wanted, then each channel's number
        MapLines = 3,       // kind (MapLineSource::Kind), detail (MapLineSource::Detail)
        // Reader to window.
        Console = 10,       // stream (0 standard output, 1 standard error), text
        Opened = 11,        // what open() found (see ReaderServer)
        Values = 12,        // the channels' lengths (0: not read); their floats lie one after another in the shared memory
        Unreadable = 14,    // the timestep cannot be read
        MapLinesRead = 15,  // read (1) or not (0), the reason, then MapLines::toArrays when read
    };

    explicit ReaderMessage(std::uint32_t kind = None) : messageKind(kind) {}

    // How moving bytes through a socket came out.
    enum class Transfer { Done, Ended, TimedOut, Failed };
    // Writes one message: a header (kind, payload size) and the payload.
    // Never raises SIGPIPE: a peer that is gone makes it return false.
    bool write(int socket) const;
    // A whole message whose payload is at most maxSize bytes; its header and
    // its payload each come within timeoutMs of the last byte that arrived
    // (negative: no limit).
    Transfer read(int socket, int timeoutMs, std::uint64_t maxSize);

    std::uint32_t kind() const { return messageKind; }

    void putInt(std::int64_t value);
    void putText(const std::string &text);
    void putFloats(const std::vector<float> &values);
    void putInts(const std::vector<int> &values);
    void putTexts(const std::vector<std::string> &texts);

    // Each false, leaving value alone, when the payload holds no such value
    // at the read position.
    bool getInt(std::int64_t &value);
    bool getInt(int &value);
    bool getText(std::string &text);
    bool getFloats(std::vector<float> &values);
    bool getInts(std::vector<int> &values);
    bool getTexts(std::vector<std::string> &texts);

private:
    bool take(void *target, std::size_t size);

    std::uint32_t messageKind;
    std::string bytes;
    std::size_t at = 0;     // read position in bytes
};
