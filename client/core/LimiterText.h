#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lmt::client {

// Texts in limiter memory are single-byte characters in fixed-width fields.

// The field's bytes: the text's characters (one byte each; a character
// without a single-byte form becomes '?', a 0 character becomes `pad`), cut
// to `width` and filled up to it with `pad`.
QByteArray LimiterFieldBytes(const QString& text, int width, char pad);

// The text of a field: its characters up to the first 0 byte, or up to the
// first 255 (erased memory), or to the field's end.
QString LimiterFieldText(QByteArrayView bytes);

} // namespace lmt::client
