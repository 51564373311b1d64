// The texts of a multiparameter's value and the parsing of typed texts: percentages, bank names,
// numbers interpolated between numeric bank names, bank numbers.

#include "core/values/YValueText.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/multiparameters/YMultiParameterStoredNames.h"
#include "plugin/multiparameters/YValueExpression.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{
namespace
{

// Holds a re-entry mark for a scope; a scope that finds it set does not hold it.
class YReentryMark
{
public:
    explicit YReentryMark(std::atomic<int32_t>& flag) noexcept : flag(flag)
    {
        int32_t idle = 0;
        held = flag.compare_exchange_strong(idle, 1, std::memory_order_acq_rel);
    }
    ~YReentryMark()
    {
        if (held)
            flag.store(0, std::memory_order_release);
    }
    YReentryMark(const YReentryMark&) = delete;
    YReentryMark& operator=(const YReentryMark&) = delete;
    bool IsHeld() const noexcept { return held; }

private:
    std::atomic<int32_t>& flag;
    bool held = false;
};

bool IsAsciiLetterOrDigit(char16_t unit) noexcept
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

char16_t LowerAscii(char16_t unit) noexcept { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit; }

// A bank name that reads as a number: it starts with a digit or a sign.
bool StartsNumeric(const YString& text) noexcept
{
    if (text.IsEmpty())
        return false;
    const char16_t first = text.GetAt(0);
    return (first >= u'0' && first <= u'9') || first == u'-' || first == u'+';
}

// The number of times the needle occurs in the text (ignoring A-Z case), each search starting one
// character after the previous hit, times the needle's length.
int32_t ContainedLength(const YString& text, const YString& needle)
{
    if (needle.IsEmpty())
        return 0;
    int32_t total = 0;
    int32_t at = text.FindNoCase(needle, 0);
    while (at >= 0)
    {
        total += needle.GetLength();
        at = text.FindNoCase(needle, at + 1);
    }
    return total;
}

// "{0}% {1}, {2}% {3}".
YString SharesText(double firstShare, const YString& first, double secondShare, const YString& second)
{
    YString text = YString::FromInteger(int64_t(std::nearbyint(firstShare)));
    text.Append("% ");
    text.Append(first.GetRef());
    text.Append(", ");
    text.Append(YString::FromInteger(int64_t(std::nearbyint(secondShare))).GetRef());
    text.Append("% ");
    text.Append(second.GetRef());
    return text;
}

// Bisection for the input in [a, b] where a rising or falling function f meets t: stops when the
// value is within dv or the interval is narrower than dx; answers the lower end.
template <typename Function>
double Bisect(double t, double a, double b, Function&& f, double dv, double dx)
{
    double g = f(a);
    while (std::fabs(g - t) > dv && a < b - dx)
    {
        const double m = (a + b) * 0.5;
        const double o = f(m);
        if ((t < o) != (t <= g))
        {
            b = m;
        }
        else
        {
            a = m;
            g = o;
        }
    }
    return a;
}

YValuePopupHook g_valuePopupHook = nullptr;

} // namespace

YValuePopupHook SetValuePopupHook(YValuePopupHook hook) noexcept
{
    const YValuePopupHook previous = g_valuePopupHook;
    g_valuePopupHook = hook;
    return previous;
}

double InvertEnvelopeShape(double t, double a, double b, YEnvelopeEvaluator& shape, double valueTolerance,
                           double positionTolerance)
{
    return Bisect(t, a, b, [&shape](double x) { return shape.GetValue(x); }, valueTolerance, positionTolerance);
}

int32_t LongestWordMatch(const YString& text, int32_t wordStart, int32_t wordLength, const YString& other)
{
    // The longest beginning of the word that occurs somewhere in the other text (ASCII letters
    // compared without case).
    for (int32_t length = wordLength; length > 0; --length)
    {
        for (int32_t at = 0; at + length <= other.GetLength(); ++at)
        {
            int32_t k = 0;
            while (k < length && LowerAscii(text.GetAt(wordStart + k)) == LowerAscii(other.GetAt(at + k)))
                ++k;
            if (k == length)
                return length;
        }
    }
    return 0;
}

