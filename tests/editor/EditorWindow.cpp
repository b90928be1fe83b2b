/*
 * Builds a processor and its editor inside a document window for GUI tests, and does every
 * framework step on the message thread while the test thread waits. The constructor makes the
 * processor under a chosen wrapper type and then the window. openEditor puts an editor in the
 * window and waits until it shows and holds the focus. closeEditor and the destructor undo this in
 * reverse order. The lookup helpers search only the editor's direct children, and two free helpers
 * read the saved preferences file and write a tone WAV file.
 */
#include "EditorWindow.h"

#include "MessageThread.h"
#include "editor/AppPrefs.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace zivu::guitest
{
namespace
{
// Returns the first direct child that casts to T, or nullptr when there is none; grandchildren are
// not searched.
template <typename T>
T* childOfType(const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}
} // namespace

EditorWindow::EditorWindow(juce::AudioProcessor::WrapperType type)
{
    onMessageThread([this, type] {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        zivuProcessor = std::make_unique<ZivuProcessor>();
        // The wrapper type is reset right after construction, so processors made later are not
        // tagged with this type.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        documentWindow = std::make_unique<juce::DocumentWindow>("ZIVU", juce::Colours::black,
                                                                juce::DocumentWindow::closeButton);
        documentWindow->setUsingNativeTitleBar(false);
    });
    openEditor();
}

EditorWindow::~EditorWindow()
{
    // The editor is handed back while the processor still exists, and the window goes before the
    // processor whose editor it showed.
    closeEditor();
    onMessageThread([this] {
        documentWindow.reset();
        zivuProcessor.reset();
    });
}

void EditorWindow::openEditor()
{
    onMessageThread([this] {
        // The dynamic_cast yields nullptr if the processor's editor is not a ZivuEditor.
        zivuEditor = dynamic_cast<ZivuEditor*>(zivuProcessor->createEditorIfNeeded());
        // The window takes ownership of the editor, which is why closeEditor tells the processor
        // before clearing the content.
        documentWindow->setContentOwned(zivuEditor, true);
        documentWindow->setTopLeftPosition(40, 40);
        documentWindow->setVisible(true);
        documentWindow->toFront(true);
    });
    // The editor's first ticks grab the focus and set up the window. A panel opened before
    // the window has the focus is closed by the framework as if another program had taken it.
    waitUntil([this] { return zivuEditor->isShowing(); });
    // Without a window manager the display gives the focus only to a window already mapped,
    // which a busy machine may not have done at the first request: asked again until it has.
    waitUntil([this] {
        auto* peer = documentWindow->getPeer();
        // Both the window's peer focus and the process being in the foreground are required.
        if (peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess())
            return true;
        documentWindow->toFront(true);
        return false;
    });
    letRun(150);
}

void EditorWindow::closeEditor()
{
    onMessageThread([this] {
        // Makes a second close a no-op, such as the destructor running after a test already closed
        // the editor.
        if (zivuEditor == nullptr)
            return;
        zivuProcessor->editorBeingDeleted(zivuEditor);
        documentWindow->clearContentComponent();
        documentWindow->setVisible(false);
        zivuEditor = nullptr;
    });
}

BarButton* EditorWindow::button(const juce::String& text) const
{
    // Matches case-insensitively by upper-casing both sides. The first match among the direct
    // children wins.
    for (auto* child : zivuEditor->getChildren())
        if (auto* b = dynamic_cast<BarButton*>(child); b != nullptr && b->text.toUpperCase() == text.toUpperCase())
            return b;
    return nullptr;
}

bool EditorWindow::buttonVisible(const juce::String& text) const
{
    auto* b = button(text);
    return b != nullptr && b->isVisible();
}

int EditorWindow::visibleButtonCount() const
{
    int n = 0;
    for (auto* child : zivuEditor->getChildren())
        if (dynamic_cast<BarButton*>(child) != nullptr && child->isVisible())
            ++n;
    return n;
}

TileOverlay& EditorWindow::overlay() const
{
    // Requires the editor to have a TileOverlay child, because the result is dereferenced without
    // a check.
    return *childOfType<TileOverlay>(*zivuEditor);
}

Timeline& EditorWindow::timeline() const
{
    return *childOfType<Timeline>(*zivuEditor);
}

bool EditorWindow::press(int keyCode, juce::ModifierKeys modifiers, juce::juce_wchar typed)
{
    return onMessageThreadResult([&] { return zivuEditor->keyPressed(juce::KeyPress(keyCode, modifiers, typed)); });
}

juce::MouseEvent EditorWindow::mouseAt(juce::Point<float> point, juce::ModifierKeys buttons, int clicks) const
{
    auto& component = overlay();
    const auto now = juce::Time::getCurrentTime();
    // The overlay is both the event and the originating component. The down position and down time
    // equal the current ones, so the event carries no drag.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), point, buttons,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, point, now, clicks,
                            false);
}

juce::String prefsValueOnDisk(const juce::String& key)
{
    const auto xml = juce::parseXML(appPrefsFile());
    if (xml == nullptr)
        return {};
    // The preferences are stored as VALUE elements that carry name and val attributes. The first
    // element with a matching name wins.
    for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == key)
            return value->getStringAttribute("val");
    return {};
}

bool writeToneFile(const juce::File& file, double seconds)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    // When this succeeds, the writer takes the stream, hence the release below. When it fails, the
    // stream is still owned here and freed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 48000.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    // The length is truncated to whole frames; for example, 2.0 seconds gives 96000 frames.
    const int n = (int) (seconds * 48000.0);
    juce::AudioBuffer<float> buffer(2, n);
    for (int i = 0; i < n; ++i)
    {
        const float v = 0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0);
        buffer.setSample(0, i, v);
        buffer.setSample(1, i, v);
    }
    return writer->writeFromAudioSampleBuffer(buffer, 0, n);
}
} // namespace zivu::guitest
