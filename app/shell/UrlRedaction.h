#pragma once

#include <QString>

namespace lumelo {

// Takes the secrets out of the addresses in a text before it is logged or reported: every
// "scheme://" address loses its user info, its query and its fragment (download links carry
// their ticket in the query). The rest of the text stays as it is.
// Any thread (no state).
class UrlRedaction
{
public:
    static QString redact(const QString& text);
};

} // namespace lumelo
