#include "editor/help/DynamicHelpOverlay.h"

#include "gui/resources/BinaryData.h"
#include "gui/text/SharedTypefaces.h"
#include "params/settings/MakerData.h"
#include "params/settings/ValidUtf8.h"

#include <vector>

namespace
{
std::unique_ptr<juce::XmlElement> parseEmbeddedXml (const char* data, int size)
{
    return juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
}

juce::var parseEmbeddedJson (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    const auto text = data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    return text.isNotEmpty() ? juce::JSON::parse (text) : juce::var();
}

// A zero character ends the text for every reader, so whatever the file holds after
// one would be dropped unseen and the rest taken as the whole file. A file with a
// UTF-16 byte-order mark is looked at in its 16-bit units.
bool holdsZeroCharacter (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    const bool utf16 = size >= 2
                       && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                           || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
    const size_t unit = utf16 ? 2 : 1;

    for (auto i = utf16 ? unit : 0; i + unit <= size; i += unit)
        if (data[i] == 0 && data[i + unit - 1] == 0)
            return true;
    return false;
}

// JUCE's parser takes the character after a minus sign (and any white space) as a
// digit without looking: at the end of the text it reads on past it, and any other
// character is taken for a number.
bool isSignWithoutDigit (juce::String::CharPointerType sign)
{
    const auto next = *(sign + 1).findEndOfWhitespace();
    return next < '0' || next > '9';
}

// What in a help file's text JUCE's parser cannot be trusted with, or nothing: JSON
// nested deeper than any help file needs (so a hostile file cannot exhaust the stack
// of the recursive parser), or a minus sign no digit follows. Strings are skipped the
// way JUCE's parser reads them: opened by either quote kind, closed only by the same
// kind, a backslash taking the next character with it.
juce::String findUnsafeJson (const juce::String& text, int depthLimit)
{
    int depth = 0;
    juce::juce_wchar openQuote = 0;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (openQuote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == openQuote)
                openQuote = 0;
        }
        else if (c == '"' || c == '\'')
            openQuote = c;
        else if (c == '{' || c == '[')
        {
            if (++depth > depthLimit)
                return "The help file nests deeper than " + juce::String (depthLimit) + " levels.";
        }
        else if (c == '}' || c == ']')
            --depth;
        else if (c == '-' && isSignWithoutDigit (p))
            return "The help file holds a minus sign without a number.";
    }

    return {};
}

void readXmlEntry (const juce::XmlElement* document, const juce::String& id, juce::String& title, juce::String& text)
{
    if (document == nullptr)
        return;

    for (auto* entry : document->getChildIterator())
    {
        if (entry->getTagName().equalsIgnoreCase (id))
        {
            auto* content = entry->getFirstChildElement();
            text = content != nullptr ? content->getText() : juce::String();
            title = entry->getStringAttribute ("title", "Warning: Missing headline");
            return;
        }
    }
}

// JUCE reports an array as an object too, but gives it no DynamicObject: every
// member is reached through getDynamicObject, which is null for any other kind.
void readJsonEntry (const juce::var& source, const juce::String& id, juce::String& title, juce::String& text)
{
    const auto* entries = source["help"].getDynamicObject();
    if (entries == nullptr)
        return;

    const auto entry = entries->hasProperty (id) ? entries->getProperty (id) : juce::var ("Error");
    const auto* fields = entry.getDynamicObject();
    if (fields == nullptr)
        return;

    title = fields->hasProperty ("title") ? fields->getProperty ("title").toString() : juce::String ("Error: title");
    text = fields->hasProperty ("description") ? fields->getProperty ("description").toString()
                                               : juce::String ("Error: description");
}

