/*
 * Connects the browser page to the engine. The page's listeners are free functions that find the
 * live WebPage through g_page, turn each browser event into an InputEvent and queue it until
 * TakeEvents collects the queue. FitCanvas sizes the drawing buffer and sets the ratios by which
 * pointer positions are scaled, so it has to run before those positions match the picture. Typed
 * text and the back gesture come in through two exported functions that the page's scripts call.
 * RunLoop hands a frame function to the browser, which then calls it until it answers false.
 */
#include "engine/backend/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The page that receives input: the one constructed last, or null once that one is gone. Handlers
// stay registered after it is destroyed, so each checks for null.
WebPage* g_page = nullptr;

// The names are the browser's KeyboardEvent.key values, which change with Shift and Caps Lock;
// hence both cases of each letter. A key not listed gives Unknown.
Key MapKey(const char* key) {
    static const struct {
        const char* name;
        Key key;
    } KEYS[] = {
        {"Escape", Key::Escape},
        {"Enter", Key::Enter},
        {"Backspace", Key::Backspace},
        {"Delete", Key::Delete},
        {"Tab", Key::Tab},
        {" ", Key::Space},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"Home", Key::Home},
        {"End", Key::End},
        {"w", Key::W},
        {"a", Key::A},
        {"s", Key::S},
        {"d", Key::D},
        {"W", Key::W},
        {"A", Key::A},
        {"S", Key::S},
        {"D", Key::D},
    };
    for (const auto& k : KEYS)
        if (std::strcmp(k.name, key) == 0) return k.key;
    return Key::Unknown;
}

// Turns CSS pixels into drawing-buffer pixels: at a ratio of 2, (100, 50) becomes (200, 100). The
// caller must have checked g_page.
Vec2 Pixels(double cssX, double cssY) {
    return {static_cast<float>(cssX * g_page->PixelRatioX()),
            static_cast<float>(cssY * g_page->PixelRatioY())};
}

// Only the main button counts. Browsers report button 0 for plain moves as well, so those pass the
// same test.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!g_page || e->button != 0) return EM_FALSE;
    Vec2 p = Pixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) g_page->Push(InputEvent::PointerDown(p));
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) g_page->Push(InputEvent::PointerUp(p));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) g_page->Push(InputEvent::PointerMove(p));
    return EM_TRUE;
}

// One pointer, as on the desktop: the first finger down is followed until it
// lifts; other fingers are ignored.
long g_finger = -1;

// With finger 5 down, a second finger 6 fails both tests below and is ignored. When 5 lifts,
// g_finger returns to -1 and the next new touch is followed.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!g_page) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are merely resting on the screen; only those this event
        // is about matter.
        if (!t.isChanged) continue;
        Vec2 p = Pixels(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && g_finger < 0) {
            g_finger = t.identifier;
            g_page->Push(InputEvent::PointerDown(p));
        } else if (t.identifier == g_finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                g_page->Push(InputEvent::PointerMove(p));
            } else {
                // A cancelled touch ends here too, as an ordinary release, so the pointer is not
                // left pressed.
                g_page->Push(InputEvent::PointerUp(p));
                g_finger = -1;
            }
        }
    }
    // No mouse events made up from the touches, no page scrolling.
    return EM_TRUE;
}

// The return value tells the browser whether to drop its own reaction to the key; the event is
// queued either way.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!g_page) return EM_FALSE;
    const Key key = MapKey(e->key);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        // A held key gives one KeyDown, not a stream of them.
        if (!e->repeat) g_page->Push(InputEvent::KeyDown(key));
    } else {
        g_page->Push(InputEvent::KeyUp(key));
    }
    // Typed text comes from the text box (see SetTextInput), which must get
    // its keys; otherwise the page must not scroll or go back on them.
    if (g_page->TextInput()) return key == Key::Tab;
    // By default Tab moves the focus, Space scrolls, and Backspace goes back in some browsers.
    return key == Key::Tab || key == Key::Space || key == Key::Backspace;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!g_page) return EM_FALSE;
    g_page->Push(
        {e->hidden ? InputType::FocusLost : InputType::FocusGained, {}, 0, Key::Unknown, {}});
    return EM_FALSE;
}

}  // namespace

