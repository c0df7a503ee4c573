// The browser's clipboard stands behind the desktop's clipboard class.
#include <emscripten.h>

#include "platform/common/Clipboard.h"

namespace quill::platform {

bool SdlClipboard::SetText(const std::string& text, std::string& error) {
    const int ok = EM_ASM_INT(
        {
            if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
            navigator.clipboard.writeText(UTF8ToString($0)).catch(function(){});
            return 1;
        },
        text.c_str());
    if (!ok) error = "this page has no clipboard";
    return ok != 0;
}

}  // namespace quill::platform
