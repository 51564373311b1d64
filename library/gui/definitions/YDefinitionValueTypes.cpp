#include "gui/definitions/YDefinitionValueTypes.h"

#include "core/maps/YNameIndex.h"
#include "eq/YLogFrequencyParameter.h"
#include "gui/drawing/YStandardNames.h"
#include "io/xml/YXMLNode.h"
#include "modulators/YShapeMorphParameter.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/properties/YFloatProperty.h"
#include "plugin/properties/YInt64Property.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"
#include "plugin/parameters/YLinearFrequencyProperty.h"
#include "plugin/parameters/YLinearGainParameter.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YStepDoubleProperty.h"

#include <cmath>

namespace corvale
{
namespace
{

const char* const kStdBitmapNames[] = {"yes", "no", "notice", "question", "exclamation"};
constinit const YNameIndex kStdBitmapIndex(kStdBitmapNames);

const char* const kStdCursorNames[] = {"arrow", "wait", "cross", "ibeam",   "link",    "no",      "pen",
                                       "eraser", "selection", "move", "size", "arrowud", "arrowlr", "hollow"};
constinit const YNameIndex kStdCursorIndex(kStdCursorNames);

const char* const kStdFontNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
constinit const YNameIndex kStdFontIndex(kStdFontNames);

const char* const kStdColorNames[] = {"text", "shape", "red", "green", "blue"};
constinit const YNameIndex kStdColorIndex(kStdColorNames);

const char* const kHorizontalLayoutNames[] = {"Left", "Center", "Right"};
constinit const YNameIndex kHorizontalLayoutIndex(kHorizontalLayoutNames);

const char* const kVerticalLayoutNames[] = {"Top", "Center", "Bottom"};
constinit const YNameIndex kVerticalLayoutIndex(kVerticalLayoutNames);

const char* const kControlTypeNames[] = {
    "empty",      "nobackground", "window", "panel",   "control",    "display",    "editor",  "static", "button",
    "captionbutton", "checkbox",  "tracker", "vtracker", "rotator",  "knob",       "hscrollbar", "vscrollbar",
    "edit",       "switcher",     "value",  "selector", "progressbar", "tabset",   "menu",    "menubar"};
constinit const YNameIndex kControlTypeIndex(kControlTypeNames);

const char* const kCaptionTypeNames[] = {"none", "small", "normal", "large"};
constinit const YNameIndex kCaptionTypeIndex(kCaptionTypeNames);

const char* const kModalValueNames[] = {"none", "ok", "cancel", "yes", "no"};
constinit const YNameIndex kModalValueIndex(kModalValueNames);

const char* const kCheckBoxStateNames[] = {"off", "on", "grayed"};
constinit const YNameIndex kCheckBoxStateIndex(kCheckBoxStateNames);

const char* const kLanguageNames[] = {
    "Default", "C", "Abkhazian", "Afan", "Afar", "Afrikaans", "Albanian", "Amharic", "Arabic", "Armenian",
    "Assamese", "Aymara", "Azerbaijani", "Bashkir", "Basque", "Bengali", "Bhutani", "Bihari", "Bislama",
    "Breton", "Bulgarian", "Burmese", "Byelorussian", "Cambodian", "Catalan", "Chinese", "Corsican",
    "Croatian", "Czech", "Danish", "Dutch", "English", "Esperanto", "Estonian", "Faroese", "Fiji", "Finnish",
    "French", "Frisian", "Gaelic", "Galician", "Georgian", "German", "Greek", "Greenlandic", "Guarani",
    "Gujarati", "Hausa", "Hebrew", "Hindi", "Hungarian", "Icelandic", "Indonesian", "Interlingua",
    "Interlingue", "Inuktitut", "Inupiak", "Irish", "Italian", "Japanese", "Javanese", "Kannada", "Kashmiri",
    "Kazakh", "Kinyarwanda", "Kirghiz", "Korean", "Kurdish", "Kurundi", "Laothian", "Latin", "Latvian",
    "Lingala", "Lithuanian", "Macedonian", "Malagasy", "Malay", "Malayalam", "Maltese", "Maori", "Marathi",
    "Moldavian", "Mongolian", "Nauru", "Nepali", "Norwegian", "Occitan", "Oriya", "Pashto", "Persian",
    "Polish", "Portuguese", "Punjabi", "Quechua", "RhaetoRomance", "Romanian", "Russian", "Samoan", "Sangho",
    "Sanskrit", "Serbian", "SerboCroatian", "Sesotho", "Setswana", "Shona", "Sindhi", "Singhalese", "Siswati",
    "Slovak", "Slovenian", "Somali", "Spanish", "Sundanese", "Swahili", "Swedish", "Tagalog", "Tajik",
    "Tamil", "Tatar", "Telugu", "Thai", "Tibetan", "Tigrinya", "Tonga", "Tsonga", "Turkish", "Turkmen", "Twi",
    "Uigur", "Ukrainian", "Urdu", "Uzbek", "Vietnamese", "Volapuk", "Welsh", "Wolof", "Xhosa", "Yiddish",
    "Yoruba", "Zhuang", "Zulu", "Nynorsk",};

const char* const kCountryNames[] = {
    "Default", "Afghanistan", "Albania", "Algeria", "AmericanSamoa", "Andorra", "Angola", "Anguilla",
    "Antarctica", "AntiguaAndBarbuda", "Argentina", "Armenia", "Aruba", "Australia", "Austria", "Azerbaijan",
    "Bahamas", "Bahrain", "Bangladesh", "Barbados", "Belarus", "Belgium", "Belize", "Benin", "Bermuda",
    "Bhutan", "Bolivia", "BosniaAndHerzegowina", "Botswana", "BouvetIsland", "Brazil",
    "BritishIndianOceanTerritory", "BruneiDarussalam", "Bulgaria", "BurkinaFaso", "Burundi", "Cambodia",
    "Cameroon", "Canada", "CapeVerde", "CaymanIslands", "CentralAfricanRepublic", "Chad", "Chile", "China",
    "ChristmasIsland", "CocosIslands", "Colombia", "Comoros", "DemocraticRepublicOfCongo",
    "PeoplesRepublicOfCongo", "CookIslands", "CostaRica", "IvoryCoast", "Croatia", "Cuba", "Cyprus",
    "CzechRepublic", "Denmark", "Djibouti", "Dominica", "DominicanRepublic", "EastTimor", "Ecuador", "Egypt",
    "ElSalvador", "EquatorialGuinea", "Eritrea", "Estonia", "Ethiopia", "FalklandIslands", "FaroeIslands",
    "Fiji", "Finland", "France", "MetropolitanFrance", "FrenchGuiana", "FrenchPolynesia",
    "FrenchSouthernTerritories", "Gabon", "Gambia", "Georgia", "Germany", "Ghana", "Gibraltar", "Greece",
    "Greenland", "Grenada", "Guadeloupe", "Guam", "Guatemala", "Guinea", "GuineaBissau", "Guyana", "Haiti",
    "HeardAndMcDonaldIslands", "Honduras", "HongKong", "Hungary", "Iceland", "India", "Indonesia", "Iran",
    "Iraq", "Ireland", "Israel", "Italy", "Jamaica", "Japan", "Jordan", "Kazakhstan", "Kenya", "Kiribati",
    "DemocraticRepublicOfKorea", "RepublicOfKorea", "Kuwait", "Kyrgyzstan", "Lao", "Latvia", "Lebanon",
    "Lesotho", "Liberia", "LibyanArabJamahiriya", "Liechtenstein", "Lithuania", "Luxembourg", "Macau",
    "Macedonia", "Madagascar", "Malawi", "Malaysia", "Maldives", "Mali", "Malta", "MarshallIslands",
    "Martinique", "Mauritania", "Mauritius", "Mayotte", "Mexico", "Micronesia", "Moldova", "Monaco",
    "Mongolia", "Montserrat", "Morocco", "Mozambique", "Myanmar", "Namibia", "Nauru", "Nepal", "Netherlands",
    "NetherlandsAntilles", "NewCaledonia", "NewZealand", "Nicaragua", "Niger", "Nigeria", "Niue",
    "NorfolkIsland", "NorthernMarianaIslands", "Norway", "Oman", "Pakistan", "Palau", "PalestinianTerritory",
    "Panama", "PapuaNewGuinea", "Paraguay", "Peru", "Philippines", "Pitcairn", "Poland", "Portugal",
    "PuertoRico", "Qatar", "Reunion", "Romania", "RussianFederation", "Rwanda", "SaintKittsAndNevis",
    "StLucia", "StVincentAndTheGrenadines", "Samoa", "SanMarino", "SaoTomeAndPrincipe", "SaudiArabia",
    "Senegal", "Seychelles", "SierraLeone", "Singapore", "Slovakia", "Slovenia", "SolomonIslands", "Somalia",
    "SouthAfrica", "SouthGeorgiaAndTheSouthSandwichIslands", "Spain", "SriLanka", "StHelena",
    "StPierreAndMiquelon", "Sudan", "Suriname", "SvalbardAndJanMayenIslands", "Swaziland", "Sweden",
    "Switzerland", "SyrianArabRepublic", "Taiwan", "Tajikistan", "Tanzania", "Thailand", "Togo", "Tokelau",
    "Tonga", "TrinidadAndTobago", "Tunisia", "Turkey", "Turkmenistan", "TurksAndCaicosIslands", "Tuvalu",
    "Uganda", "Ukraine", "UnitedArabEmirates", "UnitedKingdom", "UnitedStates",
    "UnitedStatesMinorOutlyingIslands", "Uruguay", "Uzbekistan", "Vanuatu", "VaticanCityState", "Venezuela",
    "VietNam", "BritishVirginIslands", "USVirginIslands", "WallisAndFutunaIslands", "WesternSahara", "Yemen",
    "Yugoslavia", "Zambia", "Zimbabwe",};
constinit const YNameIndex kLanguageIndex(kLanguageNames);
constinit const YNameIndex kCountryIndex(kCountryNames);

// A new enumeration property starts at index 0 with the type's default.
template <typename Property>
YValueProperty* MakeEnumeration(YXMLNode&)
{
    auto* property = new Property();
    property->Write(0);
    return property;
}

// Number kinds show four decimals unless the definition gives a template.
template <typename Property>
Property* WithoutTemplate(Property* property)
{
    property->SetFormat(YString());
    return property;
}

YValueProperty* MakeInteger(YXMLNode&) { return new YIntegerProperty(); }
YValueProperty* MakeInt64(YXMLNode&) { return new YInt64Property(); }
YValueProperty* MakeInt16(YXMLNode&) { return new YInt16Property(); }
YValueProperty* MakeFloat(YXMLNode&) { return new YFloatProperty(); }
YValueProperty* MakeDouble(YXMLNode&) { return WithoutTemplate(new YNumberProperty()); }
YValueProperty* MakeStepDouble(YXMLNode&) { return WithoutTemplate(new YStepDoubleProperty()); }
YValueProperty* MakePercent(YXMLNode&) { return new YPercentProperty(); }

YValueProperty* MakeShapeMorph(YXMLNode&) { return WithoutTemplate(new YShapeMorphProperty(5.0)); }

YValueProperty* MakeFrequency(YXMLNode&)
{
    auto* property = new YLogNumberProperty();
    property->minimum = 20.0;
    property->maximum = 20000.0;
    property->RangeChanged();
    property->defaultValue = 0.0;
    property->Write(0.0);
    property->Validate();
    return property;
}

YValueProperty* MakeLogFrequency(YXMLNode&)
{
    auto* property = WithoutTemplate(new YLogFrequencyProperty());
    property->SetRange(std::log10(20.0), std::log10(20000.0));
    property->SetDefault(std::log10(440.0));
    return property;
}

YValueProperty* MakeLinearFrequency(YXMLNode&) { return new YLinearFrequencyProperty(); }
YValueProperty* MakeVolume(YXMLNode&) { return new YLinearGainProperty(); }

YValueProperty* MakePanorama(YXMLNode&)
{
    auto* property = new YPanoramaProperty();
    property->origin = 0.5;
    return property;
}

YValueProperty* MakePitch(YXMLNode&)
{
    auto* property = new YSignedNumberProperty();
    property->SetRange(-12.0, 12.0);
    property->SetDefault(0.0);
    return property;
}

YValueProperty* MakeTime(YXMLNode&)
{
    auto* property = WithoutTemplate(new YTimeProperty());
    property->SetDefault(1.0);
    return property;
}

struct ValueTypeRow
{
    const char* name;
    YValueTypeFactory::Maker maker;
};

constexpr ValueTypeRow kValueTypes[] = {
    {"int", MakeInteger},
    {"int32", MakeInteger},
    {"int64", MakeInt64},
    {"int16", MakeInt16},
    {"float", MakeFloat},
    {"double", MakeDouble},
    {"stepdouble", MakeStepDouble},
    {"percents", MakePercent},
    {"signalgeneratorshape", MakeShapeMorph},
    {"frequency", MakeFrequency},
    {"frequencylog", MakeLogFrequency},
    {"frequencylinear", MakeLinearFrequency},
    {"volume", MakeVolume},
    {"panorama", MakePanorama},
    {"pitch", MakePitch},
    {"timems", MakeTime},
    {"stdicon", MakeEnumeration<YStdIconProperty>},
    {"stdbitmap", MakeEnumeration<YStdBitmapProperty>},
    {"stdcursor", MakeEnumeration<YStdCursorProperty>},
    {"stdfont", MakeEnumeration<YStdFontProperty>},
    {"stdcolor", MakeEnumeration<YStdColorProperty>},
    {"horizontalobjectlayout", MakeEnumeration<YHorizontalObjectLayoutProperty>},
    {"verticalobjectlayout", MakeEnumeration<YVerticalObjectLayoutProperty>},
    {"language", MakeEnumeration<YLanguageProperty>},
    {"country", MakeEnumeration<YCountryProperty>},
    {"threadpriority", MakeEnumeration<YThreadPriorityProperty>},
    {"controltype", MakeEnumeration<YControlTypeProperty>},
    {"captiontype", MakeEnumeration<YCaptionTypeProperty>},
    {"modalvalue", MakeEnumeration<YModalValueProperty>},
    {"checkboxstate", MakeEnumeration<YCheckBoxStateProperty>},
};

} // namespace

std::unique_ptr<YValueProperty> YValueTypeFactory::CreateProperty(const YXMLNode& element) const
{
    // Definitions are read, never changed: the properties' readers only look attributes up.
    YXMLNode& node = const_cast<YXMLNode&>(element);
    std::unique_ptr<YValueProperty> property(maker(node));
    property->LoadDefinition(node);
    if (auto* shape = dynamic_cast<YShapeMorphProperty*>(property.get()))
    {
        // The morph position keeps its grid unless the definition gives a usable step.
        double step = 0.0;
        if (property_text::ReadDefinitionDouble(node, "step", step) && step > 0.0 && std::isfinite(1.0 / step))
        {
            shape->step = step;
            shape->inverseStep = 1.0 / step;
        }
    }
    return property;
}

void RegisterDefinitionValueTypes(YControlTypeRegistry& registry)
{
    for (const ValueTypeRow& row : kValueTypes)
        registry.RegisterValueType(new YValueTypeFactory(YString(kLiteral, row.name), row.maker));
}

YStdIconProperty::YStdIconProperty() : YEnumProperty(YStandardNames::GetIconNameIndex(), 0) {}
YStdBitmapProperty::YStdBitmapProperty() : YEnumProperty(kStdBitmapIndex, 0) {}
YStdCursorProperty::YStdCursorProperty() : YEnumProperty(kStdCursorIndex, 0) {}
YStdFontProperty::YStdFontProperty() : YEnumProperty(kStdFontIndex, 0) {}
YStdColorProperty::YStdColorProperty() : YEnumProperty(kStdColorIndex, 1) {}
YHorizontalObjectLayoutProperty::YHorizontalObjectLayoutProperty() : YEnumProperty(kHorizontalLayoutIndex, 1) {}
YVerticalObjectLayoutProperty::YVerticalObjectLayoutProperty() : YEnumProperty(kVerticalLayoutIndex, 1) {}
YLanguageProperty::YLanguageProperty() : YEnumProperty(kLanguageIndex, 31) {}
YCountryProperty::YCountryProperty() : YEnumProperty(kCountryIndex, 0) {}
YControlTypeProperty::YControlTypeProperty() : YEnumProperty(kControlTypeIndex, 2) {}
YCaptionTypeProperty::YCaptionTypeProperty() : YEnumProperty(kCaptionTypeIndex, 0) {}
YModalValueProperty::YModalValueProperty() : YEnumProperty(kModalValueIndex, 0) {}
YCheckBoxStateProperty::YCheckBoxStateProperty() : YEnumProperty(kCheckBoxStateIndex, 0) {}

YString YStdCursorProperty::GetOptionName(int32_t index) const
{
    if (index == 14)
        return YString(kLiteral, "dropaccepted");
    if (index == 15)
        return YString(kLiteral, "droprefused");
    return YEnumProperty::GetOptionName(index);
}

namespace definition_names
{
int32_t FindControlType(const YString& name) { return kControlTypeIndex.Find(name); }
int32_t FindFont(const YString& name) { return kStdFontIndex.Find(name); }
int32_t FindCaptionType(const YString& name) { return kCaptionTypeIndex.Find(name); }
int32_t FindLanguage(const YString& name) { return kLanguageIndex.Find(name); }
int32_t FindCountry(const YString& name) { return kCountryIndex.Find(name); }
int32_t FindStdIcon(const YString& name) { return YStandardNames::FindIconOrNone(name); }
const YNameIndexBase& GetCountryIndex() noexcept { return kCountryIndex; }
} // namespace definition_names

} // namespace corvale