// What makes a parsed help file unusable, or nothing: a value of another kind where
// an object or a text belongs. Members of no meaning here are left alone, and a
// missing one takes its default when the tip is shown.
juce::String findWrongShape (const juce::var& json)
{
    const auto* root = json.getDynamicObject();
    if (root == nullptr)
        return "The file does not hold a JSON object.";
    if (! root->hasProperty ("help"))
        return {};

    auto* entries = root->getProperty ("help").getDynamicObject();
    if (entries == nullptr)
        return "Its \"help\" member is not an object.";

    for (const auto& [id, entry] : entries->getProperties())
    {
        const auto* fields = entry.getDynamicObject();
        if (fields == nullptr)
            return "The entry \"" + id.toString() + "\" is not an object.";

        for (const auto* field : { "title", "description" })
            if (fields->hasProperty (field) && ! fields->getProperty (field).isString())
                return "The " + juce::String (field) + " of \"" + id.toString() + "\" is not a text.";
    }
    return {};
}

// The character of a \uXXXX escape starting at p, or nothing when there is none
// before end.
std::optional<juce::juce_wchar> readUnicodeEscape (const juce::juce_wchar* p, const juce::juce_wchar* end)
{
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return std::nullopt;
    juce::juce_wchar value = 0;
    for (int i = 2; i < 6; ++i)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p[i]);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) + (juce::juce_wchar) digit;
    }
    return value;
}

// JSON writes a character beyond U+FFFF as an escaped surrogate pair, whose halves
// JUCE's parser reads as two characters of their own (shown as two replacement
// characters). Each such pair within a string is put in as the character itself;
// strings are skipped as findUnsafeJson skips them, and a lone half is left as it is.
juce::String joinEscapedSurrogatePairs (const juce::String& text)
{
    const auto utf32 = text.toUTF32();
    const auto* p = utf32.getAddress();
    const auto* const end = p + text.length();
    std::vector<juce::juce_wchar> joined;
    joined.reserve ((size_t) (end - p) + 1);
    juce::juce_wchar openQuote = 0;

    while (p < end)
    {
        if (openQuote != 0 && *p == '\\')
        {
            const auto high = readUnicodeEscape (p, end);
            const auto low = high.has_value() ? readUnicodeEscape (p + 6, end) : std::nullopt;
            if (const auto pair =
                    low.has_value() ? joinSurrogatePair ((juce::uint32) *high, (juce::uint32) *low) : std::nullopt)
            {
                joined.push_back (*pair);
                p += 12;
                continue;
            }
            joined.push_back (*p++);   // the backslash takes the next character with it
        }
        else if (openQuote != 0 ? *p == openQuote : (*p == '"' || *p == '\''))
        {
            openQuote = openQuote != 0 ? 0 : *p;
        }
        if (p < end)
            joined.push_back (*p++);
    }
    joined.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (joined.data()));
}

// The help file's text parsed into json; what makes it unusable, or nothing.
juce::String parseHelpJson (const juce::String& text, juce::var& json)
{
    if (const auto unsafe = findUnsafeJson (text, DynamicHelpOverlay::maxJsonDepth); unsafe.isNotEmpty())
        return unsafe;
    if (const auto result = juce::JSON::parse (joinEscapedSurrogatePairs (text), json); result.failed())
        return result.getErrorMessage();
    return findWrongShape (json);
}
}   // namespace

DynamicHelpOverlay::DynamicHelpOverlay() : alerts (makeAlertWindowSink())
{
    productHelp = parseEmbeddedXml (BinaryData::help_xml, BinaryData::help_xmlSize);
    commonHelp = parseEmbeddedXml (BinaryData::defaultHelp_xml, BinaryData::defaultHelp_xmlSize);

    setInterceptsMouseClicks (false, false);
    setBufferedToImage (false);

    embeddedHelpJson = parseEmbeddedJson ("help_json");
    embeddedCommonHelpJson = parseEmbeddedJson ("defaultHelp_json");
    readUserHelpFile();

    tip.reference = this;
    putTipOnDesktop();

    lastClickCount = juce::Desktop::getInstance().getMouseButtonClickCounter();
    lastWheelCount = juce::Desktop::getInstance().getMouseWheelMoveCounter();
    startTimer (100);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    stopTimer();
    cancelPendingUpdate();
}