// Text typed into the page's hidden text box (the phone's keyboard).
extern "C" EMSCRIPTEN_KEEPALIVE void quill_web_text(const char* text) {
    // Text that arrives after input was switched off is dropped. The script frees the buffer as
    // soon as this returns, so the event must not keep the pointer.
    if (g_page && g_page->TextInput() && text && *text) g_page->Push(InputEvent::Text(text));
}

// The browser's back gesture or button: the page keeps one history entry of
// its own, and going back from it is the phone's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void quill_web_back() {
    if (!g_page) return;
    // The gesture has no release of its own, so press and release are queued together and Escape
    // does not stay held.
    g_page->Push(InputEvent::KeyDown(Key::Escape));
    g_page->Push(InputEvent::KeyUp(Key::Escape));
}

WebPage::WebPage() {
    g_page = this;
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    // On the window rather than the canvas, so a drag that ends outside the canvas still gets its
    // release.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    // The flag on window keeps a second WebPage from adding a second popstate listener. The state
    // check avoids another history entry when a reload finds the page already on its own.
    EM_ASM({
        if (window.quillmoorBack) return;
        window.quillmoorBack = true;
        if (!history.state || !history.state.quillmoor) history.pushState({quillmoor : 1}, "");
        window.addEventListener(
            "popstate", function() {
                // Going back used up the entry, so a new one is pushed for the next time.
                history.pushState({quillmoor : 1}, "");
                Module["_quill_web_back"]();
            });
    });
}

// The flag also steers the listeners: while it is on, OnKey leaves nearly all keys to the text box
// and quill_web_text lets text through.
void WebPage::SetTextInput(bool on) {
    _textInput = on;
    // A phone shows its keyboard only for a focused text box: one hidden box
    // takes the typing and hands each piece on as typed text.
    EM_ASM(
        {
            var box = document.getElementById("quill-text");
            if (!box) {
                // Made on first use and found by its id afterwards, so its listener is attached
                // once.
                box = document.createElement("input");
                box.id = "quill-text";
                box.setAttribute("autocomplete", "off");
                box.setAttribute("autocapitalize", "off");
                // Tiny and transparent instead of display: none, because an element that is not
                // displayed cannot take the focus.
                var look = box.style;
                look.position = "fixed";
                look.left = "0";
                look.bottom = "0";
                look.width = "1px";
                look.height = "1px";
                look.opacity = "0";
                look.border = "0";
                box.addEventListener(
                    "input", function() {
                        var text = box.value;
                        // Emptied at once, so that the next input event brings only what was typed
                        // since.
                        box.value = "";
                        if (!text) return;
                        // Counts UTF-8 bytes and the closing zero: "é" needs 2 + 1 = 3.
                        var size = lengthBytesUTF8(text) + 1;
                        var ptr = _malloc(size);
                        stringToUTF8(text, ptr, size);
                        Module["_quill_web_text"](ptr);
                        _free(ptr);
                    });
                document.body.appendChild(box);
            }
            if ($0) {
                box.focus();
            } else {
                box.blur();
            }
        },
        on ? 1 : 0);
}

WebPage::~WebPage() {
    // A newer page may have taken over g_page, and its input must go on.
    if (g_page == this) g_page = nullptr;
}

void WebPage::TakeEvents(std::vector<InputEvent>& out) {
    for (auto& e : _events) out.push_back(std::move(e));
    _events.clear();
}

// Scales the CSS size by the device ratio and caps the long side. For 1136 x 640 at ratio 2 the
// long side would be 2272, so the ratio shrinks to 2 * 2048 / 2272, about 1.803, and the buffer
// becomes 2048 x 1154. The size is handed out even when the answer is false.
bool WebPage::FitCanvas(int& width, int& height) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(CANVAS, &cssW, &cssH);
    // An element without layout reports no size; the fallback also keeps the divisions below from
    // dividing by zero.
    if (cssW <= 0 || cssH <= 0) {
        cssW = 1136;
        cssH = 640;
    }
    double ratio = emscripten_get_device_pixel_ratio();
    if (ratio <= 0) ratio = 1;
    const double longSide = std::max(cssW, cssH) * ratio;
    if (longSide > MAX_PIXELS) ratio *= MAX_PIXELS / longSide;
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // Taken from the rounded sizes, one per axis, so that the canvas's far edge maps exactly to
    // the buffer's edge.
    _kx = static_cast<float>(w / cssW);
    _ky = static_cast<float>(h / cssH);
    int oldW = 0, oldH = 0;
    emscripten_get_canvas_element_size(CANVAS, &oldW, &oldH);
    width = w;
    height = h;
    // Setting a canvas's size clears it, even to the same value, so an unchanged size is left
    // alone.
    if (oldW == w && oldH == h) return false;
    emscripten_set_canvas_element_size(CANVAS, w, h);
    return true;
}