int32_t MatchTextScore(const YString& name, const YString& text)
{
    const int32_t score = ContainedLength(name, text) + ContainedLength(text, name);
    if (score > 0)
        return score * 1000 - (name.GetLength() + text.GetLength());
    int32_t total = 0;
    int32_t i = 0;
    while (i < name.GetLength())
    {
        if (!IsAsciiLetterOrDigit(name.GetAt(i)))
        {
            ++i;
            continue;
        }
        const int32_t start = i;
        while (i < name.GetLength() && IsAsciiLetterOrDigit(name.GetAt(i)))
            ++i;
        total += LongestWordMatch(name, start, i - start, text);
    }
    return total;
}

YString YMultiParameter::GetBankName(int32_t bank) const
{
    const int32_t count = bankNames.Count();
    if (count <= 0)
        return YString();
    bank %= count;
    if (bank < 0)
        bank += count;
    return YString(bankNames[bank]);
}

double YMultiParameter::GetBankSpan() const noexcept
{
    return double(cyclicMode ? bankCount : bankCount - 1);
}

YString YMultiParameter::GetValueText(double x)
{
    if (minIsOff && x <= 1e-10)
        return YString::Literal("Off");
    if (maxIsOff && x + 1e-10 >= 1.0)
        return YString::Literal("Off");
    if (originIsOff && std::fabs(x - value.property.FractionToNormalized(value.property.origin)) <= 1e-10)
        return YString::Literal("Off");

    YReentryMark mark(textReentry);
    if (!mark.IsHeld())
        return FormatPercent(x);

    bool stepped = false;
    const int32_t steps = stepCount.property.Get();
    if (steps >= 2)
    {
        x = std::nearbyint(x * double(steps - 1)) / double(steps - 1);
        stepped = true;
    }

    int32_t shownMode = valueMode;
    if (mode != kBanks && shownMode != 1 && shownMode != 2 && shownMode != 9)
        shownMode = 0;
    const double n = GetBankSpan();
    const auto byName = [&] { return GetBankName(std::max(int32_t(std::nearbyint(x * n)), 0)); };
    const auto byNumber = [&] { return YString::FromDouble(x * n + 1.0, 2); };
    switch (shownMode)
    {
    case 1:
        return FormatPercentSigned(2.0 * x - 1.0);
    case 2:
        return FirstParameterText(x);
    case 3:
        return byName();
    case 4:
    {
        const double y = x * n;
        int32_t i = int32_t(y);
        double f = y - double(i);
        if (f > 0.999)
        {
            ++i;
            f = 0.0;
        }
        const YString first = i < 0 ? YString() : GetBankName(i);
        if (f < 0.001)
            return first;
        const YString second = i + 1 < 0 ? YString() : GetBankName(i + 1);
        return SharesText(100.0 - 100.0 * f, first, 100.0 * f, second);
    }
    case 5:
    case 6:
    {
        if (guiAllowSteppedContinuous && !stepped)
            return byName();
        const double y = x * n;
        const int32_t i = std::clamp(int32_t(y), 0, std::max(bankCount - 1, 0));
        const YString first = GetBankName(i);
        const YString second = GetBankName(i + 1);
        if (!StartsNumeric(first) || !StartsNumeric(second))
            return byName();
        const double a = first.ToDouble();
        const double b = second.ToDouble();
        const double f = y - double(i);
        double v = 0.0;
        if (shownMode == 5)
        {
            v = a + f * (b - a);
        }
        else
        {
            const double low = std::max(a, 1e-10);
            v = low * std::pow(std::max(b, 1e-10) / low, f);
        }
        YString text;
        if (v > 0.0001 && (first.GetAt(0) == u'+' || second.GetAt(0) == u'+'))
            text.Append(u'+');
        if (std::fabs(v) >= 1000.0)
            text.Append(YString::FromInteger(int64_t(std::nearbyint(v))).GetRef());
        else
            text.Append(YString::FromDouble(v, std::fabs(v) >= 100.0 ? 1 : 2).GetRef());
        // The unit: the first name from its first character that is no part of the number.
        int32_t unit = 0;
        while (unit < first.GetLength())
        {
            const char16_t c = first.GetAt(unit);
            if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
                break;
            ++unit;
        }
        text.Append(first.Mid(unit, first.GetLength() - unit).GetRef());
        return text;
    }
    case 7:
        return byNumber();
    case 8:
    {
        YString text = byNumber();
        text.Append(u' ');
        text.Append(byName().GetRef());
        return text;
    }
    case 9:
        // Without a template object (valueMode written directly, not through SetValueMode) the
        // value shows as percents.
        return valueExpression != nullptr ? valueExpression->Format(*this, x) : FormatPercent(x);
    default:
        return FormatPercent(x);
    }
}