juce::File DynamicHelpOverlay::getUserHelpFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Vennbrook Works")
        .getChildFile ("VBK KEL LustreEQ_help.json");
}

void DynamicHelpOverlay::readUserHelpFile()
{
    const auto file = getUserHelpFile();
    if (! file.existsAsFile())
        return;

    const auto bytes = readBoundedBytes (file, maxUserFileBytes);
    juce::String problem;

    if (! bytes.has_value())
        problem = "The help file is larger than " + juce::String (maxUserFileBytes / 1024) + " KB.";
    else if (holdsZeroCharacter (*bytes))
        problem = "The help file holds a zero byte.";
    else
        problem = parseHelpJson (decodeOutsideBytes (bytes->getData(), bytes->getSize()), userHelpJson);

    if (problem.isEmpty())
        return;

    // The editor goes on with the embedded texts; the user is told once per opening,
    // as soon as the overlay lies over the editor (it has no place on screen yet).
    userHelpJson = juce::var();
    damagedFileMessage = "The help file \"" + file.getFullPathName() + "\" is damaged and is not used:\n" + problem
                         + "\n\nThe built-in help texts are shown instead.";
}

void DynamicHelpOverlay::visibilityChanged() { reportDamagedFileWhenShown(); }

void DynamicHelpOverlay::parentHierarchyChanged() { reportDamagedFileWhenShown(); }

void DynamicHelpOverlay::reportDamagedFileWhenShown()
{
    if (damagedFileMessage.isNotEmpty() && isShowing())
        triggerAsyncUpdate();
}

void DynamicHelpOverlay::handleAsyncUpdate()
{
    // Shown over the overlay, which covers the editor. The sink closes the window when
    // the overlay goes, so it never outlives the component it was placed over.
    if (damagedFileMessage.isEmpty() || ! isShowing())
        return;

    // A new alert window turns always-on-top when any window is; on Linux JUCE then
    // builds its window again with flags other than its look's, which it asserts
    // against. The tip, always on top, is off the desktop while the alert is made.
    tip.removeFromDesktop();
    alerts->showMessage ({ AlertSink::Icon::none, "Help.json Error", damagedFileMessage, { "Ok" }, this });
    putTipOnDesktop();
    damagedFileMessage.clear();
}

void DynamicHelpOverlay::putTipOnDesktop()
{
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                      | juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);
}

void DynamicHelpOverlay::addHelpItem (juce::Rectangle<int> area, const juce::String& helpId, int side)
{
    items.add ({ area, helpId, side });
    lastMousePosition.reset();
}

void DynamicHelpOverlay::clearHelpItems()
{
    items.clearQuick();
    lastMousePosition.reset();
}

void DynamicHelpOverlay::setScale (float newScale)
{
    if (newScale != scale)
    {
        scale = newScale;
        resized();
        repaint();
    }

    buttonLook.setScale (newScale);
    tip.scale = newScale;
    tip.textEditor.applyFontToAllText (getRegularFont ((float) std::floor (14.0f * newScale + 0.5f)));
    tip.repaint();
}

void DynamicHelpOverlay::resized()
{
    tip.maxWidth = juce::jmin (360, (int) (getWidth() / 2.4));
    repaint();
    // The tip goes with the indices: a tip left up would hold back every next one, and
    // it was laid out for the old size and scale.
    hideTip();
    hoveredIndex = shownIndex = -1;
    lastMousePosition.reset();
}

bool DynamicHelpOverlay::hasFocusForTips()
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return false;

    // A menu of the editor (or an alert) lies over other controls and leaves the focus
    // where it was: a tip for the control under one of its items would come over it.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return false;

    // Tips only help the user working in the editor's window: a host that embeds the
    // editor keeps the focus in its own window around it, which counts as well.
    return windowFocus.isHeldBy (*peer);
}

void DynamicHelpOverlay::hideTip() { tip.setVisible (false); }

