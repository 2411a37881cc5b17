#pragma once

#include <QString>
#include <QStringList>

class MimeResolver;

// Which downloaded files the program opens with their default application. Files come from the
// server: programs and scripts are never opened from here, and when the event lists the file
// types it accepts, nothing else is opened either.
namespace FileOpenPolicy {

// Throws NvException with a text for the operator when the file at `path` must not be opened.
// `acceptedTypes` are the event's media types or extensions ("application/pdf", "pptx"), matched
// as an upload is (MimeResolver::accepts); empty accepts every other type.
void check(const QString &path, const QStringList &acceptedTypes, const MimeResolver &types);

} // namespace FileOpenPolicy
