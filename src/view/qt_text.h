#pragma once
// The core's UTF-8 texts as Qt strings.

#include <QString>
#include <string_view>

namespace tessary {

[[nodiscard]] inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tessary
