#include "journal.h"

#include "docstore_exception.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace docstore {

namespace {

enum class LineResult { ok, invalidJson, stop };

// Reads one line of the journal into the state. The first line read must be a header.
LineResult readLine(JournalState &state, const char *begin, const char *end, bool firstLine)
{
    // The JSON parser takes a NUL byte for the end of its input and would accept what stands
    // before it; no valid line holds one.
    if (std::memchr(begin, 0, static_cast<size_t>(end - begin)))
        return LineResult::invalidJson;
    Json line = Json::parse(begin, end, nullptr, /*allow_exceptions=*/false);
    if (line.is_discarded())
        return LineResult::invalidJson;
    const bool isRecord = line.is_object() && line.contains("key");
    const bool isHeader = line.is_object() && !isRecord && line.contains("version");
    if (firstLine && !isHeader) {
        state.corrupt = true;
        return LineResult::stop;
    }
    if (isHeader) {
        ++state.lineCount;
        state.header = std::move(line);
        return LineResult::ok;
    }
    const auto key = isRecord ? Key::fromJson(line["key"]) : std::nullopt;
    if (!key) {
        // Neither a record nor a header: passed over like a damaged line, so that the records
        // after it are not lost.
        ++state.skippedLines;
        state.corrupt = true;
        return LineResult::ok;
    }
    ++state.lineCount;
    const auto storeIt = line.find("store");
    const QString store = storeIt != line.end() && storeIt->is_string()
        ? QString::fromStdString(storeIt->get_ref<const std::string &>())
        : mainStore;
    const auto deleted = line.find("deleted");
    if (deleted != line.end() && *deleted == true) {
        applyRecord(state, store, *key, std::nullopt);
        return LineResult::ok;
    }
    const auto value = line.find("value");
    if (value == line.end() || value->is_null()) {
        // A damaged record line: passed over, and the file is repaired.
        --state.lineCount;
        ++state.skippedLines;
        state.corrupt = true;
        return LineResult::ok;
    }
    applyRecord(state, store, *key, compactText(*value));
    return LineResult::ok;
}

// One pass over the file. false: strict reading met a line that is not valid UTF-8 JSON.
bool readPass(QFile &file, JournalState &state, bool safeMode)
{
    bool firstLine = true;
    QByteArray buffer;
    while (!file.atEnd()) {
        buffer = file.readLine();
        qsizetype size = buffer.size();
        // Only the last line can lack its line feed; the next line appended would join it.
        state.missingFinalLineFeed = size > 0 && buffer[size - 1] != '\n';
        if (size > 0 && buffer[size - 1] == '\n')
            --size;
        if (!safeMode && size > 0 && buffer[size - 1] == '\r')
            --size;
        const char *begin = buffer.constData();
        switch (readLine(state, begin, begin + size, firstLine)) {
        case LineResult::ok:
            firstLine = false;
            break;
        case LineResult::stop:
            return true;
        case LineResult::invalidJson:
            if (!safeMode)
                return false;
            ++state.skippedLines;
            state.corrupt = true;
            break;
        }
    }
    return true;
}

std::string jsonText(const QString &text)
{
    return Json(text.toStdString()).dump();
}

} // namespace

std::string compactText(const Json &value)
{
    auto text = value.dump();
    // dump() grows its buffer by doubling; the records stay in memory for the whole run.
    text.shrink_to_fit();
    return text;
}

int JournalState::version() const
{
    if (!header)
        return 0;
    const auto it = header->find("version");
    return it != header->end() && it->is_number_integer() ? it->get<int>() : 0;
}

int JournalState::recordCount() const
{
    int count = 0;
    for (const auto &[name, records] : stores)
        count += static_cast<int>(records.size());
    return count;
}

void applyRecord(JournalState &state, const QString &store, const Key &key, std::optional<std::string> value)
{
    auto &records = state.stores[store];
    const auto existing = records.find(key);
    if (existing != records.end())
        ++state.obsoleteCount;
    if (!value) {
        if (existing != records.end())
            records.erase(existing);
        return;
    }
    if (existing != records.end())
        existing->second = std::move(*value);
    else
        records.emplace(key, std::move(*value));
}

JournalState readJournal(const QString &path)
{
    JournalState state;
    QFile file(path);
    if (!file.exists())
        return state;
    if (!file.open(QIODevice::ReadOnly))
        throw DocstoreException(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    if (readPass(file, state, false))
        return state;
    // Not clean UTF-8 JSON: start again, and pass over every line that cannot be read.
    state = JournalState();
    state.safeMode = true;
    file.seek(0);
    readPass(file, state, true);
    return state;
}

namespace lines {

QByteArray header(int version)
{
    return QByteArrayLiteral("{\"version\":") + QByteArray::number(version) + QByteArrayLiteral(",\"docstore\":1}\n");
}

QByteArray record(const QString &store, const Key &key, const std::string &valueText)
{
    std::string line = "{\"key\":" + key.toJson().dump();
    if (store != mainStore)
        line += ",\"store\":" + jsonText(store);
    line += ",\"value\":";
    line += valueText;
    line += "}\n";
    return QByteArray::fromStdString(line);
}

QByteArray deletion(const QString &store, const Key &key)
{
    std::string line = "{\"key\":" + key.toJson().dump() + ",\"deleted\":true";
    if (store != mainStore)
        line += ",\"store\":" + jsonText(store);
    line += "}\n";
    return QByteArray::fromStdString(line);
}

} // namespace lines

QString temporaryPath(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QLatin1Char('~') + info.fileName());
}

} // namespace docstore