float WebPage::Dpi() const {
    // CSS counts 96 pixels to the inch; the device's ratio scales that.
    return static_cast<float>(96 * emscripten_get_device_pixel_ratio());
}

// Returns seven fields joined by newlines in a malloc'd string that the caller frees. Their order
// must match the indices in Describe.
EM_JS(char*, quill_web_facts, (), {
    var nav = navigator;
    var id = "";
    try {
        id = localStorage.getItem("quillmoor.device_id") || "";
        // A stored id counts only if it is 32 lowercase hex digits: removing all such digits must
        // leave nothing. Otherwise a new one is made.
        if (id.length != 32 || id.replace(new RegExp("[0-9a-f]", "g"), "") != "") {
            var bytes = new Uint8Array(16);
            crypto.getRandomValues(bytes);
            // Adding 256 keeps the leading zero: 10 becomes 266, "10a" in hex, and "0a" after the
            // slice.
            id = Array
                     .from(
                         bytes, function(b) { return (b + 256).toString(16).slice(1); })
                     .join("");
            // If storage refuses the write, the new id still serves this run. If the read already
            // failed, the id stays empty and Describe leaves uniqueId alone.
            localStorage.setItem("quillmoor.device_id", id);
        }
    } catch (e) {
    }
    var text =
        [
            id, nav.platform || "", nav.userAgent || "", String(nav.deviceMemory || 0),
            nav.language || "", String(Math.round(screen.width * (devicePixelRatio || 1))),
            String(Math.round(screen.height * (devicePixelRatio || 1)))
        ]
            .join("\n");
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});

bool WebPage::Describe(DeviceFacts& facts) const {
    char* raw = quill_web_facts();
    std::string text(raw ? raw : "");
    std::free(raw);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty fields are kept, so each value stays at its index; the piece after the last newline is
    // added below.
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        parts.push_back(text.substr(start, nl - start));
    parts.push_back(text.substr(start));
    if (parts.size() < 7) return false;
    if (parts[0].size() == 32) facts.uniqueId = parts[0];
    facts.model = parts[1].empty() ? "Browser" : "Browser (" + parts[1] + ")";
    facts.osRelease = parts[2];
    // deviceMemory is a rough figure in gigabytes (Chromium only).
    const int gb = std::atoi(parts[3].c_str());
    // 8 becomes 8192. A fraction such as 0.5 is cut to 0 and, like an unknown amount, leaves
    // memoryMb as it was.
    if (gb > 0) facts.memoryMb = gb * 1024;
    // "en-US" -> en, US
    const std::string& lang = parts[4];
    if (lang.size() >= 2) {
        facts.language = lang.substr(0, 2);
        for (char& c : facts.language) c = static_cast<char>(std::tolower(c));
        std::size_t dash = lang.find('-');
        facts.country = dash == std::string::npos ? "" : lang.substr(dash + 1);
        for (char& c : facts.country) c = static_cast<char>(std::toupper(c));
    }
    return true;
}

// Kept on window, where scripts outside the engine can read it. firstFrameMs is set when the first
// frame is counted.
void WebPage::CountFrame(double ms) {
    EM_ASM(
        {
            var s = window.quillStats || (window.quillStats = {frames : 0, busyMs : 0});
            if (s.frames == 0) s.firstFrameMs = performance.now();
            s.frames++;
            s.busyMs += $0;
        },
        ms);
}

namespace {
// A copy that outlives the RunLoop call, since the browser's callback carries no argument here.
std::function<bool()> g_frame;

// Once the frame function answers false it is released and the loop cancelled, so it is not called
// again.
void RunOne() {
    if (!g_frame || !g_frame()) {
        g_frame = nullptr;
        emscripten_cancel_main_loop();
    }
}
}  // namespace

void WebPage::RunLoop(const std::function<bool()>& frame) {
    g_frame = frame;
    // Paced by the browser's animation frames; never returns, and the stack
    // of the caller stays as it is (the App lives on in it).
    emscripten_set_main_loop(RunOne, 0, 1);
}

}  // namespace engine
