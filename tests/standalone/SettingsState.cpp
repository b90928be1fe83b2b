// Reads and edits the plug-in state that the standalone application keeps in its
// settings file ("filterState": the processor's state, a value tree in the framework's
// binary format, in the framework's base-64 text).
//
//   print SETTINGS            one line per property of the state tree: name=value
//   set SETTINGS NAME=VALUE   sets properties (whole decimal numbers as integers, anything
//                             else as text) and writes the file back
//
// Exits 0 on success, 1 when the file or its state cannot be read or written, 2 on bad
// arguments.
#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>

namespace
{
juce::XmlElement* stateElement(juce::XmlElement& settings)
{
    for (auto* value : settings.getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == "filterState")
            return value;
    return nullptr;
}

juce::ValueTree decode(const juce::String& text)
{
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding(text))
        return {};
    return juce::ValueTree::readFromData(block.getData(), block.getSize());
}

juce::String encode(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream(stream);
    return stream.getMemoryBlock().toBase64Encoding();
}

juce::var valueOf(const juce::String& text)
{
    const auto digits = text.startsWith("-") ? text.substring(1) : text;
    if (digits.isNotEmpty() && digits.containsOnly("0123456789"))
        return text.getIntValue();
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s print SETTINGS | set SETTINGS NAME=VALUE...\n", argv[0]);
        return 2;
    }
    const juce::String command(argv[1]);
    const juce::File file(juce::String::fromUTF8(argv[2]));
    auto settings = juce::parseXML(file);
    auto* element = settings != nullptr ? stateElement(*settings) : nullptr;
    auto tree = element != nullptr ? decode(element->getStringAttribute("val")) : juce::ValueTree();
    if (! tree.isValid())
    {
        std::fprintf(stderr, "no plug-in state in %s\n", argv[2]);
        return 1;
    }

    if (command == "print")
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName(i);
            std::printf("%s=%s\n", name.toString().toRawUTF8(), tree.getProperty(name).toString().toRawUTF8());
        }
        return 0;
    }
    if (command != "set")
        return 2;

    for (int i = 3; i < argc; ++i)
    {
        const juce::String assignment = juce::String::fromUTF8(argv[i]);
        if (! assignment.contains("="))
            return 2;
        tree.setProperty(assignment.upToFirstOccurrenceOf("=", false, false),
                         valueOf(assignment.fromFirstOccurrenceOf("=", false, false)), nullptr);
    }
    element->setAttribute("val", encode(tree));
    return settings->writeTo(file) ? 0 : 1;
}