void YMultiParameter::SetValueMode(int32_t mode)
{
    if (mode == kValueModeExpression && valueExpression == nullptr)
        valueExpression = std::make_unique<YValueExpression>();
    valueMode = mode;
}

double YMultiParameter::ParseValueText(const YString& text)
{
    // A text that is no value gives NaN, which every caller refuses: a typed "abc" must not set
    // the minimum. A parse asked while another runs (from another thread, or through a target
    // back into this one) cannot be answered now and is refused likewise.
    constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
    YReentryMark mark(parseReentry);
    if (!mark.IsHeld())
        return kNoValue;
    // "Off", where the text shows it, reads as the value that shows it (in GetValueText's order).
    if ((minIsOff || maxIsOff || originIsOff) && CompareNoCase(text.GetRef(), YTextRef("Off")) == 0)
    {
        if (minIsOff)
            return 0.0;
        if (maxIsOff)
            return 1.0;
        return value.property.FractionToNormalized(value.property.origin);
    }
    // A bank span of 0 (one bank, not cyclic) gives the first bank.
    const double n = GetBankSpan();
    const auto share = [n](double position) { return n > 0.0 ? std::clamp(position / n, 0.0, 1.0) : 0.0; };
    if (mode == kBanks)
    {
        switch (valueMode)
        {
        case 2:
        {
            double found = 0.0;
            if (FindFirstParameterBank(text, found))
                return found;
            break;
        }
        case 3:
        {
            int32_t best = 0;
            int32_t bestScore = 0;
            for (int32_t bank = 0; bank < bankNames.Count(); ++bank)
            {
                const int32_t score = MatchTextScore(YString(bankNames[bank]), text);
                if (score > bestScore)
                {
                    best = bank;
                    bestScore = score;
                }
            }
            // A text that matches no bank's name names no bank.
            return bestScore > 0 ? share(double(best)) : kNoValue;
        }
        case 4:
        case 7:
        case 8:
        {
            const double number = ParseNumberText(text);
            return std::isnan(number) ? number : share(number - 1.0);
        }
        case 5:
        case 6:
        {
            const double v = ParseNumberText(text);
            if (std::isnan(v))
                return v;
            for (int32_t k = 0; k + 1 < bankNames.Count(); ++k)
            {
                const double a = bankNames[k].ToDouble();
                const double b = bankNames[k + 1].ToDouble();
                double f = 0.0;
                if (valueMode == 5)
                {
                    f = std::fabs(b - a) < 1e-8 ? 0.0 : (v - a) / (b - a);
                }
                else
                {
                    const double low = std::max(a, 1e-10);
                    f = std::log(std::max(v, 1e-10) / low) / std::log(std::max(b, 1e-10) / low);
                }
                if (f >= -1e-10 && f <= 1.0000000001)
                    return share(double(k) + f);
            }
            break;
        }
        default:
            break;
        }
    }
    if (valueMode == 9 && valueExpression != nullptr)
        return valueExpression->Parse(*this, text);
    if (valueMode == 2 && !links.IsEmpty())
    {
        const double t = FirstTargetValueOf(text);
        if (std::isnan(t))
            return t;
        // "On" and "Off" name this switch's state, not its inverted target's.
        if (SwitchesInvertedOnOff())
            return t;
        return InvertFirstLink(t);
    }
    if (valueMode == 1)
        return ParseNumberText(text) * 0.005 + 0.5;
    return ParseNumberText(text) * 0.01;
}

double YMultiParameter::MapThroughFirstLink(double x) const
{
    if (mode == kBanks || links.IsEmpty())
        return x;
    // Without the expression the mapping never waits for a lock.
    double mapped = x;
    links[0]->Map(x, nullptr, false, mapped);
    return mapped;
}

bool YMultiParameter::SwitchesInvertedOnOff() const
{
    if (mode != kSwitch || links.IsEmpty() || !links[0]->invert)
        return false;
    return dynamic_cast<const YOnOffParameter*>(links[0]->GetTarget()) != nullptr;
}

