#pragma once

#include <cstdint>

namespace corvale
{

class YEqualizerBandList;

// The plug-in parameters of an equalizer's bands: parameter i refers to the fields of band i of
// the bound list. The equalizer binds it again whenever its bands are created or laid out. Used
// on the GUI thread and on the set-up path.
class YBandParameterSet
{
public:
    // Points the parameters at the list's bands, band i for parameter i.
    void Bind(YEqualizerBandList& list) noexcept { boundList = &list; }
    YEqualizerBandList* GetBoundList() const noexcept { return boundList; }

private:
    YEqualizerBandList* boundList = nullptr;
};

} // namespace corvale
