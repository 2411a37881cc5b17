// libFuzzer target: the event configuration, session and topic records read from arbitrary JSON.
// Reading may fail with the record's error, never crash; a configuration read once reads back
// from its own JSON to the same record.

#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/models/topic.h"

#include <cstdint>
#include <cstdlib>

namespace {

template<typename F>
void expectOnlyRecordErrors(F &&read)
{
    try {
        read();
    } catch (const NvException &) {
        // The record's own failure: fine.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    expectOnlyRecordErrors([&] {
        const auto stavo = Stavo::read(json);
        if (!(Stavo::read(stavo.toJson()) == stavo))
            std::abort();
        Stavo registered = stavo;
        registered.fromJson(Stavo().toJson());
        if (!(registered == Stavo()))
            std::abort();
    });
    expectOnlyRecordErrors([&] { Session::read(json).toJson(); });
    expectOnlyRecordErrors([&] {
        const auto topic = Topic::read(json);
        if (Topic::read(topic.toJson()).toJson() != topic.toJson())
            std::abort();
    });
    return 0;
}
