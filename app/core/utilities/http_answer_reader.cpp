/*
 * Parses an HTTP/1.x answer incrementally with a small state machine. read feeds bytes to
 * _readHead until a final status line and headers are parsed, which fixes the body's framing. It
 * then feeds them to _readBody, which passes body bytes to onBody by length, by chunk sizes or
 * until closed() is called. Interim 1xx heads are skipped. A malformed or oversized head or chunk
 * line moves the step to broken, after which read returns false and takes nothing more.
 */
#include "http_answer_reader.h"

#include <algorithm>
#include <cstring>

namespace {
// A head or a chunk line larger than this is not HTTP.
constexpr qsizetype maxHeadBytes = 64 * 1024;
} // namespace

QByteArray HttpAnswerReader::header(const QByteArray &name) const
{
    // A linear search; when a header repeats, the first match wins.
    for (const auto &[key, value] : _headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<qint64> HttpAnswerReader::announcedLength() const
{
    return _framing == Framing::length ? _announced : std::nullopt;
}

bool HttpAnswerReader::read(const char *data, qsizetype size)
{
    const char *end = data + size;
    while (data < end && (_step == Step::head || _step == Step::body)) {
        const char *next = _step == Step::head ? _readHead(data, end) : _readBody(data, end);
        // A reader that took nothing without changing step is waiting for more bytes; breaking
        // keeps the loop from spinning.
        if (next == data && (_step == Step::head || _step == Step::body))
            break; // more bytes needed
        data = next;
    }
    // A finished head with no body left to read (204, or a length of 0) ends here too.
    if (_step == Step::body && _framing == Framing::length && _remaining == 0)
        _step = Step::done;
    return _step != Step::broken;
}

void HttpAnswerReader::closed()
{
    // Only a body framed by the connection's end completes here; a length or chunked body cut
    // short stays in the body step.
    if (_step == Step::body && _framing == Framing::untilClose)
        _step = Step::done;
}

void HttpAnswerReader::_deliver(const char *data, qsizetype size)
{
    if (size > 0 && onBody)
        onBody(data, size);
}

const char *HttpAnswerReader::_readHead(const char *data, const char *end)
{
    // The head's end may lie across two reads: look again from just before what is new.
    const auto before = _head.size();
    // At most maxHeadBytes + 4 bytes are buffered, so a head that never ends cannot grow _head
    // without bound.
    const auto taken = std::min<qsizetype>(end - data, maxHeadBytes + 4 - before);
    _head.append(data, taken);
    // The search starts 3 bytes before the new data, so a terminator split as "\r\n\r" and "\n"
    // across two reads is found; with before = 10 it starts at 7.
    const auto headEnd = _head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
    if (headEnd < 0) {
        if (_head.size() > maxHeadBytes)
            _step = Step::broken;
        return data + taken;
    }
    // headEnd + 4 is the head's length in _head; subtracting the bytes held from earlier reads
    // gives the offset in this read. With before 10 and headEnd 12, rest is data + 6.
    const char *rest = data + (headEnd + 4 - before);
    // Split on '\n' only; the '\r' ending each line is removed by trimmed below.
    const auto lines = _head.left(headEnd).split('\n');
    _head.clear();

    const auto statusLine = lines.first().trimmed();
    const auto firstSpace = statusLine.indexOf(' ');
    const auto secondSpace = firstSpace < 0 ? -1 : statusLine.indexOf(' ', firstSpace + 1);
    bool number = false;
    // The code is the text between the first two spaces, or up to the line's end without a second
    // space: "HTTP/1.1 200 OK" gives 200 and the reason "OK".
    const int code = statusLine.mid(firstSpace + 1, secondSpace < 0 ? -1 : secondSpace - firstSpace - 1).toInt(&number);
    if (!statusLine.startsWith("HTTP/1.") || firstSpace < 0 || !number || code < 100 || code > 999) {
        _step = Step::broken;
        return rest;
    }
    // An interim head sets only continued (for 100); its headers are never kept, and parsing
    // restarts on the next head in the same bytes.
    if (code < 200) {
        _continued = _continued || code == 100;
        return rest; // the final answer's head follows
    }
    _status = code;
    _reason = secondSpace < 0 ? QByteArray() : statusLine.mid(secondSpace + 1);
    _framing = Framing::untilClose;
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const auto name = lines[i].left(colon).trimmed();
        const auto value = lines[i].mid(colon + 1).trimmed();
        _headers.append({name, value});
        // Chunked framing wins over any Content-Length, in whichever order they come.
        if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0 && value.toLower().contains("chunked")) {
            _framing = Framing::chunked;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            const auto announced = value.toLongLong(&number);
            // Two different lengths: which one frames the body cannot be known.
            if (!number || announced < 0 || (length && *length != announced)) {
                _step = Step::broken;
                return rest;
            }
            length = announced;
        }
    }
    // With neither chunked encoding nor a length, the body runs until closed().
    if (_framing != Framing::chunked && length) {
        _framing = Framing::length;
        _announced = length;
        _remaining = *length;
    }
    // 204 and 304 carry no body, so the answer is done right after its head.
    _step = (_status == 204 || _status == 304) ? Step::done : Step::body;
    return rest;
}

bool HttpAnswerReader::_takeLine(const char *&data, const char *end)
{
    const auto *lineFeed = static_cast<const char *>(std::memchr(data, '\n', end - data));
    const auto *stop = lineFeed ? lineFeed + 1 : end;
    _line.append(data, stop - data);
    data = stop;
    if (!lineFeed) {
        if (_line.size() > maxHeadBytes)
            _step = Step::broken;
        return false;
    }
    // Strips a CRLF or a bare LF.
    _line.chop(_line.endsWith("\r\n") ? 2 : 1);
    return true;
}

const char *HttpAnswerReader::_readBody(const char *data, const char *end)
{
    if (_framing == Framing::untilClose) {
        _deliver(data, end - data);
        return end;
    }
    if (_framing == Framing::length) {
        // Bytes past the announced length are dropped and end is returned, so read takes nothing
        // more.
        const auto taken = std::min<qint64>(_remaining, end - data);
        _deliver(data, taken);
        _remaining -= taken;
        if (_remaining == 0)
            _step = Step::done;
        return end; // what follows the body is not ours
    }
    while (data < end && _step == Step::body) {
        if (_chunk == ChunkStep::data) {
            const auto taken = std::min<qint64>(_remaining, end - data);
            _deliver(data, taken);
            data += taken;
            _remaining -= taken;
            if (_remaining == 0)
                _chunk = ChunkStep::dataEnd;
            continue;
        }
        if (!_takeLine(data, end))
            break;
        const auto line = std::exchange(_line, QByteArray());
        switch (_chunk) {
        case ChunkStep::size: {
            bool number = false;
            // Extensions after ';' are ignored and the size is hexadecimal: "1a;x=y" gives 26.
            _remaining = line.split(';').first().trimmed().toLongLong(&number, 16);
            if (!number || _remaining < 0) {
                _step = Step::broken;
                return data;
            }
            // A zero-size chunk ends the data; trailer lines are read and discarded until the
            // empty one.
            _chunk = _remaining == 0 ? ChunkStep::trailers : ChunkStep::data;
            break;
        }
        case ChunkStep::dataEnd:
            // Each chunk's data must be followed by an empty line, or the answer is broken.
            if (!line.isEmpty()) {
                _step = Step::broken;
                return data;
            }
            _chunk = ChunkStep::size;
            break;
        case ChunkStep::trailers:
            if (line.isEmpty())
                _step = Step::done;
            break;
        case ChunkStep::data:
            break;
        }
    }
    return data;
}