int DynamicHelpOverlay::getMaxTextHeight() const
{
    // The tip is a window of its own, painted whole through one image: a text of a user's
    // entry as tall as it runs would make one no screen shows, and past a million pixels
    // or so one whose size in bytes no int holds. The tip, frame and all, stays within
    // the height of the display the editor is on; a longer text is cut there.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    const int displayHeight = display != nullptr ? display->userArea.getHeight() : 0;
    const int frame = 2 * getTipGrowth() + tip.getHeightAroundText();
    return juce::jmax (0, displayHeight - frame);
}

// The tip's window reaches past its bubble by this much on each side.
int DynamicHelpOverlay::getTipGrowth() const { return tip.getFrameWidth(); }

void DynamicHelpOverlay::placeTip()
{
    auto bounds = tip.computeBounds().expanded (getTipGrowth());
    bounds.setSize (juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight()));
    tip.setBounds (localAreaToGlobal (bounds));
}

void DynamicHelpOverlay::timerCallback()
{
    if (! hasFocusForTips())
    {
        hideTip();
        hoveredIndex = shownIndex = -1;
        delayTicks = 0;
        return;
    }

    auto& desktop = juce::Desktop::getInstance();
    const int clicks = desktop.getMouseButtonClickCounter();
    const int wheels = desktop.getMouseWheelMoveCounter();
    const bool clicked = clicks > lastClickCount || wheels > lastWheelCount;
    lastClickCount = clicks;
    lastWheelCount = wheels;

    const auto pos = getMouseXYRelative();

    placeTip();

    if (clicked)
        hideTip();

    if (pos != lastMousePosition)
    {
        lastMousePosition = pos;

        int index = -1;
        for (int i = 0; i < items.size(); ++i)
        {
            if (items.getReference (i).area.contains (pos))
            {
                index = i;
                break;
            }
        }

        if (index != hoveredIndex)
        {
            const bool buttonDown = desktop.getMainMouseSource().getCurrentModifiers().isAnyMouseButtonDown();

            if (index >= 0 && ! buttonDown)
            {
                hoveredIndex = index;

                if (shownIndex != -1)
                {
                    shownIndex = index;
                    loadHelpText();
                }
                else
                    delayTicks = 0;
            }
            else
            {
                hideTip();
                hoveredIndex = shownIndex = -1;
                tip.arrowOffset = {};
            }
        }
    }

    if (hoveredIndex != shownIndex && hoveredIndex != -1)
    {
        if (tip.isVisible())
            return;

        if (delayTicks > 5 || idleTicks < 3)
        {
            delayTicks = idleTicks = 0;
            shownIndex = hoveredIndex;
            loadHelpText();
        }
        else
            ++delayTicks;
    }
    else if (! tip.isVisible())
        ++idleTicks;
}

void DynamicHelpOverlay::loadHelpText()
{
    if (! juce::isPositiveAndBelow (hoveredIndex, items.size()))
        return;

    const auto& item = items.getReference (hoveredIndex);
    if (item.helpId.isEmpty())
        return;

    juce::String title, text;
    readXmlEntry (productHelp.get(), item.helpId, title, text);
    readXmlEntry (commonHelp.get(), item.helpId, title, text);

    for (const auto* source : { &embeddedHelpJson, &embeddedCommonHelpJson, &userHelpJson })
        readJsonEntry (*source, item.helpId, title, text);

    if (title.isEmpty())
        return;

    tip.side = item.side;
    tip.targetArea = item.area;
    tip.title = title;
    tip.textEditor.setText (text, true);

    auto& editor = tip.textEditor;
    editor.setBounds (0, 0, (int) ((tip.maxWidth - 18 + 0.5f) * scale), (int) (scale * 200.5f));
    editor.setSize (editor.getWidth(), juce::jmin (editor.getTextHeight() + 2, getMaxTextHeight()));
    editor.setScrollbarsShown (false);

    placeTip();
    tip.setAlpha (title == "*BLIND*" ? 0.0f : 1.0f);
    tip.setVisible (true);
    editor.setVisible (true);
    tip.repaint();
}
