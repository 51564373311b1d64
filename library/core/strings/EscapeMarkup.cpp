#include "core/strings/EscapeMarkup.h"

namespace corvale
{

YString EscapeMarkup(const YString& text, bool quotes)
{
    YString escaped;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text.GetAt(i);
        if (unit == u'&')
            escaped.Append("&amp;");
        else if (unit == u'<')
            escaped.Append("&lt;");
        else if (unit == u'>')
            escaped.Append("&gt;");
        else if (quotes && unit == u'"')
            escaped.Append("&quot;");
        else
            escaped.Append(unit);
    }
    return escaped;
}

} // namespace corvale
