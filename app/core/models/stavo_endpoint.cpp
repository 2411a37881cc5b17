/*
 * Reads and writes the event's server addresses through one field table, so every key is read and
 * written under the same name.
 */
#include "stavo_endpoint.h"

#include "record_fields.h"

namespace {
// Each row pairs a JSON key with the member it fills; an address added to the header without a row
// here is neither read nor written.
const std::initializer_list<RecordField<StavoEndpoint>> endpointFields = {
    {"authorizationUrl", &StavoEndpoint::authorizationUrl},
    {"eventRegistrationUrl", &StavoEndpoint::eventRegistrationUrl},
    {"exportUrl", &StavoEndpoint::exportUrl},
    {"fileUrl", &StavoEndpoint::fileUrl},
    {"logoutUrl", &StavoEndpoint::logoutUrl},
    {"profileUrl", &StavoEndpoint::profileUrl},
    {"sessionUrl", &StavoEndpoint::sessionUrl},
    {"socketUrl", &StavoEndpoint::socketUrl},
    {"tokenUrl", &StavoEndpoint::tokenUrl},
    {"topicUrl", &StavoEndpoint::topicUrl},
    {"getS3UploadUrl", &StavoEndpoint::getS3UploadUrl},
    {"hintsUrl", &StavoEndpoint::hintsUrl},
    {"macosUpdateUrl", &StavoEndpoint::macosUpdateUrl},
    {"windowsUpdateUrl", &StavoEndpoint::windowsUpdateUrl},
    {"timerSocketUrl", &StavoEndpoint::timerSocketUrl},
};
} // namespace

void StavoEndpoint::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](StavoEndpoint &next) { readFields(next, jsonFields::asObject(json, "endpoint"), endpointFields); });
}

Json StavoEndpoint::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, endpointFields);
    return map;
}
