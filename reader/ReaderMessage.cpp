/*
 * Packs values into a byte string and carries it over a stream socket as one frame, a fixed header
 * followed by the payload. The put methods append to the payload, and the get methods consume it
 * from the front through one shared read position, so a receiver must get values in the order they
 * were put. Nothing in the payload names a value's type; only the lengths before texts and arrays
 * are checked against what is left. A failed get puts the position back where it was, and a
 * successful read from a socket starts it at zero again.
 */
#include "reader/ReaderMessage.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Header
{
    // Sent as raw memory, so the layout is the wire format: 4 + 4 + 8 = 16 bytes. The middle field
    // fills the place where alignment would otherwise leave padding before size.
    std::uint32_t kind;
    std::uint32_t unused;
    std::uint64_t size;
};

bool writeFrame(int socket, std::uint32_t kind, const void *payload, std::size_t size)
{
    const Header header{kind, 0, size};
    const char *parts[2] = {reinterpret_cast<const char *>(&header), static_cast<const char *>(payload)};
    const std::size_t sizes[2] = {sizeof header, size};
    for (int p = 0; p < 2; ++p) {
        std::size_t done = 0;
        // send may accept only part of what it is given, so this goes on from the first unsent
        // byte. An empty payload skips the loop, and only the header goes out.
        while (done < sizes[p]) {
            const ssize_t sent = ::send(socket, parts[p] + done, sizes[p] - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            done += static_cast<std::size_t>(sent);
        }
    }
    return true;
}

ReaderMessage::Transfer readExactly(int socket, void *target, std::size_t size, int timeoutMs)
{
    using Transfer = ReaderMessage::Transfer;
    char *bytes = static_cast<char *>(target);
    std::size_t done = 0;
    while (done < size) {
        // The limit starts anew with each wait, so it bounds the silence between bytes, not the
        // whole transfer.
        if (timeoutMs >= 0) {
            pollfd waiting{socket, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return Transfer::Failed;
            if (ready == 0)
                return Transfer::TimedOut;
        }
        const ssize_t got = ::read(socket, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // A reset means the peer is gone just as an end of file does, so both count as Ended, even
        // in the middle of a frame.
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return Transfer::Ended;
        if (got < 0)
            return Transfer::Failed;
        done += static_cast<std::size_t>(got);
    }
    return Transfer::Done;
}

} // namespace

bool ReaderMessage::write(int socket) const
{
    return writeFrame(socket, messageKind, bytes.data(), bytes.size());
}

ReaderMessage::Transfer ReaderMessage::read(int socket, int timeoutMs, std::uint64_t maxSize)
{
    Header header{};
    Transfer transfer = readExactly(socket, &header, sizeof header, timeoutMs);
    if (transfer != Transfer::Done)
        return transfer;
    // Checked before the payload is allocated, so a huge size in the header cannot claim that much
    // memory. The payload stays unread in the socket, so no further message can be read from it
    // after this.
    if (header.size > maxSize)
        return Transfer::Failed;
    std::string payload(static_cast<std::size_t>(header.size), '\0');
    transfer = readExactly(socket, &payload[0], payload.size(), timeoutMs);
    // The old kind and payload are replaced only once the new payload is complete.
    if (transfer == Transfer::Done) {
        messageKind = header.kind;
        bytes = std::move(payload);
        at = 0;
    }
    return transfer;
}

void ReaderMessage::putInt(std::int64_t value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void ReaderMessage::putText(const std::string &text)
{
    // With the length in front, a text may hold any byte, zeros included. "ab" takes 8 + 2 = 10
    // bytes.
    putInt(static_cast<std::int64_t>(text.size()));
    bytes.append(text);
}

void ReaderMessage::putFloats(const std::vector<float> &values)
{
    putInt(static_cast<std::int64_t>(values.size()));
    if (!values.empty())
        bytes.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(float));
}

void ReaderMessage::putInts(const std::vector<int> &values)
{
    putInt(static_cast<std::int64_t>(values.size()));
    if (!values.empty())
        bytes.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(int));
}

void ReaderMessage::putTexts(const std::vector<std::string> &texts)
{
    putInt(static_cast<std::int64_t>(texts.size()));
    for (const std::string &text : texts)
        putText(text);
}

bool ReaderMessage::take(void *target, std::size_t size)
{
    // at never passes the end, so this subtraction cannot wrap, as at + size could.
    if (size > bytes.size() - at)
        return false;
    if (size > 0)
        std::memcpy(target, bytes.data() + at, size);
    at += size;
    return true;
}

bool ReaderMessage::getInt(std::int64_t &value)
{
    return take(&value, sizeof value);
}

bool ReaderMessage::getInt(int &value)
{
    std::int64_t wide = 0;
    const std::size_t before = at;
    // Integers always travel as 64 bits, so one that does not fit an int is refused here and can
    // still be read with the wide overload.
    if (!getInt(wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        at = before;
        return false;
    }
    value = static_cast<int>(wide);
    return true;
}

bool ReaderMessage::getText(std::string &text)
{
    const std::size_t before = at;
    std::int64_t size = 0;
    if (!getInt(size) || size < 0 || static_cast<std::uint64_t>(size) > bytes.size() - at) {
        at = before;
        return false;
    }
    text.assign(bytes, at, static_cast<std::size_t>(size));
    at += static_cast<std::size_t>(size);
    return true;
}

bool ReaderMessage::getFloats(std::vector<float> &values)
{
    const std::size_t before = at;
    std::int64_t count = 0;
    // Dividing what is left avoids the overflow that multiplying count could cause: with 20 bytes
    // left, at most 5 floats are accepted. So the resize stays within the payload's size, and the
    // take below has enough bytes.
    if (!getInt(count) || count < 0 || static_cast<std::uint64_t>(count) > (bytes.size() - at) / sizeof(float)) {
        at = before;
        return false;
    }
    values.resize(static_cast<std::size_t>(count));
    return take(values.data(), values.size() * sizeof(float));
}

bool ReaderMessage::getInts(std::vector<int> &values)
{
    const std::size_t before = at;
    std::int64_t count = 0;
    if (!getInt(count) || count < 0 || static_cast<std::uint64_t>(count) > (bytes.size() - at) / sizeof(int)) {
        at = before;
        return false;
    }
    values.resize(static_cast<std::size_t>(count));
    return take(values.data(), values.size() * sizeof(int));
}

bool ReaderMessage::getTexts(std::vector<std::string> &texts)
{
    const std::size_t before = at;
    std::int64_t count = 0;
    // Each text needs at least its 8-byte length, so 24 bytes left allow at most 3 texts. This
    // bounds the vector before any text is looked at.
    if (!getInt(count) || count < 0 || static_cast<std::uint64_t>(count) > (bytes.size() - at) / sizeof count) {
        at = before;
        return false;
    }
    // Filled apart from texts, so that a failure halfway leaves the caller's vector as it was.
    std::vector<std::string> read(static_cast<std::size_t>(count));
    for (std::string &text : read) {
        if (!getText(text)) {
            at = before;
            return false;
        }
    }
    texts = std::move(read);
    return true;
}
