#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

// An HTTP/1.x answer read as it arrives off a connection of our own: interim (1xx) answers, then
// the final status line and headers, then the body framed by "Content-Length", by chunks or by the
// end of the connection. Body bytes go to onBody as they are framed, straight from the bytes read:
// a body of gigabytes is never held or copied here.
class HttpAnswerReader {
public:
    enum class Step { head, body, done, broken };

    // The final answer's body, piece by piece (the bytes are valid during the call only).
    std::function<void(const char *data, qsizetype size)> onBody;

    // Reads `size` bytes; false once they are not an HTTP answer.
    bool read(const char *data, qsizetype size);
    bool read(const QByteArray &bytes) { return read(bytes.constData(), bytes.size()); }
    // The connection ended: completes an answer whose body runs to the end of it.
    void closed();

    Step step() const { return _step; }
    // The final status (0 until its head has been read) and its reason phrase.
    int status() const { return _status; }
    const QByteArray &reason() const { return _reason; }
    // A "100 Continue" came.
    bool continued() const { return _continued; }
    // The final answer's headers, names and values as sent.
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return _headers; }
    // The first value of the header `name` (any case), empty when it is not there.
    QByteArray header(const QByteArray &name) const;
    // The body's announced length; none for a chunked body or one that runs to the end.
    std::optional<qint64> announcedLength() const;

private:
    enum class Framing { length, chunked, untilClose };
    enum class ChunkStep { size, data, dataEnd, trailers };

    // Each takes what it can from the front of [data, end) and returns the new front; it leaves
    // the step as it is while more bytes are needed.
    const char *_readHead(const char *data, const char *end);
    const char *_readBody(const char *data, const char *end);
    // Reads one line (up to CRLF) into _line; false while it is incomplete.
    bool _takeLine(const char *&data, const char *end);
    void _deliver(const char *data, qsizetype size);

    Step _step = Step::head;
    int _status = 0;
    QByteArray _reason;
    bool _continued = false;
    QList<QPair<QByteArray, QByteArray>> _headers;
    QByteArray _head; // of the head being read
    QByteArray _line; // of the chunk line being read
    Framing _framing = Framing::untilClose;
    ChunkStep _chunk = ChunkStep::size;
    qint64 _remaining = 0;
    std::optional<qint64> _announced;
};