YString YMultiParameter::FirstParameterText(double x) const
{
    if (links.IsEmpty())
        return FormatPercent(x);
    YParameterLink& first = *links[0];
    const double y = mode == kBanks ? GetBankValueAt(first, x) : MapThroughFirstLink(x);
    // The target's own text would say "On" while its bypass is on, that is while this switch is
    // off.
    if (SwitchesInvertedOnOff())
        return YString::Literal(y >= 0.5 ? "Off" : "On");
    const YParameter* target = first.GetTarget();
    return target != nullptr ? target->NormalizedToText(y) : YString();
}

double YMultiParameter::FirstTargetValueOf(const YString& text) const
{
    const YParameter* target = links.IsEmpty() ? nullptr : links[0]->GetTarget();
    return target != nullptr ? target->TextToNormalized(text) : 0.0;
}

double YMultiParameter::InvertFirstLink(double t) const
{
    constexpr double kTolerance = 1e-10;
    const double first = MapThroughFirstLink(0.0);
    const double last = MapThroughFirstLink(1.0);
    // An end is the answer for every t on its side of the range, so that a text beyond the range
    // reads as the end and the end's own text reads back as exactly that end.
    if (std::fabs(t - first) <= kTolerance || (t - first) * (last - first) < 0.0)
        return 0.0;
    if (std::fabs(t - last) <= kTolerance || (t - last) * (first - last) < 0.0)
        return 1.0;
    return Bisect(t, 0.0, 1.0, [this](double x) { return MapThroughFirstLink(x); }, kTolerance, kTolerance);
}

bool YMultiParameter::FindFirstParameterBank(const YString& text, double& found) const
{
    if (links.IsEmpty())
        return false;
    YParameterLink& first = *links[0];
    double t = FirstTargetValueOf(text);
    if (first.shapeEnabled)
        t = InvertEnvelopeShape(t, 0.0, 1.0, first.GetShapeEvaluator(), 1e-10, 1e-10);
    const double n = GetBankSpan();
    const int32_t banks = std::min(bankCount, YParameterLink::kMaxBankCount);
    for (int32_t k = 0; k + 1 < banks; ++k)
    {
        const double a = first.GetBankValue(k);
        const double b = first.GetBankValue(k + 1);
        if (std::min(a, b) <= t + 1e-10 && t <= std::max(a, b) + 1e-10)
        {
            const double f = std::fabs(b - a) >= 1e-10 ? (t - a) / (b - a) : 0.0;
            found = n > 0.0 ? std::clamp((double(k) + f) / n, 0.0, 1.0) : 0.0;
            return true;
        }
    }
    return false;
}

YValuePopupKind YMultiParameter::ChooseValuePopup(const YString& text)
{
    int32_t space = -1;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        if (text.GetAt(i) == u' ')
            space = i;
    }
    if (space < 0)
        return YValuePopupKind::None;
    const YString unit = text.Mid(space + 1, text.GetLength() - space - 1);
    if (text.GetLength() >= 4 && CompareNoCase(unit.GetRef(), YTextRef::FromBytes("ms")) == 0)
        return YValuePopupKind::TempoSync;
    if (unit == YString::Literal("kHz"))
        return YValuePopupKind::NoteFrequency;
    if (unit == YString::Literal("Hz"))
    {
        // The integer at the start of the text.
        int32_t i = 0;
        const bool negative = text.GetLength() > 0 && text.GetAt(0) == u'-';
        if (negative)
            ++i;
        int64_t number = 0;
        while (i < text.GetLength() && text.GetAt(i) >= u'0' && text.GetAt(i) <= u'9' && number < 1000000)
            number = number * 10 + (text.GetAt(i++) - u'0');
        if ((negative ? -number : number) >= 20)
            return YValuePopupKind::NoteFrequency;
    }
    return YValuePopupKind::None;
}

YValuePopupRequest YMultiParameter::GetValuePopup() const
{
    // Value mode 2: "By first parameter".
    YParameter* target = valueMode == 2 && !links.IsEmpty() ? links[0]->GetTarget() : nullptr;
    const YValueProperty* property = target != nullptr ? target->GetProperty() : nullptr;
    if (property != nullptr)
    {
        const YReentryMark mark(popupReentry);
        if (mark.IsHeld())
            return property->GetValuePopup();
    }
    return value.property.YNumberProperty::GetValuePopup();
}

void YMultiParameter::CreateValuePopup(YParameterControl* control)
{
    const YValuePopupKind kind = ChooseValuePopup(value.property.FormatValue());
    if (kind != YValuePopupKind::None && g_valuePopupHook != nullptr)
        g_valuePopupHook(control, kind);
}

} // namespace corvale
