/*
 * Reads the product's embedded descriptor and compares it with literal expectations, first the
 * attributes of the root element and then the skin controls beneath it. Each test unpacks the
 * document into its own tree, so the two share no state and can run in either order. The root is
 * checked both as raw attribute text and through the functions that turn it into counts and
 * feature switches. A deliberate change to the descriptor therefore needs the matching expectation
 * changed here.
 */
#include "product/YProductDocuments.h"

#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YFeatureSwitches.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <gtest/gtest.h>

namespace corvale
{

namespace
{

// The fallback text keeps a missing attribute apart from one that is present but empty: www is
// expected as "", resizable as "(absent)".
YString Attribute(const YXMLNode& element, const char* name)
{
    return element.GetAttributeString(YHashedName(name), YString("(absent)"));
}

} // namespace

TEST(YProductDescriptorTest, EmbeddedDescriptorIsCompressedAndReadsIntoTheDefinition)
{
    const YEmbeddedDocument document = GetProductDescriptor();
    // Stops the test here on an empty document, because the next check reads the first byte.
    ASSERT_GT(document.size, 2);
    // zlib's header (deflate, 32 KiB window).
    EXPECT_EQ(document.bytes[0], 0x78);

    YPluginDefinition definition;
    LoadEmbeddedDocument(document, definition.root);
    const YXMLNode& root = definition.root;
    EXPECT_EQ(root.GetName(), "plugin");
    EXPECT_EQ(root.GetValue().GetString(), "main advanced mod LUSH lr LEVEL filter Vintage Mode Ducking");

    struct Case
    {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"name", "Corvale"},          {"company", "Quenfold"},      {"www", ""},
        {"wwwhelp", ""},              {"email", ""},                {"publicmulti", "21"},
        {"multi", "25"},              {"mod", "0"},                 {"midi", "0"},
        {"sidechain", "0"},           {"maxoversampling", "0"},     {"smartinterpolation", "256"},
        {"presetfolders", "1"},       {"color0", "1E2228FF"},       {"color1", "2C3440FF"},
        {"color2", "F4F6FAFF"},       {"color3", "38C8F0FF"},       {"LumbrookModulators", "5"},
        {"latencyreporting", "(absent)"}, {"CeilingParam", "(absent)"}, {"resizable", "(absent)"},
    };
    for (const Case& c : cases)
    {
        // The cases share one expectation line, so the trace is what names the attribute that
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Attribute(root, c.name), c.value);
    }
    // The count comes from publicmulti (21), not from the larger multi (25).
    EXPECT_EQ(GetPublicMultiCount(definition), 21);
    EXPECT_EQ(GetPresetFoldersOption(definition), 1);

    YFeatureSwitches switches;
    ReadFeatureSwitches(switches, root);
    EXPECT_EQ(switches.lumbrookModulators, 5);
    EXPECT_EQ(switches.modularExMods, 1);
    EXPECT_EQ(switches.modularExMPs, 0);
    EXPECT_EQ(switches.lumbrookAutomateTaps, 0);
}

TEST(YProductDescriptorTest, SkinControlsComeInDocumentOrder)
{
    YXMLNode root;
    LoadEmbeddedDocument(GetProductDescriptor(), root);
    EXPECT_EQ(root.FindSubItem("storemodule"), nullptr);
    EXPECT_EQ(root.FindSubItem("presetid"), nullptr);
    EXPECT_EQ(root.FindSubItem("ignoremultiparameters"), nullptr);

    std::vector<const YXMLNode*> controls;
    YXMLSubItemIterator items(root, YString("control"));
    while (items.Next())
        controls.push_back(items.GetCurrent());
    // Has to be fatal: the lookups below index without a bounds check, up to row 39, which is
    // controls[38].
    ASSERT_EQ(controls.size(), 39u);

    // Rows picked across the kinds: images, functions, knobs, sliders, switches, texts, meters.
    struct Case
    {
        // Counted from 1 in document order, hence the row - 1 at the lookup.
        int row;
        const char* target;
        const char* type;
        const char* pos;
        const char* image;
    };
    const Case cases[] = {
        {1, "22", "image", "0,0", "PINK_plugin"},     {2, "23", "image", "0,0", "GREEN_plugin"},
        {3, "bypass", "(absent)", "1787,392", "SWITCH"}, {6, "presets", "(absent)", "880,8", "(absent)"},
        {10, "copyab", "(absent)", "386,3", "copy"},  {13, "1", "(absent)", "242,338", "KNOBA"},
        {22, "10", "(absent)", "1329,259", "KNOBC"},  {27, "14", "slider", "331,604", "FADER"},
        {30, "17", "switch", "812,149", "model"},     {32, "19", "units", "1760,10", "(absent)"},
        {36, "25", "(absent)", "328,994", "metr"},     {37, "bypass", "text", "1780,476", "(absent)"},
        {39, "17", "text", "715,173", "(absent)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        const YXMLNode& control = *controls[size_t(c.row - 1)];
        EXPECT_EQ(Attribute(control, "target"), c.target);
        EXPECT_EQ(Attribute(control, "type"), c.type);
        EXPECT_EQ(Attribute(control, "pos"), c.pos);
        EXPECT_EQ(Attribute(control, "image"), c.image);
    }
    // These indices count from 0, unlike the rows above: controls[26] is row 27, the FADER slider,
    // and controls[29] is row 30, the model switch.
    EXPECT_EQ(Attribute(*controls[26], "static"), "1");
    EXPECT_EQ(Attribute(*controls[29], "clickswitch"), "0");
    EXPECT_EQ(Attribute(*controls[35], "hideonbypass"), "1");
    EXPECT_EQ(Attribute(*controls[21], "unitsinsidecolor"), "000000");
}

} // namespace corvale
