/*
 * Times writing and parsing one large generated XML document and, where libxml2 is available, the
 * same work done by that library. The tree is generated once, and its indented text is made from
 * it once; writers start from the tree and parsers from the text. Every row bases its rate on the
 * length of the indented text, so rates compare across rows. The libxml2 writer works on a tree
 * that libxml2 parsed from this text beforehand.
 */
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "io/xml/YXMLWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#if defined(CORVALE_HAVE_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>

#endif

namespace xml_bench
{

using namespace corvale;

namespace
{

// A state-like document of about 1 MB as indented text: banks of presets, each with attributes,
// parameter elements with numeric values and a text value, some with special characters.
std::unique_ptr<YXMLNode> MakeTree()
{
    auto root = std::make_unique<YXMLNode>(YTextRef("Corvale"));
    root->SetAttribute("version", YVariant("1.0"));
    uint32_t seed = 1;
    // 50 banks of 40 presets with 8 parameters each make 2000 presets and 16000 parameter
    // elements.
    for (int bank = 0; bank < 50; ++bank)
    {
        YXMLNode* bankElement = root->AddSubItem(YTextRef("Bank"));
        bankElement->SetAttribute("name",
                                  YVariant(YString(YString::Literal("Bank ")) + YString::FromInteger(bank)));
        for (int preset = 0; preset < 40; ++preset)
        {
            YXMLNode* presetElement = bankElement->AddSubItem(YTextRef("Preset"));
            // Quotes, ampersand and angle brackets make the writer escape and the parser decode
            // entities in every preset.
            presetElement->SetAttribute("name", YVariant("Large \"Hall\" & <Plate>"));
            presetElement->SetAttribute("author", YVariant("Sound design team"));
            presetElement->SetValue(
                YVariant("A warm, wide hall with a long tail and soft early reflections."));
            for (int parameter = 0; parameter < 8; ++parameter)
            {
                // A generator with a fixed start that wraps at 32 bits, so each run gets the same
                // values. The first seed is 1664525 + 1013904223 = 1015568748, whose last five
                // digits give 0.68748; values stay from 0 up to 0.99999.
                seed = seed * 1664525u + 1013904223u;
                YXMLNode* p = presetElement->AddSubItem(YTextRef("Param"));
                p->SetAttribute("id", YVariant(parameter));
                p->SetValue(YVariant(static_cast<float>(seed % 100000) / 100000.0f));
            }
        }
    }
    return root;
}

const YXMLNode& Tree()
{
    static const std::unique_ptr<YXMLNode> tree = MakeTree();
    return *tree;
}

const std::string& IndentedText()
{
    // The first call also builds the tree if no row has done so yet. The bytes are copied into the
    // string because the stream ends with the lambda.
    static const std::string text = []
    {
        YMemoryStream stream;
        WriteXML(Tree(), stream, false, false);
        return std::string(reinterpret_cast<const char*>(stream.GetData()),
                           static_cast<size_t>(stream.GetSize()));
    }();
    return text;
}

void BM_XMLWriteIndented1MB(benchmark::State& state)
{
    YMemoryStream stream;
    for (auto _ : state)
    {
        // Starts over at the front, so the stream holds one document however many iterations run.
        stream.Seek(0, YStream::kSeekFromStart);
        WriteXML(Tree(), stream, false, false);
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(IndentedText().size()));
    state.counters["text_bytes"] = static_cast<double>(IndentedText().size());
}
BENCHMARK(BM_XMLWriteIndented1MB)->Unit(benchmark::kMillisecond);

void BM_XMLWriteCompact1MB(benchmark::State& state)
{
    YMemoryStream stream;
    for (auto _ : state)
    {
        stream.Seek(0, YStream::kSeekFromStart);
        // The last argument is the only difference from the indented row.
        WriteXML(Tree(), stream, false, true);
        benchmark::DoNotOptimize(stream.GetData());
    }
    // Counts the indented length, not that of the compact output, so the ratio of the two write
    // rates is the ratio of their times.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(IndentedText().size()));
}
BENCHMARK(BM_XMLWriteCompact1MB)->Unit(benchmark::kMillisecond);

void BM_XMLRead1MB(benchmark::State& state)
{
    const std::string& text = IndentedText();
    for (auto _ : state)
    {
        // A new stream and tree per pass; freeing the parsed tree is part of the time, as
        // xmlFreeDoc is in the libxml2 row.
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
        YXMLNode root;
        ParseXML(root, stream);
        benchmark::DoNotOptimize(root.GetFirstSubItem());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XMLRead1MB)->Unit(benchmark::kMillisecond);

#if defined(CORVALE_HAVE_LIBXML2)

// libxml2 building and dropping its own tree from the same text.
void BM_LibXml2Read1MB(benchmark::State& state)
{
    const std::string& text = IndentedText();
    for (auto _ : state)
    {
        // The name serves only as the document's base URL and in messages; no file is opened.
        // XML_PARSE_NOBLANKS drops the whitespace-only nodes that the indentation would otherwise
        // add to the tree.
        xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "state.xml", nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LibXml2Read1MB)->Unit(benchmark::kMillisecond);

// libxml2 writing the same document, indented, into memory.
void BM_LibXml2WriteIndented1MB(benchmark::State& state)
{
    const std::string& text = IndentedText();
    // Parsed once before the loop, so only the writing is timed. Dropping blank nodes matters here
    // too, as libxml2 does not add indentation around text nodes that are kept.
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "state.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    for (auto _ : state)
    {
        xmlChar* output = nullptr;
        int size = 0;
        // Allocates a new buffer on each call, which the caller must release with xmlFree; both
        // are part of the time.
        xmlDocDumpFormatMemoryEnc(document, &output, &size, "utf-8", 1);
        benchmark::DoNotOptimize(output);
        xmlFree(output);
    }
    xmlFreeDoc(document);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LibXml2WriteIndented1MB)->Unit(benchmark::kMillisecond);

#endif

} // namespace

} // namespace xml_bench
