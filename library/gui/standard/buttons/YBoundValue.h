#pragma once

namespace corvale
{

// The value behind a control: its own storage, or a variable that another object owns (bound),
// and a mark that a value was given. A control keeps its own value or reads and writes the bound
// variable. GUI thread.
template <typename T>
class YBoundValue
{
public:
    YBoundValue() = default;
    // A given value of its own.
    explicit YBoundValue(T value) : own(value), given(true) {}
    // A reference to another object's variable.
    static YBoundValue Bind(T* variable)
    {
        YBoundValue bound;
        bound.variable = variable;
        bound.given = variable != nullptr;
        return bound;
    }

    T Get() const noexcept { return variable != nullptr ? *variable : own; }
    // Writes through the binding and marks the value given.
    void Set(T value) noexcept
    {
        (variable != nullptr ? *variable : own) = value;
        given = true;
    }
    bool IsBound() const noexcept { return variable != nullptr; }
    bool HasValue() const noexcept { return given; }
    T* GetVariable() const noexcept { return variable; }

    // Takes the other's meaning: binds to the other's variable when it is bound, writes the
    // other's given value through the binding, and with an empty other goes back to the own
    // storage. False when nothing changed.
    bool Assign(const YBoundValue& other) noexcept
    {
        if (other.variable != nullptr)
        {
            if (variable == other.variable)
                return false;
            variable = other.variable;
            given = true;
            return true;
        }
        if (other.given)
        {
            T& cell = variable != nullptr ? *variable : own;
            given = true;
            if (cell == other.own)
                return false;
            cell = other.own;
            return true;
        }
        if (variable == nullptr)
            return false;
        variable = nullptr;
        return true;
    }

private:
    T own{};
    T* variable = nullptr;
    bool given = false;
};

} // namespace corvale
