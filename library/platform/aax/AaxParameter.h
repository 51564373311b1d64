#pragma once

// One parameter of an AAX instance as its parameter manager holds it: identifier, name, value
// type, taper (real value <-> normalised value), display (real value -> text), steps, kind and
// the automation requests it sends through the host's controller. Our own stand-in.

#include "platform/aax/AaxTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace corvale::platform::aax
{

class Controller;

// Maps a real value onto 0..1 and back.
class Taper
{
public:
    virtual ~Taper() = default;
    virtual double Normalize(double real) const = 0;
    virtual double Denormalize(double normalized) const = 0;
};

// A straight line from the minimum (0) to the maximum (1), clamped.
class LinearTaper final : public Taper
{
public:
    LinearTaper(double minimum, double maximum) noexcept : minimum(minimum), maximum(maximum) {}
    double Normalize(double real) const override;
    double Denormalize(double normalized) const override;

private:
    double minimum;
    double maximum;
};

// Off (0) below one half, on (1) from one half.
class TwoStateTaper final : public Taper
{
public:
    double Normalize(double real) const override { return real >= 0.5 ? 1.0 : 0.0; }
    double Denormalize(double normalized) const override { return normalized >= 0.5 ? 1.0 : 0.0; }
};

// Turns a real value into the text a host shows.
class DisplayDelegate
{
public:
    virtual ~DisplayDelegate() = default;
    virtual std::string ValueToString(double real) const = 0;
};

// The number with a fixed count of decimals.
class NumberDisplay final : public DisplayDelegate
{
public:
    explicit NumberDisplay(int32_t decimals) noexcept : decimals(decimals) {}
    std::string ValueToString(double real) const override;

private:
    int32_t decimals;
};

// One text for off, one for on.
class TwoStateDisplay final : public DisplayDelegate
{
public:
    TwoStateDisplay(std::string offText, std::string onText) : offText(std::move(offText)), onText(std::move(onText)) {}
    std::string ValueToString(double real) const override { return real >= 0.5 ? onText : offText; }

private:
    std::string offText;
    std::string onText;
};

class Parameter
{
public:
    enum class ValueType : int32_t
    {
        Bool,
        Float,
    };
    enum class Kind : int32_t
    {
        Discrete = 0,
        Continuous = 1,
    };
    // Steps a continuous parameter has unless told otherwise.
    static constexpr int32_t kDefaultContinuousSteps = 128;

    // The default is a real value, put through the taper.
    Parameter(std::string identifier, std::string name, ValueType type, double defaultReal, std::unique_ptr<Taper> taper,
              std::unique_ptr<DisplayDelegate> display, bool automatable);

    const std::string& GetIdentifier() const noexcept { return identifier; }
    const std::string& GetName() const noexcept { return name; }
    ValueType GetValueType() const noexcept { return type; }
    bool IsAutomatable() const noexcept { return automatable; }

    double GetNormalizedValue() const noexcept { return value.load(std::memory_order_acquire); }
    double GetDefaultNormalizedValue() const noexcept { return defaultValue; }
    double GetRealValue() const { return taper->Denormalize(GetNormalizedValue()); }
    // The plug-in's own change: the value is taken and sent to the host as a set-value request.
    void SetNormalizedValue(double normalized);
    // The host's change: the value is taken, nothing is sent.
    void UpdateNormalizedValue(double normalized) noexcept;
    // The plug-in's gesture toward the host: touched while it changes the value, then released.
    Result Touch();
    Result Release();

    void SetNumberOfSteps(int32_t steps) noexcept { stepCount = steps; }
    int32_t GetNumberOfSteps() const noexcept { return stepCount; }
    void SetKind(Kind newKind) noexcept { kind = newKind; }
    Kind GetKind() const noexcept { return kind; }

    // The display's text of a normalised value.
    std::string ValueToString(double normalized) const;

    // The controller that receives the requests; null sends nothing.
    // Set by the host's initialise and release while the plug-in's own threads may send requests.
    void SetController(Controller* newController) noexcept { controller.store(newController, std::memory_order_release); }

private:
    static double Clamp(double normalized) noexcept;

    std::string identifier;
    std::string name;
    ValueType type;
    bool automatable;
    std::unique_ptr<Taper> taper;
    std::unique_ptr<DisplayDelegate> display;
    double defaultValue;
    std::atomic<double> value;
    int32_t stepCount;
    Kind kind;
    std::atomic<Controller*> controller{nullptr};
};

} // namespace corvale::platform::aax
